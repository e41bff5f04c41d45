#!/usr/bin/env bash
# Whole-process runs of the two bird screens under the built-in player: each screen and difficulty plays
# from the banner to the result picture, prints one "score: N" line with N at least MINIMUM (default 1,
# a positive score), exits 0, and repeats exactly with the same seed. The scene names start their screens.
# usage: pajaros_e2e.sh TARVEXA RESOURCES [MINIMUM]
set -u
game=$1
resources=$2
minimum=${3:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

play() { # screen difficulty run
  local data="$work/${1// /_}-$2-$3"
  mkdir -p "$data"
  # The difficulty is the first <actual> of settings.xml.
  sed "0,/<actual>2<\/actual>/s//<actual>$2<\/actual>/" "$resources/settings.xml" > "$data/settings.xml"
  TMPDIR="$data" "$game" --headless --resources "$resources" --data-dir "$data" --seed 1 \
    --play "$1" --autoplay --quit-after-result 2>&1
}

for screen in "Flying Birds" "Eagles in the Forest"; do
  for difficulty in 1 2 3; do
    first=$(play "$screen" "$difficulty" a); rc=$?
    [ $rc -eq 0 ] || { fail "$screen $difficulty exited $rc"; continue; }
    echo "$first" | grep -q "^PANTALLA EN JUEGO: $screen$" || fail "$screen $difficulty: not the screen asked for"
    score=$(echo "$first" | sed -n 's/^score: \(-\?[0-9]*\)$/\1/p')
    [ "$(echo "$score" | wc -l)" -eq 1 ] && [ -n "$score" ] || { fail "$screen $difficulty: no single score line"; continue; }
    [ "$score" -ge "$minimum" ] || fail "$screen $difficulty: score $score is below $minimum"
    ls "$work/${screen// /_}-$difficulty-a"/tarvexa-*/pantallapuntos.jpg >/dev/null 2>&1 ||
      fail "$screen $difficulty: no result picture"
    again=$(play "$screen" "$difficulty" b | sed -n 's/^score: //p')
    [ "$again" = "$score" ] || fail "$screen $difficulty: $score then $again with the same seed"
    echo "$screen difficulty $difficulty: score $score"
  done
done

play pajaros_cielo 2 c | grep -q '^PANTALLA EN JUEGO: Flying Birds$' || fail "--play pajaros_cielo did not start Flying Birds"
play pajaros_bosque 2 c | grep -q '^PANTALLA EN JUEGO: Eagles in the Forest$' ||
  fail "--play pajaros_bosque did not start Eagles in the Forest"

[ $failures -eq 0 ] && echo "all bird runs passed"
exit $((failures > 0))
