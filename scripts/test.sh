#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors, runs every test, then
# runs the tests again in an address + undefined-behaviour sanitizer build, the threaded ones in a
# thread sanitizer build, and the Windows programs, cross-built with mingw-w64, under Wine. The
# first two runs of the tests go on beside the builds that follow them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

install_deps
# Ninja keeps every processor busy to the end of a build, with little work of its own per step.
export CMAKE_GENERATOR=Ninja
# Line tables only, in every build here: enough for a sanitizer's or a crash's stack of file and
# line, for half the compile time of full debug information; each GoogleTest executable compiled
# as one source (KVW_UNITY_BUILD).
fast_build=(-DKVW_WERROR=ON -DKVW_UNITY_BUILD=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_DEBUG="-g1")
# The Linux builds link with lld, in a third of the time of the default linker.
lld=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
  -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)
jobs=$(nproc)
# Most tests wait on a line or a process: at least four at once, however few the processors.
test_jobs=$((jobs > 4 ? jobs : 4))
# Each step's time, so that a slow one shows.
step_start=$SECONDS
step_done() {
  echo "test.sh: $1 in $((SECONDS - step_start)) s ($((SECONDS / 60)) min $((SECONDS % 60)) s in all)"
  step_start=$SECONDS
}

# Every C++ file keeps the repository's format, so a diff shows only what changed.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# The tests' temporary folders on a memory file system where there is one: the thousands of
# folders of the sweeps, and every record written with fsync, cost the disk nothing. Open to the
# unprivileged user the PostgreSQL server runs as.
scratch=$(mktemp -d -p /dev/shm 2> /dev/null || mktemp -d)
chmod 755 "$scratch"
export TMPDIR=$scratch
# A PostgreSQL server of the tests' own for the production record of a line: a Unix socket only,
# stopped at the end whatever happens.
postgres=$(mktemp -d)
# A step of tests that mostly waits (on lines, processes and servers) runs beside the next build,
# which keeps the processors busy meanwhile: its output is kept, and shown when it is joined.
beside_logs=$(mktemp -d)
declare -A beside=()
run_beside() { # NAME COMMAND...
  local name=$1
  shift
  (
    start=$SECONDS status=0
    "$@" || status=$?
    echo "test.sh: $name in $((SECONDS - start)) s, beside the builds"
    exit "$status"
  ) > "$beside_logs/$name" 2>&1 &
  beside[$name]=$!
}
join_beside() { # NAME: its output; its failure ends the script
  local status=0
  wait "${beside[$1]}" || status=$?
  cat "$beside_logs/$1"
  [ "$status" -eq 0 ] || { echo "test.sh: $1 FAILED"; exit "$status"; }
}
# Only the steps still running are stopped: the number of one that has ended may be another's.
trap 'for job in $(jobs -pr); do pkill -P "$job"; kill "$job"; done 2> /dev/null; wait || true
  scripts/postgres.sh stop "$postgres" 2> /dev/null || true; rm -rf "$scratch" "$beside_logs"' EXIT
scripts/postgres.sh start "$postgres"
export KVW_TEST_PG_SOCKET="$postgres/socket"
step_done "format and test server"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${fast_build[@]}" "${lld[@]}"
cmake --build build -j "$jobs"
step_done "build"
# The tests, then the Debian package unpacked into a temporary root and run as an installation.
main_tests() {
  QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$test_jobs" \
    && scripts/test-package.sh build
}
run_beside "tests and package" main_tests

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug "${fast_build[@]}" "${lld[@]}" -DKVW_SANITIZE=ON \
  -DKVW_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
step_done "sanitizer build"
join_beside "tests and package"
step_done "the rest of the tests and package"
sanitizer_tests() {
  QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j "$test_jobs"
}
run_beside "sanitizer tests" sanitizer_tests

# The code that runs on several threads once more under ThreadSanitizer: the session's, the gang's,
# the production record's and the command line's tests only, to keep the step short.
tsan_tests="session_tests app_tests gang_tests production_tests production_run_tests headless_tests interrupt_tests gang_cli_tests"
# -O1: the least that ThreadSanitizer asks for a reasonable speed, and quicker to compile than -O2.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo "${fast_build[@]}" "${lld[@]}" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DKVW_TSAN=ON -DKVW_BUILD_GUI=OFF -DKVW_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target $tsan_tests
step_done "ThreadSanitizer build"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$test_jobs" -L "^(${tsan_tests// /|})\$"
step_done "ThreadSanitizer tests"

# Every file reader under libFuzzer for a short while; the long run is scripts/fuzz.sh --runs N.
scripts/fuzz.sh
step_done "fuzz"

# Windows: the core, the command line, the core's unit tests, the store tests and the job layer's,
# cross-built and run under Wine (SQLite and libsodium made once from Debian's sources, in
# build-windows/sqlite/ and build-windows/sodium/); the command line from the zip end to end
# against the simulated Writer of the Linux build, a signed job among its runs; the installer
# installed, run and uninstalled.
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  "${fast_build[@]}" -DKVW_BUILD_GUI=OFF -DKVW_BUILD_BENCH=OFF
cmake --build build-windows -j "$jobs"
cmake --build build-windows --target package
step_done "Windows build"
join_beside "sanitizer tests"
step_done "the rest of the sanitizer tests"
tests/wine/windows-tests.sh build build-windows
step_done "Wine"
