// Unit kwicker_base: the dadezidance list (TDadezidanceList). It owns the
// lines, sorts them on up to three of the 31 keys of dadezidance_sort_type,
// hands a line's record out, gives the grid's numeric columns, removes
// stop-word lines, counts a highlighted collocate per line, merges and
// stores itself after the base layers.
//
// Sorting: every level compares two lines; the sorter keys each level ahead
// (collation keys of span words with the level's comparison flags, numbers,
// the mean word rank and highlighted-collocate count of each line) and orders
// all levels in one comparison, so a lower level never moves a line across a
// boundary of a higher one.
//
// Text numbers: a line's filename_num_original - 1 and sw_number are used as
// indexes only when they lie inside their lists; a line naming no text is a
// dud (Dud_CNC_Filenames_found) and sorts and shows as a line without text.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/results/work_CV_base_lemma.h"
#include "dadezidance/kwicker_base_entry.h"
#include "dadezidance/kwicker_holder_links.h"
#include "dadezidance/kwicker_links.h"
#include "dadezidance/kwicker_text_counter.h"
#include "dadezidance/kwicker_marking.h"
#include "runtime/records/list_types.h"

namespace cv {

class TKwickerFilenamelist;
class T_WholeKwickerHolder;
class TKwickerFilenameEntry;
class TKwickerLineDisplay;
struct TextTagRec;

inline constexpr int32_t kDadezidanceListMinVersion = 24;
inline constexpr size_t kSpareColourBytes = 192;
// HighlightRec.span_pos meaning every position.
inline constexpr int32_t kHighlightEveryPosition = span_R51;

struct TDadezidanceHighlightRec {
    bool active = false;
    bool all = false;
    bool only_left = false;
    bool only_right = false;
    int32_t sw_number = 0;
    int32_t instances = 0;
    std::u16string colloc_w;
    TDadezidance_span_type span_pos = span_L50;
};

class TDadezidanceList : public TCVBaseLemmaMatchCapableList, public TDadezidanceListLinks {
public:
    // A list of lines in the holder's locale and code page; holder may be nil.
    TDadezidanceList(TDadezidanceHolderLinks* holder, TCVBaseHolder* patrao, int32_t signature, bool unicode,
                     uint16_t code_page, uint32_t a_LCID);
    void Init() override;
    ~TDadezidanceList() override;

    // ---- fields ----
    std::u16string tag_string_only_on;
    std::u16string tag_string_only_off;
    std::array<uint32_t, 3> fSpecialCmpFlags{};
    std::array<TSortInfoRec, 102> Srt_Pos_info{};
    int32_t fsearch_words_to_seek = 1;
    int32_t fFattest_hit = 0;
    TDadezidance_span_type fcurrentsort_span = span_Centre;
    bool fAtFileEdge[2] = {};
    std::array<uint8_t, kSpareColourBytes> fSpare_colours{};
    bool ShowNumColsasPercent = false;
    bool fHasTagFileData = false;
    TDadezidanceEntry* last_KwickerEntry = nullptr;  // not owned
    TKwickerEntryRecHeld last_KwickerEntryRec{};
    std::unique_ptr<TSortInfoRecList> display_context_sorts = std::make_unique<TSortInfoRecList>();
    TDadezidanceHighlightRec HighlightRec;
    std::unique_ptr<TSortAndTagMergedList> SortAndTagPosList = std::make_unique<TSortAndTagMergedList>();
    bool Dud_CNC_Filenames_found = false;
    bool dadezidance_textOnly = false;
    bool releia_arquivo = false;
    std::u16string last_filename_to_reread;
    int32_t attempts_to_reread_source_file = 0;
    bool sw_limit_reached = false;
    // The lines would have outgrown the memory left: no more were made.
    bool memory_limit_reached = false;
    // The lines there were as the search last looked at the memory left.
    int32_t lines_at_memory_look = 0;
    std::vector<int32_t> sws_found_counter = std::vector<int32_t>(1);
    // The key of each level (its comparer follows it).
    std::array<dadezidance_sort_type, 3> fLevelKeys{cs_filename, cs_filename, cs_filename};

    TDadezidanceHolderLinks* Holder() const { return fHolder; }
    TDadezidanceEntry* Line(int32_t row) const { return static_cast<TDadezidanceEntry*>(GetADataEntry(row)); }

    // ---- entries ----
    int32_t Add(TCVBaseListObject* row) override;
    // Frees the line at i (inside the list), then the base Remove.
    void Remove(int32_t i) override;
    // Moves the other list's lines here, each renumbered to this holder's
    // source texts and search words by name; a line whose text is not found
    // gets text number 0 (a dud). Answers the base merge's result.
    bool MergeWith(TCVBaseDataClass& other) override;
    int32_t Cumulative_distinguisher() override { return -1; }
    bool MayRemoveEntry(int32_t) override { return true; }
    int32_t PredefinedSetColumnNumber() override { return 2; }
    // The record of the line at row (copied into last_KwickerEntryRec);
    // widen: re-read a short line's text round its hit first (the copy handed
    // out is the one before the re-read).
    void DadezidData(int32_t row, bool widen, TKwickerEntryRecHeld& rec);

    // ---- sorting ----
    void Set1Sort(TSortLevel level, int16_t key) override;
    void Set2Sorts(dadezidance_sort_type k1, dadezidance_sort_type k2);
    void Set3Sorts(dadezidance_sort_type k1, dadezidance_sort_type k2, dadezidance_sort_type k3);
    void TryToSetCaseSensitivity(TSortLevel level);
    void SetSortSettingsToDefault(bool clear) override;
    void SetSortDirectionsFromSettings();
    void SortAlphabeticallyAscending() override;
    void EnsureAlphabeticalAscendingSort() override;
    void SetAlphabeticalMainSort() override;
    void DoASort(int32_t column, int32_t first, int32_t last, bool record_undo) override;
    void CompleteResort(int32_t column, int32_t first, int32_t last, bool record_undo, uint32_t locale);
    void CompleteResort(int32_t column, bool record_undo);
    void ClearHighlightCollocFreqs();
    void ClearHighlightRec() { HighlightRec = TDadezidanceHighlightRec{}; }
    int32_t HeaderColumnToSortNeeded(TSortLevel level, int32_t column) override;
    // The pivot's value of the level's key into the base comparison fields
    // (the word searches compare rows with it).
    void SetBase(TCVBaseListObject* row, TSortLevel level) override;
    TSortKeyKind SortKeyKind(TSortLevel level) override;
    void GetSortKey(TSortLevel level, TCVBaseListObject* row, TSortKey& key) override;
    uint32_t SortKeyCompareFlags(TSortLevel level) override;
    // Rows a and b share the sort keys of the levels in use.
    bool SameDuplicateRun(int32_t a, int32_t b) override;

    // The comparers (two lines; the level is FSortStage).
    int32_t CompareCollatedTexts(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareOrdinalTexts(TCVBaseListObject* Item, TCVBaseListObject* Base);
    int32_t CompareNumbers(TCVBaseListObject* Item, TCVBaseListObject* Base);
    // The word searches' row test: the whole line against base_compare_pointer.
    int32_t CompareWholeLineWithBase(TCVBaseListObject* Item);
    int32_t LineFindWordPos(TCVBaseListObject* Item, bool at_start, bool at_end, bool is_number);

    // ---- finding ----
    int32_t Find_PosWord(const void* word, bool case_sensitive, bool at_start, bool at_end, bool is_number,
                         int32_t from_row) override;
    int32_t Find_Word(const void* word) override;
    using TCVBaseLemmaMatchCapableList::Find_Word;

    // ---- other ----
    float NumericalData(int32_t col, int32_t row) override;
    // The first GetConcCharactersForTextOnly characters of the line (UTF-16
    // units; a surrogate pair is never split).
    std::u16string ALineAsTextOnly(const std::u16string& line) override;
    int32_t SaveAsCharacters() override;
    // Every line whose centre word is the stop word (case ignored) is counted
    // and marked deleted.
    void StopWordFound(const void* word, bool wide, bool affixes, int32_t position, int32_t total) override;
    void ChangeTagColours(const TextTagRec* tags, int32_t tag_count);
    bool AnyUnknownAverageWordFrequency();
    bool SearchWordLimitReached(int32_t n) const;
    void RebuildFilenameFilenumbersFromConcLines(TKwickerFilenamelist& files);
    // The number of positions of the line holding HighlightRec.colloc_w
    // (cached in the line until the next sort).
    int32_t HighlightedCollocateCount(TDadezidanceEntry& entry);

    // The word-rarity key of the sorts: with the rank table a sort on word
    // rarity prepares, the mean rank of a line by one hash look-up per word
    // (MeanWordRankOfLine without it).
    bool SortsOnWordRarity() const;
    void PrepareRankTable();
    void DropRankTable() { fRankTable = TRankTable{}; }
    int32_t MeanRankOfLineForSort(TDadezidanceEntry& line);

    // ---- grid cells (kwicker_line_display.cpp) ----
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives grid_kind) override;
    TKwickerLineDisplay& LineDisplay() { return *fLineDisplay; }
    // ---- marking the source texts (kwicker_marking.cpp) ----
    // Mode 0: the base's answer (-1), nothing touched. Mode 1: each line's
    // category (with ` tid="identifier"` when tag_identifier is given) as a
    // user tag at its hit; mode 2: the blanks of each multi-word hit joined
    // by the first character of joining_text and, with write_log, the log
    // line's tag (else, with a tag identifier, the identifier and the count
    // so far) inserted. write_log appends a line per change to the
    // modification log. The number of tags inserted (0 for other modes).
    int32_t ModifySourceTexts(int32_t how, const std::u16string& joining_text, const std::u16string& tag_identifier,
                              bool write_log) override;
    // Every other line of the same source text whose byte_position is at or
    // after that of line line_index moves on by amount bytes; every line of
    // the text, that one included, gets byte_size_of_file raised by amount.
    void ShiftLaterHits(int32_t line_index, int64_t amount);
    // Inserts the tag (wrapped as a user tag) into the text at the line's
    // byte_position; when bytes went in, the later hits and the line itself
    // move by them and insertions grows by one. Whether it was inserted.
    bool InsertTagAtHit(int32_t line_index, const TMarkedSourceText& text, const std::u16string& tag,
                        int32_t& insertions);
    // What the last marking run left alone.
    std::vector<TMarkingSkip> MarkingSkips;

    // ---- stream ----
    bool SaveToStream(TStream& stream) override;
    bool ReadFromStream(TStream& stream) override;

    // ---- TDadezidanceListLinks ----
    int32_t SourceTextCount() override;
    std::u16string SourceTextName(int32_t row) override;
    int32_t SourceTextOrderedIndex(int32_t filename_num_original) override;
    void FlagDudFilenames() override { Dud_CNC_Filenames_found = true; }
    bool AtLeastOneTextFileInPlace() override;
    const TConcSettingsRec32& ConcSettings() override { return Settings(); }
    TCVWordList* ReferenceWordList() override;
    bool UsingLemmalist() override;

    // The holder's settings, or the list's own without a holder.
    TConcSettingsRec32& Settings() { return fHolder ? fHolder->ConcSettings() : fOwnSettings; }

private:
    // The text of the line's word at span s (bounded to the line) into out.
    void SpanText(const TDadezidanceEntry& line, int32_t s, std::u16string& out) const;
    // The key of the level being compared.
    dadezidance_sort_type LevelKey(TSortLevel level) const { return fLevelKeys[level > third_sort ? third_sort : level]; }
    // The text keys of two lines at the level being compared.
    void TextKeysOf(TCVBaseListObject* Item, TCVBaseListObject* Base, std::u16string& a, std::u16string& b);
    // A line's value for a numeric key.
    double NumberKey(dadezidance_sort_type key, TDadezidanceEntry& line);
    // A line's text for a text key.
    void TextKey(dadezidance_sort_type key, TSortLevel level, TDadezidanceEntry& line, std::u16string& out);
    // The text of the line's source text of row filename_num_original - 1
    // (no order table); "" for a dud.
    std::u16string DirectSourceName(const TDadezidanceEntry& line);
    // Position in a unit, as percent when the settings ask for it.
    double UnitPosition(const TKwickerEntryRecHeld& b, text_stats_type k, bool& as_percent);
    bool WordEqualsCollocate(const TDadezidanceEntry& line, int32_t s, std::u16string& scratch);
    std::u16string AsListText(const void* word, bool wide) const;
    // The base's units from `units` (zero-terminated) on: a line made from
    // kept text is made in a buffer that the next such line overwrites, so
    // its units are copied into fBaseUnits; other lines' units stay put.
    void* HeldBaseUnits(const TKwickerEntryRec& line, const void* units);
    std::vector<uint8_t> fBaseUnits;

    // While a sort on word rarity runs: the reference list's ranks by
    // lower-cased word (first row kept), for a hash look-up per word.
    struct TRankTable {
        bool active = false;
        int64_t missing = 0;
        std::unordered_map<std::u16string, int32_t> ranks;
    };
    TRankTable fRankTable;
    // While a sort on the file name runs: per source-text row the place of
    // its name among the names (equal names share it), so the key is a number.
    std::vector<int32_t> fNamePlaces;
    bool fNamePlacesActive = false;
    void PrepareNamePlaces();
    // The levels' keys a sort computes ahead: prepared before, dropped after.
    void PrepareSortTables();
    void DropSortTables();

    TDadezidanceHolderLinks* fHolder = nullptr;  // not owned
    TConcSettingsRec32 fOwnSettings{};
    std::unique_ptr<TKwickerLineDisplay> fLineDisplay;
};

// The unit's comparisons for the cluster, collocate and pattern trees:
// zero-terminated texts by character code (8-bit or UTF-16): -1, 0 or 1.
int32_t CompareTextsByCode(const void* a, const void* b, bool unicode);
// Records by frequency, larger first, yielding to the host at each call.
int32_t CompareFrequenciesLargerFirst(int64_t a, int64_t b);

// ---------------------------------------------------------------------------
// Cluster counting (kwicker_base_cluster_tree.cpp)

// A counted cluster: its text (words joined by single spaces), how often it
// was met, its length in words and the labels of its related clusters.
struct TClusterTreeRec {
    std::u16string line;
    int32_t frequency = 0;
    int32_t cluster_length = 0;
    std::u16string related_line;
};

// The counter of the runs of words of a dadezidance's lines. A run is a word
// number after the run before it (a tree of runs keyed by that pair), so a
// line's runs are counted without making their texts; the texts are made once
// for the distinct runs when they are taken. Runs of the same text (possible
// when a word holds a blank) count as one, which keeps the cluster_length it
// was first counted with.
class TDadezidanceClusterTree {
public:
    // The minimum frequency from the holder's cluster settings, the mode and
    // code page of its dadezidance list.
    explicit TDadezidanceClusterTree(T_WholeKwickerHolder& holder);
    TDadezidanceClusterTree(int32_t minimum_frequency, bool unicode, int32_t code_page);

    int32_t max_found = 0;  // the highest frequency met by TakeInOrder
    int32_t fminimum_frequency = 0;
    bool using_Unicode = false;
    int32_t code_page = 0;  // of an 8-bit list

    static constexpr int32_t kNoRun = -1;
    // The number of a word: the same for the same text.
    int32_t WordNumber(std::u16string_view word);
    // The text of a word number (until TakeInOrder).
    std::u16string_view WordText(int32_t word) const { return fWords.Text(word); }
    // The run of `run` (kNoRun: none) followed by word number `word`.
    int32_t Extend(int32_t run, int32_t word);
    // The same, counted once more as a run of cluster_length words; `order`
    // ranks where it was met, ascending from count to count (of runs of one
    // text, the one met first gives the cluster_length).
    int32_t ExtendAndAdd(int32_t run, int32_t word, int32_t cluster_length, uint64_t order);
    // Fetches where Extend(run, word) looks into the cache.
    void Prefetch(int32_t run, int32_t word) const;
    // The runs of words made so far (counted or not).
    int32_t Count() const { return static_cast<int32_t>(fRuns.size()); }
    // The clusters met at least fminimum_frequency times, in the ordinal
    // order of the mode; the counting is left empty.
    std::vector<TClusterTreeRec> TakeInOrder();

private:
    struct TRun {
        int32_t before = kNoRun;
        int32_t word = 0;
        int32_t frequency = 0;  // 0: a run only ever extended (from its slot)
        int32_t cluster_length = 0;
        uint64_t first_met = 0;  // the order it was first counted at
    };
    struct TSlot {
        uint64_t key = 0;       // (before + 1) << 32 | word
        int32_t run = 0;        // run index + 1; 0 free
        int32_t frequency = 0;  // counted here, taken into the run at the end
    };
    TTextCounter fWords;
    std::vector<TRun> fRuns;
    std::vector<TSlot> fSlots;  // a power of two, at most half full
    void Grow();
    // The slot of the run of `run` followed by `word`, made when new.
    size_t SlotOf(int32_t run, int32_t word);
};

// Links related clusters: every cluster whose words stand as whole words, in
// a row, inside a cluster of another cluster_length. Each of the two gets the
// other's label, "text (frequency)", after a "," when its related_line is not
// empty. A label that would take a related_line past `limit` characters is
// not added, nor is any after it. Yields once per cluster; progress every 16.
void LinkRelatedClusters(std::vector<TClusterTreeRec>& clusters, int32_t limit);

// related_line cut at the end of its last whole label that fits in limit
// characters (labels end in ")" and are separated by ",").
std::u16string_view RelatedLineWithin(std::u16string_view related_line, int32_t limit);

}  // namespace cv
