#!/usr/bin/env bash
# Times `kvw7310-cli hex2bin` against `objcopy -I ihex -O binary` as whole processes on the same
# 1 MiB image written as Intel HEX, and prints objcopy's time over ours (above 1: we are faster).
# usage: bench/hex_vs_objcopy.sh [BIN_DIR] [RUNS]   (BIN_DIR defaults to build/bin)
set -euo pipefail

bin_dir=${1:-build/bin}
runs=${2:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best of $runs wall-clock times of a command, in microseconds.
best_time() {
  local best=
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    local took=$(((end - start) / 1000))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  echo "$best"
}

for record in 16 32; do
  hex="$work/image$record.hex"
  "$bin_dir/hexgen" "$hex" 1048576 "$record"
  ours=$(best_time "$bin_dir/kvw7310-cli" hex2bin "$hex" "$work/ours.bin")
  theirs=$(best_time objcopy -I ihex -O binary "$hex" "$work/objcopy.bin")
  cmp -s "$work/ours.bin" "$hex.bin" || { echo "hex2bin gave a different image" >&2; exit 1; }
  cmp -s "$work/objcopy.bin" "$hex.bin" || { echo "objcopy gave a different image" >&2; exit 1; }
  printf '%2d bytes a record, %d bytes of HEX: hex2bin %d us, objcopy %d us, ratio objcopy/hex2bin %s\n' \
    "$record" "$(stat -c %s "$hex")" "$ours" "$theirs" "$(awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "%.2f", a / b }')"
done
