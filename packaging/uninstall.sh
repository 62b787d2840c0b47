#!/bin/sh
# Removes from PREFIX what `cmake --install BUILD --prefix PREFIX` puts there: the build's
# install rules are run into a scratch folder, and each file found there is removed from the
# same place, as is the project's own documentation folder once it is empty. Folders that
# other programs share (bin, share/man/man1) stay.
# Usage: uninstall.sh BUILD PREFIX
set -eu
build=$1 prefix=$2
case $prefix in
  /*) ;;
  *) prefix=$(pwd)/$prefix ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR=$work/stage cmake --install "$build" --prefix "$prefix" > "$work/log" 2>&1 ||
  { cat "$work/log"; exit 1; }
(cd "$work/stage" && find . ! -type d) | sort > "$work/files"
removed=0
while IFS= read -r staged; do
  file=${staged#.}
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f "$file"
    echo "removed $file"
    removed=$((removed + 1))
  fi
done < "$work/files"
docdir=$(cd "$work/stage" && find . -type d -path '*/share/doc/quindle')
[ -z "$docdir" ] || [ ! -d "${docdir#.}" ] || rmdir "${docdir#.}" 2>/dev/null || true
[ "$removed" -gt 0 ] || echo "nothing of quindle's was installed in $prefix"
