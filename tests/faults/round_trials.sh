#!/usr/bin/env bash
# Rounds ended at random moments, COUNT trials over one documents folder: kill -9 (MODE kill), or SIGTERM,
# SIGINT, SIGHUP or SIGPIPE (MODE signal) while a round plays, ends and its files are written. After each:
# a signal ended the game with exit code 0; every score the game reported is stored (or the full ranking
# holds 25 better ones) with its replay linked to its row and in the --record file; and once the game has
# started again, no temporary file is left, nothing is damaged, every replay file is linked and every link
# names a row that holds the score and date it was written for.
# The trials stop by themselves: each run is bounded by `timeout`, the whole by a deadline.
# usage: round_trials.sh TARVEXA RESOURCES MODE COUNT (TARVEXA_TRIALS, when set, overrides COUNT)
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh"
mode=$3
count=${TARVEXA_TRIALS:-$4}
data="$work/data"
ranking="$data/puntuacion_bolas.xml"
index="$data/replays/indice.xml"
record="$data/rondas.replay"
mkdir -p "$data" "$work/tmp"
# About 0.7 s a trial on a quiet machine; four times that is the bound.
deadline=$((SECONDS + 60 + count * 3))

game_run() { TMPDIR="$work/tmp" timeout -s KILL 30 "$game" --headless --resources "$resources" --data-dir "$data" "$@"; }
# A round in the background, the game itself being the job (so that the signal reaches it): $pid.
play() {
  ( TMPDIR="$work/tmp" exec "$game" --headless --resources "$resources" --data-dir "$data" --seed "$1" \
      --play "Fixed Balls" --autoplay --quit-after-result --record "$record" ) >"$work/trial.log" 2>&1 &
  pid=$!
}
# Waits for the round's end, 30 s at most; its exit code, or 137 once it had to be killed.
finish_round() {
  local waited=0
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 3000 ]; do sleep 0.01; waited=$((waited + 1)); done
  kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  { wait "$pid"; } 2>/dev/null
}
now_ms() { date +%s%3N; }
pause_ms() { sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"; }

# Every link of the index as "ranking|score|date|file|row", one a line.
links() {
  [ -f "$index" ] || return 0
  awk '/<enlace>/ {r = v = f = x = n = ""}
       /<ranking>/ {gsub(/<[^>]*>/, ""); r = $0} /<entrada>/ {gsub(/<[^>]*>/, ""); v = $0}
       /<fecha>/ {gsub(/<[^>]*>/, ""); f = $0} /<fichero>/ {gsub(/<[^>]*>/, ""); x = $0}
       /<fila>/ {gsub(/<[^>]*>/, ""); n = $0} /<\/enlace>/ {print r "|" v "|" f "|" x "|" n}' "$index"
}
# "score|date" of the ranking's row N.
row() {
  awk -v n="$1" '/<orden>/ {k++} /<fecha>/ {gsub(/<[^>]*>/, ""); f = $0}
    /<valor>/ {gsub(/<[^>]*>/, ""); if (k == n) print $0 "|" f}' "$ranking"
}
# Every link names a row holding its score and date, and its replay file is there.
links_hold() { # label
  local r v f x n
  while IFS='|' read -r r v f x n; do
    [ "$r" = puntuacion_bolas.xml ] || { fail "$1: a link to $r"; continue; }
    [ "$(row "$n")" = "$v|$f" ] || fail "$1: row $n holds '$(row "$n")', its link '$v|$f'"
    [ -s "$data/replays/$x" ] || fail "$1: the linked replay $x is missing"
  done < <(links)
}

# How long a round takes here, start to end, the shortest of three: the moments are spread over it.
length=100000
for warm in 1 2 3; do
  start=$(now_ms)
  play "$warm"
  finish_round
  took=$(($(now_ms) - start))
  [ "$took" -lt "$length" ] && length=$took
done
rm -rf "$data" && mkdir -p "$data"
[ "$length" -gt 0 ] || length=1
echo "a round takes $length ms"

# The shell's own notes of the rounds it saw killed are noise here.
exec 2>/dev/null
signals=(TERM INT HUP PIPE)
trials=0 reported=0 cut=0
for trial in $(seq "$count"); do
  if [ $SECONDS -ge $deadline ]; then
    fail "only $trials of $count trials before the deadline"
    break
  fi
  # Anywhere from the start to the round's end.
  delay=$((RANDOM % (length + 1)))
  play "$trial"
  # A signal's moments count from the game's first code: before it the dynamic loader is still mapping
  # SDL's libraries, and nothing of the game runs yet to handle anything. That moment is when SIGPIPE
  # shows as ignored.
  if [ "$mode" = signal ]; then
    for _ in $(seq 2000); do
      ignored=$(awk '/^SigIgn:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
      [ -z "$ignored" ] && break
      [ $((0x$ignored >> 12 & 1)) -eq 1 ] && break
      sleep 0.001
    done
  fi
  pause_ms "$delay"
  if [ "$mode" = kill ]; then
    kill -9 "$pid" 2>/dev/null
    finish_round
  else
    signal=${signals[$((RANDOM % ${#signals[@]}))]}
    kill -s "$signal" "$pid" 2>/dev/null
    finish_round
    rc=$?
    [ $rc -eq 0 ] || fail "trial $trial: SIG$signal after $delay ms ended the game with $rc"
  fi
  trials=$((trials + 1))
  score=$(sed -n 's/^score: \(-\?[0-9]*\)$/\1/p' "$work/trial.log")
  if [ -n "$score" ]; then
    reported=$((reported + 1))
    if grep -q "^<valor>$score</valor>$" "$ranking"; then
      links | grep -q "^puntuacion_bolas.xml|$score|" || fail "trial $trial: the reported $score has no replay linked"
    else
      rows=$(grep -c '<valor>' "$ranking")
      lowest=$(sed -n 's/^<valor>\(.*\)<\/valor>$/\1/p' "$ranking" | sort -n | head -1)
      [ "$rows" -ge 25 ] && [ "$lowest" -ge "$score" ] || fail "trial $trial: the reported score $score is not stored"
    fi
    grep -q "^score $score$" "$record" || fail "trial $trial: the reported score $score is not in the --record file"
  fi
  # The next start cleans up what the kill left.
  game_run --frames 2 --record "$record" >"$work/restart.log" 2>&1 || fail "trial $trial: the restart failed"
  grep -q 'left by a write that was interrupted\|no ranking row names\|Repeticion retirada' "$work/restart.log" &&
    cut=$((cut + 1))
  left=$(find "$data" -name '*tmp*' -o -name '*.damaged*' | head -3)
  [ -z "$left" ] || fail "trial $trial: left after the restart: $left"
  links_hold "trial $trial"
  for f in "$data"/replays/*.replay; do
    [ -e "$f" ] || continue
    name=$(basename "$f")
    [ "$name" = retodiario.replay ] && continue
    links | grep -q "|$name|" || fail "trial $trial: the replay $name is linked by no row"
  done
  [ $failures -eq 0 ] || break
done
echo "$trials trials: $reported scores reported, $cut restarts cleaned up after a cut write"
[ "$reported" -gt 0 ] || fail "no trial reported a score: the moments never reached a round's end"
finish "$mode during rounds"
