#!/usr/bin/env bash
# Whole-process runs of the two bird screens under the built-in player: each screen and difficulty plays
# from the banner to the result picture, prints one "score: N" line with N at least MINIMUM (default 1,
# a positive score), exits 0, and repeats exactly with the same seed. The scene names start their screens.
# usage: pajaros_e2e.sh TARVEXA RESOURCES [MINIMUM]
set -u
game=$1
resources=$2
minimum=${3:-1}
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

screenruns "$minimum" "Flying Birds" "Eagles in the Forest"

play pajaros_cielo 2 c | grep -q '^PANTALLA EN JUEGO: Flying Birds$' || fail "--play pajaros_cielo did not start Flying Birds"
play pajaros_bosque 2 c | grep -q '^PANTALLA EN JUEGO: Eagles in the Forest$' ||
  fail "--play pajaros_bosque did not start Eagles in the Forest"

[ $failures -eq 0 ] && echo "all bird runs passed"
exit $((failures > 0))
