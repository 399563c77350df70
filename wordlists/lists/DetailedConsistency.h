// Detailed consistency lists: one row per word with its frequency in each of
// several texts (TDetailedConsistencyList, TDetailedConsistencyEntry), the
// relations of every pair of texts (TDetailedConsistencyRelationsList,
// TDetailedConsistencyRelationsEntry) and the tree that builds both from the
// word lists of the texts (TDetailedConsistencyTree).
//
// Consistency columns: 0 row number, 1 word, 2 total, 3 texts, 4 lemmas,
// 5 set, 6 .. 5 + BasedOnNFiles one per text, then computed columns.
// Relations columns: 0 row number, 1 first text, 2 its total, 3 second text,
// 4 its total, 5 shared word types, 6 relation, 7 set, then computed columns.
//
// Saved consistency list: int32 number of texts N, the base and lemma layers
// with the rows, the 56-byte settings (version 11 on), then the relations
// list's own layers (version 10 on). A row: int32 most_frequent_column,
// lemma_count, n_files, total, N int32 frequencies, the word as a counted
// string. A relations row: Single relation, int32 word_type_matches,
// file1_Total, file2_total, the two text names (WriteAString). N must fit the
// bytes left (and at most 65536); a negative N fails the read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus/results/General_Trees.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "platform/vcl/StoredFields.h"

namespace cv {

class TDetailedConsistencyList;
class TDetailedConsistencyRelationsList;

#pragma pack(push, 1)
// The consistency settings, stored whole.
struct TDetConsistSettings {
    int32_t BasedOnNFiles = 0;  // number of texts
    TStoredBoolean ShowAsPercent;
    uint8_t reserved1[7] = {};
    int32_t min_freq = 0;
    int32_t min_texts = 0;
    uint8_t reserved2[36] = {};
};
#pragma pack(pop)
static_assert(sizeof(TDetConsistSettings) == 56);
static_assert(offsetof(TDetConsistSettings, ShowAsPercent) == 4);
static_assert(offsetof(TDetConsistSettings, min_freq) == 12);
static_assert(offsetof(TDetConsistSettings, min_texts) == 16);

// The settings buffer's consistency settings, typed.
TDetConsistSettings GetTypedDetConsistSettings();
void SetTypedDetConsistSettings(const TDetConsistSettings& rec);

// The most texts a consistency list holds (the pair positions' limit).
inline constexpr int32_t kMaxConsistencyTexts = 65536;

// A consistency row's data; w is the row's own string (list's mode).
struct TDetailedConsistency_rec {
    int32_t most_frequent_column = 0;  // text where the word is relatively most frequent
    int32_t lemma_count = 0;
    int32_t n_files = 0;
    int32_t total = 0;
    std::vector<int32_t> freqs;  // one per text
    TEntryString w = nullptr;
};

// A relations row's data.
struct TInterFileRelation {
    float relation = 0;
    int32_t word_type_matches = 0;  // word types the two texts share
    int32_t file1_Total = 0;
    int32_t file2_total = 0;
    std::u16string file1_name;
    std::u16string file2_name;
};

class TDetailedConsistencyEntry : public TCVBaseListObject {
public:
    TDetailedConsistencyEntry(TCVBaseDataClass* AParent, bool using_Unicode);
    // A row holding d (whose word becomes the row's own), not yet added.
    static TDetailedConsistencyEntry* Create(TDetailedConsistencyList* AParent, TDetailedConsistency_rec d);
    ~TDetailedConsistencyEntry() override;  // frees the word

    TDetailedConsistency_rec data;

    void OnEntryCreated() override;
    void ConvertToUnicode(int32_t code_page) override;
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    std::u16string MainWordOnly(bool unicode) override;
    // 1 the word, 5 the category, others the base's numeric text.
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    // 1 replaces the word (an 8-bit list converts with its own code page),
    // 5 sets the category.
    void SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode) override;
    // The stored row with global_DetailedConsistency_files frequencies.
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;
    TEntryString ThisListsMainWord() override { return data.w; }
    int32_t ThisListsMainWordColumn() override { return 1; }
    int32_t WordFrequency() override { return data.total; }
    // Characters of the word.
    int32_t WordLength(bool unicode) override;
    // Frequency in text k; 0 outside the row's array.
    int32_t Freq(int32_t k) const {
        return k >= 0 && static_cast<size_t>(k) < data.freqs.size() ? data.freqs[static_cast<size_t>(k)] : 0;
    }
};

class TDetailedConsistencyRelationsEntry : public TCVBaseListObject {
public:
    TDetailedConsistencyRelationsEntry(TCVBaseDataClass* AParent, bool using_Unicode);

    TInterFileRelation dcr_data;

    void OnEntryCreated() override;
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    // 1 the first text's name, 3 the second's, no text for other columns.
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;
};

// Sort numbers of the consistency list.
enum detailed_consistency_sort_system : int16_t {
    dc_alphabetical,
    dc_case_sensitive,
    dc_reverse_alphabetical,
    dc_word_length,
    dc_n_files,
    dc_total,
    dc_freq,
    dc_category,
    dc_lemmas,
    dc_customsort,
};
inline constexpr int32_t kDCSortNumbers = 10;

// Sort numbers of the relations list.
enum dc_relations_sort_system : int16_t {
    dcr_relation,
    dcr_matches,
    dcr_file1_total,
    dcr_file2_total,
    dcr_file1_name,
    dcr_file2_name,
    dcr_category,
};
inline constexpr int32_t kDCRelationsSortNumbers = 7;

class TDetailedConsistencyRelationsList : public TCVBaseLemmaMatchCapableList {
public:
    TDetailedConsistencyRelationsList(TCVBaseHolder* APatrao, int32_t signature, bool in_UNicode, uint16_t codepg,
                                      uint32_t anLCID, list_type AlistType, int32_t Asquare_n);

    int32_t square_n = 0;  // side of the text-pair matrix

    TDetailedConsistencyRelationsEntry* Entry(int32_t i) const {
        return static_cast<TDetailedConsistencyRelationsEntry*>(GetADataEntry(i));
    }
    // The row of the pair (x, y) of the square_n texts (0-based); nil when
    // the pair has no row.
    TDetailedConsistencyRelationsEntry* PairEntry(int32_t x, int32_t y) const;
    // square_n := n, and one empty row per pair of the n texts.
    void PreparePairs(int32_t n);
    // Each pair's row gets the two texts' totals and names and the Dice
    // coefficient of its shared word types (texts beyond the arrays count 0
    // and have no name).
    void CompletePairs(const std::vector<int32_t>& totals, const std::vector<std::u16string>& names);

    void Remove(int32_t index) override;
    int32_t HeaderColumnToSortNeeded(TSortLevel kind, int32_t column) override;
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    float NumericalData(int32_t col, int32_t row) override;
    int32_t PredefinedSetColumnNumber() override { return 7; }
    void Set1Sort(TSortLevel level, int16_t column) override;
    bool SaveToStream(TStream& stream) override;
    void SetBase(TCVBaseListObject* row, TSortLevel level) override;
    void SetSortSettingsToDefault(bool reset) override;
    TSortKeyKind SortKeyKind(TSortLevel level) override;
    void GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) override;

    int32_t CompareRows(TCVBaseListObject* Item, TCVBaseListObject* Base);
    static TCVBaseListSortCompare ComparerOf(int32_t sort_number);
};

class TDetailedConsistencyList : public TCVBaseLemmaMatchCapableList {
public:
    // The 8-bit list (code page and LCID those of the holder) with its
    // relations list (UTF-16, the same format number).
    TDetailedConsistencyList(TCVBaseHolder* APatrao, int32_t signature, list_type ListType, uint16_t code_page,
                             uint32_t a_LCID);
    ~TDetailedConsistencyList() override;

    // ---- fields ----
    bool has_col_totals = false;  // the last value was relative to a column total
    int32_t current_dc_freqnum[3] = {};  // the text column each sort level sorts on
    TDetConsistSettings DetConsistSettings;
    std::vector<int32_t> Column_totals;  // one per text
    std::unique_ptr<TStringList> dudfiles;
    bool most_frequent = false;  // the last value was the row's most frequent column

    TDetailedConsistencyRelationsList& Relations() { return *fDetailedConsistencyRelationsList; }
    TDetailedConsistencyEntry* Entry(int32_t i) const {
        return static_cast<TDetailedConsistencyEntry*>(GetADataEntry(i));
    }
    // Adds a row holding d (its word becomes the row's own); its index.
    int32_t AddEntry(TDetailedConsistency_rec d);

    // ---- overrides ----
    void Remove(int32_t index) override;
    void PrepareSortLevels() override;
    void ComputeColumnTotals(int32_t parts) override;
    TWordCloudDatum GetNextCloudDatum() override;
    int32_t HeaderColumnToSortNeeded(TSortLevel kind, int32_t column) override;
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    void EnsureAlphabeticalAscendingSort() override;
    int32_t Find_Word(const void* word) override;
    float NumericalData(int32_t col, int32_t row) override;
    int32_t PredefinedSetColumnNumber() override { return 5; }
    void Set1Sort(TSortLevel level, int16_t column) override;
    bool ReadFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) override;
    void SetBase(TCVBaseListObject* row, TSortLevel level) override;
    void SetSortSettingsToDefault(bool reset) override;
    TSortKeyKind SortKeyKind(TSortLevel level) override;
    bool SortTiesByWord() override { return true; }
    void GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) override;

    // ---- further operations ----
    // A copy of the row's record; false (zeroed) outside the list.
    bool DetailedConsistencyData(int32_t row, TDetailedConsistency_rec& d) const;
    // Each row's total (its first n frequencies) and most frequent column
    // (relative to the column totals where they are above 0).
    void FinalUpdate(int32_t n);
    // The sort number of a header click; a text column sets the level's
    // current_dc_freqnum.
    int32_t IntegerToDCSort(int32_t column, int32_t level);
    // Sort numbers for three levels; number 0 takes the comparison named by
    // alph_kind (0, 4, 5 the word; 1 reversed; 2 length; 3 case).
    void SetThreeSorts(int32_t alph_kind, int32_t s0, int32_t s1, int32_t s2);
    // 2 decimals per visible text column when ShowAsPercent, else 0.
    void SetDecimalPlacesForRawOrPercent();
    void CompleteResort(uint32_t locale, int32_t start, int32_t finish);

    // Comparers of the sort numbers (row against row, ascending).
    int32_t CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareCaseSensitive(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareReversed(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareNFiles(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareTotal(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareFreq(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareCustom(TCVBaseListObject* Item, TCVBaseListObject* Base);
    // The searches' test: the row's word against base_compare_pointer
    // (reversed in a typed search when level 0 descends).
    int32_t CompareWordWithBase(TCVBaseListObject* Item);
    static TCVBaseListSortCompare ComparerOf(int32_t sort_number);

    // The value sort number 6 orders a row by on a level.
    double FreqSortValue(TDetailedConsistencyEntry* e, int32_t level) const;

private:
    TCVListPtr<TDetailedConsistencyRelationsList> fDetailedConsistencyRelationsList;
    std::u16string CustomForm(TDetailedConsistencyEntry* e);
};

// Builds a consistency list from the word lists of its texts: one word at a
// time per text, then an in-order walk adds the rows and counts every pair of
// texts sharing a word in the relations list.
class TDetailedConsistencyTree : public TGeneral_Tree {
public:
    // A node: the word (in the consistency list's arena and mode), counts and
    // per-text frequencies.
    struct TNode {
        TEntryString w = nullptr;
        int32_t n_files = 0;
        int32_t lemma_count = 0;
        std::vector<int32_t> freqs;
    };

    // fNFiles: the number of texts.
    TDetailedConsistencyTree(TDetailedConsistencyList* AList, TDetailedConsistencyRelationsList* ADices,
                             int32_t fNFiles);
    ~TDetailedConsistencyTree() override;

    TDetailedConsistencyRelationsList* dices = nullptr;  // not owned
    bool using_Unicode = false;
    TDetailedConsistencyList* fList = nullptr;  // not owned
    // The values of the word being added.
    int32_t temp_n = 0;  // the text index (at creation the number of texts)
    int32_t temp_n_files = 0;
    int32_t temp_lemma_count = 0;
    int32_t temp_freq = 0;

    // Adds the word of text `text` with its frequency, text count and joined
    // forms' count (the temp_ values are set first).
    void AddWord(const std::u16string& word, int32_t text, int32_t freq, int32_t n_files, int32_t lemma_count);
    // The comparison of words of the mode (ordinal).
    void SetCompare(bool unicode);

    void Do_Found_Match(anything_ptr& item) override;
    void Do_In_Order(anything_ptr& item) override;
    void Do_Deleting(anything_ptr& item) override;

private:
    int32_t fNFiles = 0;
};

}  // namespace cv
