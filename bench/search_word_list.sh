#!/bin/sh
# A long list of search words as a user gives it: the command-line host with
# its default settings (a home of its own) loads a list of N distinct words,
# one a line (load-words LIST 0), and makes a dadezidance of them over one
# short text (dadezidance line-count); the whole process timed with
# /usr/bin/time -v. The time is that of planning the list's searches: the
# text is a line. Medians of REPS runs for each list size and build, and each
# size's time over the size before it (ten times the words: at most about ten
# times the time).
#   bench/search_word_list.sh [N ...]        (default: 10000 100000 1000000)
#   BUILDS  label=folder ... (default "host=build/release"); each folder is a
#           release build tree (a copy of one too: its own libraries are loaded)
#   REPS    runs of each (default 3)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
builds=${BUILDS:-host=build/release}
reps=${REPS:-3}
[ $# -gt 0 ] || set -- 10000 100000 1000000
for b in $builds; do
    [ -x "${b#*=}/api/cv7host" ] || { echo "no ${b#*=}/api/cv7host (build the release preset)" >&2; exit 1; }
done

home=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$home" "$log" "$log.runs"' EXIT
mkdir -p "$home/Documents" "$home/texts"
# Three of the list's words are in the text, whichever list is given.
printf 'the w17 sat on the mat and w999 ran after w9999 in the garden\r\n' >"$home/texts/short.txt"
for n; do
    awk -v n="$n" 'BEGIN { for (i = 0; i < n; ++i) print "w" i }' >"$home/words$n.txt"
done

# host FOLDER N: the host's command line for a list of N words.
host() {
    d=$1
    libs=$d/suite/tokenpool:$d/suite/lemmatiser:$d/styledcontrols:$d/suite/runtimepack2:$d/runtime
    echo env LD_LIBRARY_PATH="$libs" HOME="$home" XDG_DOCUMENTS_DIR="$home/Documents" \
        XDG_CONFIG_HOME="$home/.config" "$d/api/cv7host" --quiet tool kwicker file "$home/texts/short.txt" \
        setup-words search load-words "$home/words$2.txt" 0 dadezidance line-count
}

# run LABEL N command...: one timed run; appends "label n wall cpu kb lines".
run() {
    label=$1 n=$2
    shift 2
    if ! /usr/bin/time -v -o "$log" "$@" >"$log.out" 2>/dev/null; then
        echo "$label $n failed" >&2
        cat "$log" >&2
        exit 1
    fi
    awk -v l="$label" -v k="$n" -v extra="$(cat "$log.out")" -f "$here/time_v.awk" "$log" >>"$log.runs"
}

: >"$log.runs"
i=0
while [ $i -lt "$reps" ]; do
    for n; do
        for b in $builds; do
            run "${b%%=*}" "$n" $(host "${b#*=}" "$n")
        done
    done
    i=$((i + 1))
done
rm -f "$log.out"

python3 - "$log.runs" <<'PY'
import statistics, sys
by = {}
for line in open(sys.argv[1]):
    label, n, wall, cpu, kb, lines = line.split()
    by.setdefault((label, int(n)), []).append((float(wall), float(cpu), int(kb), lines))
print(f"{'build':10} {'words':>9} {'runs':>5} {'wall s':>9} {'cpu s':>9} {'peak MB':>9} {'lines':>6} {'x before':>9}")
before = {}
for (label, n), runs in by.items():
    w, c, kb = (statistics.median(r[i] for r in runs) for i in range(3))
    lines = ",".join(sorted({r[3] for r in runs}))
    ratio = f"{w / before[label]:9.2f}" if before.get(label) else f"{'':9}"
    before[label] = w
    print(f"{label:10} {n:9d} {len(runs):5d} {w:9.2f} {c:9.2f} {kb / 1024:9.1f} {lines:>6} {ratio}")
PY
