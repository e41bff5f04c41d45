#!/usr/bin/env bash
# Whole-process navigation from a fresh documents folder: the first start shows the language screen,
# the next one the main menu; Play leads to the play menu, whose Random and tour buttons enter a level
# of the catalogue. Buttons are found in display-tree dumps, so the taps follow the layout.
# usage: navigation_test.sh TARVEXA RESOURCES
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
data="$work/data"

run() { "$game" --headless --resources "$resources" --data-dir "$data" --seed 1 --script "$1"; }

# The catalogue's screen names and level scenes, in tour order (first two children of each screen).
names=$(awk 'BEGIN{n=2} /<pantalla>/{n=0; next} n<2 && /^<[a-z]/{gsub(/<[^>]*>/, ""); printf "%s%s", $0, (n==0 ? "|" : "\n"); n++}' \
  "$resources/pantallas.xml")
first_name=$(echo "$names" | head -1 | cut -d'|' -f1)
[ "$(echo "$names" | wc -l)" -eq 10 ] || fail "the catalogue does not read as ten screens: $names"

# 1. First start: settings are seeded and the language screen comes first; no record file exists yet.
printf '1500 quit\n' > "$work/first.txt"
out=$(run "$work/first.txt" 2>&1) || fail "first start exited $?"
echo "$out" | grep -q '^Entrando en escena: menu_idioma$' || fail "the first start did not show the language screen"
[ -s "$data/settings.xml" ] || fail "the first start did not seed settings.xml"
ls "$data" | grep -q '^puntuacion' && fail "a score file exists before any play"

# 2. Second start: the main menu, which plays its opening and lets Play through once it is over.
printf '2500 dump %s\n2600 quit\n' "$work/menu.json" > "$work/menu.txt"
out=$(run "$work/menu.txt" 2>&1) || fail "menu run exited $?"
echo "$out" | grep -q '^Entrando en escena: menu$' || fail "the second start did not enter the main menu"
echo "$out" | grep -q '^iniciojuego: false$' || fail "the opening sequence did not end"
{ tap 2500 play "$work/menu.json"; printf '3500 dump %s\n3600 quit\n' "$work/play.json"; } > "$work/play.txt"
out=$(run "$work/play.txt" 2>&1) || fail "play-menu run exited $?"
echo "$out" | grep -q '^Entrando en escena: menu_play$' || fail "Play did not enter the play menu"
[ -n "$(centre newtour "$work/play.json")" ] || fail "no New tour button with the shipped tour file"
[ -z "$(centre continuetour "$work/play.json")" ] || fail "Continue shown with the shipped tour file"

# Info and More games open their own screens, whose back button returns to the main menu.
for pair in info:info.png moregames:english/moregames.png; do
  button=${pair%%:*} title=${pair#*:}
  { tap 2500 "$button" "$work/menu.json"; printf '3500 dump %s\n3600 quit\n' "$work/$button.json"; } > "$work/$button.txt"
  run "$work/$button.txt" >/dev/null 2>&1 || fail "$button run failed"
  grep -q "\"image\":\"$title\"" "$work/$button.json" || fail "$button did not show its screen"
  { tap 2500 "$button" "$work/menu.json"; tap 3500 back "$work/$button.json"; printf '4500 quit\n'; } > "$work/$button-back.txt"
  out=$(run "$work/$button-back.txt" 2>&1) || fail "$button back run exited $?"
  [ "$(echo "$out" | sed -n 's/^Entrando en escena: //p' | tail -1)" = menu ] || fail "back from $button did not return to the menu"
done

# 3. Random: a catalogue screen, its level scene, its score file.
{ tap 2500 play "$work/menu.json"; tap 3500 random "$work/play.json"; printf '6000 quit\n'; } > "$work/random.txt"
out=$(run "$work/random.txt" 2>&1) || fail "random run exited $?"
echo "$out" | grep -q '^modalidad: Single-Aleatorio$' || fail "Random did not set the single random mode"
shown=$(echo "$out" | sed -n 's/^PANTALLA EN JUEGO: //p' | head -1)
scene=$(echo "$names" | awk -F'|' -v n="$shown" '$1 == n { print $2 }')
if [ -z "$shown" ] || [ -z "$scene" ]; then
  fail "Random logged no catalogue screen: '$shown'"
else
  echo "$out" | grep -q "^Entrando en escena: $scene$" || fail "Random did not enter '$scene', the scene of '$shown'"
fi

# 4. New tour writes the tour in progress and enters the first screen; the next start offers Continue,
#    which enters the stored next screen without writing.
{ tap 2500 play "$work/menu.json"; tap 3500 newtour "$work/play.json"; printf '6000 quit\n'; } > "$work/tour.txt"
out=$(run "$work/tour.txt" 2>&1) || fail "new-tour run exited $?"
echo "$out" | grep -q "^PANTALLA EN JUEGO: $first_name$" || fail "New tour did not start at '$first_name'"
grep -q '<estado>Iniciado</estado>' "$data/tourencurso.xml" || fail "New tour did not mark the tour started"
cp "$data/tourencurso.xml" "$work/tour-before.xml"
{ tap 2500 play "$work/menu.json"; printf '3500 dump %s\n3600 quit\n' "$work/play2.json"; } > "$work/play2.txt"
run "$work/play2.txt" >/dev/null 2>&1 || fail "second play-menu run failed"
{ tap 2500 play "$work/menu.json"; tap 3500 continuetour "$work/play2.json"; printf '6000 quit\n'; } > "$work/cont.txt"
out=$(run "$work/cont.txt" 2>&1) || fail "continue run exited $?"
echo "$out" | grep -q '^modalidad: Tour-Continuar$' || fail "Continue did not set the tour mode"
echo "$out" | grep -q "^Pantalla: $first_name$" || fail "Continue did not play the stored next screen"
cmp -s "$data/tourencurso.xml" "$work/tour-before.xml" || fail "Continue rewrote the tour file"

finish "navigation"
