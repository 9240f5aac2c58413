#!/usr/bin/env bash
# Two stations (two processes at a time) with four simulated Writers each program chips with
# serial numbers at the same time against one line server, which stops for a while in the
# middle. Each station runs a gang run at a time on those of its Writers that still want a chip,
# until every Writer has programmed CHIPS chips; a chip whose stamp was refused is tried again.
# One Writer fails every program, so its chips keep their numbers as void. Then: every number is
# handed out once and without gaps, every chip has its row on the server exactly once, and
# stamping was refused, saying why, while no number could be had. Then a station that lost its own
# store numbers on from the server, and another step for the same series is refused.
#   two_stations.sh BIN_DIR DATA_DIR SCRIPTS_DIR [CHIPS]     CHIPS per Writer, 25 by default
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
bin=$1
data=$2
scripts=$3
chips=${4:-25}
work=$(mktemp -d)
pg="$work/pg"
pids=()
cleanup() {
  [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2> /dev/null || true
  "$scripts/postgres.sh" stop "$pg" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "two_stations: $*" >&2
  exit 1
}

# The server runs as an unprivileged user, who must reach its folder.
chmod 755 "$work"
mkdir -p "$pg"
"$scripts/postgres.sh" start "$pg"
store="postgresql://kvw@/postgres?host=$pg/socket"
"$bin/kvw7310-cli" store init --store "$store" > /dev/null
failing_port=8 # station b's last Writer answers every program with a failed status
refusal="program refused: no serial number could be had"

# Station a's Writers are COM1-4, station b's COM5-8: both stations run on this host, so the
# port tells their rows apart.
for name in a b; do
  folder="$work/$name"
  mkdir -p "$folder"
  cp "$data"/* "$folder/"
  printf ':10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n' > "$folder/image.hex"
done
for port in $(seq 1 8); do
  folder="$work/$([ "$port" -le 4 ] && echo a || echo b)"
  faults=()
  [ "$port" -ne "$failing_port" ] || faults=(--wrong-status 2)
  "$bin/writer-sim" --folder "$folder/" --chip KV16A08 --link "$folder/ports/COM$port" "${faults[@]}" > /dev/null &
  pids+=($!)
  wait_for_path "$folder/ports/COM$port" || fail "the simulated Writer on COM$port did not start"
done

station() { # $1: the station's folder, $2: its first COM number
  local folder=$1 first=$2
  local -A programmed=()
  local runs=0 refused=0
  for ((port = first; port < first + 4; ++port)); do programmed[$port]=0; done
  while :; do
    local wanting=()
    for ((port = first; port < first + 4; ++port)); do
      [ "${programmed[$port]}" -ge "$chips" ] || wanting+=("$port")
    done
    [ ${#wanting[@]} -gt 0 ] || break
    ((++runs <= 40 * chips)) || fail "station $folder: $runs gang runs and not done"
    # Ends in a comma: a list, and so a gang run, even of one Writer.
    local ports
    ports="$(printf '%s,' "${wanting[@]}")"
    # A gang run takes well under a second; one that hangs (Writers' threads caught on the store)
    # is stopped, and then its Writers have neither stamped nor been refused.
    timeout 60 "$bin/kvw7310-cli" --folder "$folder" --port "$ports" --chip KV16A08 --open "$folder/image.hex" \
      --store "$store" --serial 0x8:4:le:1 program > /dev/null 2> "$folder/err.txt" || true
    cat "$folder/err.txt" >> "$folder/all-err.txt"
    for port in "${wanting[@]}"; do
      if grep -Eq "^COM$port: program: serial number [0-9]+" "$folder/err.txt"; then
        programmed[$port]=$((programmed[$port] + 1))
      elif grep -q "^COM$port: $refusal" "$folder/err.txt"; then
        refused=$((refused + 1))
      elif grep -q "^COM$port: Connect Fail" "$folder/err.txt"; then
        # A machine busy enough can keep a Writer from answering the start-up connection in
        # time: nothing was programmed and no number taken, so its chip is tried again.
        continue
      else
        fail "COM$port neither stamped a chip nor was refused: $(cat "$folder/err.txt")"
      fi
    done
  done
  echo "$runs $refused" > "$folder/counts.txt"
}

server() { psql -qtA "$store" -c "$1"; }
# The server stops once both stations have stored on it, and starts again once a stamp has been
# refused for want of it: the stations meet the stopped server however fast the machine runs.
rows_from_both() { [ "$(server "SELECT COUNT(DISTINCT port > 'COM4') FROM production_rows" 2> /dev/null)" = 2 ]; }
refused_somewhere() { grep -qs "$refusal" "$work/a/all-err.txt" "$work/b/all-err.txt"; }

started=$(date +%s%N)
station "$work/a" 1 &
a=$!
station "$work/b" 5 &
b=$!
wait_until 120 rows_from_both || fail "the stations stored no rows on the server"
"$scripts/postgres.sh" stop "$pg"
wait_until 120 refused_somewhere || fail "no stamp was refused while the server was stopped"
"$scripts/postgres.sh" start "$pg"
wait "$a" || fail "station a failed"
wait "$b" || fail "station b failed"
tenths=$((($(date +%s%N) - started) / 100000000))

read -r runs_a refused_a < "$work/a/counts.txt"
read -r runs_b refused_b < "$work/b/counts.txt"
refused=$((refused_a + refused_b))
[ "$refused" -gt 0 ] || fail "no chip met the stopped server: the test did not test it"

total=$((8 * chips))
rows=$(server "SELECT COUNT(*) FROM production_rows")
[ "$rows" = "$total" ] || fail "$rows rows on the server for $total chips"
per_port=$(server "SELECT string_agg(port || ':' || n, ' ' ORDER BY port) FROM
  (SELECT port, COUNT(*) AS n FROM production_rows GROUP BY port) AS counts")
expected=$(for port in $(seq 1 8); do printf 'COM%s:%s ' "$port" "$chips"; done)
[ "$per_port" = "${expected% }" ] || fail "rows per Writer: $per_port, not ${expected% }"
numbers=$(server "SELECT COUNT(DISTINCT serial) FROM production_rows")
[ "$numbers" = "$total" ] || fail "$numbers distinct numbers for $total chips"
void=$(server "SELECT COUNT(*) FROM production_rows WHERE passed = 0")
void_elsewhere=$(server "SELECT COUNT(*) FROM production_rows WHERE (passed = 0) <> (port = 'COM$failing_port')")
[ "$void" = "$chips" ] && [ "$void_elsewhere" = 0 ] || fail "$void void rows, $void_elsewhere of them not the failing Writer's"

issued=$(server "SELECT COUNT(*) FROM serial_numbers")
issued_range=$(server "SELECT MIN(number) || '..' || MAX(number) FROM serial_numbers")
[ "$issued_range" = "1..$issued" ] || fail "the numbers handed out have gaps: $issued over $issued_range"
unissued=$(server "SELECT COUNT(*) FROM production_rows WHERE serial NOT IN (SELECT number FROM serial_numbers)")
[ "$unissued" = 0 ] || fail "$unissued rows carry a number that was never handed out"
# A number handed out that no row carries is void too: its transaction committed as the server
# went down, and the reply never came, so that chip was refused and tried again.
lost=$((issued - total))
for name in a b; do
  [ "$(sqlite3 "$work/$name/Production.db" 'SELECT COUNT(*) FROM outbox_rows')" = 0 ] || fail "rows still wait at station $name"
done

# A station whose own store is lost numbers on from the server, with the same series written
# another way; another step for that series is refused before the chip, and hands out nothing.
rm -f "$work/a/Production.db" "$work/a/Production.db-wal" "$work/a/Production.db-shm"
single() { # $1: the --serial setting
  "$bin/kvw7310-cli" --folder "$work/a" --port 1 --chip KV16A08 --open "$work/a/image.hex" --store "$store" \
    --serial "$1" program > /dev/null 2> "$work/a/err.txt"
}
single 8:4:le:0x1 || fail "the run after the station's store was lost failed: $(cat "$work/a/err.txt")"
grep -q "program: serial number $((issued + 1))\$" "$work/a/err.txt" \
  || fail "a lost station store changed the next number: $(cat "$work/a/err.txt")"
! grep -q "is new in this store" "$work/a/err.txt" || fail "the server's series was taken for a new one"
! single 0x8:4:le:1:2 || fail "a second step for the series was taken"
grep -q "serial series KV16A08 0x8:4 counts in le by 1" "$work/a/err.txt" \
  || fail "the refusal does not name the series' settings: $(cat "$work/a/err.txt")"
[ "$(server "SELECT COUNT(*) FROM serial_numbers")" = $((issued + 1)) ] || fail "the refused step handed out a number"

printf 'two_stations: %s chips on 8 Writers, one row each; %s numbers handed out, each once, from 1 without gaps:' \
  "$total" "$issued"
printf ' %s on passed chips, %s void on failed ones, %s void with no chip; %s stamps refused while the server was' \
  "$((total - void))" "$void" "$lost" "$refused"
printf ' stopped; %s + %s gang runs in %s.%s s\n' "$runs_a" "$runs_b" "$((tenths / 10))" "$((tenths % 10))"
