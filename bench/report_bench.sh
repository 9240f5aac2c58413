#!/usr/bin/env bash
# report and report --csv over a station's Production.db of N rows (N = 10^4, 10^5, 10^6 by
# default): the wall time, the time per 1000 rows and the peak resident memory of each. The rows
# are a day's worth per 10^4 of three chips and five files, a tenth failed, one in fifty
# cancelled, a fifth single erases and compares; all in one SQLite file made with sqlite3. A
# report that streams keeps its peak memory the same whatever N.
# usage: bench/report_bench.sh [BIN_DIR] [COUNTS...]   (BIN_DIR defaults to build/bin)
set -euo pipefail

bin_dir=$(cd "${1:-build/bin}" && pwd)
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 100000 1000000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Processors 13 and 14 are kept free for timing where the machine has them.
pin=()
[ "$(nproc --all)" -le 14 ] || pin=(taskset -c 14)

# A folder whose Production.db holds n rows, made by the program itself and then filled.
make_record() {
  local n=$1 folder=$2
  mkdir -p "$folder"
  "$bin_dir/kvw7310-cli" report --folder "$folder" >/dev/null
  sqlite3 "$folder/Production.db" >/dev/null <<SQL
PRAGMA journal_mode = WAL;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $n)
INSERT INTO production_rows (id, time_utc, station, port, firmware, chip, file_name, file_size, checksum,
    config_value, kind, operations, passed, duration_ms, failure_reason, serial, result)
SELECT printf('%08x-0000-4000-8000-%012x', i, i),
    strftime('%Y-%m-%dT%H:%M:%f', 1797724800 + i * 8.64, 'unixepoch') || 'Z',
    'station-' || (i % 4), 'COM' || (1 + i % 8), 'KVW7310  Firmware Version : 3.7',
    CASE i % 3 WHEN 0 THEN 'KV16A08' WHEN 1 THEN 'KV192D1' ELSE 'TQ512031' END,
    'firmware-' || (i % 5) || '.hex', 65536, 305419896, 8,
    CASE WHEN i % 5 = 1 THEN 'operation' WHEN i % 5 = 2 THEN 'compare' ELSE 'auto' END,
    CASE WHEN i % 5 = 1 THEN 'erase:PASS' WHEN i % 5 = 2 THEN 'compare:PASS'
         ELSE 'erase:PASS blank:PASS program:PASS verify:' || (CASE WHEN i % 10 = 3 THEN 'FAIL' ELSE 'PASS' END) END,
    CASE WHEN i % 10 = 3 OR i % 50 = 4 THEN 0 ELSE 1 END, 4200 + i % 700,
    CASE WHEN i % 10 = 3 THEN 'verify: the Writer''s sum differs from the program''s'
         WHEN i % 50 = 4 THEN 'program: cancelled' ELSE '' END,
    CASE WHEN i % 10 = 3 OR i % 50 = 4 THEN NULL ELSE i END,
    CASE WHEN i % 10 = 3 THEN 'FAIL' WHEN i % 50 = 4 THEN 'CANCEL' ELSE 'PASS' END
FROM n;
SQL
}

# One report: "wall_s peak_kb bytes_out".
run_report() {
  local folder=$1
  shift
  "${pin[@]}" /usr/bin/time -f "%e %M" -o "$work/time" "$bin_dir/kvw7310-cli" report --folder "$folder" "$@" \
    >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  read -r wall peak <"$work/time"
  echo "$wall $peak $(stat -c %s "$work/out")"
}

printf '%10s %-8s %8s %14s %12s %12s\n' rows report "wall s" "ms/1000 rows" "peak RSS MB" "output MB"
for n in "${counts[@]}"; do
  folder="$work/record-$n"
  make_record "$n" "$folder"
  for form in summary csv; do
    args=()
    [ "$form" = summary ] || args=(--csv)
    read -r wall peak bytes < <(run_report "$folder" "${args[@]}")
    printf '%10d %-8s %8.2f %14.3f %12.1f %12.1f\n' "$n" "$form" "$wall" "$(echo "$wall * 1000000 / $n" | bc -l)" \
      "$(echo "$peak / 1024" | bc -l)" "$(echo "$bytes / 1048576" | bc -l)"
  done
  rm -rf "$folder"
done
