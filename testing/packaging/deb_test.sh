#!/usr/bin/env bash
# Makes the Debian package from a build tree, installs it into a scratch root, checks what it
# contains and what it depends on, and runs the installed quindle once.
# Usage: deb_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1 source=$2
. "$(dirname "$0")/make_package.sh"
dpkg-deb -x "$deb" "$work/root"
. "$(dirname "$0")/../harness/checks.sh"
doc=usr/share/doc/quindle
for f in usr/bin/quindle usr/bin/plomet usr/share/man/man1/quindle.1.gz usr/share/man/man1/plomet.1.gz \
         $doc/copyright $doc/changelog.Debian.gz; do
  check "missing from the package: $f" [ -e "$work/root/$f" ]
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libsdl2-2.0-0 libwayland-client0 libxkbcommon0 libdecor-0-0; do
  check "no dependency on $d: $depends" grep -q "$d" <<<"$depends"
done
# The decorations of the window on a compositor that leaves them to its clients.
recommends=$(dpkg-deb -f "$deb" Recommends)
check "does not recommend libdecor-0-plugin-1-cairo: $recommends" grep -q libdecor-0-plugin-1-cairo <<<"$recommends"
for p in quindle plomet; do
  zcat "$work/root/usr/share/man/man1/$p.1.gz" > "$work/$p.1" || true
  check "the packaged manual page of $p is not man/$p.1" cmp -s "$work/$p.1" "$source/man/$p.1"
done
version=$(dpkg-deb -f "$deb" Version)
logged=$(zcat "$work/root/$doc/changelog.Debian.gz" | dpkg-parsechangelog -l - -S Version) || logged="(none)"
check "the package is $version, its changelog's last entry $logged" [ "$version" = "$logged" ]
# The License field's text, unfolded, is LICENSE from the line after the copyright notice on.
sed -n '/^License: Expat/,/^$/p' "$work/root/$doc/copyright" | sed '/^$/d' | tail -n +2 | sed 's/^ //; s/^\.$//' > "$work/terms"
sed '1,/^Copyright (c)/d' "$source/LICENSE" | sed '1{/^$/d}' > "$work/licence_terms"
check "the copyright file does not carry LICENSE's terms: $(diff "$work/licence_terms" "$work/terms")" \
  cmp -s "$work/licence_terms" "$work/terms"
out=$(printf '1.3 2.7\n' | LC_ALL=C.UTF-8 "$work/root/usr/bin/quindle")
check "the installed quindle wrote no exact value 56.000202: $out" grep -qx 'Ytochn=56.000202' <<<"$out"
check "the installed quindle wrote no result for K = 10: $out" grep -qx 'kol_razb=10   y~56.000202' <<<"$out"
summary "debian package"
