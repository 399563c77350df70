#!/usr/bin/env bash
# Rewrites golden records of tests/fixtures/api from the library as it is now.
# Run it only when the rows are meant to change, then check the printed rows
# by hand against the texts before committing them.
#
#   scripts/regen-api-goldens.sh                wordlist_golden.bin: the 412-byte
#       rows GetWordListDetails gives, in list order, for a word list over the
#       four texts (words, frequencies, number of texts).
#   scripts/regen-api-goldens.sh --dadezidance  dadezidance_lines_golden.bin and
#       collocates_golden.bin: the DadezidanceLine rows (20,248 bytes) and the
#       GetCollocateDetails rows (460 bytes) of a dadezidance of "said" and
#       "council" over the four texts, collocate horizons 5,5 (positions,
#       texts, word numbers, the line around the hit; collocate frequencies
#       by position).
#   scripts/regen-api-goldens.sh --keywords     keywords_golden.bin: the 424-byte
#       GetKeyWordDetails rows of the key words of the first text's word list
#       against the word list of all four (frequencies in the study and the
#       reference list, keyness, word), with the harness's key-words settings.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1-}" in
"") flag=--write-goldens ;;
--dadezidance) flag=--write-dadezidance-goldens ;;
--keywords) flag=--write-keyword-goldens ;;
*) echo "usage: $0 [--dadezidance | --keywords]" >&2; exit 2 ;;
esac
cmake --preset dev >/dev/null
cmake --build --preset dev -j2 --target api_c_harness CV7_General_API_DLL
library=$(find build/dev/api -maxdepth 1 -name 'libCV7_General_API_DLL.so' -print -quit)
build/dev/tests/api/api_c_harness "$library" tests/fixtures/api "$flag"
if [ "$flag" = --write-goldens ]; then
python3 - tests/fixtures/api/wordlist_golden.bin <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
for i in range(0, len(data), 412):
    n_files, frequency = struct.unpack_from("<ii", data, i)
    word = data[i + 8:i + 412].decode("utf-16-le").split("\0", 1)[0]
    print(f"{i // 412:4d} {frequency:4d} {n_files:2d} {word}")
PY
elif [ "$flag" = --write-keyword-goldens ]; then
python3 - tests/fixtures/api/keywords_golden.bin <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
for i in range(0, len(data), 424):
    study, reference, keyness = struct.unpack_from("<iid", data, i)
    word = data[i + 16:i + 424].decode("utf-16-le").split("\0", 1)[0]
    print(f"{i // 424:3d} {study:3d} {reference:3d} {keyness:10.4f} {word}")
PY
else
python3 - tests/fixtures/api/dadezidance_lines_golden.bin tests/fixtures/api/collocates_golden.bin <<'PY'
import struct, sys
lines = open(sys.argv[1], "rb").read()
for i in range(0, len(lines), 20248):
    hit, byte, word, mid, tag_distance, text, sw, tag_sort, percent, has_percent = struct.unpack_from("<9ih", lines, i)
    sorts = struct.unpack_from("<36i", lines, i + 40)
    extras = struct.unpack_from("<15i", lines, i + 184)
    line = lines[i + 244:i + 20246].decode("utf-16-le").split("\0", 1)[0]
    print(f"line {i // 20248}: search word {sw}, text {text}, word {word}, byte {byte}, {hit} characters, "
          f"midpoint {mid}, tag distance {tag_distance}, tag-context sort {tag_sort}, percent {percent} ({has_percent})")
    print(f"  sort positions {[sorts[k:k + 3] for k in range(0, 36, 3)]}")
    print(f"  number, position, out of {extras}")
    print(f"  [{line[max(0, mid - 80):mid]}|{line[mid:mid + hit]}|{line[mid + hit:mid + hit + 80]}]")
collocates = open(sys.argv[2], "rb").read()
for i in range(0, len(collocates), 460):
    association = struct.unpack_from("<7f", collocates, i)
    most, total, left, right, used = struct.unpack_from("<5i", collocates, i + 28)
    freqs = struct.unpack_from("<51i", collocates, i + 48)
    w = collocates[i + 252:i + 454].decode("utf-16-le").split("\0", 1)[0]
    sw = struct.unpack_from("<i", collocates, i + 456)[0]
    print(f"collocate {i // 460:2d} {w:10s} search word {sw}: total {total}, left {left}, right {right}, "
          f"most frequent {most}, by position {list(freqs[:used])}, association {[round(a, 3) for a in association]}")
PY
fi
