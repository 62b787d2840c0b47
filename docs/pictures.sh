#!/bin/sh
# The README's pictures: plomet's own finished scene for the point (1.3, 2.7), without a
# display, as a PNG and as an SVG. `make docs` writes them here; the docs test makes them again
# in a folder of its own and compares.
# Usage: pictures.sh PLOMET FOLDER   (writes FOLDER/plomet.png and FOLDER/plomet.svg)
set -eu
plomet=$1 folder=$2
printf '1.3 2.7\n1234567' | env LC_ALL=C SDL_VIDEODRIVER=dummy "$plomet" --png "$folder/plomet.png" \
  --svg "$folder/plomet.svg" > /dev/null
