#!/usr/bin/env bash
# Renders each manual page with man, in an ASCII and in a UTF-8 locale: no warning may appear,
# every section a reader looks for must be there, and the footer must name the version.
# Usage: render_test.sh VERSION PAGE...
set -u
version=$1
shift
sections=(NAME SYNOPSIS DESCRIPTION OPTIONS OUTPUT "EXIT STATUS" ENVIRONMENT EXAMPLES "SEE ALSO")
err=$(mktemp)
trap 'rm -f "$err"' EXIT
passed=0 failed=0
for page in "$@"; do
  for locale in C C.UTF-8; do
    problems=""
    text=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>"$err")
    status=$?
    warnings=$(cat "$err")
    [ "$status" = 0 ] || problems+=" man ended with status $status;"
    [ -z "$warnings" ] || problems+=" warnings: $warnings;"
    for s in "${sections[@]}"; do
      grep -q "^$s\$" <<<"$text" || problems+=" no section $s;"
    done
    tail -1 <<<"$text" | grep -q "quindle $version " || problems+=" the footer does not name quindle $version;"
    if [ -z "$problems" ]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "$(basename "$page") in $locale:$problems"
    fi
  done
done
echo "manual pages: $passed passed, $failed failed"
[ "$failed" = 0 ]
