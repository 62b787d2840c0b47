#!/bin/sh
# Installs the build into PREFIX (`cmake --install BUILD --prefix PREFIX --strip`) and notes
# which folders the install made, so that uninstall.sh removes those again once they are
# empty, and no folder that was there before: the folders of the install, from PREFIX itself
# down, that do not exist yet, each on a line of PREFIX/share/doc/quindle/made-folders (kept
# from an earlier install into the same PREFIX).
# Usage: install.sh BUILD PREFIX
set -eu
build=$1 prefix=$2
case $prefix in
  /*) ;;
  *) prefix=$(pwd)/$prefix ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The folders of the install, as a staged copy of it has them, and the folders above PREFIX
# that do not exist.
DESTDIR=$work/stage cmake --install "$build" --prefix "$prefix" > "$work/log" 2>&1 ||
  { cat "$work/log"; exit 1; }
(cd "$work/stage" && find . -type d) | sed 's/^\.//' | grep . > "$work/folders"
above=$prefix
while above=$(dirname "$above") && [ "$above" != / ] && [ ! -d "$above" ]; do
  echo "$above" >> "$work/folders"
done
while IFS= read -r folder; do
  [ -d "$folder" ] || echo "$folder"
done < "$work/folders" > "$work/made"
cmake --install "$build" --prefix "$prefix" --strip
record=$(cd "$work/stage" && find . -type d -path '*/share/doc/quindle' | sed 's/^\.//')/made-folders
cat "$work/made" >> "$record"
