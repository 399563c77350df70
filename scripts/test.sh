#!/usr/bin/env bash
# Sets up what the build needs, builds with sanitizers and runs every test;
# then runs the tests that compare results with files written earlier once
# more, more than a year ahead and in a zone east of UTC+12, so that none of
# them depends on the day or the zone it runs in.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/apt-install.sh
apt_install tests

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset dev
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

# Saved files, rows and digests against goldens, and the host's output.
golden='SavedResultsTest|SavedLines|LineDates|api_c_harness|host_main_job|ResultsFile|StoredFileHead|ReadAndSaveIniTest|IndexFilesTest|WordListHolderTest|MutualInfoListStream'
echo "== again 400 days ahead (faked) in Pacific/Chatham: $golden"
# The faked clock is an offset from the real one, preloaded without the
# faketime wrapper, whose shared memory (set up for every form) the test
# processes would share: each process keeps a clock of its own. Real file times
# (the texts' dates come from them); the faked clock is preloaded ahead of the
# sanitizer runtime.
faketime_lib=$(dpkg -L libfaketime)
faketime_lib=$(grep '/faketime/libfaketime\.so\.1$' <<<"$faketime_lib")
LD_PRELOAD=$faketime_lib FAKETIME=+400d NO_FAKE_STAT=1 \
    ASAN_OPTIONS=verify_asan_link_order=0 TZ=Pacific/Chatham \
    ctest --preset dev -j "$jobs" -R "$golden"
