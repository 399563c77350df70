// The key-words database: the key words of many saved key-word results, one
// text each, with the texts each word is key in, its associates (the other
// database words key in the same texts) and its related clusters; and the
// associate and clump lists it owns.
#pragma once

#include <cstddef>
#include <cstdint>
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
};

// Associates of one database word (lt_associate_list, 8-bit).
class TKWDBAssociateList : public TCVBaseLemmaMatchCapableList {
public:
    TKWDBAssociateList(TCVBaseHolder* holder, TKWDBList* database);
    TKWDBList* fpatraoList = nullptr;  // not owned
    int32_t order_in_ParentList = -1;

    TKWDBAssociateEntry* Entry(int32_t i) const { return static_cast<TKWDBAssociateEntry*>(GetADataEntry(i)); }
};

// Clumps (lt_clump_list); no operation fills it.
class TKWDBClumpsList : public TCVBaseLemmaMatchCapableList {
public:
    explicit TKWDBClumpsList(TCVBaseHolder* holder);
};

// ---- database entries ----

#pragma pack(push, 1)
// The three numbers an entry stores first (12 bytes).
struct TKWDB_entry_fixed {
    int32_t base_word_entry_number = 0;  // index of the word in BaseWords
    int32_t n_files = 0;                 // texts in which the word is a positive key word
    int32_t overall_tokenfreq = 0;       // its frequency summed over them
};
#pragma pack(pop)
static_assert(sizeof(TKWDB_entry_fixed) == 12);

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

private:
    TKWDBList* Database() const;
    void MakeAssociates();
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

private:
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
