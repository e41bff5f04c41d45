#!/usr/bin/env bash
# A game in a real window under Xvfb: the window destroyed by another program (xdotool windowclose), or the
# display itself gone, ends the run cleanly with exit code 0 and a log line, not with an X error.
# usage: window_close_test.sh TARVEXA RESOURCES
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { fail "$tool is not installed (scripts/test installs it)"; finish "window close"; }
done

# Under the sanitizers: libdbus's buffer that SDL's X11 driver leaves, in every windowed run, is not ours.
suppressions="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/x11_window.supp"

# A display of its own (Xvfb picks a free number), and the game in a window on it: $display, $xvfb, $pid.
start() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  display=:$(cat "$work/display")
  ( DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LSAN_OPTIONS="suppressions=$suppressions" \
      exec "$game" --resources "$resources" \
      --data-dir "$work/data" --seed 1 --renderer software ) >"$work/game.log" 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --name '^Tarvexa$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no game window appeared on $display"
  sleep 1 # a few frames drawn into it
}
# The game's exit code once it ended by itself, within 10 s (137 when it had to be killed).
ended() {
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  wait "$pid"
}

start
DISPLAY=$display xdotool windowclose "$window"
ended; rc=$?
[ $rc -eq 0 ] || fail "a destroyed window ended the game with $rc: $(grep -A4 "X Error" "$work/game.log" | head -5)"
grep -q 'The window is gone' "$work/game.log" || fail "a destroyed window is not logged: $(tail -3 "$work/game.log")"
kill "$xvfb"; wait "$xvfb" 2>/dev/null

start
kill "$xvfb"; wait "$xvfb" 2>/dev/null
ended; rc=$?
[ $rc -eq 0 ] || fail "a display gone ended the game with $rc: $(tail -3 "$work/game.log")"
grep -q 'The display is gone' "$work/game.log" || fail "a display gone is not logged: $(tail -3 "$work/game.log")"

finish "window close"
