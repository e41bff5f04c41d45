#!/usr/bin/env bash
# Rounds played with the mouse and with game controllers, recorded and replayed headless: pointer moves,
# clicks of any button, keys, a controller plugged in, its stick, trigger and buttons all reach the game
# through the one delivery the recorder watches, so each round replays to its score and display.
# usage: input_replays_e2e.sh TARVEXA RESOURCES
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh"

headless() { # data-folder args...
  local data=$1
  shift
  mkdir -p "$data"
  TMPDIR="$data" "$game" --headless --resources "$resources" --data-dir "$data" "$@" 2>&1
}
windowed() { # data-folder log args...
  local data=$1 log=$2
  shift 2
  mkdir -p "$data"
  TMPDIR="$data" "$game" --resources "$resources" --data-dir "$data" "$@" > "$log" 2>&1
}
scoreline() { sed -n 's/^score: \(-\?[0-9]*\)$/\1/p'; }

# Replays FILE headless in a fresh folder (the stored desktop choices left at their defaults) and checks
# that it gives the recorded score and display, and that the inputs of the given kinds were recorded.
replays_as_recorded() { # label file kinds...
  local label=$1 file=$2 recorded out rc
  shift 2
  recorded=$(sed -n 's/^score //p' "$file" 2>/dev/null)
  [ -n "$recorded" ] || { fail "$label: no round was recorded"; return; }
  for kind in "$@"; do
    grep -q "^\(at\|in\) [0-9]* $kind\( \|$\)" "$file" || fail "$label: no \"$kind\" input in the replay"
  done
  out=$(headless "$work/rep-$label" --replay "$file"); rc=$?
  [ $rc -eq 0 ] && [ "$(echo "$out" | scoreline)" = "$recorded" ] ||
    fail "$label: recorded $recorded, replayed $(echo "$out" | scoreline) (exit $rc)"
  echo "$out" | grep -q '^replay: round 1 as recorded' || fail "$label: the replayed display differs"
  echo "$label: $recorded, $(grep -c '^\(at\|in\) ' "$file") inputs, $(wc -c < "$file") bytes"
}

# Rounds in a window (dummy video driver, real frame times) take real time: they run while the headless
# ones do. In the mouse round the built-in player's pointer and clicks go through SDL's queue as a mouse's
# would, and the script's keys pause and resume. In the controller round the script plugs in a virtual
# controller, sweeps the stick, pulls the trigger and presses A, plugs in a second one, and pauses with
# Start and resumes with B.
printf '7000 key escape\n8200 key escape\n120000 quit\n' > "$work/pause.txt"
windowed "$work/win-mouse" "$work/win-mouse.log" --seed 7 --play bolas_cielo --autoplay --autoplay-input mouse \
  --script "$work/pause.txt" --quit-after-result --record "$work/win-mouse.replay" &
mouse_pid=$!
{
  printf '3000 pad attach\n'
  for i in $(seq 0 59); do
    t=$((4000 + i * 1100))
    if [ $((i % 2)) -eq 0 ]; then x=0.6 y=-0.3; else x=-0.6 y=0.3; fi
    printf '%d pad axis leftx %s\n%d pad axis leftx 0\n%d pad axis lefty %s\n%d pad axis lefty 0\n' \
      $t $x $((t + 200)) $((t + 300)) $y $((t + 400))
    printf '%d pad axis righttrigger 1\n%d pad axis righttrigger 0\n%d pad down a\n%d pad up a\n' \
      $((t + 500)) $((t + 600)) $((t + 800)) $((t + 850))
  done
  printf '9050 pad attach\n20050 pad down start\n20150 pad up start\n21050 pad down b\n21150 pad up b\n120000 quit\n'
} | sort -n -s -k1,1 > "$work/pad.txt"
# The dummy driver's window never takes the keyboard focus, and SDL drops a controller's events while no
# window of the program has it.
SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 windowed "$work/win-pad" "$work/win-pad.log" --seed 8 --play bolas --script "$work/pad.txt" --quit-after-result \
  --record "$work/win-pad.replay" &
pad_pid=$!

# A mouse round from a script: the pointer onto each ball and a left click on it, a right click and the
# space bar firing where the sight is.
printf '3500 dump %s\n3600 quit\n' "$work/balls.json" > "$work/look.txt"
headless "$work/look" --seed 1 --play bolas --script "$work/look.txt" > /dev/null
mapfile -t balls < <(grep -o '"image":"bolafutbolin.png",[^]]*\]' "$work/balls.json" | sed 's/.*\[\(.*\)\]/\1/' |
  awk -F, '{ printf "%.0f %.0f\n", ($1 + $3) / 2, ($2 + $4) / 2 }')
[ "${#balls[@]}" -gt 10 ] || fail "expected the fixed balls, saw ${#balls[@]}"
{
  printf '3600 pointer 300 200\n3620 mouse down right 300 200\n3660 mouse up right 300 200\n'
  printf '3800 keydown space\n3840 keyup space\n'
  t=4000
  for ball in "${balls[@]}"; do
    printf '%d pointer %s\n%d mouse down left %s\n%d mouse up left %s\n' $t "$ball" $((t + 20)) "$ball" $((t + 60)) "$ball"
    t=$((t + 450))
  done
  printf '90000 quit\n'
} > "$work/mouse.txt"
headless "$work/mouse" --seed 1 --play bolas --script "$work/mouse.txt" --quit-after-result \
  --record "$work/mouse.replay" > /dev/null
replays_as_recorded "scripted mouse" "$work/mouse.replay" pointer 'button 0 1' 'button 2 1' 'key 2 1'

# The drag scheme: the left button holds the gun as a finger would (the sight 177 units above it) and the
# right button fires along the shelf. The round keeps its scheme: replayed where the pointer scheme is chosen,
# it plays as it was played.
mkdir -p "$work/drag"
printf 'aim=drag\n' > "$work/drag/preferencias_escritorio.txt"
{
  printf '6500 mouse down left 480 620\n'
  t=6600
  for ball in "${balls[@]:0:8}"; do
    read -r x y <<< "$ball"
    printf '%d pointer %d %d\n%d mouse down right %d %d\n%d mouse up right %d %d\n' \
      $t $x $((y + 177)) $((t + 350)) $x $((y + 177)) $((t + 390)) $x $((y + 177))
    t=$((t + 500))
  done
  printf '%d mouse up left 480 620\n90000 quit\n' $t
} > "$work/drag.txt"
headless "$work/drag" --seed 1 --play bolas --script "$work/drag.txt" --quit-after-result \
  --record "$work/drag.replay" > /dev/null
grep -q '^aim drag$' "$work/drag.replay" || fail "the drag round did not keep its aim scheme"
replays_as_recorded "drag scheme" "$work/drag.replay" pointer 'button 0 1' 'button 2 1'

# Remapped controls: F fires (Space no longer does) and a controller's X. The round keeps its controls:
# replayed where nothing is remapped, F still fires in it.
mkdir -p "$work/remap"
printf 'key.fire=F\npad.fire=x\n' > "$work/remap/preferencias_escritorio.txt"
{
  printf '3500 pad attach\n3600 keydown space\n3640 keyup space\n'
  t=4000
  for ball in "${balls[@]:0:8}"; do
    printf '%d pointer %s\n%d keydown F\n%d keyup F\n' $t "$ball" $((t + 20)) $((t + 60))
    t=$((t + 450))
  done
  for ball in "${balls[@]:8:4}"; do
    printf '%d pointer %s\n%d pad down x\n%d pad up x\n' $t "$ball" $((t + 20)) $((t + 60))
    t=$((t + 450))
  done
  printf '90000 quit\n'
} > "$work/remap.txt"
headless "$work/remap" --seed 1 --play bolas --script "$work/remap.txt" --quit-after-result \
  --record "$work/remap.replay" > /dev/null
grep -q '^control key.fire=F$' "$work/remap.replay" || fail "the remapped round did not keep its controls"
replays_as_recorded "remapped" "$work/remap.replay" 'key 18 1' 'padbutton [0-9]* 2 1'

# The high-contrast look is drawing only: a round played in it, by the built-in player with the mouse,
# replays where the normal look is chosen to the same score and the same display digest.
mkdir -p "$work/contrast"
printf 'contrast=high\n' > "$work/contrast/preferencias_escritorio.txt"
headless "$work/contrast" --seed 2 --play "Eagles in the Forest" --autoplay --autoplay-input mouse --quit-after-result \
  --record "$work/contrast.replay" > /dev/null
replays_as_recorded "high contrast" "$work/contrast.replay" pointer 'button 0 1'

# A controller round by the built-in player: plugged in, the stick steering, A firing.
headless "$work/pad" --seed 4 --play "Classic Ducks" --autoplay --autoplay-input pad --quit-after-result \
  --record "$work/pad.replay" > /dev/null
replays_as_recorded "controller" "$work/pad.replay" 'pad [0-9]* 1' padaxis 'padbutton [0-9]* 0 1'

wait $mouse_pid || fail "the mouse round in a window exited $?"
wait $pad_pid || fail "the controller round in a window exited $?"
for how in mouse pad; do
  grep -q '^clock real$' "$work/win-$how.replay" 2>/dev/null ||
    { fail "the $how round in a window was not recorded"; grep -v '^objeto_insertar' "$work/win-$how.log" | tail -20; }
done
replays_as_recorded "mouse in a window" "$work/win-mouse.replay" pointer 'button 0 1' 'key 0 1'
[ "$(grep -c '^Mando conectado: ' "$work/win-pad.log")" -eq 2 ] || fail "the second controller was not seen"
replays_as_recorded "controller in a window" "$work/win-pad.replay" 'pad [0-9]* 1' 'padaxis [0-9]* 5' \
  'padbutton [0-9]* 0 1' 'padbutton [0-9]* 6 1' 'padbutton [0-9]* 1 1'

finish "Mouse and controller replays"
