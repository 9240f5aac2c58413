#!/usr/bin/env bash
# Times `kvw7310-cli --version` as a whole process against /bin/true started in the same run,
# the two in turn so that a busy machine slows them alike, and prints the median of each and
# their ratio (the target: within 3 x /bin/true), with the number of shared libraries the
# command line loads.
# usage: bench/cli_startup_bench.sh [BIN_DIR] [RUNS]   (defaults: build/bin, 21)
set -euo pipefail

bin_dir=${1:-build/bin}
runs=${2:-21}

# Wall-clock time of one start, in microseconds.
timed() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

plain=()
ours=()
for ((run = 0; run < runs; run++)); do
  plain+=("$(timed /bin/true)")
  ours+=("$(timed "$bin_dir/kvw7310-cli" --version)")
done
plain_us=$(printf '%s\n' "${plain[@]}" | median)
ours_us=$(printf '%s\n' "${ours[@]}" | median)
libraries=$(ldd "$bin_dir/kvw7310-cli" | wc -l)
printf 'kvw7310-cli --version: median %d us; /bin/true: median %d us; ratio %s (target 3); %d libraries (ldd)\n' \
  "$ours_us" "$plain_us" "$(awk -v a="$ours_us" -v b="$plain_us" 'BEGIN { printf "%.2f", a / b }')" "$libraries"
