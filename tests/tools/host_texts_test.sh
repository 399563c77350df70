#!/usr/bin/env bash
# Choosing the texts of a folder: every text a mask matches and the run
# leaves out is named with why (status 3), a folder tree never leaves the
# tree through a link to a folder holding it, and long paths are taken whole:
#   host_texts_test.sh <cv7host>
set -uo pipefail
host=$1

source "$(dirname "$0")/host_common.sh"
make_home

# ---- Matching names that cannot be texts: each skipped with its reason,
# the texts beside them counted.
for name in a b c; do printf 'the cat %s\n' "$name" >"$texts/$name.txt"; done
printf 'the dog\n' >"$texts/$(printf 'bad\xff').txt"
mkfifo "$texts/pipe.txt"
ln -s loop.txt "$texts/loop.txt"
ln -s none "$texts/dangling.txt"
made_socket=0
if command -v python3 >/dev/null; then
    python3 -c "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])" "$texts/socket.txt" && made_socket=1
fi
run --quiet tool wordlist folder "$texts/*.txt" file-count wordlist words all alpha
cases=(
    "$texts/bad$(printf '\xef\xbf\xbd').txt (a file name that is not UTF-8)"
    "$texts/pipe.txt (a named pipe)"
    "$texts/loop.txt (a link loop)"
    "$texts/dangling.txt (a link to nothing)"
)
[ "$made_socket" -eq 1 ] && cases+=("$texts/socket.txt (a socket)")
for case in "${cases[@]}"; do expect "folder" 3 "skipped: $case"; done
[ "$(cat "$tmp/stdout")" = "$(printf '3\nA\t1\t1\nB\t1\t1\nC\t1\t1\nCAT\t3\t3\nTHE\t3\t3')" ] ||
    fail "folder: rows $(cat "$tmp/stdout")"

# ---- Names the list of texts does not take (an extension of more than three
# letters, other than html): each match skipped with why, one by one refused
# with it; the text reader's caches, in any letter case, passed over without
# a word.
ext=$tmp/ext
mkdir -p "$ext"
for name in a.vert b.conllu c.tagged d.text e.txt f.html e.txt.CVpreparsed f.txt.cvpreparsed g.txt.CVPreParsed; do
    printf 'the cat\n' >"$ext/$name"
done
long_ext="(an extension of more than three letters, not taken as a text: rename it to .txt)"
# mask#command#status#texts counted#what standard error holds, '|' between lines
cases=(
    "$ext/*#folder#3#2#skipped: $ext/a.vert $long_ext|skipped: $ext/b.conllu $long_ext|skipped: $ext/c.tagged $long_ext|skipped: $ext/d.text $long_ext"
    "$ext/*.vert#folder#3#0#skipped: $ext/a.vert $long_ext"
    "$ext/*.vert#folder-tree#3#0#skipped: $ext/a.vert $long_ext"
    "$ext/a.vert#file#1##not a text: $ext/a.vert $long_ext"
)
for case in "${cases[@]}"; do
    IFS='#' read -r what cmd want count said <<<"$case"
    run --quiet tool wordlist "$cmd" "$what" file-count
    expect "$cmd $what" "$want" ""
    IFS='|' read -ra lines <<<"$said"
    for line in "${lines[@]}"; do grep -qxF -- "$line" "$tmp/stderr" || fail "$cmd $what: no line '$line': $(cat "$tmp/stderr")"; done
    [ "$(grep -c . "$tmp/stderr")" -eq $((${#lines[@]} + (want == 1))) ] || fail "$cmd $what: more said: $(cat "$tmp/stderr")"
    [ "$(cat "$tmp/stdout")" = "$count" ] || fail "$cmd $what: $(cat "$tmp/stdout") texts, not $count"
done

# ---- A tree: a link to a folder above the chosen one is not followed, and
# says so; a link back to the chosen folder or to a folder inside the tree
# adds nothing twice and leaves nothing out.
tree=$tmp/outside/tree
mkdir -p "$tree/sub" "$tmp/outside/other"
printf 'the cat\n' >"$tree/top.txt"
printf 'the cat\n' >"$tree/sub/inner.txt"
printf 'the dog\n' >"$tmp/outside/other/far.txt"
ln -s ../.. "$tree/sub/up2"
ln -s .. "$tree/sub/up1"
ln -s . "$tree/self"
ln -s sub "$tree/zagain"
run --quiet tool wordlist folder-tree "$tree/*.txt" file-count
expect "folder-tree" 3 "skipped: $tree/sub/up2 (a link to a folder that holds it)"
[ "$(cat "$tmp/stderr")" = "skipped: $tree/sub/up2 (a link to a folder that holds it)" ] ||
    fail "folder-tree: more said than the link out of the tree: $(cat "$tmp/stderr")"
[ "$(cat "$tmp/stdout")" = 2 ] || fail "folder-tree: $(cat "$tmp/stdout") texts: $(cat "$tmp/stderr")"
rm "$tree/sub/up2"
run --quiet tool wordlist folder-tree "$tree/*.txt" file-count
expect "folder-tree, links back to the start" 0 ""
[ -z "$(cat "$tmp/stderr")" ] || fail "folder-tree, links back to the start: $(cat "$tmp/stderr")"
[ "$(cat "$tmp/stdout")" = 2 ] || fail "folder-tree, links back to the start: $(cat "$tmp/stdout") texts"

# A folder whose name is not UTF-8: its texts cannot be named, so it is skipped.
mkdir "$tree/$(printf 'odd\xfe')"
printf 'the cat\n' >"$tree/$(printf 'odd\xfe')/lost.txt"
run --quiet tool wordlist folder-tree "$tree/*.txt" file-count
expect "folder-tree, folder name" 3 "skipped: $tree/odd$(printf '\xef\xbf\xbd') (a folder name that is not UTF-8)"

# ---- Paths longer than the 260 characters a text's name is given back in:
# masks and texts are taken whole, `files` says which name it cuts, a per-text
# folder is taken whole.
seg=$(printf 'd%.0s' $(seq 60))
deep=$tmp/long/$seg/$seg/$seg/$seg/$seg
mkdir -p "$deep"
printf 'the far cat\n' >"$deep/far.txt"
printf 'the near cat\n' >"$tmp/long/near.txt"
cut=$deep/far.txt
cut=${cut:0:260}
cut_said="text 2: the name is cut at 260 characters (the library reads the text by its whole name)"
# command#mask#texts counted
cases=("folder#$deep/*.txt#1" "folder-tree#$tmp/long/*.txt#2")
for case in "${cases[@]}"; do
    IFS='#' read -r cmd mask count <<<"$case"
    run --quiet tool wordlist "$cmd" "$mask" file-count wordlist words all alpha
    expect "long $cmd" 0 ""
    [ -z "$(cat "$tmp/stderr")" ] || fail "long $cmd: $(cat "$tmp/stderr")"
    grep -qxF "$count" "$tmp/stdout" && grep -qxF "$(printf 'FAR\t1\t1')" "$tmp/stdout" ||
        fail "long $cmd: $(cat "$tmp/stdout")"
done
run --quiet tool wordlist folder-tree "$tmp/long/*.txt" files
expect "long files" 0 ""
[ "$(cat "$tmp/stdout")" = "$(printf '%s\n%s' "$tmp/long/near.txt" "$cut")" ] || fail "long files: $(cat "$tmp/stdout")"
[ "$(cat "$tmp/stderr")" = "$cut_said" ] || fail "long files: $(cat "$tmp/stderr")"
# A text refused beside it: the texts are chosen again by name, the cut one
# by its whole name.
printf 'PK\003\004zip' >"$tmp/long/packed.txt"
run --quiet tool wordlist folder-tree "$tmp/long/*.txt" file-count wordlist words all alpha
expect "long text beside a refused one" 3 "skipped: $tmp/long/packed.txt (a zip archive"
[ "$(grep -c . "$tmp/stderr")" -eq 1 ] || fail "long text beside a refused one: $(cat "$tmp/stderr")"
grep -qxF 2 "$tmp/stdout" && grep -qxF "$(printf 'FAR\t1\t1')" "$tmp/stdout" ||
    fail "long text beside a refused one: $(cat "$tmp/stdout")"
rm "$tmp/long/packed.txt"
# A text under a long path is looked at by its whole name, as any other: a
# binary file is refused, the text whose name is cut as its own is counted.
cp /bin/ls "$deep/bin.txt"
# command#mask#rows
cases=(
    "folder#$deep/*.txt#1|CAT 1 1|FAR 1 1|THE 1 1"
    "folder-tree#$tmp/long/*.txt#2|CAT 2 2|FAR 1 1|NEAR 1 1|THE 2 2"
)
for case in "${cases[@]}"; do
    IFS='#' read -r cmd mask rows <<<"$case"
    run --quiet tool wordlist "$cmd" "$mask" file-count wordlist words all alpha
    expect "long binary, $cmd" 3 "skipped: $deep/bin.txt (NUL bytes in an 8-bit reading: a binary file)"
    [ "$(grep -c . "$tmp/stderr")" -eq 1 ] || fail "long binary, $cmd: $(cat "$tmp/stderr")"
    [ "$(tr '\t' ' ' <"$tmp/stdout" | paste -sd'|')" = "$rows" ] || fail "long binary, $cmd: $(cat "$tmp/stdout")"
done
rm "$deep/bin.txt"
run --quiet tool wordlist file "$tmp/long/near.txt" wordlist-per-text "$deep/lists" no
expect "long per-text folder" 0 "folder made: $deep/lists"
[ -s "$deep/lists/near.lst" ] || fail "long per-text folder: no $deep/lists/near.lst: $(cat "$tmp/stderr")"
# More texts under one cut name than a fixed table would hold, a file the
# library leaves out among them, and texts cut inside their own names, many
# in one folder: each text is taken by its whole name.
shared=$(printf 'd%.0s' $(seq 150))/$(printf 'e%.0s' $(seq 150))
for n in 65 100; do
    mkdir -p "$tmp/many$n/$shared"
    for k in $(seq -w "$n"); do printf 'cat %s\n' "$k" >"$tmp/many$n/$shared/t$k.txt"; done
done
printf 'the cat\n' >"$tmp/many100/$shared/z.vert"
own=$tmp/own/$(printf 'o%.0s' $(seq $((240 - ${#tmp} - 5))))
mkdir -p "$own"
pad=$(printf 'x%.0s' $(seq 40))
for k in $(seq -w 70); do printf 'cat %s\n' "$k" >"$own/t${k}_$pad.txt"; done
# Links among them: to a text, taken; to nothing, left out with why.
ln -s "t01_$pad.txt" "$own/t71_$pad.txt"
ln -s none "$own/t72_$pad.txt"
# mask#texts#status#what standard error holds
cases=(
    "$tmp/many65/$shared/*.txt#65#0#"
    "$tmp/many100/$shared/*#100#3#skipped: $tmp/many100/$shared/z.vert $long_ext"
    "$own/*.txt#71#3#skipped: $own/t72_$pad.txt (a link to nothing)"
)
for case in "${cases[@]}"; do
    IFS='#' read -r mask n want said <<<"$case"
    run --quiet tool wordlist folder "$mask" file-count wordlist words 1 freq
    expect "$n long texts, ${mask: -5}" "$want" ""
    [ "$(cat "$tmp/stderr")" = "$said" ] || fail "$n long texts, ${mask: -5}: $(head -c 2000 "$tmp/stderr")"
    [ "$(cat "$tmp/stdout")" = "$(printf '%s\nCAT\t%s\t%s' "$n" "$n" "$n")" ] ||
        fail "$n long texts, ${mask: -5}: $(cat "$tmp/stdout")"
done

# ---- A file of the kernel's states a page and holds a word: it is counted,
# not taken for a text that changed while it was read.
kernel_file=/sys/class/net/lo/operstate
word=$(cat "$kernel_file" 2>/dev/null)
if [[ "$word" =~ ^[a-z]+$ ]] && [ "$(stat -c %s "$kernel_file")" -gt "${#word}" ]; then
    run --quiet tool wordlist file "$kernel_file" wordlist words all alpha
    expect "kernel file" 0 ""
    [ "$(cat "$tmp/stdout")" = "$(printf '%s\t1\t1' "${word^^}")" ] || fail "kernel file: $(cat "$tmp/stdout") $(cat "$tmp/stderr")"
else
    echo "no $kernel_file stating more than the word it holds: the kernel's file is not tried"
fi

exit $((failures > 0))
