#!/usr/bin/env bash
# The frame-time trace of a real window (SDL's dummy video driver, software renderer): every screen, and
# the game's first start, run for a few seconds with --frame-log, all in parallel, and each trace must
# hold one well-formed line per frame.
# usage: frame_log_test.sh TARVEXA RESOURCES
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

frames=150
screens=("Fixed Balls" "Balls in Motion" "Crazy Balls" "Classic Ducks" "Crazy Ducks" "Clay Shooting" "Flying Cans"
         "Cans and Clay" "Flying Birds" "Eagles in the Forest")

run_window() { # NAME ARGS...: a windowed run whose trace is $work/NAME.log
  local name=$1
  shift
  "$game" --resources "$resources" --data-dir "$work/data-$name" --seed 1 --renderer software --frames $frames \
    --frame-log "$work/$name.log" "$@" > "$work/$name.out" 2>&1
  echo $? > "$work/$name.rc"
}

i=0
for screen in "${screens[@]}"; do
  run_window "s$i" --play "$screen" --autoplay &
  i=$((i + 1))
done
run_window menu &
run_window big --size 1920x1080 --play "Crazy Balls" --autoplay &
wait

# A trace: the header, then frames 1..N in order, each with three times in ms and the scene's name.
check_trace() { # NAME SCENE
  local name=$1 scene=$2 log="$work/$1.log"
  [ "$(cat "$work/$name.rc")" = 0 ] || { fail "$name exited $(cat "$work/$name.rc"): $(tail -3 "$work/$name.out")"; return; }
  grep -q "^Renderer: software$" "$work/$name.out" || fail "$name did not draw with the software renderer"
  [ "$(head -1 "$log")" = "# frame update_ms render_ms present_ms scene" ] || fail "$name: no header in the trace"
  local bad
  bad=$(awk -v n=$frames 'NR == 1 { next }
    { f = NR - 1
      if (NF != 5 || $1 != f) { print "line " NR ": " $0; exit }
      for (i = 2; i <= 4; i++) if ($i !~ /^[0-9]+\.[0-9][0-9][0-9]$/) { print "line " NR ": " $0; exit } }
    END { if (NR - 1 != n) print (NR - 1) " frames instead of " n }' "$log")
  [ -z "$bad" ] || fail "$name: malformed trace: $bad"
  grep -q " $scene\$" "$log" || fail "$name: the trace never shows the scene $scene"
  # Frames of a level in play are drawn: some render time is recorded.
  awk -v s="$scene" '$5 == s && $3 > 0 { found = 1 } END { exit !found }' "$log" || fail "$name: no frame of $scene was drawn"
}

scenes=(bolas bolas_moviles bolas_moviles_aleatorias patos patos bolas_cielo bolas_flotantes latas_platos pajaros_cielo pajaros_bosque)
for i in "${!screens[@]}"; do
  check_trace "s$i" "${scenes[$i]}"
done
check_trace menu menu_idioma # the first start shows the language screen
check_trace big bolas_moviles_aleatorias

# A trace that cannot be written is reported, and the game runs on without it.
"$game" --headless --resources "$resources" --data-dir "$work/data-x" --frames 5 --frame-log "$work/no/such/dir/f.log" \
  > "$work/x.out" 2>&1 || fail "an unwritable frame log stopped the game"
grep -q "Cannot write the frame log" "$work/x.out" || fail "an unwritable frame log is not reported"
"$game" --headless --resources "$resources" --renderer opengl > /dev/null 2>&1
[ $? -eq 2 ] || fail "--renderer opengl is not refused with exit code 2"

finish "frame log"
