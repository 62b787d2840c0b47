#!/bin/sh
# Installs the build into PREFIX (`cmake --install BUILD --prefix PREFIX --strip`) and notes
# which folders the install made, so that uninstall.sh removes those again once they are
# empty, and no folder that was there before: the folders of the install, from PREFIX itself
# down, that do not exist yet, each on a line of PREFIX/share/doc/quindle/made-folders (kept
# from an earlier install into the same PREFIX).
# Usage: install.sh BUILD PREFIX
. "$(dirname "$0")/stage.sh"
# The folders of the install, and the folders above PREFIX that do not exist.
(cd "$work/stage" && find . -type d) | sed 's/^\.//' | grep . > "$work/folders"
above=$prefix
while above=$(dirname "$above") && [ "$above" != / ] && [ ! -d "$above" ]; do
  echo "$above" >> "$work/folders"
done
while IFS= read -r folder; do
  [ -d "$folder" ] || echo "$folder"
done < "$work/folders" > "$work/made"
cmake --install "$build" --prefix "$prefix" --strip
cat "$work/made" >> "$docdir/made-folders"
