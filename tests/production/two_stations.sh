#!/usr/bin/env bash
# Two stations (two processes, one simulated Writer each) program chips with serial numbers at
# the same time against one line server, which stops for a while in the middle: every number is
# handed out once and without gaps, every run that reached a chip has its row on the server
# exactly once, and stamping is refused, saying why, while no number can be had.
#   two_stations.sh BIN_DIR DATA_DIR SCRIPTS_DIR [CHIPS]     CHIPS per station, 25 by default
set -euo pipefail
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

station() { # $1: the station's folder; programs $chips chips, one process each, and notes each exit
  local folder=$1
  for ((chip = 1; chip <= chips; ++chip)); do
    local status=0
    "$bin/kvw7310-cli" --folder "$folder" --port 1 --chip KV16A08 --open "$folder/image.hex" --store "$store" \
      --serial 0x8:4:le:1 program > /dev/null 2>> "$folder/err.txt" || status=$?
    echo "$status" >> "$folder/status.txt"
  done
}

for name in a b; do
  folder="$work/$name"
  mkdir -p "$folder"
  cp "$data"/* "$folder/"
  printf ':10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n' > "$folder/image.hex"
  "$bin/writer-sim" --folder "$folder/" --chip KV16A08 --link "$folder/ports/COM1" > /dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -e "$folder/ports/COM1" ] && break; sleep 0.02; done
done

station "$work/a" &
a=$!
station "$work/b" &
b=$!
sleep 1
"$scripts/postgres.sh" stop "$pg"
sleep 1
"$scripts/postgres.sh" start "$pg"
wait "$a" "$b"

passed=$(cat "$work/a/status.txt" "$work/b/status.txt" | grep -c '^0$' || true)
refused=$(cat "$work/a/err.txt" "$work/b/err.txt" | grep -c "program refused: no serial number could be had" || true)
[ $((passed + refused)) -eq $((2 * chips)) ] || fail "$passed passed and $refused refused of $((2 * chips))"
[ "$refused" -gt 0 ] || fail "no run met the stopped server: the test did not test it"
[ "$passed" -gt 0 ] || fail "no run passed"

server() { psql -qtA "$store" -c "$1"; }
rows=$(server "SELECT COUNT(*) FROM production_rows")
numbers=$(server "SELECT COUNT(DISTINCT serial) FROM production_rows")
range=$(server "SELECT MAX(serial) - MIN(serial) + 1 FROM production_rows")
[ "$rows" = "$passed" ] || fail "$rows rows on the server for $passed runs"
[ "$numbers" = "$passed" ] || fail "$numbers distinct numbers for $passed chips"
issued=$(server "SELECT COUNT(*) FROM serial_numbers")
issued_range=$(server "SELECT MAX(number) - MIN(number) + 1 FROM serial_numbers")
unissued=$(server "SELECT COUNT(*) FROM production_rows WHERE serial NOT IN (SELECT number FROM serial_numbers)")
[ "$issued_range" = "$issued" ] || fail "the numbers handed out have gaps: $issued over a range of $issued_range"
[ "$unissued" = 0 ] || fail "$unissued rows carry a number that was never handed out"
# A gap among the rows' numbers is a void number: handed out, no chip recorded with it (the
# server went down between its commit and its reply).
void=$((issued - passed))
[ "$range" -le "$issued" ] || fail "the rows' numbers span $range, more than the $issued handed out"
for name in a b; do
  [ "$(sqlite3 "$work/$name/Production.db" 'SELECT COUNT(*) FROM outbox_rows')" = 0 ] || fail "rows still wait at station $name"
done
echo "two_stations: $passed chips numbered, each once, $void void; $refused refused while the server was stopped"
