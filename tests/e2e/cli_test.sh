#!/usr/bin/env bash
# Whole-process checks of the tarvexa executable: headless runs driven by a script, exit codes.
# usage: cli_test.sh TARVEXA RESOURCES
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# PNG width and height from the IHDR chunk (big-endian at bytes 16..23).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

run() { "$game" --headless --resources "$resources" --data-dir "$work/data" --seed 1 "$@"; }

for size in 960x640 1920x1080; do
  printf '200 down 1 480 320\n300 up 1 480 320\n1500 screenshot %s\n' "$work/shot-$size.png" > "$work/s.txt"
  out=$(run --size "$size" --script "$work/s.txt" 2>&1); rc=$?
  [ $rc -eq 0 ] || fail "script run at $size exited $rc: $out"
  [ -f "$work/shot-$size.png" ] || { fail "no screenshot at $size"; continue; }
  [ "$(png_size "$work/shot-$size.png")" = "$size" ] || fail "screenshot at $size is $(png_size "$work/shot-$size.png")"
done

printf '100 dump %s\n' "$work/tree.json" > "$work/d.txt"
run --script "$work/d.txt" >/dev/null 2>&1 || fail "dump run failed"
grep -q '"kind":"group"' "$work/tree.json" 2>/dev/null || fail "the dump holds no display tree"

printf '100 down 1 2 3\n200 fly\n' > "$work/bad.txt"
out=$(run --script "$work/bad.txt" 2>&1); rc=$?
[ $rc -eq 2 ] || fail "a bad script line exited $rc"
echo "$out" | grep -q 'script:2:' || fail "the bad line is not reported with its number: $out"

out=$("$game" --size 12 2>&1); rc=$?
[ $rc -eq 2 ] || fail "a bad --size exited $rc"
echo "$out" | grep -q 'usage:' || fail "no usage message for a bad option"
"$game" --no-such-option >/dev/null 2>&1; [ $? -eq 2 ] || fail "an unknown option did not exit 2"
"$game" --version | grep -q 'Tarvexa' || fail "--version prints no version"

run --frames 30 >/dev/null 2>&1 || fail "--frames run failed"

# A script's times run on while the game is suspended: its resume, and the lines after it, come due.
printf '1000 suspend\n3000 resume\n3500 screenshot %s\n' "$work/resumed.png" > "$work/suspend.txt"
timeout -s KILL 20 "$game" --headless --resources "$resources" --data-dir "$work/data" --seed 1 \
  --script "$work/suspend.txt" >/dev/null 2>&1; rc=$?
[ $rc -eq 0 ] || fail "a script with a 2 s suspension exited $rc (137: it never ended and was killed)"
[ -f "$work/resumed.png" ] || fail "the screenshot after the resume was never taken"

# Every numeric option out of its range is a usage error, NaN and infinities included.
for bad in "--autoplay-skill nan" "--autoplay-skill inf" "--autoplay-skill -1" "--autoplay-skill 2" \
           "--autoplay-skill 0.5x" "--frames -1" "--frames nan" "--frames 1e3" "--seed x"; do
  # shellcheck disable=SC2086
  out=$(run $bad 2>&1); rc=$?
  [ $rc -eq 2 ] || fail "$bad exited $rc"
  echo "$out" | grep -q "needs a" || fail "$bad gives no clear message: $out"
done
out=$("$game" --headless --resources /nonexistent --data-dir "$work/data" 2>&1); rc=$?
[ $rc -eq 2 ] || fail "--resources /nonexistent exited $rc: $out"

# A bad script line is logged in at most 200 characters, its control bytes escaped.
{ printf '100 fly '; head -c 1000000 /dev/zero | tr '\0' 'x'; printf '\033[2J\n'; } > "$work/long.txt"
out=$(run --script "$work/long.txt" 2>&1); rc=$?
[ $rc -eq 2 ] || fail "a 1 MB bad line exited $rc"
[ "${#out}" -lt 400 ] || fail "a 1 MB bad line is logged in ${#out} characters"
printf '100 fly \033[2J\n' > "$work/control.txt"
out=$(run --script "$work/control.txt" 2>&1)
case "$out" in *$'\033'*) fail "a control byte of a bad line reaches the terminal" ;; esac
echo "$out" | grep -qF '\x1b[2J' || fail "the control byte is not shown escaped: $out"

# A --data-dir that names a file is bad input, as is any other bad option.
: > "$work/a-file"
out=$("$game" --headless --resources "$resources" --data-dir "$work/a-file" --frames 3 2>&1); rc=$?
[ $rc -eq 2 ] || fail "--data-dir naming a file exited $rc: $out"
echo "$out" | grep -q 'is not a folder' || fail "--data-dir naming a file gives no clear message: $out"

# Standard output closed after its first byte: the round still ends, stored, with exit code 0.
TMPDIR="$work" "$game" --headless --resources "$resources" --data-dir "$work/pipe" --seed 1 --play "Fixed Balls" \
  --autoplay --quit-after-result 2>/dev/null | head -c1 >/dev/null
rc=${PIPESTATUS[0]}
[ $rc -eq 0 ] || fail "a closed standard output ended the game with $rc"
grep -q '<valor>' "$work/pipe/puntuacion_bolas.xml" 2>/dev/null || fail "a closed standard output lost the score"

# Two runs at once with the same TMPDIR each keep their result pictures in a folder of their own, which
# their capture's log line names; without TARVEXA_KEEP_TEMPORARY=1 a run's folder goes when it ends.
mkdir -p "$work/shared" "$work/alone"
for n in 1 2; do
  screen=$([ $n -eq 1 ] && echo "Fixed Balls" || echo "Classic Ducks")
  ( TMPDIR="$work/shared" TARVEXA_KEEP_TEMPORARY=1 exec "$game" --headless --resources "$resources" \
      --data-dir "$work/two-$n" --seed $n --play "$screen" --autoplay --quit-after-result ) >"$work/two-$n.log" 2>&1 &
done
wait
folders=()
for n in 1 2; do
  folder=$(sed -n 's/^Captura de \(.*\)\/pantallapuntos_original\.jpg: .*/\1/p' "$work/two-$n.log")
  [ "$(dirname "$folder")" = "$work/shared" ] || fail "run $n captured into '$folder'"
  [ -s "$folder/pantallapuntos.jpg" ] && [ -s "$folder/pantallapuntos_original.jpg" ] || fail "run $n kept no pictures"
  folders+=("$folder")
done
[ "${folders[0]}" != "${folders[1]}" ] || fail "two runs at once shared the folder ${folders[0]}"
cmp -s "${folders[0]}/pantallapuntos.jpg" "${folders[1]}/pantallapuntos.jpg" && fail "two runs' pictures are the same"
TMPDIR="$work/alone" "$game" --headless --resources "$resources" --data-dir "$work/alone-data" --seed 1 \
  --play "Fixed Balls" --autoplay --quit-after-result >/dev/null 2>&1
[ -z "$(ls -A "$work/alone")" ] || fail "a run left its temporary folder: $(ls -A "$work/alone")"

# SIGTERM, SIGINT and SIGHUP end a long headless run within a second, cleanly, with exit code 0.
for signal in TERM INT HUP; do
  # exec: the background job is the game itself, not a shell around it.
  ( exec "$game" --headless --resources "$resources" --data-dir "$work/data" --seed 1 --frames 1000000000 ) \
    >"$work/signal.log" 2>&1 &
  pid=$!
  sleep 0.5
  kill -s "$signal" "$pid"
  for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "SIG$signal did not end the run within a second"; kill -9 "$pid"; wait "$pid" 2>/dev/null
  else
    wait "$pid"; rc=$?
    [ $rc -eq 0 ] || fail "SIG$signal ended the run with $rc"
    grep -q "ending the game" "$work/signal.log" || fail "SIG$signal is not logged"
  fi
done

finish "command line"
