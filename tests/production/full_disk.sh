#!/usr/bin/env bash
# The station's Production.db on a disk that fills up: the files the program writes may not grow
# past a limit just above the database's size. Every row is stored whole or not at all, each one
# that could not be stored is reported and fails its run, no serial number is handed out twice,
# and once there is room again the record goes on.
#   full_disk.sh BIN_DIR DATA_DIR [RUNS]      RUNS defaults to 20
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
bin=$1
data=$2
runs=${3:-20}
work=$(mktemp -d)
sim_pid=
trap '[ -z "$sim_pid" ] || kill "$sim_pid" 2> /dev/null; rm -rf "$work"' EXIT

fail() {
  echo "full_disk: $*" >&2
  exit 1
}
source "$(dirname "$0")/row_checks.sh"

cp "$data"/* "$work"/
head -c 1536 /dev/urandom > "$work/image.bin"
"$bin/writer-sim" --folder "$work/" --chip KV16A08 --link "$work/ports/COM1" > /dev/null &
sim_pid=$!
wait_for_path "$work/ports/COM1" || fail "the simulated Writer did not start"

cli=("$bin/kvw7310-cli" --folder "$work" --port 1 --chip KV16A08 --open "$work/image.bin" --serial 0x100:4:dec:1)
"${cli[@]}" program > /dev/null 2>&1 || fail "the first run failed"

# Each run tries to store two rows; a write past the limit fails as on a full disk (EFBIG, with
# the signal that would end the program ignored).
(
  trap '' XFSZ
  ulimit -f $((($(stat -c %s "$work/Production.db") + 4096) / 1024))
  for ((run = 1; run <= runs; ++run)); do
    status=0
    "${cli[@]}" program verify > /dev/null 2> "$work/err.txt" || status=$?
    refused=$(grep -c "could not store this run\|no serial number could be had" "$work/err.txt" || true)
    [ "$refused" -eq 0 ] || [ "$status" -eq 1 ] || fail "run $run kept quiet about its record (exit $status)"
    [ "$status" -eq 0 ] || [ "$refused" -gt 0 ] || { cat "$work/err.txt" >&2; fail "run $run failed for another reason"; }
    grep -c "could not store this run" "$work/err.txt" >> "$work/unstored.txt" || true
    grep -c " refused: " "$work/err.txt" >> "$work/refused.txt" || true
  done
)
sum() { echo $(($(paste -sd+ "$1"))); }
unstored=$(sum "$work/unstored.txt")
refused=$(sum "$work/refused.txt")
[ "$unstored" -gt 0 ] || fail "the limit never stopped a row: the test does not reach a full disk"

sqlite() { sqlite3 "$work/Production.db" "$1"; }
[ "$(sqlite 'PRAGMA integrity_check')" = ok ] || fail "Production.db is damaged"
check_rows sqlite
rows=$(sqlite "SELECT COUNT(*) FROM production_rows")
# A command refused before it reached the chip (no number could be had) owes no row.
expected=$((1 + 2 * runs - unstored - refused))
[ "$rows" -eq "$expected" ] || fail "$rows rows stored, $expected expected: a row was lost or stored twice"
"${cli[@]}" program > /dev/null 2>&1 || fail "the run after the disk had room again failed"
after=$(sqlite "SELECT COUNT(*) FROM production_rows")
[ "$after" -eq $((rows + 1)) ] || fail "the run with room again stored $((after - rows)) rows"
echo "full_disk: $runs runs, $unstored rows that found no room (each reported), $refused commands refused, $rows rows stored whole; integrity ok"
