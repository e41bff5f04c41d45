#!/usr/bin/env bash
# Whole-process runs of the cans-and-clay screen under the built-in player: each difficulty plays from
# the banner to the result picture with volleys of both kinds, prints one "score: N" line, exits 0 and
# repeats exactly with the same seed. With "positive" the score must also be above zero.
# usage: latasplatos_e2e.sh TARVEXA RESOURCES [any|positive]
set -u
game=$1
resources=$2
mode=${3:-positive}
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

for difficulty in 1 2 3; do
  first=$(play latas_platos "$difficulty" a); rc=$?
  [ $rc -eq 0 ] || { fail "difficulty $difficulty exited $rc"; continue; }
  echo "$first" | grep -q '^PANTALLA EN JUEGO: Cans and Clay$' || fail "difficulty $difficulty: not Cans and Clay"
  cans=$(echo "$first" | grep -c '^bolassimultaneas: ')
  plates=$(echo "$first" | grep -c '^Bolas simultaneas: ')
  [ "$cans" -ge 2 ] && [ "$plates" -ge 2 ] || fail "difficulty $difficulty: $cans can and $plates plate volleys"
  scoreof "$first" "difficulty $difficulty" || continue
  [ "$mode" != positive ] || [ "$score" -gt 0 ] || fail "difficulty $difficulty: score $score is not positive"
  repeats "difficulty $difficulty" latas_platos "$difficulty"
  echo "latas_platos difficulty $difficulty: $cans can and $plates plate volleys, score $score"
done

[ $failures -eq 0 ] && echo "all cans-and-clay runs passed"
exit $((failures > 0))
