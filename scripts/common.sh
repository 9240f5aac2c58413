# Shared by the project's scripts.

install_deps() {
  if [ "$(id -u)" -eq 0 ]; then
    scripts/install-deps.sh
  elif ! scripts/install-deps.sh 2>/dev/null; then
    sudo scripts/install-deps.sh
  fi
}

# wait_for_path PATH [SECONDS]: waits until PATH exists (a simulated Writer's link, say), at most
# SECONDS (30 by default, room for a machine under load); fails when it never came.
wait_for_path() {
  local path=$1 deadline=$((SECONDS + ${2:-30}))
  until [ -e "$path" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}
