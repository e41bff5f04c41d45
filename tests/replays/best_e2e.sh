#!/usr/bin/env bash
# Whole-process replays of the stored rankings: a score entering a screen's 25 best keeps its replay,
# linked by the replays index; a score pushed out of the 25 loses it; a damaged replay leaves the ranking
# as it would be; the scores browser shows a play mark on a row with a replay, and watching it plays the
# round and comes back to the browser without storing anything.
# usage: best_e2e.sh TARVEXA RESOURCES
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh"
data="$work/data"
file="$data/puntuacion_patos_clasicos.xml"
mkdir -p "$data"

playround() { # seed
  TMPDIR="$data" "$game" --headless --resources "$resources" --data-dir "$data" --seed "$1" --play "Classic Ducks" \
    --autoplay --quit-after-result 2>&1 | sed -n 's/^score: //p'
}
linked() { grep -c '<fichero>' "$data/replays/indice.xml" 2>/dev/null || echo 0; }
values() { sed -n 's/^<valor>\(.*\)<\/valor>$/\1/p' "$file" | tr '\n' ' '; }

# A ranking of 24 scores above anything the built-in player makes.
{
  printf "<?xml version='1.0'?>\n<puntuaciones>\n<pantalla nombre='puntuacion_patos_clasicos.xml' puntuacionmaxima='99000000'>\n"
  for r in $(seq 1 24); do
    printf '<puntuacion>\n<orden>%s</orden>\n<fecha>1/1/2026</fecha>\n<valor>%s</valor>\n</puntuacion>\n' "$r" $((100000000 - r * 1000000))
  done
  printf '</pantalla>\n</puntuaciones>\n'
} > "$file"

low=$(playround 1)
[ "$(linked)" -eq 1 ] || fail "the 25th score kept no replay"
first=$(sed -n 's/^<fichero>\(.*\)<\/fichero>$/\1/p' "$data/replays/indice.xml")
[ -s "$data/replays/$first" ] || fail "the linked replay $first is missing"
grep -q "^score $low$" "$data/replays/$first" || fail "the kept replay does not hold the score $low"
high=$(playround 2)
[ "$high" -gt "$low" ] || fail "the second round ($high) should beat the first ($low) for this check"
[ "$(linked)" -eq 1 ] || fail "the index does not hold one replay after the 25th place changed hands"
[ -e "$data/replays/$first" ] && fail "the replay of the score pushed out of the 25 is still there"
second=$(sed -n 's/^<fichero>\(.*\)<\/fichero>$/\1/p' "$data/replays/indice.xml")
grep -q "^score $high$" "$data/replays/$second" || fail "the 25th place's replay is not the new score's"
echo "25th place: $low, then $high with its replay $second"

# A damaged replay and index change nothing in the ranking.
before=$(values)
printf 'garbage\n' > "$data/replays/$second"
printf '<repeticiones><siguiente>' > "$data/replays/indice.xml"
third=$(playround 3)
[ -n "$third" ] || fail "a round with a damaged replay and index gave no score"
expected=$(printf '%s\n' $before "$third" | sort -rn | head -25 | tr '\n' ' ')
[ "$(values)" = "$expected" ] || fail "the ranking after a damaged replay: '$(values)', expected '$expected'"

# The browser: the Classic Ducks row opens its ranking, whose row with a replay has a play mark.
data="$work/browser"
file="$data/puntuacion_patos_clasicos.xml"
mkdir -p "$data"
cp "$resources/settings.xml" "$data/settings.xml"
playround 1 >/dev/null
sed -i 's/<valor>[0-9]*<\/valor>/&\n<\/puntuacion>\n<puntuacion>\n<orden>2<\/orden>\n<fecha>1\/1\/2026<\/fecha>\n<valor>5<\/valor>/' "$file"
run() { TMPDIR="$data" "$game" --headless --resources "$resources" --data-dir "$data" --seed 1 --script "$1" 2>&1; }
bounds() { # pattern dump -> "X Y" of the first match's centre
  grep -o "$1[^]]*\]" "$2" | head -1 | sed 's/.*\[\(.*\)\]/\1/' | awk -F, '{ printf "%d %d", ($1 + $3) / 2, ($2 + $4) / 2 }'
}
printf '2500 dump %s/menu.json\n2600 quit\n' "$work" > "$work/s1.txt"
run "$work/s1.txt" >/dev/null
scores=$(bounds '"id":"scores",' "$work/menu.json")
printf '2500 down 1 %s\n2550 up 1 %s\n4000 dump %s/scores.json\n4100 quit\n' "$scores" "$scores" "$work" > "$work/s2.txt"
run "$work/s2.txt" >/dev/null
row=$(bounds '"text":"Classic Ducks",[^}]*"bounds":\[' "$work/scores.json")
[ -n "$row" ] || fail "no Classic Ducks row in the browser"
{ printf '2500 down 1 %s\n2550 up 1 %s\n' "$scores" "$scores"; printf '4000 down 1 %s\n4300 up 1 %s\n6000 dump %s/detail.json\n6100 quit\n' "$row" "$row" "$work"; } > "$work/s3.txt"
run "$work/s3.txt" >/dev/null
mark=$(bounds '"tag":"verrepeticion","bounds":\[' "$work/detail.json")
[ -n "$mark" ] || fail "no play mark on the row with a replay"
[ "$(grep -o '"tag":"verrepeticion"' "$work/detail.json" | wc -l)" -eq 1 ] || fail "play marks on rows without a replay"
before=$(cat "$file")
{ printf '2500 down 1 %s\n2550 up 1 %s\n' "$scores" "$scores"; printf '4000 down 1 %s\n4300 up 1 %s\n' "$row" "$row"
  printf '6000 down 1 %s\n6050 up 1 %s\n90000 quit\n' "$mark" "$mark"; } > "$work/s4.txt"
out=$(run "$work/s4.txt")
echo "$out" | grep -q '^Ver repeticion: puntuacion_patos_clasicos.xml ' || fail "the play mark did not start the replay"
echo "$out" | grep -q '^PANTALLA EN JUEGO: Classic Ducks$' || fail "watching did not play the round"
[ "$(echo "$out" | sed -n 's/^Entrando en escena: //p' | tail -1)" = scores ] || fail "watching did not come back to the browser"
[ "$(cat "$file")" = "$before" ] || fail "watching changed the ranking"

finish "Stored replays"
