# The browser build: Debian's emscripten, the game's libraries built for WebAssembly from Debian's own source
# packages, and the static site. Sourced by scripts/web and scripts/test, after common.sh.

TARVEXA_WEB_PACKAGES=(
  emscripten binaryen dpkg-dev tcl python3 python3-brotli
  chromium-headless-shell
)

# The source packages the game's libraries come from, as Debian ships them (Box2D's is built by the game's own
# CMake, for both builds: src/platform/physics/box2d.cmake).
TARVEXA_WEB_SOURCES=(zlib libpng1.6 libjpeg-turbo freetype mpg123 libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf
  sqlite3)

tarvexa_web_dir() { echo "$(tarvexa_root)/build/web"; }

# emcc needs acorn from Debian's node modules; CMake's try-runs go through node without the flag Node 20 refuses.
tarvexa_web_env() {
  export NODE_PATH=/usr/share/nodejs
}

tarvexa_web_install_packages() {
  local missing=() pkg
  for pkg in "${TARVEXA_WEB_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  # Node and npm may come from elsewhere than Debian (a newer node with its own npm): only their commands matter.
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    elif [ ${#missing[@]} -gt 0 ]; then
      echo "These Debian packages are missing. Run as root:"
      echo "  apt-get update && apt-get install -y ${missing[*]}"
      exit 1
    fi
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    tarvexa_apt $sudo update -qq
    tarvexa_apt $sudo install -y -qq --no-install-recommends "${missing[@]}"
  fi
  tarvexa_deb_src "$sudo"
  local web
  web=$(tarvexa_web_dir)
  if [ ! -d "$web/node_modules/puppeteer-core" ]; then
    mkdir -p "$web"
    (cd "$web" && [ -f package.json ] || echo '{"name":"tarvexa-web-tests","private":true}' >"$web/package.json"
     cd "$web" && npm install --silent --no-audit --no-fund puppeteer-core@23 >/dev/null)
  fi
}

# Fetches and unpacks one source package into deps/src (once).
tarvexa_web_source() {
  local pkg=$1 src
  src="$(tarvexa_web_dir)/deps/src"
  mkdir -p "$src/$pkg"
  if [ ! -f "$src/$pkg/.unpacked" ]; then
    (cd "$src/$pkg" && apt-get source -qq --download-only "$pkg" >/dev/null 2>&1 || true)
    local orig
    orig=$(ls "$src/$pkg"/*.orig.tar.* 2>/dev/null | grep -v -e '\.asc$' -e 'orig-' | head -1)
    if [ -z "$orig" ]; then
      echo "Cannot fetch the source package $pkg (apt-get source)"
      exit 1
    fi
    tar -xf "$orig" -C "$src/$pkg"
    touch "$src/$pkg/.unpacked"
  fi
  # The unpacked tree: the one folder that is not a Debian file.
  find "$src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -1
}

# Builds one CMake project for WebAssembly into the shared prefix, once (a stamp marks it done).
tarvexa_web_cmake() {
  local name=$1 source=$2
  shift 2
  local web prefix build
  web=$(tarvexa_web_dir)
  prefix="$web/deps/prefix"
  build="$web/deps/build/$name"
  [ -f "$build/.installed" ] && return 0
  echo "Building $name for WebAssembly"
  mkdir -p "$build"
  emcmake cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" "$@" >"$build/configure.log" 2>&1 ||
    { tail -30 "$build/configure.log"; exit 1; }
  cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1 || { tail -30 "$build/build.log"; exit 1; }
  cmake --install "$build" >"$build/install.log" 2>&1 || { tail -30 "$build/install.log"; exit 1; }
  touch "$build/.installed"
}

tarvexa_web_build_libraries() {
  tarvexa_web_env
  local web prefix root
  root=$(tarvexa_root)
  web=$(tarvexa_web_dir)
  prefix="$web/deps/prefix"
  mkdir -p "$prefix/lib" "$prefix/include" "$web/deps/build"

  # zlib: its CMake build wants a Windows resource file Debian's source lacks; its configure works.
  if [ ! -f "$web/deps/build/zlib/.installed" ]; then
    echo "Building zlib for WebAssembly"
    local z
    z=$(tarvexa_web_source zlib)
    mkdir -p "$web/deps/build/zlib"
    (cd "$z" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$(nproc)" libz.a &&
      emmake make install) >"$web/deps/build/zlib/build.log" 2>&1 || { tail -30 "$web/deps/build/zlib/build.log"; exit 1; }
    touch "$web/deps/build/zlib/.installed"
  fi
  local zlib=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")
  tarvexa_web_cmake libpng "$(tarvexa_web_source libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    "${zlib[@]}"
  tarvexa_web_cmake libjpeg "$(tarvexa_web_source libjpeg-turbo)" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF
  tarvexa_web_cmake freetype "$(tarvexa_web_source freetype)" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON "${zlib[@]}"
  # mpg123's CMake list uses check_type_size without including it.
  echo 'include(CheckTypeSize)' >"$web/deps/checktypesize.cmake"
  tarvexa_web_cmake mpg123 "$(tarvexa_web_source mpg123)/ports/cmake" -DCMAKE_PROJECT_INCLUDE="$web/deps/checktypesize.cmake" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF -DCPU_TYPE=generic
  # SDL2 runs about 200 configure checks at over a second each under emcc; the answers for this toolchain are
  # kept in the repository so that they need not be found again.
  tarvexa_web_cmake sdl2 "$(tarvexa_web_source libsdl2)" -C "$root/packaging/web/sdl2-checks.cmake" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  tarvexa_web_cmake sdl2_image "$(tarvexa_web_source libsdl2-image)" -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    "${zlib[@]}"
  tarvexa_web_cmake sdl2_ttf "$(tarvexa_web_source libsdl2-ttf)" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF "${zlib[@]}"
  # MP3 through mpg123: dr_mp3 keeps the encoder's leading silence (an audible gap in looping sounds).
  tarvexa_web_cmake sdl2_mixer "$(tarvexa_web_source libsdl2-mixer)" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=OFF \
    -DSDL2MIXER_MP3_MPG123=ON -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF
  # SQLite: the single-file amalgamation is made by its own build (tclsh), then compiled by emcc.
  if [ ! -f "$web/deps/build/sqlite3/.installed" ]; then
    echo "Building SQLite for WebAssembly"
    local s
    s=$(tarvexa_web_source sqlite3)
    mkdir -p "$web/deps/build/sqlite3"
    (cd "$web/deps/build/sqlite3" && "$s/configure" --disable-tcl && make -j "$(nproc)" sqlite3.c &&
      emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION &&
      emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o && cp sqlite3.h sqlite3ext.h "$prefix/include/") \
      >"$web/deps/build/sqlite3/build.log" 2>&1 || { tail -30 "$web/deps/build/sqlite3/build.log"; exit 1; }
    touch "$web/deps/build/sqlite3/.installed"
  fi
  # GoogleTest from Debian's libgtest-dev sources, for the suite built for WebAssembly.
  tarvexa_web_cmake googletest /usr/src/googletest -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=ON
}

# Configures (once) and builds the game for WebAssembly; with --tests also the GoogleTest suite.
tarvexa_web_build_game() {
  tarvexa_web_env
  local mode=${1:-} root web tests=OFF
  root=$(tarvexa_root)
  web=$(tarvexa_web_dir)
  [ "$mode" = --tests ] && tests=ON
  if [ ! -f "$web/game/CMakeCache.txt" ] || ! grep -q "TARVEXA_BUILD_TESTS:BOOL=$tests" "$web/game/CMakeCache.txt"; then
    emcmake cmake -S "$root" -B "$web/game" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_PREFIX_PATH="$web/deps/prefix" -DCMAKE_FIND_ROOT_PATH="$web/deps/prefix" \
      "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" \
      -DTARVEXA_RESOURCE_DIR="$root/build/release/resources" -DTARVEXA_BUILD_TESTS=$tests -DTARVEXA_BUILD_BENCH=OFF \
      >"$web/game-configure.log" 2>&1 || { tail -30 "$web/game-configure.log"; exit 1; }
  fi
  local targets=(tarvexa)
  [ "$tests" = ON ] && targets+=(tarvexa_tests)
  cmake --build "$web/game" -j "$(nproc)" --target "${targets[@]}" || exit 1
}

# The static site: our page, the game's .js and .wasm, and the resources as data packages: one with the
# pictures and sounds every language shares (and the Latin font), one per language (Chinese with its font),
# so that a visit downloads the shared one and the player's language only; the music as files of its own,
# fetched after the first frame; the web app's manifest, icons and service worker. Every file the game
# fetches is then named by its content hash (packaging/web/finish_site.py).
tarvexa_web_make_site() {
  tarvexa_web_env
  local root web site stage res packager
  root=$(tarvexa_root)
  web=$(tarvexa_web_dir)
  site="$web/site"
  stage="$web/stage"
  res="$root/build/release/resources"
  packager=/usr/share/emscripten/tools/file_packager.py
  rm -rf "$site" "$stage"
  mkdir -p "$site" "$stage/shared" "$stage/fonts"
  cp "$web/game/src/tarvexa.js" "$web/game/src/tarvexa.wasm" "$root/packaging/web/index.html" \
    "$root/packaging/web/loader.js" "$root/packaging/web/manifest.webmanifest" "$site/"
  local languages=() entry name
  for entry in "$res"/*; do
    name=$(basename "$entry")
    if [ -d "$entry" ]; then
      languages+=("$name")
    else
      case "$name" in
        *.caf) ;; # the phones' notification sound: a browser has no use for it
        musica_*.mp3) cp "$entry" "$site/$name" ;; # the music (2.8 MB): fetched after the first frame
        *) ln "$entry" "$stage/shared/$name" 2>/dev/null || cp "$entry" "$stage/shared/$name" ;;
      esac
    fi
  done
  local liberation=/usr/share/fonts/truetype/liberation2 wqy=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
  (cd "$site" && python3 "$packager" shared.data --preload "$stage/shared@/resources" \
    --preload "$liberation/LiberationSans-Regular.ttf@$liberation/LiberationSans-Regular.ttf" \
    --preload "$liberation/LiberationSans-Bold.ttf@$liberation/LiberationSans-Bold.ttf" \
    --js-output=shared.js --no-node >/dev/null) || exit 1
  for name in "${languages[@]}"; do
    local extra=()
    [ "$name" = chino ] && extra=(--preload "$wqy@$wqy")
    (cd "$site" && python3 "$packager" "lang-$name.data" --preload "$res/$name@/resources/$name" "${extra[@]}" \
      --js-output="lang-$name.js" --no-node >/dev/null) || exit 1
  done
  # The web app's icons, drawn by the launcher icons' recipe.
  "$root/build/release/tools/tarvexa_resgen" --assets "$root/assets" --manifest "$root/packaging/web/icons.txt" \
    --out "$stage/icons" >/dev/null || exit 1
  cp "$stage/icons/icon-192.png" "$stage/icons/icon-512.png" "$site/"
  # The language of a first visit: the one the shipped settings choose.
  local default
  default=$(python3 -c 'import re,sys; t=open(sys.argv[1]).read(); m=re.search(r"<idioma>.*?<actual>([^<]*)</actual>", t, re.S); print(m.group(1) if m else "english")' "$res/settings.xml")
  python3 "$root/packaging/web/finish_site.py" "$site" "$default" "$root/packaging/web/sw.js" || exit 1
  rm -rf "$stage"
}

# scripts/test --web: the suite built for WebAssembly under node, then the site in headless Chromium.
# Screenshots of the browser test's steps are kept in build/web/artefacts.
tarvexa_web_test() {
  tarvexa_install_packages
  tarvexa_web_install_packages
  # The browser test also runs a world boards service on the native build's server.
  tarvexa_build release tarvexa tarvexa-boards tarvexa_tests resources
  tarvexa_web_build_libraries
  tarvexa_web_build_game --tests
  tarvexa_web_make_site
  local root web
  root=$(tarvexa_root)
  web=$(tarvexa_web_dir)
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  local failed=0
  # The suite under node also records a round of every screen into game/crossbuild (CrossBuild.*), which the
  # desktop build then verifies: each build replays the other's rounds to the same score and digests.
  rm -rf "$web/game/crossbuild"
  (cd "$web/game" && ctest --output-on-failure) || failed=1
  echo "Rounds recorded under node, verified by the desktop build"
  TARVEXA_CROSSBUILD_IN="$web/game/crossbuild" "$root/build/release/tests/tarvexa_tests" \
    --gtest_filter=CrossBuild.VerifiesTheOtherBuildsRounds --gtest_brief=1 | grep -v '^[^[]' || failed=1
  echo "Browser test (headless Chromium on 127.0.0.1)"
  if node "$root/tests/web/browser_test.mjs" "$web/site" "$root/build/release/src/tarvexa" \
    "$root/build/release/resources" "$web/artefacts" "$web/node_modules"; then
    echo "browser: 1 passed, 0 failed"
  else
    echo "browser: 0 passed, 1 failed"
    failed=1
  fi
  return $failed
}
