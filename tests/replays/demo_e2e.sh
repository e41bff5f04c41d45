#!/usr/bin/env bash
# Whole-process demo on the main menu: 40 s without input after the opening starts it (the built-in player
# on a random screen when no replay is stored, the best stored replay of the screen otherwise) with its
# "Demo" mark; a key or a tap ends it at once and the main menu comes back as it was, the input acting on
# nothing; no file is written. Input before 40 s keeps the demo away.
# usage: demo_e2e.sh TARVEXA RESOURCES
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh"

run() { # data script
  TMPDIR="$1" "$game" --headless --resources "$resources" --data-dir "$1" --seed 1 --script "$2" 2>&1
}
fresh() { rm -rf "$1"; mkdir -p "$1"; cp "$resources/settings.xml" "$1/settings.xml"; }
# The menu's buttons and bullet holes with their places, from a tree dump (the blinking badge left out).
menu() { grep -o '"\(image\|id\)":"[^"]*",[^]]*\]' "$1" | grep -v 'rate_it\|ilike\|post\.png'; }
files() { (cd "$1" && find . -type f ! -path './tarvexa-*' | sort | xargs md5sum); }

data="$work/a"
fresh "$data"
printf '2500 dump %s/before.json\n46000 dump %s/during.json\n50000 key space\n53000 dump %s/after.json\n53100 quit\n' \
  "$work" "$work" "$work" > "$work/idle.txt"
printf '2500 quit\n' > "$work/start.txt"
run "$data" "$work/start.txt" >/dev/null # the files every start makes
filesbefore=$(files "$data")
out=$(run "$data" "$work/idle.txt")
echo "$out" | grep -q '^Demo: jugador automatico$' || fail "40 s of idle menu did not start the built-in player's demo"
echo "$out" | grep -q '^PANTALLA EN JUEGO: ' || fail "the demo did not play a screen"
grep -q '"tag":"marcademo"' "$work/during.json" || fail "no Demo mark during the demo"
grep -q '"text":"Demo"' "$work/during.json" || fail "the English mark does not read Demo"
echo "$out" | grep -q '^Demo: fin$' || fail "the key did not end the demo"
[ "$(echo "$out" | sed -n 's/^Entrando en escena: //p' | tail -1)" = menu ] || fail "the demo did not come back to the menu"
[ "$(menu "$work/after.json")" = "$(menu "$work/before.json")" ] || fail "the menu came back changed"
grep -q '"tag":"marcademo"' "$work/after.json" && fail "the Demo mark outlived the demo"
[ "$(files "$data")" = "$filesbefore" ] || fail "the demo changed a file"

# A tap on Play during the demo ends it without entering the play menu.
play=$(grep -o '"id":"play",[^]]*\]' "$work/before.json" | head -1 | sed 's/.*\[\(.*\)\]/\1/' |
  awk -F, '{ printf "%d %d", ($1 + $3) / 2, ($2 + $4) / 2 }')
printf '50000 down 1 %s\n50050 up 1 %s\n53100 quit\n' "$play" "$play" > "$work/tap.txt"
out=$(run "$data" "$work/tap.txt")
echo "$out" | grep -q '^Demo: fin$' || fail "the tap did not end the demo"
echo "$out" | grep -q '^Entrando en escena: menu_play$' && fail "the tap that ended the demo acted on the menu"

# With a stored replay of every screen, the demo plays the drawn screen's best replay.
data="$work/b"
fresh "$data"
while IFS= read -r screen; do
  TMPDIR="$data" "$game" --headless --resources "$resources" --data-dir "$data" --seed 2 --play "$screen" \
    --autoplay --quit-after-result >/dev/null 2>&1
done < <(grep -o '<nombre>[^<]*' "$resources/pantallas.xml" | sed 's/<nombre>//')
filesbefore=$(files "$data")
out=$(run "$data" "$work/idle.txt")
echo "$out" | grep -q '^Demo: repeticion ' || fail "the demo did not play a stored replay"
[ "$(files "$data")" = "$filesbefore" ] || fail "the replay demo changed a file"
[ "$(echo "$out" | sed -n 's/^Entrando en escena: //p' | tail -1)" = menu ] || fail "the replay demo did not come back to the menu"

# Input keeps the demo away: a tap every 30 s.
data="$work/c"
fresh "$data"
printf '30000 down 1 5 5\n30050 up 1 5 5\n60000 down 1 5 5\n60050 up 1 5 5\n75000 quit\n' > "$work/busy.txt"
run "$data" "$work/busy.txt" | grep -q '^Demo: ' && fail "the demo started although the menu had input"

# In another language the mark is that language's word.
ru="$work/ru"
fresh "$ru"
sed -i 's|<actual>english</actual>\(</idioma>\)\?$|<actual>ruso</actual>\1|' "$ru/settings.xml"
tr -d '\n' < "$ru/settings.xml" | grep -q '<actual>ruso</actual></idioma>' || fail "the Russian settings were not made"
printf '46000 dump %s/ru.json\n46100 quit\n' "$work" > "$work/ru.txt"
run "$ru" "$work/ru.txt" >/dev/null
grep -q '"text":"Демо"' "$work/ru.json" || fail "the Russian demo mark is not Демо"
grep -q '"text":"Demo"' "$work/ru.json" && fail "the Russian demo shows the English mark"

finish "Demo"
