#!/usr/bin/env bash
# Whole-process runs of the cans-and-clay screen under the built-in player: each difficulty plays from
# the banner to the result picture with volleys of both kinds, prints one "score: N" line, exits 0 and
# repeats exactly with the same seed. With "positive" the score must also be above zero.
# usage: latasplatos_e2e.sh TARVEXA RESOURCES [any|positive]
set -u
game=$1
resources=$2
mode=${3:-positive}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

play() { # difficulty run
  local data="$work/$1-$2"
  mkdir -p "$data"
  # The difficulty is the first <actual> of settings.xml.
  sed "0,/<actual>2<\/actual>/s//<actual>$1<\/actual>/" "$resources/settings.xml" > "$data/settings.xml"
  TMPDIR="$data" "$game" --headless --resources "$resources" --data-dir "$data" --seed 1 \
    --play latas_platos --autoplay --quit-after-result 2>&1
}

for difficulty in 1 2 3; do
  first=$(play "$difficulty" a); rc=$?
  [ $rc -eq 0 ] || { fail "difficulty $difficulty exited $rc"; continue; }
  echo "$first" | grep -q '^PANTALLA EN JUEGO: Cans and Clay$' || fail "difficulty $difficulty: not Cans and Clay"
  cans=$(echo "$first" | grep -c '^bolassimultaneas: ')
  plates=$(echo "$first" | grep -c '^Bolas simultaneas: ')
  [ "$cans" -ge 2 ] && [ "$plates" -ge 2 ] || fail "difficulty $difficulty: $cans can and $plates plate volleys"
  score=$(echo "$first" | sed -n 's/^score: \(-\?[0-9]*\)$/\1/p')
  [ "$(echo "$score" | wc -l)" -eq 1 ] && [ -n "$score" ] || { fail "difficulty $difficulty: no single score line"; continue; }
  [ "$mode" != positive ] || [ "$score" -gt 0 ] || fail "difficulty $difficulty: score $score is not positive"
  ls "$work/$difficulty-a"/tarvexa-*/pantallapuntos.jpg >/dev/null 2>&1 || fail "difficulty $difficulty: no result picture"
  again=$(play "$difficulty" b | sed -n 's/^score: //p')
  [ "$again" = "$score" ] || fail "difficulty $difficulty: $score then $again with the same seed"
  echo "latas_platos difficulty $difficulty: $cans can and $plates plate volleys, score $score"
done

[ $failures -eq 0 ] && echo "all cans-and-clay runs passed"
exit $((failures > 0))
