#!/usr/bin/env bash
# A private PostgreSQL server for the tests: a cluster in DIR/data that listens on a Unix socket
# in DIR/socket only (no TCP), runs as an unprivileged user (nobody, when started as root) and
# lets the database user kvw in without a password.
#   scripts/postgres.sh start DIR    creates the cluster the first time, then starts it
#   scripts/postgres.sh stop DIR
# A client connects with "postgresql://kvw@/postgres?host=DIR/socket".
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 start|stop DIR" >&2; exit 64; }
command=$1
dir=$(realpath "$2")
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

case "$command" in
start)
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    mkdir -p "$dir/data" "$dir/socket"
    [ "$(id -u)" -ne 0 ] || chown nobody: "$dir" "$dir/data" "$dir/socket"
    as_owner "$bindir/initdb" -D "$dir/data" -U kvw --auth=trust -E UTF8 > "$dir/initdb.log"
  fi
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -k $dir/socket" start > /dev/null
  ;;
stop)
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop > /dev/null
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 64
  ;;
esac
