#!/usr/bin/env bash
# Sets up what the build needs, builds with sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/apt-install.sh
apt_install tests

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset dev
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"
