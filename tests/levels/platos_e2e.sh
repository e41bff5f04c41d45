#!/usr/bin/env bash
# Whole-process runs of the plate and can screens under the built-in player: each screen and difficulty
# plays from the banner to the result picture, prints one "score: N" line, exits 0 and repeats exactly
# with the same seed. With "positive" the score must also be above zero.
# usage: platos_e2e.sh TARVEXA RESOURCES [any|positive]
set -u
game=$1
resources=$2
mode=${3:-positive}
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

# screen name|scene|the volley's log line
for entry in "Clay Shooting|bolas_cielo|Bolas simultaneas: " "Flying Cans|bolas_flotantes|bolassimultaneas: "; do
  IFS='|' read -r screen scene volley <<< "$entry"
  for difficulty in 1 2 3; do
    first=$(play "$scene" "$difficulty" a); rc=$?
    [ $rc -eq 0 ] || { fail "$scene $difficulty exited $rc"; continue; }
    echo "$first" | grep -q "^PANTALLA EN JUEGO: $screen$" || fail "$scene $difficulty: not $screen"
    volleys=$(echo "$first" | grep -c "^$volley")
    [ "$volleys" -ge 5 ] || fail "$scene $difficulty: only $volleys volleys in a minute"
    scoreof "$first" "$scene $difficulty" || continue
    [ "$mode" != positive ] || [ "$score" -gt 0 ] || fail "$scene $difficulty: score $score is not positive"
    repeats "$scene $difficulty" "$scene" "$difficulty"
    echo "$scene difficulty $difficulty: $volleys volleys, score $score"
  done
done

[ $failures -eq 0 ] && echo "all plate and can runs passed"
exit $((failures > 0))
