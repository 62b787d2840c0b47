#!/usr/bin/env bash
# make install's steps (install.sh) into scratch prefixes, then make uninstall's
# (uninstall.sh): every file installed is gone, and so is every folder the install made, while
# another program's files and the folders that were there before, empty or not, stay.
# Usage: uninstall_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$source/testing/harness/checks.sh"
listing() { (cd "$1" && find . | sort); }
install() { sh "$source/packaging/install.sh" "$build" "$1" > "$work/install.log" 2>&1 || cat "$work/install.log"; }
uninstall() { sh "$source/packaging/uninstall.sh" "$build" "$1" > "$work/uninstall.log" 2>&1; }

# A prefix that holds another program's files, and an empty share/doc.
prefix=$work/shared
mkdir -p "$prefix/bin" "$prefix/share/man/man1" "$prefix/share/doc"
echo other > "$prefix/bin/other"
echo other > "$prefix/share/man/man1/other.1.gz"
before=$(listing "$prefix")
install "$prefix"
for f in bin/quindle bin/plomet share/man/man1/quindle.1.gz share/man/man1/plomet.1.gz \
         share/doc/quindle/copyright share/doc/quindle/changelog.Debian.gz; do
  check "installed: $f" [ -f "$prefix/$f" ]
done
uninstall "$prefix"
check "uninstall ends with status 0" [ $? = 0 ]
after=$(listing "$prefix")
check "what was there before is left, and nothing else: $(diff <(echo "$before") <(echo "$after"))" \
  [ "$before" = "$after" ]
uninstall "$prefix"
check "uninstalling again says there is nothing to remove" grep -q 'nothing of quindle' "$work/uninstall.log"

# A prefix two folders below one that exists, installed twice: all of it goes.
install "$work/new/quindle"
install "$work/new/quindle"
uninstall "$work/new/quindle"
check "the folders the install made are gone: $(cd "$work" && find new 2>/dev/null)" [ ! -e "$work/new" ]
check "the folder that was there stays" [ -d "$work" ]
[ "$failed" = 0 ] || cat "$work/uninstall.log"
summary "install and uninstall"
