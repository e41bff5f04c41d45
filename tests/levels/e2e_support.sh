# Sourced by the whole-process runs of the level screens: a scratch folder, a failure count, one headless
# run of a scene under the built-in player, and the checks every run shares. Needs $game and $resources.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rundir() { # scene difficulty run
  local scene=$1
  echo "$work/${scene// /_}-$2-$3"
}

play() { # scene difficulty run
  local data
  data=$(rundir "$1" "$2" "$3")
  mkdir -p "$data"
  # The difficulty is the first <actual> of settings.xml.
  sed "0,/<actual>2<\/actual>/s//<actual>$2<\/actual>/" "$resources/settings.xml" > "$data/settings.xml"
  TMPDIR="$data" TARVEXA_KEEP_TEMPORARY=1 "$game" --headless --resources "$resources" --data-dir "$data" --seed 1 \
    --play "$1" --autoplay --quit-after-result 2>&1
}

# The one "score: N" line of a run's output ($1) into $score; a failure for label $2 when there is not one.
scoreof() {
  score=$(echo "$1" | sed -n 's/^score: \(-\?[0-9]*\)$/\1/p')
  [ "$(echo "$score" | wc -l)" -eq 1 ] && [ -n "$score" ] || { fail "$2: no single score line"; return 1; }
}

# Run "a" of a scene and difficulty left its result picture, and run "b" repeats its $score exactly.
repeats() { # label scene difficulty
  ls "$(rundir "$2" "$3" a)"/tarvexa-*/pantallapuntos.jpg >/dev/null 2>&1 || fail "$1: no result picture"
  local again
  again=$(play "$2" "$3" b | sed -n 's/^score: //p')
  [ "$again" = "$score" ] || fail "$1: $score then $again with the same seed"
}

# Each named screen on every difficulty: it starts the screen asked for, scores at least $1, leaves its
# result picture and repeats its score with the same seed.
screenruns() { # minimum screen...
  local minimum=$1 screen difficulty first rc
  shift
  for screen in "$@"; do
    for difficulty in 1 2 3; do
      first=$(play "$screen" "$difficulty" a); rc=$?
      [ $rc -eq 0 ] || { fail "$screen $difficulty exited $rc"; continue; }
      echo "$first" | grep -q "^PANTALLA EN JUEGO: $screen$" || fail "$screen $difficulty: not the screen asked for"
      scoreof "$first" "$screen $difficulty" || continue
      [ "$score" -ge "$minimum" ] || fail "$screen $difficulty: score $score is below $minimum"
      repeats "$screen $difficulty" "$screen" "$difficulty"
      echo "$screen difficulty $difficulty: score $score"
    done
  done
}
