#!/usr/bin/env bash
# Choosing the texts of a folder: every text a mask matches and the run
# leaves out is named with why (status 3), a folder tree never leaves the
# tree through a link to a folder holding it, and long paths are refused:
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

# ---- A tree: a link to the chosen folder or a folder above it is not
# followed, and says so; a link to a folder inside the tree adds nothing twice.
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
for link in "$tree/sub/up2" "$tree/sub/up1" "$tree/self"; do
    expect "folder-tree" 3 "skipped: $link (a link to a folder that holds it)"
done
[ "$(cat "$tmp/stdout")" = 2 ] || fail "folder-tree: $(cat "$tmp/stdout") texts: $(cat "$tmp/stderr")"

# A folder whose name is not UTF-8: its texts cannot be named, so it is skipped.
mkdir "$tree/$(printf 'odd\xfe')"
printf 'the cat\n' >"$tree/$(printf 'odd\xfe')/lost.txt"
run --quiet tool wordlist folder-tree "$tree/*.txt" file-count
expect "folder-tree, folder name" 3 "skipped: $tree/odd$(printf '\xef\xbf\xbd') (a folder name that is not UTF-8)"

# ---- Paths longer than the 260 characters a text's name is given back in:
# a mask is refused, a text found deeper is skipped, a per-text folder is
# taken whole.
seg=$(printf 'd%.0s' $(seq 60))
deep=$tmp/long/$seg/$seg/$seg/$seg/$seg
mkdir -p "$deep"
printf 'the far cat\n' >"$deep/far.txt"
printf 'the near cat\n' >"$tmp/long/near.txt"
run --quiet tool wordlist folder "$deep/*.txt" file-count
expect "long mask" 1 "path longer than 260 characters: $deep/*.txt"
grep -qF "no texts matched" "$tmp/stderr" && fail "long mask: $(cat "$tmp/stderr")"
run --quiet tool wordlist folder-tree "$tmp/long/*.txt" file-count
expect "long text in a tree" 3 "skipped: $deep/far.txt (path longer than 260 characters)"
[ "$(cat "$tmp/stdout")" = 1 ] || fail "long text in a tree: $(cat "$tmp/stdout") texts"
run --quiet tool wordlist file "$tmp/long/near.txt" wordlist-per-text "$deep/lists" no
expect "long per-text folder" 0 "folder made: $deep/lists"
[ -s "$deep/lists/near.lst" ] || fail "long per-text folder: no $deep/lists/near.lst: $(cat "$tmp/stderr")"

exit $((failures > 0))
