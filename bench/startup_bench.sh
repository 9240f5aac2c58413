#!/usr/bin/env bash
# startup_bench.sh BIN_DIR [RUNS]: the desktop program's real start-up, from exec to the first
# painted frame of its main window, under a private Xvfb: with no Writer on the port and with a
# Writer that never answers. Prints the median and the worst of RUNS starts (default 5) for each.
set -euo pipefail

bin=$(cd "${1:?usage: startup_bench.sh BIN_DIR [RUNS]}" && pwd)
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${KVW_UNDER_XVFB:-}" ]; then
  KVW_UNDER_XVFB=1 exec "$here/../tests/ui/with-xvfb.sh" "$0" "$bin" "$runs"
fi

work=$(mktemp -d)
trap 'kill $(jobs -p) 2> /dev/null; rm -rf "$work"' EXIT
# The program takes its data files from its own folder: a copy of it beside a copy of the data.
cp "$bin/kvw7310" "$bin"/*.sav "$bin"/*.inf "$bin"/*.kcs "$work/"
mkdir -p "$work/ports"
# A record on COM1 with the sample's KV16A08, so that no message comes before the window.
printf '%s' "14;//Total Items
1;//COM PORT
None;//File Path
KV16A08;//Device Name
Flash 16 KB;//Device Information
0;//Device Fuse Size
16384;//Device Size
3;//Auto Function
Erase
Blank Check
;//Auto Content
0;//Buffer Size
0;//Buffer Sum
0;//Buffer Start Address
0;//Buffer End Address
0;//File Number
end;//Check Symbo
" > "$work/Sys_Record.INI"

# One start: milliseconds from exec to the first paint, then the program is stopped.
start_once() {
  local report="$work/painted"
  rm -f "$report" "$work/BufferData.bin"
  local started
  started=$(date +%s%N)
  KVW_FIRST_PAINT_FILE="$report" "$work/kvw7310" > /dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 1 500); do
    [ -s "$report" ] && break
    sleep 0.01
  done
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  [ -s "$report" ] || { echo "no paint within 5 s" >&2; return 1; }
  echo $(( ($(cat "$report") - started) / 1000000 ))
}

measure() {
  local name=$1
  local times=()
  for _ in $(seq 1 "$runs"); do
    times+=("$(start_once)")
  done
  local sorted
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  printf '%-16s median %4d ms  worst %4d ms  (%s)\n' "$name" \
    "$(echo "$sorted" | sed -n "$(( (runs + 1) / 2 ))p")" "$(echo "$sorted" | tail -1)" "$(echo "${times[@]}")"
}

# COM1 of the sample record: a link to a device that does not exist, then to a silent Writer.
ln -sfn "$work/no-such-device" "$work/ports/COM1"
measure "no Writer"

"$bin/writer-sim" --folder "$work/" --link "$work/ports/COM1" --silent > /dev/null &
sleep 0.5
measure "silent Writer"
