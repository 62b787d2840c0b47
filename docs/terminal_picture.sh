#!/bin/sh
# The README's picture of plomet --terminal: the finished scene for the point (1.3, 2.7) in a
# real terminal on a private X server, as a screenshot. In xterm as a VT340, which shows sixel
# graphics (sixel), or in a plain xterm of 80 x 24, which shows none: character cells (cells).
# The keys are real key events (xterm ignores sent ones).
# Usage: terminal_picture.sh PLOMET OUT.png [sixel|cells]
set -eu
plomet=$1 out=$2 kind=${3:-sixel}
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# A free display, said by the server itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
DISPLAY=:$(cat "$work/display")
export DISPLAY
case $kind in
  sixel) terminal="-ti vt340 -geometry 110x40" ;;
  cells) terminal="-geometry 80x24 -fa DejaVuSansMono -fs 9" ;;
  *) echo "terminal_picture.sh: no kind $kind"; exit 2 ;;
esac
# The shell's prompt after the run, where the cursor waits below the picture.
# shellcheck disable=SC2086
xterm $terminal -T plomet-terminal -e sh -c "LC_ALL=C.UTF-8 '$plomet' --terminal; printf '$ '; touch '$work/done'; sleep 60" \
  2> /dev/null &
window=$(xdotool search --sync --name plomet-terminal | head -1)
xdotool windowfocus --sync "$window"
xdotool type --delay 20 "1.3
2.7
"
xdotool type --delay 100 abcdefg
for _ in $(seq 100); do [ -e "$work/done" ] && break; sleep 0.05; done
sleep 0.3
import -window "$window" "$out"
