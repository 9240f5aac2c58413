#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors, runs every test, then
# runs the tests again in an address + undefined-behaviour sanitizer build, the threaded ones in a
# thread sanitizer build, and the Windows
# programs, cross-built with mingw-w64, under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

install_deps
jobs=$(nproc)

# Every C++ file keeps the repository's format, so a diff shows only what changed.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# A PostgreSQL server of the tests' own for the production record of a line: a Unix socket only,
# stopped at the end whatever happens.
postgres=$(mktemp -d)
trap 'scripts/postgres.sh stop "$postgres" 2> /dev/null || true; rm -rf "$postgres"' EXIT
scripts/postgres.sh start "$postgres"
export KVW_TEST_PG_SOCKET="$postgres/socket"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVW_WERROR=ON
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs"

# The Debian package, unpacked into a temporary root, run as an installation.
scripts/test-package.sh build

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKVW_WERROR=ON -DKVW_SANITIZE=ON -DKVW_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The code that runs on several threads once more under ThreadSanitizer: the session's, the gang's,
# the production record's and the command line's tests only, to keep the step short.
tsan_tests="session_tests app_tests gang_tests production_tests production_run_tests headless_tests interrupt_tests gang_cli_tests"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVW_WERROR=ON -DKVW_TSAN=ON -DKVW_BUILD_GUI=OFF -DKVW_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target $tsan_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L "^(${tsan_tests// /|})\$"

# Every file reader under libFuzzer for a short while; the long run is scripts/fuzz.sh --runs N.
scripts/fuzz.sh

# Windows: the core, the command line, the core's unit tests and the store tests, cross-built and
# run under Wine (SQLite made once from Debian's sources, in build-windows/sqlite/); the command
# line from the zip end to end against the simulated Writer of the Linux build; the installer
# installed, run and uninstalled.
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DKVW_WERROR=ON -DKVW_BUILD_GUI=OFF -DKVW_BUILD_BENCH=OFF
cmake --build build-windows -j "$jobs"
cmake --build build-windows --target package
tests/wine/windows-tests.sh build build-windows
