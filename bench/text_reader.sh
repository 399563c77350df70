#!/bin/sh
# The text reader's benchmark: makes the corpus when missing, times the
# iconv command on the UTF-8 copy for reference, then runs
# text_reader_bench (release preset).
#   bench/text_reader.sh [folder]     (default: /tmp/cv_bible)
set -eu
here=$(dirname "$0")
dir=${1:-/tmp/cv_bible}
[ -f "$dir/kjv25_cp1252.txt" ] && [ -f "$dir/kjv100_utf8.txt" ] || "$here/make_bible_corpus.sh" "$dir"
bench=${BENCH:-$here/../build/release/bench/text_reader_bench}
start=$(date +%s.%N)
iconv -f UTF-8 -t UTF-16LE "$dir/kjv25_utf8.txt" >/dev/null
end=$(date +%s.%N)
echo "iconv command, UTF-8 to UTF-16LE: $(echo "$end - $start" | bc) s"
CV_BIBLE_DIR=$dir "$bench" --benchmark_counters_tabular=true
