#!/usr/bin/env bash
# A manual page's example session, as man shows it in a UTF-8 locale, against the program run
# at a terminal (tmux) with the same point: line for line, empty lines included. A line "..."
# of the page stands for any lines of the program's; the program's screen starts at the line
# after "$ PROGRAM", since it clears the screen first. plomet runs without a display.
# Usage: example_test.sh PAGE PROGRAM
set -u
. "$(dirname "$0")/../testing/harness/checks.sh"
page=$1 program=$2
name=$(basename "$program")
work=$(mktemp -d)
socket="example-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT

# The session as man shows it: the lines after "$ PROGRAM" that are indented as that line is,
# or empty, without the indent; a line of no-break spaces shows as empty. Trailing empty lines
# are dropped (the page's and the screen's alike).
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | sed 's/\xc2\xa0/ /g; s/ *$//' | awk -v start="\$ $name" '
  !indent && $0 ~ /^ +\$ / && substr($0, match($0, /[^ ]/)) == start { indent = RSTART - 1; next }
  !indent { next }
  $0 == "" { print ""; next }
  substr($0, 1, indent) !~ /[^ ]/ { print substr($0, indent + 1); next }
  { exit }' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' > "$work/page"
[ -s "$work/page" ] || { echo "no session \"\$ $name\" in the examples of $page"; exit 1; }
point_x=$(sed -n 's/^x=//p' "$work/page")
point_y=$(sed -n 's/^y=//p' "$work/page")

# The program's screen matches the page: every line, in order, with "..." skipping lines.
matches() {
  awk 'NR == FNR { page[++n] = $0; next } { screen[++m] = $0 }
    END {
      while (m > 0 && screen[m] == "") --m
      j = 1
      for (i = 1; i <= n; ++i) {
        if (page[i] == "...") { while (j <= m && screen[j] != page[i + 1]) ++j; continue }
        if (j > m || screen[j] != page[i]) exit 1
        ++j
      }
      exit j <= m
    }' "$work/page" "$work/screen"
}
screen() { tm capture-pane -p -t t > "$work/screen"; }
# Waits until the screen has a line that is $1 (at most 10 s).
wait_line() {
  for _ in $(seq 200); do
    screen
    grep -qx -- "$1" "$work/screen" && return 0
    sleep 0.05
  done
  echo "not seen: $1"; cat "$work/screen"; exit 1
}

tm new-session -d -s t -x 100 -y 60 \
  "env -i PATH=$PATH TERM=xterm LC_ALL=C.UTF-8 SDL_VIDEODRIVER=dummy $program"
wait_line 'x='
tm send-keys -t t "$point_x" Enter
wait_line "x=$point_x"
wait_line 'y='
tm send-keys -t t "$point_y" Enter
# The screen comes to match the page within 10 s; the difference is shown when it does not.
shows_the_example() {
  for _ in $(seq 200); do
    screen
    matches && return 0
    sleep 0.05
  done
  diff "$work/page" "$work/screen"
  return 1
}
check "the example in $(basename "$page") is what $name shows" shows_the_example
summary "the example of $(basename "$page")"
