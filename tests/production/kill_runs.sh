#!/usr/bin/env bash
# kill -9 of kvw7310-cli at random moments while it programs chips with serial numbers and records
# them: afterwards no row is partial and no number was stamped twice. Half the runs record into
# the station's Production.db; the other half into the line's server, when KVW_TEST_PG_SOCKET
# names one. The runs go in eight lanes at once (each a station folder with a simulated Writer of
# its own, all on the one server), since a run mostly waits on the line.
#   kill_runs.sh BIN_DIR DATA_DIR [RUNS]      RUNS defaults to 500
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
bin=$1
data=$2
runs=${3:-500}
lanes=8
work=$(mktemp -d)
lane_pids=()
cleanup() {
  [ ${#lane_pids[@]} -eq 0 ] || kill "${lane_pids[@]}" 2> /dev/null || true
  wait
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "kill_runs: $*" >&2
  exit 1
}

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
  "$bin/kvw7310-cli" store init --store "$line_store" > /dev/null
fi

start_sim() { # $1: the lane's folder; sets sim_pid
  local folder=$1
  rm -f "$folder/ports/COM1"
  "$bin/writer-sim" --folder "$folder/" --chip KV16A08 --link "$folder/ports/COM1" > /dev/null &
  sim_pid=$!
  wait_for_path "$folder/ports/COM1" || fail "the simulated Writer did not start"
}

stop_sim() {
  [ -z "$sim_pid" ] || kill "$sim_pid" 2> /dev/null || true
  wait "$sim_pid" 2> /dev/null || true
  sim_pid=
}

lane() { # $1: the lane's folder, $2: its runs; writes the number killed to killed.txt
  local folder=$1 count=$2 killed=0 status
  sim_pid=
  # A lane that fails or is stopped takes its simulated Writer with it.
  trap stop_sim EXIT
  trap 'exit 1' TERM
  # The program itself, not a shell around it, is what the kill hits.
  local cli=("$bin/kvw7310-cli" --folder "$folder" --port 1 --chip KV16A08 --open "$work/image.hex" --serial 0x100:4:dec:1)
  for ((run = 1; run <= count; ++run)); do
    start_sim "$folder"
    store=()
    [ -z "$line_store" ] || [ $((run % 2)) -eq 0 ] || store=(--store "$line_store")
    # timeout kills its own child, and only while it runs: a kill by number could hit a process
    # or thread of another test that took the number of a program that had already ended.
    status=0
    timeout --foreground -s KILL "0.$(printf '%03d' $((RANDOM % 700)))" \
      "${cli[@]}" "${store[@]}" program verify program verify > /dev/null 2>&1 || status=$?
    [ "$status" -ne 137 ] || killed=$((killed + 1))
    stop_sim
  done
  # One clean run: it must work on whatever the kills left, and sends the line's waiting rows.
  start_sim "$folder"
  store=()
  [ -z "$line_store" ] || store=(--store "$line_store")
  "${cli[@]}" "${store[@]}" program > "$folder/last-run.txt" 2>&1 \
    || { cat "$folder/last-run.txt" >&2; fail "the run after the kills failed in $folder"; }
  stop_sim
  echo "$killed" > "$folder/killed.txt"
}

for ((k = 1; k <= lanes; ++k)); do
  mkdir -p "$work/lane$k"
  cp "$data"/* "$work/lane$k"/
  lane "$work/lane$k" $(((runs + lanes - k) / lanes)) &
  lane_pids+=($!)
done
# A lane waited for leaves the list: its number may go to another process, which the cleanup's
# kill must not hit.
while [ ${#lane_pids[@]} -gt 0 ]; do
  pid=${lane_pids[0]}
  lane_pids=("${lane_pids[@]:1}")
  wait "$pid" || fail "a lane failed"
done

source "$(dirname "$0")/row_checks.sh"

killed=0
local_rows=0
for ((k = 1; k <= lanes; ++k)); do
  database="$work/lane$k/Production.db"
  sqlite() { sqlite3 "$database" "$1"; }
  [ "$(sqlite 'PRAGMA integrity_check')" = ok ] || fail "$database is damaged"
  rows=$(sqlite "SELECT COUNT(*) FROM production_rows")
  [ "$rows" -gt 0 ] || fail "no run recorded a row in $database"
  check_rows sqlite
  [ -z "$line_store" ] || [ "$(sqlite 'SELECT COUNT(*) FROM outbox_rows')" = 0 ] || fail "rows still wait in $database's outbox"
  local_rows=$((local_rows + rows))
  killed=$((killed + $(cat "$work/lane$k/killed.txt")))
done
server_rows=0
if [ -n "$line_store" ]; then
  server() { psql -qtA "$line_store" -c "$1"; }
  server_rows=$(server "SELECT COUNT(*) FROM production_rows")
  check_rows server
fi
echo "kill_runs: $runs runs in $lanes lanes, $killed killed; rows: $local_rows in the stations' Production.db, $server_rows on the server; none partial, no number twice"
