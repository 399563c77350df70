// The relationship list of an index: word pairs with their frequencies, the
// joint frequency within the span, the texts they meet in, the commonest
// distance and seven association scores (TMutualInfoList, TMutualInfoEntry).
// An index handler owns one; the word-list holder saves it as the body of a
// ".mut" results file.
//
// Columns: 0 row number, 1 word 1, 2 f1, 3 word 2, 4 f2, 5 texts, 6 commonest
// gap, 7 joint, 8 MI, 9 Z, 10 MI3, 11 log likelihood, 12 T score, 13 Dice,
// 14 log ratio, 15 set; from 16 on computed columns. Sort key k belongs to
// column k + 1 (TrueColumnToMISort). The scores are stored in
// TMutualInfoStats order (Dice, MI, MI3, Z, LL, T, log ratio), which is not
// the column order: kMIScoreOfKey maps keys 7 to 13 to the stored score.
//
// Saved form: u32 0xABCDFEDC, the source index name (WriteAString), then the
// base and lemma layers with the rows (version raised to at least 16). A row:
// the 84 stored bytes of its record, word 1 and word 2 as counted strings of
// the list's mode (count 0 for none), then u32 w1 and w2.
// Older forms read: a list starting with the name as an 8-bit short string
// holding a drive path ("C:\..."), or with the name as a stored string and no
// magic number; rows of versions 4 to 15 hold the 56-byte old record, older
// ones its first 28 bytes (below version 3 with the MI and Z scores in the
// reserved singles); w1 and w2 from version 14 on. Any other start fails the
// read with "MutualInfoList.readfromstream".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/records/wdef_old.h"

namespace cv {

class TIndexHandler;
class TMutualInfoList;

class TMutualInfoEntry : public TCVBaseListObject {
public:
    TMutualInfoEntry(TCVBaseDataClass* AParent, bool using_Unicode);
    // Frees both words.
    ~TMutualInfoEntry() override;

    // p1 and p2 are the row's own strings (list's mode), nil for none.
    TMutualInfo_recFeb2016 data;

    // Inherited step, then data zeroed.
    void OnEntryCreated() override;
    void ConvertToUnicode(int32_t code_page) override;
    // The list's NumericalData of the row and column.
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    // Word 1.
    std::u16string MainWordOnly(bool unicode) override;
    // 1 word 1, 3 word 2, 15 the category text; empty for other columns.
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    // 1 or 3 replaces that word (an 8-bit list converts with its code page),
    // 15 sets the category text.
    void SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode) override;
    // The stored row at the list's VersionNumber; false on a short or damaged row.
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;
    TEntryString ThisListsMainWord() override { return data.p1; }

private:
    void FreeWords();
};

class TMutualInfoList : public TCVBaseLemmaMatchCapableList {
public:
    // Sort keys.
    enum : int16_t {
        mi_word1 = 0,
        mi_f1 = 1,
        mi_word2 = 2,
        mi_f2 = 3,
        mi_texts = 4,
        mi_gap = 5,
        mi_joint = 6,
        mi_MI = 7,
        mi_Z = 8,
        mi_MI3 = 9,
        mi_log_likelihood = 10,
        mi_T_score = 11,
        mi_Dice = 12,
        mi_log_ratio = 13,
        mi_set = 14,
    };
    static constexpr int32_t kSetColumn = 15;
    static constexpr int32_t kListVersion = 16;
    static constexpr uint32_t kStreamMagic = 0xABCDFEDC;
    // The stored score of sort keys mi_MI .. mi_log_ratio (columns 8 .. 14).
    static constexpr std::array<TMutualInfoStats, 7> kMIScoreOfKey = {
        MI_MI, MI_Z, MI_MI3, MI_log_likelihood, MI_T_Score, MI_Dice, MI_Log_Ratio};

    // An 8-bit list of list type list_type (lt_relationship_list), with a
    // copy of the index's relationship settings; entry_class makes its rows
    // (EntriesClassOf<TMutualInfoEntry>). The handler is not owned.
    TMutualInfoList(TCVBaseHolder* holder, list_type type, int32_t signature, uint32_t a_LCID, uint16_t code_page,
                    const TMutual_info_settings32& settings, std::u16string source_index_filename,
                    TCVBaseListObjectClass entry_class, TIndexHandler* handler);
    ~TMutualInfoList() override;

    // ---- fields ----
    TIndexHandler* TheIndexHandler = nullptr;  // not owned
    std::u16string fSourceIndexFilename;       // the index the pairs come from
    TMutual_info_settings32 fSettings;
    bool incompatible_with_reference_index = false;

    TMutualInfoEntry* Entry(int32_t i) const { return static_cast<TMutualInfoEntry*>(GetADataEntry(i)); }
    // Adds a row with the record's counts and scores (its words and
    // placeholders ignored) and copies of the two words; its index.
    int32_t AddPair(const TMutualInfo_recFeb2016& d, std::u16string_view word1, std::u16string_view word2);

    // ---- overrides ----
    int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column) override;
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    // The column's value (words and the set column 1.0); EAssertionFailed
    // for a row outside the list.
    float NumericalData(int32_t col, int32_t row) override;
    int32_t PredefinedSetColumnNumber() override { return kSetColumn; }
    void Set1Sort(TSortLevel level, int16_t column) override;
    bool ReadFromStream(TStream& stream) override;
    void Remove(int32_t index) override;
    bool SaveToStream(TStream& stream) override;
    void SetBase(TCVBaseListObject* row, TSortLevel level) override;
    // Inherited step, then word 1 ascending, MI, texts.
    void SetSortSettingsToDefault(bool reset) override;
    TSortKeyKind SortKeyKind(TSortLevel level) override;
    void GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) override;

    // ---- further operations ----
    // Removes every row; the headings stay.
    void Clear();
    // Levels 0, 1, 2 take the three keys (the first argument is not used).
    void SetThreeSorts(int32_t unused, int16_t key0, int16_t key1, int16_t key2);
    // The word searches compare word 2 when which is 1, else word 1.
    void SetCompareFunct(int32_t which);
    // Word 1, MI, texts, then the whole list sorted.
    void DefaultSortAndSort();
    // Sorts rows first .. last on the set levels under locale, with a
    // progress message for lists of over 2048 rows.
    void CompleteResort(uint32_t locale, int32_t column, int32_t first, int32_t last, bool record_undo);
    // A copy of the row's record; EAssertionFailed outside the list.
    void MIData(int32_t row, TMutualInfo_recFeb2016& rec) const;

    // The sort key of a true column: column - 1 for columns 1 .. 15 (bits
    // above 127 ignored), else 0.
    static int32_t TrueColumnToMISort(int32_t column);
    // The value of a numeric sort key (f1, f2, texts, gap, joint, the
    // scores) in a record; 0 for other keys.
    static double KeyValue(const TMutualInfo_recFeb2016& d, int32_t key);

    // Comparers (row against row, ascending): the words through the list's
    // comparison and locale, the numeric keys by value.
    int32_t CompareRows(TCVBaseListObject* Item, TCVBaseListObject* Base);
    // The word searches' tests: word 1 or word 2 against base_compare_pointer.
    int32_t CompareWord1WithBase(TCVBaseListObject* Item);
    int32_t CompareWord2WithBase(TCVBaseListObject* Item);
};

}  // namespace cv
