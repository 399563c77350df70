#!/usr/bin/env bash
# The command-line host as a user meets it: standard output holds only rows,
# a failure says why and names the file, bad texts are refused or skipped
# with a status of their own, arguments are checked before anything runs,
# texts read in a code page are named, and --settings and --help do what
# they say:
#   host_user_test.sh <cv7host>
set -uo pipefail
host=$1

source "$(dirname "$0")/host_common.sh"
make_home
mkdir -p "$tmp/bad"

printf 'The cat sat on the mat. The cat saw the dog.\n' >"$texts/plain.txt"
printf 'A caf\xc3\xa9 and a cat.\n' >"$texts/utf8.txt"
printf 'A caf\xe9 and a cat.\n' >"$texts/western.txt"            # 8-bit, one byte above 127
printf 'A caf\xc3\xa9, a na\xefve cat.\n' >"$texts/mixed.txt"     # UTF-8 but for one byte: 8-bit
printf '\xff\xfeA\x00 \x00c\x00a\x00t\x00\xe9\x00\n\x00' >"$texts/marked16.txt"
printf 'PK\x03\x04\x14\x00\x00\x00\x08\x00cat.txt' >"$tmp/bad/archive.txt"
printf 'cat\x00\x00\x01\x02dog\n' >"$tmp/bad/binary.txt"
cp "$texts/plain.txt" "$tmp/bad/plain.txt"


# ---- Standard output holds only rows; completion notices only on request.
run --quiet tool wordlist file "$texts/plain.txt" wordlist words 2 freq
expect "rows only" 0 ""
[ "$(cat "$tmp/stdout")" = "$(printf 'THE\t4\t1\nCAT\t2\t1')" ] || fail "rows only: $(cat "$tmp/stdout")"
[ -s "$tmp/stderr" ] && fail "rows only: standard error: $(cat "$tmp/stderr")"
run --quiet --notices tool wordlist file "$texts/plain.txt" wordlist words 1 freq
expect "--notices" 0 "$(printf '561\twordlist')"
[ "$(cat "$tmp/stdout")" = "$(printf 'THE\t4\t1')" ] || fail "--notices: $(cat "$tmp/stdout")"

# ---- Context and exclusion words take effect: a dadezidance keeps only the
# lines with a context word, and leaves out those with an exclusion word,
# within the context horizons (5 words either side by default, the search
# word among them; 0,0: the search word alone). Tag-context words change
# nothing.
mkdir -p "$tmp/context"
# The README's four texts.
printf 'A black cat and a dog.\n' >"$tmp/context/a.txt"
printf 'A black cat, alone.\n' >"$tmp/context/b.txt"
printf 'The dog saw one white cat.\n' >"$tmp/context/c.txt"
printf 'One cat, and far away over the hills a dog.\n' >"$tmp/context/d.txt"
# lines#context horizons (empty: the default)#the words
cases=(
    "4##"
    "2##setup-words context add-word context dog"
    "0##setup-words context add-word context zzzq"
    "2##setup-words exclusion add-word exclusion dog"
    "4##setup-words exclusion add-word exclusion zzzq"
    "1##setup-words context add-word context black setup-words exclusion add-word exclusion dog"
    "4##setup-words context add-word context cat"
    "0##setup-words exclusion add-word exclusion cat"
    "0#0,0#setup-words context add-word context dog"
    "4#0,0#setup-words context add-word context cat"
    "4#0,0#setup-words exclusion add-word exclusion dog"
    "0#0,0#setup-words exclusion add-word exclusion cat"
    "4##setup-words tag-context add-word tag-context dog"
    "4##setup-words tag-context add-word tag-context zzzq"
)
for case in "${cases[@]}"; do
    IFS='#' read -r lines horizons words <<<"$case"
    printf '[KWICKER]\r\n%s\r\n' "${horizons:+context horizons=$horizons}" >"$tmp/context.ini"
    # shellcheck disable=SC2086
    run --quiet --settings "$tmp/context.ini" tool kwicker folder "$tmp/context/*.txt" \
        setup-words search add-word search cat $words dadezidance line-count
    expect "'$words' ${horizons:-5,5}" 0 ""
    [ "$(cat "$tmp/stdout")" = "$lines" ] || fail "'$words' ${horizons:-5,5}: $(cat "$tmp/stdout") lines, not $lines"
done
rm "$tmp/context.ini"
# The README's run and its lines.
run --quiet tool kwicker folder "$tmp/context/*.txt" setup-words search add-word search cat \
    setup-words context add-word context dog dadezidance lines all
expect "the README's context run" 0 ""
[ "$(cat "$tmp/stdout")" = "$(printf '1\t3\tA black \tcat\t and a dog.\n2\t6\tThe dog saw one white \tcat\t.')" ] ||
    fail "the README's context run: $(cat "$tmp/stdout")"

# ---- A word already in its list is not added again and the run goes on,
# as load-words takes a repeated line once: a search word with the library's
# line. A text that holds no search word still fails, saying why.
printf 'dog\ncat\ncat\n' >"$tmp/words.txt"
# lines#what standard error holds (empty: nothing)#the words
cases=(
    "4#already among the search words: cat#setup-words search add-word search cat add-word search cat"
    "7#already among the search words: cat#setup-words search load-words $tmp/words.txt 0 add-word search cat"
    "7##setup-words search load-words $tmp/words.txt 0"
    "2##setup-words search add-word search cat setup-words context add-word context dog add-word context dog"
)
for case in "${cases[@]}"; do
    IFS='#' read -r lines said words <<<"$case"
    # shellcheck disable=SC2086
    run --quiet tool kwicker folder "$tmp/context/*.txt" $words dadezidance line-count
    expect "'$words'" 0 "$said"
    [ "$(cat "$tmp/stderr")" = "$said" ] || fail "'$words': standard error: $(cat "$tmp/stderr")"
    [ "$(cat "$tmp/stdout")" = "$lines" ] || fail "'$words': $(cat "$tmp/stdout") lines, not $lines"
done
run --quiet tool kwicker folder "$tmp/context/*.txt" setup-words search add-word search '**' dadezidance line-count
expect "a text without a search word" 1 "no search word added: set the kind's list up first (setup-words), or the text holds no search word"
[ -s "$tmp/stdout" ] && fail "a text without a search word ran on: $(cat "$tmp/stdout")"

# ---- A failure says why, naming the file or the mask: status 1, nothing
# after it runs.
cases=(
    "no such file: $tmp/none.txt#tool wordlist file $tmp/none.txt"
    "already among the texts to process: $texts/plain.txt#tool wordlist file $texts/plain.txt file $texts/plain.txt"
    "no texts matched \"$texts\": it is a folder; give a mask, e.g. '$texts/*.txt'#tool wordlist folder $texts"
    "no texts matched \"$texts/*.lst\"#tool wordlist folder $texts/*.lst"
    "no texts matched \"$tmp/none/*.txt\": no such folder: $tmp/none#tool wordlist folder $tmp/none/*.txt"
    "no texts to process (kwicker tool)#tool kwicker setup-words search add-word search cat dadezidance"
    "no texts to process (wordlist tool)#tool wordlist wordlist"
    "no texts to process (wordlist tool)#tool wordlist folder $tmp/bad/archive.txt wordlist"
    "not a text: $tmp/bad/archive.txt (a zip archive#tool wordlist file $tmp/bad/archive.txt"
    "not a text: $tmp/bad/binary.txt (NUL bytes in an 8-bit reading#tool wordlist file $tmp/bad/binary.txt"
    "no such file: $tmp/none.lst#tool keywords keywords $tmp/none.lst $tmp/none2.lst"
    "no word list to save: make one first (wordlist)#save-wordlist $tmp/out/none no"
    "no dadezidance to save: make one first (dadezidance)#save-dadezidance $tmp/out/none no"
    "no key words to save: compute them first (keywords STUDY REFERENCE)#save-keywords $tmp/out/none no"
    "no search words loaded from $tmp/empty.txt: set the search words up first (setup-words search), or the file holds no search word#setup-words search load-words $tmp/empty.txt 0"
    "not a text: $tmp/saved.lst (NUL bytes in an 8-bit reading: a binary file#setup-words search load-words $tmp/saved.lst 0"
)
: >"$tmp/empty.txt"
run --quiet tool wordlist file "$texts/plain.txt" wordlist save-wordlist "$tmp/saved.lst" no
for case in "${cases[@]}"; do
    said=${case%%#*} args=${case#*#}
    # shellcheck disable=SC2086
    run --quiet $args file-count
    expect "'$args'" 1 "$said"
    [ -s "$tmp/stdout" ] && fail "'$args' ran on: $(cat "$tmp/stdout")"
done

# A text save goes to the name with ".txt": never over a text being processed.
cp "$texts/plain.txt" "$tmp/out/words.txt"
run --quiet tool wordlist file "$tmp/out/words.txt" wordlist save-wordlist "$tmp/out/words.lst" yes file-count
expect "text save over a text" 1 "SaveWordList: not run: a text save of $tmp/out/words.lst goes to $tmp/out/words.txt, one of the texts to process"
cmp -s "$texts/plain.txt" "$tmp/out/words.txt" || fail "text save over a text: the text was replaced"

# A mask the shell expanded: the second text stands where a command should.
run --quiet tool wordlist folder "$texts/plain.txt" "$texts/utf8.txt" wordlist
expect "expanded mask" 2 "\"$texts/utf8.txt\" is not a command: the shell expanded a mask; quote the mask"

# ---- Texts that are no texts leave a run of a folder with a status of
# their own; the others are counted.
run --quiet tool wordlist folder "$tmp/bad/*.txt" file-count wordlist words 1 freq
expect "skipped texts" 3 "skipped: $tmp/bad/archive.txt (a zip archive: unpack it, the host cannot choose its entries)"
expect "skipped texts" 3 "skipped: $tmp/bad/binary.txt (NUL bytes in an 8-bit reading: a binary file)"
[ "$(cat "$tmp/stdout")" = "$(printf '1\nTHE\t4\t1')" ] || fail "skipped texts: $(cat "$tmp/stdout")"

# ---- With "force precomposed characters" a text read as Unicode is
# composed, and a search word typed in either form finds either form, in
# UTF-8 and in UTF-16.
printf '[ADVANCED]\r\nforce precomposed characters=1\r\n' >"$tmp/out/composed.ini"
printf 'caf\xc3\xa9 noir, cafe\xcc\x81 blanc\n' >"$tmp/out/forms.txt"
iconv -f UTF-8 -t UTF-16 "$tmp/out/forms.txt" >"$tmp/out/forms16.txt"
for word in "$(printf 'caf\xc3\xa9')" "$(printf 'cafe\xcc\x81')"; do
    for text in forms.txt forms16.txt; do
        run --quiet --settings "$tmp/out/composed.ini" tool kwicker file "$tmp/out/$text" \
            setup-words search add-word search "$word" dadezidance line-count
        expect "precomposed, $text, $word" 0 ""
        [ "$(cat "$tmp/stdout")" = 2 ] || fail "precomposed, $text, $word: $(cat "$tmp/stdout") lines, not 2"
    done
done

# ---- An HTML text has its numeric entities and &gt;, &lt; and &ast;
# replaced, in any letter case; &amp; and &eacute; stay, and a list of the
# user's own in the settings folder is not read.
printf '<html>caf&eacute; caf&#233; caf&#xE9; x&gt;y z&LT;w s&ast;t a&amp;b\n' >"$tmp/out/entities.htm"
printf '&eacute; 233\n&amp; 38\n' >"$home/settings/html_entities.txt"
run --quiet tool wordlist file "$tmp/out/entities.htm" wordlist words all alpha
expect "entities" 0 ""
[ "$(tr '\t' ' ' <"$tmp/stdout" | paste -sd'|')" = \
    "A 1 1|AMP 1 1|B 1 1|CAF 1 1|CAF$(printf '\xc3\x89') 2 1|EACUTE 1 1|S 1 1|T 1 1|W 1 1|X 1 1|Y 1 1|Z 1 1" ] ||
    fail "entities: $(cat "$tmp/stdout")"
rm "$home/settings/html_entities.txt"

# ---- Encodings a user cannot see: a warning per text read in a code page,
# once however often it is chosen.
run --quiet tool wordlist file "$texts/../texts/western.txt" folder "$texts/*.txt" tool kwicker folder "$texts/*.txt"
expect "code page" 0 "read as code page 1252: $texts/../texts/western.txt"
expect "code page" 0 "read as code page 1252: $texts/mixed.txt"
[ "$(grep -c 'read as code page' "$tmp/stderr")" -eq 2 ] || fail "code page: $(cat "$tmp/stderr")"

# ---- The hits report: a path that cannot be written fails before the run,
# with the path and the reason.
touch "$tmp/out/kept.txt"
chmod 444 "$tmp/out/kept.txt"
for case in "no such folder: $tmp/out/kept.txt#$tmp/out/kept.txt/hits.txt" \
    "a folder: $tmp/out#$tmp/out" "read-only: $tmp/out/kept.txt#$tmp/out/kept.txt"; do
    said=${case%%#*} report=${case#*#}
    run --quiet tool kwicker file "$texts/plain.txt" setup-words search add-word search cat hits "$report" 10 2 no
    expect "hits to $report" 1 "ComputeDadezidanceHits: not run: $said"
    [ -s "$tmp/stdout" ] && fail "hits to $report printed: $(cat "$tmp/stdout")"
done
[ -s "$tmp/out/kept.txt" ] && fail "the read-only report was replaced"
run --quiet tool kwicker file "$texts/plain.txt" setup-words search add-word search cat hits "$tmp/out/hits.txt" 10 2 no
expect "hits written" 0 ""
[ "$(cat "$tmp/stdout")" = 2 ] && [ -s "$tmp/out/hits.txt" ] || fail "hits written: $(cat "$tmp/stdout")"

# ---- Arguments are checked before anything runs: status 2, the command's
# usage, nothing on standard output.
cases=(
    "tool TOOL: no such tool (a name or a number from 0 to 21): 999#tool 999"
    "tool TOOL: no such tool (a name or a number from 0 to 21): -1#tool -1"
    "set-line-count N: not a count from 0 to 2147483647: -5#set-line-count -5"
    "hits REPORT HITS EXAMPLES yes|no: not a count from 0 to 2147483647: -5#hits $tmp/out/h.txt -5 -7 no"
    "hits REPORT HITS EXAMPLES yes|no: not a count from 0 to 2147483647: -7#hits $tmp/out/h.txt 5 -7 no"
    "lines N|all: not a count from 0 to 2147483647: 99999999999#lines 99999999999"
    "words N|all freq|alpha: not freq or alpha: often#words 3 often"
    "load-words FILE N: not a count from 0 to 2147483647: -2#load-words $tmp/words.txt -2"
    "setup-words KIND: no such kind (search, tag-context, exclusion, context or 0 to 3): 7#setup-words 7"
    "saved KIND: no such saved name#saved everything"
)
for case in "${cases[@]}"; do
    said=${case%%#*} args=${case#*#}
    # shellcheck disable=SC2086
    run --quiet tool wordlist file "$texts/plain.txt" file-count wordlist $args
    expect "'$args'" 2 "cv7host: $said"
    [ -s "$tmp/stdout" ] && fail "'$args' ran: $(cat "$tmp/stdout")"
done

# ---- --settings FILE: the settings of FILE, whatever it is called; the
# collocates of a short text need a low minimum.
printf 'Black horses jumped. Black horses jumped. Black horses jumped.\n' >"$tmp/out/short.txt"
printf '[KWICKER]\r\nmin. collocate frequency=1\r\n' >"$tmp/out/mine.ini"
dadezidance=(tool kwicker file "$tmp/out/short.txt" setup-words search add-word search horses dadezidance collocate-count)
run --quiet "${dadezidance[@]}"
[ "$(cat "$tmp/stdout")" = 0 ] || fail "settings folder's minimum: $(cat "$tmp/stdout")"
run --quiet --settings "$tmp/out/mine.ini" "${dadezidance[@]}"
expect "--settings" 0 ""
[ "$(cat "$tmp/stdout")" -gt 0 ] 2>/dev/null || fail "--settings: $(cat "$tmp/stdout") $(cat "$tmp/stderr")"
# Its private folder goes to /tmp when $TMPDIR names no folder, as the
# library's temporary files do.
TMPDIR=$tmp/none run --quiet --settings "$tmp/out/mine.ini" "${dadezidance[@]}"
expect "--settings, \$TMPDIR missing" 0 ""
[ "$(cat "$tmp/stdout")" -gt 0 ] 2>/dev/null || fail "--settings, \$TMPDIR missing: $(cat "$tmp/stdout") $(cat "$tmp/stderr")"
# A FILE that cannot be read is refused before anything runs, with why.
mkdir -p "$tmp/out/settings-folder"
ln -s loop.ini "$tmp/out/loop.ini"
ln -s none.ini "$tmp/out/dangling.ini"
mkfifo "$tmp/out/pipe.ini"
cases=(
    "no such file#$tmp/none.ini"
    "a folder#$tmp/out/settings-folder"
    "a link loop#$tmp/out/loop.ini"
    "a link to nothing#$tmp/out/dangling.ini"
    "a named pipe#$tmp/out/pipe.ini"
)
for case in "${cases[@]}"; do
    run --quiet --settings "${case#*#}" file-count
    expect "--settings ${case%%#*}" 2 "cv7host: --settings: cannot read the settings file: ${case#*#} (${case%%#*})"
done

# ---- A pipe, with a name or without one (<(...), /dev/stdin from a pipe),
# is named as what it is wherever a file is wanted, and never waited for.
pipe=$tmp/out/pipe.ini
printf 'cat\n' >"$tmp/out/words.txt"
# what standard error holds#status#arguments (PIPE: a pipe without a name)
cases=(
    "cv7host: --settings: cannot read the settings file: PIPE (a pipe)#2#--settings PIPE file-count"
    "not a text: PIPE (a pipe, whose bytes can be read only once: save them to a file)#1#tool wordlist file PIPE"
    "LoadSearchWordsFromFile: not run: PIPE is a pipe, not a file#1#tool kwicker setup-words search load-words PIPE 0"
    "LoadSearchWordsFromFile: not run: $pipe is a named pipe, not a file#1#tool kwicker setup-words search load-words $pipe 0"
    "a pipe: PIPE (study)#1#tool keywords keywords PIPE $tmp/out/words.txt"
    "a named pipe: $pipe (reference)#1#tool keywords keywords $tmp/out/words.txt $pipe"
    "a named pipe: $pipe (word list)#1#whole-list-collocates $tmp/out/colls $pipe"
)
for case in "${cases[@]}"; do
    IFS='#' read -r said want args <<<"$case"
    # A pipe from <(...) on descriptor 9, and standard input from a pipe.
    for name in /dev/fd/9 /dev/stdin; do
        # shellcheck disable=SC2086
        run --quiet ${args//PIPE/$name} 9< <(printf 'cat\n') < <(printf 'cat\n')
        expect "'${args//PIPE/$name}'" "$want" "${said//PIPE/$name}"
        [[ $args == *PIPE* ]] || break
    done
done

# A descriptor the host was not given is none wherever a file is read:
# standard input closed (the host holds it open on /dev/null), 3 and 4
# closed (its stop pipe's ends), 9 never open; and one of a process that is
# not there is none either.
true &
gone=$!
wait "$gone"
# what standard error holds#status#arguments
cases=(
    "LoadSearchWordsFromFile: not run: no such descriptor: /dev/stdin#1#tool kwicker setup-words search load-words /dev/stdin 0"
    "LoadSearchWordsFromFile: not run: no such descriptor: /dev/fd/4#1#tool kwicker setup-words search load-words /dev/fd/4 0"
    "LoadSearchWordsFromFile: not run: no such descriptor: /dev/fd/9#1#tool kwicker setup-words search load-words /dev/fd/9 0"
    "LoadSearchWordsFromFile: not run: no such process: /proc/$gone/fd/0#1#tool kwicker setup-words search load-words /proc/$gone/fd/0 0"
    "no such descriptor: /dev/stdin (study)#1#tool keywords keywords /dev/stdin $tmp/out/words.txt"
    "cv7host: --settings: cannot read the settings file: /dev/stdin (no such descriptor)#2#--settings /dev/stdin file-count"
)
for case in "${cases[@]}"; do
    IFS='#' read -r said want args <<<"$case"
    # shellcheck disable=SC2086
    run --quiet $args <&- 3>&- 4>&- 9>&-
    expect "'$args' with 0, 3, 4 and 9 closed" "$want" "$said"
done

# A file this user cannot read is refused before the library reads it (a
# user that reads every file, as root, cannot try it).
printf 'cat\n' >"$tmp/out/secret.txt"
chmod 000 "$tmp/out/secret.txt"
if [ ! -r "$tmp/out/secret.txt" ]; then
    run --quiet tool kwicker setup-words search load-words "$tmp/out/secret.txt" 0
    expect "load-words, unreadable" 1 "LoadSearchWordsFromFile: not run: cannot read $tmp/out/secret.txt: Permission denied"
fi

# ---- --help: the exit statuses, and two whole example command lines at its end.
run --help
expect "--help" 0 ""
grep -q "3 done, but texts were skipped" "$tmp/stdout" || fail "--help: no skipped status"
[ "$(tail -n 2 "$tmp/stdout" | grep -c '^  cv7host tool .* folder .*')" -eq 2 ] || fail "--help: $(tail -n 3 "$tmp/stdout")"

[ $failures -eq 0 ] && echo "host user test passed"
exit $((failures > 0))
