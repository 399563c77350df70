# Sourced by the host tests, after $host (the program) is set; run() needs
# $tmp and $home (a home folder of the test's own), which make_home makes.

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# Runs the host with the test's home: standard output and error in
# $tmp/stdout and $tmp/stderr, the exit status in $status and as the result.
run() {
    HOME=$home XDG_DOCUMENTS_DIR=$home/Documents XDG_CONFIG_HOME=$home/.config "$host" "$@" \
        >"$tmp/stdout" 2>"$tmp/stderr"
    status=$?
    return $status
}

# A private folder $tmp, removed at exit, holding a home folder $home whose
# settings file is empty (every setting its default), and the folders
# $texts and $tmp/out.
make_home() {
    tmp=$(mktemp -d)
    # shellcheck disable=SC2064
    trap "chmod -R u+w '$tmp'; rm -rf '$tmp'" EXIT
    home=$tmp/home texts=$tmp/texts
    mkdir -p "$home/Documents/corv7" "$home/settings" "$texts" "$tmp/out"
    printf '[Settings]\r\nfolder=%s/settings\r\n' "$home" >"$home/Documents/corv7/settings_folder.txt"
    : >"$home/settings/Corvane7.ini"
}

# expect <what> <status> [<text standard error holds>] (after a run)
expect() {
    [ "$status" -eq "$2" ] || fail "$1: status $status, not $2: $(head -c 2000 "$tmp/stderr")"
    [ -z "$3" ] || grep -qF -- "$3" "$tmp/stderr" || fail "$1: standard error lacks '$3': $(head -c 2000 "$tmp/stderr")"
}
