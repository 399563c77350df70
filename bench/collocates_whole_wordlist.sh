#!/bin/sh
# The whole-word-list collocates benchmark: four texts of one copy each of
# the King James Bible (from the 25 copies make_bible_corpus.sh makes), the
# 1,000 most frequent words, their dadezidances alone against the engine.
#   bench/collocates_whole_wordlist.sh [build folder] [text folder] [scratch folder]
#   (defaults: build/release, /tmp/cv_bible, /tmp/cv_collocates_whole_wordlist)
set -eu
here=$(dirname "$0")
build=${1:-build/release}
dir=${2:-/tmp/cv_bible}
work=${3:-/tmp/cv_collocates_whole_wordlist}
prog="$build/bench/collocates_whole_wordlist_bench"
[ -x "$prog" ] || { echo "build $prog first (release preset)" >&2; exit 1; }
[ -f "$dir/kjv25_utf8.txt" ] || "$here/make_bible_corpus.sh" "$dir"
trap 'rm -rf "$work"' EXIT

rm -rf "$work"
mkdir -p "$work/c4"
size=$(stat -c %s "$dir/kjv25_utf8.txt")
head -c $((size / 25)) "$dir/kjv25_utf8.txt" >"$work/one.txt"
for i in 1 2 3 4; do ln "$work/one.txt" "$work/c4/kjv$i.txt"; done
"$prog" "$work/c4" --words 1000 --out "$work/out"
