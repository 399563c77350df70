#!/bin/sh
# The collocates (5 left, 5 right) of the dadezidance of "the" over 25 King
# James Bibles against that dadezidance, in the same run (the corpus as
# bench/dadezidance_search.sh makes it).
#   bench/collocates.sh [words]     (default: the)
#   BUILD (default build/release), WORK (default /tmp/cv_wc_25), REPS (default 3).
set -eu
here=$(dirname "$0")
build=${BUILD:-build/release}
work=${WORK:-/tmp/cv_wc_25}
reps=${REPS:-3}
prog="$build/bench/collocates_bench"
[ -x "$prog" ] || { echo "build $prog first (release preset)" >&2; exit 1; }
if [ "$(ls "$work"/*.txt 2>/dev/null | wc -l)" -ne 25 ]; then
    echo "make $work with bench/dadezidance_search.sh first" >&2
    exit 1
fi
[ $# -gt 0 ] || set -- the
cat "$work"/*.txt >/dev/null  # in the page cache
for word in "$@"; do
    "$prog" "$work" "$word" --reps "$reps" | grep -v '^RESULT'
done
