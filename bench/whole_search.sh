#!/bin/sh
# Times the whole-process search (whole_search_bench --once) against ripgrep
# (rg -c -i -w) for "the" and "firmament" in the texts that
# make_bible_corpus.sh makes, best of five runs each (wall and CPU time), and compares the hit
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

# The best of five runs of a command: "wall cpu" in seconds, cpu being user
# plus system time (what counts on a machine shared with other work).
best() {
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f '%e %U %S' "$@" 2>&1 >/dev/null | tail -n 1
    done | awk 'NR == 1 || $1 < w { w = $1 } NR == 1 || $2 + $3 < c { c = $2 + $3 }
                END { printf "%.2f %.2f", w, c }'
}

printf '%-18s %-10s %7s %7s %7s %7s %7s %7s %9s %9s\n' file word cv_wall rg_wall speed \
    cv_cpu rg_cpu speed cv_hits rg_hits
for f in kjv25_utf8.txt kjv25_utf16le.txt; do
    for w in the firmament; do
        cat "$dir/$f" >/dev/null  # in the page cache for both
        set -- $(best "$prog" --once "$dir/$f" "$w") $(best rg -c -i -w "$w" "$dir/$f")
        hits=$("$prog" --once "$dir/$f" "$w")
        rg_hits=$(rg --count-matches -i -w "$w" "$dir/$f")
        printf '%-18s %-10s %7s %7s %7s %7s %7s %7s %9s %9s\n' "$f" "$w" "$1" "$3" \
            "$(awk -v a="$1" -v b="$3" 'BEGIN { printf "%.2fx", b / a }')" "$2" "$4" \
            "$(awk -v a="$2" -v b="$4" 'BEGIN { printf "%.2fx", b / a }')" "$hits" "$rg_hits"
    done
done
