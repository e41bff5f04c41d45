#!/usr/bin/env bash
# Whole-process replays: every screen played headless by the built-in player and recorded replays to the
# same score and display; a round played in a window (dummy video driver, real frame times, the built-in
# player and a script's keys and taps) replays exactly headless; hand-edited replays exit 3 or 2, never crash.
# usage: replays_e2e.sh TARVEXA RESOURCES
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh"

headless() { # data-folder args...
  local data=$1
  shift
  mkdir -p "$data"
  TMPDIR="$data" "$game" --headless --resources "$resources" --data-dir "$data" "$@" 2>&1
}
scoreline() { sed -n 's/^score: \(-\?[0-9]*\)$/\1/p'; }

# Each screen, recorded and replayed.
i=0
while IFS= read -r screen; do
  i=$((i + 1))
  out=$(headless "$work/rec$i" --seed "$i" --play "$screen" --autoplay --quit-after-result --record "$work/$i.replay")
  recorded=$(echo "$out" | scoreline)
  [ -n "$recorded" ] && [ -s "$work/$i.replay" ] || { fail "$screen: no score or no replay"; continue; }
  out=$(headless "$work/rep$i" --replay "$work/$i.replay"); rc=$?
  replayed=$(echo "$out" | scoreline)
  [ $rc -eq 0 ] && [ "$replayed" = "$recorded" ] || fail "$screen: recorded $recorded, replayed $replayed (exit $rc)"
  echo "$out" | grep -q '^replay: round 1 as recorded' || fail "$screen: the replayed display differs"
  ls "$work/rep$i"/*.xml 2>/dev/null | grep -qv settings && fail "$screen: the replay wrote a score file"
  echo "$screen: $recorded, $(wc -c < "$work/$i.replay") bytes"
done < <(grep -o '<nombre>[^<]*' "$resources/pantallas.xml" | sed 's/<nombre>//')
[ $i -eq 10 ] || fail "expected ten screens, found $i"

# A round in a window: real frame times, the player's touches from a frame hook, and a script's pause,
# resume and stray taps (on the paused field and through the firing layer) with the frame's input.
cat > "$work/window.script" <<'SCRIPT'
7000 key escape
7600 down 7 100 300
7650 up 7 100 300
8200 key escape
9000 down 7 480 200
9050 up 7 480 200
120000 quit
SCRIPT
mkdir -p "$work/win"
TMPDIR="$work/win" "$game" --resources "$resources" --data-dir "$work/win" --seed 5 --play bolas --autoplay \
  --script "$work/window.script" --quit-after-result --record "$work/window.replay" > "$work/window.log" 2>&1
grep -q '^clock real$' "$work/window.replay" 2>/dev/null ||
  { fail "the window round was not recorded"; grep -v '^objeto_insertar' "$work/window.log" | tail -40; }
[ "$(grep '^steps ' "$work/window.replay" | sed 's/^steps //' | fold -w1 | sort -u | wc -l)" -gt 1 ] ||
  fail "the window round's frame times did not vary"
grep -q '^at [0-9]* key 0 1$' "$work/window.replay" || fail "the script's keys were not recorded"
recorded=$(sed -n 's/^score //p' "$work/window.replay")
out=$(headless "$work/winrep" --replay "$work/window.replay"); rc=$?
[ $rc -eq 0 ] && [ "$(echo "$out" | scoreline)" = "$recorded" ] || fail "the window round did not replay its score $recorded"
echo "$out" | grep -q '^replay: round 1 as recorded' || fail "the window round's display did not replay exactly"
echo "window round: $recorded, $(wc -c < "$work/window.replay") bytes"

# Hand-edited replays: a moved input, a changed score or display digest give 3 with the replayed score and
# the difference; a truncated file, another version or another catalogue, a relabelled screen or a file
# over 1 MiB give 2 and say why; CRLF line ends replay as LF ones.
base="$work/4.replay" # Classic Ducks: moving targets, so a shot a frame late lands elsewhere
expect() { # label code pattern file
  local out rc
  out=$(headless "$work/edit-$1" --replay "$4"); rc=$?
  [ $rc -eq "$2" ] || fail "$1: exit $rc, expected $2"
  echo "$out" | grep -q -- "$3" || fail "$1: no \"$3\" in the output"
  echo "$out" | grep -qi 'sanitizer\|segmentation' && fail "$1: crashed"
}
shot=$(grep -n '^in [0-9]* touch 0 2 ' "$base" | sed -n 2p | cut -d: -f1)
awk -v n="$shot" 'NR == n { $2 = $2 + 1 } NR == n + 1 && $3 == "touch" { $2 = $2 + 1 } { print }' "$base" > "$work/moved.replay"
expect moved 3 '^replay: round 1 (Classic Ducks) scored .*difference' "$work/moved.replay"
sed 's/^score \(.*\)$/score 12345/' "$base" > "$work/score.replay"
expect score 3 'recorded 12345: difference' "$work/score.replay"
echo "$(headless "$work/edit-score2" --replay "$work/score.replay" | scoreline)" | grep -q "^$(sed -n 's/^score //p' "$base")$" ||
  fail "score: the replayed score is not printed"
head -c $(( $(wc -c < "$base") * 2 / 3 )) "$base" > "$work/truncated.replay"
expect truncated 2 'damaged at line' "$work/truncated.replay"
sed 's/^version .*/version Tarvexa 0.0.9/' "$base" > "$work/version.replay"
expect version 2 'needs that version' "$work/version.replay"
sed 's/^fingerprint .*/fingerprint 0123456789abcdef/' "$base" > "$work/fingerprint.replay"
expect fingerprint 2 'other rules or screens' "$work/fingerprint.replay"
printf 'not a replay\n' > "$work/garbage.replay"
expect garbage 2 'not a Tarvexa replay' "$work/garbage.replay"
sed 's/^screen .*/screen Crazy Ducks/' "$base" > "$work/relabelled.replay"
expect relabelled 2 'is not the ranking of Crazy Ducks' "$work/relabelled.replay"
sed 's/^display .*/display 0123456789abcdef/' "$base" > "$work/display.replay"
expect display 3 'display differs' "$work/display.replay"
sed 's/$/\r/' "$base" > "$work/crlf.replay"
expect crlf 0 '^replay: round 1 as recorded' "$work/crlf.replay"
{ cat "$base"; head -c 1100000 /dev/zero | tr '\0' 'x'; } > "$work/large.replay"
expect large 2 'more than a replay may have' "$work/large.replay"
"$game" --replay "$base" --autoplay >/dev/null 2>&1; [ $? -eq 2 ] || fail "--replay with --autoplay did not exit 2"

finish "Replays"
