#!/usr/bin/env bash
# Runs the test command RUNS times (1 by default) while stress-ng keeps every core busy, and
# tells how many runs passed: the tests wait on what they need, never on a fixed time, so a busy
# machine must not fail them.
#   scripts/test-under-load.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

runs=${1:-1}
install_deps
stress-ng --cpu "$(nproc)" > /dev/null 2>&1 &
load=$!
trap 'kill "$load" 2> /dev/null || true' EXIT

passed=0
for ((run = 1; run <= runs; ++run)); do
  start=$SECONDS
  result=FAILED
  if scripts/test.sh; then
    result=passed
    passed=$((passed + 1))
  fi
  echo "test-under-load: run $run of $runs $result in $((SECONDS - start)) s; load $(cut -d' ' -f1-3 /proc/loadavg)"
done
echo "test-under-load: $passed of $runs runs passed"
[ "$passed" -eq "$runs" ]
