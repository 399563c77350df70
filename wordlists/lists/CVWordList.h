// The word list: the result list of the word-list tool (TCVWordList) and its
// row (TWordlistEntry).
//
// Rows are kept in alphabetical order; the frequency order is kept beside them
// in FrequencyNums (element k is the row index of the k-th most frequent row:
// frequency with joined forms descending, row index ascending), recomputed
// after every sort and extended by every row added.
//
// Columns: 0 row number, 1 word, 2 frequency, 3 frequency %, 4 texts,
// 5 texts %, 6 dispersion, 7 lemmas, 8 set; from 9 on computed columns.
//
// Saved form (after the results-file head): one reserved byte, int32 N and
// N int32 elements of the frequency order, then the base and lemma layers
// with the rows. A row: int32 n_files, int32 f, Single dispersion (from
// version 22 on), then word, prefix and suffix as counted strings (from
// version 11 on; before that the word alone). A stored order is used only
// when it is a permutation of the rows read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/tool_settings_records.h"

namespace cv {

class TCVWordList;
class TIndexHandler;
class TTypeIndexTree;

// s, or an empty zero-terminated string of either mode for nil.
inline const void* OrEmptyString(const void* s) {
    static const char16_t nowt[1] = {0};
    return s ? s : nowt;
}

// The language name of the settings buffer's text settings.
std::u16string TextSettingsLanguageName();

// Helpers the word-bearing lists (word list, key-word list) share. Row
// strings are of the list's mode; nil counts as empty.
// Word, then prefix, then suffix through the list's comparefunct.
int32_t CompareWordAndAffixes(const TCVBaseDataClass& list, const void* w1, const void* p1, const void* s1,
                              const void* w2, const void* p2, const void* s2);
// Two word texts reversed, in the list's alphabetical order.
int32_t CompareReversedTexts(const TCVBaseDataClass& list, std::u16string a, std::u16string b);
// The searches' test: a row's word, prefix and suffix against the base
// pointers (reversed in a descending typed search when the words differ).
int32_t CompareWithSearchBase(const TCVBaseLemmaMatchCapableList& list, const void* w, const void* prefix,
                              const void* suffix);
// The word's form under the list's custom sort strings (the word without).
std::u16string CustomSortForm(const TCVBaseDataClass& list, const std::u16string& word);
int32_t CompareCustomForms(const TCVBaseDataClass& list, const std::u16string& a, const std::u16string& b);
// The row's joined forms (with affixes) and their frequencies, appended.
void AddJoinedFormsToStringlist(const TCVBaseDataClass& list, int32_t row, TStrings& out);
// After the base's lines: a line "head -> form,form" per row with joined forms.
std::unique_ptr<TStringList> JoinedFormsLemmaList(TCVBaseLemmaMatchCapableList& list);
// The lemma cell of a row with joined forms: "[%d] " formatted, right-trimmed.
std::u16string JoinedFormsCellText(TCVBaseDataClass& list, int32_t row);

// A row's data. The strings are the row's own (in its list's arena), of the
// list's mode: 8-bit in the list's Codepage or UTF-16.
struct TWordlist_entry_rec {
    int32_t n_files = 0;     // texts the word occurs in
    int32_t f = 0;           // frequency (tokens)
    float dispersion = 0;    // 0 when none was computed
    TEntryString w = nullptr;
    TEntryString prefix_or_tag = nullptr;
    TEntryString suffix = nullptr;
};

class TWordlistEntry : public TCVBaseListObject {
public:
    // Through EntriesClassOf<TWordlistEntry>: an empty row of the list.
    TWordlistEntry(TCVBaseDataClass* AParent, bool using_Unicode);
    // A row holding d (whose strings become the row's own), not yet added.
    static TWordlistEntry* Create(TCVWordList* AParent, const TWordlist_entry_rec& d, bool using_Unicode);
    // Frees prefix, suffix and word.
    ~TWordlistEntry() override;

    TWordlist_entry_rec data;

    void OnEntryCreated() override;
    void ConvertToUnicode(int32_t code_page) override;
    float GetAValueAsSingle(int32_t row, int32_t col) override;
    float GetDispersion() override { return data.dispersion; }
    int32_t GetFreq() override { return data.f; }
    int32_t GetNTexts() override { return data.n_files; }
    std::u16string MainWordOnly(bool unicode) override;
    std::u16string MainWordPrefix(bool unicode) override;
    std::u16string MainWordSuffix(bool unicode) override;
    // Cell text: empty when the row does not resolve; 1 word, 2 frequency,
    // 4 texts, 8 category; other columns the list's numerical value.
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    std::u16string GetAWordPlusAffixesAsString(int32_t row, int32_t col, bool unicode) override;
    // Cell edit (the list becomes mod_edited): 1 the word, 2 the frequency,
    // 4 the texts (a text that is no integer changes nothing), 8 the category.
    void SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode) override;
    std::u16string GetAPrefixAsString(int32_t col) override;
    std::u16string GetASuffixAsString(int32_t col) override;
    void SetAPrefixAsString(int32_t row, int32_t col, const std::u16string& text, bool unicode) override;
    void SetASuffixAsString(int32_t row, int32_t col, const std::u16string& text, bool unicode) override;
    // The stored row at the list's VersionNumber; false on a short or damaged
    // row (what was read stays).
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;
    void PrefetchStoredStrings() const override {
        __builtin_prefetch(data.w);
        __builtin_prefetch(data.prefix_or_tag);
        __builtin_prefetch(data.suffix);
    }
    TEntryString ThisListsMainWord() override { return data.w; }
    int32_t ThisListsMainWordColumn() override { return 1; }
    int32_t WordFrequency() override { return data.f; }
    // Characters of prefix, word and suffix together.
    int32_t WordLength(bool unicode) override;
    TWord_entry_String_rec JoinedWordDatum() override;

    TCVWordList* WordList() const;

private:
    // The row a cell operation addresses (see TCVWordList::EntryOfRow).
    TWordlistEntry* EntryOfRow(int32_t row);
};

// What the word list asks of its holder; the word-list holder implements it.
// Without one the list behaves as for a holder with no statistics list, no
// stop or lemma list and no index.
class TWordListHolderLink {
public:
    virtual ~TWordListHolderLink() = default;
    // The statistics list's overall row; nil without a statistics list.
    virtual TOne_text_stats_rec* OverallStats() { return nullptr; }
    // Rows of the statistics list (texts); 0 without one.
    virtual int32_t StatsRowCount() { return 0; }
    // Completes the derived statistics after an import.
    virtual void CompleteDerivedStats() {}
    virtual bool UsingStoplist() { return false; }
    virtual bool UsingLemmalist() { return false; }
    virtual void AddNote(const std::u16string&) {}
    virtual std::u16string LanguageName() { return {}; }
    virtual bool HasIndexHandler() { return false; }
    // The holder's index handler, or nil.
    virtual TIndexHandler* HeldIndexHandler() { return nullptr; }
    // Opens the named index read-only as the holder's index: its handler
    // when the files are there and load, else nil.
    virtual TIndexHandler* OpenIndexReadOnly(const std::u16string&) { return nullptr; }
};

// Which rows a save leaves out by their text (the cluster settings of the
// word-list index settings).
enum TPhraseFrameSaving : uint8_t { pfs_all, pfs_only_phrase_frames, pfs_no_phrase_frames };

class TCVWordList : public TCVBaseLemmaMatchCapableList {
public:
    // Sort numbers of the word list.
    enum : int16_t {
        sn_alphabetical = 0,
        sn_case_sensitive = 1,
        sn_reverse_alphabetical = 2,
        sn_word_length = 3,
        sn_prefix = 4,
        sn_suffix = 5,
        sn_consistency = 6,
        sn_dispersion = 7,
        sn_set = 8,
        sn_lemmas = 9,
        sn_computed = 10,
        sn_custom = 11,
        sn_relative_entropy = 12,
    };
    static constexpr int32_t kSortNumbers = 13;
    // The name shown in the sort progress message.
    static std::u16string SortNumberName(int32_t n);

    // signature: the tool's format number; code_page and LCID those of the
    // holder's text settings.
    TCVWordList(TCVBaseHolder* APatrao, int32_t signature, list_type ListType, bool unicode, uint16_t code_page,
                uint32_t a_LCID);
    ~TCVWordList() override;

    // ---- fields ----
    bool has_dispersion_data = false;
    bool subtract_stoplist_wordlengths = false;
    TPhraseFrameSaving PhraseFrameSaving = pfs_all;
    TWordListHolderLink* HolderLink = nullptr;  // not owned

    std::vector<int32_t>& RankOrders() { return fRankOrders; }
    const std::vector<int32_t>& FrequencyNums() const { return fFreqNums; }

    TWordlistEntry* Entry(int32_t i) const { return static_cast<TWordlistEntry*>(GetADataEntry(i)); }
    // Adds a row holding d (its strings become the row's own); its index.
    int32_t AddWordlistEntry(const TWordlist_entry_rec& d);
    // Adds a row with copies of the texts; its index.
    int32_t AddWord(const std::u16string& word, int32_t f, int32_t n_files = 0, float dispersion = 0,
                    const std::u16string& prefix = {}, const std::u16string& suffix = {});

    // ---- overrides ----
    int32_t Add(TCVBaseListObject* row) override;
    void Remove(int32_t index) override;
    void AdjustStopListWordLengths(TCVBaseListObject* row) override;
    bool GetLemmaTextsChecked() override;
    void PrepareSortLevels() override;
    int32_t CompareReversedWord(const void* s) override;
    void SortDone() override;
    void SetAlphabeticalMainSort() override;
    void AddJoinedWordDataToStringlist(int32_t row, TStrings& list) override;
    int32_t Cumulative_distinguisher() override;
    void DoASort(int32_t column, int32_t first, int32_t last, bool record_undo) override;
    TWordCloudDatum GetNextCloudDatum() override;
    // kind: the click kind (0, 1 or 2).
    int32_t HeaderColumnToSortNeeded(TSortLevel kind, int32_t column) override;
    int32_t ConvertedForFrequency(int32_t row, grid_alternatives window_type) override;
    bool DataHasAssociatedIndexData() override;
    void EnsureAlphabeticalAscendingSort() override;
    int32_t Find_PosWord(const void* word, bool case_sensitive, bool at_start, bool at_end, bool is_number,
                         int32_t from_row) override;
    int32_t Find_Word(const void* word) override;
    int32_t Find_Word(const void* word, const void* prefix, const void* suffix) override;
    int32_t Find_Word(const void* word, const void* prefix, int32_t count, const void* suffix) override;
    int32_t ImportDataFromStringList(TStrings& lines) override;
    float NumericalData(int32_t col, int32_t row) override;
    int32_t PredefinedSetColumnNumber() override { return 8; }
    void RecomputeTokens() override;
    void Set1Sort(TSortLevel level, int16_t column) override;
    int32_t LemmaWordColumn() override { return 7; }
    bool ReadFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) override;
    void SetBase(TCVBaseListObject* row, TSortLevel level) override;
    void SortOnCategory(int32_t column) override;
    void SetSortSettingsToDefault(bool reset) override;
    void TellLemmasNoLongerJoined(int32_t) override {}
    TSortKeyKind SortKeyKind(TSortLevel level) override;
    bool SortTiesByWord() override { return true; }
    void GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) override;
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    std::unique_ptr<TStringList> LemmaListFromThisList() override;
    bool MergeWith(TCVBaseDataClass& other) override;
    using TCVBaseLemmaMatchCapableList::CheckLemmas;
    // Base; with the flag, every row's frequency grows by its joined forms'
    // and the rows marked deleted are zapped.
    void CheckLemmas(bool adjusting_frequencies_and_zapping);

    // ---- further operations ----
    // The row's record; with ByFrequency (and frequency conversion allowed)
    // row is first resolved through the frequency order (written back).
    // False, the record zeroed, for a row outside the list.
    bool WordlistData(bool ByFrequency, int32_t& row, TWordlist_entry_rec& d);
    // Sorts under the locale (progress message for lists of more than 2048 rows).
    void CompleteResort(uint32_t locale, int32_t ATrueCol, int32_t start, int32_t finish, bool with_undo);
    int32_t CorrectFreq(int32_t row, bool Afull_lemma_processing);
    // Looks every row with joined forms up in the index: the headword, then
    // each joined form (the index keeps nothing of them).
    void CopyLemmasToIndex(TIndexHandler& anIndex);
    int64_t ComputedCurrentTokens();
    void ComputeFrequencyOrder();
    // Neighbouring rows whose words compare equal: int1/s1 the row of lower
    // frequency (the earlier on a tie), int2/s2 the other.
    std::vector<T2StringsAnd2IntegersRec> CheckForEqualStrings();
    void MergeEqualWords(const T2StringsAnd2IntegersRec& rec);
    void AddASpaceToWordNumber(int32_t row);
    void DeleteAllTaggedWords(bool deleting_marked_words);
    void JoinClusters(bool small_to_large);
    void SetLemma_texts_checked(bool flag);

    // ---- indexes (CVWordList_index.cpp) ----
    // Rows for the types of an index's type tree in type-number order (stop
    // words left out when the holder uses a stop list); the cluster settings
    // are kept. True.
    bool LoadedIndexData(TTypeIndexTree& DataSource, bool use_unicode, const TWordClusterSettingsRec& AClusterSettings,
                         int32_t aCodepage);
    // Only while the holder has no index: opens the named index read-only as
    // the holder's and gives every row with joined forms the number of texts
    // in which the headword or a joined form occurs. False when no index was
    // opened.
    bool CheckLemmasForConsistency(const std::u16string& anIndexName);
    TWordClusterSettingsRec fClusterSettings;
    // Import with the given total (0: the sum of the lines' frequencies);
    // lines carry their frequency in the integer slot. The row count.
    int32_t ImportDataFromStringList(TStrings& lines, int32_t total);

    // The row a cell operation on row index `row` of `self` addresses: in the
    // frequency-order view the order's element (nil beyond the order or the
    // list), else self.
    TWordlistEntry* EntryOfRow(int32_t row, TWordlistEntry* self);

    // Comparers of the sort numbers (row against row, ascending).
    int32_t CompareAlphabetical(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareCaseSensitive(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareReversed(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t ComparePrefix(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareSuffix(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareConsistency(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareComputed(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareCustom(TCVBaseListObject* Item, TCVBaseListObject* Base);
    // The searches' test: the row's word, prefix and suffix against the base
    // pointers (reversed in a descending typed search when the words differ).
    int32_t CompareWordWithBase(TCVBaseListObject* Item);
    static TCVBaseListSortCompare ComparerOf(int32_t sort_number);

private:
    std::vector<int32_t> fRankOrders;
    std::vector<int32_t> fFreqNums;
    // Every row's prefix and suffix empty (the alphabetical level is then
    // keyed by the word alone); set by PrepareSortLevels.
    bool fNoAffixes = false;

    int32_t ResolvedRow(int32_t row) const;
    std::u16string CustomForm(TWordlistEntry* e);
    // Merges the joined forms of a row of `other` (source) into the join list
    // of a row of this list (target; nil: the forms become rows of their own).
    void MergeJoined(TCVWordList& other, TJoinlist* source, TJoinlist* target, int32_t n);
    // Moves a row of `other` to this list's keeping and array.
    void TakeRowFrom(TCVWordList& other, TWordlistEntry* row);
};

}  // namespace cv
