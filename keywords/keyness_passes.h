// The keyness passes: a study word list against a reference word list, the
// key words into the key-word list.
//
// Both word lists are in alphabetical ascending order (the order Find_Word
// relies on), so a pass walks its own list once and the other list with a
// forward cursor (TOtherListCursor), which answers what the other list's
// Find_Word answers. The second pass tests a word against the first-pass key
// words through a sorted look-up with the key-word list's word comparison.
// Without lemma and stop lists, a word whose keyness is already below the
// max_wanted best makes no key-word row: it is only counted as obtained, as
// the trimming would drop it.
//
// A word's frequency pair is always (study, reference) and goes with the
// running-words pair (study, reference), in either pass.
#pragma once

#include <cstdint>
#include <vector>

#include "corpus/results/stats_unit.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/records/list_types.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "wordlists/lists/CVWordList.h"
#include "wordlists/lists/KeyWordList.h"

namespace cv {

// One side of a comparison: 0 the study side, 1 the reference side.
struct KeynessSide {
    TCVWordList* list = nullptr;    // alphabetical ascending
    TCVStatsList* stats = nullptr;  // not consulted by the passes
    int32_t n_texts = 0;            // the reference side's stays 0
};

// The holder's counters a comparison keeps.
struct TKeynessCounters {
    int32_t temp_wds_found_this_file = 0;      // words of the current pass found in the other list
    int32_t temp_wds_not_found_this_file = 0;  // words of the current pass not found there
    int32_t temp_words_ignored_by_consistency = 0;  // words of the current pass in too few texts
    int32_t temp_words_examined = 0;  // words examined over the whole run
};

using TKWStatsFunction = TKeyword_entry_rec (*)(const Ttwo_KWlongints& freqs, const Ttwo_KWlongints& running_words);

// What a comparison works on besides the two sides.
struct TKeynessRun {
    TKeyWordList& kws;  // receives the key words; its Settings are the run's
    TKeynessCounters& counters;
    bool using_lemmalist = false;
    bool using_stoplist = false;
    tool_type tool = tt_keywords;  // chooses the trimming order
    TKWStatsFunction stats = KWStatsCalculated;
};

// The words of `other` looked up in the order of a walk over a list sorted
// like it. Find answers what other.Find_Word(word, prefix, suffix) answers;
// a walk that goes backwards in the other list's order, or a word with equal
// neighbours there, is answered by Find_Word itself.
class TOtherListCursor {
public:
    explicit TOtherListCursor(TCVWordList& other) : other_(other) {}
    int32_t Find(const void* word, const void* prefix, const void* suffix);

private:
    int32_t Compare(int32_t row, const void* word, const void* prefix, const void* suffix);
    TCVWordList& other_;
    int32_t next_ = 0;  // every row before it sorts before the last word looked up
};

// The keyness passes over the two sides into run.kws: the number of key
// words added, -1 when an exception occurred. A max_wanted below 1 counts as 1.
int32_t CompareWithReferenceWordlist(TKeynessRun& run, KeynessSide (&sides)[2]);

}  // namespace cv
