#!/usr/bin/env bash
# startup_bench.sh BIN_DIR [RUNS]: the desktop program's real start-up, from exec to the first
# painted frame of its main window, under a private Xvfb: with no device on the port, with a
# Writer that never answers and with a Writer that answers; beside each, a bare Qt main window
# (bare_window: menu bar, tool bar, splitter, status bar, no data) started the same way, one
# start of each in turn. Prints the median and the worst of RUNS starts (default 5) and the
# ratio of the medians.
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
cp "$bin/kvw7310" "$bin/bare_window" "$bin"/*.sav "$bin"/*.inf "$bin"/*.kcs "$work/"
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

# One start of program: milliseconds from exec to the first paint, then the program is stopped.
start_once() {
  local program=$1
  local report="$work/painted"
  rm -f "$report" "$work/BufferData.bin"
  local started
  started=$(date +%s%N)
  KVW_FIRST_PAINT_FILE="$report" "$work/$program" > /dev/null 2>&1 &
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

median() {
  printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"
}

worst() {
  printf '%s\n' "$@" | sort -n | tail -1
}

# The program and the bare window by turns, so that both see the machine as it is.
measure() {
  local name=$1
  local program=() bare=()
  for _ in $(seq 1 "$runs"); do
    bare+=("$(start_once bare_window)")
    program+=("$(start_once kvw7310)")
  done
  local ours theirs
  ours=$(median "${program[@]}")
  theirs=$(median "${bare[@]}")
  printf '%-14s median %4d ms  worst %4d ms  | bare window median %4d ms  worst %4d ms | ratio %s\n' "$name" \
    "$ours" "$(worst "${program[@]}")" "$theirs" "$(worst "${bare[@]}")" \
    "$(echo "scale=2; $ours / $theirs" | bc)"
}

# COM1 of the sample record: a link to a device that does not exist, then to a silent Writer,
# then to one that answers.
ln -sfn "$work/no-such-device" "$work/ports/COM1"
measure "no device"

"$bin/writer-sim" --folder "$work/" --link "$work/ports/COM1" --silent > /dev/null &
silent=$!
sleep 0.5
measure "silent Writer"
kill "$silent" && wait "$silent" 2> /dev/null || true

"$bin/writer-sim" --folder "$work/" --link "$work/ports/COM1" > /dev/null &
sleep 0.5
measure "Writer"
