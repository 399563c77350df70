#!/usr/bin/env bash
# The main job's runs of the command-line host on the bundled Brown-corpus
# samples, with a home folder of its own:
#   demo_run.sh <cv7host> <demo folder>
# Prints the 20 most frequent words, a dadezidance of "said" (10 lines, 10
# collocates), a hits report and the 20 strongest key words of one text
# against the other four, and saves the results in <demo folder>/results.
# scripts/demo.sh builds the host and runs this; the host's tests compare its
# output with the README's.
set -euo pipefail
program=$1 demo=$2
root=$(cd "$(dirname "$0")/.." && pwd)

# The demo's own home: its documents folder names the settings folder, whose
# settings file is the defaults but "min. collocate frequency" 3 and
# "max. p value" 0.001 (texts this short give no collocates or key words otherwise).
rm -rf "$demo"
home=$demo/home
mkdir -p "$home/Documents/corv7" "$home/settings" "$demo/results"
printf '[Settings]\r\nfolder=%s/settings\r\n' "$home" > "$home/Documents/corv7/settings_folder.txt"
printf '[KWICKER]\r\nmin. collocate frequency=3\r\n[KEYWORDS]\r\nmax. p value=0.001\r\n' \
  > "$home/settings/Corvane7.ini"

results=$demo/results
host() {
  HOME=$home XDG_DOCUMENTS_DIR=$home/Documents XDG_CONFIG_HOME=$home/.config \
    "$program" --quiet "$@"
}

# Each block is one run of the host; its standard output holds only rows.
echo
echo "== Word list of samples/brown: the 20 most frequent words (word, frequency, texts)"
host tool wordlist folder "$root/samples/brown/*.txt" wordlist words 20 freq \
  save-wordlist "$results/brown.lst" no

echo
echo "== Dadezidance of \"said\": number of lines, 10 lines (text number, word number,"
echo "   left context, hit, right context), number of collocates, 10 collocates (word,"
echo "   search-word number, total, left, right, frequency at each position L5 to R5)"
host tool kwicker folder "$root/samples/brown/*.txt" setup-words search add-word search said \
  dadezidance line-count lines 10 collocate-count collocates 10 \
  save-dadezidance "$results/said.cnc" no

echo
echo "== Hits report of \"said\" and \"point*\" in each text: the total, then the report"
host tool kwicker folder "$root/samples/brown/*.txt" setup-words search add-word search said \
  add-word search 'point*' hits "$results/hits.txt" 100 0 no
iconv -f UTF-16 -t UTF-8 "$results/hits.txt" | tr -d '\r' | sed "s|^$root/||"

echo
echo "== Key words of cn10 against a word list of the other four texts: the 20 strongest"
echo "   (word, keyness, frequency in cn10, frequency in the other four)"
host tool wordlist file "$root/samples/brown/ca01.txt" file "$root/samples/brown/cg64.txt" \
  file "$root/samples/brown/cj20.txt" file "$root/samples/brown/ck14.txt" wordlist \
  save-wordlist "$results/reference.lst" no \
  free-files file "$root/samples/brown/cn10.txt" wordlist save-wordlist "$results/cn10.lst" no \
  tool keywords keywords "$results/cn10.lst" "$results/reference.lst" keyword-rows 20 \
  save-keywords "$results/cn10.kws" no

echo
echo "Results saved in $results:"
ls "$results"
