#!/usr/bin/env bash
# Times `kvw7310-cli convert` as a whole process against `objcopy -O binary` on the same image,
# written as Intel HEX (by hexgen), then by objcopy as Motorola S-records (32 data bytes an S3
# record) and as ELF. Every input is read once and converted once by each tool before the timed
# rounds, so the cache is warm for both; the two run in turn in every round, so that a busy
# machine slows them alike, and the median round of each counts. For HEX it also gives the least
# a conversion can take (reading the file once plus the in-process reader, from hexfloor). Prints
# a table: the medians, objcopy's time over convert's (above 1: convert is faster) and convert's
# peak memory over the image's size. Run it on a processor kept for timing: taskset -c N.
# usage: bench/convert_bench.sh [BIN_DIR] [ROUNDS] [MIB...]   (defaults: build/bin, 9, 16 64)
set -euo pipefail

bin_dir=${1:-build/bin}
rounds=${2:-9}
sizes=("${@:3}")
[ ${#sizes[@]} -gt 0 ] || sizes=(16 64)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall-clock time of a command writing $1, in microseconds, from the shell's own clock (no
# process started around it); the output is removed first, so that no tool pays for dropping
# the last round's file.
timed() {
  local out=$1
  shift
  rm -f "$out"
  local start=$EPOCHREALTIME
  "$@" > /dev/null
  local end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

row() { printf '%4s  %-6s %11s %12s %12s %16s %14s\n' "$@"; }
row MiB format 'input bytes' 'convert us' 'objcopy us' 'objcopy/convert' 'peak / image'
floors=()
for mib in "${sizes[@]}"; do
  size=$((mib * 1048576))
  hex="$work/image.hex"
  "$bin_dir/hexgen" "$hex" "$size" 32
  objcopy -I ihex -O srec --srec-forceS3 --srec-len 32 "$hex" "$work/image.s37"
  objcopy -I ihex -O elf32-little "$hex" "$work/image.elf"
  for format in ihex:image.hex srec:image.s37 elf32-little:image.elf; do
    bfd=${format%%:*} file="$work/${format#*:}"
    convert=("$bin_dir/kvw7310-cli" convert "$file" "$work/ours.bin" --limit "$size")
    objcopy=(objcopy -I "$bfd" -O binary "$file" "$work/objcopy.bin")
    cat "$file" > /dev/null
    "${convert[@]}" && "${objcopy[@]}"
    cmp -s "$work/ours.bin" "$hex.bin" || { echo "convert gave a different image of $file" >&2; exit 1; }
    cmp -s "$work/objcopy.bin" "$hex.bin" || { echo "objcopy gave a different image of $file" >&2; exit 1; }
    ours=() theirs=() floor=()
    for ((round = 0; round < rounds; round++)); do
      if [ "$bfd" = ihex ]; then
        read -r r p < <("$bin_dir/hexfloor" "$hex" "$size" 1)
        floor+=($((r + p)))
      fi
      ours+=("$(timed "$work/ours.bin" "${convert[@]}")")
      theirs+=("$(timed "$work/objcopy.bin" "${objcopy[@]}")")
    done
    ours_us=$(median "${ours[@]}") theirs_us=$(median "${theirs[@]}")
    rm -f "$work/ours.bin" "$work/objcopy.bin"
    peak_kb=$(/usr/bin/time -f %M "${convert[@]}" 2>&1 > /dev/null)
    row "$mib" "${file##*.}" "$(stat -c %s "$file")" "$ours_us" "$theirs_us" "$(ratio "$theirs_us" "$ours_us")" \
      "$(ratio "$peak_kb" $((size / 1024)))"
    if [ "$bfd" = ihex ]; then
      floor_us=$(median "${floor[@]}")
      floors+=("$(printf '%d MiB of HEX: floor %d us, convert %s x floor' "$mib" "$floor_us" "$(ratio "$ours_us" "$floor_us")")")
    fi
  done
  rm -f "$work"/image.* "$hex.bin"
done
printf '%s\n' "${floors[@]}"
