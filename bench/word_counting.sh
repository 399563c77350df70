#!/bin/sh
# The word list's counting against a bare counting loop and wc -w: for each
# copy count, a folder of that many King James Bibles (one text per copy) is
# made in /tmp, word_counting_bench (release preset) measures counting alone,
# the whole run (case-sensitive and -insensitive) and the bare loop, wc -w
# is timed (best of three) on the same files, the whole run's peak memory is
# taken in a process of its own, and the folder is deleted.
#   bench/word_counting.sh [copy counts]     (default: 25 100 125)
#   BUILD (default build/release), DIR (default /tmp/cv_bible), REPS (default 3).
set -eu
here=$(dirname "$0")
build=${BUILD:-build/release}
dir=${DIR:-/tmp/cv_bible}
reps=${REPS:-3}
prog="$build/bench/word_counting_bench"
[ -x "$prog" ] || { echo "build $prog first (release preset)" >&2; exit 1; }
[ -f "$dir/kjv25_utf8.txt" ] || "$here/make_bible_corpus.sh" "$dir"
[ $# -gt 0 ] || set -- 25 100 125
one_size=$(($(stat -c %s "$dir/kjv25_utf8.txt") / 25))
results=$(mktemp)
work=""
trap 'rm -f "$results"; [ -z "$work" ] || rm -rf "$work"' EXIT

for copies in "$@"; do
    work=/tmp/cv_wc_$copies
    rm -rf "$work"
    mkdir -p "$work"
    head -c "$one_size" "$dir/kjv25_utf8.txt" >"$work/one"
    i=1
    while [ $i -le "$copies" ]; do
        cp "$work/one" "$work/$(printf 'kjv_%04d.txt' $i)"
        i=$((i + 1))
    done
    rm "$work/one"
    cat "$work"/*.txt >/dev/null
    echo "== $copies copies (locale ${LC_ALL:-${LANG:-C}})"
    "$prog" "$work" --reps "$reps" | tee -a "$results.$copies"
    # wc -w: best of three, wall and CPU (user + system) seconds.
    best=$(for _ in 1 2 3; do /usr/bin/time -f '%e %U %S' wc -w "$work"/*.txt 2>&1 >/dev/null | tail -n 1; done |
        awk 'NR == 1 || $1 < w { w = $1 } NR == 1 || $2 + $3 < c { c = $2 + $3 } END { print w, c }')
    wc_wall=${best% *}
    wc_cpu=${best#* }
    mb=$(awk '$1 == "whole_cs" { print $3 }' "$results.$copies")
    printf '%-9s %6s %9s %11s %8s %8.3f %8.3f %8.1f %8.1f\n' wc_w "$copies" "$mb" - - "$wc_wall" "$wc_cpu" \
        "$(awk -v m="$mb" -v t="$wc_wall" 'BEGIN { print m / t }')" "$(awk -v m="$mb" -v t="$wc_cpu" 'BEGIN { print m / t }')" |
        tee -a "$results.$copies"
    for mode in whole_cs whole_ci; do
        kb=$(/usr/bin/time -f '%M' "$prog" "$work" --reps 1 --only $mode 2>&1 >/dev/null | tail -n 1)
        echo "peak memory, $mode alone: $((kb / 1024)) MB"
    done
    awk '{ cpu[$1] = $9; wall[$1] = $8 }
         END { printf "whole_cs / bare: %.2fx (CPU), %.2fx (wall)\n", cpu["whole_cs"] / cpu["bare"], wall["whole_cs"] / wall["bare"]
               printf "whole_ci / bare: %.2fx (CPU), %.2fx (wall)\n", cpu["whole_ci"] / cpu["bare"], wall["whole_ci"] / wall["bare"]
               printf "whole_cs / wc -w: %.2fx (CPU), %.2fx (wall)\n", cpu["whole_cs"] / cpu["wc_w"], wall["whole_cs"] / wall["wc_w"]
               printf "whole_ci / wc -w: %.2fx (CPU), %.2fx (wall)\n", cpu["whole_ci"] / cpu["wc_w"], wall["whole_ci"] / wall["wc_w"] }' \
        "$results.$copies"
    rm -rf "$work"
    work=""
done

# Linearity: each count's whole-run time against 25 copies' scaled by the copies.
if [ -f "$results.25" ]; then
    for f in "$results".*; do
        n=${f##*.}
        [ "$n" = 25 ] && continue
        awk -v n="$n" 'FNR == NR && $1 == "whole_cs" { base = $7; next } $1 == "whole_cs" {
            printf "%s copies: whole_cs CPU %.2fx the 25-copy time (bound %.1fx)\n", n, $7 / base, 1.2 * n / 25 }' \
            "$results.25" "$f"
    done
fi
rm -f "$results".*
