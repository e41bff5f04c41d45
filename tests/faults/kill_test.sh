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
  : >"$work/trial.log"
  "$writer" "$data" "$resources" write >"$work/trial.log" 2>&1 &
  pid=$!
  # Once its writes begin, 0 to 39 ms: from inside the seed's copy to a few writes in.
  for _ in $(seq 2000); do grep -q '^writing' "$work/trial.log" && break; sleep 0.005; done
  sleep "0.0$(printf '%02d' $((RANDOM % 40)))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  cat "$work/trial.log" >>"$work/writer.log"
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
