#!/usr/bin/env bash
# A station of a line whose server stops for a while: rows recorded meanwhile wait in the
# station's outbox and reach the server exactly once when it is back; stamping is refused while
# no number can be had, and the numbers go on where they stopped.
#   server_stop.sh BIN_DIR DATA_DIR SCRIPTS_DIR
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
bin=$1
data=$2
scripts=$3
work=$(mktemp -d)
pg="$work/pg"
sim_pid=
cleanup() {
  [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
  "$scripts/postgres.sh" stop "$pg" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "server_stop: $*" >&2
  exit 1
}

# The server runs as an unprivileged user, who must reach its folder.
chmod 755 "$work"
mkdir -p "$work/station" "$pg"
cp "$data"/* "$work/station/"
printf ':10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n' > "$work/station/image.hex"
"$scripts/postgres.sh" start "$pg"
store="postgresql://kvw@/postgres?host=$pg/socket"
"$bin/kvw7310-cli" store init --store "$store" > /dev/null
"$bin/writer-sim" --folder "$work/station/" --chip KV16A08 --link "$work/station/ports/COM1" > /dev/null &
sim_pid=$!
wait_for_path "$work/station/ports/COM1" || fail "the simulated Writer did not start"

run() { # $1: the exit status expected; the rest: options and commands
  local expected=$1
  shift
  local status=0
  "$bin/kvw7310-cli" --folder "$work/station" --port 1 --chip KV16A08 --open "$work/station/image.hex" \
    --store "$store" "$@" > "$work/out.txt" 2> "$work/err.txt" || status=$?
  [ "$status" -eq "$expected" ] || { cat "$work/err.txt" >&2; fail "kvw7310-cli $* ended $status, not $expected"; }
}
report() { # $1: the exit status expected
  local status=0
  "$bin/kvw7310-cli" report --folder "$work/station" --store "$store" > "$work/out.txt" 2> "$work/err.txt" || status=$?
  [ "$status" -eq "$1" ] || { cat "$work/err.txt" >&2; fail "kvw7310-cli report ended $status, not $1"; }
}
server() { psql -qtA "$store" -c "$1"; }
outbox() { sqlite3 "$work/station/Production.db" "SELECT COUNT(*) FROM outbox_rows"; }

run 0 --serial 0x4:2:bcd:100 program
run 0 --serial 0x4:2:bcd:100 program

"$scripts/postgres.sh" stop "$pg"
run 1 --serial 0x4:2:bcd:100 program
grep -q "program refused: no serial number could be had: cannot reach the production server" "$work/err.txt" \
  || fail "the refusal does not say why: $(cat "$work/err.txt")"
run 0 erase blank
run 0 program verify
[ "$(outbox)" = 4 ] || fail "the outbox holds $(outbox) rows, not 4"
report 1
grep -q "cannot reach the production server" "$work/err.txt" || fail "report does not say the server is away"

"$scripts/postgres.sh" start "$pg"
run 0 --serial 0x4:2:bcd:100 program
[ "$(outbox)" = 0 ] || fail "$(outbox) rows still wait in the outbox"
[ "$(server 'SELECT COUNT(*) FROM production_rows')" = 7 ] || fail "the server has $(server 'SELECT COUNT(*) FROM production_rows') rows, not 7"
[ "$(server 'SELECT COUNT(DISTINCT id) FROM production_rows')" = 7 ] || fail "a row is on the server twice"
serials=$(server "SELECT string_agg(serial::text, ',' ORDER BY seq) FROM production_rows WHERE serial IS NOT NULL")
[ "$serials" = "100,101,102" ] || fail "the serial numbers are $serials, not 100,101,102"
report 0
grep -q "^KV16A08  image.hex *4 *0 *0 *100.0%" "$work/out.txt" || fail "the report's programs: $(cat "$work/out.txt")"
grep -q "^KV16A08  image.hex *erase *1 *0 *0" "$work/out.txt" || fail "the report's other commands: $(cat "$work/out.txt")"
echo "server_stop: 7 rows on the server, each once; numbers 100,101,102; stamping refused while the server was away"
