#!/usr/bin/env bash
# Whole-process runs of the two duck screens under the built-in player: each screen and difficulty plays
# from the banner to the result picture, prints one "score: N" line with N at least MINIMUM (default 1,
# a positive score), exits 0, and repeats exactly with the same seed. "--play patos" names the duck scene
# and starts Classic Ducks.
# usage: patos_e2e.sh TARVEXA RESOURCES [MINIMUM]
set -u
game=$1
resources=$2
minimum=${3:-1}
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

for screen in "Classic Ducks" "Crazy Ducks"; do
  for difficulty in 1 2 3; do
    first=$(play "$screen" "$difficulty" a); rc=$?
    [ $rc -eq 0 ] || { fail "$screen $difficulty exited $rc"; continue; }
    echo "$first" | grep -q "^PANTALLA EN JUEGO: $screen$" || fail "$screen $difficulty: not the screen asked for"
    scoreof "$first" "$screen $difficulty" || continue
    [ "$score" -ge "$minimum" ] || fail "$screen $difficulty: score $score is below $minimum"
    repeats "$screen $difficulty" "$screen" "$difficulty"
    echo "$screen difficulty $difficulty: score $score"
  done
done

play patos 2 c | grep -q '^PANTALLA EN JUEGO: Classic Ducks$' || fail "--play patos did not start Classic Ducks"

[ $failures -eq 0 ] && echo "all duck runs passed"
exit $((failures > 0))
