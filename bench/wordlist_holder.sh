#!/bin/sh
# The whole word-list run's benchmark. From the 25 copies of the King James
# Bible that make_bible_corpus.sh makes it builds, in a scratch folder:
#   c25     25 texts, one copy each
#   t10000  the same bytes as 10,000 texts (split at line ends)
#   c100    100 texts, c125 125 texts (about 100 million words), hard links
#           to one copy
# then times wc -w over c25 (best of three), runs wordlist_holder_bench
# compare c25 t10000 (bare loop, both runs, the results file), and single
# runs over c25, c100 and c125 in fresh processes under /usr/bin/time for
# the scaling and the peak memory (best of three rounds). The scratch
# folder is removed at the end.
#   bench/wordlist_holder.sh [build folder] [text folder] [scratch folder]
#   (defaults: build/release, /tmp/cv_bible, /tmp/cv_wordlist_holder)
set -eu
here=$(dirname "$0")
build=${1:-build/release}
dir=${2:-/tmp/cv_bible}
work=${3:-/tmp/cv_wordlist_holder}
prog="$build/bench/wordlist_holder_bench"
[ -x "$prog" ] || { echo "build $prog first (release preset)" >&2; exit 1; }
[ -f "$dir/kjv25_utf8.txt" ] || "$here/make_bible_corpus.sh" "$dir"
trap 'rm -rf "$work"' EXIT

rm -rf "$work"
mkdir -p "$work/c25" "$work/t10000" "$work/c100" "$work/c125"
size=$(stat -c %s "$dir/kjv25_utf8.txt")
head -c $((size / 25)) "$dir/kjv25_utf8.txt" >"$work/one.txt"
i=0
while [ $i -lt 125 ]; do
    name=$(printf 'kjv%03d.txt' $i)
    [ $i -lt 25 ] && cp "$work/one.txt" "$work/c25/$name"
    [ $i -lt 100 ] && ln "$work/one.txt" "$work/c100/$name"
    ln "$work/one.txt" "$work/c125/$name"
    i=$((i + 1))
done
cat "$work"/c25/* >"$work/all.txt"
(cd "$work/t10000" && split -n l/10000 -a 5 "$work/all.txt" part_)
rm "$work/all.txt"
echo "c25: $(cat "$work"/c25/* | wc -c) bytes; t10000: $(cat "$work"/t10000/* | wc -c) bytes in $(ls "$work/t10000" | wc -l) texts"
cat "$work"/c25/* "$work"/c125/* >/dev/null  # in the page cache

# The best of three: "wall cpu" in seconds.
best() {
    for _ in 1 2 3; do
        /usr/bin/time -f '%e %U %S' "$@" 2>&1 >/dev/null | tail -n 1
    done | awk 'NR == 1 || $1 < w { w = $1 } NR == 1 || $2 + $3 < c { c = $2 + $3 }
                END { printf "%.2f %.2f", w, c }'
}
set -- $(best wc -w "$work"/c25/*)
echo "wc -w (LANG=${LANG:-unset} LC_ALL=${LC_ALL:-unset}), 25 texts: wall $1 s cpu $2 s; words $(cat "$work"/c25/* | wc -w)"
wc_wall=$1 wc_cpu=$2
set -- $(LC_ALL=C best wc -w "$work"/c25/*)
echo "wc -w (LC_ALL=C), 25 texts: wall $1 s cpu $2 s"

"$prog" compare "$work/c25" "$work/t10000" | tee "$work/compare.txt"
set -- $(awk '/^RUN_SECONDS/ { print $3, $5; exit }' "$work/compare.txt")
echo "run / wc -w speed: wall $(awk -v a="$1" -v b="$wc_wall" 'BEGIN { printf "%.2fx", b / a }')" \
    "cpu $(awk -v a="$2" -v b="$wc_cpu" 'BEGIN { printf "%.2fx", b / a }') (target >= 1.2x)"

# Scaling: each folder in a fresh process, three rounds in turn (the best
# of each kept), so that a busy spell of the machine hits all alike.
for _ in 1 2 3; do
    for c in c25 c100 c125; do
        /usr/bin/time -f "$c %e %U %S %M" "$prog" run "$work/$c" 2>&1 >/dev/null | tail -n 1
    done
done | awk '{ cpu = $3 + $4
             if (!($1 in w) || $2 < w[$1]) w[$1] = $2
             if (!($1 in c) || cpu < c[$1]) c[$1] = cpu
             if ($5 > m[$1]) m[$1] = $5 }
           END { for (k in w) printf "%s: best wall %.2f s, best cpu %.2f s, peak %d KB\n", k, w[k], c[k], m[k]
                 printf "c100 / (4 x c25): wall %.2fx cpu %.2fx (target <= 1.2x)\n", w["c100"] / (4 * w["c25"]), c["c100"] / (4 * c["c25"])
                 printf "c125 / (5 x c25): wall %.2fx cpu %.2fx\n", w["c125"] / (5 * w["c25"]), c["c125"] / (5 * c["c25"]) }'
