#!/usr/bin/env bash
# The effects' own volume as it leaves the game: a ball round played by the built-in player in a window (SDL's
# dummy video driver) mixing into SDL's disk audio driver, with the music at 0 both times. With the effects at
# 0 not a sample is heard; at 100 the shots are.
# usage: volumes_test.sh TARVEXA RESOURCES PROBE
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
probe=$3

heard() { # name effects
  mkdir -p "$work/$1"
  cp "$resources/settings.xml" "$work/$1/settings.xml"
  printf 'music=0\neffects=%s\n' "$2" > "$work/$1/preferencias_escritorio.txt"
  TMPDIR="$work/$1" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$1.raw" \
    "$game" --resources "$resources" --data-dir "$work/$1" --seed 1 --play bolas --autoplay --autoplay-skill 1 \
    --frames 720 > "$work/$1.log" 2>&1
}
heard quiet 0 &
heard loud 100 &
wait

for run in quiet loud; do
  [ -s "$work/$run.raw" ] || fail "the $run run wrote no audio"
done
quiet=$("$probe" level "$work/quiet.raw" 0 60)
loud=$("$probe" level "$work/loud.raw" 0 60)
echo "peak with the effects at 0: $quiet, at 100: $loud"
[ "$quiet" = "0.000000" ] || fail "something played with the effects and the music at 0 (peak $quiet)"
awk -v p="$loud" 'BEGIN { exit !(p > 0.05) }' || fail "the effects at 100 were not heard (peak $loud)"

finish "Effects volume through the disk audio driver"
