// The word-list index handler: one index (four files of one base name, see
// IndexFiles.h), its settings and its types in memory.
//
// Building (IndexHandler_build.cpp): an index is opened in create or
// read-and-add mode, every accepted token of a word-list run goes through
// HandleAWord, and Save writes the type file, the token file's head and
// settings block, ".stats" and ".markup". Types are found by their exact
// spelling, then by collation key; type numbers follow first occurrence and
// continue the old count when texts are added.
//
// Reading (IndexHandler_read.cpp): an index opened read-only loads into the
// type tree every type whose frequency reaches min_show_frequency; words and
// phrases are looked up there and their tokens followed through the token
// chains of the token file.
//
// Shared parts (IndexHandler.cpp): creation, file names, encoding.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/results/work_CV_base.h"
#include "runtime/lists/ThreeSortYieldingList.h"
#include "runtime/lists/wdef_lists.h"
#include "runtime/records/wdef_old.h"
#include "wordlists/analyses/ClusterTrees.h"
#include "wordlists/counting/WordlistTree.h"
#include "wordlists/index/IndexFiles.h"
#include "wordlists/index/KwickerJumpTo.h"

namespace cv {

class TCorvaneholder;
class TCVStatsList;
class TTextTagHandler;
class TMutualInfoList;
class TMovingWindow;
class TStringList;

// ---- lists of the reading side ----

// A type in SortedWords: a copy of its stored fields and the tree's record,
// which owns the word (null in a list read back from a stream).
class TIndexTypeHolder : public TObject {
public:
    TIndexTypeHolder() = default;
    explicit TIndexTypeHolder(const TIndexTypeRec& rec) : data(rec), word_rec(&rec) {}
    TIndexTypeStored data;
    const TIndexTypeRec* word_rec = nullptr;
};

// The types in ascending locale order of their words (the handler's
// comparison under TheLCID), searched by binary search.
class TIndexTypeList : public TOwnedHoldersList<TIndexTypeHolder, T3SortYieldingList> {
public:
    explicit TIndexTypeList(TIndexHandler* Handler);

    void SetBase(const void* item, int32_t key) override;
    // The position of the holder whose word equals Word, or -1. For an 8-bit
    // index Word is taken in the index's code page. Yields at each step.
    int32_t Find(std::u16string_view Word);
    // Int32 count, one byte of list state, then per holder its 36 stored bytes
    // and 4 zero bytes where the word reference was.
    bool SaveToStream(TStream& stream);
    // Replaces the holders by the stored ones (no words). False at a damaged
    // count or the first short record; the holders read before it stay.
    bool ReadFromStream(TStream& stream);

    uint32_t TheLCID = 0;
    TIndexTypeStored base_IndexTypeRec;
    TIndexHandler* pertenceA = nullptr;
    // The collation keys of the holders, in list order (built with the list).
    std::vector<std::string> sort_keys;
};

class TTokenRecAndPlaceList : public TOwnedHoldersList<TTokenAndPlaceRecHolder> {};

// ---- the trees ----

// What both trees of the handler share.
class TBaseIndexTree {
public:
    explicit TBaseIndexTree(TIndexHandler* pai) : fIndexPai(pai) {}
    virtual ~TBaseIndexTree() = default;
    void SetUnicode(bool IsUnicode) { uses_unicode = IsUnicode; }

    TIndexHandler* fIndexPai;
    uint32_t fLCID = 0;
    bool uses_unicode = false;
    int32_t fMax_Seconds = 0;
    int32_t fMin_show = 0;
    float fMax_working_percent = 0;
    bool fUsing_stoplist = false;
    bool fprocess_all = false;
    bool fOmit_numbers = false;
    bool fInclude_dispersion = false;
    int64_t fTotal_tokens = 0;
};

// The types keyed by type number: slot n holds type n, or nothing when it
// was not loaded. Walks are in ascending type number.
class TTypeIndexTree : public TBaseIndexTree {
public:
    explicit TTypeIndexTree(TIndexHandler* pai);
    ~TTypeIndexTree() override;

    void Clear();
    // Takes rec into slot word_type_num (replacing what was there).
    void Add(std::unique_ptr<TIndexTypeRec> rec);
    // The record of type n, or nullptr.
    TIndexTypeRec* Find(uint32_t n) const {
        return n < byNumber.size() ? byNumber[n].get() : nullptr;
    }
    // Records held.
    int32_t Count() const { return count; }
    // Every record in ascending type number.
    void ForEachInOrder(const std::function<void(TIndexTypeRec&)>& aDo);
    // Takes the record of type n out of the tree.
    std::unique_ptr<TIndexTypeRec> Take(uint32_t n);

    // Word of type n for a word source; empty when not loaded.
    std::u16string WordOfTypeNumber(int32_t n) const;

    std::vector<uint32_t> grammar_word_numbers;
    // Entry n: the word of type n (empty for types not loaded).
    std::vector<std::u16string> WordsInNumberOrder;
    std::unique_ptr<TIndexTypeList> SortedWords;
    TTokenIndexTree* TokenTree = nullptr;
    TTypeFileStream* TypeStream = nullptr;
    std::unique_ptr<TStringList> GrammarWordList;

private:
    // SortedWords refers to the records: it is emptied when they change.
    void DropSortedWords();
    std::vector<std::unique_ptr<TIndexTypeRec>> byNumber;
    int32_t count = 0;
};

// Spellings (as bytes) to slots: one flat table probed linearly. A look-up
// allocates nothing and reads one entry per probe: a spelling of up to 16
// bytes is compared as two words taken from it with fixed-size loads (its
// first and last bytes, which together hold all of it), a longer one by
// those words and then its bytes in the arena, where every spelling is kept.
class TSpellingTable {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr size_t kShort = 16;

    struct TKey {
        uint64_t k0 = 0, k1 = 0;
    };
    static TKey KeyOf(std::string_view bytes) {
        const char* p = bytes.data();
        const size_t n = bytes.size();
        TKey k;
        if (n >= 8) {
            std::memcpy(&k.k0, p, 8);
            std::memcpy(&k.k1, p + n - 8, 8);
        } else if (n >= 4) {
            uint32_t first, last;
            std::memcpy(&first, p, 4);
            std::memcpy(&last, p + n - 4, 4);
            k.k0 = first | (uint64_t{last} << 32);
        } else if (n > 0) {
            k.k0 = uint64_t{static_cast<uint8_t>(p[0])} | (uint64_t{static_cast<uint8_t>(p[n / 2])} << 8) |
                   (uint64_t{static_cast<uint8_t>(p[n - 1])} << 16);
        }
        return k;
    }
    static uint64_t Hash(std::string_view bytes) {
        if (bytes.size() > kShort) return std::hash<std::string_view>{}(bytes);
        const TKey k = KeyOf(bytes);
        uint64_t h = (k.k0 * 0x9E3779B97F4A7C15ull) ^ (k.k1 * 0xC2B2AE3D27D4EB4Full) ^ bytes.size();
        h ^= h >> 31;
        h *= 0xD6E8FEB86659FD93ull;
        return h ^ (h >> 32);
    }

    // The slot of the spelling, or kNone.
    uint32_t Find(std::string_view bytes, uint64_t hash) const {
        if (count_ == 0) return kNone;
        const size_t mask = entries_.size() - 1;
        const auto n = static_cast<uint32_t>(bytes.size());
        const TKey k = KeyOf(bytes);
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const TEntry& e = entries_[i];
            if (e.slot == kNone) return kNone;
            if (e.length == n && e.key.k0 == k.k0 && e.key.k1 == k.k1 &&
                (n <= kShort || std::memcmp(arena_.data() + e.offset, bytes.data(), n) == 0))
                return e.slot;
        }
    }
    uint32_t Find(std::string_view bytes) const { return Find(bytes, Hash(bytes)); }
    // Adds the spelling with the slot; a spelling already there keeps its
    // own slot, which is answered.
    uint32_t Add(std::string_view bytes, uint32_t slot);
    void Clear();
    size_t Count() const { return count_; }
    // Every spelling with its slot.
    template <class F>
    void ForEach(F&& f) const {
        for (const TEntry& e : entries_)
            if (e.slot != kNone) f(std::string_view(arena_.data() + e.offset, e.length), e.slot);
    }

private:
    struct TEntry {
        TKey key;
        uint64_t offset = 0;    // in the arena
        uint32_t length = 0;
        uint32_t slot = kNone;  // kNone: empty
    };
    static_assert(sizeof(TEntry) == 32);
    void Place(const TEntry& e, uint64_t hash);
    void Grow();
    std::vector<TEntry> entries_;
    std::string arena_;
    size_t count_ = 0;
};

// The types keyed by word, while building: by exact spelling, then by the
// collation key of the word under fLCID. Owns its records.
class TTokenIndexTree : public TBaseIndexTree {
public:
    explicit TTokenIndexTree(TIndexHandler* pai);
    ~TTokenIndexTree() override;

    void Clear();
    // Adds a record read from the type file; a record of the same word
    // already held is replaced.
    void AddLoaded(std::unique_ptr<TIndexTypeRec> rec);
    int32_t Count() const { return static_cast<int32_t>(records.size()); }

    TTypeIndexTree* TypeTree = nullptr;
    int32_t temp_codepage = 0;
    int32_t last_this_percent = 0;
    int32_t last_overall_percent = 0;
    TIndexTypeRec* fFileReadData = nullptr;
    bool MI_store_all_positions = false;

    // The records, the slots of their spellings (UTF-16 units or 8-bit
    // bytes, as the index's encoding) and of their collation keys.
    std::vector<std::unique_ptr<TIndexTypeRec>> records;
    TSpellingTable spellings;
    std::unordered_map<std::string, uint32_t> by_collation_key;
    // A record's word as the spellings key it.
    std::string_view SpellingOf(const TIndexTypeRec& rec) const;
};

// The answer of TypeRecArrayToString.
struct TTypeRecArrayText {
    std::u16string text;
    bool ok = true;
};

// ---- the handler ----

// A cluster found for a base type: Sender the handler, base the base type,
// percent its share of the tokens, number / out_of its place in the walk,
// file_number the 0-based tree (text in batch) and n_files the trees.
using TOnClusterAddToWordlist =
    std::function<void(TObject* Sender, const TIndexTypeRec* base, float percent, TNeighbourRec& WordInfo,
                       int32_t number, int32_t out_of, int32_t file_number, int32_t n_files)>;

// Token records a building handler collects before writing them (tests
// lower it).
extern int32_t IndexTokenBufferRecords;

class TIndexHandler : public TObject, public TWordIndexSink {
public:
    // Holder: the owning results holder (locale, text settings, tag handler);
    // Stats: the statistics list saved as ".stats" (owned by the holder).
    TIndexHandler(TCorvaneholder* Holder, TIndexFileOpeningMode Mode, const std::u16string& FileName,
                  TCVStatsList* Stats);
    ~TIndexHandler() override;

    // ---- shared (IndexHandler.cpp) ----
    void SetIndexFilenames(const std::u16string& FileName);
    // Records the encoding in IndexSettings and passes it to streams and trees.
    void SetUnicode(bool IsUnicode) override;
    bool IsUnicode() const { return IndexSettings.index_in_unicode; }
    // The holder's locale and code page (0 without a holder).
    uint32_t LCID() const;
    uint32_t CodePage() const;
    // A word in the index's encoding as UTF-16, and back.
    std::u16string WordAsString(const TIndexTypeRec& rec) const;
    void SetWordFromString(TIndexTypeRec& rec, std::u16string_view word) const;
    // The collation key of a word (UTF-16) under the holder's locale.
    std::string CollationKey(std::u16string_view word) const;

    // ---- opening (both sides) ----
    // Opens the index in fIndexMode; read-only mode is LoadedForQueries.
    // Defined with the building (IndexHandler_build.cpp).
    bool LoadedTheFiles();
    // Read-only opening: accepted token and type files, the settings block,
    // ".stats" and ".markup", then the types (only those of freq reaching
    // min_show_frequency). False when no index is accepted or one of the two
    // files is missing ("%s or %s not found or faulty"); a read error raises
    // "Failed to read %s".
    bool LoadedForQueries();
    // Steps shared with building. TestIndexFiles: which of the three files
    // carry an accepted head (a read error of the type file: False).
    struct TAcceptedFiles {
        bool types = false;
        bool tokens = false;
        bool stats = false;
    };
    bool TestIndexFiles(TAcceptedFiles& found);
    // Tells the user that only one of the type and token files is there.
    void ReportOnlyOneOfTypeAndTokenFiles();
    // Opens both files of an existing index (type file in TypeFileMode),
    // reads the token count and the settings block, the text settings and the
    // encoding, ".stats" and ".markup". Raises "Failed to read %s".
    bool OpenExistingIndex(uint16_t TypeFileMode);
    // Reads all types in fIndexMode; TotalTokensInIndex and
    // overall_index_types follow. Raises "Failed to read %s".
    bool LoadTypes();

    // ---- building (IndexHandler_build.cpp) ----
    // Converts the words of the building tree from the holder's code page to
    // UTF-16 and switches the index to UTF-16.
    void ConvertToUnicode() override;
    bool ReadyToStartComputing();
    void SetRunningWordsAtFileStart(int32_t N);
    // One token of the word-list run (the word in the tree's units: UTF-16
    // when IsUnicode, else 8-bit in the holder's code page; the tag is not
    // used). False when the token could not be indexed; after a limit was
    // reached every further token fails and saving restores the old index.
    bool HandleAWord(int32_t& NewTypes, TUnitSpan Word, TUnitSpan Tag, uint8_t Marks, int32_t RunningWords,
                     int64_t BytePosition, int32_t TextNumber, bool IsUnicode) override;
    // The same for a word given as a string.
    bool HandleAWord(int32_t& NewTypes, std::u16string_view Word, uint8_t Marks, int32_t RunningWords,
                     int64_t BytePosition, int32_t TextNumber);
    bool UpdatedMarkupSections(TSectionStartsList& List);
    // Marks the last token as the end of a text (bit 31 only); nothing when
    // the index has no token yet.
    bool MakeLastEntryEOT();
    bool ProcessAfterWordHandling(const std::u16string& Notes);
    // Create and read-and-add: writes the index and replaces the old one only
    // when everything was written; a failure leaves an old index as it was
    // and raises why, naming the index's file (never a temporary name): the
    // write error, "<file>: index would exceed 2 GB", or "Failed to save
    // <file>". Read-only: ".stats", ".markup", then
    // the headings and notes of the type file.
    bool Save(TMyStreamableStringlist& Notes, TGridHeaderList& Headings);
    bool SaveStatsAndMarkup();
    void SetTotalTokensInIndex(int32_t N) { TotalTokensInIndex = N; }
    // Token records, those not yet written included.
    int32_t CurrentTokenIndexSize() const;
    void ResetTheSettingsFromTextbuf();
    // Why building stopped (a limit reached); empty while it goes on.
    const std::u16string& BuildError() const { return fBuildError; }

    // ---- reading and queries (IndexHandler_read.cpp) ----
    bool ReadStatsAndMarkup();
    bool SetGetAllTypes();
    bool ReloadTypesForQueries();
    void SetupSortedWords();
    void BuildSortedWords();
    void BuildWordsInNumberOrder();
    std::u16string WordOfTypeNumber(int32_t n) const;
    int32_t FindSortedWord(std::u16string_view Word);
    int32_t WordNumberFromWord(std::u16string_view Word);
    TIndexTypeRec* PointerFromWordType(int32_t n);
    // The word of type n, or nullptr.
    const TIndexTypeRec* WordFromWordType(int32_t n);
    // The record's word as a string; empty for nullptr.
    std::u16string WidestringFromPointer(const TIndexTypeRec* P) const;
    bool IndexTokenRecFromN(int32_t n, TTokensFileRec& Rec);
    TTypeRecArrayText TypeRecArrayToString(const TTypeRecArray& Numbers);
    std::unique_ptr<TTokenRecAndPlaceList> ListOfAllContextsToAWord(std::u16string_view Word);
    void AddListOfAllContextsTo(std::u16string_view Word, TKwickerJumpToList& JumpToList);
    std::unique_ptr<TKwickerJumpToList> AllContextsOf(std::u16string_view Phrase);
    void AddToItemsToProcess(std::u16string_view Word);
    int32_t AddVariantToExtras(bool IsAnsi, std::string_view AnsiWord, std::u16string_view Word);
    int32_t AddHeadWordToExtras(bool IsAnsi, std::string_view AnsiWord, std::u16string_view Word);
    bool ExportData(const std::u16string& FileName, bool WithSentences, std::u16string_view Word);
    // Completed with the moving-window analysis; answers false until then.
    bool ComputeMovingWindow(int32_t WindowSize, int32_t Runs, std::unique_ptr<TMovingWindow>& Result);

    // ---- relationships and clusters (wordlists/analyses/IndexRelations.cpp) ----
    // Fills fMutualInfoList with the scored pairs of the base types; each
    // pair reaching min_show_frequency goes to OnClusterIdentified (normally
    // MIClusterAddToMIList). True when the list was computed with entries.
    bool ComputeMIAssociation(TOnClusterOfTokensHandler OnClusterIdentified);
    void MIClusterAddToMIList(TObject* Sender, int32_t BaseWordNumber, int32_t BaseFreq, TPairRec& Pair);
    // The seven scores of Rec (joint, f1, f2 set) and whether they pass the
    // minima.
    bool ScoreAndTestPair(TMutualInfo_recFeb2016& Rec);
    // Hands the clusters of the base types to fOnClusterAddToWordlist, then
    // calls fOnClustersDoneFindPhrases. Raises "AddNGram cluster problem"
    // for a text outside the batch's trees.
    bool ComputeClusters();
    std::u16string MISettingsAsString();
    TOnClusterAddToWordlist fOnClusterAddToWordlist;

    // Longest phrase AllContextsOf searches.
    static constexpr int32_t kMaxPhraseWords = 102;
    // Record buffers of span and cluster reads hold this many token records:
    // no cluster has more words.
    static constexpr int32_t kMaxTokenReads = 102;

    // ---- fields ----
    int32_t DudSeeds = 0;
    int32_t fHapaxes = 0;
    int32_t run_ws_atFileStart = 0;
    int32_t stats_total_running_words = 0;
    int32_t fMost_frequent_cluster = 0;
    int32_t stoplist_MI_words_found = 0;
    TIndexTypeRec fTypesFileRec;
    TTextTagHandler* fTextTagHandler = nullptr;
    std::u16string fFilename;
    TIndexFileOpeningMode fIndexMode = ifom_read_only;
    bool fFilename_changed = false;
    bool fCancel_pressed = false;
    bool fOk = false;
    bool fshow_iterated = false;
    std::function<void(TObject*)> fOnClustersDoneFindPhrases;
    std::unique_ptr<TTypeFileStream> fTypeFileStream;
    std::unique_ptr<TTokenFileStream> fTokenFileStream;
    TCVStatsList* fStats = nullptr;  // owned by the holder (or by fOwnStats)
    std::unique_ptr<TSectionStartsList> fMarkupSectionStarts;
    TCVListPtr<TMutualInfoList> fMutualInfoList;
    TCorvaneholder* fPai = nullptr;
    std::unique_ptr<TTypeIndexTree> TypeIndexTree;
    std::unique_ptr<TTokenIndexTree> TokenIndexTree;
    int32_t least_frequent_entry_showing = 0;
    int32_t HashNumber = -1;
    int32_t TotalTokensInIndex = 0;
    int32_t overall_index_types = 0;
    int32_t this_files_index_entries = 0;
    bool ClustersComputed = false;
    bool RelationshipsComputed = false;
    std::u16string StatsFilename;
    std::u16string MarkupSectionsFilename;
    std::u16string TypeOrderFilename;
    std::u16string TokenOrderFilename;
    std::unique_ptr<TStringList> ItemsToProcess;
    wordlist_index_settings_rec IndexSettings;

private:
    // ---- building state ----
    // Opens a new index (token file beside the target while an old index
    // stays until saving) or an existing one for adding texts.
    bool OpenForBuilding();
    // Writes the buffered token records (all, or the older half) and the
    // chain links of written ones.
    void FlushTokens(bool all);
    // Sets next_known_token of token place to next: in the buffer, as a
    // pending patch of a written record, or (old records) at saving.
    void PatchNextKnownToken(int32_t place, int32_t next);
    // Stops building with a message naming the index and the limit.
    bool StopBuilding(const std::u16string& why);
    // Puts an existing index back as it was opened and drops new files.
    void RestoreOldIndex();
    void DropTemporaryFiles();
    // A handler freed before saving what it built leaves the old index.
    void AbandonBuilding();
    bool SaveBuilt(TMyStreamableStringlist& Notes, TGridHeaderList& Headings);

    // What a token changes in its type, by slot of the building tree (the
    // records take it back at saving).
    struct TTypeBuildState {
        uint32_t type_number;
        int32_t last_token_place;
        int32_t freq;
        int32_t n_texts;
        int32_t last_running_word_count;
    };
    std::vector<TTypeBuildState> fTypeState;
    void TypeStatesFromRecords();
    void TypeStatesToRecords();

    std::vector<TTokensFileRec> fTokenBuffer;  // records from fBufferStart on
    int32_t fBufferStart = 0;
    std::vector<std::pair<int32_t, int32_t>> fPendingPatches;  // written new records
    std::vector<std::pair<int32_t, int32_t>> fOldPatches;      // records of the old index
    std::vector<std::pair<int32_t, int32_t>> fOldLinks;        // their links before saving
    int32_t fOldTokenEntries = 0;          // token records of the index as opened
    std::vector<uint8_t> fOldTokenHead;    // its head and what followed its records
    std::vector<uint8_t> fOldTokenTail;
    int32_t fTextStartPlace = 0;           // place of the current text's first token
    bool fReplacing = false;               // a new index replaces the files at saving
    bool fSaved = false;
    int32_t fTextNumberBase = 0;           // texts of the old index
    std::u16string fWordScratch16;         // a word converted to the index's encoding
    std::string fWordScratch8;
    std::u16string fTokenBuildName;        // where the token file is being written
    std::vector<std::u16string> fTemporaryFiles;
    std::u16string fBuildError;

    // A statistics list made by ReadStatsAndMarkup when none was given.
    std::unique_ptr<TCVStatsList> fOwnStats;
    // The settings block carries this system's mark that token positions are
    // byte offsets of the stored texts (else they only choose the text).
    bool SourceBytePositions() const { return HasSourceBytePositionsMark(IndexSettings); }
    bool FollowChain(uint32_t type_number, const std::function<void(int32_t, const TTokensFileRec&)>& aDo);
    // The base types of relationships and clusters in word order.
    std::vector<TIndexTypeRec*> SelectBaseTypes();
    void RelationshipsOfType(TIndexTypeRec& base, const TOnClusterOfTokensHandler& event);
    void ClustersOfType(TIndexTypeRec& base, int32_t position, int32_t out_of);
    int32_t last_whole_percent_ = -1;
    TDateTime last_report_time_ = 0;
};

}  // namespace cv
