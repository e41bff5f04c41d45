#!/usr/bin/env bash
# Whole-process runs of the plate and can screens under the built-in player: each screen and difficulty
# plays from the banner to the result picture, prints one "score: N" line, exits 0 and repeats exactly
# with the same seed. With "positive" the score must also be above zero.
# usage: platos_e2e.sh TARVEXA RESOURCES [any|positive]
set -u
game=$1
resources=$2
mode=${3:-positive}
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

# screen name|scene|the volley's log line
for entry in "Clay Shooting|bolas_cielo|Bolas simultaneas: " "Flying Cans|bolas_flotantes|bolassimultaneas: "; do
  IFS='|' read -r screen scene volley <<< "$entry"
  for difficulty in 1 2 3; do
    first=$(play "$scene" "$difficulty" a); rc=$?
    [ $rc -eq 0 ] || { fail "$scene $difficulty exited $rc"; continue; }
    echo "$first" | grep -q "^PANTALLA EN JUEGO: $screen$" || fail "$scene $difficulty: not $screen"
    volleys=$(echo "$first" | grep -c "^$volley")
    [ "$volleys" -ge 5 ] || fail "$scene $difficulty: only $volleys volleys in a minute"
    score=$(echo "$first" | sed -n 's/^score: \(-\?[0-9]*\)$/\1/p')
    [ "$(echo "$score" | wc -l)" -eq 1 ] && [ -n "$score" ] || { fail "$scene $difficulty: no single score line"; continue; }
    [ "$mode" != positive ] || [ "$score" -gt 0 ] || fail "$scene $difficulty: score $score is not positive"
    ls "$work/$scene-$difficulty-a"/tarvexa-*/pantallapuntos.jpg >/dev/null 2>&1 ||
      fail "$scene $difficulty: no result picture"
    again=$(play "$scene" "$difficulty" b | sed -n 's/^score: //p')
    [ "$again" = "$score" ] || fail "$scene $difficulty: $score then $again with the same seed"
    echo "$scene difficulty $difficulty: $volleys volleys, score $score"
  done
done

[ $failures -eq 0 ] && echo "all plate and can runs passed"
exit $((failures > 0))
