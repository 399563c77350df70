// The pattern list of a dadezidance (TPatternsList, TPatternEntry) and its
// counter (TPatternTree): for each of the eleven positions L5 .. R5 the words
// met there, ranked by frequency; row r holds the r-th word of every
// position.
//
// Columns: 0 row number; 1-11 the positions L5 .. L1, centre, R1 .. R5 (in a
// right-to-left locale the word columns run from R5 to L5); from 12 on
// computed columns. The numeric value of columns 1-11 is the frequency of
// that column's position.
//
// Saved form of a row: the eleven frequencies (44 bytes), the eleven words as
// row strings of the list's mode (count 0 for none), then, from list version
// 11 on, int32 sw_number. The list is saved at version 11 at least.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "dadezidance/kwicker_base2.h"
#include "dadezidance/kwicker_text_counter.h"

namespace cv {

class T_WholeKwickerHolder;

inline constexpr int32_t kPatternPositions = 11;  // span_L05 .. span_R05

// One row: per position (L5 first) the word of this rank and its frequency.
struct TPatternEntryRec {
    std::array<int32_t, kPatternPositions> freqs{};
    std::array<TEntryString, kPatternPositions> ws{};  // owned row strings; nil where none
    int32_t sw_number = 0;
};

// A word kept at one position and its frequency.
struct TPatternTreeRec {
    std::u16string w;
    int32_t freq = 0;
};

// The counter of one position.
class TPatternTree {
public:
    // The minima from the holder's collocate settings and its list's mode.
    TPatternTree(T_WholeKwickerHolder& holder, int32_t span);
    TPatternTree(int32_t span, int32_t minimum_length, int32_t minimum_frequency, bool unicode, int32_t code_page);

    int32_t fspan = 0;
    int32_t fMinimum_length = 0;
    int32_t fminimum_frequency = 0;
    bool using_Unicode = false;
    int32_t code_page = 0;
    // When set, the read-out drops words this answers true for.
    bool (*is_stop_word)(const std::u16string& word) = nullptr;

    // Counts word, times over (once unless given).
    void Add(std::u16string_view word, int32_t times = 1) {
        bool added = false;
        fCounter.Add(word, added, times);
    }
    // The words met at least fminimum_frequency times, longer than
    // fMinimum_length characters of the mode and not stop words, most frequent
    // first (equal frequencies in ordinal order); the counting is left empty.
    std::vector<TPatternTreeRec> TakeRanked();

private:
    TTextCounter fCounter;
};

// The pattern words of a dadezidance counted during another pass over its
// lines (the clusters'), which reads the same words: a tree per position,
// whether they were counted.
struct TPatternCounting {
    std::vector<TPatternTree> trees;
    bool counted = false;
};
// The holder's pattern trees, one a position from L5 on.
std::vector<TPatternTree> PatternTrees(T_WholeKwickerHolder& holder);
// The tree of a position among them; -1 for a position outside L5 .. R5.
int32_t PatternTreeOf(int32_t span);

class TPatternEntry : public TCVBaseListObject {
public:
    TPatternEntry(TCVBaseDataClass* AParent, bool using_Unicode);
    ~TPatternEntry() override;

    TPatternEntryRec data;

    // ---- overrides, in slot order ----
    void OnEntryCreated() override;
    void ConvertToUnicode(int32_t code_page) override;
    // The word of 0-based word column col (mirrored in a right-to-left
    // locale); empty beyond R5 or where the rank has no word.
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    // Replaces the word at position col + 45.
    void SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode) override;
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;

    // The position index (0 for L5) of 0-based word column col; -1 beyond R5.
    int32_t PositionOfWordColumn(int32_t col) const;

private:
    void FreeWords();
};

class TPatternsList : public TKwickerDerivedList {
public:
    static constexpr int32_t kFirstComputedColumn = 12;
    static constexpr int32_t kLeastSavedVersion = 11;

    TPatternsList(T_WholeKwickerHolder* holder, int32_t signature, bool unicode, uint16_t code_page,
                  uint32_t a_LCID);
    ~TPatternsList() override;

    // The cells show each word's frequency too.
    bool GetDataForStatusbar = false;

    TPatternEntry* Entry(int32_t i) const { return static_cast<TPatternEntry*>(GetADataEntry(i)); }
    // Appends a row with copies of the record's frequencies and sw_number and
    // new strings of the list's mode for words (empty: none); its index.
    int32_t AddPattern(const std::array<int32_t, kPatternPositions>& freqs,
                       const std::array<std::u16string, kPatternPositions>& words, int32_t sw_number);
    // A copy of the row's record (the words are the row's); EAssertionFailed
    // outside the list.
    void PatternData(int32_t row, TPatternEntryRec& rec) const;

    // ---- overrides, in slot order ----
    void Init() override;
    bool CloudDataNeedsSorting() override { return true; }
    // The word of the cloud's word column (1..11) in row index and its
    // frequency; all zero outside the list.
    TWordCloudDatum GetOneCloudDatum(int32_t index) override;
    TWordCloudDatum GetNextCloudDatum() override;
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    // The value of a cell; EAssertionFailed for a row outside the list.
    float NumericalData(int32_t col, int32_t row) override;
};

}  // namespace cv
