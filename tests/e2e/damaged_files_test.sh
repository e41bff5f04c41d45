#!/usr/bin/env bash
# Damaged and hand-edited files in the documents folder, one row each, each run as a whole process through
# start-up into the first screen: what must be kept aside, which screen shows, and that its buttons have a
# size and a press on one of them leads on (a second start over the same bytes, tapping where the first
# start's display tree put the button).
# usage: damaged_files_test.sh TARVEXA RESOURCES
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
data="$work/data"

run() { "$game" --headless --resources "$resources" --data-dir "$data" --seed 1 --script "$1" "${@:2}"; }

shipped_settings() { cat "$resources/settings.xml"; }
# The shipped settings with entry 1's or entry 5's current value replaced.
settings_with() { # ENTRY VALUE
  awk -v entry="$1" -v value="$2" '/<actual>/{n++; if (n == entry) sub(/<actual>.*<\/actual>/, "<actual>" value "</actual>")} {print}' \
    "$resources/settings.xml"
}
deep() { printf "<settings numeroversion='2.0'>"; for _ in $(seq 2000); do printf '<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>'; done; }
many_rows() {
  printf "<?xml version='1.0'?>\n<puntuaciones>\n<pantalla nombre='puntuacion_bolas.xml' puntuacionmaxima='9300000000000000000'>\n"
  awk 'BEGIN { for (i = 1; i <= 8000; i++) printf "<puntuacion>\n<orden>%d</orden>\n<fecha>1/1/2020</fecha>\n<valor>%d</valor>\n</puntuacion>\n", i, 9000 - i }'
  printf "</pantalla>\n</puntuaciones>\n"
}
sqlite_bytes() { head -c 4096 /dev/urandom; }

# Each row, fields apart by "@": a name, the file to write, a command giving its bytes, what must be kept
# aside ("-" for nothing), the first scene ("menu" or "menu_idioma"), extra options.
rows=(
  "deep settings@settings.xml@deep@settings.xml.damaged@menu_idioma@"
  "wrong root@settings.xml@shipped_settings | sed 's/settings/ajustes/g'@settings.xml.damaged@menu_idioma@"
  "missing entry@settings.xml@shipped_settings | sed '/^<idioma>$/,/^<\/idioma>$/d'@settings.xml.damaged@menu_idioma@"
  "zero bytes@settings.xml@true@-@menu_idioma@"
  "unknown language@settings.xml@settings_with 5 klingon@settings.xml.damaged@menu@"
  "difficulty 9@settings.xml@settings_with 1 9@settings.xml.damaged@menu@"
  "8000 score rows past 2^63@puntuacion_bolas.xml@many_rows@-@menu@"
  "twitter database of random bytes@twitterFacade.sqlite@sqlite_bytes@twitterFacade.sqlite.damaged@menu@"
  "leaderboards of random bytes@leaderboards.sqlite@sqlite_bytes@leaderboards.sqlite.damaged@menu@--device android"
  "interrupted write@ficheropuntuaciontmp.xml@echo '<puntuaciones><pant'@-@menu@"
)

for row in "${rows[@]}"; do
  IFS='@' read -r name file bytes aside scene options <<<"$row"
  # A player's folder: installed (its own settings.xml) unless the row replaces it.
  prepare() {
    rm -rf "$data"; mkdir -p "$data"
    shipped_settings > "$data/settings.xml"
    eval "$bytes" > "$data/$file"
  }
  prepare
  printf '2500 dump %s\n2600 quit\n' "$work/first.json" > "$work/first.txt"
  # shellcheck disable=SC2086
  out=$(run "$work/first.txt" $options 2>&1); rc=$?
  [ $rc -eq 0 ] || { fail "$name: start-up exited $rc: $(echo "$out" | tail -3)"; continue; }
  if [ "$aside" = "-" ]; then
    ls "$data" | grep -q 'damaged' && fail "$name: something was kept aside: $(ls "$data")"
  else
    [ -f "$data/$aside" ] || fail "$name: $aside was not kept aside: $(ls "$data")"
  fi
  [ "$file" = "ficheropuntuaciontmp.xml" ] && [ -e "$data/$file" ] && fail "$name: $file was left behind"
  echo "$out" | grep -qx "Entrando en escena: $scene" || fail "$name: $scene was not shown"
  # Every button of the screen has a size: a picture was found for it.
  zero=$(grep -o '"id":"[a-z_]*","bounds":\[[^]]*\]' "$work/first.json" | grep -E '\[([0-9.-]+),([0-9.-]+),\1,|,([0-9.-]+),[0-9.-]+,\3\]' | head -1)
  [ -z "$zero" ] || fail "$name: a button without a size: $zero"
  button=$([ "$scene" = menu ] && echo play || echo back)
  xy=$(centre "$button" "$work/first.json")
  [ -n "$xy" ] || { fail "$name: no $button button"; continue; }
  # The same bytes again, and a press on the button once the screen has settled.
  prepare
  printf '2500 down 1 %s\n2550 up 1 %s\n4000 quit\n' "$xy" "$xy" > "$work/press.txt"
  # shellcheck disable=SC2086
  out=$(run "$work/press.txt" $options 2>&1)
  next=$(echo "$out" | grep '^Entrando en escena: ' | grep -vx "Entrando en escena: $scene" | head -1)
  [ -n "$next" ] || fail "$name: pressing $button led nowhere"
done

finish "damaged files"
