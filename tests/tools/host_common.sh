# Sourced by the host tests, after $host (the program), $tmp and $home (a
# home folder of the test's own) are set.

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
