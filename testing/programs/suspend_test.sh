#!/usr/bin/env bash
# Ctrl-Z at a key wait, as a person does it in an interactive shell: the shell gets its terminal
# settings back while the program is stopped, and after `fg` the program waits for its keys in
# key mode again, and ends with the settings as they were before it started. Or the program
# stopped from outside (SIGSTOP, which it cannot handle: the shell puts its own settings back),
# and key mode taken back when `fg` continues it.
# Usage: suspend_test.sh PROGRAM KEYS [ctrl-z|sigstop]   (KEYS: how many key presses end it)
set -u
program=$1 keys=$2 stop=${3:-ctrl-z}
work=$(mktemp -d)
socket="$work/tmux"  # the server's socket in the scratch folder, gone with it
tm() { tmux -S "$socket" -f /dev/null "$@"; }
cleanup() { tm kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/../harness/checks.sh"
# Ends at a step that did not happen, which counts as one more failed check.
give_up() {
  check "$1" false
  tm capture-pane -p -t t
  summary "suspend and resume"
  exit 1
}

# Waits until the pane shows a line matching $1 (at most 5 s).
wait_screen() {
  for _ in $(seq 100); do
    tm capture-pane -p -t t | grep -q -- "$1" && return 0
    sleep 0.05
  done
  give_up "not seen: $1"
}

# The pane's terminal, and the program's process once it runs.
key_mode() { stty -F "$tty" -a | grep -q -- '-icanon'; }
running() { ! ps -o stat= -p "$pid" | grep -q T; }
reads() { awk '/^syscr:/ { print $2 }' "/proc/$pid/io"; }
# Polls a condition for at most 5 s.
wait_until() {
  for _ in $(seq 500); do
    "$@" && return 0
    sleep 0.01
  done
  give_up "never: $*"
}
# The program waits for a key: it runs, in the foreground, with the terminal in key mode.
wait_key_wait() { wait_until running; wait_until key_mode; }
# Types one key and waits until the program has read it.
press() {
  local before
  before=$(reads)
  tm send-keys -t t "$1"
  wait_until read_since "$before"
}
read_since() { [ "$(reads)" -gt "$1" ]; }

# HISTFILE empty: the shell keeps no history file, which it would write into the scratch folder
# when tmux's end hangs it up, after the folder is removed.
tm new-session -d -s t -x 120 -y 50 "env -i PATH=$PATH TERM=xterm HOME=$work HISTFILE= LC_ALL=C.UTF-8 SDL_VIDEODRIVER=dummy bash --norc --noprofile -i"
tm send-keys -t t "PS1='ready> '; stty -g > $work/before" Enter
wait_screen '^ready>'
tm send-keys -t t "$program" Enter
wait_screen '^x='
tty=$(tm display-message -p -t t '#{pane_tty}')
pid=$(ps -o pid= --ppid "$(tm display-message -p -t t '#{pane_pid}')" | tr -d ' ')
tm send-keys -t t "1.3" Enter
wait_screen '^y='
tm send-keys -t t "2.7" Enter
wait_screen '^kol_razb=10'
wait_key_wait
if [ "$stop" = sigstop ]; then kill -STOP "$pid"; else tm send-keys -t t C-z; fi
wait_screen 'Stopped'
tm send-keys -t t "stty -g > $work/stopped; echo saved" Enter
wait_screen '^saved$'
tm send-keys -t t "fg; echo status=\$?; stty -g > $work/after; echo finished" Enter
# Back in key mode: a key press is taken at once, without Enter and without echo. One key per
# wait, as a person presses them.
for _ in $(seq "$((keys - 1))"); do wait_key_wait; press k; done
wait_key_wait
tm send-keys -t t k
wait_screen '^finished$'
screen=$(tm capture-pane -p -t t)
check "program did not end with status 0" grep -q '^status=0$' <<<"$screen"
check "settings while stopped differ" cmp -s "$work/before" "$work/stopped"
check "settings after the end differ" cmp -s "$work/before" "$work/after"
# After `fg` the shell names the job and the program prints nothing more: no echo of the keys.
check "a key press was echoed" [ "$(sed -n '/^ready> fg;/,/^status=/p' <<<"$screen" | wc -l)" = 3 ]
[ "$failed" = 0 ] || echo "$screen"
summary "suspend and resume"
