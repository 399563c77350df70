// Collocate records: the working record of the collocate counter, the row
// record of a collocate list with its stored parts, and the filter of the
// collocates of a whole word list (held by the settings buffer).
//
// Stored parts of a collocate row (little-endian, written whole): the counts
// (28 bytes), the lemma counts (20 bytes) and the further data (200 bytes).
// Spare bytes are kept as read so a row saves back byte for byte.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/StoredFields.h"
#include "runtime/records/tool_settings_records.h"

namespace cv {

static_assert(std::endian::native == std::endian::little);

// One frequency per span position (index = position - leftmost).
using Tarray_of_colloc_freqs = std::vector<int32_t>;

// The collocate span holds at most the 102 positions of a line.
inline constexpr int32_t kMaxCollocSpanWidth = 102;

#pragma pack(push, 1)

// The seven association values, indexed by TMutualInfoStats.
struct TRelationshipArray {
    float values[kMutualInfoStatsCount] = {};
    float& operator[](size_t i) { return values[i]; }
    float operator[](size_t i) const { return values[i]; }
};

// The counts of a collocate row, stored whole (the oldest rows store the
// first 20 bytes only).
struct TCollocateEntryCounts {
    float spare_association_value = 0;  // the single value of lists before seven measures
    int32_t most_frequent = 0;          // the largest frequency at one position
    int32_t total = 0;                  // every position, the centre included
    int32_t total_left = 0;             // positions below the centre
    int32_t total_right = 0;            // positions above the centre
    int32_t n_texts = 0;
    int32_t searchw_number = 0;  // -2 merged search words, -99 a lemma form at the centre
};

// The same counts over a row and the rows joined under it, stored whole.
struct TCollocateLemmaCounts {
    int32_t lemma_total = 0;
    int32_t lemma_total_left = 0;
    int32_t lemma_total_right = 0;
    int32_t lemma_n_texts = 0;
    int32_t lemma_most_frequent = 0;
};

// Stored whole (200 bytes); the pointer place is written as held (zero).
struct TCollocateFurtherData {
    TStoredBoolean is_lemmatised_collocate;
    uint8_t spare_bytes[3] = {};
    uint32_t spare_further_data_ptr = 0;
    TRelationshipArray association_values;
    uint8_t spare[164] = {};
};

// The filter of the collocates of a whole word list: 84 bytes, the settings
// buffer's block of the same size.
struct TCollocateScriptSettings {
    int32_t max_wordlength = 0;
    int32_t min_wordlength = 0;
    int32_t max_wordfreq = 0;
    int32_t min_wordfreq = 0;
    int32_t max_N_files = 0;
    int32_t min_N_Files = 0;
    int32_t max_collocate_total_column = 0;
    int32_t min_collocate_total_column = 0;
    int32_t max_collocate_list_total = 0;
    int32_t min_collocate_list_total = 0;
    uint8_t spare[44] = {};
};

#pragma pack(pop)

static_assert(sizeof(TRelationshipArray) == 28);
static_assert(sizeof(TCollocateEntryCounts) == 28);
static_assert(offsetof(TCollocateEntryCounts, n_texts) == 20);
static_assert(offsetof(TCollocateEntryCounts, searchw_number) == 24);
static_assert(sizeof(TCollocateLemmaCounts) == 20);
static_assert(sizeof(TCollocateFurtherData) == 200);
static_assert(offsetof(TCollocateFurtherData, spare_further_data_ptr) == 4);
static_assert(offsetof(TCollocateFurtherData, association_values) == 8);
static_assert(offsetof(TCollocateFurtherData, spare) == 36);
static_assert(sizeof(TCollocateScriptSettings) == 84);
static_assert(offsetof(TCollocateScriptSettings, max_collocate_total_column) == 24);
static_assert(offsetof(TCollocateScriptSettings, min_collocate_list_total) == 36);
static_assert(offsetof(TCollocateScriptSettings, spare) == 40);

// The bytes of the counts the oldest rows store (up to total_right).
inline constexpr size_t kOldestCollocateCountsBytes = offsetof(TCollocateEntryCounts, n_texts);
static_assert(kOldestCollocateCountsBytes == 20);

// The row's own values (TCollocateEntryRecToAug2010). w, prefix_or_tag and
// suffix are row strings of the list's mode, owned by the row.
struct TCollocateEntryRecToAug2010 : TCollocateEntryCounts {
    Tarray_of_colloc_freqs freqs;
    void* w = nullptr;
    void* prefix_or_tag = nullptr;
    void* suffix = nullptr;
    std::u16string node_search_word;  // the search word as it stood in the line
};

struct TCollocateLemmaData : TCollocateLemmaCounts {
    Tarray_of_colloc_freqs lemma_freqs;
};

// A collocate row.
struct TCollocateEntryRec32 {
    TCollocateEntryRecToAug2010 main;
    TCollocateLemmaData lemma_data;
    TCollocateFurtherData further_data;
};

// search-word numbers with a meaning of their own
inline constexpr int32_t kCollocMergedSearchWords = -2;
inline constexpr int32_t kCollocLemmaAtCentre = -99;

// The working record of the collocate counter: one distinct (word, search
// word, node string), or one word when search words are merged.
struct TCollocTreeRec {
    std::u16string w;
    std::u16string search_w;  // the node string of the line it was first met in
    int32_t s_w_number = 0;
    std::vector<int32_t> textnumbers;  // distinct, ascending
    Tarray_of_colloc_freqs freqs;
    bool ignore_freq = false;  // a lemma form at the centre: no minimum applies
    bool is_lemmatised = false;

    // Adds a text number unless it is there already (lines mostly come in
    // text order, so the last one is looked at first).
    void AddTextNumber(int32_t n) {
        if (!textnumbers.empty() && textnumbers.back() == n) return;
        if (textnumbers.empty() || textnumbers.back() < n) {
            textnumbers.push_back(n);
            return;
        }
        const auto at = std::lower_bound(textnumbers.begin(), textnumbers.end(), n);
        if (*at != n) textnumbers.insert(at, n);
    }
};

}  // namespace cv
