#!/usr/bin/env bash
# Installs what is needed, builds, and runs the program on the sample catalogue.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

install_deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
build/bin/kvw7310-cli catalog
