#!/usr/bin/env bash
# Rewrites tests/fixtures/api/wordlist_golden.bin: the 412-byte rows that
# GetWordListDetails gives, in list order, for a word list over the four
# texts of tests/fixtures/api. Run it only when the rows are meant to change,
# then check the new rows by hand (the words, their frequencies and the
# number of texts they occur in) before committing them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev -j2 --target api_c_harness CV7_General_API_DLL
library=$(find build/dev/api -maxdepth 1 -name 'libCV7_General_API_DLL.so' | head -n 1)
build/dev/tests/api/api_c_harness "$library" tests/fixtures/api --write-goldens
python3 - tests/fixtures/api/wordlist_golden.bin <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
for i in range(0, len(data), 412):
    n_files, frequency = struct.unpack_from("<ii", data, i)
    word = data[i + 8:i + 412].decode("utf-16-le").split("\0", 1)[0]
    print(f"{i // 412:4d} {frequency:4d} {n_files:2d} {word}")
PY
