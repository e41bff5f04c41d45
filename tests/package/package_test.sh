#!/usr/bin/env bash
# The Debian package, made by CPack from this already-built tree, unpacked into a scratch root: the game
# starts from there alone (no --resources, no build folder about) and plays a screen; Debian's own tools
# accept the package and its launcher entry and AppStream data; the manual page names every option of
# --help; the icons have their sizes; the version is the package's.
# usage: package_test.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/test installs it)"; exit 1; }
done

(cd "$build" && cpack --config CPackConfig.cmake -B "$work/pkg") > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack could not make the package"; exit 1; }
deb=$(ls "$work"/pkg/tarvexa_*.deb)
dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb cannot unpack $deb"; exit 1; }
usr=$work/root/usr
game=$usr/games/tarvexa

# ---- The unpacked game runs from its own tree, from a folder with nothing of the build in it.
mkdir -p "$work/elsewhere"
out=$(cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$work/home" TMPDIR="$work" SDL_VIDEODRIVER=dummy \
  SDL_AUDIODRIVER=dummy "$game" --headless --play "Fixed Balls" --autoplay --quit-after-result \
  --data-dir "$work/data" --seed 2 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "the installed game exited $rc: $out"
echo "$out" | grep -qE '^score: -?[0-9]+$' || fail "no score line from the installed game: $out"
[ -f "$work/data/puntuacion_bolas.xml" ] || fail "the installed game stored no score file"
version=$(dpkg-deb -f "$deb" Version)
[ "$("$game" --version)" = "Tarvexa $version" ] || fail "--version says '$("$game" --version)', the package $version"

# ---- Dependencies come from dpkg-shlibdeps: the libraries the executable links are named with versions.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-image-2.0-0 libsqlite3-0 libc6; do
  echo "$depends" | grep -qE "(^|, )$lib \(>= " || fail "Depends does not name $lib with a version: $depends"
done
# Box2D is built into the game (from Debian's source package, with the game's portable trigonometry), so
# that every build steps a world to the same bits: the package needs no libbox2d.
if echo "$depends" | grep -q "libbox2d"; then fail "Depends names libbox2d, which the game has built in: $depends"; fi

# ---- Debian's tools.
desktop=$usr/share/applications/com.example.tarvexa.desktop
metainfo=$usr/share/metainfo/com.example.tarvexa.metainfo.xml
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
out=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian reports errors: $out"
echo "$out" | grep -E '^[EW]: ' && echo "(lintian tags above)"

# ---- The manual page renders cleanly and names every option --help names.
page=$usr/share/man/man6/tarvexa.6.gz
text=$(LC_ALL=C MANWIDTH=200 man --warnings -l "$page" 2>"$work/man.err")  # ASCII, so minus signs are "-"
[ -s "$work/man.err" ] && fail "man warns: $(cat "$work/man.err")"
help=$("$game" --help)
options=$(echo "$help" | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "--help names no options"
synopsis=$(echo "$text" | sed -n '/^SYNOPSIS/,/^DESCRIPTION/p')
for option in $options; do
  echo "$synopsis" | grep -qF -- "[$option" || fail "the manual page's synopsis does not name $option"
  echo "$text" | sed -n '/^OPTIONS/,/^FILES/p' | grep -qE -- "^ +$option( |$)" ||
    fail "the manual page's options do not describe $option"
  # Every option has its own line in --help, and so its own entry in the page's OPTIONS.
  echo "$help" | grep -qE -- "^ +$option( |$)" || fail "--help has no line describing $option"
done

# ---- Icons: every hicolor size, a PNG of that size; the AppStream screenshots were taken by the build.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for size in 16 32 48 64 128 256 512; do
  icon=$usr/share/icons/hicolor/${size}x$size/apps/com.example.tarvexa.png
  [ -f "$icon" ] || { fail "no ${size}px icon"; continue; }
  [ "$(png_size "$icon")" = "${size}x$size" ] || fail "the ${size}px icon is $(png_size "$icon")"
done
for shot in $(grep -o '[a-z]*\.png</image>' "$metainfo" | sed 's/<.*//'); do
  [ "$(png_size "$build/desktop/screenshots/$shot" 2>/dev/null)" = "960x640" ] || fail "screenshot $shot was not taken"
done
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream release is not $version"

# ---- cmake --install under another prefix: bin/ and share/, and the game finds its resources there too.
prefix=$work/prefix/opt
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || fail "cmake --install failed: $(cat "$work/install.log")"
for file in bin/tarvexa share/tarvexa/pantallas.xml share/applications/com.example.tarvexa.desktop \
  share/metainfo/com.example.tarvexa.metainfo.xml share/icons/hicolor/48x48/apps/com.example.tarvexa.png \
  share/man/man6/tarvexa.6.gz share/doc/tarvexa/copyright; do
  [ -f "$prefix/$file" ] || fail "cmake --install made no $file"
done
[ -e "$prefix/share/tarvexa/.stamps" ] && fail "the generator's stamps were installed"
out=$(cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$work/home" TMPDIR="$work" "$prefix/bin/tarvexa" --headless \
  --frames 30 --data-dir "$work/data-prefix" 2>&1) || fail "the game installed under $prefix did not start: $out"

if [ $failures -eq 0 ]; then echo "package: all checks passed"; else exit 1; fi
