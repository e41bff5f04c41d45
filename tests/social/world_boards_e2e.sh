#!/usr/bin/env bash
# Whole-process world boards against the tests' small boards server: a headless round with --boards
# registers, plays its ticket's seed, prints "world: #1" and records the ticket in its replay, which plays
# back to its score; a replay the server cannot take waits in boards_pending and goes at the next start;
# --submit's exit codes; a service that cannot be reached leaves the round offline; --ticket with --seed.
# With TARVEXA_BOARDS_URL set (a fresh `scripts/boards --allow-virtual-clock`), the first part runs against
# that server instead, and the parts that need the tests' own server to misbehave are left out.
# usage: world_boards_e2e.sh TARVEXA RESOURCES FAKE_BOARDS
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh"
fake=$3
data="$work/data"
mkdir -p "$data"
url=${TARVEXA_BOARDS_URL:-}

if [ -z "$url" ]; then
  "$fake" "$work/address" > "$work/fake.log" 2>&1 &
  server=$!
  trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 100); do [ -s "$work/address" ] && break; sleep 0.05; done
  url=$(cat "$work/address")
  [ -n "$url" ] || { fail "the boards server did not start"; finish WorldBoards; }
fi

run() { # data-folder extra-arguments...
  local folder=$1
  shift
  TMPDIR="$folder" "$game" --headless --resources "$resources" --data-dir "$folder" "$@" 2>&1
}
round() { # data-folder extra-arguments...
  local folder=$1
  shift
  run "$folder" --player Ana --play "Fixed Balls" --autoplay --quit-after-result "$@"
}
scoreof() { echo "$1" | sed -n 's/^score: \(-\?[0-9]*\)$/\1/p'; }

# A round for the boards, from ticket to rank.
out=$(round "$data" --boards "$url" --record "$work/first.replay")
score=$(scoreof "$out")
[ -n "$score" ] || fail "the round printed no score"
echo "$out" | grep -q '^world: #1$' || fail "the round did not print world: #1: $(echo "$out" | grep -i world)"
[ "$(echo "$out" | grep '^score: \|^world: ' | cut -d: -f1 | tr '\n' ' ')" = "score world " ] ||
  fail "world: does not follow score:"
sed -n '4,5p' "$work/first.replay" | tr '\n' ' ' | grep -q '^round ticket [A-Za-z0-9._-]* $' ||
  fail "the replay lacks its ticket line after round"
[ "$(stat -c %a "$data/boards_key")" = 600 ] || fail "boards_key is not mode 0600"
echo "$out" | grep -q "$(sed -n 's/^private //p' "$data/boards_key")" && fail "the private key was logged"
out=$(run "$work/rep" --replay "$work/first.replay"); rc=$?
[ $rc -eq 0 ] && [ "$(scoreof "$out")" = "$score" ] || fail "the ticket's replay did not replay its score (rc $rc)"
# The board lists the round; its replay, downloaded, plays back to the same score.
board=$(curl -s "$url/v1/boards/bolas-2?limit=25")
echo "$board" | grep -q "\"name\": *\"Ana\", *\"score\": *$score" || fail "the board does not list the round: $board"
replay=$(echo "$board" | sed -n 's/.*"replay": *"\{0,1\}\([A-Za-z0-9_-]*\).*/\1/p') # a string or a number
curl -s -o "$work/downloaded.replay" "$url/v1/replays/$replay"
out=$(run "$work/rep2" --replay "$work/downloaded.replay"); rc=$?
[ $rc -eq 0 ] && [ "$(scoreof "$out")" = "$score" ] || fail "the downloaded replay did not replay its score (rc $rc)"
echo "world round: score $score"
[ -n "${TARVEXA_BOARDS_URL:-}" ] && { finish WorldBoards; exit 0; }
grep -q "^submission s1 t1 $score$" "$work/fake.log" || fail "the server did not get the round's replay with its score"

# The submission refused (the service's database away): the replay waits and goes at the next start.
kill -USR1 $server
sleep 0.1
out=$(round "$data" --boards "$url")
echo "$out" | grep -q '^world: pending$' || fail "a refused submission did not print world: pending"
pending=$(ls "$data/boards_pending/"*.replay 2>/dev/null | head -1)
[ -n "$pending" ] || fail "the refused replay was not kept in boards_pending"
cp "$pending" "$work/kept.replay"
kill -USR2 $server
sleep 0.1
out=$(round "$data" --boards "$url")
echo "$out" | grep -q '^World boards: the replay kept for ticket t2 was sent$' || fail "the kept replay was not sent at the next start"
ls "$data/boards_pending/"*.replay >/dev/null 2>&1 && fail "the sent replay is still kept"
grep -q '^submission s[0-9]* t2 ' "$work/fake.log" || fail "the server never got the kept replay"
echo "$out" | grep -q '^world: #1$' || fail "the round after the kept one was not counted"

# --submit: a used ticket is rejected (3), a replay without a ticket is bad input (2), no service is 4.
out=$(run "$data" --boards "$url" --submit "$work/kept.replay"); rc=$?
[ $rc -eq 3 ] && echo "$out" | grep -q '^world: not counted ticket$' || fail "--submit of a used ticket: rc $rc, $out"
round "$work/plain" --record "$work/plain.replay" >/dev/null
out=$(run "$data" --boards "$url" --submit "$work/plain.replay"); rc=$?
[ $rc -eq 2 ] || fail "--submit of a replay without a ticket: rc $rc, $out"
out=$(run "$data" --boards "$url" --submit "$work/missing.replay"); rc=$?
[ $rc -eq 2 ] || fail "--submit of a missing file: rc $rc"

# --ticket with --seed: the round carries the ticket and plays the seed, whatever the ticket.
a=$(round "$work/ta" --ticket abc-1 --seed 7 --record "$work/ta.replay")
b=$(round "$work/tb" --ticket xyz-2 --seed 7 --record "$work/tb.replay")
grep -q '^ticket abc-1$' "$work/ta.replay" || fail "--ticket did not put its line in the replay"
[ "$(grep '^random ' "$work/ta.replay")" = "$(grep '^random ' "$work/tb.replay")" ] &&
  [ "$(scoreof "$a")" = "$(scoreof "$b")" ] || fail "two tickets of one seed played differently"
run "$work/tc" --ticket abc --play "Fixed Balls" >/dev/null; rc=$?
[ $rc -eq 2 ] || fail "--ticket without --seed: rc $rc"
run "$work/tc" --ticket "a b" --seed 1 >/dev/null; rc=$?
[ $rc -eq 2 ] || fail "--ticket with a bad id: rc $rc"

# The service away: the round plays offline at once and prints no world line; --submit exits 4.
kill $server
wait $server 2>/dev/null
start=$(date +%s%N)
out=$(round "$data" --boards "$url")
took=$(( ($(date +%s%N) - start) / 1000000 ))
[ -n "$(scoreof "$out")" ] || fail "with the service away the round did not play"
echo "$out" | grep -q '^world: ' && fail "a round played offline printed a world line"
[ $took -lt 10000 ] || fail "with the service away the round took $took ms"
out=$(run "$data" --boards "$url" --submit "$work/first.replay"); rc=$?
[ $rc -eq 4 ] || fail "--submit with the service away: rc $rc, $out"

# Without --boards nothing reaches the service: no key is made.
[ -e "$work/plain/boards_key" ] && fail "a run without --boards made a key"
finish WorldBoards
