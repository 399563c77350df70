#!/bin/sh
# A dadezidance of a common and of a rare word over 25 King James Bibles (one
# text each, /tmp/cv_wc_25, made from bench/make_bible_corpus.sh's texts if
# missing) against rg -w -C2 on the same files (output to /dev/null, best of
# three), in the same run.
#   bench/dadezidance_search.sh [words]     (default: the Jehoshaphat)
#   BUILD (default build/release), DIR (default /tmp/cv_bible),
#   WORK (default /tmp/cv_wc_25), REPS (default 3), CHARS (default 500).
set -eu
here=$(dirname "$0")
build=${BUILD:-build/release}
dir=${DIR:-/tmp/cv_bible}
work=${WORK:-/tmp/cv_wc_25}
reps=${REPS:-3}
chars=${CHARS:-500}
prog="$build/bench/dadezidance_search_bench"
[ -x "$prog" ] || { echo "build $prog first (release preset)" >&2; exit 1; }
command -v rg >/dev/null || apt-get install -y ripgrep
[ $# -gt 0 ] || set -- the Jehoshaphat

if [ "$(ls "$work"/*.txt 2>/dev/null | wc -l)" -ne 25 ]; then
    [ -f "$dir/kjv25_utf8.txt" ] || "$here/make_bible_corpus.sh" "$dir"
    rm -rf "$work"
    mkdir -p "$work"
    one_size=$(($(stat -c %s "$dir/kjv25_utf8.txt") / 25))
    head -c "$one_size" "$dir/kjv25_utf8.txt" >"$work/one"
    i=1
    while [ $i -le 25 ]; do
        cp "$work/one" "$work/$(printf 'kjv_%02d.txt' $i)"
        i=$((i + 1))
    done
    rm "$work/one"
fi
cat "$work"/*.txt >/dev/null  # in the page cache

for word in "$@"; do
    echo "== $word"
    out=$("$prog" "$work" "$word" --reps "$reps" --chars "$chars")
    echo "$out" | grep -v '^RESULT'
    ours_wall=$(echo "$out" | awk '/^RESULT/ { print $3 }')
    ours_cpu=$(echo "$out" | awk '/^RESULT/ { print $4 }')
    for flags in "-w -C2" "-w -i -C2"; do
        best=$(for _ in 1 2 3; do
            /usr/bin/time -f '%e %U %S' rg $flags "$word" "$work" 2>&1 >/dev/null | tail -n 1
        done | awk 'NR == 1 || $1 < w { w = $1 } NR == 1 || $2 + $3 < c { c = $2 + $3 } END { print w, c }')
        hits=$(rg $flags -c "$word" "$work" | awk -F: '{ n += $NF } END { print n }')
        echo "rg $flags $word: wall ${best% *} s cpu ${best#* } s ($hits matching lines)"
        awk -v ow="$ours_wall" -v oc="$ours_cpu" -v rw="${best% *}" -v rc="${best#* }" -v f="$flags" \
            'BEGIN { printf "  throughput / rg %s: wall %.3fx cpu %.3fx (target >= 0.3x)\n", f, rw / ow, rc / oc }'
    done
done
