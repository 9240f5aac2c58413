#!/usr/bin/env bash
# The PostgreSQL client is a module loaded on first use: the programs do not link libpq, a run
# without a line server loads none of it, and a copy of the program without the module says so
# when a run asks for a server.
# usage: line_server_module.sh BIN_DIR DATA_DIR
set -euo pipefail

bin=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for program in kvw7310-cli kvw7310; do
  [ -x "$bin/$program" ] || continue
  # Read whole before the match: a grep -q that quits early would end ldd on a broken pipe.
  if grep -q libpq <<< "$(ldd "$bin/$program")"; then fail "$program links libpq"; fi
done

cp "$data"/*.sav "$data"/*.inf "$data"/*.kcs "$work/"
run_dry() { "$1" --folder "$work" --dry-run --chip KV16A08 erase "${@:2}"; }

LD_DEBUG=files run_dry "$bin/kvw7310-cli" > /dev/null 2> "$work/loaded.txt"
if grep -q 'libpq\|kvw7310-postgres' "$work/loaded.txt"; then fail "a run without a line server loaded the client"; fi

# With a server named, the module (and libpq with it) is loaded.
LD_DEBUG=files run_dry "$bin/kvw7310-cli" --store "host=$work/none dbname=x" > /dev/null 2> "$work/loaded.txt"
grep -q 'kvw7310-postgres.so' "$work/loaded.txt" || fail "a run with a line server did not load the module"
grep -q 'libpq' "$work/loaded.txt" || fail "a run with a line server did not load libpq"

mkdir "$work/copy"
cp "$bin/kvw7310-cli" "$work/copy/"
set +e
run_dry "$work/copy/kvw7310-cli" --store "host=$work/none dbname=x" > /dev/null 2> "$work/err.txt"
status=$?
set -e
[ "$status" -eq 2 ] || fail "without the module the dry run ended $status, not 2"
grep -q 'the PostgreSQL client of this installation is missing' "$work/err.txt" \
  || fail "without the module: $(cat "$work/err.txt")"
exit "$failed"
