#!/bin/sh
# Takes the AppStream screenshots with the game's own screenshot action: two screens played by the
# built-in player, headless, each in a scratch data folder.
# usage: screenshots.sh TARVEXA RESOURCES OUTDIR
set -eu
game=$1 resources=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
shot() { # name screen ms
  printf '%s screenshot %s\n%s quit\n' "$3" "$work/$1.png" "$(($3 + 100))" > "$work/$1.txt"
  TMPDIR="$work" "$game" --headless --resources "$resources" --data-dir "$work/data-$1" --seed 3 --play "$2" --autoplay \
    --script "$work/$1.txt" > "$work/$1.log" 2>&1 || { cat "$work/$1.log"; exit 1; }
  mv "$work/$1.png" "$out/$1.png"
}
shot balls "Fixed Balls" 9000
shot ducks "Classic Ducks" 7000
