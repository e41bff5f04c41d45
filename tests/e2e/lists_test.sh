#!/usr/bin/env bash
# Whole-process check of the first start: a fresh documents folder opens on the language screen; choosing a
# language there and pressing back goes on to the info screen, and the choice survives into the next start.
# usage: lists_test.sh TARVEXA RESOURCES
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Keep the developer's own configuration out of the run.
export XDG_CONFIG_HOME="$work/config"
run() { "$game" --headless --resources "$resources" --seed 1 "$@"; }

# The centre "X Y" of the button with this id in a display-tree dump.
centre_of() {
  grep -oE "\"id\":\"$1\"(,\"tag\":\"[^\"]*\")?,\"bounds\":\[[^]]*\]" "$2" | head -1 |
    sed -E 's/.*\[([^]]*)\]/\1/' | awk -F, '{printf "%d %d", ($1 + $3) / 2, ($2 + $4) / 2}'
}
# The scenes entered, in order, one per line.
scenes() { grep -o 'Entrando en escena: .*' | sed 's/Entrando en escena: //'; }

# 1. A fresh start shows the language screen first; read where its buttons are.
printf '1500 dump %s\n1600 quit\n' "$work/first.json" > "$work/look.txt"
out=$(run --data-dir "$work/look" --script "$work/look.txt" 2>&1) || fail "the first look exited $?"
[ "$(echo "$out" | scenes | head -1)" = menu_idioma ] || fail "a fresh start did not open on the language screen"
grep -q '"image":"language.png"' "$work/first.json" || fail "the language screen has no title"
spanish=$(centre_of spanish "$work/first.json")
back=$(centre_of back "$work/first.json")
[ -n "$spanish" ] && [ -n "$back" ] || fail "no spanish or back button on the language screen"

# 2. Again from a fresh folder: choose spanish, then back.
if [ -n "$spanish" ] && [ -n "$back" ]; then
  printf '1500 down 1 %s\n1550 up 1 %s\n1800 down 1 %s\n1850 up 1 %s\n2600 dump %s\n2700 quit\n' \
    "$spanish" "$spanish" "$back" "$back" "$work/info.json" > "$work/choose.txt"
  out=$(run --data-dir "$work/data" --script "$work/choose.txt" 2>&1) || fail "the choosing run exited $?"
  [ "$(echo "$out" | scenes | tr '\n' ' ')" = "menu_idioma menu_info " ] ||
    fail "scenes entered: $(echo "$out" | scenes | tr '\n' ' ')"
  echo "$out" | grep -q 'Eventos eliminados' || fail "the language screen left without detaching its scroll view"
  grep -q '"image":"spanish/infogame2.png"' "$work/info.json" || fail "the info screen does not show its spanish pages"
  tr -d '\n' < "$work/data/settings.xml" | grep -q '<actual>spanish</actual></idioma>' ||
    fail "settings.xml does not hold spanish as the language"

  # 3. The next start goes to the main menu, drawn from the spanish folder.
  printf '1500 dump %s\n1600 quit\n' "$work/next.json" > "$work/next.txt"
  out=$(run --data-dir "$work/data" --script "$work/next.txt" 2>&1) || fail "the second start exited $?"
  [ "$(echo "$out" | scenes | head -1)" = menu ] || fail "the second start did not open on the main menu"
  grep -q '"image":"spanish/' "$work/next.json" || fail "the main menu is not drawn in spanish"
  ! grep -q '"image":"english/' "$work/next.json" || fail "the main menu still shows english pictures"
fi

finish "first start"
