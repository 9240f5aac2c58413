#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Idempotent; run as root.
set -euo pipefail

packages=(
  cmake g++ make ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-serialport-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  socat xvfb xauth scrot x11-utils
  srecord binutils time bc
  dpkg-dev file appstream desktop-file-utils librsvg2-bin groff-base lintian
  clang libclang-rt-14-dev clang-format lld
  g++-mingw-w64-x86-64-posix wine wine64 googletest
  tcl xz-utils debian-archive-keyring nsis stress-ng
  libsqlite3-dev sqlite3 libpq-dev postgresql postgresql-client
  nlohmann-json3-dev libtomlplusplus-dev libsodium-dev minisign
)

missing=()
for p in "${packages[@]}"; do
  [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) == *"install ok installed"* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages (${missing[*]}); run as root" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
