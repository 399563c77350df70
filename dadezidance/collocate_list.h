// The collocate list of a dadezidance (TCollocateList) and its row
// (TCollocateEntry): the words within the collocate span of the lines,
// counted per position.
//
// Columns: 0 row number, 1 the collocate, 2 the search word it was met with,
// 3-9 the seven association values, 10 set, 11 texts, 12 total, 13 total
// left, 14 total right, 15 .. 15 + n - 1 one per span position, then
// computed columns.
//
// Saved form of a row (list version 13 on): the counts (28 bytes), the lemma
// counts (20), the further data (200), word, prefix and suffix as row
// strings, the node string (WriteAString), n and n frequencies, m and m
// lemma frequencies. Versions 11 and 12 store the counts, the three strings,
// (12 only) the node string and the frequencies; below 11 the first 20 bytes
// of the counts, the word, the frequencies and, as the dadezidance settings'
// layout says, the search-word number and the number of texts. Every count is
// checked against the bytes left before anything is made.
//
// Sources: collocate_list.cpp (rows, the list's lemma joins, stream, span),
// collocate_list_columns.cpp (cells, sorting, display, word cloud),
// collocate_association.cpp (association values against a reference word
// list).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "runtime/records/collocate_records.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/records/wdef_utils.h"

namespace cv {

class TCollocateList;
class TCVWordList;
class TCVStatsList;
class TSearchWordItems;
class T_WholeKwickerHolder;

class TCollocateEntry : public TCVBaseListObject {
public:
    // Through EntriesClassOf<TCollocateEntry>: an empty row of the list.
    TCollocateEntry(TCVBaseDataClass* AParent, bool using_Unicode);
    // Frees the row strings; the arrays and the node string go with data.
    ~TCollocateEntry() override;

    TCollocateEntryRec32 data;

    // ---- overrides, in slot order ----
    // The record zeroed.
    void OnEntryCreated() override;
    // The word only.
    void ConvertToUnicode(int32_t code_page) override;
    // The list's NumericalData for the column and row.
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    int32_t GetFreq() override { return data.main.total; }
    int32_t GetNTexts() override { return data.main.n_texts; }
    std::u16string MainWordOnly(bool unicode) override;
    // Column 1 the word; other columns as the base.
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    // Column 1 only: the text replaces the string (in the list's mode).
    void SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode) override;
    std::u16string GetAPrefixAsString(int32_t col) override;
    void SetAPrefixAsString(int32_t row, int32_t col, const std::u16string& text, bool unicode) override;
    std::u16string GetASuffixAsString(int32_t col) override;
    void SetASuffixAsString(int32_t row, int32_t col, const std::u16string& text, bool unicode) override;
    // The stored row at the list's VersionNumber; false on a short or damaged
    // row (the row then holds nothing read).
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;
    TEntryString ThisListsMainWord() override { return data.main.w; }
    int32_t ThisListsMainWordColumn() override { return 1; }
    int32_t WordFrequency() override { return GetFreq(); }
    // Characters of prefix, word and suffix together.
    int32_t WordLength(bool unicode) override;

    // lemma_freqs emptied, the five lemma counts zero.
    void ClearLemmaData();
    TCollocateList* CollocateList() const;

private:
    void FreeStrings();
};

// The list's own settings.
struct TCollocateSettings {
    Tdouble_colloc_span_type setting_of_spans{};
    int32_t Current_CollocFreqnum = 0;  // the position column sorted on, from the first position column
    bool current_has_set_column = false;
    bool current_most_frequent = false;  // the position value just given is the row's most_frequent
    bool saved_relationships_computed = false;
    bool saved_relations_computed_before21_04_16 = false;
    bool setting_of_showing_percentage = false;  // the value just given is a percentage
};

class TCollocateList : public TCVBaseLemmaMatchCapableList {
public:
    // Columns.
    static constexpr int32_t kWordColumn = 1;
    static constexpr int32_t kNodeColumn = 2;
    static constexpr int32_t kFirstAssociationColumn = 3;
    static constexpr int32_t kLastAssociationColumn = 9;
    static constexpr int32_t kSetColumn = 10;
    static constexpr int32_t kTextsColumn = 11;
    static constexpr int32_t kTotalColumn = 12;
    static constexpr int32_t kTotalLeftColumn = 13;
    static constexpr int32_t kTotalRightColumn = 14;
    static constexpr int32_t kFirstPositionColumn = 15;
    // Sort keys (HeaderColumnToSortNeeded, Set1Sort).
    enum : int16_t {
        colloc_sort_word = 0,
        colloc_sort_capital = 1,
        colloc_sort_node = 2,
        colloc_sort_first_association = 3,  // .. 9
        colloc_sort_set = 10,
        colloc_sort_texts = 11,
        colloc_sort_total = 12,
        colloc_sort_total_left = 13,
        colloc_sort_total_right = 14,
        colloc_sort_position = 15,
        colloc_sort_custom = 16,
        colloc_sort_reversed = 17,
        colloc_sort_word_length = 18,
    };
    static constexpr int32_t kSortKeys = 19;
    // The list version a save writes at least.
    static constexpr int32_t kLeastSavedVersion = 22;

    // holder: the whole-dadezidance holder that owns the list (nil: settings
    // of the list's own, no search words, no source texts); code_page and
    // LCID those of the holder's text settings.
    TCollocateList(T_WholeKwickerHolder* holder, int32_t signature, bool unicode, uint16_t code_page,
                   uint32_t a_LCID);
    ~TCollocateList() override;

    // ---- fields ----
    TCollocateSettings CollocateSettings;

    TCollocateEntry* Entry(int32_t i) const { return static_cast<TCollocateEntry*>(GetADataEntry(i)); }
    T_WholeKwickerHolder* Holder() const { return fHolder; }
    // The holder's dadezidance settings, or the list's own without a holder.
    TConcSettingsRec32& Settings();
    // The holder's number of dadezidance lines and of texts with a hit (0
    // without a holder): the bases of the percentages.
    int32_t DadezidanceLineCount() const;
    int32_t TextsWithHitsCount() const;

    // ---- collocates (collocate_list.cpp) ----
    // Appends a row holding the record's values with a new string of the
    // list's mode for word (the record's strings are not used); its index.
    int32_t AddCollocate(const TCollocateEntryRec32& rec, const std::u16string& word);
    // A copy of the row's record (the strings are the row's, not copies);
    // EAssertionFailed outside the list.
    void CollocateData(int32_t row, TCollocateEntryRec32& rec) const;
    // setting_of_spans from colloc_horizons, and the library-wide exclusion
    // window of the search from the context horizons (50 and 50 without
    // with_exclusion). Always true.
    bool ComputeLeftAndRightSpan();
    // The span width (positions leftmost .. rightmost).
    int32_t SpanWidth() const;

    // ---- overrides (collocate_list.cpp) ----
    // Base, then the cloud's frequency column 12, the numerical-data event,
    // the default sort settings.
    void Init() override;
    // Frees the row at i (inside the list), then the base Remove.
    void Remove(int32_t index) override;
    // Base layers with the rows; then the association flags from the rows,
    // a single stored association value placed under spare_RelationshipsProc,
    // the headings of all seven measures below version 22, the set-column
    // flag, and columns 3-9 hidden when no value was stored.
    bool ReadFromStream(TStream& stream) override;
    // The version raised to at least 22 first.
    bool SaveToStream(TStream& stream) override;
    // Joins the forms of the loaded lemma lists under their headwords (case
    // ignored), then recomputes the lemma data.
    void CheckLemmas() override;
    // One line per row with joined rows: "word -> form1,form2".
    std::unique_ptr<TStringList> LemmaListFromThisList() override;
    // Every row's lemma data recomputed from its joined rows.
    void DoPostJoinOrUnjoiningOperation() override;

    // ---- columns, sorting and display (collocate_list_columns.cpp) ----
    void PrepareSortLevels() override;
    int32_t CompareReversedWord(const void* s) override;
    void SetAlphabeticalMainSort() override;
    bool CloudDataNeedsSorting() override;
    int32_t Cumulative_distinguisher() override { return -1; }
    TWordCloudDatum GetNextCloudDatum() override;
    int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column) override;
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    void EnsureAlphabeticalAscendingSort() override;
    int32_t Find_PosWord(const void* word, bool case_sensitive, bool at_start, bool at_end, bool is_number,
                         int32_t from_row) override;
    // The value of a cell (a share with show_percents_not_raw_numbers);
    // EAssertionFailed for a row outside the list.
    float NumericalData(int32_t col, int32_t row) override;
    int32_t PredefinedSetColumnNumber() override { return kSetColumn; }
    void Set1Sort(TSortLevel level, int16_t key) override;
    void SetBase(TCVBaseListObject* row, TSortLevel level) override;
    void SetSortSettingsToDefault(bool reset) override;
    TSortKeyKind SortKeyKind(TSortLevel level) override;
    bool SortTiesByWord() override { return true; }
    void GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) override;
    // The lemma values of a cell, never a percentage.
    float LemmaFrequencies(int32_t col, int32_t row);
    // The position of a per-position column within the row's frequencies;
    // 102 otherwise.
    int32_t ColToSpan(int32_t col, int32_t row, bool isPositionColumn);
    // Sorts rows start .. finish on the current levels in the given locale.
    void CompleteResort(uint32_t locale, int32_t start, int32_t finish);
    // The number of per-position columns (the span of colloc_horizons).
    int32_t PositionColumnCount();
    // The text of column 2 for a row.
    std::u16string NodeCellText(int32_t row);
    // Association values were computed (stored or by this holder's run).
    bool AssociationComputed() const;

    // Comparers of the sort keys (row against row, ascending). Every key
    // that orders by a number (KeyValue) shares CompareKeyValues.
    int32_t CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareNodeWord(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareKeyValues(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareCustom(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareReversed(TCVBaseListObject* Item, TCVBaseListObject* Base);

private:
    T_WholeKwickerHolder* fHolder = nullptr;  // not owned
    TConcSettingsRec32 fOwnSettings{};

    TCollocateEntry& CheckedEntry(int32_t row) const;
    // NumericalData (lemma false) or LemmaFrequencies (true).
    float CellValue(int32_t col, int32_t row, bool lemma);
    // The number a numeric key compares (the lemma value when lemma rows
    // exist and the row has one).
    double KeyValue(TCollocateEntry& e, int32_t key);
    // The word in the custom sort order.
    std::u16string CustomForm(const TCollocateEntry& e) const;
};

// Association values of every collocate row against a reference word list
// (collocate_association.cpp). Outcome: the reason code (0, or 4700 when the
// single search word is missing from the word list) and whether some row
// received values.
struct TCollocateAssociationOutcome {
    int32_t reason = 0;
    bool computed = false;
    uint8_t spare[3] = {};
};
static_assert(sizeof(TCollocateAssociationOutcome) == 8);

// The frequency of a phrase (a node string with a space) in the reference
// corpus; may be empty.
using TPhraseFrequencyEvent = std::function<int32_t(const std::u16string& phrase)>;

void ComputeCollocateRelationships(TCVWordList& WordList, TCVStatsList* Stats, TCollocateList& Collocates,
                                   TSearchWordItems& SWs, const Tdouble_smallint_type& Horizons,
                                   int32_t JointColumn, bool CaseSensitive, bool AddJoinedForms,
                                   const TPhraseFrequencyEvent& PhraseFrequency,
                                   TCollocateAssociationOutcome& Outcome);

}  // namespace cv
