#!/usr/bin/env bash
# Whole-process keyboard journeys where the first key already acts: Escape, Down, Return on a level's pause
# panel leaves for the play menu; Escape on its result window does too; Down, Return on the main menu opens
# the scores; Escape, Return on the main
# menu quits with exit code 0 long before the script's end; with --device Escape there asks nothing.
# usage: desktop_keys_test.sh TARVEXA RESOURCES
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

run() { # name script [options...]
  local data="$work/$1" script=$2
  shift 2
  mkdir -p "$data"
  cp "$resources/settings.xml" "$data/settings.xml"
  TMPDIR="$data" "$game" --headless --resources "$resources" --data-dir "$data" --seed 1 --script "$script" "$@" 2>&1
}
scenes() { sed -n 's/^Entrando en escena: //p' | tr '\n' ' '; }
keys() { # T KEY... : each key pressed and released 10 ms apart, 300 ms after the one before
  local t=$1
  shift
  for k in "$@"; do
    printf '%d keydown %s\n%d keyup %s\n' "$t" "$k" $((t + 10)) "$k"
    t=$((t + 300))
  done
}

# A level's pause panel: Escape opens it (pausing is allowed from 4.7 s on), Down, Return choose Menu.
{ keys 7000 Escape Down Return; echo "10000 quit"; } > "$work/pause.txt"
out=$(run pause "$work/pause.txt" --play "Fixed Balls") || fail "pause: exited $?"
echo "$out" | scenes | grep -Eq '^bolas menu_play $' || fail "pause: Escape, Down, Return gave the scenes '$(echo "$out" | scenes)'"

# Over a level's result window Escape is its Menu.
{ keys 76000 Escape; echo "78000 quit"; } > "$work/result.txt"
out=$(run result "$work/result.txt" --play "Fixed Balls" --autoplay) || fail "result: exited $?"
echo "$out" | grep -q '^score: ' || fail "result: the level did not reach its result"
echo "$out" | scenes | grep -Eq '^bolas menu_play $' || fail "result: Escape gave the scenes '$(echo "$out" | scenes)'"

# The main menu once its opening is over: Down, Return opens the scores.
{ keys 2600 Down Return; echo "4500 quit"; } > "$work/scores.txt"
out=$(run scores "$work/scores.txt") || fail "scores: exited $?"
echo "$out" | scenes | grep -Eq '^menu scores $' || fail "scores: Down, Return gave the scenes '$(echo "$out" | scenes)'"

# Escape, Return quits at once with exit code 0; the script's later lines never run.
{ keys 2600 Escape Return; echo "30000 screenshot $work/late.png"; echo "31000 quit"; } > "$work/quit.txt"
out=$(run quit "$work/quit.txt")
status=$?
[ $status -eq 0 ] || fail "quit: exit code $status"
echo "$out" | grep -q '^Saliendo del juego$' || fail "quit: the game did not say it was leaving"
[ ! -e "$work/late.png" ] || fail "quit: the game went on after Escape, Return"

# Escape, Escape closes the question again and the menu stays; Escape, Tab to No, Return does the same.
{ keys 2600 Escape Escape Down; echo "4000 dump $work/kept.json"; echo "4100 quit"; } > "$work/keep.txt"
out=$(run keep "$work/keep.txt") || fail "keep: exited $?"
! echo "$out" | grep -q '^Saliendo del juego$' || fail "keep: Escape, Escape quit the game"
grep -q '"tag":"confirmacion"' "$work/kept.json" && fail "keep: the question stayed up after the second Escape"
grep -q '"id":"quit"' "$work/kept.json" || fail "keep: the main menu shows no Quit"

# On a phone the main menu has no Quit and Escape asks nothing.
{ keys 2600 Escape; echo "3200 dump $work/phone.json"; echo "3300 quit"; } > "$work/phone.txt"
out=$(run phone "$work/phone.txt" --device android) || fail "phone: exited $?"
grep -q '"tag":"confirmacion"' "$work/phone.json" && fail "phone: Escape asked to quit"
grep -q '"id":"quit"' "$work/phone.json" && fail "phone: the main menu shows a Quit"

finish "desktop keyboard journeys"
