#!/bin/sh
# A dadezidance as a user runs it: the command-line host with its default
# settings (a home of its own), every line printed, the whole process timed
# with /usr/bin/time -v (wall, CPU, peak memory); beside the peers a user
# would pick instead, run alternately in the same run so that a busy machine
# weighs on all of them alike:
#   python  bench/dadezidance_peer.py (re.finditer, the same contexts printed)
#   rg      rg -i -w -C2
# Medians of REPS runs, the ratios of the host's medians to the peers' (and,
# with several builds, to the first build's), and the host's microseconds a
# printed line (its median wall time over the lines it prints, counted in an
# untimed run at the end).
#   bench/dadezidance_host.sh [words]        (default: the LORD Jehoshaphat)
#   BUILDS  label=folder ... (default "host=build/release"); each folder is a
#           release build tree (a copy of one too: its own libraries are loaded)
#   TEXTS   the texts (default /tmp/cv_bible/kjv25_utf8.txt, made by
#           bench/make_bible_corpus.sh when missing)
#   REPS    runs of each (default 3); PEERS (default "python rg")
#   OUT     where each run's output goes (default /dev/null)
# Needs: apt-get install -y bible-kjv ripgrep python3
set -eu
here=$(cd "$(dirname "$0")" && pwd)
builds=${BUILDS:-host=build/release}
texts=${TEXTS:-/tmp/cv_bible/kjv25_utf8.txt}
reps=${REPS:-3}
peers=${PEERS-python rg}
out=${OUT:-/dev/null}
[ $# -gt 0 ] || set -- the LORD Jehoshaphat
command -v rg >/dev/null || apt-get install -y ripgrep
[ -f "$texts" ] || "$here/make_bible_corpus.sh" "$(dirname "$texts")"
for b in $builds; do
    [ -x "${b#*=}/api/cv7host" ] || { echo "no ${b#*=}/api/cv7host (build the release preset)" >&2; exit 1; }
done
cat $texts >/dev/null  # in the page cache

# The host's own home with the default settings.
home=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$home" "$log" "$log.runs"' EXIT
mkdir -p "$home/Documents"

# host FOLDER WORD: the host's command line for one word.
host() {
    d=$1
    libs=$d/suite/tokenpool:$d/suite/lemmatiser:$d/styledcontrols:$d/suite/runtimepack2:$d/runtime
    echo env LD_LIBRARY_PATH="$libs" HOME="$home" XDG_DOCUMENTS_DIR="$home/Documents" \
        XDG_CONFIG_HOME="$home/.config" "$d/api/cv7host" --quiet tool kwicker file "$texts" \
        setup-words search add-word search "$2" dadezidance lines all
}

# run LABEL WORD command...: one timed run; appends "label word wall cpu kb".
run() {
    label=$1 word=$2
    shift 2
    if ! /usr/bin/time -v -o "$log" "$@" >"$out" 2>/dev/null; then
        echo "$label $word failed" >&2
        cat "$log" >&2
        exit 1
    fi
    awk -v l="$label" -v k="$word" -f "$here/time_v.awk" "$log" >>"$log.runs"
}

: >"$log.runs"
i=0
while [ $i -lt "$reps" ]; do
    for word; do
        for b in $builds; do
            run "${b%%=*}" "$word" $(host "${b#*=}" "$word")
        done
        for p in $peers; do
            case $p in
            python) run python "$word" python3 "$here/dadezidance_peer.py" "$word" $texts ;;
            rg) run rg "$word" rg -i -w -C2 "$word" $texts ;;
            esac
        done
    done
    i=$((i + 1))
done

# The lines each word prints (the first build's run, untimed).
first_build=${builds%% *}
for word; do
    echo "lines $word $($(host "${first_build#*=}" "$word") 2>/dev/null | wc -l)" >>"$log.runs"
done

# Medians, then the ratios of each host build to the peers and to the first build.
python3 - "$log.runs" "${builds%%=*}" <<'PY'
import statistics, sys
runs, first = sys.argv[1], sys.argv[2]
by, printed = {}, {}
for line in open(runs):
    if line.startswith("lines "):
        _, word, n = line.split()
        printed[word] = int(n)
        continue
    label, word, wall, cpu, kb = line.split()
    by.setdefault((label, word), []).append((float(wall), float(cpu), int(kb)))
med = {k: tuple(statistics.median(r[i] for r in v) for i in range(3)) for k, v in by.items()}
print(f"{'run':10} {'word':12} {'runs':>5} {'wall s':>9} {'cpu s':>9} {'peak MB':>9} {'lines':>9} {'us/line':>8} {'B/line':>7}")
for (label, word), (w, c, kb) in med.items():
    n = printed.get(word, 0)
    per = f"{w * 1e6 / n:8.2f} {kb * 1024 / n:7.0f}" if n and label not in ("python", "rg") else f"{'':8} {'':7}"
    print(f"{label:10} {word:12} {len(by[(label, word)]):5d} {w:9.2f} {c:9.2f} {kb / 1024:9.1f} {n:9d} {per}")
print()
print("ratios: the other run's median over this one's (above 1: this one is faster / smaller)")
peers = {"python", "rg"}
for (label, word), (w, c, kb) in med.items():
    if label in peers:
        continue
    for (other, oword), (ow, oc, okb) in med.items():
        if oword != word or other == label or (other not in peers and other != first):
            continue
        print(f"  {label:8} {word:10} vs {other:8} wall {ow / w:6.2f}x  cpu {oc / c:6.2f}x  peak memory {okb / kb:6.2f}x")
PY
