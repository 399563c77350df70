#!/usr/bin/env bash
# Settings as the host meets them: a value the library cannot take, whether
# out of range or no number or name at all, is named with the value used;
# horizons wider than a collocate row give the row the positions around the
# search word, with a notice; a dadezidance saved as text holds each line's
# whole context:
#   host_settings_test.sh <cv7host>
set -uo pipefail
host=$1

source "$(dirname "$0")/host_common.sh"
make_home

# ---- A value the library cannot take is named, with the value used.
cases=(
    "KWICKER#min. collocate frequency=banana#is not a number: 10 used"
    "KWICKER#dadezidance sort=R9,zz#names an unknown sort: Filename used"
    "KWICKER#collocate horizons=abc#is not two numbers: 5,5 used"
    "KWICKER#collocate horizons=-99999,99999#is out of range: -51,51 used"
    "KWICKER#context horizons=-2,5#is out of range: 0,5 used"
    "KWICKER#cluster sizes=2-99999#is out of range: 2-101 used"
    "KEYWORDS#max. keywords=many#is not a number: 500 used"
    "KEYWORDS#max. p value=tiny#is not a number: 0.0000001 used"
    "WORDLIST#max. word length=99999999999#is out of range: 255 used"
    "COLOURS#plot marks=maroonish#is not a colour name: none used"
    "KWICKER#min. collocate frequency=-3#is out of range: 0 used"
    "KWICKER#characters to save=40000#is out of range: 32767 used"
    "KWICKER#characters to save=70000#is out of range: 32767 used"
    "KWICKER#characters to save=2147483648#is out of range: 32767 used"
    "KWICKER#characters to save=99999999999#is out of range: 32767 used"
    "KWICKER#characters to save=32767abc#is not a number: 3000 used"
)
for case in "${cases[@]}"; do
    IFS='#' read -r section line said <<<"$case"
    printf '[%s]\r\n%s\r\n' "$section" "$line" >"$tmp/out/case.ini"
    run --quiet --settings "$tmp/out/case.ini" file-count
    expect "'$line'" 0 "settings: [$section] $line $said"
    [ "$(cat "$tmp/stdout")" = 0 ] || fail "'$line': $(cat "$tmp/stdout")"
done
# A value it can take says nothing.
printf '[KWICKER]\r\nmin. collocate frequency= 3 \r\ndadezidance sort=r1,L1\r\ncollocate horizons=4,4\r\n[KEYWORDS]\r\nkeyword sort=by keyness\r\n' \
    >"$tmp/out/good.ini"
run --quiet --settings "$tmp/out/good.ini" file-count
expect "values taken" 0 ""
[ -s "$tmp/stderr" ] && fail "values taken: $(cat "$tmp/stderr")"

# ---- Horizons of 50,50: 101 positions; a collocate row carries the 51 from
# L25 to R25. Each word occurs once, at its own position.
line=
for i in $(seq 0 59); do line="$line left$i"; done
line="$line cat"
for i in $(seq 0 59); do line="$line right$i"; done
printf '%s\n' "$line" >"$texts/wide.txt"
printf '[KWICKER]\r\nmin. collocate frequency=1\r\nmin. collocate length=1\r\ncollocate horizons=50,50\r\ncharacters to save=3000\r\n' \
    >"$tmp/out/wide.ini"
run --quiet --settings "$tmp/out/wide.ini" tool kwicker file "$texts/wide.txt" \
    setup-words search add-word search cat dadezidance collocates all
expect "horizons 50,50" 0 \
    "collocates: the horizons reach L50 to R50, 101 positions; a collocate row carries 51, L25 to R25 (a saved dadezidance keeps them all)"
# The frequencies of a word: its row's last field, 51 numbers.
freqs() { awk -F'\t' -v w="$1" '$1 == w { print $6 }' "$tmp/stdout"; }
zeros() { printf '0,%.0s' $(seq 1 "$1"); }
rows=(
    "LEFT35#1,$(zeros 50)"                   # L25: the row's first position
    "LEFT59#$(zeros 24)1,$(zeros 26)"        # L1
    "RIGHT0#$(zeros 26)1,$(zeros 24)"        # R1
    "RIGHT24#$(zeros 50)1,"                  # R25: the row's last position
    "LEFT10#$(zeros 51)"                     # L50: beyond the row
    "RIGHT49#$(zeros 51)"                    # R50: beyond the row
)
for row in "${rows[@]}"; do
    word=${row%%#*} want=${row#*#}
    [ "$(freqs "$word")" = "${want%,}" ] || fail "horizons 50,50: $word: $(freqs "$word")"
done
# Horizons that fit a row say nothing.
printf '[KWICKER]\r\nmin. collocate frequency=1\r\ncollocate horizons=25,25\r\ncharacters to save=3000\r\n' >"$tmp/out/fits.ini"
run --quiet --settings "$tmp/out/fits.ini" tool kwicker file "$texts/wide.txt" \
    setup-words search add-word search cat dadezidance collocate-count
expect "horizons 25,25" 0 ""
[ -s "$tmp/stderr" ] && fail "horizons 25,25: $(cat "$tmp/stderr")"

# ---- A dadezidance saved as text: each line is the whole context stored with
# it, 3,000 characters around the hit under the defaults, the hit unmarked.
seq -f 'w%g' 1000 2499 | tr '\n' ' ' | sed 's/w1750 /said /' >"$texts/long.txt"
run --quiet tool kwicker file "$texts/long.txt" setup-words search add-word search said dadezidance \
    save-dadezidance "$tmp/out/long.cnc" yes
expect "saved as text" 0 ""
saved=$(iconv -f UTF-16 -t UTF-8 "$tmp/out/long.txt" | tr -d '\r')
[ "${#saved}" -eq 3001 ] && [ "${saved:1500:5}" = "said " ] && [ "${saved:0:6}" = "w1500 " ] ||
    fail "saved as text: ${#saved} characters: ${saved:0:40}"

# ---- Lines of more characters than a row holds (10,000): each row carries
# its hit, centred, with both contexts.
seq -f 'w%g' 10000 19999 | tr '\n' ' ' | sed 's/w15000 /said /' >"$texts/longer.txt"
for chars in 20000 32767 65535; do
    printf '[KWICKER]\r\ncharacters to save=%s\r\n' "$chars" >"$tmp/out/chars.ini"
    run --quiet --settings "$tmp/out/chars.ini" tool kwicker file "$texts/longer.txt" \
        setup-words search add-word search said dadezidance lines 1
    expect "characters to save=$chars" 0 ""
    IFS=$'\t' read -r _ _ left hit right <"$tmp/stdout"
    [[ $left == *"w14999 " && $hit == said && $right == " w15001 "* ]] ||
        fail "characters to save=$chars: row '$left' '$hit' '$right'"
done

[ $failures -eq 0 ] && echo "host settings test passed"
exit $((failures > 0))
