#!/usr/bin/env bash
# The command-line host on the texts of tests/fixtures/host (UTF-8, UTF-16 LE
# with tags) with a home folder of its own:
#   host_test.sh <cv7host> <fixtures folder> <expected output>
# Checks the whole standard output of a run without progress, a progress line
# with progress on, what a false result and a bad command line do, and that
# the README shows what the demo prints.
set -uo pipefail
host=$1 texts=$2 expected=$3

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
home=$tmp/home
mkdir -p "$home/Documents/corv7" "$home/settings" "$tmp/out"
printf '[Settings]\r\nfolder=%s/settings\r\n' "$home" >"$home/Documents/corv7/settings_folder.txt"
# Key words of any frequency, spread, log ratio and BIC score with p at most
# 0.5: texts this short give none otherwise.
printf '[KWICKER]\r\nmin. collocate frequency=2\r\n[KEYWORDS]\r\nmin. keywords frequency=1\r\nmin. keywords percent of texts=0\r\nmin. BIC score=-100\r\nmin. log ratio=0\r\nmax. p value=0.5\r\n' \
    >"$home/settings/Corvane7.ini"

source "$(dirname "$0")/host_common.sh"

# The main job, progress off: the output with the temporary folder as TMP.
run --quiet \
    tool wordlist folder "$texts/*.txt" file-count wordlist wordlist-count words all freq \
    words 3 alpha save-wordlist "$tmp/out/all.lst" no saved wordlist \
    tool kwicker folder "$texts/*.txt" setup-words search add-word search cat add-word search café \
    dadezidance line-count lines all collocate-count collocates all \
    save-dadezidance "$tmp/out/cat.cnc" no saved dadezidance free-dadezidance line-count lines all \
    hits "$tmp/out/hits.txt" 10 2 no \
    tool wordlist free-files file "$texts/one.txt" wordlist save-wordlist "$tmp/out/one.lst" no \
    tool keywords keywords "$tmp/out/one.lst" "$tmp/out/all.lst" keyword-count keyword-rows all keyword-rows 1 \
    save-keywords "$tmp/out/one" no saved keywords save-keywords "$tmp/out/one.kws" yes saved keywords \
    free-keywords keyword-count keyword-rows all saved reference
status=$?
[ $status -eq 0 ] || fail "main run: status $status: $(cat "$tmp/stderr")"
[ -s "$tmp/stderr" ] && fail "main run wrote to standard error: $(cat "$tmp/stderr")"
sed "s|$tmp|TMP|g" "$tmp/stdout" >"$tmp/actual"
diff -u "$expected" "$tmp/actual" >&2 || fail "main run output differs from $expected"

# Progress on: at least one line "seconds tool this% overall% message".
run tool wordlist folder "$texts/*.txt" wordlist
[ $? -eq 0 ] || fail "progress run: $(cat "$tmp/stderr")"
grep -Eq '^ *[0-9]+\.[0-9]s wordlist +[0-9]+% +[0-9]+% ' "$tmp/stderr" ||
    fail "no progress line on standard error: $(cat "$tmp/stderr")"

# A false result names the export and says why, ends the run with status 1
# and runs nothing after it.
run --quiet tool kwicker dadezidance file-count
status=$?
[ $status -eq 1 ] || fail "false result: status $status"
[ "$(cat "$tmp/stderr")" = "ComputeDadezidance: false
no texts to process (kwicker tool)" ] || fail "false result: $(cat "$tmp/stderr")"
[ -s "$tmp/stdout" ] && fail "false result: commands ran after it: $(cat "$tmp/stdout")"

# Study and reference named alike but for letter case: false, though both
# files exist.
cp "$tmp/out/one.lst" "$tmp/out/ONE.LST"
run --quiet tool keywords keywords "$tmp/out/one.lst" "$tmp/out/ONE.LST" keyword-count
status=$?
[ $status -eq 1 ] || fail "names alike: status $status"
[ "$(head -n 1 "$tmp/stderr")" = "ComputeKeyWords: false" ] || fail "names alike: $(cat "$tmp/stderr")"
grep -q "one word list as study and reference.*$tmp/out/one.lst" "$tmp/stderr" || fail "names alike: no reason: $(cat "$tmp/stderr")"
[ -s "$tmp/stdout" ] && fail "names alike: commands ran after it: $(cat "$tmp/stdout")"

# One list as study and reference, each with its own reason.
ln "$tmp/out/one.lst" "$tmp/out/hard.lst"
ln -s one.lst "$tmp/out/soft.lst"
cases=(
    "the same name given twice#$tmp/out/one.lst#$tmp/out/one.lst"
    "one file through a hard link#$tmp/out/one.lst#$tmp/out/hard.lst"
    "one file through a symbolic link#$tmp/out/soft.lst#$tmp/out/one.lst"
    "one file under two paths#$tmp/out/one.lst#$tmp/out/../out/one.lst"
    "names alike but for letter case name one list#$tmp/out/one.lst#$tmp/out/ONE.LST"
)
for case in "${cases[@]}"; do
    why=${case%%#*} rest=${case#*#}
    study=${rest%%#*} reference=${rest#*#}
    run --quiet tool keywords keywords "$study" "$reference"
    expect "one list ($why)" 1 "one word list as study and reference ($why): $study, $reference"
done
rm "$tmp/out/hard.lst" "$tmp/out/soft.lst"

# A bad command line runs nothing: status 2.
for args in "file-count nonsense" "file-count words 3" "tool wordlist words x freq" \
    "--bogus file-count" "add-word search $(printf '\377') file-count"; do
    # shellcheck disable=SC2086
    run --quiet $args
    status=$?
    [ $status -eq 2 ] || fail "'$args': status $status"
    [ -s "$tmp/stdout" ] && fail "'$args' ran: $(cat "$tmp/stdout")"
done

# The README's demo output is what scripts/demo_run.sh prints with this host
# (rows of equal keys may come in any order, so the lines are compared as a
# set), and the demo writes nothing to standard error.
checkout=$(cd "$(dirname "$0")/../.." && pwd)
bash "$checkout/scripts/demo_run.sh" "$host" "$tmp/demo" >"$tmp/demo.out" 2>"$tmp/demo.err" ||
    fail "demo: $(cat "$tmp/demo.err")"
[ -s "$tmp/demo.err" ] && fail "demo wrote to standard error: $(cat "$tmp/demo.err")"
awk '/^Its output after the build/ { block = 1; next }
     block && /^    / { sub(/^    /, ""); print; next }
     block && /^$/ { print; next }
     block { exit }' "$checkout/README.md" | grep -v '^$' | LC_ALL=C sort >"$tmp/readme.sorted"
sed "s|$tmp/demo|<checkout>/build/demo|" "$tmp/demo.out" | grep -v '^$' | LC_ALL=C sort >"$tmp/demo.sorted"
[ -s "$tmp/readme.sorted" ] || fail "no demo output in the README"
diff -u "$tmp/readme.sorted" "$tmp/demo.sorted" >&2 || fail "the README's demo output differs from the demo's"

[ $failures -eq 0 ] && echo "host test passed"
exit $((failures > 0))
