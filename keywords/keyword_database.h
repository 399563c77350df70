// The key-words database: the key words of many saved key-word results, one
// text each, with the texts each word is key in, its associates (the other
// database words key in the same texts) and its related clusters; and the
// associate and clump lists it owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corpus/results/stats_unit.h"
#include "corpus/results/work_CV_base_lemma.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/list_types.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {

class TKWDBList;
class TKWDBTree;
class TGridHeaderList;
class TKeyWordList;

// The language of the key-word lists a holder makes; without a results
// holder, the system's defaults.
uint16_t KeywordsCodePageOf(TCVBaseHolder* holder);
uint32_t KeywordsLCIDOf(TCVBaseHolder* holder);
// The standard headings of a list type.
std::unique_ptr<TGridHeaderList> KeywordListsHeadings(list_type type);

// ---- associates ----

#pragma pack(push, 1)
// The three numbers an entry stores first (12 bytes).
struct TKWDB_entry_fixed {
    int32_t base_word_entry_number = 0;  // index of the word in BaseWords
    int32_t n_files = 0;                 // texts in which the word is a positive key word
    int32_t overall_tokenfreq = 0;       // its frequency summed over them
};
#pragma pack(pop)
static_assert(sizeof(TKWDB_entry_fixed) == 12);


#pragma pack(push, 1)
// The fixed part of an associate row as stored (12 bytes); the shared texts
// follow it as a count and that many text numbers.
struct TKWDBAssociate_fixed {
    int32_t parent_base_word_entry_number = 0;  // base word number of the associated word
    int32_t n_text_files = 0;                   // texts in which both words are key
    float association_strength = 0;
};
#pragma pack(pop)
static_assert(sizeof(TKWDBAssociate_fixed) == 12);

struct TKWDBAssociate_rec : TKWDBAssociate_fixed {
    std::vector<int32_t> linked_file_numbers;  // the shared texts (1-based), ascending
};

class TKWDBAssociateEntry : public TCVBaseListObject {
public:
    using TCVBaseListObject::TCVBaseListObject;
    TKWDBAssociate_rec data;

    // The 12 fixed bytes, an Int32 count and that many text numbers; the
    // count is checked against the bytes left before anything is allocated.
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;

    // associates, clumps and look-ups
    // At least associate_min_texts shared texts and a strength strictly
    // above min_association_strength (the database's settings).
    bool WorthyOfDisplay() const;
    std::u16string MainWordOnly(bool unicode) override;
    // Column 1 is the database word, shown upper-cased; setting it replaces
    // the word in the database's BaseWords (every row naming it follows).
    std::u16string GetAWordAsString(int32_t row, int32_t col, bool unicode) override;
    void SetAWordAsString(int32_t row, int32_t col, const std::u16string& word, bool unicode) override;
    int32_t WordLength(bool unicode) override;
};

// Associates of one database word (lt_associate_list, 8-bit).
class TKWDBAssociateList : public TCVBaseLemmaMatchCapableList {
public:
    TKWDBAssociateList(TCVBaseHolder* holder, TKWDBList* database);
    TKWDBList* fpatraoList = nullptr;  // not owned
    int32_t order_in_ParentList = -1;
    TKWDB_entry_fixed Base_KWDB_entry_rec;  // the shown word's numbers

    TKWDBAssociateEntry* Entry(int32_t i) const { return static_cast<TKWDBAssociateEntry*>(GetADataEntry(i)); }

    // associates, clumps and look-ups
    // Sort kinds: 0 word, 1 strength, 2 and 3 shared texts, 4 set column,
    // 5 word ending. Default: strength at level 0, descending.
    enum : int16_t {
        assoc_sort_word = 0,
        assoc_sort_strength = 1,
        assoc_sort_shared = 2,
        assoc_sort_shared2 = 3,
        assoc_sort_set = 4,
        assoc_sort_word_ending = 5,
    };
    void Set1Sort(TSortLevel level, int16_t key) override;
    void SetSortSettingsToDefault(bool reset) override;
    bool SortTiesByWord() override { return true; }
    // The rows on the current settings, whole list.
    void SortAll() { DoASort(-1, 0, fCount - 1, false); }
    // A copy of associate i's record; zeroed outside the rows.
    TKWDBAssociate_rec AssociateData(int32_t i) const;
    // Its shared texts; empty outside the rows.
    std::vector<int32_t> RelevantFilenumbers(int32_t i) const;
    // Columns: 0 row number, 1 word, 2 strength, 3 shared texts, 4 shared
    // texts as a percentage of the shown word's texts, 5 set column.
    float NumericalData(int32_t col, int32_t row) override;
    int32_t PredefinedSetColumnNumber() override { return 5; }
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column) override;
    // The word, the shared texts and the row number + 1; past the end empty.
    TWordCloudDatum GetNextCloudDatum() override;
    int32_t CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareWordEndings(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareStrength(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareShared(TCVBaseListObject* Item, TCVBaseListObject* Base);
};

// Clumps (lt_clump_list); no operation fills it.
class TKWDBClumpsList : public TCVBaseLemmaMatchCapableList {
public:
    explicit TKWDBClumpsList(TCVBaseHolder* holder);
};

// ---- database entries ----


// One text of a database word.
struct TKWDBFileAndFreqRec {
    int32_t file_number_1Based = 0;
    int32_t kw_types = 0;    // the word's number of texts, the same in every element
    int32_t token_freq = 0;  // its frequency in this text
};

class TKWDBEntry : public TCVBaseListObject {
public:
    TKWDBEntry(TCVBaseDataClass* AParent, bool using_Unicode);
    ~TKWDBEntry() override;

    TKWDB_entry_fixed data;
    std::unique_ptr<TMySaveStringList> related_clusters;  // longer database words holding this one
    TCVListPtr<TKWDBAssociateList> associates;
    std::vector<int32_t> KWDB_file_numbers_1Based;  // n_files texts, ascending
    std::vector<int32_t> KW_freqs_0Based;           // the word's frequency in each of them

    // At list version V: the three numbers, the text numbers, the related
    // clusters (V >= 11), the frequencies (V >= 12), the associate list.
    // Counts are checked against the bytes left before allocation.
    bool ReadFromStream(TStream& stream, bool unicode) override;
    bool SaveToStream(TStream& stream, bool unicode) override;
    std::u16string MainWordOnly(bool unicode) override;
    int32_t WordLength(bool unicode) override;

    // associates, clumps and look-ups
    // When both have texts and share some: a row in each one's associates
    // naming the other, with the shared texts in this entry's text order.
    void ComputeAssociateMatchesIn(TKWDBEntry& other);

private:
    TKWDBList* Database() const;
    void MakeAssociates();
};

// associates, clumps and look-ups
// One text's centrality: the database words key in it and their overall
// frequencies, with the mean and sample SD of those.
struct TTextFileCentralityRec {
    TMeanAndSD_Rec score;
    int32_t file_number_0based = 0;
    std::vector<int32_t> KW_Numbers;
    std::vector<float> KWDB_importance;
};

// ---- the database ----

// The key-words database (lt_KW_database_list, UTF-16).
//
// fStatsFileList is the statistics list the holder's key-word list had when
// the database was made; the two share it. The key-word list owns it while
// it holds it; when the key-word list lets it go (a computation gives the
// key-word list the study texts' statistics), the database takes it over
// (KeepStatsFileList), so that it is freed once, by its last owner.
class TKWDBList : public TCVBaseLemmaMatchCapableList {
public:
    // Saving writes at least this version.
    static constexpr int32_t kLeastSavedVersion = 12;
    static constexpr int32_t kFirstVersionWithRelatedClusters = 11;
    static constexpr int32_t kFirstVersionWithFrequencies = 12;

    TKWDBList(TCVBaseHolder* holder, TCVStatsList* stats);
    ~TKWDBList() override;
    void Init() override;
    void ClearLists();

    TKeyWord_Database_settings fSettings;
    TCVStatsList* fStatsFileList = nullptr;
    TCVListPtr<TKWDBClumpsList> fClumpsList;
    TCVListPtr<TKWDBAssociateList> fShowingAssociatesList;
    // Key-word files that added nothing, each with the number -1.
    TStringList fComputeKWDBFiles;
    int32_t database_total_text_files = 0;
    TLanguageStringlist BaseWords;

    TKWDBEntry* Entry(int32_t i) const { return static_cast<TKWDBEntry*>(GetADataEntry(i)); }
    // The word of base word number n; empty outside BaseWords.
    std::u16string BaseWord(int32_t n) const;

    // Entry i's three numbers; zeroed outside the rows.
    TKWDB_entry_fixed KWDBData(int32_t i) const;
    // The numbers of the first entry of base word number n; zeroed when none.
    TKWDB_entry_fixed DataOfABaseWordnumber(int32_t n) const;
    // One element per text of base word number n (empty when no entry has it).
    std::vector<TKWDBFileAndFreqRec> FileNumbersAndFreqOfABaseWordNumber(int32_t n) const;

    // The 68-byte database settings from the settings buffer.
    void UpdateSettingsFromTextbuf();
    // Takes ownership of `stats` when it is fStatsFileList; otherwise frees it.
    void KeepStatsFileList(TCVListPtr<TCVStatsList> stats);

    // A reserved byte, the settings, the rows, the statistics list, then the
    // base words as UTF-16 LE lines with a byte-order mark up to the end of
    // the stream. A base word number outside BaseWords fails the read.
    bool ReadFromStream(TStream& stream) override;
    bool SaveToStream(TStream& stream) override;
    // ---- build and merge ----
    // Starts a build: a new empty build tree, the list emptied (rows, base
    // words, counted texts, unused files), the settings reloaded. True.
    bool BeganTheDatabase();
    // Adds the positive key words of kws (joined rows left out) to the build
    // tree under the text number database_total_text_files + 1. The text is
    // counted (its statistics added) only when a word was added; otherwise
    // file_name goes into fComputeKWDBFiles with -1. False when kws has no
    // text statistics.
    bool AddToDatabase(TKeyWordList& kws, const std::u16string& file_name);
    // Every tree word key in at least min_texts_for_database texts (and in
    // one at the least) becomes a row, in ordinal word order; the tree is
    // freed. True when there are rows and texts.
    bool FinishedTheDatabase(int32_t texts);
    // Merges another database whose statistics list the shared statistics
    // list has already taken in: its texts are renumbered into that list, a
    // word found here (exact, case-sensitive) gets the other's texts merged
    // in ascending order, a text both hold counted once (with this
    // database's frequency); other words are added to BaseWords and their
    // rows taken over. Rows naming no word and texts outside the other's
    // statistics list are dropped.
    bool MergeWith(TCVBaseDataClass& other) override;
    // The database as text (see keyword_database_export.h).
    bool ExportAsText(const std::u16string& fname);
    // Hands over the statistics list this database was left owning (see
    // KeepStatsFileList); empty when the key-word list still owns it.
    TCVListPtr<TCVStatsList> ReleaseKeptStats() { return std::move(fKeptStats); }

    // associates, clumps and look-ups
    // The strength of two words with texts_a and texts_b texts, shared of
    // them in common, out of total texts. Empty: the runtime package's
    // statistic that association_statistic names (0 for Dice, Z and log ratio).
    using TAssociationStatistic =
        std::function<float(TMutualInfoStats stat, int32_t texts_a, int32_t texts_b, int32_t shared, int32_t total)>;
    TAssociationStatistic AssociationStatistic;
    float AssociationStrength(int32_t texts_a, int32_t texts_b, int32_t shared) const;

    // Rebuilds every entry's associates: each pair of entries sharing a text
    // (found through an index from text to entries) gains a row on both
    // sides, in the rows' alphabetical order, as a walk of every pair in that
    // order would add them; each list is then sorted on strength, descending,
    // and the database on texts, descending. texts sets the progress naming.
    // The user's database settings are taken from the settings buffer first;
    // the related-cluster count and display stay as they are, as the rows
    // keep their related clusters.
    void ComputeAssociates(int32_t texts);
    // Related clusters: for each entry, in the database's current order, the
    // later entries' words that hold its word as a whole blank-separated
    // start ("cat food") or end/middle ("pet cat"); "catfish" never. Only
    // later entries are examined, so the result depends on the order: "cat"
    // gets "pet cat" only when "pet cat" comes after "cat". Words without a
    // blank are skipped at once (they cannot qualify).
    void ComputeRelatedClusters();
    // Entry index's displayable associates copied into target (headings
    // kept); target's count, or -1 (target untouched) outside the rows.
    int32_t FillAListOfAssociatesOf_KKWDnumber(TKWDBAssociateList& target, int32_t index);
    int32_t FillAListOfAssociatesOf_KKWDnumber(int32_t index);
    // The shown word's strong associates, then the words that clump with
    // them (base word number, strength), sorted on strength, descending.
    void GenerateAssocFollowupWords(TIntegerAndSingleList& result);
    // The follow-up words into words; per text (1-based number, summed
    // texts-per-word, summed frequencies; percentage of the text's tokens,
    // 0 for a text without tokens).
    void ComputeFilenumbersOfAssocClump(TIntegerAndSingleList& words, T3LongintAndSingleList& per_text);
    // Per text: the database words key in it (in more than
    // associate_min_texts texts) and the mean and sample SD of their
    // frequencies, also stored as the text's centrality score. Text numbers
    // outside 1 .. texts are skipped.
    std::vector<TTextFileCentralityRec> GenerateTextCentralityScores();
    // Texts whose stored centrality mean is above 10.0: full file name with
    // the score and the words joined by ","; means ascending, ties on SD
    // descending.
    std::unique_ptr<TStringListWithStringAndMeanAndSD_rec> TextCentralityScoresAsStringlist(
        const std::vector<TTextFileCentralityRec>& scores) const;
    // The words of the integer parts, in the list's order.
    std::unique_ptr<TStringList> WordNumbersToStringList(const TIntegerAndSingleList& list) const;
    // The row of the first entry of base word number n, or -1 (through an
    // index rebuilt when rows are added, removed or reordered). Whoever
    // changes a row's base word number in place calls BaseWordIndexChanged.
    int32_t RowOfBaseWord(int32_t n) const;
    void BaseWordIndexChanged() { fBaseWordIndexValid = false; }

    // Grid, sort and cloud. Sort kinds: 0 word, 1 texts, 3 frequency,
    // 4 associates, 5 related clusters or associates, 6 set column, 7 word
    // ending.
    enum : int16_t {
        kwdb_sort_word = 0,
        kwdb_sort_texts = 1,
        kwdb_sort_freq = 3,
        kwdb_sort_associates = 4,
        kwdb_sort_assoc_or_clusters = 5,
        kwdb_sort_set = 6,
        kwdb_sort_word_ending = 7,
    };
    static constexpr int32_t kWordColumn = 1;
    static constexpr int32_t kAssociatesColumn = 6;
    static constexpr int32_t kShownAssociates = 8;
    float NumericalData(int32_t col, int32_t row) override;
    int32_t PredefinedSetColumnNumber() override { return 7; }
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    // Column 6: related clusters or the first 8 associates' displayable words,
    // lower-cased, joined by a middle dot.
    std::u16string AssociatesText(int32_t row) const;
    int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column) override;
    void Set1Sort(TSortLevel level, int16_t key) override;
    void SetSortSettingsToDefault(bool reset) override;
    bool SortTiesByWord() override { return true; }
    // Default settings, word at level 0 ascending; no sorting.
    void EnsureAlphabeticalAscendingSort() override;
    void SortAll() { DoASort(-1, 0, fCount - 1, false); }
    TWordCloudDatum GetNextCloudDatum() override;
    int32_t CompareWords(TCVBaseListObject* Item, TCVBaseListObject* Base);
    // Find_Word's test: the row's word against the word sought (reversed in
    // a typed search when the main sort descends).
    int32_t CompareWordWithBase(TCVBaseListObject* Item);
    int32_t CompareWordEndings(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareTexts(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareFreq(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareAssociates(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareAssocOrClusters(TCVBaseListObject* Item, TCVBaseListObject* Base);

private:
    mutable std::vector<int32_t> fBaseWordIndex;  // base word number -> first row, -1
    mutable uint64_t fBaseWordIndexGeneration = 0;
    mutable int32_t fBaseWordIndexCount = -1;
    mutable bool fBaseWordIndexValid = false;

    // Whether every row's and associate's base word number lies in BaseWords.
    bool BaseWordNumbersValid() const;
    // The first entry of base word number n, or nullptr.
    const TKWDBEntry* EntryOfBaseWord(int32_t n) const;

    TCVListPtr<TCVStatsList> fKeptStats;

    // build and merge
    struct TKWDBTreeDeleter {
        void operator()(TKWDBTree* tree) const;
    };
    // The build tree: from BeganTheDatabase to FinishedTheDatabase.
    std::unique_ptr<TKWDBTree, TKWDBTreeDeleter> TreeList;
};

}  // namespace cv
