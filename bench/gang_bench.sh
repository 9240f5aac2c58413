#!/usr/bin/env bash
# The gang run against N paced simulated Writers (N = 1, 2, 4, 8, 16), each writer-sim its own
# process: kvw7310-cli runs the auto run (erase, blank check, program, verify) of a 64 KB image
# on all of them at once. Prints, per N, the wall time over the one-Writer time (the line's
# speed-up is N over this), the program's CPU time per Writer, its peak resident memory and the
# growth of that memory per Writer beyond the first.
# usage: bench/gang_bench.sh [BIN_DIR] [COUNTS...]   (BIN_DIR defaults to build/bin)
set -euo pipefail

bin_dir=$(cd "${1:-build/bin}" && pwd)
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 2 4 8 16)
source "$(dirname "$0")/writer_sims.sh"

chip=TQ512031 # 64 KB
cp "$bin_dir"/DEV_SORT.sav "$bin_dir"/$chip.inf "$bin_dir"/${chip}_*.kcs "$work"/
head -c 65536 /dev/urandom >"$work/image.bin"

# "0m0.012s 0m0.030s" (user, system) -> their sum in seconds.
cpu_seconds() {
  echo "$1" | sed -E 's/([0-9]+)m([0-9.]+)s/(\1*60+\2)/g; s/ /+/' | bc -l
}

# One gang run on n Writers: "wall_s cpu_s peak_kb status".
run_gang() {
  local n=$1
  rm -rf "$work/ports" "$work/Sys_Record.INI" "$work/BufferData.bin"
  for ((i = 1; i <= n; i++)); do
    "$bin_dir/writer-sim" --folder "$work" --chip $chip --paced --link "$work/ports/COM$i" >/dev/null &
    sims+=($!)
  done
  for ((i = 1; i <= n; i++)); do
    until [ -L "$work/ports/COM$i" ]; do sleep 0.05; done
  done
  # In a subshell of its own, whose children's times (bash's times, in ms) are the program's alone.
  (
    status=0
    /usr/bin/time -f "%e %M" -o "$work/time" "$bin_dir/kvw7310-cli" --folder "$work" --port "1-$n" \
      --chip $chip --open "$work/image.bin" --auto-set erase,blank,program,verify auto >"$work/out" 2>"$work/err" ||
      status=$?
    times >"$work/times"
    tail -1 "$work/times" >"$work/cpu"
    exit $status
  ) && status=0 || status=$?
  stop_sims
  read -r wall peak <"$work/time"
  echo "$wall $(cpu_seconds "$(cat "$work/cpu")") $peak $status"
}

run_gang 1 >/dev/null # warms the caches, so that the one-Writer run is not the only cold one

printf '%8s %10s %12s %16s %14s %18s %s\n' Writers "wall s" "wall ÷ 1" "CPU ms/Writer" "peak RSS MB" "growth MB/Writer" result
base_wall=
base_peak=
for n in "${counts[@]}"; do
  read -r wall cpu peak status < <(run_gang "$n")
  [ -n "$base_wall" ] || { base_wall=$wall; base_peak=$peak; }
  ratio=$(echo "$wall / $base_wall" | bc -l)
  cpu_each=$(echo "$cpu * 1000 / $n" | bc -l)
  growth=0
  [ "$n" -le 1 ] || growth=$(echo "($peak - $base_peak) / 1024 / ($n - 1)" | bc -l)
  result=$([ "$status" -eq 0 ] && echo "all passed" || echo "status $status")
  printf '%8d %10.2f %12.3f %16.1f %14.1f %18.3f %s\n' "$n" "$wall" "$ratio" "$cpu_each" \
    "$(echo "$peak / 1024" | bc -l)" "$growth" "$result"
done
