#!/usr/bin/env bash
# Whole-process journeys without a mouse or a finger: main menu -> play menu -> screen selection -> level
# -> result -> Menu, once from the keyboard alone and once from a game controller alone. Each step moves
# the focus ring (Tab; the D-pad toward the button) until a dump shows it on the button wanted, then
# presses it.
# usage: focus_journey_test.sh TARVEXA RESOURCES
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

run() { # data script
  mkdir -p "$1"
  [ -f "$1/settings.xml" ] || cp "$resources/settings.xml" "$1/settings.xml"
  TMPDIR="$1" "$game" --headless --resources "$resources" --data-dir "$1" --seed 1 --script "$2" 2>&1
}

# The id of the button the focus ring is around in a dump (nothing when the ring is hidden).
focused() {
  local ring
  ring=$(grep -o '"tag":"focusring","bounds":\[[^]]*\],"visible":true' "$1" | sed 's/.*\[\(.*\)\].*/\1/')
  [ -n "$ring" ] || return 0
  grep -o '"id":"[^"]*",[^]]*\]' "$1" | sed 's/"id":"\([^"]*\)".*\[\(.*\)\]/\1,\2/' |
    awk -F, -v ring="$ring" 'BEGIN { split(ring, r, ","); cx = (r[1] + r[3]) / 2; cy = (r[2] + r[4]) / 2 }
      { x = ($2 + $4) / 2; y = ($3 + $5) / 2; if ((x - cx)^2 + (y - cy)^2 < 4) { print $1; exit } }'
}

# The D-pad direction from the ring (or, before it shows, the screen's middle) to the button `id` in a dump.
toward() { # ID DUMP
  local ring target
  ring=$(grep -o '"tag":"focusring","bounds":\[[^]]*\],"visible":true' "$2" | sed 's/.*\[\(.*\)\].*/\1/')
  target=$(grep -o "\"id\":\"$1\",[^]]*\]" "$2" | head -1 | sed 's/.*\[\(.*\)\]/\1/')
  awk -v ring="${ring:-0,0,0,0}" -v target="${target:-0,0,0,0}" 'BEGIN {
    split(ring, r, ","); split(target, b, ",")
    dx = (b[1] + b[3] - r[1] - r[3]) / 2; dy = (b[2] + b[4] - r[2] - r[4]) / 2
    if (dx * dx + dy * dy < 4) print "dpdown"
    else if (dy * dy >= dx * dx) print (dy > 0 ? "dpdown" : "dpup")
    else print (dx > 0 ? "dpright" : "dpleft") }'
}

# Input lines per device: a step of the focus, a press, and the level's play (lean up to take the gun).
key_step() { printf '%d keydown Tab\n%d keyup Tab\n' "$1" $(($1 + 10)); }
key_press() { printf '%d keydown Return\n%d keyup Return\n' "$1" $(($1 + 10)); }
key_play() { printf '%d keydown Up\n%d keyup Up\n%d keydown Space\n%d keyup Space\n' "$1" $(($1 + 200)) $(($1 + 300)) $(($1 + 310)); }
# The D-pad goes where the button wanted lies from the focus, as a player looking at the screen would press.
pad_step() { # T ID DUMP
  local way
  way=$(toward "$2" "$3")
  printf '%d pad down %s\n%d pad up %s\n' "$1" "$way" $(($1 + 10)) "$way"
}
pad_press() { printf '%d pad down a\n%d pad up a\n' "$1" $(($1 + 10)); }
pad_play() { printf '%d pad axis lefty -1\n%d pad axis lefty 0\n%d pad down a\n%d pad up a\n' "$1" $(($1 + 200)) $(($1 + 300)) $(($1 + 310)); }

# Appends to the script the steps that bring the focus onto `id` at time $t, then the press; $t moves on.
reach() { # device id data
  local device=$1 id=$2 data=$3 tries=0 now
  while :; do
    { cat "$data/script.txt"; printf '%d dump %s\n%d quit\n' $((t + 50)) "$data/look.json" $((t + 60)); } > "$data/try.txt"
    run "$data" "$data/try.txt" >/dev/null || { fail "$device: a look run failed"; return 1; }
    now=$(focused "$data/look.json")
    [ "$now" = "$id" ] && break
    tries=$((tries + 1))
    [ $tries -le 15 ] || { fail "$device: the focus never reached '$id' (last on '$now')"; return 1; }
    ${device}_step $t "$id" "$data/look.json" >> "$data/script.txt"
    t=$((t + 100))
  done
  ${device}_press $((t + 100)) >> "$data/script.txt"
  t=$((t + 100))
}

for device in key pad; do
  data="$work/$device"
  mkdir -p "$data"
  : > "$data/script.txt"
  [ $device = pad ] && echo "100 pad attach" >> "$data/script.txt"
  t=2500 # the main menu's opening is over
  reach $device play "$data" || continue
  t=$((t + 1500))
  reach $device selectscreen "$data" || continue
  t=$((t + 1500))
  reach $device 1 "$data" || continue
  t=$((t + 5000)) # the fade in and the banner
  ${device}_play $t >> "$data/script.txt"
  t=$((t + 75000)) # the first screen's minute, its end and its result window
  reach $device menu "$data" || continue
  printf '%d quit\n' $((t + 2000)) >> "$data/script.txt"
  out=$(run "$data" "$data/script.txt") || fail "$device: the journey exited $?"
  scenes=$(echo "$out" | sed -n 's/^Entrando en escena: //p' | tr '\n' ' ')
  echo "$scenes" | grep -Eq '^menu menu_play menu_play_selectscreen (bolas|patos|bolas_cielo|bolas_flotantes|pajaros_cielo|pajaros_bosque|latas_platos|bolas_moviles|bolas_moviles_aleatorias) menu_play $' ||
    fail "$device: the scenes were '$scenes'"
  echo "$out" | grep -q '^score: ' || fail "$device: the level did not reach its result"
  echo "$out" | grep -q '^Disparo: ' || fail "$device: the level was not played"
  echo "$device journey: $scenes"
done

finish "keyboard and controller journeys"
