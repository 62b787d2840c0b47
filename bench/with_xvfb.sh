#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb, which ends with it.
# Usage: with_xvfb.sh WIDTHxHEIGHT COMMAND [ARGUMENTS...]
set -u
size=$1
shift
dir=$(mktemp -d)
# The server writes its display number to descriptor 3 once it accepts connections.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 $server 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$dir/display")" WAYLAND_DISPLAY= SDL_VIDEODRIVER= "$@"
