# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
# Sourced, not run.

TARVEXA_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libbox2d-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-wqy-microhei
  sox libsox-fmt-mp3 lame fluidsynth fluid-soundfont-gm abcmidi
  dpkg-dev file lintian desktop-file-utils appstream man-db
  postgresql libpq-dev libcpp-httplib-dev
  curl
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
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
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
