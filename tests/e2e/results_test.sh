#!/usr/bin/env bash
# Whole-process checks of the result windows: a ball screen played by the built-in player stores its
# printed score at its rank and leaves the result picture at half size; on an iOS device the record goes
# to the desktop boards once; a tour played screen by screen through the play menu stores one tour built
# from the printed scores.
# usage: results_test.sh TARVEXA RESOURCES
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
resources=$(cd "$resources" && pwd)

# Width x height of a JPEG from its first start-of-frame marker (FF C0..C2).
jpeg_size() {
  od -An -v -tu1 "$1" | tr -s ' ' '\n' | awk 'NF {b[n++]=$1}
    END {for (i = 2; i + 8 < n; i++) if (b[i] == 255 && b[i+1] >= 192 && b[i+1] <= 194) {
           print b[i+7]*256+b[i+8] "x" b[i+5]*256+b[i+6]; exit}}'
}

# The centre "X Y" of the button with this id in a display dump.
button_centre() {
  grep -o "\"kind\":\"button\"[^]]*\"id\":\"$2\"[^]]*\]" "$1" | head -1 | sed 's/.*"bounds":\[\([^]]*\)\]/\1/' |
    awk -F, '{printf "%d %d\n", ($1+$3)/2, ($2+$4)/2}'
}

# One headless run in documents folder $1 (its temporary folder under $1 too); the rest are options.
run() {
  local data=$1
  shift
  mkdir -p "$data"
  TMPDIR="$data" TARVEXA_KEEP_TEMPORARY=1 "$game" --headless --resources "$res" --data-dir "$data" --seed 5 "$@" 2>&1 | tee -a "$work/all.log"
  return "${PIPESTATUS[0]}"
}

printed_score() { sed -n 's/^score: \(-\?[0-9]*\)$/\1/p'; }

# The <valor> at <orden> R of a per-screen score file, and its date.
entry() { # file rank -> "value date"
  awk -v r="$2" '/<orden>/ {gsub(/<[^>]*>/, ""); o=$0} /<fecha>/ {gsub(/<[^>]*>/, ""); f=$0}
    /<valor>/ {gsub(/<[^>]*>/, ""); if (o == r) print $0, f}' "$1"
}

# ---- One ball screen, then its result window
res=$resources
single=$work/single
out=$(run "$single/a" --play "Fixed Balls" --autoplay --quit-after-result); rc=$?
[ $rc -eq 0 ] || fail "single run exited $rc"
score=$(echo "$out" | printed_score)
file=$single/a/puntuacion_bolas.xml
if [ -z "$score" ]; then
  fail "no score line: $out"
else
  [ "$(entry "$file" 1 | cut -d' ' -f1)" = "$score" ] || fail "first play: rank 1 is not $score: $(cat "$file")"
  [ "$(grep -c '<puntuacion>' "$file")" -eq 1 ] || fail "first play stored more than one entry"
  pictures=$(ls -d "$single/a"/tarvexa-*)
  [ "$(jpeg_size "$pictures/pantallapuntos_original.jpg")" = "960x640" ] || fail "full picture is not 960x640"
  [ "$(jpeg_size "$pictures/pantallapuntos.jpg")" = "480x320" ] || fail "shared picture is not at half size"

  # The same seed plays the same score: against a stored equal one it ranks above it.
  {
    printf "<?xml version='1.0'?>\n<puntuaciones>\n<pantalla nombre='puntuacion_bolas.xml' puntuacionmaxima='%s'>\n" \
      $((score + 1))
    r=1
    for v in $((score + 1)) "$score" $((score - 1)); do
      printf '<puntuacion>\n<orden>%s</orden>\n<fecha>1/1/2020</fecha>\n<valor>%s</valor>\n</puntuacion>\n' "$r" "$v"
      r=$((r + 1))
    done
    printf '</pantalla>\n</puntuaciones>\n'
  } > "$work/seeded.xml"
  mkdir -p "$single/b"
  cp "$work/seeded.xml" "$single/b/puntuacion_bolas.xml"
  again=$(run "$single/b" --play "Fixed Balls" --autoplay --quit-after-result | printed_score)
  [ "$again" = "$score" ] || fail "the same seed scored $score then $again"
  file=$single/b/puntuacion_bolas.xml
  [ "$(entry "$file" 1)" = "$((score + 1)) 1/1/2020" ] || fail "rank 1 moved: $(entry "$file" 1)"
  [ "$(entry "$file" 2 | cut -d' ' -f1)" = "$score" ] && [ "$(entry "$file" 2 | cut -d' ' -f2)" != "1/1/2020" ] ||
    fail "the new score is not at rank 2: $(cat "$file")"
  [ "$(entry "$file" 3)" = "$score 1/1/2020" ] || fail "the equal stored score is not at rank 3"
  [ "$(entry "$file" 4)" = "$((score - 1)) 1/1/2020" ] || fail "the lower stored score is not at rank 4"
  grep -q "puntuacionmaxima='$((score + 1))'" "$file" || fail "the best ever changed"
fi

# ---- The record on the desktop's Game Center boards: sent once, not again for an equal score
if [ -n "${score:-}" ]; then
  lb=$work/leaderboard
  out=$(run "$lb" --device ios --player "Results Tester" --play "Fixed Balls" --autoplay --quit-after-result)
  echo "$out" | grep -q "^Game Center: score $score to grp.Classic_Fix_Balls$" || fail "the record was not sent: $out"
  echo "$out" | grep -q "^Alert: Results Tester / Congratulations, new record sent to Game Center!" ||
    fail "no record alert titled with the player"
  grep -qa "Results Tester" "$lb/leaderboards.sqlite" || fail "the board does not know the player"
  out=$(run "$lb" --device ios --player "Results Tester" --play "Fixed Balls" --autoplay --quit-after-result)
  echo "$out" | grep -q "^score: $score$" || fail "the second iOS run scored differently"
  echo "$out" | grep -q "^Game Center: score" && fail "a score equal to the board's best was sent again"
fi

# ---- A tour over the screens that exist: a catalogue of the ball screens
res=$work/resources
mkdir -p "$res"
for f in "$resources"/*; do ln -s "$f" "$res/"; done
rm "$res/pantallas.xml" "$res/tourencurso.xml"
# Keep the declaration, the root and the entries of the screens whose level scenes are built: the ball shelves.
keep_screens() {
  awk '/<pantalla>/ {block=$0 "\n"; inside=1; next}
       inside {block=block $0 "\n"
               if (/<\/pantalla>/) {inside=0; if (block ~ /<(escena|fic_lua)>(bolas|bolas_moviles|bolas_moviles_aleatorias)</) printf "%s", block}
               next}
       {print}' "$1"
}
keep_screens "$resources/pantallas.xml" > "$res/pantallas.xml"
keep_screens "$resources/tourencurso.xml" > "$res/tourencurso.xml"
screens=$(grep -c '<pantalla>' "$res/pantallas.xml")
[ "$screens" -ge 2 ] || fail "only $screens ball screens in the catalogue"

tour=$work/tour
mkdir -p "$tour"
cp "$res/settings.xml" "$tour/" # not a first start: the main menu comes up
# Finds a button of the play menu as the tour file now stands.
menu_button() {
  printf '1500 dump %s\n1550 quit\n' "$work/menu.json" > "$work/m1.txt"
  run "$tour" --script "$work/m1.txt" >/dev/null
  local play
  play=$(button_centre "$work/menu.json" play)
  printf '1500 down 5 %s\n1600 up 5 %s\n4000 dump %s\n4050 quit\n' "$play" "$play" "$work/menu.json" > "$work/m2.txt"
  run "$tour" --script "$work/m2.txt" >/dev/null
  echo "$play|$(button_centre "$work/menu.json" "$1")"
}

totals=0
expected_scores=()
for n in $(seq 1 "$screens"); do
  choice=continuetour
  [ "$n" -eq 1 ] && choice=newtour
  buttons=$(menu_button $choice)
  play=${buttons%%|*}
  pick=${buttons##*|}
  [ -n "$play" ] && [ -n "$pick" ] || { fail "screen $n: no $choice button in the play menu"; break; }
  # The script ends the run only as a time limit: the result picture ends it first.
  printf '1500 down 5 %s\n1600 up 5 %s\n3500 down 5 %s\n3600 up 5 %s\n600000 quit\n' "$play" "$play" "$pick" "$pick" \
    > "$work/t.txt"
  out=$(run "$tour" --script "$work/t.txt" --autoplay --quit-after-result); rc=$?
  s=$(echo "$out" | printed_score)
  [ $rc -eq 0 ] && [ -n "$s" ] || { fail "tour screen $n: exited $rc without a score"; break; }
  scene=$(sed -n 's/.*<escena>\(.*\)<\/escena>.*/\1/p' "$res/pantallas.xml" | sed -n "${n}p")
  echo "$out" | grep -q "^Entrando en escena: $scene$" || fail "tour screen $n was not played in $scene"
  expected_scores+=("$s")
  totals=$((totals + s))
  echo "tour screen $n: score $s"
done

ranking=$tour/puntuaciontour.xml
[ "$(grep -c '<tour>' "$ranking" 2>/dev/null)" = 1 ] || fail "the tour ranking does not hold one tour"
stored=$(awk '/<score>/ {gsub(/<[^>]*>/, ""); printf "%s ", $0}' "$ranking")
[ "$stored" = "${expected_scores[*]} " ] || fail "stored scores '$stored', printed '${expected_scores[*]}'"
names=$(awk '/<nombre>/ {gsub(/<[^>]*>/, ""); printf "%s|", $0}' "$ranking")
[ "$names" = "$(awk '/<nombre>/ {gsub(/<[^>]*>/, ""); printf "%s|", $0}' "$res/pantallas.xml")" ] ||
  fail "the stored screens are not the catalogue's: $names"
grep -q "<scoretotal>$totals</scoretotal>" "$ranking" || fail "the stored total is not $totals"
grep -q "<ranking>1</ranking>" "$ranking" || fail "the tour is not ranked 1"
grep -q "<id>1</id>" "$ranking" || fail "the tour is not tour 1"
progress=$tour/tourencurso.xml
grep -q '<estado>No Iniciado</estado>' "$progress" || fail "the tour in progress is still running"
grep -q '<id>2</id>' "$progress" || fail "the next tour is not counted"
[ "$(grep -c '<score></score>' "$progress")" = "$screens" ] || fail "the new tour's scores are not empty"
# The stored tour keeps the replay of its rounds, played across runs, which replays to the same scores.
tourreplay=$(sed -n 's/^<fichero>\(tour-.*\)<\/fichero>$/\1/p' "$tour/replays/indice.xml" 2>/dev/null)
if [ -n "$tourreplay" ] && [ "$(grep -c '^round$' "$tour/replays/$tourreplay")" = "$screens" ]; then
  replayed=$(run "$work/tourreplay" --replay "$tour/replays/$tourreplay" | printed_score | tr '\n' ' ')
  [ "$replayed" = "${expected_scores[*]} " ] || fail "the tour's replay scored '$replayed', played '${expected_scores[*]}'"
  ls "$tour/replays" | grep -q '^tourencurso-' && fail "the finished tour's chain of rounds was left behind"
else
  fail "the stored tour kept no replay of its $screens rounds"
fi

# ---- Tours in one run: the tour window's next button, pressed again and again, leads on screen by
# screen and into new tours; every completed tour is stored with the scores printed for it.
tours=$work/tours
mkdir -p "$tours"
cp "$res/settings.xml" "$tours/"
buttons=$(tour=$tours menu_button newtour)
pick=${buttons##*|}
if [ -n "$pick" ]; then
  next_x=$(awk 'BEGIN {printf "%d", 960 / 2 - 0.9 * 960 / 4}') # the next button, a quarter of the footer left
  next_y=$((200 + 640 / 2))
  {
    printf '1500 down 5 %s\n1600 up 5 %s\n3500 down 5 %s\n3600 up 5 %s\n' "${buttons%%|*}" "${buttons%%|*}" "$pick" "$pick"
    for t in $(seq 6000 1000 240000); do printf '%d down 6 %s %s\n%d up 6 %s %s\n' $t $next_x $next_y $((t + 80)) $next_x $next_y; done
    printf '240500 quit\n'
  } > "$work/tours.txt"
  printed=($(run "$tours" --script "$work/tours.txt" --autoplay | printed_score))
  complete=$(( ${#printed[@]} / screens ))
  [ "$complete" -ge 1 ] || fail "no tour completed in one run (${#printed[@]} screens played)"
  [ "$(grep -c '<tour>' "$tours/puntuaciontour.xml" 2>/dev/null)" = "$complete" ] ||
    fail "$complete tours played, $(grep -c '<tour>' "$tours/puntuaciontour.xml" 2>/dev/null) stored"
  for k in $(seq 1 "$complete"); do
    want="${printed[*]:$(( (k - 1) * screens )):$screens} "
    got=$(awk -v id="$k" '/<id>/ {gsub(/<[^>]*>/, ""); mine = ($0 == id)} mine && /<score>/ {gsub(/<[^>]*>/, ""); printf "%s ", $0}' \
      "$tours/puntuaciontour.xml")
    [ "$got" = "$want" ] || fail "tour $k stored '$got', played '$want'"
  done
  grep -q "<id>$((complete + 1))</id>" "$tours/tourencurso.xml" || fail "the tour in progress is not tour $((complete + 1))"
  echo "one run: ${#printed[@]} screens, $complete tours stored"
else
  fail "no newtour button for the one-run tours"
fi

# Sanitizer builds report here without changing the exit code.
grep -m3 -E 'runtime error:|AddressSanitizer|LeakSanitizer' "$work/all.log" && fail "sanitizer reports in the runs"

finish "result windows"
