#!/bin/sh
# The command-line host as a user runs it (a home of its own with the default
# settings, every row printed, the whole process timed) on 25 King James
# Bibles, against what a user would run instead, alternating in one run:
#   host_utf8      word list of the UTF-8 text, every row       peer wc_utf8: wc -w
#   host_utf16     the same of the UTF-16 LE text                peer wc_utf16: wc -w
#   host_keywords  key words of the Psalms from two saved word lists (the
#                  Psalms' and the 25 Bibles'), every row
#                  peer python_keywords: bench/loglikelihood.py over the rows
#                  of the two lists as the host prints them, with the host's
#                  default key-word settings (the same rows, checked)
#   host_nothing   the host loading the library and printing the file count
#                  peer wc_nothing: wc -w /dev/null
# Then the yield's share of the UTF-8 word list (perf record of one run: the
# samples in the yield procedures, the host's and the library's, and the
# message queue they peek at), when perf is there.
# With BASE, the host jobs run a second time with the host and libraries in
# that folder (an earlier build: cv7host and the six lib*.so copied there), as
# base_* jobs in the same rounds.
# Prints the median wall and CPU seconds and peak memory of each job and the
# ratios the targets speak of. Every job runs through `sh -c`, peers alike;
# the Python peer runs on the interpreter python3 resolves to. The short jobs
# (key words, doing nothing, and their peers) run SHORT times in a row in one
# timed `sh -c`, and their times are divided by SHORT: a single run is too
# short for the timer's hundredths of a second.
#   bench/host_wordlist.sh
#   BUILD (default build/release), DIR (default /tmp/cv_bible, made by
#   bench/make_bible_corpus.sh when missing), REPS (default 5), SHORT
#   (default 20), BASE.
# Needs: bible-kjv (apt-get install -y bible-kjv), python3.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-build/release}
dir=${DIR:-/tmp/cv_bible}
reps=${REPS:-5}
short=${SHORT:-20}
base=${BASE:-}
host=$(cd "$build/api" && pwd)/cv7host
[ -x "$host" ] || { echo "build $host first (release preset)" >&2; exit 1; }
[ -z "$base" ] || [ -x "$base/cv7host" ] || { echo "no cv7host in $base" >&2; exit 1; }
command -v bible >/dev/null || { echo "bible-kjv is not installed" >&2; exit 1; }
if [ ! -f "$dir/kjv25_utf8.txt" ] || [ ! -f "$dir/kjv25_utf16le.txt" ]; then
    "$here/make_bible_corpus.sh" "$dir" >/dev/null
fi

unset LD_LIBRARY_PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents"
export HOST="$host" BASE_DIR="$base" HOME="$work/home" XDG_DOCUMENTS_DIR="$work/home/Documents" \
    XDG_CONFIG_HOME="$work/home/.config" W="$work" U8="$dir/kjv25_utf8.txt" U16="$dir/kjv25_utf16le.txt" \
    LL="$here/loglikelihood.py" PY="$(python3 -c 'import sys; print(sys.executable)')"

# The two saved word lists, and their rows for the peer.
bible -f ps1:1-ps150:6 >"$work/psalms.txt"
"$host" --quiet tool wordlist file "$work/psalms.txt" wordlist save-wordlist "$work/psalms.lst" no \
    words all freq >"$work/psalms.tsv"
"$host" --quiet tool wordlist file "$U8" wordlist save-wordlist "$work/kjv25.lst" no \
    words all freq >"$work/kjv25.tsv"

# The command of a job; base_* jobs are the host jobs with the earlier build.
command_of() {
    case $1 in
        base_*)
            echo "export LD_LIBRARY_PATH=\"\$BASE_DIR\"; HOST=\"\$BASE_DIR/cv7host\"; $(command_of "host_${1#base_}")" ;;
        host_utf8) echo '"$HOST" --quiet tool wordlist file "$U8" wordlist words all freq' ;;
        wc_utf8) echo 'wc -w "$U8"' ;;
        host_utf16) echo '"$HOST" --quiet tool wordlist file "$U16" wordlist words all freq' ;;
        wc_utf16) echo 'wc -w "$U16"' ;;
        host_keywords) echo '"$HOST" --quiet tool keywords keywords "$W/psalms.lst" "$W/kjv25.lst" keyword-rows all' ;;
        python_keywords) echo '"$PY" "$LL" "$W/psalms.tsv" "$W/kjv25.tsv"' ;;
        host_nothing) echo '"$HOST" --quiet file-count' ;;
        wc_nothing) echo 'wc -w /dev/null' ;;
    esac
}
pairs="utf8:wc_utf8 utf16:wc_utf16 keywords:python_keywords nothing:wc_nothing"
# How many times a job runs in one timed command.
repeats_of() {
    case $1 in
        *_keywords | *_nothing) echo "$short" ;;
        *) echo 1 ;;
    esac
}
jobs=""
for p in $pairs; do
    jobs="$jobs host_${p%%:*} ${p#*:}"
    [ -z "$base" ] || jobs="$jobs base_${p%%:*}"
done

# Each once, to see that it works (and to have the texts in the page cache).
for j in $jobs; do
    sh -c "$(command_of "$j")" >"$work/$j.out" || { echo "$j failed" >&2; exit 1; }
done
echo "rows: word list $(wc -l <"$work/host_utf8.out") (UTF-16: $(wc -l <"$work/host_utf16.out")), key words" \
    "$(wc -l <"$work/host_keywords.out") (peer: $(wc -l <"$work/python_keywords.out"))"
cmp -s "$work/host_utf8.out" "$work/host_utf16.out" || echo "note: the UTF-8 and UTF-16 word lists differ"
cmp -s "$work/host_keywords.out" "$work/python_keywords.out" || echo "note: the key words differ from the peer's"
if [ -n "$base" ]; then
    for j in utf8 utf16 keywords nothing; do
        cmp -s "$work/host_$j.out" "$work/base_$j.out" || echo "note: $j rows differ from the base build's"
    done
fi

# REPS rounds, every job in turn: "job wall user system peak_kb" lines.
i=0
while [ "$i" -lt "$reps" ]; do
    for j in $jobs; do
        /usr/bin/time -a -o "$work/times" -f "$j %e %U %S %M $(repeats_of "$j")" \
            sh -c "k=0; while [ \$k -lt $(repeats_of "$j") ]; do $(command_of "$j"); k=\$((k + 1)); done" >/dev/null
    done
    i=$((i + 1))
done

echo "load average before the summary: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v reps="$reps" -v short="$short" -v jobs="$jobs" -f "$here/median.awk" -f /dev/fd/3 "$work/times" 3<<'EOF'
{ wall[$1] = wall[$1] " " $2 / $6; cpu[$1] = cpu[$1] " " ($3 + $4) / $6; rss[$1] = rss[$1] " " $5 }
END {
    printf "medians of %d runs (the short jobs: of %d rounds of %d runs, per run):\n", reps, reps, short
    n = split(jobs, names, " ")
    for (k = 1; k <= n; ++k) {
        j = names[k]
        w[j] = median(wall[j]); c[j] = median(cpu[j])
        printf "  %-16s wall %8.4f s  cpu %8.4f s  peak %7.1f MB\n", j, w[j], c[j], median(rss[j]) / 1024
    }
    split("host base", builds, " ")
    for (b = 1; b <= 2; ++b) {
        h = builds[b]
        if (!((h "_utf8") in w)) continue
        printf "ratios (%s build, medians):\n", h
        printf "  word list UTF-8 speed / wc -w:       wall %.2fx  cpu %.2fx (target >= 0.5x)\n", w["wc_utf8"] / w[h "_utf8"], c["wc_utf8"] / c[h "_utf8"]
        printf "  word list UTF-16 / UTF-8 time:       wall %.2fx  cpu %.2fx (target <= 1.3x)\n", w[h "_utf16"] / w[h "_utf8"], c[h "_utf16"] / c[h "_utf8"]
        printf "  word list UTF-16 speed / wc -w:      wall %.2fx  cpu %.2fx\n", w["wc_utf16"] / w[h "_utf16"], c["wc_utf16"] / c[h "_utf16"]
        printf "  key words speed / Python script:     wall %.2fx  cpu %.2fx (target >= 1x)\n", w["python_keywords"] / w[h "_keywords"], c["python_keywords"] / c[h "_keywords"]
        printf "  host doing nothing:                  wall %.4f s  cpu %.4f s (target <= 0.050 s wall; wc -w /dev/null %.4f s)\n", w[h "_nothing"], c[h "_nothing"], w["wc_nothing"]
    }
}
EOF

# The yield's share of the UTF-8 word list.
if command -v perf >/dev/null && perf record -q -o "$work/perf.data" -- sh -c "$(command_of host_utf8)" \
    >/dev/null 2>&1; then
    perf report -q -i "$work/perf.data" --no-children --sort sym --stdio 2>/dev/null |
        awk '/Yield|DrainQueue|PeekMessage|StopProcessing/ { gsub("%", "", $1); share += $1; n++ }
             END { printf "yield share of the UTF-8 word list (perf, %d symbols): %.2f %% (target <= 1 %%)\n", n, share }'
fi
