#!/usr/bin/env bash
# The music as a player hears it: the game runs in a window on SDL's dummy video driver (a headless run is
# silent by design) and mixes into SDL's disk audio driver, whose raw output the probe reads back.
#  1. The menus' theme plays in the main menu and runs on, without a restart, through the play menu and the
#     screen selection: the theme lines up with the output at the same lag before and after every change.
#  2. A ball screen's loop plays under the round and is lowered under the result window.
#  3. With sound off nothing at all plays: the output is all zeros.
#  4. While the app is suspended nothing plays either: sound before, then a silent last second.
# The three runs go side by side (each lasts as long as it plays, in real time).
# usage: music_test.sh TARVEXA RESOURCES PROBE
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
probe=$3

# A fresh documents folder (already installed: the main menu comes first) with the sound setting $2.
folder() { # name sound
  mkdir -p "$work/$1"
  sed "0,/<actual>1<\/actual>/s//<actual>$2<\/actual>/" "$resources/settings.xml" > "$work/$1/settings.xml"
  grep -q "<actual>$2</actual>" "$work/$1/settings.xml" || fail "cannot set the sound to $2"
}
heard() { # name args...: a windowed run into $work/name.raw
  local name=$1
  shift
  TMPDIR="$work/$name" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" \
    "$game" --resources "$resources" --data-dir "$work/$name" --seed 1 "$@" > "$work/$name.log" 2>&1
}

# The buttons' places, from headless dumps of the main menu and the play menu.
folder layout 1
printf '2500 dump %s\n2600 quit\n' "$work/menu.json" > "$work/l1.txt"
"$game" --headless --resources "$resources" --data-dir "$work/layout" --script "$work/l1.txt" >/dev/null 2>&1
{ tap 2500 play "$work/menu.json"; printf '3500 dump %s\n3600 quit\n' "$work/play.json"; } > "$work/l2.txt"
"$game" --headless --resources "$resources" --data-dir "$work/layout" --script "$work/l2.txt" >/dev/null 2>&1
{ tap 4000 play "$work/menu.json"; tap 6000 selectscreen "$work/play.json"; printf '8500 quit\n'; } > "$work/walk.txt"
# The script's clock stands still while suspended: the run ends on a frame count instead (60 frames a second
# before, 20 while suspended), about 2.5 s after the suspension.
printf '4000 suspend\n' > "$work/suspend.txt"

folder menus 1
folder silent 0
folder level 1
folder suspended 1
heard menus --script "$work/walk.txt" &
heard suspended --script "$work/suspend.txt" --frames 290 &
heard silent --script "$work/walk.txt" &
heard level --play bolas --autoplay --autoplay-skill 1 --quit-after-result &
wait

# 1. The theme, found near the end of the walk (on the selection screen), lines up at that same lag from
#    soon after it began to the end: a restart at any screen change would leave it out of line after it.
#    Windows holding a button's cocking sound line up less well: three in four must match closely.
grep -q '^Entrando en escena: menu_play_selectscreen$' "$work/menus.log" || fail "the walk did not reach the selection"
theme="$resources/musica_menus.mp3"
seconds=$(awk -v b="$(stat -c %s "$work/menus.raw")" 'BEGIN { printf "%.2f", b / 176400 }')
read -r lag c < <("$probe" lag "$work/menus.raw" "$theme" "$(awk -v s="$seconds" 'BEGIN { print s - 0.6 }')")
awk -v c="$c" 'BEGIN { exit !(c > 0.8) }' || fail "the theme is not what plays at the end of the walk (correlation $c)"
from=$(awk -v l="$lag" 'BEGIN { print l / 44100 + 0.5 }')
"$probe" follow "$work/menus.raw" "$theme" "$lag" "$from" > "$work/follow.txt"
read -r windows matching < <(awk '{ n++; if ($2 > 0.8) m++ } END { print n, m + 0 }' "$work/follow.txt")
echo "theme from $from s to $seconds s at lag $lag: $matching of $windows windows in line"
[ "$windows" -ge 20 ] || fail "the theme played for only $windows quarter seconds of the walk"
[ $((4 * matching)) -ge $((3 * windows)) ] || fail "the theme restarted or stopped: $matching of $windows windows in line"

# 2. The ball screen's loop, found under the result window (where no shot sounds over it), at full level
#    during the round and lowered under the window.
loop="$resources/musica_bolas.mp3"
seconds=$(awk -v b="$(stat -c %s "$work/level.raw")" 'BEGIN { printf "%.2f", b / 176400 }')
find_t=$(awk -v s="$seconds" 'BEGIN { printf "%.2f", s - 0.45 }')
play_t=$(awk -v s="$seconds" 'BEGIN { printf "%.2f", s - 4 }')
end_t=$(awk -v s="$seconds" 'BEGIN { printf "%.2f", s - 0.25 }')
read -r lag c < <("$probe" lag "$work/level.raw" "$loop" "$find_t")
awk -v c="$c" 'BEGIN { exit !(c > 0.8) }' || fail "the level's loop is not what plays at $find_t s (correlation $c)"
during=$("$probe" gain "$work/level.raw" "$loop" "$lag" "$play_t")
under=$("$probe" gain "$work/level.raw" "$loop" "$lag" "$end_t")
echo "level loop at lag $lag: gain $during in the round ($play_t s), $under under the result window ($end_t s of $seconds)"
awk -v a="$during" -v b="$under" 'BEGIN { exit !(a > 0.8 && a < 1.25 && b > 0.15 && b < 0.6 * a) }' ||
  fail "the loop is not lowered under the result window ($during then $under)"

# 3. Sound off: not a single sample, music or effect, in the whole walk.
[ -s "$work/silent.raw" ] || fail "the silent run wrote no audio"
peak=$("$probe" level "$work/silent.raw" 0 60)
[ "$peak" = "0.000000" ] || fail "something played with sound off (peak $peak)"

# 4. Suspended at 4 s, quit about 2.5 s later: sound before, then not a sample.
seconds=$(awk -v b="$(stat -c %s "$work/suspended.raw")" 'BEGIN { printf "%.2f", b / 176400 }')
before=$("$probe" level "$work/suspended.raw" 0 "$(awk -v s="$seconds" 'BEGIN { print s - 2.5 }')")
after=$("$probe" level "$work/suspended.raw" "$(awk -v s="$seconds" 'BEGIN { print s - 1 }')" "$seconds")
echo "suspended run: peak $before before the suspension, $after in its last second"
awk -v p="$before" 'BEGIN { exit !(p > 0.05) }' || fail "nothing played before the suspension (peak $before)"
[ "$after" = "0.000000" ] || fail "the music went on while suspended (peak $after)"

finish "Music through the disk audio driver"
