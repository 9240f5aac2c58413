#!/usr/bin/env bash
# Builds the fuzz targets of the file readers with clang in build-fuzz/ and runs them on their
# seeds, fails on any crash, leak or broken property.
#   scripts/fuzz.sh              every target for 20 s, all at once
#   scripts/fuzz.sh --runs N     every target for N executions, three at a time
#   scripts/fuzz.sh ... TARGET.. only the targets named
# JOBS sets the build's parallel jobs (all processors by default).
set -euo pipefail
cd "$(dirname "$0")/.."

limit=(-max_total_time=20)
parallel=0 # all at once
if [ "${1:-}" = "--runs" ]; then
  limit=(-runs="$2")
  parallel=3
  shift 2
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(ls tests/fuzz/corpus)

# Line tables only: a crash's stack still has its files and lines.
CXX=clang++ CC=clang cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVW_WERROR=ON -DKVW_FUZZ=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DKVW_BUILD_GUI=OFF -DKVW_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "${JOBS:-$(nproc)}" --target "${targets[@]}"

# libFuzzer adds what it finds to the first folder, so each run starts from a copy of the seeds.
run_target() {
  local target=$1 work=build-fuzz/fuzz/$1
  rm -rf "$work" && mkdir -p "$work/corpus"
  cp -r "tests/fuzz/corpus/$target/." "$work/corpus/"
  if build-fuzz/bin/"$target" "${limit[@]}" -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1; then
    echo "$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/log")"
  else
    echo "$target: FAILED, see $work/log"
    tail -n 30 "$work/log"
    return 1
  fi
}

status=0
running=0
for target in "${targets[@]}"; do
  if [ "$parallel" -gt 0 ] && [ "$running" -ge "$parallel" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
for ((; running > 0; running--)); do
  wait -n || status=1
done
exit $status
