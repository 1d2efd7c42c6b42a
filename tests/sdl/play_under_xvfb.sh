#!/usr/bin/env bash
# The play command in a private X server (run through xvfb-run): the window opens and shows the game,
# and the program ends cleanly, within a bound, when the window is closed.
#   play_under_xvfb.sh LUMORA CLOSE_WINDOW
set -euo pipefail
lumora="$1"
closer="$2"
work="$(mktemp -d /tmp/lumora-window-XXXXXX)"
game=""
cleanup() {
  [ -n "$game" ] && kill -9 "$game" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" "$lumora" --data "$work/data" >"$work/out" 2>&1 &
game=$!

if ! "$closer" "Bingo Lumora" 60; then
  echo "FAIL: the game's window did not show the game"; cat "$work/out"; exit 1
fi
for _ in $(seq 1 200); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game" 2>/dev/null; then
  echo "FAIL: the game was still running 20 s after its window was closed"; cat "$work/out"; exit 1
fi
status=0
wait "$game" || status=$?
game=""
cat "$work/out"
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status after the window was closed"; exit 1; }
[ -s "$work/data/window.json" ] || { echo "FAIL: the window's placement was not saved"; exit 1; }
if grep -q '^\[error\]' "$work/out"; then echo "FAIL: errors were logged"; exit 1; fi
echo "ok: shown, closed, exit status 0"
