#!/bin/sh
# Times the whole-process search (whole_search_bench --once) against ripgrep
# (rg -c -i -w) for "the" and "firmament" in the texts that
# make_bible_corpus.sh makes, best of five runs each, and compares the hit
# counts with rg --count-matches.
#   bench/whole_search.sh [build folder] [text folder]
#   (defaults: build/release, /tmp/cv_bible; the texts are made when missing)
set -eu
here=$(dirname "$0")
build=${1:-build/release}
dir=${2:-/tmp/cv_bible}
prog="$build/bench/whole_search_bench"
[ -x "$prog" ] || { echo "build $prog first (release preset)" >&2; exit 1; }
[ -f "$dir/kjv25_utf8.txt" ] && [ -f "$dir/kjv25_utf16le.txt" ] || "$here/make_bible_corpus.sh" "$dir"

# The best of five wall-clock times of a command, in seconds.
best() {
    b=
    for _ in 1 2 3 4 5; do
        s=$(date +%s%N)
        "$@" >/dev/null
        e=$(date +%s%N)
        t=$((e - s))
        if [ -z "$b" ] || [ $t -lt $b ]; then b=$t; fi
    done
    echo "$b" | awk '{ printf "%.3f", $1 / 1e9 }'
}

printf '%-18s %-10s %8s %8s %7s %9s %9s\n' file word cv_s rg_s speed cv_hits rg_hits
for f in kjv25_utf8.txt kjv25_utf16le.txt; do
    for w in the firmament; do
        cat "$dir/$f" >/dev/null  # in the page cache for both
        ours=$(best "$prog" --once "$dir/$f" "$w")
        theirs=$(best rg -c -i -w "$w" "$dir/$f")
        hits=$("$prog" --once "$dir/$f" "$w")
        rg_hits=$(rg --count-matches -i -w "$w" "$dir/$f")
        speed=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2fx", b / a }')
        printf '%-18s %-10s %8s %8s %7s %9s %9s\n' "$f" "$w" "$ours" "$theirs" "$speed" "$hits" "$rg_hits"
    done
done
