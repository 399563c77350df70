#!/bin/sh
# Seeds of every fuzz target into build/fuzz/seeds/<target>, where
# fuzz/run_all.sh takes them from: the files the tests of the dev build save
# (CV_FUZZ_SEEDS_DIR), small fixtures, and the host sequences of
# fuzz/make_api_sequence_seeds.py. A test binary not built is skipped.
#   cmake --build --preset dev -j3 --target test_wordlists test_dadezidance test_corpus test_styledcontrols test_keywords
#   fuzz/make_seeds.sh
set -eu
cd "$(dirname "$0")/.."
seeds=build/fuzz/seeds
fixtures=tests/fixtures

# from_test <target> <test binary> <gtest filter>
from_test() {
  mkdir -p "$seeds/$1"
  if [ -x "$2" ]; then
    CV_FUZZ_SEEDS_DIR="$PWD/$seeds/$1" "$2" --gtest_filter="$3" >/dev/null 2>&1 || true
  else
    echo "make_seeds: $2 not built; $1 gets no seeds from it" >&2
  fi
}

# from_fixtures <target> <files...>
from_fixtures() {
  target=$1
  shift
  mkdir -p "$seeds/$target"
  cp "$@" "$seeds/$target/"
}

from_test wordlist_results_fuzzer build/dev/tests/wordlists/test_wordlists 'WordListHolderCorpus.*'
from_test index_files_fuzzer build/dev/tests/wordlists/test_wordlists 'IndexRead*'
from_test dadezidance_results_fuzzer build/dev/tests/dadezidance/test_dadezidance 'KwickerFile.*'
from_test form_state_fuzzer build/dev/tests/styledcontrols/test_styledcontrols 'ReadAndSaveIniTest.*'
from_test keywords_results_fuzzer build/dev/tests/keywords/test_keywords 'KeywordsResultsFile.KwsSaved*'
from_test keywords_database_fuzzer build/dev/tests/keywords/test_keywords 'KeywordsResultsFile.KdbSaved*'
from_test grid_layout_fuzzer build/dev/tests/corpus/test_corpus 'GridHeadingsTest.*'

from_fixtures wordlist_results_fuzzer "$fixtures"/roundtrip/*.lst
from_fixtures dadezidance_results_fuzzer "$fixtures"/roundtrip/*.cnc
from_fixtures keywords_results_fuzzer "$fixtures"/api/saved/*.kws
from_fixtures keywords_database_fuzzer "$fixtures"/roundtrip/*.kdb
from_fixtures results_head_fuzzer "$fixtures"/roundtrip/*.lst "$fixtures"/roundtrip/*.cnc "$fixtures"/roundtrip/*.kdb
from_fixtures settings_file_fuzzer "$fixtures"/roundtrip/settings_*.ini
from_fixtures text_reader_fuzzer "$fixtures"/encodings/*.txt "$fixtures"/api/brown_*.txt

# The column-layout target's first byte picks the list type (the word list's
# is 0); the heading streams follow it.
mkdir -p "$seeds/column_layout_fuzzer"
for f in "$seeds"/grid_layout_fuzzer/*; do
  [ -f "$f" ] || continue
  { printf '\000'; cat "$f"; } >"$seeds/column_layout_fuzzer/$(basename "$f")"
done

python3 fuzz/make_api_sequence_seeds.py "$seeds/api_sequence_fuzzer"
for d in "$seeds"/*; do
  printf '%-34s %4s seeds\n' "$(basename "$d")" "$(find "$d" -type f | wc -l)"
done
