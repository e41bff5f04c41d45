#!/usr/bin/env bash
# The whole mix as a player hears it, recorded through SDL's disk audio driver (see music_test.sh):
#  1. Nothing clips, whatever sounds at once: a walk through the menus with Play tapped (both rifle sounds in
#     one moment) and rounds of Classic Ducks, Clay Shooting, Flying Birds (over the forest's loop) and
#     Eagles in the Forest; no sample of either channel reaches 32,700.
#  2. The shots stand out of the music and the loops: in each round the median level of its N loudest
#     100 ms windows (N the shots fired) is at least 8 dB above the median window.
#  3. The result window's Menu button brings the menus' theme in while the level's loop leaves: the loop's
#     own gain never rises on its way out.
# The five runs go side by side, each as long as it plays in real time (about 70 s).
# usage: mix_test.sh TARVEXA RESOURCES PROBE
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
probe=$3

# A fresh documents folder, already installed (the main menu comes first), sound on.
folder() { mkdir -p "$work/$1" && cp "$resources/settings.xml" "$work/$1/settings.xml"; }
heard() { # name args...: a windowed run into $work/name.raw
  local name=$1
  shift
  folder "$name"
  TMPDIR="$work/$name" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" \
    "$game" --resources "$resources" --data-dir "$work/$name" --seed 1 "$@" > "$work/$name.log" 2>&1
}
headless() { # folder args...
  local folder=$1
  shift
  folder "$folder"
  "$game" --headless --resources "$resources" --data-dir "$work/$folder" --seed 1 "$@" >/dev/null 2>&1
}
seconds() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.2f", b / 176400 }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a - b }'; }

# The buttons' places, from headless dumps: the main menu, the play menu, and the ducks' result window
# (the round ends on its clock at about 63 s, the same in a window as headless).
printf '2500 dump %s\n2600 quit\n' "$work/menu.json" > "$work/l1.txt"
headless layout --script "$work/l1.txt"
{ tap 2500 play "$work/menu.json"; printf '3500 dump %s\n3600 quit\n' "$work/play.json"; } > "$work/l2.txt"
headless layout --script "$work/l2.txt"
printf '65000 dump %s\n65100 quit\n' "$work/result.json" > "$work/l3.txt"
headless result --play patos --autoplay --script "$work/l3.txt"
{ tap 4000 play "$work/menu.json"; tap 6000 selectscreen "$work/play.json"; printf '8500 quit\n'; } > "$work/walk.txt"
menu_tap=66000
{ tap "$menu_tap" menu "$work/result.json"; printf '69000 quit\n'; } > "$work/ducks.txt"
[ "$failures" -eq 0 ] || finish "The mix through the disk audio driver"

heard walk --script "$work/walk.txt" &
heard ducks --play patos --autoplay --script "$work/ducks.txt" &
heard birds --play pajaros_cielo --autoplay --quit-after-result &
heard eagles --play pajaros_bosque --autoplay --quit-after-result &
heard clay --play bolas_cielo --autoplay --quit-after-result &
wait

grep -q '^Entrando en escena: menu_play_selectscreen$' "$work/walk.log" || fail "the walk did not reach the selection"
grep -q '^Entrando en escena: menu' <(sed -n '/^Entrando en escena: patos$/,$p' "$work/ducks.log") ||
  fail "the ducks' result window's Menu button did not lead to the main menu"

# 1. and 2.
for run in walk ducks clay birds eagles; do
  [ -s "$work/$run.raw" ] || { fail "the $run run wrote no audio"; continue; }
  read -r clipped peak < <("$probe" clipped "$work/$run.raw")
  echo "$run: $clipped samples at or past 32700, peak $peak"
  [ "$clipped" = 0 ] || fail "the $run run clipped: $clipped samples at or past 32700 (peak $peak)"
  [ "$run" = walk ] && continue
  # The round: from the level's loop being in (5 s) to the result window (the last 3 s of a run that quits
  # on it; for the ducks, whose window stays up, the minute of play).
  shots=$(grep -c '^Disparo: ' "$work/$run.log")
  total=$(seconds "$work/$run.raw")
  to=$([ "$run" = ducks ] && echo 60 || minus "$total" 3)
  [ "$shots" -ge 5 ] || { fail "the $run round fired only $shots shots"; continue; }
  standout=$("$probe" standout "$work/$run.raw" "$shots" 5 "$to")
  echo "$run: $shots shots stand $standout dB above the median 100 ms window (5 s to $to s)"
  awk -v d="$standout" 'BEGIN { exit !(d >= 8) }' || fail "the $run round's shots stand only $standout dB above the mix"
done

# 3. The ducks' loop from under the result window to the run's end, 3 s after the Menu button. Where in the
#    output the tap falls is not taken from the clock (a loaded machine's audio thread falls behind it): the
#    loop's level under the window is the median from 5 s to 4 s before the end, and on its way out it must
#    not rise above that by 1 dB in any 0.9 s (the running median of nine readings, so that the button's own
#    sound, a quarter of a second, does not count). Un-ducked with the stream, it rose to 0.9 for a second.
loop="$resources/musica_bolas.mp3"
total=$(seconds "$work/ducks.raw")
read -r lag c < <("$probe" lag "$work/ducks.raw" "$loop" "$(minus "$total" 4.5)")
awk -v c="$c" 'BEGIN { exit !(c > 0.8) }' || fail "the ducks' loop is not what plays under the result window (correlation $c)"
"$probe" gains "$work/ducks.raw" "$loop" "$lag" "$(minus "$total" 5)" "$(minus "$total" 0.5)" > "$work/gains.txt"
read -r before risen < <(awk '
  function median(a, n,   i, j, t, b) { for (i = 1; i <= n; i++) b[i] = a[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && b[j - 1] > b[j]; j--) { t = b[j]; b[j] = b[j - 1]; b[j - 1] = t }
    return b[int((n + 1) / 2)] }
  { t[NR] = $1; g[NR] = $2 }
  END { n = 0; for (i = 1; i <= NR && t[i] < t[1] + 0.95; i++) w[++n] = g[i]
        before = median(w, n); m = 0
        for (i = n + 1; i + 8 <= NR; i++) { for (k = 0; k < 9; k++) w[k + 1] = g[i + k]; r = median(w, 9); if (r > m) m = r }
        print before, m }' "$work/gains.txt")
echo "ducks' loop: gain $before under the result window, at most $risen (0.9 s medians) on its way out"
awk -v b="$before" 'BEGIN { exit !(b > 0.15 && b < 0.6) }' || fail "the loop is not lowered under the result window (gain $before)"
awk -v b="$before" -v r="$risen" 'BEGIN { exit !(r <= b * 1.122) }' ||
  fail "the leaving loop rose from $before to $risen after the Menu button: $(tr '\n' ' ' < "$work/gains.txt")"
grep -q . <(awk -v b="$before" '$2 < b / 2' "$work/gains.txt") || fail "the loop never left after the Menu button"

finish "The mix through the disk audio driver"
