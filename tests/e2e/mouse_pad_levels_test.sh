#!/usr/bin/env bash
# Whole-process rounds played through SDL's own input path: the script's pointer moves, mouse clicks and a
# virtual game controller, and the built-in player's mouse and controller. Every shot is logged as
# "Disparo: X Y"; with the pointer scheme it must land on the click.
# usage: mouse_pad_levels_test.sh TARVEXA RESOURCES
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The pellet rifle's shot point relative to its picture's centre, at ratiopantalla 1 (960 x 640).
sight_dx=-2 sight_dy=-290 grip_drop=177

run() { # data-folder scene script-or-"" extra...
  local data=$1 scene=$2 script=$3
  shift 3
  mkdir -p "$data"
  [ -f "$data/settings.xml" ] || cp "$resources/settings.xml" "$data/settings.xml"
  TMPDIR="$data" "$game" --headless --resources "$resources" --data-dir "$data" --seed 1 --play "$scene" \
    ${script:+--script "$script"} "$@" 2>&1
}

# "X Y" centres of every picture `image` in a dump, one a line.
centres() { # image dump
  grep -o "\"image\":\"$1\",[^]]*\]" "$2" | sed 's/.*\[\(.*\)\]/\1/' |
    awk -F, '{ printf "%.0f %.0f\n", ($1 + $3) / 2, ($2 + $4) / 2 }'
}

# "X Y" where the pellet rifle's shot lands, from its picture's box in a dump.
sight() { # dump
  grep -o '"image":"armaperdigones.png",[^]]*\]' "$1" | head -1 | sed 's/.*\[\(.*\)\]/\1/' |
    awk -F, -v dx=$sight_dx -v dy=$sight_dy '{ printf "%.0f %.0f", ($1 + $3) / 2 + dx, ($2 + $4) / 2 + dy }'
}

# "X Y" of each shot in a run's output, in order.
shots() { echo "$1" | sed -n 's/^Disparo: \(-\?[0-9.]*\) \(-\?[0-9.]*\)$/\1 \2/p' | awk '{ printf "%.0f %.0f\n", $1, $2 }'; }
score() { echo "$1" | sed -n 's/^score: \(-\?[0-9]*\)$/\1/p' | tail -1; }

# 1. A mouse-only round of the fixed balls from a script: the pointer onto each ball, a left click on it.
printf '3500 dump %s\n3600 quit\n' "$work/balls.json" > "$work/look.txt"
run "$work/look" bolas "$work/look.txt" >/dev/null || fail "the look at the balls failed"
mapfile -t balls < <(centres bolafutbolin.png "$work/balls.json")
[ "${#balls[@]}" -eq 20 ] || fail "expected 20 balls, saw ${#balls[@]}"
{
  # The sight follows a pointer move in the frame that receives it: a dump at the move's own time.
  printf '3500 pointer 150 430\n3500 dump %s\n' "$work/moved.json"
  # A click on the gun's picture, far below the barrel, fires there and takes no hold of the gun: a move
  # with the button still down keeps the shot point under the pointer.
  printf '3600 pointer 480 300\n3620 mouse down left 700 520\n3700 pointer 720 540\n3700 dump %s\n3750 mouse up left 720 540\n' \
    "$work/ongun.json"
  t=4100
  for ball in "${balls[@]}"; do
    printf '%d pointer %s\n%d mouse down left %s\n%d mouse up left %s\n' $t "$ball" $((t + 20)) "$ball" $((t + 60)) "$ball"
    t=$((t + 450))
  done
  printf '90000 quit\n' # the script must not end the run before the result does
} > "$work/mouse.txt"
out=$(run "$work/mouse" bolas "$work/mouse.txt" --quit-after-result) || fail "the mouse round exited $?"
[ "$(sight "$work/moved.json")" = "150 430" ] || fail "the sight is at $(sight "$work/moved.json") right after the move to 150 430"
[ "$(sight "$work/ongun.json")" = "720 540" ] || fail "after a click on the gun the sight is at $(sight "$work/ongun.json"), not under the pointer"
expected=$(echo "700 520"; printf '%s\n' "${balls[@]}")
[ "$(shots "$out")" = "$expected" ] || fail "the shots did not land on the clicks: $(shots "$out" | tr '\n' ';')"
s=$(score "$out")
[ -n "$s" ] && [ "$s" -gt 0 ] || fail "the mouse round of the balls scored '$s'"
echo "balls by the mouse: score $s, ${#balls[@]} clicks on the balls and one on the gun, each shot on its click"

# 2. Mouse-only rounds of plates, birds and cans with clay: the built-in player moves the pointer and
# clicks; every click is a shot at that point.
for scene in bolas_cielo pajaros_cielo latas_platos; do
  out=$(run "$work/auto-$scene" $scene "" --autoplay --autoplay-input mouse --quit-after-result) ||
    fail "$scene by the mouse exited $?"
  clicks=$(echo "$out" | sed -n 's/^Autojugador: clic \(.*\)$/\1/p' | awk '{ printf "%.0f %.0f\n", $1, $2 }')
  [ -n "$clicks" ] || fail "$scene: no clicks"
  [ "$(shots "$out")" = "$clicks" ] || fail "$scene: the shots did not land on the clicks"
  s=$(score "$out")
  [ -n "$s" ] && [ "$s" -gt 0 ] || fail "$scene by the mouse scored '$s'"
  echo "$scene by the mouse: score $s, $(echo "$clicks" | wc -l) clicks, each shot on its click"
done

# 3. A controller-only round of the fixed balls by the built-in player, repeated exactly with the seed.
out=$(run "$work/pad-a" bolas "" --autoplay --autoplay-input pad --quit-after-result) || fail "the pad round exited $?"
echo "$out" | grep -q '^Mando conectado: ' || fail "the virtual controller was not seen"
s=$(score "$out")
[ -n "$s" ] && [ "$s" -gt 0 ] || fail "the pad round scored '$s'"
again=$(score "$(run "$work/pad-b" bolas "" --autoplay --autoplay-input pad --quit-after-result)")
[ "$again" = "$s" ] || fail "the pad round scored $s, then $again with the same seed"
echo "balls by the controller: score $s"

# 4. The controller from a script, once the gun has risen: plugged in before play and during it, the stick sweeps the sight at a
# screen width a second, the right trigger and A fire, Start pauses, B resumes, unplugged at the end.
cat > "$work/pad.txt" <<EOF
100 pad attach
6500 dump $work/pad0.json
6500 pad axis leftx 1
6750 pad axis leftx 0
6800 dump $work/pad1.json
6900 pad attach
7000 pad axis righttrigger 1
7100 pad axis righttrigger 0
7600 pad down a
7650 pad up a
7700 pad down start
7750 pad up start
7800 dump $work/pad2.json
7900 pad down b
7950 pad up b
8000 dump $work/pad3.json
8100 pad detach
8200 pad detach
8300 quit
EOF
out=$(run "$work/pad" bolas "$work/pad.txt") || fail "the scripted pad run exited $?"
read -r x0 y0 <<< "$(sight "$work/pad0.json")"
read -r x1 y1 <<< "$(sight "$work/pad1.json")"
moved=$((x1 - x0))
[ "$moved" -ge 230 ] && [ "$moved" -le 250 ] && [ "$y1" = "$y0" ] ||
  fail "a quarter second at full lean moved the sight from $x0 $y0 to $x1 $y1 (a quarter of 960 expected)"
[ "$(shots "$out" | wc -l)" -eq 2 ] || fail "the trigger and A fired $(shots "$out" | wc -l) shots"
[ "$(shots "$out" | head -1)" = "$x1 $y1" ] || fail "the trigger did not fire at the sight"
[ "$(echo "$out" | grep -c '^Mando conectado: ')" -eq 2 ] || fail "two controllers were not both seen"
[ "$(echo "$out" | grep -c '^Mando desconectado$')" -eq 2 ] || fail "two controllers were not both unplugged"
panel_top() { grep -o '"tag":"panelpausa","bounds":\[[^,]*,[^,]*' "$1" | sed 's/.*,//'; }
awk -v y="$(panel_top "$work/pad2.json")" 'BEGIN { exit !(y < 640) }' || fail "Start did not bring the pause panel up"
awk -v y="$(panel_top "$work/pad3.json")" 'BEGIN { exit !(y >= 640) }' || fail "B did not resume"
echo "controller script: the stick moved the sight $moved units in 250 ms; trigger and A fired; Start paused, B resumed"

# 5. The drag scheme, and touch under the pointer scheme: the gun is held as a finger holds it, the sight
# 177 units above the finger, and neither the press nor the move fires.
for how in drag touch; do
  data="$work/$how"
  mkdir -p "$data"
  if [ $how = drag ]; then
    printf 'aim=drag\n' > "$data/preferencias_escritorio.txt"
    printf '6500 mouse down left 480 620\n6900 pointer 400 520\n7000 dump %s\n7100 mouse up left 400 520\n7200 quit\n' \
      "$data/held.json" > "$data/s.txt"
  else
    printf '6500 pointer 100 100\n6600 down 1 480 620\n6900 move 1 400 520\n7000 dump %s\n7100 up 1 400 520\n7200 quit\n' \
      "$data/held.json" > "$data/s.txt"
  fi
  out=$(run "$data" bolas "$data/s.txt") || fail "the $how run exited $?"
  [ "$(sight "$data/held.json")" = "$((400 + 0)) $((520 - grip_drop))" ] ||
    fail "$how: the sight is at $(sight "$data/held.json") for a hold at 400 520"
  [ -z "$(shots "$out")" ] || fail "$how: holding the gun fired"
done
echo "drag scheme and touch: the gun is held with the sight $grip_drop units above the finger"

finish "mouse and controller rounds"
