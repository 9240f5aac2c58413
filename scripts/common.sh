# Shared by the project's scripts.

install_deps() {
  if [ "$(id -u)" -eq 0 ]; then
    scripts/install-deps.sh
  elif ! scripts/install-deps.sh 2>/dev/null; then
    sudo scripts/install-deps.sh
  fi
}
