// The key-word list: the result list of key words (TKeyWordList) and its row
// (TKeyWordEntry), with the statistics list of the study texts.
//
// Columns: 0 row number, 1 key word, 2 study frequency, 3 its percentage,
// 4 texts, 5 reference frequency, 6 its percentage, 7 BIC score, 8 keyness
// (log likelihood), 9 log ratio, 10 the p value of the log likelihood,
// 11 lemmas, 12 set; from 13 on computed columns.
//
// Saved form (after the results-file head): one reserved byte, the base and
// lemma layers with the rows, then the statistics list. A row: 44 bytes of
// its record (f through spare, little-endian), the lemma forms as a string
// list (from version 23 on), then prefix, suffix and word as counted strings.
// Version 10 and below store 12 record bytes (f, LL) and the word alone;
// versions 11 to 22 store 48 record bytes (the last 4 ignored) and no lemma
// forms. Every count is checked against the bytes left before anything is
// made; a negative count fails the read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "corpus/results/stats_unit.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/records/tool_settings_records.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"

namespace cv {

class TKeyWordList;

class TKeyWordEntry : public TCVBaseListObject {
public:
    // Through EntriesClassOf<TKeyWordEntry>: an empty row of the list.
    TKeyWordEntry(TCVBaseDataClass* AParent, bool using_Unicode);
    // A row with the 60 bytes of d (its placeholders stay zero), not yet added.
    static TKeyWordEntry* Create(TKeyWordList* AParent, const TKeyword_entry_rec& d, bool using_Unicode);
    // Frees the lemma forms and the three strings.
    ~TKeyWordEntry() override;

    TKeyword_entry_rec data;  // the placeholders are always zero
    std::unique_ptr<TMyStreamableStringlist> lemma_words;
    TEntryString w = nullptr;
    TEntryString prefix_or_tag = nullptr;
    TEntryString suffix = nullptr;

    void OnEntryCreated() override;
    void ConvertToUnicode(int32_t code_page) override;
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    int32_t GetFreq() override { return data.f[0]; }
    int32_t GetNTexts() override { return data.n_texts; }
    std::u16string MainWordOnly(bool unicode) override;
    std::u16string MainWordPrefix(bool unicode) override;
    std::u16string MainWordSuffix(bool unicode) override;
    // Cell text of this row: 1 word, 2 study frequency, 4 texts, 5 reference
    // frequency, 12 category; other columns the list's numerical value.
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    // Cell edit of this row: 1 the word, 2 the study frequency (a text that is
    // no integer changes nothing), 12 the category.
    void SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode) override;
    std::u16string GetAPrefixAsString(int32_t col) override;
    std::u16string GetASuffixAsString(int32_t col) override;
    // Column 1 only.
    void SetAPrefixAsString(int32_t row, int32_t col, const std::u16string& text, bool unicode) override;
    void SetASuffixAsString(int32_t row, int32_t col, const std::u16string& text, bool unicode) override;
    // The stored row at the list's VersionNumber; false on a short or damaged
    // row.
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;
    TEntryString ThisListsMainWord() override { return w; }
    int32_t ThisListsMainWordColumn() override { return 1; }
    int32_t WordFrequency() override { return data.f[0]; }
    // Characters of prefix, word and suffix together.
    int32_t WordLength(bool unicode) override;

    TKeyWordList* KeyWordList() const;

private:
    void FreeStrings();
};

class TKeyWordList : public TCVBaseLemmaMatchCapableList {
public:
    // Sort numbers (keyword_sort_system).
    enum : int16_t {
        keywords_alphabetical = 0,
        keywords_case_sensitive = 1,
        keywords_reverse_alphabetical = 2,
        keywords_word_length = 3,
        keywords_freq_current_text = 4,
        keywords_freq_reference_corpus = 5,
        keywords_log_likelihood = 6,
        keywords_absolute_keyness = 7,
        keywords_BIC_score = 8,
        keywords_log_ratio = 9,
        keywords_prefix = 10,
        keywords_suffix = 11,
        keywords_nTexts = 12,
        keywords_category = 13,
        keywords_lemmas = 14,
        keywords_customsort = 15,
        keywords_rel_entropy = 16,
    };
    static constexpr int32_t kSortNumbers = 17;
    static constexpr int32_t kLemmaColumn = 11;
    static constexpr int32_t kSetColumn = 12;

    // signature: the tool's format number; code_page and LCID those of the
    // holder's text settings.
    TKeyWordList(TCVBaseHolder* APatrao, int32_t signature, bool unicode, uint16_t code_page, uint32_t a_LCID);
    ~TKeyWordList() override;

    // ---- fields ----
    TKeyword_entry_rec ftemp_KW_Rec;  // the record NumericalData last read
    TCVListPtr<TCVStatsList> fKWStats;
    bool n_texts_identified = false;
    int32_t n_actually_obtained = 0;
    Ttwo_KWlongints wds_considered_for_Dice{};
    float DiceCoefficient = 0;
    CV_keywords_settings_type32 Settings;

    TKeyWordEntry* Entry(int32_t i) const { return static_cast<TKeyWordEntry*>(GetADataEntry(i)); }
    // Adds a row with the record's statistics and copies of the texts; its index.
    int32_t AddKeyWord(const std::u16string& word, const TKeyword_entry_rec& d, const std::u16string& prefix = {},
                       const std::u16string& suffix = {});

    // ---- overrides ----
    // Base, then the default sort settings (log likelihood, descending).
    void Init() override;
    void Remove(int32_t index) override;
    void PrepareSortLevels() override;
    int32_t CompareReversedWord(const void* s) override;
    void SetAlphabeticalMainSort() override;
    void AddJoinedWordDataToStringlist(int32_t row, TStrings& list) override;
    // Word, rounded LL, cursor + 1; zero-filled past the end; the cursor advances.
    TWordCloudDatum GetNextCloudDatum() override;
    // kind: the click kind (0, 1 or 2).
    int32_t HeaderColumnToSortNeeded(TSortLevel kind, int32_t column) override;
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    void EnsureAlphabeticalAscendingSort() override;
    int32_t Find_PosWord(const void* word, bool case_sensitive, bool at_start, bool at_end, bool is_number,
                         int32_t from_row) override;
    int32_t Find_Word(const void* word) override;
    int32_t Find_Word(const void* word, const void* prefix, const void* suffix) override;
    int32_t Find_Word(const void* word, const void* prefix, int32_t count, const void* suffix) override;
    // EAssertionFailed for a row outside the list.
    float NumericalData(int32_t col, int32_t row) override;
    int32_t PredefinedSetColumnNumber() override { return kSetColumn; }
    void Set1Sort(TSortLevel level, int16_t column) override;
    int32_t LemmaWordColumn() override { return kLemmaColumn; }
    bool ReadFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) override;
    void SetBase(TCVBaseListObject* row, TSortLevel level) override;
    // Base, then level 0 on the log likelihood, descending.
    void SetSortSettingsToDefault(bool reset) override;
    TSortKeyKind SortKeyKind(TSortLevel level) override;
    bool SortTiesByWord() override { return true; }
    void GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) override;
    std::unique_ptr<TStringList> LemmaListFromThisList() override;
    bool MergeWith(TCVBaseDataClass& other) override;

    // ---- further operations ----
    // The row's 60-byte record; EAssertionFailed outside the list.
    void KeywordData(int32_t row, TKeyword_entry_rec& d) const;
    // The row's word; empty outside the list.
    std::u16string KeywordAsString(int32_t row) const;
    std::unique_ptr<TStringList> KeywordsAsStringList() const;
    // Whether the row count has reached Settings.max_wanted.
    bool LimitReached() const { return fCount >= Settings.max_wanted; }
    float NumericalDataAndNegative(int32_t col, int32_t row, bool& negative);
    bool SavedToFileByWordList(const std::u16string&) const { return true; }

    // Comparers of the sort numbers (row against row, ascending).
    int32_t CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareCaseSensitive(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareReversed(TCVBaseListObject* Item, TCVBaseListObject* Base);
    // The study frequency when level 0 sorts on it, the reference frequency
    // when level 0 sorts on that, else 0.
    int32_t CompareFrequency(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareLL(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareAbsoluteLL(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareBIC(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareLogRatio(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t ComparePrefix(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareSuffix(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareNTexts(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareCustom(TCVBaseListObject* Item, TCVBaseListObject* Base);
    // The searches' test (word, prefix, suffix against the base pointers).
    int32_t CompareWordWithBase(TCVBaseListObject* Item);
    static TCVBaseListSortCompare ComparerOf(int32_t sort_number);

private:
    bool fNoAffixes = false;  // every row's prefix and suffix empty (set by PrepareSortLevels)

    // The frequency the frequency level compares (see CompareFrequency).
    int32_t FrequencyOfLevel(const TKeyWordEntry* e) const;
    std::u16string CustomForm(TKeyWordEntry* e);
    void InstallSearchComparers();
};

}  // namespace cv
