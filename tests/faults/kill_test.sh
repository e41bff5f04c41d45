#!/usr/bin/env bash
# kill -9 at random moments of the score writes, 100 trials: after each, every stored file is whole, the
# old or the new version, never damaged or missing, and no write that had completed is lost.
# usage: kill_test.sh SCORE_WRITER RESOURCES
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh"
writer=$game
data="$work/data"
mkdir -p "$data/tmp"

last=0
for trial in $(seq 100); do
  "$writer" "$data" "$resources" write >>"$work/writer.log" 2>&1 &
  pid=$!
  # 1 to 40 ms: from before the seed is copied to dozens of writes in.
  sleep "0.0$(printf '%02d' $((RANDOM % 40 + 1)))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  n=$("$writer" "$data" "$resources" check 2>"$work/check.err") ||
    { fail "trial $trial: $(cat "$work/check.err")"; break; }
  [ "$n" -ge "$last" ] || { fail "trial $trial: $n writes stored after $last had been"; break; }
  last=$n
done
[ "$last" -gt 100 ] || fail "only $last writes in 100 trials"
# Each start removes what a kill left half-written: proof that the kills landed inside writes.
cut=$(grep -c 'left by a write that was interrupted' "$work/writer.log")
[ "$cut" -ge 5 ] || fail "only $cut of the kills landed inside a write"
finish "kill -9 during score writes ($last writes, $cut cut short)"
