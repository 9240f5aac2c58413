# Shared by the project's scripts.

install_deps() {
  if [ "$(id -u)" -eq 0 ]; then
    scripts/install-deps.sh
  elif ! scripts/install-deps.sh 2>/dev/null; then
    sudo scripts/install-deps.sh
  fi
}

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds, for at most SECONDS; fails when
# it never did. The tests wait on what they need this way, never on a fixed time.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}

# wait_for_path PATH: a simulated Writer's link, say; 30 s leave room for a machine under load.
wait_for_path() { wait_until 30 test -e "$1"; }
