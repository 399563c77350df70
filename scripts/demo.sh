#!/usr/bin/env bash
# The main job on the bundled Brown-corpus samples: installs what the release
# build needs, builds the library and the command-line host, and runs the host
# with a home folder of its own under build/demo (scripts/demo_run.sh). Prints
# the 20 most frequent words, a dadezidance of "said" (10 lines, 10
# collocates), a hits report and the 20 strongest key words of one text
# against the other four, and saves the results in build/demo/results.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

source scripts/apt-install.sh
apt_install

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset release -DCV_BUILD_BENCH=OFF >/dev/null
cmake --build --preset release -j "$jobs" --target cv7host

demo=$root/build/demo
bash scripts/demo_run.sh "$root/build/release/api/cv7host" "$demo"

# Run through sudo: the files made here go back to the user who ran it.
if [ -n "${SUDO_UID:-}" ] && [ "$(id -u)" -eq 0 ]; then
  chown "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$root/build"
  chown -R "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$root/build/release" "$demo"
fi
