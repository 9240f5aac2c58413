#!/usr/bin/env bash
# Times `kvw7310-cli hex2bin` as a whole process on large images written as Intel HEX, against
# the least a conversion can take (reading the file once plus the in-process reader, both
# measured by hexfloor) and against `objcopy -I ihex -O binary`, and prints its peak memory
# beside the image's size. The three are timed in turn in every round, so that a busy machine
# slows them alike, and the best round of each counts. Then the same image, written by objcopy
# as Motorola S-records and as ELF, is converted by `kvw7310-cli convert` and by objcopy.
# usage: bench/hex2bin_bench.sh [BIN_DIR] [ROUNDS] [MIB...]   (defaults: build/bin, 7, 16 64)
set -euo pipefail

bin_dir=${1:-build/bin}
rounds=${2:-7}
sizes=("${@:3}")
[ ${#sizes[@]} -gt 0 ] || sizes=(16 64)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall-clock time of a command writing $1, in microseconds; the output is removed first so that
# no tool pays for dropping the last round's file.
timed() {
  local out=$1
  shift
  rm -f "$out"
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

least() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

for mib in "${sizes[@]}"; do
  size=$((mib * 1048576))
  hex="$work/image.hex"
  "$bin_dir/hexgen" "$hex" "$size" 32
  hex2bin=("$bin_dir/kvw7310-cli" hex2bin "$hex" "$work/ours.bin" --limit "$size")
  floor= read_us= parse_us= ours= theirs=
  for ((round = 0; round < rounds; round++)); do
    read -r r p < <("$bin_dir/hexfloor" "$hex" "$size" 1)
    if [ -z "$floor" ] || [ $((r + p)) -lt "$floor" ]; then floor=$((r + p)) read_us=$r parse_us=$p; fi
    ours=$(least "$ours" "$(timed "$work/ours.bin" "${hex2bin[@]}")")
    theirs=$(least "$theirs" "$(timed "$work/objcopy.bin" objcopy -I ihex -O binary "$hex" "$work/objcopy.bin")")
  done
  cmp -s "$work/ours.bin" "$hex.bin" || { echo "hex2bin gave a different image" >&2; exit 1; }
  cmp -s "$work/objcopy.bin" "$hex.bin" || { echo "objcopy gave a different image" >&2; exit 1; }
  rm -f "$work/ours.bin"
  peak_kb=$(/usr/bin/time -f %M "${hex2bin[@]}" 2>&1 >/dev/null)
  printf '%d MiB image, %d bytes of HEX: floor %d us (read %d + parse %d), hex2bin %d us = %s x floor, objcopy %d us = %s x hex2bin; peak memory %d KiB = %s x image\n' \
    "$mib" "$(stat -c %s "$hex")" "$floor" "$read_us" "$parse_us" "$ours" "$(ratio "$ours" "$floor")" \
    "$theirs" "$(ratio "$theirs" "$ours")" "$peak_kb" "$(ratio "$peak_kb" $((size / 1024)))"
  rm -f "$work/objcopy.bin"
  # objcopy writes the other formats from the HEX file: 32 data bytes an S3 record, one section.
  objcopy -I ihex -O srec --srec-forceS3 --srec-len 32 "$hex" "$work/image.s37"
  objcopy -I ihex -O elf32-little "$hex" "$work/image.elf"
  for format in srec:image.s37 elf32-little:image.elf; do
    bfd=${format%%:*} file="$work/${format#*:}"
    convert=("$bin_dir/kvw7310-cli" convert "$file" "$work/ours.bin" --limit "$size")
    ours= theirs=
    for ((round = 0; round < rounds; round++)); do
      ours=$(least "$ours" "$(timed "$work/ours.bin" "${convert[@]}")")
      theirs=$(least "$theirs" "$(timed "$work/objcopy.bin" objcopy -I "$bfd" -O binary "$file" "$work/objcopy.bin")")
    done
    cmp -s "$work/ours.bin" "$hex.bin" || { echo "convert gave a different image of $file" >&2; exit 1; }
    cmp -s "$work/objcopy.bin" "$hex.bin" || { echo "objcopy gave a different image of $file" >&2; exit 1; }
    rm -f "$work/ours.bin"
    peak_kb=$(/usr/bin/time -f %M "${convert[@]}" 2>&1 >/dev/null)
    printf '%d MiB image, %d bytes of %s: convert %d us, objcopy %d us = %s x convert; peak memory %d KiB = %s x image\n' \
      "$mib" "$(stat -c %s "$file")" "${file##*.}" "$ours" "$theirs" "$(ratio "$theirs" "$ours")" "$peak_kb" \
      "$(ratio "$peak_kb" $((size / 1024)))"
    rm -f "$file" "$work/objcopy.bin"
  done
  rm -f "$hex" "$hex.bin"
done
