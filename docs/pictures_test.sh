#!/bin/sh
# The pictures in docs/ are what `make docs` makes of today's plomet, byte for byte.
# Usage: pictures_test.sh PLOMET DOCS
set -u
plomet=$1 docs=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$docs/pictures.sh" "$plomet" "$work" || { echo "plomet could not make the pictures"; exit 1; }
status=0
for picture in plomet.png plomet.svg; do
  if ! cmp -s "$work/$picture" "$docs/$picture"; then
    made=$(wc -c < "$work/$picture") kept=$(wc -c < "$docs/$picture")
    echo "docs/$picture is not what plomet makes now: run make docs ($made bytes made, $kept in docs/)"
    status=1
  fi
done
exit $status
