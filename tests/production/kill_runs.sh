#!/usr/bin/env bash
# kill -9 of kvw7310-cli at random moments while it programs chips with serial numbers and records
# them: afterwards no row is partial and no number was stamped twice. Half the runs record into
# the station's Production.db; the other half into the line's server, when KVW_TEST_PG_SOCKET
# names one.
#   kill_runs.sh BIN_DIR DATA_DIR [RUNS]      RUNS defaults to 20; the long version is 500
set -euo pipefail
bin=$1
data=$2
runs=${3:-20}
work=$(mktemp -d)
sim_pid=
trap '[ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT

cp "$data"/* "$work"/
# 1,536 bytes: three blocks to program.
for ((a = 0; a < 1536; a += 16)); do
  record=$(printf '10%04X00' $a)
  total=$((16 + (a >> 8) + (a & 255)))
  for ((i = 0; i < 16; ++i)); do
    record+=$(printf '%02X' $(((a + i) & 255)))
    total=$((total + ((a + i) & 255)))
  done
  printf ':%s%02X\n' "$record" $((-total & 255))
done > "$work/image.hex"
echo ":00000001FF" >> "$work/image.hex"

line_store=
if [ -n "${KVW_TEST_PG_SOCKET:-}" ]; then
  database="kvw_kill_$$_$RANDOM"
  psql -q "postgresql://kvw@/postgres?host=$KVW_TEST_PG_SOCKET" -c "CREATE DATABASE $database"
  line_store="postgresql://kvw@/$database?host=$KVW_TEST_PG_SOCKET"
fi

start_sim() {
  rm -f "$work/ports/COM1"
  "$bin/writer-sim" --folder "$work/" --chip KV16A08 --link "$work/ports/COM1" > /dev/null &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$work/ports/COM1" ] && return; sleep 0.02; done
  echo "the simulated Writer did not start" >&2
  exit 1
}

cli=("$bin/kvw7310-cli" --folder "$work" --port 1 --chip KV16A08 --open "$work/image.hex" --serial 0x100:4:dec:1)

killed=0
for ((run = 1; run <= runs; ++run)); do
  start_sim
  store=()
  [ -z "$line_store" ] || [ $((run % 2)) -eq 0 ] || store=(--store "$line_store")
  "${cli[@]}" "${store[@]}" program verify program verify > /dev/null 2>&1 &
  cli_pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 700)))"
  kill -9 "$cli_pid" 2>/dev/null || true
  status=0
  wait "$cli_pid" 2>/dev/null || status=$?
  [ "$status" -ne 137 ] || killed=$((killed + 1))
  kill "$sim_pid"
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
done

# One clean run: it must work on whatever the kills left, and sends the line's waiting rows.
start_sim
store=()
[ -z "$line_store" ] || store=(--store "$line_store")
"${cli[@]}" "${store[@]}" program > "$work/last-run.txt" 2>&1 || { cat "$work/last-run.txt" >&2; echo "the run after the kills failed" >&2; exit 1; }

fail() {
  echo "kill_runs: $*" >&2
  exit 1
}

check_rows() { # $1: a command that runs one SQL query and prints the result
  local query=$1
  local partial twice over
  partial=$($query "SELECT COUNT(*) FROM production_rows WHERE length(id) <> 36 OR time_utc NOT LIKE '____-__-__T__:__:__.___Z' OR operations = '' OR station = '' OR (passed = 1 AND failure_reason <> '') OR (passed = 0 AND failure_reason = '')")
  [ "$partial" = 0 ] || fail "$partial partial rows"
  # verify rows name the number they checked; a number is used once when one program stamped it.
  twice=$($query "SELECT COUNT(*) FROM (SELECT serial FROM production_rows WHERE operations LIKE 'program%' GROUP BY serial HAVING COUNT(*) > 1) AS t")
  [ "$twice" = 0 ] || fail "$twice serial numbers stamped twice"
  over=$($query "SELECT COUNT(*) FROM production_rows WHERE serial IS NOT NULL AND serial NOT IN (SELECT number FROM serial_numbers)")
  [ "$over" = 0 ] || fail "$over rows carry a number the store has not handed out"
}

sqlite() { sqlite3 "$work/Production.db" "$1"; }
[ "$(sqlite 'PRAGMA integrity_check')" = ok ] || fail "Production.db is damaged"
local_rows=$(sqlite "SELECT COUNT(*) FROM production_rows")
check_rows sqlite
server_rows=0
if [ -n "$line_store" ]; then
  server() { psql -qtA "$line_store" -c "$1"; }
  [ "$(sqlite 'SELECT COUNT(*) FROM outbox_rows')" = 0 ] || fail "rows still wait in the outbox"
  server_rows=$(server "SELECT COUNT(*) FROM production_rows")
  check_rows server
fi
[ "$local_rows" -gt 0 ] || fail "no run recorded a row"
echo "kill_runs: $runs runs, $killed killed; rows: $local_rows in Production.db, $server_rows on the server; none partial, no number twice"
