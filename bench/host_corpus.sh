#!/bin/sh
# The command-line host on a 100 MB corpus made of copies of the Brown-corpus
# samples (in WORK, default /tmp/cv_host_corpus): a word list, and a
# dadezidance of a frequent word with 10 lines printed; against wc -w and
# rg -w -C2 on the same files (output to /dev/null). Best of REPS runs each.
#   bench/host_corpus.sh [word]     (default: said)
#   BUILD (default build/release), WORK, REPS (default 3), MB (default 100).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-build/release}
work=${WORK:-/tmp/cv_host_corpus}
reps=${REPS:-3}
mb=${MB:-100}
word=${1:-said}
host="$build/api/cv7host"
[ -x "$host" ] || { echo "build $host first (release preset)" >&2; exit 1; }
command -v rg >/dev/null || apt-get install -y ripgrep

# Whole copies of the five samples, one file each, until the corpus holds MB
# megabytes.
want=$((mb * 1000000))
if [ "$(cat "$work/.size" 2>/dev/null)" != "$want" ]; then
    rm -rf "$work"
    mkdir -p "$work"
    set -- "$here"/../samples/brown/*.txt
    have=0 i=0
    while [ "$have" -lt "$want" ]; do
        for f; do
            cp "$f" "$work/$(printf '%05d' $i)_$(basename "$f")"
            have=$((have + $(stat -c %s "$f")))
        done
        i=$((i + 1))
    done
    echo "$want" >"$work/.size"
fi
bytes=$(cat "$work"/*.txt | wc -c)
files=$(ls "$work" | wc -l)
cat "$work"/*.txt >/dev/null  # in the page cache

# Its own home with the default settings.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Documents"
hostenv="env HOME=$home XDG_DOCUMENTS_DIR=$home/Documents $host --quiet"

# best "<label>" command...: the best wall time of REPS runs, in seconds.
best() {
    label=$1
    shift
    "$@" >/dev/null || { echo "$label failed" >&2; exit 1; }
    t=$(i=0; while [ $i -lt "$reps" ]; do
        /usr/bin/time -f '%e' "$@" 2>&1 >/dev/null | tail -n 1
        i=$((i + 1))
    done | sort -n | head -n 1)
    echo "$label: $t s" >&2
    echo "$t"
}

echo "corpus: $files texts, $bytes bytes in $work"
wordlist=$(best "host word list" $hostenv tool wordlist folder "$work/*.txt" wordlist wordlist-count)
dadezidance=$(best "host dadezidance of $word, 10 lines" $hostenv tool kwicker folder "$work/*.txt" \
    setup-words search add-word search "$word" dadezidance lines 10)
wc=$(best "wc -w" wc -w "$work"/*.txt)
rg=$(best "rg -w -C2 $word" rg -w -C2 "$word" "$work")
echo "$bytes $wordlist $dadezidance $wc $rg" | awk '{
    printf "word list:   %.1f MB/s, time %.2fx wc -w\n", $1 / 1e6 / $2, $2 / $4
    printf "dadezidance: %.1f MB/s, time %.2fx rg -w -C2\n", $1 / 1e6 / $3, $3 / $5 }'
