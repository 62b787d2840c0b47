#!/usr/bin/env bash
# make install's step into a scratch prefix that already holds another program's files, then
# make uninstall's: every file installed is gone, the project's documentation folder too, and
# the other program's files and the shared folders stay.
# Usage: uninstall_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
. "$source/testing/harness/checks.sh"
files() { (cd "$prefix" && find . ! -type d | sort); }

mkdir -p "$prefix/bin" "$prefix/share/man/man1"
echo other > "$prefix/bin/other"
echo other > "$prefix/share/man/man1/other.1.gz"
cmake --install "$build" --prefix "$prefix" --strip > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
for f in bin/quindle bin/plomet share/man/man1/quindle.1.gz share/man/man1/plomet.1.gz \
         share/doc/quindle/copyright share/doc/quindle/changelog.Debian.gz; do
  check "installed: $f" [ -f "$prefix/$f" ]
done
sh "$source/packaging/uninstall.sh" "$build" "$prefix" > "$work/uninstall.log" 2>&1
check "uninstall ends with status 0" [ $? = 0 ]
check "only the other program's files are left" \
  [ "$(files)" = "$(printf '%s\n' ./bin/other ./share/man/man1/other.1.gz)" ]
check "the documentation folder is gone" [ ! -e "$prefix/share/doc/quindle" ]
check "the shared folders stay" test -d "$prefix/bin" -a -d "$prefix/share/man/man1"
sh "$source/packaging/uninstall.sh" "$build" "$prefix" > "$work/again.log" 2>&1
check "uninstalling again says there is nothing to remove" grep -q 'nothing of quindle' "$work/again.log"
[ "$failed" = 0 ] || cat "$work/uninstall.log"
summary "install and uninstall"
