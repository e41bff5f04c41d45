#!/usr/bin/env bash
# Stored documents that are no file the game could have written: a FIFO, a device, a link that loops, a
# link out of the documents folder, a 2 GB sparse file (made sparse, never written). Each, as each stored
# document a round reads, under a whole round: the game neither waits nor reads it (the round takes no
# noticeable time more than over plain files, and less than 100 MB more), keeps it aside as NAME.damaged with a log line, and stores the round's
# score in a fresh regular file.
# usage: strange_stored_files_test.sh TARVEXA RESOURCES
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/common.sh"

make_special() { # KIND PATH
  case $1 in
    fifo) mkfifo "$2" ;;
    device) mknod "$2" c 1 5 2>/dev/null || return 1 ;; # /dev/zero's numbers; only root may make one
    loop) ln -s "$(basename "$2")" "$2" ;;
    outside) : > "$work/elsewhere"; ln -s "$work/elsewhere" "$2" ;;
    sparse) truncate -s 2G "$2" ;;
  esac
}

# The same round over plain files, the slower and larger of two: a refused file may add nothing noticeable
# to it (reading 2 GB would add tens of seconds and gigabytes), whatever the build (the sanitizers' is
# slower and larger); the time's bound leaves room for a loaded machine.
base=0 base_kb=0
for n in 1 2; do
  mkdir -p "$work/plain-$n"
  read -r took kb < <(TMPDIR="$work/plain-$n" /usr/bin/time -f '%e %M' "$game" --headless --resources "$resources" \
    --data-dir "$work/plain-$n" --seed 1 --play "Fixed Balls" --autoplay --quit-after-result 2>&1 >/dev/null | tail -1)
  base=$(awk -v a="$base" -v b="$took" 'BEGIN { print (b > a ? b : a) }')
  [ "$kb" -gt "$base_kb" ] && base_kb=$kb
done
echo "a round over plain files takes $base s and $base_kb KB"

for document in settings.xml puntuacion_bolas.xml preferencias_escritorio.txt replays/indice.xml; do
  for kind in fifo device loop outside sparse; do
    label="$kind as $document"
    data="$work/$kind-${document//\//-}"
    mkdir -p "$data/replays"
    cp "$resources/settings.xml" "$data/settings.xml"
    rm -f "$data/$document"
    make_special "$kind" "$data/$document" || { echo "$label: skipped (mknod needs root)"; continue; }
    out=$(TMPDIR="$data" timeout -s KILL 20 /usr/bin/time -f 'took %e s %M KB' "$game" --headless \
      --resources "$resources" --data-dir "$data" --seed 1 --play "Fixed Balls" --autoplay --quit-after-result 2>&1)
    rc=$?
    [ $rc -eq 0 ] || { fail "$label: exited $rc (137: it hung): $(echo "$out" | tail -2)"; continue; }
    read -r seconds kilobytes < <(echo "$out" | sed -n 's/^took \([0-9.]*\) s \([0-9]*\) KB$/\1 \2/p')
    awk -v s="$seconds" -v b="$base" 'BEGIN { exit !(s < 3 * b + 2.0) }' || fail "$label: took $seconds s, $base s over plain files"
    [ "${kilobytes:-99999999}" -lt $((base_kb + 102400)) ] || fail "$label: took $kilobytes KB, $base_kb KB over plain files"
    [ -e "$data/$document.damaged" ] || [ -L "$data/$document.damaged" ] || fail "$label: not kept aside: $(ls "$data")"
    echo "$out" | grep -q "$(basename "$document") is damaged (" || fail "$label: no log line says why"
    score=$(echo "$out" | sed -n 's/^score: //p')
    [ -n "$score" ] || fail "$label: no score"
    grep -q "<valor>$score</valor>" "$data/puntuacion_bolas.xml" || fail "$label: the score $score is not stored"
    [ -f "$data/$document" ] && [ ! -L "$data/$document" ] || [ ! -e "$data/$document" ] ||
      fail "$label: $document is not a regular file after the round"
    [ "$kind" = outside ] && [ -s "$work/elsewhere" ] && fail "$label: written through the link"
    echo "$label: kept aside, $seconds s, $kilobytes KB"
  done
done
finish "special stored files"
