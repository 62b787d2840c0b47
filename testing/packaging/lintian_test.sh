#!/usr/bin/env bash
# Makes the Debian package from a build tree and checks it with lintian: no error may be
# reported, nor any of the warnings the package was once cleaned of.
# Usage: lintian_test.sh BUILD_DIR fortified|unfortified   (whether the build fortifies libc calls)
set -u
build=$1 fortify=$2
. "$(dirname "$0")/make_package.sh"
. "$(dirname "$0")/../harness/checks.sh"
# Warnings fixed once, kept fixed (the hardening tags are only informational in lintian):
# description lines that fit a terminal, hardened binaries, manual pages that render.
fixed=(extended-description-line-too-long hardening-no-relro hardening-no-bindnow hardening-no-pie
       hardening-no-stackprotector binary-without-manpage manpage-has-errors-from-man
       manpage-has-bad-whatis-entry)
[ "$fortify" = fortified ] && fixed+=(hardening-no-fortify-functions)
# Status 2 only says that an error was found, which the report below shows.
# lintian leaves temporary files of its own behind: they go to the package's scratch folder.
report=$(TMPDIR="$work" lintian --display-info --tag-display-limit 0 "$deb" 2>&1)
status=$?
if [ "$status" != 0 ] && [ "$status" != 2 ]; then
  echo "$report"
  check "lintian could check the package (status $status)" false
  summary lintian
  exit 1
fi
# One check for the errors, and one for each of the warnings fixed once.
check "lintian found errors: $(grep '^E: ' <<<"$report")" lacks '^E: ' <<<"$report"
for tag in "${fixed[@]}"; do
  check "lintian found: $(grep -E "^[WI]: [^ ]+ $tag( |$)" <<<"$report")" \
    lacks -E "^[WI]: [^ ]+ $tag( |$)" <<<"$report"
done
[ "$failed" = 0 ] && grep -E '^[EWI]: ' <<<"$report" | sed 's/^/accepted: /'
summary lintian
