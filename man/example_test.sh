#!/usr/bin/env bash
# Every example of a document, run as written, against what the document shows: the example
# blocks of a Markdown file (those fenced as ```console) or the EXAMPLES section of a manual
# page as man shows it in a UTF-8 locale. In a block, a line "$ COMMAND" (continued on the
# next line while it ends in "\") is a command, and the lines up to the next command are what
# it prints, line for line, empty lines included; a line "..." stands for any lines.
# - A command that is a program's name alone is a session at a terminal (tmux): the values of
#   the lines x= and y= are typed, and the screen must come to match; the program's screen
#   starts at the line after the command, since it clears the screen first. plomet runs there
#   without a display.
# - Any other command runs with sh in a scratch folder that the commands of one block share,
#   in the C.UTF-8 locale with nothing else of the caller's environment, its standard input
#   empty, and what it writes to standard output and standard error must be what is shown.
# The programs are found first on the PATH, by their names.
# Usage: example_test.sh FILE PROGRAM...
set -u
. "$(dirname "$0")/../testing/harness/checks.sh"
file=$1
shift
work=$(mktemp -d)
socket="$work/tmux"  # the server's socket in the scratch folder, gone with it
tm() { tmux -S "$socket" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/bin"
for program; do ln -s "$(cd "$(dirname "$program")" && pwd)/$(basename "$program")" "$work/bin/"; done
path=$work/bin:$PATH

# The blocks, each line of one prefixed with its block's number and a tab.
if [ "${file%.md}" != "$file" ]; then
  awk '/^```console$/ { ++n; inside = 1; next } /^```/ { inside = 0; next } inside { print n "\t" $0 }' "$file"
else
  # Lines at least as indented as a "$ " line that starts a block, or empty, belong to it.
  LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$file" 2>/dev/null | sed 's/\xc2\xa0/ /g; s/ *$//' | awk '
    /^EXAMPLES$/ { examples = 1; next }
    /^[A-Z]/ { examples = 0 }
    !examples { next }
    !indent && /^ +\$ / { indent = match($0, /[^ ]/) - 1; ++n }
    !indent { next }
    $0 == "" { print n "\t"; next }
    substr($0, 1, indent) !~ /[^ ]/ { print n "\t" substr($0, indent + 1); next }
    { indent = 0 }'
fi > "$work/blocks"
[ -s "$work/blocks" ] || { echo "no examples in $file"; exit 1; }

# The shown lines in $work/shown against $work/got: every line, in order, with "..." skipping
# lines; empty lines at the end of either do not count.
matches() {
  awk 'NR == FNR { shown[++n] = $0; next } { got[++m] = $0 }
    END {
      while (n > 0 && shown[n] == "") --n
      while (m > 0 && got[m] == "") --m
      j = 1
      for (i = 1; i <= n; ++i) {
        if (shown[i] == "...") { while (j <= m && got[j] != shown[i + 1]) ++j; continue }
        if (j > m || got[j] != shown[i]) exit 1
        ++j
      }
      exit j <= m
    }' "$work/shown" "$work/got"
}

# The session of $command at a terminal, its screen in $work/got.
session() {
  local point_x point_y
  point_x=$(sed -n 's/^x=//p' "$work/shown")
  point_y=$(sed -n 's/^y=//p' "$work/shown")
  tm kill-server 2>/dev/null
  tm new-session -d -s t -x 100 -y 60 \
    "env -i PATH=$path TERM=xterm LC_ALL=C.UTF-8 SDL_VIDEODRIVER=dummy $command"
  wait_line 'x=' || return 1
  tm send-keys -t t "$point_x" Enter
  wait_line "x=$point_x" || return 1
  wait_line 'y=' || return 1
  tm send-keys -t t "$point_y" Enter
  # The screen comes to match within 10 s.
  for _ in $(seq 200); do
    tm capture-pane -p -t t > "$work/got"
    matches && return 0
    sleep 0.05
  done
  return 1
}
# Waits until the screen has a line that is $1 (at most 10 s).
wait_line() {
  for _ in $(seq 200); do
    tm capture-pane -p -t t > "$work/got"
    grep -qx -- "$1" "$work/got" && return 0
    sleep 0.05
  done
  return 1
}
# $command run with sh in the block's folder, its output in $work/got.
run() {
  (cd "$work/block" && env -i PATH="$path" LC_ALL=C.UTF-8 HOME="$work/block" sh -c "$command" \
     < /dev/null > "$work/got" 2>&1)
}
# Runs $command and checks it against $work/shown.
try() {
  if [ -x "$work/bin/$command" ]; then session; else run; fi
  matches
  local status=$?
  check "$(basename "$file"): \$ $command" [ "$status" = 0 ]
  [ "$status" = 0 ] || diff "$work/shown" "$work/got"
}

blocks=$(cut -f1 "$work/blocks" | sort -un)
for block in $blocks; do
  rm -rf "$work/block"
  mkdir "$work/block"
  command= continued=
  : > "$work/shown"
  while IFS= read -r line; do
    if [ -n "$continued" ]; then
      command="$command
$line"
    elif [ "${line#\$ }" != "$line" ]; then
      [ -z "$command" ] || try
      command=${line#\$ }
      : > "$work/shown"
    else
      printf '%s\n' "$line" >> "$work/shown"
    fi
    [ "${line%\\}" != "$line" ] && continued=1 || continued=
  done < <(awk -F '\t' -v n="$block" '$1 == n { sub(/^[^\t]*\t/, ""); print }' "$work/blocks")
  [ -z "$command" ] || try
done
summary "the examples of $(basename "$file")"
