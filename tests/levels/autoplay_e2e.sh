#!/usr/bin/env bash
# Whole-process runs of the ball screens under the built-in player: each screen and difficulty ends with
# a positive "score: N" line, exits 0 after the result picture, and repeats exactly with the same seed.
# usage: autoplay_e2e.sh TARVEXA RESOURCES
set -u
game=$1
resources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

play() { # screen difficulty run [size]
  local data="$work/$1-$2-$3"
  mkdir -p "$data"
  # The difficulty is the first <actual> of settings.xml.
  sed "0,/<actual>2<\/actual>/s//<actual>$2<\/actual>/" "$resources/settings.xml" > "$data/settings.xml"
  TMPDIR="$data" TARVEXA_KEEP_TEMPORARY=1 "$game" --headless --size "${4:-960x640}" --resources "$resources" --data-dir "$data" --seed 1 \
    --play "$1" --autoplay --quit-after-result 2>&1
}

for screen in bolas bolas_moviles bolas_moviles_aleatorias; do
  for difficulty in 1 2 3; do
    first=$(play "$screen" "$difficulty" a); rc=$?
    [ $rc -eq 0 ] || { fail "$screen $difficulty exited $rc"; continue; }
    score=$(echo "$first" | sed -n 's/^score: \(-\?[0-9]*\)$/\1/p')
    [ "$(echo "$score" | wc -l)" -eq 1 ] && [ -n "$score" ] || { fail "$screen $difficulty: no single score line"; continue; }
    [ "$score" -gt 0 ] || fail "$screen $difficulty: score $score is not positive"
    ls "$work/$screen-$difficulty-a"/tarvexa-*/pantallapuntos.jpg >/dev/null 2>&1 || fail "$screen $difficulty: no picture"
    again=$(play "$screen" "$difficulty" b | sed -n 's/^score: //p')
    [ "$again" = "$score" ] || fail "$screen $difficulty: $score then $again with the same seed"
    echo "$screen difficulty $difficulty: score $score"
  done
done

# Crazy Balls' gravity on a medium screen grows with the screen: at 800x480 (ratio 0.79) a hard round plays
# as on the design screen. Under an unscaled 100 its heavy balls hardly leave their pegs.
design=$(play bolas_moviles_aleatorias 3 d | sed -n 's/^score: //p')
medium=$(play bolas_moviles_aleatorias 3 e 800x480 | sed -n 's/^score: //p')
if [ -z "$design" ] || [ -z "$medium" ] || [ $((medium * 4)) -lt $((design * 3)) ]; then
  fail "Crazy Balls hard scored ${medium:-nothing} at 800x480 against ${design:-nothing} at 960x640"
fi

"$game" --headless --resources "$resources" --data-dir "$work/x" --play "No such screen" >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown screen did not exit 2"
"$game" --autoplay-skill 2 >/dev/null 2>&1; [ $? -eq 2 ] || fail "a skill above 1 did not exit 2"
"$game" --help | grep -q -- '--autoplay-skill' || fail "--help does not list the autoplay options"

[ $failures -eq 0 ] && echo "all autoplay runs passed"
exit $((failures > 0))
