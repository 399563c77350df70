#!/bin/sh
# The command-line host on 25 King James Bibles (110 MB UTF-8, one text,
# made by bench/make_bible_corpus.sh in DIR when missing), as a user runs it
# (a home of its own with the default settings, the whole process timed): a
# word list, and a dadezidance of a word with 10 lines printed; against wc -w
# and rg -i -w -C2 on the same text (output to /dev/null), alternating in
# each round. Medians of REPS rounds.
#   bench/host_corpus.sh [word]     (default: said)
#   BUILD (default build/release), DIR (default /tmp/cv_bible), REPS (default 3).
# Needs: bible-kjv, ripgrep (the apt package list of the scripts).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-build/release}
dir=${DIR:-/tmp/cv_bible}
reps=${REPS:-3}
word=${1:-said}
host="$build/api/cv7host"
[ -x "$host" ] || { echo "build $host first (release preset)" >&2; exit 1; }
command -v rg >/dev/null || { echo "ripgrep is not installed" >&2; exit 1; }
text="$dir/kjv25_utf8.txt"
[ -f "$text" ] || "$here/make_bible_corpus.sh" "$dir" >/dev/null
bytes=$(stat -c %s "$text")
cat "$text" >/dev/null  # in the page cache

# Its own home with the default settings.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Documents"
export HOME="$home" XDG_DOCUMENTS_DIR="$home/Documents" XDG_CONFIG_HOME="$home/.config"

run() {
    case $1 in
        wordlist) "$host" --quiet tool wordlist file "$text" wordlist wordlist-count ;;
        dadezidance) "$host" --quiet tool kwicker file "$text" setup-words search add-word search "$word" \
            dadezidance lines 10 ;;
        wc) wc -w "$text" ;;
        rg) rg -i -w -C2 "$word" "$text" ;;
    esac
}
jobs="wordlist wc dadezidance rg"
for j in $jobs; do run "$j" >/dev/null || { echo "$j failed" >&2; exit 1; }; done
times=$(mktemp)
i=0
while [ "$i" -lt "$reps" ]; do
    for j in $jobs; do
        start=$(date +%s%N)
        run "$j" >/dev/null
        echo "$j $(( ($(date +%s%N) - start) / 1000000 ))" >>"$times"
    done
    i=$((i + 1))
done
echo "corpus: $text, $bytes bytes; medians of $reps rounds"
awk -v bytes="$bytes" -v word="$word" -f "$here/median.awk" -f /dev/fd/3 "$times" 3<<'EOF'
{ ms[$1] = ms[$1] " " $2 }
END {
    w = median(ms["wordlist"]) / 1000; d = median(ms["dadezidance"]) / 1000
    c = median(ms["wc"]) / 1000; r = median(ms["rg"]) / 1000
    printf "word list:   %.2f s, %.1f MB/s, time %.2fx wc -w (%.2f s)\n", w, bytes / 1e6 / w, w / c, c
    printf "dadezidance of %s, 10 lines: %.2f s, %.1f MB/s, time %.2fx rg -i -w -C2 (%.2f s)\n", word, d, bytes / 1e6 / d, d / r, r
}
EOF
rm -f "$times"
