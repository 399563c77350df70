#!/usr/bin/env bash
# What the host writes never goes over what a run reads, and every save that
# fails says why and where: outputs over the texts or the word lists read are
# refused before anything is read, a save that cannot be written names the
# file and the reason and keeps the old file, a damaged word list is named
# with its role, a hits report makes its folder and marks the skipped texts,
# and a killed save's temporary file is removed by the next save:
#   host_outputs_test.sh <cv7host>
set -uo pipefail
host=$1

source "$(dirname "$0")/host_common.sh"
make_home

printf 'The cat sat on the mat. The cat saw the dog.\n' >"$texts/a.txt"
printf 'A dog and a cat ran to the mat.\n' >"$texts/b.txt"
# A text long enough that each save of its results is more than a few
# blocks, and a reference ten times its size without its 600 key words.
awk 'BEGIN { for (i = 0; i < 600; ++i) { w = ""; for (n = i; ; n = int(n / 26)) { w = w sprintf("%c", 97 + n % 26); if (n < 26) break }
             for (k = 0; k < 6; ++k) printf "the cat and w%s sat\n", w } }' >"$tmp/long.txt"
awk 'BEGIN { for (i = 0; i < 30000; ++i) print "the cat and the dog sat" }' >"$tmp/filler.txt"

# The texts as they were (checked after each refusal).
cp -r "$texts" "$tmp/texts.orig"
unchanged() {
    diff -r "$tmp/texts.orig" "$texts" >/dev/null || fail "$1: the texts changed: $(ls -l "$texts")"
}

# Saved word lists to read: a study list, a reference list (and a pair with
# many key words) and a dadezidance.
run --quiet tool wordlist file "$texts/a.txt" wordlist save-wordlist "$tmp/out/study.lst" no \
    free-files file "$tmp/long.txt" wordlist save-wordlist "$tmp/out/reference.lst" no \
    save-wordlist "$tmp/out/many.lst" no free-files file "$tmp/filler.txt" wordlist save-wordlist "$tmp/out/filler.lst" no \
    tool kwicker file "$texts/a.txt" setup-words search add-word search cat dadezidance \
    save-dadezidance "$tmp/out/cat.cnc" no
expect "the lists" 0 ""

# ---- A run's outputs never go over its texts: refused before anything is
# read, whichever name the user gives.
printf 'x\n' >"$tmp/out/study.keep"
cases=(
    "not run: the word list of $texts/a.txt would be written over it#tool wordlist folder $texts/*.txt wordlist-per-text $texts yes"
    "SaveWordList: not run: $texts/a.txt is one of the texts to process#tool wordlist folder $texts/*.txt wordlist save-wordlist $texts/a.txt no"
    "SaveDadezidance: not run: $texts/b.txt is one of the texts to process#tool kwicker folder $texts/*.txt setup-words search add-word search cat dadezidance save-dadezidance $texts/b.txt no"
    "not run: the hits report would be written over $texts/a.txt#tool kwicker folder $texts/*.txt setup-words search add-word search cat hits $texts/a.txt 10 2 no"
)
for case in "${cases[@]}"; do
    said=${case%%#*} args=${case#*#}
    set -f  # the masks are the host's to expand
    # shellcheck disable=SC2086
    run --quiet $args file-count
    set +f
    expect "'$args'" 1 "$said"
    [ -s "$tmp/stdout" ] && fail "'$args' ran on: $(cat "$tmp/stdout")"
    unchanged "'$args'"
    rm -rf "$texts" && cp -r "$tmp/texts.orig" "$texts"
done
# An index one of whose files is a text under another name.
ln "$texts/a.txt" "$texts/idx.types"
run --quiet tool wordlist folder "$texts/*.txt" index "$texts/idx.tokens"
expect "index over a text" 1 "not run: the index $texts/idx.tokens would be written over $texts/a.txt"
rm "$texts/idx.types"
unchanged "index over a text"
rm -f "$texts"/idx.*
# A symbolic link at one of the index's names or at a _bak name (which gets
# a copy of the old index) is replaced, never followed: what it leads to, a
# text of the run too, keeps its bytes.
printf 'mine\n' >"$tmp/out/mine.txt"
cp "$tmp/out/mine.txt" "$tmp/out/mine.keep"
# name#what it leads to#an old index first
for case in "lnk.types#$texts/a.txt#" "lnk.stats_bak#$tmp/out/mine.txt#old"; do
    IFS='#' read -r name target old <<<"$case"
    name=$tmp/out/$name
    rm -f "$tmp/out"/lnk.*
    [ -z "$old" ] || run --quiet tool wordlist file "$texts/a.txt" index "$tmp/out/lnk.tokens"
    rm -f "$name" && ln -s "$target" "$name"
    run --quiet tool wordlist file "$texts/a.txt" index "$tmp/out/lnk.tokens"
    expect "index over a link at $name" 0 ""
    [ -f "$name" ] && [ ! -L "$name" ] || fail "index over a link at $name: $(ls -l "$tmp/out")"
    unchanged "index over a link at $name"
    cmp -s "$tmp/out/mine.txt" "$tmp/out/mine.keep" || fail "index over a link at $name: the file it led to changed"
done
rm -f "$tmp/out"/lnk.* "$tmp/out"/mine.*
# Nor over a named pipe: a file of the index, or an old analysis file the
# build removes.
mkfifo "$tmp/out/pipe-idx.types" "$tmp/out/pipe-idx2.base_pairs"
for case in "pipe-idx.tokens#pipe-idx.types" "pipe-idx2.tokens#pipe-idx2.base_pairs"; do
    index=$tmp/out/${case%%#*} pipe=$tmp/out/${case#*#}
    run --quiet tool wordlist file "$texts/a.txt" index "$index"
    expect "index over $pipe" 1 "not run: the index $index would be written over $pipe, a named pipe"
    [ -p "$pipe" ] || fail "index over $pipe: it is no named pipe now"
done
rm "$tmp/out"/pipe-idx*
# An index named as a device, a named pipe or a socket (links followed) or
# as a descriptor: refused before anything is read, and nothing is made
# beside it (as root a node made here stands for a device; otherwise a link
# to /dev/null).
mkdir -p "$tmp/idx-nodes"
if [ "$(id -u)" -eq 0 ]; then mknod "$tmp/idx-nodes/dev" c 1 3; else ln -s /dev/null "$tmp/idx-nodes/dev"; fi
mkfifo "$tmp/idx-nodes/pipe"
ln -s pipe "$tmp/idx-nodes/pipe-link"
ln -s /dev/stdout "$tmp/idx-nodes/out"
cases=("dev#a device" "pipe#a named pipe" "pipe-link#a named pipe" "out#a descriptor")
if command -v python3 >/dev/null; then
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$tmp/idx-nodes/sock"
    cases+=("sock#a socket")
fi
made=$(ls "$tmp/idx-nodes")
for case in "${cases[@]}"; do
    index=$tmp/idx-nodes/${case%%#*}
    run --quiet tool wordlist file "$texts/a.txt" index "$index" file-count
    expect "index $index" 1 "not run: the index $index is ${case#*#}, not a file"
    [ -s "$tmp/stdout" ] && fail "index $index: ran on: $(cat "$tmp/stdout")"
    [ "$(ls "$tmp/idx-nodes")" = "$made" ] || fail "index $index: files made: $(ls "$tmp/idx-nodes")"
done
rm -r "$tmp/idx-nodes"

# ... nor over the word lists it reads.
cp "$tmp/out/study.lst" "$tmp/out/study.kept"
cp "$tmp/out/reference.lst" "$tmp/out/reference.kept"
cases=(
    "SaveKeyWordList: not run: $tmp/out/study.lst is the key words' study list#save-keywords $tmp/out/study.lst no"
    "SaveKeyWordList: not run: $tmp/out/reference.lst is the key words' reference list#save-keywords $tmp/out/reference.lst no"
    "SaveKeyWordList: not run: a text save of $tmp/out/study.x goes to $tmp/out/study.txt, one of the texts to process#save-keywords $tmp/out/study.x yes"
)
cp "$texts/a.txt" "$tmp/out/study.txt"
for case in "${cases[@]}"; do
    said=${case%%#*} args=${case#*#}
    # shellcheck disable=SC2086
    run --quiet tool keywords keywords "$tmp/out/study.lst" "$tmp/out/reference.lst" tool wordlist \
        file "$tmp/out/study.txt" $args file-count
    expect "'$args'" 1 "$said"
    cmp -s "$tmp/out/study.lst" "$tmp/out/study.kept" && cmp -s "$tmp/out/reference.lst" "$tmp/out/reference.kept" ||
        fail "'$args': a word list read was replaced"
    cp "$tmp/out/study.kept" "$tmp/out/study.lst"
    cp "$tmp/out/reference.kept" "$tmp/out/reference.lst"
done
cmp -s "$texts/a.txt" "$tmp/out/study.txt" || fail "a text save went over a text"
run --quiet whole-list-collocates "$tmp/out/study.lst" "$tmp/out/study.lst"
expect "whole-list-collocates over its word list" 1 \
    "ComputeAndSaveCollocatesForWholeWordList: not run: $tmp/out/study.lst is its word list"
cmp -s "$tmp/out/study.lst" "$tmp/out/study.kept" || fail "whole-list-collocates went over its word list"
cp "$tmp/out/study.kept" "$tmp/out/study.lst"
rm "$tmp/out/study.txt"

# ... nor over the other files it reads: the search-word file, the settings
# file (given with --settings, or found in the settings folder); each is
# named with what it is.
mkdir -p "$tmp/read"
printf 'cat\n' >"$tmp/read/words.txt"
printf '[KWICKER]\r\nmin. collocate frequency=3\r\n' >"$tmp/read/set.ini"
# Settings files under the names the saves and the index write.
for name in set.cnc set.txt idx.types; do cp "$tmp/read/set.ini" "$tmp/read/$name"; done
cp -r "$tmp/read" "$tmp/read.orig"
printf '[KWICKER]\r\n' >"$home/settings/Corvane7.ini"
cp "$home/settings/Corvane7.ini" "$tmp/read.orig/Corvane7.ini"
lines="tool kwicker file $texts/a.txt setup-words search load-words $tmp/read/words.txt 0 dadezidance"
cases=(
    "not run: the hits report would be written over $tmp/read/words.txt, the search-word file#$lines hits $tmp/read/words.txt 10 2 no"
    "not saved: $tmp/read/words goes to $tmp/read/words.txt, the search-word file#$lines save-dadezidance $tmp/read/words yes"
    "not run: the hits report would be written over $home/settings/Corvane7.ini, the settings file#$lines hits $home/settings/Corvane7.ini 10 2 no"
    "SaveDadezidance: not run: $tmp/read/set.ini is the settings file#--settings $tmp/read/set.ini $lines save-dadezidance $tmp/read/set.ini no"
    "ComputeDadezidanceHits: not run: $tmp/read/set.ini is the settings file#--settings $tmp/read/set.ini $lines hits $tmp/read/set.ini 10 2 no"
    "SaveDadezidance: not run: $tmp/read/set goes to $tmp/read/set.cnc, the settings file#--settings $tmp/read/set.cnc $lines save-dadezidance $tmp/read/set no"
    "SaveDadezidance: not run: a text save of $tmp/read/set.x goes to $tmp/read/set.txt, the settings file#--settings $tmp/read/set.txt $lines save-dadezidance $tmp/read/set.x yes"
    "not run: the index $tmp/read/idx.tokens would be written over $tmp/read/idx.types, the settings file#--settings $tmp/read/idx.types tool wordlist file $texts/a.txt index $tmp/read/idx.tokens"
)
for case in "${cases[@]}"; do
    said=${case%%#*} args=${case#*#}
    # shellcheck disable=SC2086
    run --quiet $args file-count
    expect "'$args'" 1 "$said"
    [ -s "$tmp/stdout" ] && fail "'$args' ran on: $(cat "$tmp/stdout")"
    mkdir -p "$tmp/read.now" && cp -r "$tmp/read/." "$home/settings/Corvane7.ini" "$tmp/read.now"
    diff -r "$tmp/read.orig" "$tmp/read.now" >/dev/null || fail "'$args': a file read changed: $(ls -l "$tmp/read")"
    rm -rf "$tmp/read.now"
done
: >"$home/settings/Corvane7.ini"
# A save named as an input without an extension is written beside it, under
# the holder's extension: done, the input as it was.
mkdir -p "$tmp/beside"
cp "$tmp/read/set.ini" "$tmp/beside/set"
printf 'the cat\n' >"$tmp/beside/notes"
cp -r "$tmp/beside" "$tmp/beside.orig"
# file written#arguments
cases=(
    "$tmp/beside/set.cnc#--settings $tmp/beside/set $lines save-dadezidance $tmp/beside/set no"
    "$tmp/beside/notes.lst#tool wordlist file $tmp/beside/notes wordlist save-wordlist $tmp/beside/notes no"
)
for case in "${cases[@]}"; do
    written=${case%%#*} args=${case#*#}
    # shellcheck disable=SC2086
    run --quiet $args
    expect "'$args'" 0 ""
    [ -s "$written" ] || fail "'$args': no $written: $(cat "$tmp/stderr")"
    rm -f "$written"
    diff -r "$tmp/beside.orig" "$tmp/beside" >/dev/null || fail "'$args': an input changed: $(ls -l "$tmp/beside")"
done

# ---- A damaged word list is named with its role and what is wrong with it.
mkdir -p "$tmp/damaged"
head -c 300 "$tmp/out/study.lst" >"$tmp/damaged/short.lst"
: >"$tmp/damaged/empty.lst"
cp "$tmp/out/cat.cnc" "$tmp/damaged/lines.lst"
cases=(
    "truncated: $tmp/damaged/short.lst (study)#keywords $tmp/damaged/short.lst $tmp/out/reference.lst"
    "truncated: $tmp/damaged/short.lst (reference)#keywords $tmp/out/study.lst $tmp/damaged/short.lst"
    "empty: $tmp/damaged/empty.lst (reference)#keywords $tmp/out/study.lst $tmp/damaged/empty.lst"
    "not a word list: $tmp/damaged/lines.lst (study)#keywords $tmp/damaged/lines.lst $tmp/out/reference.lst"
    "truncated: $tmp/damaged/short.lst (word list)#whole-list-collocates $tmp/out/colls $tmp/damaged/short.lst"
    "not a word list: $tmp/damaged/lines.lst (word list)#whole-list-collocates $tmp/out/colls $tmp/damaged/lines.lst"
)
for case in "${cases[@]}"; do
    said=${case%%#*} args=${case#*#}
    # shellcheck disable=SC2086
    run --quiet tool keywords $args
    expect "'$args'" 1 "$said"
done

# ---- A save that cannot be written says where and why, and the old file
# stays. A file-size limit fails the write as a full disk does, for root too.
run --quiet tool keywords keywords "$tmp/out/many.lst" "$tmp/out/filler.lst" \
    tool wordlist file "$tmp/long.txt" wordlist tool kwicker file "$tmp/long.txt" setup-words search \
    add-word search the dadezidance \
    save-wordlist "$tmp/out/full.lst" no save-wordlist "$tmp/out/full-text.lst" yes \
    save-dadezidance "$tmp/out/full.cnc" no save-dadezidance "$tmp/out/full-lines.cnc" yes \
    save-keywords "$tmp/out/full.kws" no save-keywords "$tmp/out/full-keys.kws" yes
expect "saves" 0 ""
cases=(
    "SaveWordList#$tmp/out/full.lst#save-wordlist $tmp/out/full.lst no"
    "SaveWordList#$tmp/out/full-text.txt#save-wordlist $tmp/out/full-text.lst yes"
    "SaveDadezidance#$tmp/out/full.cnc#save-dadezidance $tmp/out/full.cnc no"
    "SaveDadezidance#$tmp/out/full-lines.txt#save-dadezidance $tmp/out/full-lines.cnc yes"
    "SaveKeyWordList#$tmp/out/full.kws#save-keywords $tmp/out/full.kws no"
    "SaveKeyWordList#$tmp/out/full-keys.txt#save-keywords $tmp/out/full-keys.kws yes"
)
for case in "${cases[@]}"; do
    export_name=${case%%#*} rest=${case#*#}
    file=${rest%%#*} args=${rest#*#}
    [ "$(stat -c %s "$file")" -gt 2048 ] || fail "$file is too small to fail a 1 KiB limit"
    printf 'the old file' >"$file"
    # shellcheck disable=SC2086
    (
        trap '' XFSZ
        ulimit -f 1
        run --quiet tool keywords keywords "$tmp/out/many.lst" "$tmp/out/filler.lst" \
            tool wordlist file "$tmp/long.txt" wordlist tool kwicker file "$tmp/long.txt" \
            setup-words search add-word search the dadezidance $args
        exit $status
    )
    status=$?
    expect "full '$args'" 1 "$export_name: false"
    grep -F -- "$file" "$tmp/stderr" | grep -F "File too large" >/dev/null ||
        fail "full '$args': no path and reason: $(cat "$tmp/stderr")"
    [ "$(cat "$file")" = "the old file" ] || fail "full '$args': the old file was not kept"
    [[ $(ls "$tmp/out") == *saving~* ]] && fail "full '$args': a temporary file was left: $(ls "$tmp/out")"
done

# ---- A hits report into a missing folder: made, and the host says so.
run --quiet tool kwicker file "$texts/a.txt" setup-words search add-word search cat hits "$tmp/new/sub/hits.txt" 10 2 no
expect "hits to a new folder" 0 "folder made: $tmp/new/sub"
[ "$(cat "$tmp/stdout")" = 2 ] && [ -s "$tmp/new/sub/hits.txt" ] || fail "hits to a new folder: $(cat "$tmp/stdout")"

# A skipped text is marked in the report, not counted as a text without a hit.
: >"$tmp/out/empty.txt"
run --quiet tool kwicker file "$texts/a.txt" file "$tmp/out/empty.txt" setup-words search add-word search cat \
    hits "$tmp/out/hits.txt" 10 0 no
expect "hits with a skipped text" 3 "skipped: $tmp/out/empty.txt (empty)"
iconv -f UTF-16 -t UTF-8 "$tmp/out/hits.txt" | tr -d '\r' >"$tmp/out/hits.utf8"
[ "$(cat "$tmp/out/hits.utf8")" = "$(printf '%s\n(1) cat\t2\n%s\n(1) cat\tskipped (empty)' "$texts/a.txt" "$tmp/out/empty.txt")" ] ||
    fail "hits with a skipped text: $(cat "$tmp/out/hits.utf8")"

# ---- A save killed part way leaves "NAME.saving~XXXXXX" (an upper-case
# letter, a lower-case letter and a digit, twice): the next save of the name
# removes it once nothing has written it for an hour.
printf 'left by a killed save' >"$tmp/out/kept.lst.saving~Ab1Cd2"
touch -d '2001-01-01 00:00:00 UTC' "$tmp/out/kept.lst.saving~Ab1Cd2"
printf 'a file of the user' >"$tmp/out/kept.lst.saving~"
run --quiet tool wordlist file "$texts/a.txt" wordlist save-wordlist "$tmp/out/kept.lst" no
expect "stale temporary file" 0 ""
[ -e "$tmp/out/kept.lst.saving~Ab1Cd2" ] && fail "the killed save's temporary file is still there"
[ -e "$tmp/out/kept.lst.saving~" ] && [ -s "$tmp/out/kept.lst" ] || fail "stale temporary file: $(ls "$tmp/out")"

# ---- A save name given without its extension is checked as the name the
# library writes, with the extension it adds; a save with no name, a word
# list of a newer version and a link loop given as a text say what they are.
mkdir -p "$tmp/named"
printf 'Ruth went to the field.\n' >"$tmp/named/Ruth.lst"
printf 'Jonah went to the sea.\n' >"$tmp/named/Jonah.cnc"
cp -r "$tmp/named" "$tmp/named.orig"
cases=(
    "not saved: $tmp/named/Ruth goes to $tmp/named/Ruth.lst, one of the texts to process#tool wordlist folder $tmp/named/* wordlist save-wordlist $tmp/named/Ruth no"
    "not saved: $tmp/named/Jonah goes to $tmp/named/Jonah.cnc, one of the texts to process#tool kwicker folder $tmp/named/* setup-words search add-word search went dadezidance save-dadezidance $tmp/named/Jonah no"
    "not saved: $tmp/out/reference goes to $tmp/out/reference.lst, the key words' reference list#tool keywords keywords $tmp/out/study.lst $tmp/out/reference.lst tool wordlist file $tmp/named/Ruth.lst wordlist save-wordlist $tmp/out/reference no"
    "not saved: no file name given#tool wordlist file $tmp/named/Ruth.lst wordlist save-wordlist '' no"
)
for case in "${cases[@]}"; do
    said=${case%%#*} args=${case#*#}
    set -f
    eval "run --quiet $args"
    set +f
    expect "'$args'" 1 "$said"
    diff -r "$tmp/named.orig" "$tmp/named" >/dev/null || fail "'$args': the texts changed: $(ls -l "$tmp/named")"
    cmp -s "$tmp/out/reference.lst" "$tmp/out/reference.kept" || fail "'$args': the reference list was replaced"
    rm -rf "$tmp/named" && cp -r "$tmp/named.orig" "$tmp/named"
    cp "$tmp/out/reference.kept" "$tmp/out/reference.lst"
done
# The word list's version field (its first four bytes) says 99.
{ printf '\x63\x00\x00\x00'; tail -c +5 "$tmp/out/study.lst"; } >"$tmp/out/newer.lst"
run --quiet tool keywords keywords "$tmp/out/newer.lst" "$tmp/out/reference.lst"
expect "a word list of a newer version" 1 "made by a newer version: $tmp/out/newer.lst (study)"
ln -s "$tmp/loop" "$tmp/loop"
run --quiet tool wordlist file "$tmp/loop"
expect "a link loop" 1 "a link loop: $tmp/loop"
# ---- Rows that cannot be written to standard output fail the run, with
# why: a full device, a closed standard output, a full disk (a file-size
# limit). The commands after it do not run.
rows_cases=(
    "No space left on device#full#words all freq"
    "No space left on device#full#wordlist-count"
    "Bad file descriptor#closed#words all freq"
    "File too large#limit#words all freq"
)
for case in "${rows_cases[@]}"; do
    said=${case%%#*} rest=${case#*#}
    where=${rest%%#*} rows=${rest#*#}
    rm -f "$tmp/out/after.lst"
    # shellcheck disable=SC2086
    (
        trap '' XFSZ
        case $where in
            full) exec >/dev/full ;;
            closed) exec >&- ;;
            limit) ulimit -f 1 && exec >"$tmp/out/rows.txt" ;;
        esac
        HOME=$home XDG_DOCUMENTS_DIR=$home/Documents "$host" --quiet tool wordlist file "$tmp/long.txt" wordlist \
            $rows save-wordlist "$tmp/out/after.lst" no 2>"$tmp/stderr"
    )
    status=$?
    expect "rows to $where ($rows)" 1 "cannot write the rows: $said"
    [ -e "$tmp/out/after.lst" ] && fail "rows to $where ($rows): the commands after it ran"
done
# The help is written to standard output as the rows are.
( exec >/dev/full; HOME=$home "$host" --help 2>"$tmp/stderr" )
status=$?
expect "--help to a full device" 1 "cannot write the help: No space left on device"

# ---- whole-list-collocates OUTPUT: a folder of one file a word, made when
# missing (its parents too), refused when a file stands there. The word list
# is of a text whose every word has collocates enough under the defaults
# (ten or more, each met ten times or more).
for i in $(seq 12); do echo 'alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike'; done \
    >"$tmp/colls.txt"
run --quiet tool wordlist file "$tmp/colls.txt" wordlist save-wordlist "$tmp/out/colls.lst" no
expect "the word list of whole-list-collocates" 0 ""
printf 'a file of the user\n' >"$tmp/out/colls-file.txt"
cp "$tmp/out/colls-file.txt" "$tmp/out/colls-file.kept"
mkdir -p "$tmp/out/colls-there"
cases=(
    "1#not run: $tmp/out/colls-file.txt is a file, not a folder#$tmp/out/colls-file.txt"
    "1#not run: $texts/a.txt is a file, not a folder#$texts/a.txt"
    "1#cannot make folder $tmp/out/colls-file.txt/sub: #$tmp/out/colls-file.txt/sub"
    "0#folder made: $tmp/out/colls-new/sub#$tmp/out/colls-new/sub"
    "0##$tmp/out/colls-there"
)
for case in "${cases[@]}"; do
    want=${case%%#*} rest=${case#*#}
    said=${rest%%#*} output=${rest#*#}
    run --quiet tool kwicker file "$texts/a.txt" whole-list-collocates "$output" "$tmp/out/colls.lst"
    expect "whole-list-collocates into $output" "$want" "$said"
    if [ "$want" -eq 0 ]; then
        # N words saved of M: N > 0, and N files WORD.txt in the folder.
        [[ $(cat "$tmp/stdout") =~ ^([1-9][0-9]*)$'\t'[1-9][0-9]*$ ]] && [ -d "$output" ] &&
            [ "$(find "$output" -name '*.txt' -type f -size +0 | wc -l)" -eq "${BASH_REMATCH[1]}" ] ||
            fail "whole-list-collocates into $output: $(cat "$tmp/stdout"): $(ls "$output" 2>&1 | tr '\n' ' ')"
    else
        [ -s "$tmp/stdout" ] && fail "whole-list-collocates into $output: a row: $(cat "$tmp/stdout")"
    fi
done
cmp -s "$tmp/out/colls-file.txt" "$tmp/out/colls-file.kept" || fail "whole-list-collocates changed a file"
unchanged "whole-list-collocates into a text"
# A word's file that is a link to a text chosen with file: refused, naming
# the text, before anything is written.
mkdir -p "$tmp/out/colls-link"
ln -s "$texts/a.txt" "$tmp/out/colls-link/ALPHA.txt"
run --quiet tool kwicker file "$texts/a.txt" whole-list-collocates "$tmp/out/colls-link" "$tmp/out/colls.lst"
expect "whole-list-collocates through a link over a text chosen" 1 \
    "not run: the collocates of ALPHA would be written over $texts/a.txt, one of the texts to process"
unchanged "whole-list-collocates through a link over a text chosen"
[ "$(ls "$tmp/out/colls-link")" = ALPHA.txt ] || fail "whole-list-collocates through a link: $(ls "$tmp/out/colls-link")"

# ---- A hits report not written: no count where the export failed (a report
# over a text, a full disk), the report named.
cases=(
    "$texts/a.txt#not run: the hits report would be written over $texts/a.txt#"
    "$tmp/out/hits-full.txt#File too large#ulimit"
)
for case in "${cases[@]}"; do
    report=${case%%#*} rest=${case#*#}
    said=${rest%%#*} limit=${rest#*#}
    (
        trap '' XFSZ
        [ -z "$limit" ] || ulimit -f 1
        run --quiet tool kwicker file "$tmp/long.txt" file "$texts/a.txt" setup-words search add-word search the \
            hits "$report" 10 10 no
        exit $status
    )
    status=$?
    expect "hits into $report" 1 "ComputeDadezidanceHits: no report written: $report"
    expect "hits into $report" 1 "$said"
    grep -F "hits, no report written" "$tmp/stderr" >/dev/null && fail "hits into $report: a count: $(cat "$tmp/stderr")"
done
unchanged "hits over a text"
# ======== Saves: files no save made, links, index failures, stopped reports

# ---- Files beside a save that no save of this user's left, or that a save
# may still be writing, stay: names no save makes, a file written half an
# hour ago, another user's (as root only: others cannot give a file away).
mkdir -p "$tmp/stale"
others=("notes.txt.saving~backup" "notes.txt.saving~2024v1" "notes.txt.saving~Xy12Zq" "notes.txt.saving~Yo1Ng2")
for name in "${others[@]}"; do
    printf 'not a leftover' >"$tmp/stale/$name"
    touch -d '2001-01-01 00:00:00 UTC' "$tmp/stale/$name"
done
touch -d '30 minutes ago' "$tmp/stale/notes.txt.saving~Yo1Ng2"
if [ "$(id -u)" -eq 0 ]; then
    others+=("notes.txt.saving~Ot1Hr2")
    printf 'another user'"'"'s' >"$tmp/stale/notes.txt.saving~Ot1Hr2"
    chown 65534:65534 "$tmp/stale/notes.txt.saving~Ot1Hr2"
    touch -d '2001-01-01 00:00:00 UTC' "$tmp/stale/notes.txt.saving~Ot1Hr2"
else
    echo "not root: the case of another user's temporary file is left out"
fi
run --quiet tool wordlist file "$texts/a.txt" wordlist save-wordlist "$tmp/stale/notes.txt" no
expect "files beside a save" 0 ""
for name in "${others[@]}"; do
    [ -e "$tmp/stale/$name" ] || fail "files beside a save: $name was removed"
done

# ---- A save through a symbolic link replaces the file it names; the link
# stays a link.
mkdir -p "$tmp/real" "$tmp/links"
printf 'old list' >"$tmp/real/linked.lst"
ln -s ../real/linked.lst "$tmp/links/linked.lst"
run --quiet tool wordlist file "$texts/a.txt" wordlist save-wordlist "$tmp/links/linked.lst" no
expect "save through a link" 0 ""
[ -L "$tmp/links/linked.lst" ] || fail "save through a link: the link was replaced"
[ "$(cat "$tmp/real/linked.lst")" != 'old list' ] || fail "save through a link: the file it names is as it was"
[ "$(ls "$tmp/real")" = linked.lst ] || fail "save through a link: $(ls "$tmp/real")"

# A save through a link into a missing folder makes the folder, as a plain
# save does; the link stays a link.
ln -s ../new-real/sub/dangling.lst "$tmp/links/dangling.lst"
run --quiet tool wordlist file "$texts/a.txt" wordlist save-wordlist "$tmp/links/dangling.lst" no
expect "save through a dangling link" 0 "folder made: $tmp/links/../new-real/sub"
[ -L "$tmp/links/dangling.lst" ] && [ -s "$tmp/new-real/sub/dangling.lst" ] ||
    fail "save through a dangling link: $(ls -lR "$tmp/links" "$tmp/new-real" 2>&1)"

# ---- A save or report named as a device or a named pipe, or a link to one,
# writes into it as a shell's ">" does: the node stays a node, and what a
# plain save writes arrives; one named without the result's extension gets
# none added. A socket is refused with a reason. As root a node made here
# stands for /dev/null; otherwise a link to /dev/null does.
mkdir -p "$tmp/nodes"
if [ "$(id -u)" -eq 0 ]; then
    mknod "$tmp/nodes/n.lst" c 1 3 && mknod "$tmp/nodes/n.txt" c 1 3 && mknod "$tmp/nodes/dev" c 1 3
else
    echo "not root: links to /dev/null stand for device nodes"
    ln -s /dev/null "$tmp/nodes/n.lst" && ln -s /dev/null "$tmp/nodes/n.txt" && ln -s /dev/null "$tmp/nodes/dev"
fi
ln -s n.lst "$tmp/nodes/nl.lst"
lists="tool wordlist file $texts/a.txt wordlist tool kwicker file $texts/a.txt setup-words search add-word search cat dadezidance"
cases=(
    "n.lst#save-wordlist $tmp/nodes/n.lst no"
    "nl.lst#save-wordlist $tmp/nodes/nl.lst no"
    "n.txt#save-dadezidance $tmp/nodes/n.cnc yes"
    "n.txt#hits $tmp/nodes/n.txt 10 2 no"
    "dev#save-wordlist $tmp/nodes/dev no"
    "dev#save-wordlist $tmp/nodes/dev yes"
    "dev#save-dadezidance $tmp/nodes/dev no"
)
for case in "${cases[@]}"; do
    node=${case%%#*} save=${case#*#}
    kind=$(stat -L -c %F "$tmp/nodes/$node")
    # shellcheck disable=SC2086
    run --quiet $lists $save
    expect "'$save'" 0 ""
    [ "$(stat -L -c %F "$tmp/nodes/$node")" = "$kind" ] || fail "'$save': $node is now a $(stat -L -c %F "$tmp/nodes/$node")"
done
[ -L "$tmp/nodes/nl.lst" ] || fail "a save through a link to a device replaced the link"
[ "$(ls "$tmp/nodes")" = "$(printf 'dev\nn.lst\nn.txt\nnl.lst')" ] || fail "saves into devices: files made: $(ls "$tmp/nodes")"
# Into named pipes, read here as the saves write them: each gets what the
# same save into a plain file of the same run gets.
mkfifo "$tmp/nodes/f.lst" "$tmp/nodes/f.txt" "$tmp/nodes/stream"
ln -s f.lst "$tmp/nodes/fl.lst"
cases=(
    "f.lst#$tmp/out/plain.lst#save-wordlist $tmp/out/plain.lst no save-wordlist $tmp/nodes/f.lst no"
    "f.lst#$tmp/out/plain.lst#save-wordlist $tmp/out/plain.lst no save-wordlist $tmp/nodes/fl.lst no"
    "f.txt#$tmp/out/plain.txt#save-dadezidance $tmp/out/plain.cnc yes save-dadezidance $tmp/nodes/f.cnc yes"
    "f.txt#$tmp/out/plain-hits.txt#hits $tmp/out/plain-hits.txt 10 2 no hits $tmp/nodes/f.txt 10 2 no"
    "stream#$tmp/out/plain.lst#save-wordlist $tmp/out/plain.lst no save-wordlist $tmp/nodes/stream no"
    "stream#$tmp/out/plain.txt#save-dadezidance $tmp/out/plain.cnc yes save-dadezidance $tmp/nodes/stream yes"
    "stream#$tmp/out/plain.cnc#save-dadezidance $tmp/out/plain.cnc no save-dadezidance $tmp/nodes/stream no"
)
for case in "${cases[@]}"; do
    node=${case%%#*} rest=${case#*#}
    plain=${rest%%#*} saves=${rest#*#}
    cat "$tmp/nodes/$node" >"$tmp/out/read-from-pipe" &
    reader=$!
    # shellcheck disable=SC2086
    run --quiet $lists $saves
    expect "'$saves'" 0 ""
    tries=0
    while kill -0 "$reader" 2>/dev/null && [ $tries -lt 600 ]; do tries=$((tries + 1)) && sleep 0.05; done
    kill "$reader" 2>/dev/null
    wait "$reader" 2>/dev/null
    [ -p "$tmp/nodes/$node" ] || fail "'$saves': $node is no named pipe now"
    cmp -s "$tmp/out/read-from-pipe" "$plain" || fail "'$saves': the pipe's reader did not get what a plain save writes"
done
[ -L "$tmp/nodes/fl.lst" ] || fail "a save through a link to a named pipe replaced the link"
# /dev/stdout names the pipe the host's rows go into: a report there goes
# into that pipe, ahead of the count.
# shellcheck disable=SC2086
run --quiet $lists hits "$tmp/out/plain-hits.txt" 10 2 no
cat "$tmp/out/plain-hits.txt" "$tmp/stdout" >"$tmp/out/plain-hits-and-count"
# shellcheck disable=SC2086
HOME=$home XDG_DOCUMENTS_DIR=$home/Documents XDG_CONFIG_HOME=$home/.config "$host" --quiet $lists \
    hits /dev/stdout 10 2 no 2>"$tmp/stderr" | cat >"$tmp/out/hits-stdout"
status=${PIPESTATUS[0]}
expect "hits into /dev/stdout" 0 ""
cmp -s "$tmp/out/hits-stdout" "$tmp/out/plain-hits-and-count" ||
    fail "hits into /dev/stdout: $(od -c -N 80 "$tmp/out/hits-stdout")"
# /dev/stdout, /dev/stderr, /dev/fd/3 and /proc/self/fd/1 lead to the
# host's own descriptors: a report there is written through the descriptor,
# at its offset, even into a plain file opened with > or >>. The file keeps
# its inode (and with >> the line it held), the rows before and after the
# report keep their order, and the status is 0. So does /proc/PID/fd/1 of
# the shell that runs the host (a script's "my output", /proc/$$/fd/1),
# the same open file as the host's standard output: the shell's lines
# before and after the host's stay.
# shellcheck disable=SC2086
run --quiet $lists lines 2 hits "$tmp/out/own-plain.txt" 10 2 no line-count
expect "hits into a plain file between rows" 0 ""
cp "$tmp/stdout" "$tmp/out/own-rows"
{ head -n 2 "$tmp/out/own-rows" && cat "$tmp/out/own-plain.txt" && tail -n 2 "$tmp/out/own-rows"; } >"$tmp/out/own-all"
cases=("1>#/dev/stdout" "1>>#/dev/stdout" "1>>#/proc/self/fd/1" "2>>#/dev/stderr" "3>>#/dev/fd/3"
    "sh>>#/proc/@SHELL@/fd/1")
own=$tmp/out/own.txt
for case in "${cases[@]}"; do
    how=${case%%#*} name=${case#*#}
    printf 'a line before\n' >"$own"
    inode=$(stat -c %i "$own")
    : >"$tmp/stdout"
    : >"$tmp/stderr"
    # shellcheck disable=SC2086
    set -- --quiet $lists lines 2 hits "$name" 10 2 no line-count
    case $how in
        1\>) run_host() { "$host" "$@" >"$own" 2>"$tmp/stderr"; } ;;
        1\>\>) run_host() { "$host" "$@" >>"$own" 2>"$tmp/stderr"; } ;;
        2\>\>) run_host() { "$host" "$@" >"$tmp/stdout" 2>>"$own"; } ;;
        3\>\>) run_host() { "$host" "$@" >"$tmp/stdout" 2>"$tmp/stderr" 3>>"$own"; } ;;
        sh\>\>) run_host() {
            # shellcheck disable=SC2016
            bash -c 'printf "the shell before\n"; "${@//@SHELL@/$$}"; status=$?; printf "the shell after\n"; exit $status' \
                _ "$host" "$@" >>"$own" 2>"$tmp/stderr"
        } ;;
    esac
    HOME=$home XDG_DOCUMENTS_DIR=$home/Documents XDG_CONFIG_HOME=$home/.config run_host "$@"
    status=$?
    what="hits $name with $how $own"
    [ "$how" = "2>>" ] || expect "$what" 0 ""
    [ "$how" != "2>>" ] || [ "$status" -eq 0 ] || fail "$what: status $status: $(head -c 300 "$own")"
    [ "$(stat -c %i "$own")" = "$inode" ] || fail "$what: the file was replaced"
    case $how in
        1\>) cmp -s "$own" "$tmp/out/own-all" ;;
        1\>\>) cmp -s "$own" <(printf 'a line before\n' && cat "$tmp/out/own-all") ;;
        sh\>\>) cmp -s "$own" <(printf 'a line before\nthe shell before\n' && cat "$tmp/out/own-all" &&
            printf 'the shell after\n') ;;
        *) cmp -s "$own" <(printf 'a line before\n' && cat "$tmp/out/own-plain.txt") &&
            cmp -s "$tmp/stdout" "$tmp/out/own-rows" ;;
    esac || fail "$what: $(od -c -N 120 "$own") $(cat "$tmp/stdout")"
    [ "$how" != "3>>" ] || [ ! -s "$tmp/stderr" ] || fail "$what: $(cat "$tmp/stderr")"
done
set --
# A descriptor of another process that is no open file of the host's (the
# output of a program running beside it) is refused, and the file it is open
# on stays the same file, as it was.
printf 'the output of another program\n' >"$tmp/out/theirs.txt"
inode=$(stat -c %i "$tmp/out/theirs.txt")
sleep 600 >>"$tmp/out/theirs.txt" &
theirs=$!
tries=0
until [ "$(readlink "/proc/$theirs/fd/1")" = "$tmp/out/theirs.txt" ] || [ $tries -ge 1200 ]; do
    tries=$((tries + 1)) && sleep 0.05
done
# shellcheck disable=SC2086
run --quiet $lists hits "/proc/$theirs/fd/1" 10 2 no line-count
kill "$theirs"
wait "$theirs" 2>/dev/null
expect "hits into another process's descriptor" 1 "cannot save into /proc/$theirs/fd/1: another process's descriptor"
[ -s "$tmp/stdout" ] && fail "hits into another process's descriptor: rows: $(cat "$tmp/stdout")"
[ "$(stat -c %i "$tmp/out/theirs.txt")" = "$inode" ] &&
    [ "$(cat "$tmp/out/theirs.txt")" = "the output of another program" ] ||
    fail "hits into another process's descriptor: $(ls -li "$tmp/out/theirs.txt") $(od -c -N 80 "$tmp/out/theirs.txt")"
# A pipe another process's descriptor is open on (the input of a program
# reading beside the host, as in "sleep 5 | cat >got &") is written into as
# a shell's > does: the program gets the report, and the status is 0.
exec 7> >(exec cat >"$tmp/out/their-pipe.txt")
reader=$!
tries=0
until [[ $(readlink "/proc/$reader/fd/0") == pipe:* ]] || [ $tries -ge 1200 ]; do
    tries=$((tries + 1)) && sleep 0.05
done
# shellcheck disable=SC2086
run --quiet $lists hits "/proc/$reader/fd/0" 10 2 no line-count 7>&-
exec 7>&-
tries=0
while kill -0 "$reader" 2>/dev/null && [ $tries -lt 1200 ]; do
    tries=$((tries + 1)) && sleep 0.05
done
expect "hits into another process's pipe" 0 ""
cmp -s "$tmp/out/their-pipe.txt" "$tmp/out/plain-hits.txt" ||
    fail "hits into another process's pipe: $(od -c -N 80 "$tmp/out/their-pipe.txt")"
# A descriptor of a process that is not there: no such process, status 1,
# and no folder tried under /proc.
true &
gone=$!
wait "$gone"
for save in "hits /proc/$gone/fd/1 10 2 no" "save-dadezidance /proc/$gone/fd/1 yes"; do
    # shellcheck disable=SC2086
    run --quiet $lists $save line-count
    expect "'$save'" 1 "no such process: /proc/$gone/fd/1"
    [ -s "$tmp/stdout" ] && fail "'$save': the commands after it ran: $(cat "$tmp/stdout")"
    grep -q "folder" "$tmp/stderr" && fail "'$save': $(cat "$tmp/stderr")"
done
# A name of a descriptor the host was not given is refused as the system
# refuses one not open (status 1, nothing run after it), and nothing goes
# into the host's own: closed here, 3 and 4 are its stop pipe's two ends.
cases=(
    "save-wordlist /dev/fd/4 no#/dev/fd/4"
    "save-dadezidance /dev/fd/3 yes#/dev/fd/3"
    "hits /proc/self/fd/4 10 2 no#/proc/self/fd/4"
    "save-wordlist /dev/fd/9 no#/dev/fd/9"
)
for case in "${cases[@]}"; do
    save=${case%%#*} name=${case#*#}
    # shellcheck disable=SC2086
    run --quiet $lists $save wordlist-count file "$texts/b.txt" file-count 3>&- 4>&- 9>&-
    expect "'$save' with 3 and 4 closed" 1 "no such descriptor: $name"
    [ -s "$tmp/stdout" ] && fail "'$save' with 3 and 4 closed: the commands after it ran: $(cat "$tmp/stdout")"
    grep -q "stopped" "$tmp/stderr" && fail "'$save' with 3 and 4 closed: $(cat "$tmp/stderr")"
done
# A socket (made where python3 is there): refused, naming it, and left as it
# was.
if command -v python3 >/dev/null; then
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$tmp/nodes/s.lst"
    run --quiet tool wordlist file "$texts/a.txt" wordlist save-wordlist "$tmp/nodes/s.lst" no
    expect "a save into a socket" 1 "cannot save into a socket: $tmp/nodes/s.lst"
    [ -S "$tmp/nodes/s.lst" ] || fail "a save into a socket: it is no socket now"
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$tmp/nodes/sock"
    for as_text in no yes; do
        run --quiet tool wordlist file "$texts/a.txt" wordlist save-wordlist "$tmp/nodes/sock" $as_text
        expect "a save into a socket named without an extension, $as_text" 1 "cannot save into a socket: $tmp/nodes/sock"
        [ -e "$tmp/nodes/sock.lst" ] || [ -e "$tmp/nodes/sock.txt" ] &&
            fail "a save into a socket named without an extension, $as_text: a file made beside it"
    done
else
    echo "no python3: the socket case is left out"
fi

# ---- An index that cannot be saved names the file and why; no file of the
# index is left. Its type file is written first, then its token file, which
# is much larger: a limit below each fails that one.
mkdir -p "$tmp/idx"
run --quiet tool wordlist file "$tmp/long.txt" index "$tmp/idx/sizes.tokens"
expect "index sizes" 0 ""
types_kib=$(($(stat -c %s "$tmp/idx/sizes.types") / 1024))
tokens_kib=$(($(stat -c %s "$tmp/idx/sizes.tokens") / 1024))
[ $((types_kib + 4)) -lt "$tokens_kib" ] || fail "index sizes: types $types_kib KiB, tokens $tokens_kib KiB"
cases=("1#types" "$((types_kib + 2))#tokens")
for case in "${cases[@]}"; do
    limit=${case%%#*} ext=${case#*#}
    (
        trap '' XFSZ
        ulimit -f "$limit"
        run --quiet tool wordlist file "$tmp/long.txt" index "$tmp/idx/full.tokens"
        exit $status
    )
    status=$?
    expect "index, $ext full" 1 "Stream write error on file \"$tmp/idx/full.$ext\". File too large"
    left=$(ls "$tmp/idx")
    [[ $left == *full.* ]] && fail "index, $ext full: files left: $left"
done

# ---- Ctrl-C during a hits report: an earlier report stays as it was, and
# the library says so (or that there was none, and none is made). The texts
# are one text linked many times: far more than the run reaches before the
# signal, sent at the first progress line.
mkdir -p "$tmp/many"
head -c 2000000 <(yes 'the cat sat on the mat and the dog ran after the cat in the garden') >"$tmp/many/t0.txt"
for i in $(seq 1 40); do ln "$tmp/many/t0.txt" "$tmp/many/t$i.txt"; done
mkdir -p "$tmp/hits"
run --quiet tool kwicker file "$texts/a.txt" setup-words search add-word search cat hits "$tmp/hits/h.txt" 10 2 no
expect "the earlier hits report" 0 ""
cp "$tmp/hits/h.txt" "$tmp/hits/h.earlier"
for case in "h.txt#$tmp/hits/h.txt as it was" "new.txt#no earlier report at $tmp/hits/new.txt"; do
    : >"$tmp/stderr"
    HOME=$home XDG_DOCUMENTS_DIR=$home/Documents XDG_CONFIG_HOME=$home/.config "$host" tool kwicker \
        folder "$tmp/many/*.txt" setup-words search add-word search cat hits "$tmp/hits/${case%%#*}" 10 2 no \
        >"$tmp/stdout" 2>"$tmp/stderr" &
    pid=$!
    until grep -qE -- '^ *[0-9]+\.[0-9]s ' "$tmp/stderr" || ! kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
    kill -INT "$pid"
    wait "$pid"
    status=$?
    expect "Ctrl-C, hits into ${case%%#*}" 130 "stopped: hits report not written ("
    expect "Ctrl-C, hits into ${case%%#*}" 130 " of 41 texts read); ${case#*#}"
done
cmp -s "$tmp/hits/h.txt" "$tmp/hits/h.earlier" || fail "Ctrl-C, hits: the earlier report was replaced"
[ "$(ls "$tmp/hits")" = "$(printf 'h.earlier\nh.txt')" ] || fail "Ctrl-C, hits: files left: $(ls "$tmp/hits")"

[ $failures -eq 0 ] && echo "host outputs test passed"
exit $((failures > 0))
