#!/usr/bin/env bash
# Smoke check of the contact-sheet gallery: one language at one size, the first screen of the catalogue only.
# usage: gallery_test.sh GALLERY RESOURCES
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

out=$("$game" --resources "$resources" --out "$work/sheets" --language ruso --size 960x640 --only 1 2>&1); rc=$?
[ $rc -eq 0 ] || fail "the gallery exited $rc: $(echo "$out" | tail -3)"
sheet="$work/sheets/ruso-960x640.png"
[ -f "$sheet" ] || fail "no contact sheet"
# Nine menus (the Controls screen among them) and scores, the first screen at 12 s, paused and at its result,
# and again in a tour; each play cleared before its time adds its time left turning into points. Then the
# first screen again at 12 s in the high-contrast look.
tiles=$(ls "$work/sheets/ruso-960x640" 2>/dev/null | wc -l)
[ "$tiles" -ge 15 ] && [ "$tiles" -le 17 ] || fail "$tiles tiles instead of 15 to 17"
for tile in "$work/sheets/ruso-960x640"/*.png; do
  [ "$(png_size "$tile")" = "960x640" ] || fail "$(basename "$tile") is $(png_size "$tile")"
done
for name in 01-language 02-main_menu 06-controls 10-fixed_balls_12_s 11-fixed_balls_paused fixed_balls_result \
  fixed_balls__tour__12_s fixed_balls__tour__result fixed_balls__high_contrast__12_s; do
  ls "$work/sheets/ruso-960x640"/*"$name.png" >/dev/null 2>&1 || fail "no tile $name"
done
# Six tiles of 320 x 213 a row, 8 pixels apart, under a 40-pixel title, each with a 26-pixel label.
[ "$(png_size "$sheet")" = "1976x$((40 + 3 * (213 + 26 + 8) + 8))" ] || fail "the sheet is $(png_size "$sheet")"
finish "Gallery.ContactSheetOfOneLanguage"
