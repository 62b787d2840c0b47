#!/bin/sh
# Removes from PREFIX what `make install` (install.sh) put there: the build's install rules are
# run into a scratch folder, and each file found there is removed from the same place; then
# the folders that the install noted as made by it (made-folders, in the project's own
# documentation folder) are removed where they are empty, and that documentation folder too.
# Folders that were there before the install (bin, share/man/man1 of /usr/local) stay.
# Usage: uninstall.sh BUILD PREFIX
. "$(dirname "$0")/stage.sh"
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
made=
if [ -f "$docdir/made-folders" ]; then
  made=$(sort -r "$docdir/made-folders")
  rm -f "$docdir/made-folders"
fi
[ ! -d "$docdir" ] || rmdir "$docdir" 2>/dev/null || true
printf '%s\n' "$made" | while IFS= read -r folder; do
  [ -z "$folder" ] || [ ! -d "$folder" ] || rmdir "$folder" 2>/dev/null || true
done
[ "$removed" -gt 0 ] || echo "nothing of quindle's was installed in $prefix"
