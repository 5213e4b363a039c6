# shellcheck shell=sh
# Shared by the shell tests that run Mirvel's programs as a user would.
# Sourcing it gives a scratch directory $work (also TMPDIR, removed at exit,
# even where a case took away its write permission), no MIRVEL_DRIVE from
# the caller, and checks that count failures instead of stopping at the
# first one.  A script ends with `finish`.

absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }

work=$(mktemp -d) || exit 1
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
export TMPDIR="$work"
unset MIRVEL_DRIVE
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect STATUS COMMAND...: runs the command, output to $work/out and $work/err.
expect() {
    want=$1; shift
    "$@" >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq "$want" ] || fail "exit $got, wanted $want: $* ($(cat "$work/err"))"
}
stderr_has() { grep -qF -- "$1" "$work/err" || fail "stderr lacks '$1'"; }
stderr_lacks() { ! grep -qF -- "$1" "$work/err" || fail "stderr has '$1'"; }
stdout_has() { grep -qF -- "$1" "$work/out" || fail "stdout lacks '$1'"; }
stdout_is() { [ "$(cat "$work/out")" = "$1" ] || fail "stdout is '$(cat "$work/out")', wanted '$1'"; }
same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }
absent() { [ ! -e "$1" ] || fail "$1 should not exist"; }

# Exits with the scripts' verdict: 1 when any case failed.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures case(s) failed"
        exit 1
    fi
    echo "all cases passed"
    exit 0
}
