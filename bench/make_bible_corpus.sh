#!/bin/sh
# Makes the 110 MB test texts of the whole-process search benchmark: 25
# copies of the King James Bible (Debian's bible-kjv), in UTF-8, in CP1252
# and in UTF-16 LE with its byte-order mark; and 100 copies in UTF-8 (for
# the text reader's scaling).
#   bench/make_bible_corpus.sh [folder]     (default: /tmp/cv_bible)
# Needs: apt-get install -y bible-kjv ripgrep
set -eu
dir=${1:-/tmp/cv_bible}
mkdir -p "$dir"
command -v bible >/dev/null || { echo "bible-kjv is not installed" >&2; exit 1; }
one="$dir/kjv_once.txt"
bible -f gen1:1-rev22:21 >"$one"
: >"$dir/kjv25_utf8.txt"
i=0
while [ $i -lt 25 ]; do
    cat "$one" >>"$dir/kjv25_utf8.txt"
    i=$((i + 1))
done
rm -f "$one"
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$dir/kjv25_utf8.txt"; } >"$dir/kjv25_utf16le.txt"
iconv -f UTF-8 -t CP1252 "$dir/kjv25_utf8.txt" >"$dir/kjv25_cp1252.txt"
cat "$dir/kjv25_utf8.txt" "$dir/kjv25_utf8.txt" "$dir/kjv25_utf8.txt" "$dir/kjv25_utf8.txt" \
    >"$dir/kjv100_utf8.txt"
ls -l "$dir"/kjv25_utf8.txt "$dir"/kjv25_cp1252.txt "$dir"/kjv25_utf16le.txt "$dir"/kjv100_utf8.txt
