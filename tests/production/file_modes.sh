#!/usr/bin/env bash
# Under umask 000, what the programs create is their user's alone: the record, the store and its
# journal, the buffer file, a trace and a saved image 0600, the simulated Writer's ports folder
# 0700; nothing they create can be written by others.
#   file_modes.sh BIN_DIR DATA_DIR
set -euo pipefail
bin=$1
data=$2
work=$(mktemp -d)
sim_pid=
trap '[ -z "$sim_pid" ] || kill "$sim_pid" 2> /dev/null; rm -rf "$work"' EXIT
fail() {
  echo "file_modes: $*" >&2
  exit 1
}

umask 000
cp "$data"/* "$work"/
touch "$work/.before"
sleep 0.01
head -c 1536 /dev/urandom > "$work/image.bin"
"$bin/writer-sim" --folder "$work/" --chip KV16A08 --link "$work/ports/COM1" > /dev/null &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/ports/COM1" ] && break; sleep 0.02; done
[ -e "$work/ports/COM1" ] || fail "the simulated Writer did not start"

"$bin/kvw7310-cli" --folder "$work" --port 1 --chip KV16A08 --open "$work/image.bin" --serial 0x100:4:dec:1 \
  --trace "$work/trace.txt" program save "$work/saved.bin" > /dev/null 2> "$work/err.txt" \
  || fail "the run failed: $(cat "$work/err.txt")"

mode() { stat -c %a "$1"; }
for file in Production.db Sys_Record.INI BufferData.bin trace.txt saved.bin; do
  [ -e "$work/$file" ] || fail "the run left no $file"
  [ "$(mode "$work/$file")" = 600 ] || fail "$file is $(mode "$work/$file"), not 600"
done
[ "$(mode "$work/ports")" = 700 ] || fail "the ports folder is $(mode "$work/ports"), not 700"
# image.bin and err.txt are the script's own.
open=$(find "$work" -newer "$work/.before" -perm /o+w ! -type l ! -name image.bin ! -name err.txt)
[ -z "$open" ] || fail "others can write: $open"
echo "file_modes: under umask 000 the record, the store, the buffer, the trace and the saved image are 600, the folder 700"
