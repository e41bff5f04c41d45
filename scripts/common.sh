# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
# Sourced, not run.

TARVEXA_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-wqy-microhei
  sox libsox-fmt-mp3 lame fluidsynth fluid-soundfont-gm abcmidi
  dpkg-dev file lintian desktop-file-utils appstream man-db
  postgresql libpq-dev libcpp-httplib-dev
  curl
  xvfb xdotool
)

# Only scripts/test --fuzz needs these: clang with its libFuzzer and sanitizer runtimes.
TARVEXA_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
TARVEXA_FUZZ_TARGETS=(fuzz_xml fuzz_documentos fuzz_script fuzz_oauth fuzz_database fuzz_replay)

# PostgreSQL's programs (initdb, pg_ctl): Debian keeps them out of PATH, under the major version.
tarvexa_pg_bin() {
  local bin
  for bin in /usr/lib/postgresql/*/bin; do [ -x "$bin/initdb" ] && { echo "$bin"; return 0; }; done
  echo "boards: PostgreSQL's initdb was not found (package postgresql)" >&2
  return 1
}

# The unprivileged system user the boards' own PostgreSQL cluster runs as when started by root.
TARVEXA_BOARDS_USER=tarvexa-boards
tarvexa_boards_user() {
  id -u "$TARVEXA_BOARDS_USER" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$TARVEXA_BOARDS_USER" 2>/dev/null ||
    id -u "$TARVEXA_BOARDS_USER" >/dev/null 2>&1
}

tarvexa_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# How long apt-get waits for the package manager's locks that another program holds (seconds).
TARVEXA_APT_LOCK_WAIT=${TARVEXA_APT_LOCK_WAIT:-600}

# apt-get with its arguments (after an optional "sudo"), waiting for the package manager's locks instead
# of failing on them: dpkg's own wait covers its lock and the frontend lock, and a run that still meets a
# lock (the package lists' lock of "update") is tried again every 5 s, within the same bound.
tarvexa_apt() {
  local sudo=()
  if [ "${1:-}" = sudo ]; then sudo=(sudo); shift; fi
  local deadline=$((SECONDS + TARVEXA_APT_LOCK_WAIT)) log status said=""
  log=$(mktemp)
  while :; do
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$TARVEXA_APT_LOCK_WAIT" "$@" 2>"$log"
    status=$?
    if [ $status -ne 0 ] && grep -qi 'could not get lock\|unable to acquire\|is another process using it' "$log" &&
       [ $SECONDS -lt $deadline ]; then
      [ -n "$said" ] || echo "Another program holds the package manager's lock; waiting for it (at most ${TARVEXA_APT_LOCK_WAIT}s)"
      said=1
      sleep 5
      continue
    fi
    cat "$log" >&2
    rm -f "$log"
    return $status
  done
}

# Installs the Debian packages that are not installed yet (those named, or TARVEXA_PACKAGES); does nothing
# (and fast) when all are there.
tarvexa_install_packages() {
  local missing=()
  local pkg
  local wanted=("$@")
  [ ${#wanted[@]} -gt 0 ] || wanted=("${TARVEXA_PACKAGES[@]}")
  for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "These Debian packages are missing. Run as root:"
      echo "  apt-get update && apt-get install -y ${missing[*]}"
      exit 1
    fi
  fi
  tarvexa_apt $sudo update -qq
  tarvexa_apt $sudo install -y -qq --no-install-recommends "${missing[@]}"
}

# Source packages (Box2D's, which the game builds itself; the browser build's libraries) need Debian's deb-src
# entries: Debian's own are added when there are none. Takes "sudo" or "" (root).
tarvexa_deb_src() {
  local sudo=${1:-}
  grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null && return 0
  echo "Adding Debian's source package entries (deb-src)"
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  $sudo tee /etc/apt/sources.list.d/tarvexa-deb-src.sources >/dev/null <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  tarvexa_apt $sudo update -qq
}

# The game builds Box2D from Debian's source package, which its CMake fetches into build/deps/box2d with
# `apt-get source` on the first configure: that needs the deb-src entries.
tarvexa_box2d_source_ready() {
  local root sudo=""
  root=$(tarvexa_root)
  compgen -G "$root/build/deps/box2d/box2d-*/include/box2d/box2d.h" >/dev/null && return 0
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    elif ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
      echo "Box2D's source package needs Debian's deb-src entries. Run as root: see tarvexa_deb_src in scripts/common.sh"
      exit 1
    fi
  fi
  tarvexa_deb_src "$sudo"
}

# Configures (once) and builds the given preset: everything, or only the targets named after it.
tarvexa_build() {
  local preset=$1
  shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  local root
  root=$(tarvexa_root)
  cd "$root" || exit 1
  tarvexa_box2d_source_ready
  if [ ! -f "build/$preset/CMakeCache.txt" ]; then
    cmake --preset "$preset" >/dev/null || exit 1
  fi
  cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}" || exit 1
}

# Builds the libFuzzer targets with clang and runs each for the given seconds over a scratch copy of its
# seed corpus. A crash leaves its input in build/fuzz/crashes and fails; once mended, keep that file in
# tests/fuzz/corpus/NAME so that the normal suite replays it.
tarvexa_fuzz() {
  local seconds=$1
  tarvexa_install_packages "${TARVEXA_PACKAGES[@]}" "${TARVEXA_FUZZ_PACKAGES[@]}"
  tarvexa_build fuzz "${TARVEXA_FUZZ_TARGETS[@]}"
  local root target scratch status=0
  root=$(tarvexa_root)
  mkdir -p "$root/build/fuzz/crashes"
  for target in "${TARVEXA_FUZZ_TARGETS[@]}"; do
    scratch=$(mktemp -d)
    cp -r "$root/tests/fuzz/corpus/$target/." "$scratch/"
    echo "== $target for ${seconds}s"
    if ! "$root/build/fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$root/build/fuzz/crashes/$target-" "$scratch" >"$scratch.log" 2>&1; then
      tail -40 "$scratch.log"
      echo "FAIL: $target found a crash (see build/fuzz/crashes)"
      status=1
    else
      grep -E '^stat::number_of_executed_units|^Done' "$scratch.log" | tr '\n' ' '; echo
    fi
    rm -rf "$scratch" "$scratch.log"
  done
  return $status
}
