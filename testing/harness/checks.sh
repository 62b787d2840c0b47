# Sourced by the test scripts: counts their checks and closes with the count.
#   check DESCRIPTION COMMAND...   runs COMMAND: passed, or failed, saying DESCRIPTION
#   lacks GREP-ARGUMENTS...        succeeds where grep -q finds nothing
#   summary NAME                   prints "NAME: P passed, F failed"; fails if any failed
passed=0 failed=0
check() {
  check_description=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "failed: $check_description"
  fi
}
lacks() { ! grep -q "$@"; }
summary() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" = 0 ]
}
