#!/usr/bin/env bash
# Makes the Debian package from a build tree, installs it into a scratch root, checks what it
# contains and what it depends on, and runs the installed quindle once.
# Usage: deb_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1 source=$2
. "$(dirname "$0")/make_package.sh"
dpkg-deb -x "$deb" "$work/root"
fail=0
doc=usr/share/doc/quindle
for f in usr/bin/quindle usr/bin/plomet usr/share/man/man1/quindle.1.gz usr/share/man/man1/plomet.1.gz \
         $doc/copyright $doc/changelog.Debian.gz; do
  [ -e "$work/root/$f" ] || { echo "missing from the package: $f"; fail=1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libsdl2-2.0-0 console-setup-linux libwayland-client0 libxkbcommon0 libdecor-0-0; do
  grep -q "$d" <<<"$depends" || { echo "no dependency on $d: $depends"; fail=1; }
done
# The decorations of the window on a compositor that leaves them to its clients.
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q libdecor-0-plugin-1-cairo <<<"$recommends" || { echo "does not recommend libdecor-0-plugin-1-cairo: $recommends"; fail=1; }
for p in quindle plomet; do
  zcat "$work/root/usr/share/man/man1/$p.1.gz" | cmp -s - "$source/man/$p.1" ||
    { echo "the packaged manual page of $p is not man/$p.1"; fail=1; }
done
version=$(dpkg-deb -f "$deb" Version)
logged=$(zcat "$work/root/$doc/changelog.Debian.gz" | dpkg-parsechangelog -l - -S Version) || logged="(none)"
[ "$version" = "$logged" ] || { echo "the package is $version, its changelog's last entry $logged"; fail=1; }
# The License field's text, unfolded, is LICENSE from the line after the copyright notice on.
sed -n '/^License:/,$p' "$work/root/$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' > "$work/terms"
sed '1,/^Copyright (c)/d' "$source/LICENSE" | sed '1{/^$/d}' | diff - "$work/terms" > "$work/terms.diff" ||
  { echo "the copyright file does not carry LICENSE's terms:"; cat "$work/terms.diff"; fail=1; }
out=$(printf '1.3 2.7\n' | LC_ALL=C.UTF-8 "$work/root/usr/bin/quindle")
grep -q '^Ytochn=56.000202$' <<<"$out" && grep -q '^kol_razb=10   y~56.000202$' <<<"$out" ||
  { echo "the installed quindle wrote:"; echo "$out"; fail=1; }
[ "$fail" = 0 ] || exit 1
echo "debian package: 1 passed, 0 failed"
