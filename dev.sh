#!/usr/bin/env bash
# Dagwaarde's entry points on a Debian machine. Each one first installs what
# is missing.
#   ./dev.sh run     install what building and running need, build and
#                    start the program
#   ./dev.sh test    build and run every test: unit, window and end-to-end
#                    tests, the libraries again under ASan and UBSan, and
#                    bounded fuzzing runs
#   ./dev.sh bench [ROUNDS]   build and run the benchmarks (scoring speed,
#                    the check's and the odds' against scoring a file,
#                    start-up time and memory, dagwaarde-reeks against wc -l,
#                    the morning page against its runs one by one),
#                    printing their ratios
#   ./dev.sh fuzz [SECONDS]   fuzz each target for longer (default 600 s)
set -euo pipefail
cd "$(dirname "$0")"

# What building and running need.
RUN_PACKAGES=(
  cmake ninja-build g++ libcurl4-openssl-dev zlib1g-dev ca-certificates
  qt6-base-dev qt6-svg-dev libarchive-dev nlohmann-json3-dev libkainjow-mustache-dev
  fonts-crosextra-carlito qt6-translations-l10n
)
# What the tests, benchmarks and fuzzing need besides.
TEST_PACKAGES=(
  clang libclang-rt-14-dev libgtest-dev libbenchmark-dev qt6-gtk-platformtheme
  xvfb xauth xdotool python3 python3-xlib librsvg2-bin python3-pil
  dbus at-spi2-core python3-pyatspi
  desktop-file-utils appstream dpkg-dev file lintian man-db bash-completion systemd tzdata
  chromium chromium-driver python3-selenium default-jre-headless
)
# npm, for the browser's accessibility check (axe-core); a machine whose
# Node.js brings its own npm keeps it.
command -v npm > /dev/null || TEST_PACKAGES+=(npm)

install_missing() {  # PACKAGE...
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"
}

# Debian's python3, which has the X and accessibility modules.
python3_system() { /usr/bin/python3 "$@"; }

configure_and_build() {  # DIR, then cmake options
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir"
}

build_release() {
  configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DDAGWAARDE_WERROR=ON \
    -DDAGWAARDE_BENCH=ON
}

# The libraries without Qt (the core and the records reader) with clang,
# AddressSanitizer and UBSan, plus the libFuzzer targets.
build_sanitized() {
  CXX=clang++ configure_and_build build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDAGWAARDE_UI=OFF -DDAGWAARDE_FUZZ=ON -DDAGWAARDE_WERROR=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer"
}

fuzz() {  # SECONDS, for each target
  local target
  for target in pass records answer forecast; do
    local corpus=build/sanitize/fuzz-corpus/$target
    mkdir -p "$corpus" build/sanitize/fuzz-artifacts
    build/sanitize/fuzz/${target}_fuzzer -max_total_time="$1" -print_final_stats=1 \
      -artifact_prefix=build/sanitize/fuzz-artifacts/ "$corpus" fuzz/${target}_seeds
  done
}

# axe-core and the Nu HTML Checker (vnu-jar) from the npm registry, as the
# lock file names them and checked by their checksums, for the page's tests.
install_page_checks() {  # BUILD_DIR
  mkdir -p "$1/npm"
  cp tests/browser/package.json tests/browser/package-lock.json "$1/npm/"
  # Node.js trusts its own list of certificate authorities; npm is told to
  # trust the system's as well (a proxy's own authority among them).
  (cd "$1/npm" && NODE_EXTRA_CA_CERTS=${NODE_EXTRA_CA_CERTS:-/etc/ssl/certs/ca-certificates.crt} \
    npm ci --no-audit --no-fund --loglevel=error)
}

run_tests() {
  local log
  log=$(mktemp)
  build_release
  install_page_checks build/release
  ctest --test-dir build/release --output-on-failure -j 2 | tee "$log"
  build_sanitized
  ctest --test-dir build/sanitize --output-on-failure -j 2 | tee -a "$log"
  fuzz "${FUZZ_SECONDS:-60}"
  # Short benchmark runs, so that they keep building and running.
  build/release/bench/scoring_bench --benchmark_repetitions=1 --benchmark_min_time=0.05
  build/release/bench/check_bench --benchmark_repetitions=1 --benchmark_min_time=0.05
  build/release/bench/odds_bench --benchmark_repetitions=1 --benchmark_min_time=0.05
  build/release/bench/map_bench --benchmark_repetitions=1 --benchmark_min_time=0.05
  python3_system bench/startup_bench.py build/release/app/dagwaarde \
    build/release/bench/baseline_window 2
  python3_system bench/series_bench.py build/release/app/dagwaarde-reeks 2 5
  python3_system bench/page_bench.py build/release/app/dagwaarde-reeks tests/data 2
  # One closing line over both test runs (the fuzzing run stops on failure).
  local passed failed
  passed=$(grep -oE '[0-9]+ tests failed out of [0-9]+' "$log" | awk '{t += $6 - $1} END {print t}')
  failed=$(grep -oE '[0-9]+ tests failed' "$log" | awk '{f += $1} END {print f}')
  rm -f "$log"
  echo "${passed} passed, ${failed} failed"
}

case "${1:-}" in
  run)
    install_missing "${RUN_PACKAGES[@]}"
    configure_and_build build/run -DCMAKE_BUILD_TYPE=Release -DDAGWAARDE_TESTS=OFF
    exec build/run/app/dagwaarde
    ;;
  test)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    run_tests
    ;;
  bench)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build_release
    build/release/bench/scoring_bench
    build/release/bench/check_bench
    build/release/bench/odds_bench
    build/release/bench/map_bench
    python3_system bench/startup_bench.py build/release/app/dagwaarde \
      build/release/bench/baseline_window "${2:-20}"
    python3_system bench/series_bench.py build/release/app/dagwaarde-reeks "${2:-15}"
    python3_system bench/page_bench.py build/release/app/dagwaarde-reeks tests/data "${2:-9}"
    ;;
  fuzz)
    install_missing "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build_sanitized
    fuzz "${2:-600}"
    ;;
  *)
    echo "usage: $0 run | test | bench [ROUNDS] | fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
