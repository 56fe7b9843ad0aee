# Shared by the tests of the structure checkers: a scratch directory removed at the end, and each
# case the checker ($checker, set before this is sourced) run on a small tree, its exit code and a
# text of its output compared with what the case expects.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failures=0

# expect_checker NAME TREE STATUS TEXT: the checker run on TREE ends with STATUS and its output
# holds TEXT. Prints "ok: NAME", or "FAIL: NAME" with what it got.
expect_checker() {
  local name=$1 tree=$2 expected=$3 text=$4 output status
  output=$(bash "$checker" "$tree" 2>&1)
  status=$?
  if [ "$status" -ne "$expected" ] || ! grep -qF -- "$text" <<<"$output"; then
    echo "FAIL: $name (exit $status, expected $expected; wanted \"$text\")"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok: $name"
    passed=$((passed + 1))
  fi
}

# The counts of the cases; the test's exit status is 0 when none failed.
end_checker_test() {
  echo "$passed passed, $failures failed"
  [ "$failures" -eq 0 ]
}
