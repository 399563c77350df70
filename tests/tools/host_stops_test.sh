#!/usr/bin/env bash
# Every stop says so, with its own status: Ctrl-C during a computation or
# during the host's look at a text (130, the "stopped: ..." line, no
# "<Export>: false"), SIGTERM and SIGHUP as Ctrl-C (143, 129), also while
# search words load (the library's line: they are as they were), a file that
# never ends, is big-endian UTF-16 or a named pipe refused at once, a
# dadezidance that the memory guard ended (4 and a notice), and a
# temporary folder taken by another user (a notice, and one folder of the
# run's own, removed at its end); a text that changes while it is read (3
# and the library's notice):
#   host_stops_test.sh <cv7host>
set -uo pipefail
host=$1
[ -x "$host" ] || { echo "no host program: $host" >&2; exit 1; }

source "$(dirname "$0")/host_common.sh"
make_home
mkdir -p "$tmp/many"

# Waits (at most 60 s, and while the host runs) for a line of standard
# error matching the pattern.
wait_for_stderr() {
    local pid=$1 pattern=$2 tries=0
    until grep -qE -- "$pattern" "$tmp/stderr" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 1200 ] && kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.05
    done
}

# Waits (at most 60 s) for the host to end; its status in $status.
wait_for_host() {
    local pid=$1 tries=0
    while kill -0 "$pid" 2>/dev/null; do
        tries=$((tries + 1))
        if [ $tries -ge 1200 ]; then
            kill -KILL "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            status=-1
            return 1
        fi
        sleep 0.05
    done
    wait "$pid"
    status=$?
}

# interrupt_after_progress <what> <argument>...: runs the host, sends Ctrl-C
# (or the signal $stop_signal names) once its first progress line is out and
# waits for it to end ($status).
stop_signal=INT
interrupt_after_progress() {
    local what=$1 pid
    shift
    : >"$tmp/stderr"
    HOME=$home XDG_DOCUMENTS_DIR=$home/Documents XDG_CONFIG_HOME=$home/.config "$host" "$@" \
        >"$tmp/stdout" 2>"$tmp/stderr" &
    pid=$!
    wait_for_stderr "$pid" '^ *[0-9]+\.[0-9]s ' || fail "Ctrl-C, $what: no progress line: $(cat "$tmp/stderr")"
    kill -"$stop_signal" "$pid"
    wait_for_host "$pid" || fail "Ctrl-C, $what: the host did not end"
}

# ---- Ctrl-C during a computation: the library's "stopped: ..." line, no
# "<Export>: false", status 130. The texts are one text linked many times:
# far more than the run reaches before the signal, which is sent once the
# first progress line is out.
head -c 2000000 <(yes 'the cat sat on the mat and the dog ran after the cat in the garden') >"$tmp/many/t0.txt"
for i in $(seq 1 60); do ln "$tmp/many/t0.txt" "$tmp/many/t$i.txt"; done
cases=(
    "ComputeWordList#tool wordlist folder $tmp/many/*.txt wordlist words 1 freq"
    "ComputeDadezidance#tool kwicker folder $tmp/many/*.txt setup-words search add-word search cat dadezidance line-count"
    "ComputeWordListIndex#tool wordlist folder $tmp/many/*.txt index $tmp/out/many.idx"
)
mkdir -p "$tmp/out"
set -f # the masks go to the host as they are
for case in "${cases[@]}"; do
    export_name=${case%%#*} args=${case#*#}
    # shellcheck disable=SC2086
    interrupt_after_progress "$export_name" $args
    expect "Ctrl-C, $export_name" 130 "stopped: "
    grep -qF "$export_name: false" "$tmp/stderr" && fail "Ctrl-C, $export_name: reported as a failure: $(cat "$tmp/stderr")"
    [ -s "$tmp/stdout" ] && fail "Ctrl-C, $export_name: the commands after it ran: $(cat "$tmp/stdout")"
done
set +f

# ---- SIGTERM and SIGHUP stop as Ctrl-C does, with status 128 + N: an index
# built again over an earlier one leaves the earlier index as it was and no
# temporary file.
printf 'the cat sat on the mat\n' >"$tmp/texts/earlier.txt"
run --quiet tool wordlist file "$tmp/texts/earlier.txt" index "$tmp/out/again.idx"
expect "the earlier index" 0 ""
earlier=$(cksum "$tmp/out/again".{tokens,types,stats,markup})
for case in TERM#143 HUP#129; do
    stop_signal=${case%#*}
    interrupt_after_progress "SIG$stop_signal, index over an earlier one" tool wordlist folder "$tmp/many/*.txt" \
        index "$tmp/out/again.idx" file-count
    expect "SIG$stop_signal, index over an earlier one" "${case#*#}" "stopped: "
    [ -s "$tmp/stdout" ] && fail "SIG$stop_signal: the commands after it ran: $(cat "$tmp/stdout")"
    [ "$(cksum "$tmp/out/again".{tokens,types,stats,markup} 2>&1)" = "$earlier" ] ||
        fail "SIG$stop_signal: the earlier index changed: $(ls -l "$tmp/out")"
    left=$(find "$tmp/out" -name '*saving~*')
    [ -z "$left" ] || fail "SIG$stop_signal: temporary files left: $left"
done
stop_signal=INT

# ---- A text removed or cut short once its first chunk was counted keeps
# what was read, the library says so and the status is 3, as for a text left
# out; one moved to another name in its folder is read whole, status 0. The
# text is read whole twice before its chunks are (the host's look and the
# library's test for UTF-8): the host is held (SIGSTOP) once the kernel
# counts (/proc/PID/io) more than three chunks and less than three quarters
# of the text read after that, the text changed, then the host let go; a
# machine that reads the text before it can be held there skips the case.
head -c 40000000 <(yes 'the cat sat on the mat and the dog ran after the cat in the garden') >"$tmp/long.txt"
whole_count=$(tr -s ' ' '\n' <"$tmp/long.txt" | grep -cx the)
read_bytes() { sed -n 's/^rchar: //p' "/proc/$1/io" 2>/dev/null; }
low=$((2 * 40000000 + 3 * 2097152)) high=$((2 * 40000000 + 30000000))
for change in moved removed truncated; do
    cp "$tmp/long.txt" "$tmp/texts/long.txt"
    HOME=$home XDG_DOCUMENTS_DIR=$home/Documents "$host" --quiet tool wordlist file "$tmp/texts/long.txt" wordlist \
        words 1 freq >"$tmp/stdout" 2>"$tmp/stderr" &
    pid=$!
    tries=0
    until [ "$(read_bytes "$pid")" -gt $low ] 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 3000 ] && kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    kill -STOP "$pid" 2>/dev/null
    read=$(read_bytes "$pid")
    if [ "${read:-0}" -gt $low ] && [ "$read" -lt $high ]; then
        case $change in
            moved) mv "$tmp/texts/long.txt" "$tmp/texts/long.moved" ;;
            removed) rm "$tmp/texts/long.txt" ;;
            truncated) truncate -s 3000000 "$tmp/texts/long.txt" ;;
        esac
        kill -CONT "$pid"
        wait_for_host "$pid" || fail "a text $change while it was read: the host did not end"
        if [ $change = moved ]; then
            expect "a text $change while it was read" 0 ""
            [ -s "$tmp/stderr" ] && fail "a text $change while it was read: $(head -c 2000 "$tmp/stderr")"
            [ "$(cat "$tmp/stdout")" = "$(printf 'THE\t%s\t1' "$whole_count")" ] ||
                fail "a text $change while it was read: not counted whole: $(cat "$tmp/stdout"), not THE $whole_count"
        else
            expect "a text $change while it was read" 3 \
                "$tmp/texts/long.txt changed while it was read: what was read before the change is counted"
            grep -qF 'skipped:' "$tmp/stderr" && fail "a text $change while it was read: said skipped: $(cat "$tmp/stderr")"
            [ "$(cut -f2 "$tmp/stdout")" -gt 0 ] 2>/dev/null ||
                fail "a text $change while it was read: what was read is not counted: $(cat "$tmp/stdout")"
        fi
    else
        echo "a text $change while it was read: skipped (the host could not be held while it read the text)"
        kill -CONT "$pid" 2>/dev/null
        wait_for_host "$pid"
    fi
    rm -f "$tmp/texts/long.txt" "$tmp/texts/long.moved"
done
rm -f "$tmp/long.txt"

# ---- SIGTERM while a long search-word file loads ends the load: the
# library says that the search words are as they were, the commands after
# it do not run, status 143. The host is held (SIGSTOP) once the kernel
# counts the file read, and the signal sent then; adding the file's lines
# takes far longer than a poll.
{ seq -f 'w%06g' 1 60000; awk 'BEGIN { for (i = 0; i < 1000000; i++) print "abcdefgh/" }'; echo Naomi; } >"$tmp/words.txt"
printf 'Naomi went home\n' >"$tmp/texts/naomi.txt"
HOME=$home XDG_DOCUMENTS_DIR=$home/Documents "$host" --quiet tool kwicker file "$tmp/texts/naomi.txt" \
    setup-words search add-word search home load-words "$tmp/words.txt" 0 dadezidance line-count \
    >"$tmp/stdout" 2>"$tmp/stderr" &
pid=$!
size=$(stat -c %s "$tmp/words.txt") tries=0
until [ "$(read_bytes "$pid")" -ge "$size" ] 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 3000 ] && kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
done
kill -STOP "$pid" 2>/dev/null
kill -TERM "$pid" 2>/dev/null
kill -CONT "$pid" 2>/dev/null
wait_for_host "$pid" || fail "SIGTERM while search words load: the host did not end"
expect "SIGTERM while search words load" 143 \
    "stopped: no search words loaded from $tmp/words.txt; the search words are as they were"
[ -s "$tmp/stdout" ] && fail "SIGTERM while search words load: the commands after it ran: $(cat "$tmp/stdout")"
rm -f "$tmp/words.txt"

# ---- The host's look at a text reads a first block for NUL bytes: a file
# without end is refused at once; big-endian UTF-16 without a mark is named.
# A named pipe is refused without being opened, with a writer (the line in
# it stays for its reader) or without one.
printf '\000A\000 \000c\000a\000t\000 \000s\000a\000t\000\n' >"$tmp/texts/big-endian.txt"
mkfifo "$tmp/texts/pipe.txt" "$tmp/texts/no-writer.txt"
exec 3<>"$tmp/texts/pipe.txt"
printf 'the cat sat on the mat\n' >&3
cases=(
    "not a text: /dev/zero (NUL bytes in an 8-bit reading: a binary file)#/dev/zero"
    "not a text: $tmp/texts/big-endian.txt (NUL bytes in an 8-bit reading: UTF-16 big-endian without a byte-order mark?#$tmp/texts/big-endian.txt"
    "not a text: $tmp/texts/pipe.txt (a named pipe)#$tmp/texts/pipe.txt"
    "not a text: $tmp/texts/no-writer.txt (a named pipe)#$tmp/texts/no-writer.txt"
)
for case in "${cases[@]}"; do
    said=${case%%#*} file=${case#*#}
    [ -e "$file" ] || continue
    timeout 20 bash -c 'HOME=$0 XDG_DOCUMENTS_DIR=$0/Documents "$1" --quiet tool wordlist file "$2" file-count' \
        "$home" "$host" "$file" >"$tmp/stdout" 2>"$tmp/stderr" 3>&-
    status=$?
    expect "file $file" 1 "$said"
done
read -r -t 5 line <&3 && [ "$line" = 'the cat sat on the mat' ] || fail "file of a named pipe: its line was taken"
exec 3>&-

# ---- Every command Ctrl-C stops says what was left, the library's line or
# the host's own; the saves done before the stop are named.
ln "$tmp/many/t0.txt" "$tmp/texts/w0.txt"
printf 'the cat sat on the mat\n' >"$tmp/texts/small.txt"
run --quiet tool wordlist file "$tmp/texts/w0.txt" wordlist save-wordlist "$tmp/out/w0.lst" no
expect "the word list to stop on" 0 ""
cases=(
    "stopped: the collocates of #whole-list-collocates $tmp/out/colls $tmp/out/w0.lst"
    "stopped: #tool kwicker folder $tmp/many/*.txt setup-words search add-word search cat hits $tmp/out/hits.txt 10 2 no"
)
set -f
for case in "${cases[@]}"; do
    said=${case%%#*} args=${case#*#}
    # shellcheck disable=SC2086
    interrupt_after_progress "'$args'" $args file-count
    expect "Ctrl-C, '$args'" 130 "$said"
    [ -s "$tmp/stdout" ] && fail "Ctrl-C, '$args': the commands after it ran: $(cat "$tmp/stdout")"
done
set +f

# Ctrl-C while the host looks at a text that has no bytes yet (a
# pseudo-terminal's master, whose other side nobody opened): sent once the
# host has it open, the look ends and the saves done before are named. Then
# each stop signal at the moment a stop checked as a flag is lost: the host
# raises it itself, just before its wait (CV7HOST_TEST_SIGNAL_AT_WAIT).
if [ ! -c /dev/ptmx ] || ! [ -r /dev/ptmx ]; then
    echo "Ctrl-C while the look waits: skipped (no /dev/ptmx)"
else
    HOME=$home XDG_DOCUMENTS_DIR=$home/Documents "$host" --quiet tool wordlist file "$tmp/texts/small.txt" wordlist \
        save-wordlist "$tmp/out/before.lst" no file /dev/ptmx wordlist >"$tmp/stdout" 2>"$tmp/stderr" &
    pid=$!
    tries=0
    # (The listing is read whole before it is searched: under pipefail a grep
    # that leaves at its first match can fail the pipeline on a busy machine.)
    until [[ $(ls -l "/proc/$pid/fd" 2>/dev/null) == *ptmx* ]]; do
        tries=$((tries + 1))
        [ $tries -lt 1200 ] && kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -INT "$pid"
    wait_for_host "$pid" || fail "Ctrl-C during the look: the host did not end"
    expect "Ctrl-C during the look" 130 "stopped: /dev/ptmx not added"
    expect "Ctrl-C during the look" 130 "saved: $tmp/out/before.lst"
    for case in INT#130 TERM#143 HUP#129; do
        CV7HOST_TEST_SIGNAL_AT_WAIT=${case%#*} HOME=$home XDG_DOCUMENTS_DIR=$home/Documents \
            "$host" --quiet tool wordlist file /dev/ptmx wordlist >"$tmp/stdout" 2>"$tmp/stderr" &
        pid=$!
        wait_for_host "$pid" || fail "SIG${case%#*} just before the look waits: the host did not end"
        expect "SIG${case%#*} just before the look waits" "${case#*#}" "stopped: /dev/ptmx not added"
    done
fi

# Ctrl-C while a save waits for a reader of the named pipe it is named as
# (sent once the save before it is done and the host sleeps between its
# looks at the pipe): the library's "stopped: ..." line, the pipe stays a
# pipe, and the save before it is named.
mkfifo "$tmp/out/no-reader.lst"
HOME=$home XDG_DOCUMENTS_DIR=$home/Documents "$host" --quiet tool wordlist file "$tmp/texts/small.txt" wordlist \
    save-wordlist "$tmp/out/before-pipe.lst" no save-wordlist "$tmp/out/no-reader.lst" no >"$tmp/stdout" 2>"$tmp/stderr" &
pid=$!
tries=0
until [ -e "$tmp/out/before-pipe.lst" ] && [ "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" = S ]; do
    tries=$((tries + 1))
    [ $tries -lt 1200 ] && kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
kill -INT "$pid"
wait_for_host "$pid" || fail "Ctrl-C while a save waits for a pipe's reader: the host did not end"
expect "Ctrl-C while a save waits for a pipe's reader" 130 \
    "stopped: nothing written into $tmp/out/no-reader.lst (a named pipe no program read)"
expect "Ctrl-C while a save waits for a pipe's reader" 130 "saved: $tmp/out/before-pipe.lst"
[ -p "$tmp/out/no-reader.lst" ] || fail "Ctrl-C while a save waits for a pipe's reader: the pipe was replaced"

# A save into a named pipe whose reader takes 100 KB of it and then reads
# no more waits for room until a stop, and no longer: each stop signal,
# sent once the reader has its 100 KB, ends the save with the library's line
# of what was written and what not, names the save before it and gives its
# status. The word list saved is some 1.8 MB.
awk 'BEGIN { for (i = 0; i < 50000; ++i) printf "w%d the\n", i }' >"$tmp/texts/big.txt"
mkfifo "$tmp/out/stall.lst"
for case in INT#130 TERM#143 HUP#129; do
    exec 5<>"$tmp/out/stall.lst"
    HOME=$home XDG_DOCUMENTS_DIR=$home/Documents "$host" --quiet tool wordlist file "$tmp/texts/big.txt" wordlist \
        save-wordlist "$tmp/out/before-stall.lst" no save-wordlist "$tmp/out/stall.lst" no file-count \
        >"$tmp/stdout" 2>"$tmp/stderr" 5>&- &
    pid=$!
    timeout 60 head -c 100000 <&5 >/dev/null
    kill -"${case%#*}" "$pid"
    wait_for_host "$pid" || fail "SIG${case%#*} while a save waits for room in a pipe: the host did not end"
    exec 5>&-
    what="SIG${case%#*} while a save waits for room in a pipe"
    expect "$what" "${case#*#}" "stopped: $tmp/out/stall.lst not written whole ("
    expect "$what" "${case#*#}" " bytes written, the rest not)"
    expect "$what" "${case#*#}" "saved: $tmp/out/before-stall.lst"
    [ -s "$tmp/stdout" ] && fail "$what: the commands after it ran: $(cat "$tmp/stdout")"
    [ -p "$tmp/out/stall.lst" ] || fail "$what: the pipe was replaced"
done

# A stop while a per-text word list waits for room in its pipe, or a
# collocates file for its pipe's reader, says how many files the run wrote.
mkdir -p "$tmp/per-text"
mkfifo "$tmp/per-text/big.lst"
exec 5<>"$tmp/per-text/big.lst"
HOME=$home XDG_DOCUMENTS_DIR=$home/Documents "$host" --quiet tool wordlist file "$tmp/texts/small.txt" \
    file "$tmp/texts/big.txt" wordlist-per-text "$tmp/per-text" no >"$tmp/stdout" 2>"$tmp/stderr" 5>&- &
pid=$!
timeout 60 head -c 100000 <&5 >/dev/null
kill -INT "$pid"
wait_for_host "$pid" || fail "Ctrl-C while a per-text list waits for room: the host did not end"
exec 5>&-
expect "Ctrl-C while a per-text list waits for room" 130 "stopped: $tmp/per-text/big.lst not written whole ("
expect "Ctrl-C while a per-text list waits for room" 130 \
    "stopped: 1 of 2 word lists written, the last $tmp/per-text/small.lst"
# Every word of this list has collocates enough for a file (ten or more,
# each met ten times or more); the files are written in the list's order,
# the second into a pipe no program reads. The signal comes once the first
# is written and the host sleeps between its looks at the pipe.
for i in $(seq 12); do echo 'alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike'; done \
    >"$tmp/texts/colls.txt"
run --quiet tool wordlist file "$tmp/texts/colls.txt" wordlist save-wordlist "$tmp/out/colls.lst" no
expect "the word list of the collocates" 0 ""
mkdir -p "$tmp/colls"
mkfifo "$tmp/colls/BRAVO.txt"
HOME=$home XDG_DOCUMENTS_DIR=$home/Documents "$host" --quiet whole-list-collocates "$tmp/colls" "$tmp/out/colls.lst" \
    >"$tmp/stdout" 2>"$tmp/stderr" &
pid=$!
tries=0 sleeping=0
until [ -e "$tmp/colls/ALPHA.txt" ] && [ $sleeping -ge 3 ]; do
    tries=$((tries + 1))
    [ $tries -lt 1200 ] && kill -0 "$pid" 2>/dev/null || break
    if [ -e "$tmp/colls/ALPHA.txt" ] && [ "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" = S ]; then
        sleeping=$((sleeping + 1))
    else
        sleeping=0
    fi
    sleep 0.1
done
kill -INT "$pid"
wait_for_host "$pid" || fail "Ctrl-C while a collocates file waits for its reader: the host did not end"
expect "Ctrl-C while a collocates file waits for its reader" 130 \
    "stopped: the collocates of 1 of the 13 words saved in $tmp/colls, the rest not"
[ -p "$tmp/colls/BRAVO.txt" ] || fail "Ctrl-C while a collocates file waits: the pipe was replaced"

# A reader that stops reading the rows holds the host until a stop, and no
# longer: the rows go to a pipe held open here and never read, and the
# signal comes just before the host waits for room in it.
awk 'BEGIN { for (i = 0; i < 20000; ++i) printf "w%d\n", i }' >"$tmp/texts/rows.txt"
mkfifo "$tmp/rows"
exec 4<>"$tmp/rows"
CV7HOST_TEST_SIGNAL_AT_WAIT=INT HOME=$home XDG_DOCUMENTS_DIR=$home/Documents \
    "$host" --quiet tool wordlist file "$tmp/texts/rows.txt" wordlist words all alpha wordlist-count \
    >"$tmp/rows" 2>"$tmp/stderr" 4>&- &
pid=$!
wait_for_host "$pid" || fail "Ctrl-C while the rows wait for their reader: the host did not end"
exec 4>&-
expect "Ctrl-C while the rows wait for their reader" 130 "stopped: words all alpha: not done; the commands after it not run"
grep -q 'cannot write the rows' "$tmp/stderr" && fail "Ctrl-C while the rows wait: $(cat "$tmp/stderr")"

# A stop is a signal, never bytes in the stop pipe alone: bytes another
# process puts there (through /proc/PID/fd/N) while the host waits for room
# for its rows, or before it looks at its text, stop nothing, and every row
# comes out. The stop pipe is the host's only pair of descriptors of one pipe.
exec 4<>"$tmp/rows"
HOME=$home XDG_DOCUMENTS_DIR=$home/Documents \
    "$host" --quiet tool wordlist file "$tmp/texts/rows.txt" wordlist words all alpha wordlist-count \
    >"$tmp/rows" 2>"$tmp/stderr" 4>&- &
pid=$!
stop_end=
tries=0
while [ -z "$stop_end" ] && [ $tries -lt 1200 ] && kill -0 "$pid" 2>/dev/null; do
    declare -A pipe_fd=()
    for link in /proc/"$pid"/fd/*; do
        target=$(readlink "$link" 2>/dev/null) || continue
        [[ $target == pipe:* ]] || continue
        fd=${link##*/}
        if [ -n "${pipe_fd[$target]:-}" ]; then
            stop_end=$((fd > pipe_fd[$target] ? fd : pipe_fd[$target]))
        else
            pipe_fd[$target]=$fd
        fi
    done
    unset pipe_fd
    tries=$((tries + 1))
    [ -n "$stop_end" ] || sleep 0.05
done
if [ -z "$stop_end" ]; then
    fail "bytes in the stop pipe: no stop pipe found"
else
    printf 'not a stop' >"/proc/$pid/fd/$stop_end" || fail "bytes in the stop pipe: cannot write them"
fi
timeout 60 head -n 20001 <&4 >"$tmp/stdout"
wait_for_host "$pid" || fail "bytes in the stop pipe: the host did not end"
exec 4>&-
expect "bytes in the stop pipe" 0 ""
[ "$(wc -l <"$tmp/stdout")" -eq 20001 ] && [ "$(tail -n 1 "$tmp/stdout")" = 20000 ] ||
    fail "bytes in the stop pipe: $(wc -l <"$tmp/stdout") rows: $(tail -n 2 "$tmp/stdout") $(cat "$tmp/stderr")"

# ---- Memory that runs short keeps the lines made, says so and ends with
# status 4. The texts are varied (words drawn by a generator of a fixed seed,
# the same with any awk), "the" every third word or so.
varied_text() { # <seed> <words>
    awk -v x="$1" -v words="$2" 'BEGIN {
        n = split("ka lo mi ne ru ta po si de fa gu be ho ji vo we ya zu xi qe", s, " ")
        for (w = 1; w <= words; w++) {
            x = (x * 16807) % 2147483647
            r = x % 3000
            if (r < 1000) word = "the"
            else { r -= 1000; word = s[r % n + 1] s[int(r / n) % n + 1] s[int(r / (n * n)) + 1] }
            printf "%s%s", word, (w % 13 == 0 ? ".\n" : " ")
        }
    }'
}
# The count of "the" in the files named.
count_thes() { cat "$@" | tr ' .' '\n\n' | grep -cx the; }

# kept_lines <what> <notice> (after a run): the lines the notice says were
# kept, which must be those line-count printed.
kept_lines() {
    local kept
    kept=$(sed -n "s/^$2: \([0-9]*\) lines kept, .*$/\1/p;T;q" "$tmp/stderr")
    [ -n "$kept" ] && [ "$kept" = "$(cat "$tmp/stdout")" ] && [ "$kept" -gt 0 ] ||
        fail "$1: $kept lines said kept, $(cat "$tmp/stdout") counted: $(head -c 2000 "$tmp/stderr")"
}

# Whether the host can run in a mount namespace of its own (root and unshare).
own_mounts() { [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; }

# host_with_meminfo <file> <args>: the host run with the arguments given, in
# a mount namespace of its own whose /proc/meminfo is the file given.
host_with_meminfo() {
    local meminfo=$1
    shift
    HOME=$home XDG_DOCUMENTS_DIR=$home/Documents XDG_CONFIG_HOME=$home/.config \
        unshare -m sh -c 'mount --bind "$0" /proc/meminfo && exec "$@"' "$meminfo" \
        "$host" "$@" >"$tmp/stdout" 2>"$tmp/stderr"
    status=$?
}

# varied_lines_in_group <folder> (after a run): the lines of "the" in the
# varied texts counted, in a mount namespace of the host's own on a machine
# of 8 GB, its version-1 memory group memory/box under the folder given.
varied_lines_in_group() {
    printf '%s:  %d kB\n' MemTotal 8388608 MemFree 8388608 MemAvailable 8388608 SwapTotal 0 SwapFree 0 \
        >"$tmp/meminfo8g"
    printf '4:memory:/box\n' >"$tmp/cgroup1.txt"
    HOME=$home XDG_DOCUMENTS_DIR=$home/Documents XDG_CONFIG_HOME=$home/.config \
        unshare -m sh -c 'mount --bind "$0" /proc/meminfo && mount --bind "$1" /proc/$$/cgroup &&
            mount --bind "$2" /sys/fs/cgroup && shift 2 && exec "$@"' \
        "$tmp/meminfo8g" "$tmp/cgroup1.txt" "$1" \
        "$host" --quiet tool kwicker folder "$tmp/varied/v*.txt" setup-words search add-word search the \
        dadezidance line-count >"$tmp/stdout" 2>"$tmp/stderr"
    status=$?
}

# The guard, in a mount namespace of the host's own whose /proc/meminfo
# tells of a machine of 8 GB with room for about half the lines: the guard
# keeps back 256 MB (an eighth of the machine, at most 256 MB) and 256 bytes
# a line while it searches (and after it 16 MB beyond what each step takes
# for these lines, so their derived lists are made). This works under
# AddressSanitizer, but needs root and unshare. (The steps after the search
# that memory refuses are tested in the library: DadezidanceExports.)
if ! own_mounts; then
    echo "memory guard with little memory available: skipped (a mount namespace of its own needs root and unshare)"
else
    mkdir -p "$tmp/varied"
    for i in 1 2 3 4; do varied_text "$i" 40000 >"$tmp/varied/v$i.txt"; done
    thes=$(count_thes "$tmp/varied"/v*.txt)
    room_kb=$(((256 * 1024 * 1024 + 256 * thes / 2) / 1024))
    printf '%s:  %d kB\n' MemTotal 8388608 MemFree "$room_kb" MemAvailable "$room_kb" SwapTotal 0 SwapFree 0 \
        >"$tmp/meminfo"
    host_with_meminfo "$tmp/meminfo" --quiet tool kwicker folder "$tmp/varied/v*.txt" \
        setup-words search add-word search the dadezidance line-count
    expect "memory guard with little memory available" 4 "Not enough memory to run Dadezidance: "
    kept_lines "memory guard with little memory available" "Not enough memory to run Dadezidance"
    [ "$(cat "$tmp/stdout")" -lt "$thes" ] 2>/dev/null ||
        fail "memory guard with little memory available: all $thes lines made: $(head -c 2000 "$tmp/stderr")"
    grep -q "Not enough memory to make" "$tmp/stderr" &&
        fail "memory guard with little memory available: a derived list left out: $(head -c 2000 "$tmp/stderr")"
fi

# The page cache of a version-1 control group is room, active and dirty
# file pages too: a group of 500 MB holds 450 MB of a file just written and
# read twice (all of it dirty) and 40 MB of its own, the machine 8 GB; every
# line of the varied texts is made, what the guard keeps back while it
# searches found in the cache.
if ! own_mounts; then
    echo "memory guard in a group full of page cache: skipped (a mount namespace of its own needs root and unshare)"
else
    thes=$(count_thes "$tmp/varied"/v*.txt)
    mkdir -p "$tmp/cgroup1/memory/box"
    echo 524288000 >"$tmp/cgroup1/memory/box/memory.limit_in_bytes"
    echo 513802240 >"$tmp/cgroup1/memory/box/memory.usage_in_bytes"
    printf '%s\n' 'cache 0' 'rss 0' 'dirty 0' 'active_file 0' 'inactive_file 0' 'total_cache 471859200' \
        'total_rss 41943040' 'total_dirty 471859200' 'total_writeback 0' 'total_inactive_file 0' \
        'total_active_file 471859200' >"$tmp/cgroup1/memory/box/memory.stat"
    varied_lines_in_group "$tmp/cgroup1"
    expect "memory guard in a group full of page cache" 0 ""
    [ -s "$tmp/stderr" ] && fail "memory guard in a group full of page cache: $(head -c 2000 "$tmp/stderr")"
    [ "$(cat "$tmp/stdout")" = "$thes" ] ||
        fail "memory guard in a group full of page cache: $(cat "$tmp/stdout") of $thes lines made"
fi

# What the search keeps back scales with the group's limit: in a version-1
# group of 230 MB on a machine of 8 GB it keeps back about 41 MB (an eighth
# of the group, or room for the next 4,096 lines of 3,000 characters when
# that is more) and 256 bytes a line. With 200 MB free every line of the
# varied texts is made; with 30 MB free the search ends with its notice and
# status 4.
if ! own_mounts; then
    echo "memory guard in a small group: skipped (a mount namespace of its own needs root and unshare)"
else
    thes=$(count_thes "$tmp/varied"/v*.txt)
    mkdir -p "$tmp/cgroup230/memory/box"
    echo 241172480 >"$tmp/cgroup230/memory/box/memory.limit_in_bytes"
    printf '%s\n' 'total_dirty 0' 'total_writeback 0' 'total_inactive_file 0' 'total_active_file 0' \
        >"$tmp/cgroup230/memory/box/memory.stat"
    for free_mb in 200 30; do
        what="memory guard in a small group with $free_mb MB free"
        echo $(((230 - free_mb) * 1024 * 1024)) >"$tmp/cgroup230/memory/box/memory.usage_in_bytes"
        varied_lines_in_group "$tmp/cgroup230"
        if [ "$free_mb" = 200 ]; then
            expect "$what" 0 ""
            [ "$(cat "$tmp/stdout")" = "$thes" ] || fail "$what: $(cat "$tmp/stdout") of $thes lines made"
        else
            expect "$what" 4 "Not enough memory to run Dadezidance: "
            kept_lines "$what" "Not enough memory to run Dadezidance"
        fi
    done
fi

# A small run (about 150 lines) with a little memory left keeps every list
# and its sort: in a mount namespace of the host's own whose /proc/meminfo
# tells of 40 MB, and in one whose control group (its files at
# /sys/fs/cgroup, version 2) of 500 MB has 10 MB free and 450 MB of page
# cache that the kernel takes back.
if ! own_mounts; then
    echo "memory guard of a small run: skipped (a mount namespace of its own needs root and unshare)"
else
    varied_text 7 450 >"$tmp/small.txt"
    printf '%s:  %d kB\n' MemTotal 40960 MemFree 40960 MemAvailable 40960 SwapTotal 0 SwapFree 0 >"$tmp/meminfo40"
    mkdir -p "$tmp/cgroup"
    echo 524288000 >"$tmp/cgroup/memory.max"
    echo 513802240 >"$tmp/cgroup/memory.current"
    printf 'anon 41943040\nfile 471859200\nactive_file 0\ninactive_file 471859200\n' >"$tmp/cgroup/memory.stat"
    printf '[KWICKER]\r\nmin. collocate frequency=1\r\n' >"$tmp/small.ini"
    for bind in "$tmp/meminfo40 /proc/meminfo" "$tmp/cgroup /sys/fs/cgroup"; do
        HOME=$home XDG_DOCUMENTS_DIR=$home/Documents XDG_CONFIG_HOME=$home/.config \
            unshare -m sh -c 'mount --bind "$0" "$1" && shift && exec "$@"' $bind \
            "$host" --quiet --settings "$tmp/small.ini" tool kwicker file "$tmp/small.txt" \
            setup-words search add-word search the \
            dadezidance line-count collocate-count >"$tmp/stdout" 2>"$tmp/stderr"
        status=$?
        expect "memory guard of a small run (${bind#* })" 0 ""
        [ -s "$tmp/stderr" ] && fail "memory guard of a small run (${bind#* }): $(head -c 2000 "$tmp/stderr")"
        [ "$(sed -n 2p "$tmp/stdout")" -gt 0 ] 2>/dev/null ||
            fail "memory guard of a small run (${bind#* }): $(tr '\n' ' ' <"$tmp/stdout")"
    done
fi

# The collocates of a whole word list with 12 MB left (a mount namespace of
# the host's own, as above): each word's file is left out, named, and the
# run ends with status 4.
if ! own_mounts; then
    echo "whole-list-collocates short of memory: skipped (a mount namespace of its own needs root and unshare)"
else
    for i in $(seq 12); do echo 'alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike'; done \
        >"$tmp/colls.txt"
    run --quiet tool wordlist file "$tmp/colls.txt" wordlist save-wordlist "$tmp/out/colls.lst" no
    expect "the word list of whole-list-collocates" 0 ""
    printf '%s:  %d kB\n' MemTotal 12288 MemFree 12288 MemAvailable 12288 SwapTotal 0 SwapFree 0 >"$tmp/meminfo12"
    host_with_meminfo "$tmp/meminfo12" --quiet whole-list-collocates "$tmp/out/colls-short" "$tmp/out/colls.lst"
    expect "whole-list-collocates short of memory" 4 \
        "Not enough memory to make the collocates of ALPHA: no file written for it"
    [ "$(cat "$tmp/stdout")" = "$(printf '0\t13')" ] && [ -z "$(ls "$tmp/out/colls-short")" ] ||
        fail "whole-list-collocates short of memory: $(cat "$tmp/stdout"): $(ls "$tmp/out/colls-short" | tr '\n' ' ')"
fi

# A text save with 4 MB left (a mount namespace of the host's own, as
# above) writes nothing under its name (an earlier file stays), says so and
# ends the run with status 4, the commands after it not run.
if ! own_mounts; then
    echo "text save short of memory: skipped (a mount namespace of its own needs root and unshare)"
else
    printf '%s:  %d kB\n' MemTotal 4096 MemFree 4096 MemAvailable 4096 SwapTotal 0 SwapFree 0 >"$tmp/meminfo4"
    echo 'an earlier file' >"$tmp/out/short.txt"
    before=$(ls -A "$tmp/out")
    host_with_meminfo "$tmp/meminfo4" --quiet tool wordlist file "$tmp/colls.txt" wordlist \
        save-wordlist "$tmp/out/short.txt" yes saved wordlist
    expect "text save short of memory" 4 "Not enough memory to save $tmp/out/short.txt: not saved"
    [ ! -s "$tmp/stdout" ] && [ "$(cat "$tmp/out/short.txt")" = 'an earlier file' ] &&
        [ "$(ls -A "$tmp/out")" = "$before" ] && ! grep -q false "$tmp/stderr" ||
        fail "text save short of memory: $(cat "$tmp/stdout"): $(ls "$tmp/out" | tr '\n' ' '): $(cat "$tmp/stderr")"
fi

# Under a limit on the address space (ulimit -v), on 16 MB of varied text:
# the search or a step after it runs short. A host built with
# AddressSanitizer cannot start under such a limit: then skipped.
if [[ $(ldd "$host" 2>/dev/null) == *libasan* ]]; then
    echo "memory guard under ulimit -v: skipped (the host is built with AddressSanitizer)"
else
    mkdir -p "$tmp/large"
    for i in 1 2 3 4 5 6 7 8 9; do varied_text "$((100 + i))" 300000 >"$tmp/large/v$i.txt"; done
    (
        ulimit -v 600000
        HOME=$home XDG_DOCUMENTS_DIR=$home/Documents "$host" --quiet tool kwicker folder "$tmp/large/v*.txt" \
            setup-words search add-word search the dadezidance line-count >"$tmp/stdout" 2>"$tmp/stderr"
    )
    status=$?
    expect "memory guard under ulimit -v" 4 "Not enough memory to "
    kept_lines "memory guard under ulimit -v" "Not enough memory to [a-z]* [A-Za-z ]*"
fi

# ---- Another user's folder at /tmp/corv7-<uid> (here under TMPDIR): one
# folder of the run's own, removed at its end, and a notice naming both.
if [ "$(id -u)" -ne 0 ]; then
    echo "another user's temporary folder: skipped (making one needs root)"
else
    shared=$tmp/shared
    mkdir -p "$shared/corv7-0"
    chmod 700 "$shared/corv7-0"
    chown 65534:65534 "$shared/corv7-0"
    env -u XDG_RUNTIME_DIR TMPDIR="$shared" HOME="$home" XDG_DOCUMENTS_DIR="$home/Documents" \
        "$host" --quiet tool wordlist file "$tmp/many/t0.txt" wordlist wordlist-count >"$tmp/stdout" 2>"$tmp/stderr"
    status=$?
    expect "another user's folder" 0 "temporary folder: $shared/corv7-0 is not a folder of this user's own (another user's, or a link); this run uses $shared/corv7-0-"
    [ "$(grep -c 'temporary folder: ' "$tmp/stderr")" -eq 1 ] || fail "another user's folder: $(cat "$tmp/stderr")"
    [ "$(ls "$shared")" = corv7-0 ] || fail "another user's folder: left behind: $(ls "$shared" | tr '\n' ' ')"
fi

# ---- --help names the statuses of the stops.
run --help
grep -q "4 done, but memory ran short and a result keeps only" "$tmp/stdout" || fail "--help: no status 4"
grep -q "130 stopped by Ctrl-C, 143 by SIGTERM, 129 by SIGHUP" "$tmp/stdout" || fail "--help: no statuses of the stops"

[ $failures -eq 0 ] && echo "host stops test passed"
exit $((failures > 0))
