#!/usr/bin/env bash
# Installs what is needed, builds, and shows the program working without hardware: the simulated
# Writer is linked as COM1 in the program's folder; the command-line program runs a full auto
# run on a demonstration image; then the desktop program starts against the same Writer (under
# Xvfb when there is no display, saving a screenshot to build/screenshots/demo.png).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

install_deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

bin=build/bin
chip=KV16A08
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null || true' EXIT

"$bin/writer-sim" --folder "$bin/" --chip "$chip" --link "$bin/ports/COM1" > /dev/null &
pids+=($!)
wait_for_path "$bin/ports/COM1" || { echo "the simulated Writer did not start" >&2; exit 1; }

echo "== kvw7310-cli: auto run on COM1 =="
"$bin/kvw7310-cli" --folder "$bin" --port 1 --chip "$chip" --open data/demo-firmware.hex \
  --auto-set erase,blank,program,verify,security connect auto

echo "== kvw7310: the desktop program on COM1 =="
if [ -n "${DISPLAY:-}" ]; then
  "$bin/kvw7310"
  exit 0
fi
export DISPLAY=:97
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
pids+=($!)
sleep 1
"$bin/kvw7310" &
pids+=($!)
sleep 3
mkdir -p build/screenshots
scrot --overwrite build/screenshots/demo.png
echo "screenshot of the desktop program: build/screenshots/demo.png"
