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

screenruns "$minimum" "Classic Ducks" "Crazy Ducks"

play patos 2 c | grep -q '^PANTALLA EN JUEGO: Classic Ducks$' || fail "--play patos did not start Classic Ducks"

[ $failures -eq 0 ] && echo "all duck runs passed"
exit $((failures > 0))
