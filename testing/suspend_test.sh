#!/usr/bin/env bash
# Ctrl-Z at a key wait, as a person does it in an interactive shell: the shell gets its terminal
# settings back while the program is stopped, and after `fg` the program waits for its keys in
# key mode again, and ends with the settings as they were before it started.
# Usage: suspend_test.sh PROGRAM KEYS   (KEYS: how many key presses end the program)
set -u
program=$1 keys=$2
work=$(mktemp -d)
socket="suspend-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tm kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# Waits until the pane shows a line matching $1 (at most 5 s).
wait_screen() {
  for _ in $(seq 100); do
    tm capture-pane -p -t t | grep -q -- "$1" && return 0
    sleep 0.05
  done
  echo "not seen: $1"; tm capture-pane -p -t t; exit 1
}

tm new-session -d -s t -x 120 -y 50 "env -i PATH=$PATH TERM=xterm HOME=$work LC_ALL=C.UTF-8 SDL_VIDEODRIVER=dummy bash --norc --noprofile -i"
tm send-keys -t t "PS1='ready> '; stty -g > $work/before" Enter
wait_screen '^ready>'
tm send-keys -t t "$program" Enter
wait_screen '^x='
tm send-keys -t t "1.3" Enter
wait_screen '^y='
tm send-keys -t t "2.7" Enter
wait_screen '^kol_razb=10'
sleep 0.2
tm send-keys -t t C-z
wait_screen 'Stopped'
tm send-keys -t t "stty -g > $work/stopped" Enter
sleep 0.3
tm send-keys -t t "fg; echo status=\$?; stty -g > $work/after" Enter
sleep 0.3
# Back in key mode: a key press is taken at once, without Enter and without echo.
for _ in $(seq "$keys"); do tm send-keys -t t "k"; sleep 0.05; done
wait_screen '^status='
sleep 0.2
screen=$(tm capture-pane -p -t t)
fail=0
grep -q '^status=0$' <<<"$screen" || { echo "program did not end with status 0"; fail=1; }
cmp -s "$work/before" "$work/stopped" || { echo "settings while stopped differ"; fail=1; }
cmp -s "$work/before" "$work/after" || { echo "settings after the end differ"; fail=1; }
# After `fg` the shell names the job and the program prints nothing more: no echo of the keys.
[ "$(sed -n '/^ready> fg;/,/^status=/p' <<<"$screen" | wc -l)" = 3 ] || { echo "a key press was echoed"; fail=1; }
[ "$fail" = 0 ] || { echo "$screen"; exit 1; }
echo "suspend and resume: 1 passed, 0 failed"
