#!/usr/bin/env bash
# The station's Production.db on a disk that fills up: the files the program writes may not grow
# past a limit above the database's size. With too little room left, every command is refused
# before it reaches the chip; with room at the start, a disk that fills during the run stores
# every row whole or not at all, each one that could not be stored is reported and fails its run,
# no serial number is handed out twice, and once there is room again the record goes on.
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

sqlite() { sqlite3 "$work/Production.db" "$1"; }
counts() { sqlite "SELECT (SELECT COUNT(*) FROM production_rows) || ' ' || (SELECT COUNT(*) FROM serial_numbers)"; }

# A write past the limit fails as on a full disk (EFBIG, with the signal that would end the
# program ignored); room is what the limit leaves above the database's size.
with_room() {
  local room=$1
  shift
  (
    trap '' XFSZ
    ulimit -f $((($(stat -c %s "$work/Production.db") + room) / 1024))
    "$@"
  )
}

# Too little room for a command's rows: refused before the chip, no number handed out, no row.
before=$(counts)
for command in program verify; do
  status=0
  with_room 4096 "${cli[@]}" "$command" > "$work/out.txt" 2> "$work/err.txt" || status=$?
  [ "$status" -eq 1 ] || fail "$command on a full disk: exit $status"
  grep -q "$command refused: the production record cannot be used: the disk is full: .* bytes are left for " \
    "$work/err.txt" || { cat "$work/err.txt" >&2; fail "$command on a full disk did not say so"; }
  ! grep -q "=>" "$work/out.txt" || fail "$command on a full disk reached the chip"
done
[ "$(counts)" = "$before" ] || fail "a refused command left a row or took a number"

# Room at the start of each run, which its six commands fill: a command that reached the chip
# ("... =>") stores its row or says it could not; one refused before the chip owes none.
run_until_full() {
  for ((run = 1; run <= runs; ++run)); do
    status=0
    "${cli[@]}" program verify program verify program verify > "$work/out.txt" 2> "$work/err.txt" || status=$?
    reported=$(grep -c "could not store this run\| refused: " "$work/err.txt" || true)
    [ "$reported" -eq 0 ] || [ "$status" -eq 1 ] || fail "run $run kept quiet about its record (exit $status)"
    [ "$status" -eq 0 ] || [ "$reported" -gt 0 ] || { cat "$work/err.txt" >&2; fail "run $run failed for another reason"; }
    grep -c "could not store this run" "$work/err.txt" >> "$work/unstored.txt" || true
    grep -c "=>" "$work/out.txt" >> "$work/ran.txt" || true
  done
}
with_room $((40 * 1024)) run_until_full
sum() { echo $(($(paste -sd+ "$1"))); }
unstored=$(sum "$work/unstored.txt")
ran=$(sum "$work/ran.txt")
[ "$unstored" -gt 0 ] || fail "the limit never stopped a row: the test does not reach a full disk"

[ "$(sqlite 'PRAGMA integrity_check')" = ok ] || fail "Production.db is damaged"
check_rows sqlite
rows=$(sqlite "SELECT COUNT(*) FROM production_rows")
expected=$((${before% *} + ran - unstored))
[ "$rows" -eq "$expected" ] || fail "$rows rows stored, $expected expected: a row was lost or stored twice"
"${cli[@]}" program > /dev/null 2>&1 || fail "the run after the disk had room again failed"
after=$(sqlite "SELECT COUNT(*) FROM production_rows")
[ "$after" -eq $((rows + 1)) ] || fail "the run with room again stored $((after - rows)) rows"
echo "full_disk: refused before the chip with too little room; $runs runs that filled the disk: $ran commands" \
  "reached the chip, $unstored rows found no room (each reported), $rows rows stored whole; integrity ok"
