#!/usr/bin/env bash
# Whole-process daily rounds: a day names the same screen, difficulty and seed on every run and another
# round the next day; its best is kept with a replay that plays back to the same score, the next day
# moves it into the history; --seed with --daily and a malformed day exit 2; the play menu's Daily
# control starts today's round.
# usage: daily_e2e.sh TARVEXA RESOURCES
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh"
data="$work/data"

daily() { # day data-folder
  mkdir -p "$2"
  TMPDIR="$2" "$game" --headless --resources "$resources" --data-dir "$2" --daily "$1" --autoplay --quit-after-result 2>&1
}
round() { echo "$1" | grep -E '^(Reto diario [0-9]|PANTALLA EN JUEGO)'; }
scoreof() { echo "$1" | sed -n 's/^score: \(-\?[0-9]*\)$/\1/p'; }

first=$(daily 2027-01-01 "$data")
again=$(daily 2027-01-01 "$work/other")
next=$(daily 2027-01-02 "$data")
[ -n "$(round "$first")" ] && [ "$(round "$first" | wc -l)" -eq 2 ] || fail "no daily round line and screen line"
[ "$(round "$first")" = "$(round "$again")" ] || fail "2027-01-01 named another round on the second run"
[ "$(scoreof "$first")" = "$(scoreof "$again")" ] || fail "2027-01-01 scored differently on the second run"
[ "$(round "$first" | head -1)" != "$(round "$next" | head -1)" ] || fail "2027-01-02 named the same round as 2027-01-01"
screen=$(round "$first" | sed -n 's/^PANTALLA EN JUEGO: //p')
round "$first" | head -1 | grep -q "^Reto diario 2027-01-01: $screen, dificultad [123], semilla [0-9]*$" ||
  fail "the daily line does not name the screen, difficulty and seed"
echo "$(round "$first" | head -1); next day: $(round "$next" | head -1)"

# The day's ranking, its best replay and the history, in files of their own.
grep -q "<valor>$(scoreof "$next")</valor>" "$data/retodiario.xml" || fail "the day's ranking lacks the day's score"
grep -A4 '<mejor>' "$data/retosdiarios.xml" | grep -q "<puntos>$(scoreof "$first")</puntos>" ||
  fail "the history lacks the last day's best"
grep -q '<dia>2027-01-02</dia>' "$data/retosdiarios.xml" || fail "the history does not name the current day"
ls "$data" | grep -q '^puntuacion_' && fail "a daily round wrote a screen's score file"
out=$(TMPDIR="$work/rep" "$game" --headless --resources "$resources" --data-dir "$work/rep" \
  --replay "$data/replays/retodiario.replay" 2>&1); rc=$?
[ $rc -eq 0 ] && [ "$(scoreof "$out")" = "$(scoreof "$next")" ] || fail "the day's best replay did not replay its score"

"$game" --headless --resources "$resources" --data-dir "$work/x" --daily 2027-01-01 --seed 3 >/dev/null 2>&1
[ $? -eq 2 ] || fail "--seed with --daily did not exit 2"
"$game" --headless --resources "$resources" --data-dir "$work/x" --daily 2027-02-30 >/dev/null 2>&1
[ $? -eq 2 ] || fail "a day that does not exist did not exit 2"

# The play menu's Daily control, right of the panel: today's round starts from it.
menu="$work/menu"
mkdir -p "$menu"
cp "$resources/settings.xml" "$menu/settings.xml"
printf '2500 dump %s/menu.json\n2600 quit\n' "$work" > "$work/menu.txt"
"$game" --headless --resources "$resources" --data-dir "$menu" --seed 1 --script "$work/menu.txt" >/dev/null 2>&1
xy=$(grep -o '"id":"play",[^]]*\]' "$work/menu.json" | head -1 | sed 's/.*\[\(.*\)\]/\1/' |
  awk -F, '{ printf "%d %d", ($1 + $3) / 2, ($2 + $4) / 2 }')
printf '2500 down 1 %s\n2550 up 1 %s\n3500 dump %s/play.json\n3600 quit\n' "$xy" "$xy" "$work" > "$work/play.txt"
"$game" --headless --resources "$resources" --data-dir "$menu" --seed 1 --script "$work/play.txt" >/dev/null 2>&1
dxy=$(grep -o '"tag":"botondiario","bounds":\[[^]]*\]' "$work/play.json" | head -1 | sed 's/.*\[\(.*\)\]/\1/' |
  awk -F, '{ printf "%d %d", ($1 + $3) / 2, ($2 + $4) / 2 }')
[ -n "$dxy" ] || fail "no Daily control on the play menu"
printf '2500 down 1 %s\n2550 up 1 %s\n3500 down 1 %s\n3550 up 1 %s\n6000 quit\n' "$xy" "$xy" "$dxy" "$dxy" > "$work/tap.txt"
out=$(TMPDIR="$menu" "$game" --headless --resources "$resources" --data-dir "$menu" --seed 1 --script "$work/tap.txt" 2>&1)
today=$(date -u +%F)
echo "$out" | grep -q "^Reto diario $today: " || fail "the Daily control did not start today's round"
echo "$out" | grep -q '^PANTALLA EN JUEGO: ' || fail "the Daily control did not enter a level"

finish "Daily"
