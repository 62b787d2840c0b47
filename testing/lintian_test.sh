#!/usr/bin/env bash
# Makes the Debian package from a build tree and checks it with lintian: no error may be
# reported, nor any of the warnings the package was once cleaned of.
# Usage: lintian_test.sh BUILD_DIR fortified|unfortified   (whether the build fortifies libc calls)
set -u
build=$1 fortify=$2
. "$(dirname "$0")/make_package.sh"
# Warnings fixed once, kept fixed (the hardening tags are only informational in lintian):
# description lines that fit a terminal, hardened binaries, manual pages that render.
fixed='extended-description-line-too-long|hardening-no-(relro|bindnow|pie|stackprotector)'
fixed+='|binary-without-manpage|manpage-has-errors-from-man|manpage-has-bad-whatis-entry'
[ "$fortify" = fortified ] && fixed+='|hardening-no-fortify-functions'
# Status 2 only says that an error was found, which the report below shows.
report=$(lintian --display-info --tag-display-limit 0 "$deb" 2>&1)
status=$?
if [ "$status" != 0 ] && [ "$status" != 2 ]; then
  echo "lintian could not check the package (status $status):"; echo "$report"; exit 1
fi
found=$(grep -E "^E: |^[WI]: [^ ]+ ($fixed)( |$)" <<<"$report")
if [ -n "$found" ]; then
  echo "lintian found:"; echo "$found"
  echo "lintian: 0 passed, 1 failed"; exit 1
fi
echo "$report" | grep -E '^[EWI]: ' | sed 's/^/accepted: /'
echo "lintian: 1 passed, 0 failed"
