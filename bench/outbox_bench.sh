#!/usr/bin/env bash
# A station of a line whose outbox already holds N rows (N = 0, 50000, 200000 by default): one
# gang run of four simulated Writers (erase, blank check, program and verify of a 16 KB image, a
# row each) with the line's server away, so that every row it keeps joins the N waiting. Prints,
# per N, the run's wall time and its ratio to the run with none waiting, and the program's peak
# resident memory. With KVW_TEST_PG_SOCKET set (a server of scripts/postgres.sh), a second table
# times the same run with the server there, which sends the N rows beside the run.
# usage: bench/outbox_bench.sh [BIN_DIR] [COUNTS...]   (BIN_DIR defaults to build/bin)
set -euo pipefail

bin_dir=$(cd "${1:-build/bin}" && pwd)
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(0 50000 200000)
writers=4
chip=KV16A08
source "$(dirname "$0")/writer_sims.sh"

away="postgresql://kvw@/production?host=$work/no-server"
socket=${KVW_TEST_PG_SOCKET:-}
psql_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)/psql

start_sims() {
  rm -rf "$1/ports"
  for ((i = 1; i <= writers; i++)); do
    "$bin_dir/writer-sim" --folder "$1" --chip $chip --link "$1/ports/COM$i" >/dev/null &
    sims+=($!)
  done
  for ((i = 1; i <= writers; i++)); do
    until [ -L "$1/ports/COM$i" ]; do sleep 0.05; done
  done
}

cli() {
  "$bin_dir/kvw7310-cli" --folder "$1" --chip $chip --open "$1/image.bin" "${@:2}"
}

# A station folder whose outbox holds n rows, copies of the one row a first run kept.
station() {
  local folder=$work/station-$1
  mkdir -p "$folder"
  cp "$bin_dir"/DEV_SORT.sav "$bin_dir"/$chip.inf "$bin_dir"/${chip}_*.kcs "$folder"/
  head -c 16384 /dev/urandom >"$folder/image.bin"
  start_sims "$folder"
  cli "$folder" --port 1 --store "$away" -q erase >/dev/null 2>&1 || true
  stop_sims
  local columns
  columns=$(sqlite3 "$folder/Production.db" "SELECT group_concat(name, ', ') FROM pragma_table_info('outbox_rows')
    WHERE name NOT IN ('seq', 'id')")
  sqlite3 "$folder/Production.db" "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < $1)
    INSERT INTO outbox_rows (id, $columns) SELECT 'bench-' || x, $columns FROM n, (SELECT * FROM outbox_rows LIMIT 1)
    WHERE $1 > 0; DELETE FROM outbox_rows WHERE id NOT LIKE 'bench-%';"
  echo "$folder"
}

# One gang run against the store: "wall_s peak_kb status waiting_after".
run_gang() {
  local folder=$1 store=$2
  start_sims "$folder"
  status=0
  /usr/bin/time -f "%e %M" -o "$work/time" "$bin_dir/kvw7310-cli" --folder "$folder" --chip $chip \
    --open "$folder/image.bin" --port "1-$writers" --store "$store" erase blank program verify \
    >"$work/out" 2>"$work/err" || status=$?
  stop_sims
  read -r wall peak <"$work/time"
  echo "$wall $peak $status $(sqlite3 "$folder/Production.db" "SELECT COUNT(*) FROM outbox_rows")"
}

table() {
  local title=$1 store_of=$2
  echo "$title"
  printf '%12s %10s %10s %14s %14s\n' "rows waiting" "wall s" "wall ÷ 0" "peak RSS MB" "waiting after"
  local base=
  for n in "${counts[@]}"; do
    local folder store
    folder=$(station "$n")
    store=$($store_of "$n")
    read -r wall peak status after < <(run_gang "$folder" "$store")
    [ -n "$base" ] || base=$wall
    printf '%12d %10.2f %10.2f %14.1f %14d%s\n' "$n" "$wall" "$(echo "$wall / $base" | bc -l)" \
      "$(echo "$peak / 1024" | bc -l)" "$after" "$([ "$status" -le 1 ] || echo " (exit $status)")"
    rm -rf "$folder"
  done
}

away_store() { echo "$away"; }

# A fresh database on the test server, set up as a line's administrator would.
server_store() {
  local database=outbox_bench_$1
  "$psql_bin" -q -h "$socket" -U kvw -d postgres -c "DROP DATABASE IF EXISTS $database" \
    -c "CREATE DATABASE $database" >/dev/null
  local store="postgresql://kvw@/$database?host=$socket"
  "$bin_dir/kvw7310-cli" store init --store "$store" >/dev/null
  echo "$store"
}

table "server away: the rows kept join those waiting" away_store
if [ -n "$socket" ]; then
  echo
  table "server there: the rows waiting are sent during the run" server_store
fi
