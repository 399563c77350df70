// Unit kwicker_base: the search of one text (TKwickerBufferProcessor). The
// text reader hands over each chunk; every search word is searched over it in
// item order and each hit that passes the tests (list full, sampling, minimum
// gap, the user hook, the per-search-word limit) becomes a line of the
// dadezidance list. Context and exclusion words are searched in a window of
// the built line between two word positions, pulled in to the nearest
// barrier at context_stop_at; context words found are recorded in the line
// with their word positions. With tags wanted, each line keeps the positions
// of its tags and a tag context (the nearest section start before it, or the
// tag-file tags at or before the hit). Lines of a later search word that fall within the gap
// after an earlier search word's lines of the same chunk are removed again.
//
// Lines. A line holds characters_to_save_on_disk characters round its hit:
// the hit's first character lands at the midpoint; a hit near the text's
// start gets leading spaces so the midpoint stays where a full line puts it,
// and never more characters than the line holds. Runs of blanks and controls
// collapse to one space. byte_position is the offset of the hit's first byte
// in the stored text (marks counted), through the reader's map.
//
// Chunk edges. A line reaching over the edge between two chunks of a text is
// the whole text's: the last units of the text read so far (over as many
// chunks as a line needs), with their kinds and source bytes, are kept and
// joined to the first units of the next chunk. A hit whose line runs on
// after its chunk's last unit is pending: it is searched again over the
// joined units once a later chunk reaches past its line (or the text ends),
// before that chunk's own hits of the same search word, and every test is
// judged on its whole line there; the same search finds a search word whose
// words lie on both sides of a cut. A line of a hit in the next chunk is
// built from the joined units when it reaches back over the edge. The gap
// and the limit of each search word count over the whole text: a search
// word's last line, its lines removed as close to an earlier search word's
// and those earlier lines near the edge are carried from chunk to chunk.
// Without pending hits (a text read at jump-to positions) a line the end of
// a chunk cut is made again from the joined units when the next chunk comes
// (its tests, context words and tag context stay those of the cut line).
// A search word over a cut whose match starts more than half a line before
// the cut is not found.

// Tags to ignore in a line: a tag run that begins inside the hit stays, as
// does the run touching the hit's start on its left when the search word
// itself holds a tag; every other run is hidden and, like white space in the
// word list, leaves one blank between the words on either side ("text<b>bold
// </b>tail" shows "text bold tail"), except the rest of a translated entity,
// which is taken out of its word.
//
// The same class rebuilds one known line from a re-read window of its text
// (ReadOneKwickerLine): only its text and midpoint change.
//
// The user hook "HandleDadezidanceLine" of the user library is looked up when
// a processor is made and released when it is freed; 0 drops the line, and
// an exception inside the hook counts as 0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corpus/input/FileBufHandler.h"
#include "dadezidance/kwicker_base_entry.h"
#include "dadezidance/kwicker_holder_links.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/search/search_engines.h"
#include "runtime/search/search_items.h"

namespace cv {

class TDadezidanceList;

// What the search of one text needs of the whole-dadezidance holder.
class TKwickerSearchHolder {
public:
    virtual ~TKwickerSearchHolder() = default;
    virtual TReaderHolderLink& ReaderLink() = 0;
    virtual TDadezidanceList& DadezidanceList() = 0;
    // The rows of the source-text list; the text being read is the last.
    virtual int32_t SourceTextCount() = 0;
    virtual void UpdateAllFileHandledInfo(const TFileHandledRec& info, bool first_file) {
        (void)info;
        (void)first_file;
    }
    // Every list of the holder goes over to UTF-16.
    virtual void ChangeAllToUnicode() {}
};

// The user hook's C signature; is_unicode is 0xFFFF for UTF-16 lines, else 0.
using THandleDadezidanceLine = int32_t (*)(const void* line, int16_t midpoint, int16_t hit_characters,
                                           uint32_t byte_position, uint32_t lcid, int32_t is_unicode,
                                           const char16_t* file_name);
inline constexpr int kDadezidanceHookRec = 1;  // entry of Global_LibraryRecs

// Progress of one text (the line count so far).
using TKwickerShowIndividualProgress = std::function<void(int32_t lines)>;
// A pseudo-random integer from 0 to range - 1 (range > 1).
using TKwickerRandom = std::function<uint32_t(uint32_t range)>;

// The exclusion window (span positions), library-wide: set before a search.
extern Tdouble_colloc_span_type KwickerExclusionSpans;
// 50 - context_horizons left and 50 + right when with_exclusion, else 50
// and 50.
void SetKwickerExclusionWindow(const TConcSettingsRec32& settings);

// The bytes the lines of one dadezidance may take, their strings and kept
// text included; 0: as much as the machine can give (for tests).
extern int64_t KwickerLinesMemoryLimit;
// The bytes of a line beyond its strings, as KwickerLinesMemoryLimit counts it.
int64_t KwickerLineBytes();

// Lines are made whole as they are built (the user hook, tags wanted and
// marked tags make them so anyway), not from kept text; for tests.
extern bool KwickerLinesMadeWhole;

// The largest text a line's 32-bit byte_position can place.
inline constexpr int64_t kLargestDadezidanceText = int64_t{0xFFFFFFFF};

class TKwickerBufferProcessor : public TBufferProcessor {
public:
    TKwickerBufferProcessor(TKwickerSearchHolder* Holder, bool IsFirstFile, TKwickerShowIndividualProgress OnProgress,
                            TSearchWordItems* SearchWords, TContextWordItems* ContextWords,
                            TExclusionWordItems* ExclusionWords, TTagContextWordItems* TagContextWords,
                            TSearchAndDoEngine* Engine, list_type ListType, bool RequirePrecomposed,
                            bool OneAtATime, const TChosenFileDetailsFullRec& FileDetails,
                            TTextTagHandler* TagHandler);
    // Closes the user library entry when it was opened; stops the unit-end
    // bookkeeping of the list.
    ~TKwickerBufferProcessor() override;

    void HandleTextStatsAtEndOfBuffer(int32_t ChunkNumber, int32_t ChunkCount) override;
    // The base set-up, then the switches of the search. A text too large for
    // a line's byte_position is refused (false, RefusalMessage set).
    bool SetupTheBuffer() override;
    bool ProcessAChunkOfFile(int32_t FileNumber, int32_t ChunkIndex, int32_t ChunksToDo) override;

    // A hit becomes a line (false when it does not). No line is made, and
    // the list's memory_limit_reached is set, once the lines would outgrow
    // the memory left (KwickerLinesMemoryLimit, or the machine's less what
    // the search keeps back: SearchHasRoomForMoreLines).
    bool DoSearchFound(TSearchAndDoEngine* Sender, const TSearchFound_Rec& hit);
    void DoWordCount(TSearchAndDoEngine* Sender, const TSearchStatsRec& stats);
    bool DoContextWordFound(TSearchAndDoEngine* Sender, const TSearchFound_Rec& hit);
    bool DoExclusionWordFound(TSearchAndDoEngine* Sender, const TSearchFound_Rec& hit);
    bool DoTagContextWordFound(TSearchAndDoEngine* Sender, const TSearchFound_Rec& hit);
    void UnicodeChange(bool IsUnicode);

    // Lines j of the current search word (wordStart <= j < end) lying 0 ..
    // allowed_last_word_gap words after a line i of an earlier search word of
    // this chunk (chunkStart <= i < wordStart), or of an earlier chunk of the
    // text near enough, are removed; counters follow.
    void RemoveCloseHits(int32_t chunkStart, int32_t wordStart, int32_t end);
    // Lines of earlier chunks lying 0 .. allowed_last_word_gap words after a
    // line of an earlier search word that waited at the cut and was made in
    // this chunk (chunkStart on) are removed, as they are within a chunk;
    // answers how many.
    int32_t RemoveCloseHitsBeforeWaitedLines(int32_t chunkStart);
    // Removes line j as a close hit: it counts against its word's limit.
    void RemoveCloseHit(int32_t j);

    // ---- fields ----
    bool Checking_avoid_hits_within_X_chars = false;
    bool DoingSWsOneAtATime = false;
    std::vector<uint16_t> ftemp_wchar_kinds;  // characters_to_save_on_disk + 2
    int32_t allowed_last_word_gap = 0;
    int32_t last_hit_word_num = -1000;
    int32_t fCurrent_filenum = 0;
    TKwickerShowIndividualProgress fKwickerShowIndividualProgress;
    Tdouble_colloc_span_type context_spans{};
    Tdouble_colloc_span_type colloc_spans{};
    TSearchFoundList fContextWordDetails;  // context-word hits of the current window
    bool fRequiring_all_context_words = false;
    bool fRequiringExactPosition = false;
    bool fCanUserFilter = false;
    bool fRandomising = false;
    bool fExclusionWordFound = false;
    bool fTagContextWordFound = false;
    bool fAContextWordFound = false;
    bool fEnoughContextWordsFound = false;
    bool fColouredTagFound = false;  // the current line holds a tag-file tag
    bool fSkipPunctuation = false;
    bool fusing_Unicode = false;
    TTagContextWordItems* fTagContextWordItems = nullptr;
    TContextWordItems* fContextWordItems = nullptr;
    TExclusionWordItems* fExclusionWordItems = nullptr;
    TSearchWordItems* fSearchWordItems = nullptr;
    TSearchAndDoEngine* fSearchAndDoEngine = nullptr;
    std::unique_ptr<TAdditionalSearchAndDoEngine> fContextEngine;
    std::unique_ptr<TAdditionalSearchAndDoEngine> fExclusionEngine;
    int32_t fCharactersToSaveonDisk = 0;
    int32_t fCurrent_tag_context_sw_nearness = 0;
    int32_t fCurrent_tag_context_Ptrpos = 0;
    std::u16string fCurrent_tag_Context;
    int32_t fRandomRange = 0;
    TKwickerRandom fRandom;  // the sampling draw; seeded from the clock by default
    std::array<TSortInfoRec, 102> fTempSortPositionsArray{};
    TKwickerEntryRec* fKnownKwickerEntryPtr = nullptr;
    TSearchFound_Rec fKnownSearch;
    bool fKnownLineRebuilt = false;
    bool fTagsWanted = false;
    TChosenFileDetailsFullRec fThis_text_file;
    TConcSettingsRec32 fConcSettings{};
    // Why the text was refused ("" when it was not).
    std::u16string RefusalMessage;

private:
    // Counts of the text at a unit: the numbers of the sentences ..
    // sections ended before it, the words of those it lies in, and whether it
    // lies in a heading (word_stats as the search of its chunk counts them).
    struct TUnitCounts {
        TSearchStatsRec stats;
        bool in_heading = false;
    };
    struct TBuiltLine {
        int32_t length = 0;        // characters, padding and trailing spaces included
        int32_t midpoint = 0;
        int32_t hit_units = 0;     // the hit's characters in the line, white space folded
        int32_t spaces_diff = 0;   // blanks counted inside the hit less those of the search word
        int32_t text_from = 0;     // the chunk's first character in the line
        int32_t text_units = 0;    // the chunk's characters the line was built from
        int32_t pad = 0;           // blanks before them
        int32_t hit_in_text = 0;   // the chunk's character at the midpoint
        bool tags_marked = false;  // tags round the hit were marked to stay or go
        bool across_edge = false;  // built from the units joined over a chunk's edge
    };
    // The units a line is built from: unit i of the chunk is text[i - first]
    // and its kind kinds[i - first], for first <= i < end (i < 0: the
    // previous chunk's units, i >= its length: the next chunk's).
    struct TLineUnits {
        void* text = nullptr;
        uint16_t* kinds = nullptr;
        int32_t first = 0;
        int32_t end = 0;
        bool across_edge = false;
    };
    // Builds the line of hit h into fLine8/fLine16 and ftemp_wchar_kinds.
    // A line reaching before the chunk's first unit is built from the units
    // joined over the edge, when the previous chunk's are kept.
    TBuiltLine BuildLine(const TSearchFound_Rec& h, int32_t sw_spaces, bool sw_contains_a_tag);
    TBuiltLine BuildLine(const TSearchFound_Rec& h, int32_t sw_spaces, bool sw_contains_a_tag,
                         const TLineUnits& units);
    template <class Unit>
    TBuiltLine BuildLineIn(Unit* line, const TSearchFound_Rec& h, int32_t sw_spaces, bool sw_contains_a_tag,
                           const TLineUnits& units);
    // The chunk's own units.
    TLineUnits ChunkUnits();
    // The units joined over the edge before this chunk, numbered from
    // `first_unit` (the number of the first kept unit).
    TLineUnits EdgeUnits(int32_t first_unit);
    // Joins the previous chunk's last units to this chunk's first ones and
    // makes again the lines the previous chunk's end cut; nothing joined
    // when the previous chunk's units are not kept or do not end where this
    // chunk begins.
    void JoinOverEdge();
    // Keeps the last units of the text read so far for the next chunk and
    // the hits pending at them; without pending hits notes the lines of this
    // chunk (from index first on) that its end cuts. at_end: the counts at
    // the chunk's end as the search counted them.
    void KeepUnitsBeforeEdge(int32_t first, const TUnitCounts& at_end);
    // The first unit to keep at or before `from` (of the chunk, or of the
    // `before` units kept before it when negative) whose counts from the
    // kind before it alone are those of the text.
    int32_t KeptStartOutsideLookedThroughUnits(int32_t from, int32_t before) const;
    // The line's hit as built: its characters in the line (hit_characters)
    // and the units of the text's hit (hit_characters, the hit's) that the
    // line's folding of white space left out.
    static void KeepHitLength(const TBuiltLine& built, int32_t hit_characters, TKwickerEntryRec& rec);
    // Makes the line cut at the previous chunk's end again from the joined
    // units; hit: its unit in that chunk.
    void MakeLineAgainOverEdge(TKwickerEntryRec& rec, int32_t hit);
    // Searches search word i over the joined units for the pending hits
    // whose lines the joined units now hold.
    void SearchOverEdge(int32_t i);
    // Every search of this chunk's units starts from the counts at its start.
    void StartChunkSearch(TSearchAndDoEngine& engine) const;
    // The counts of units units of text whose kinds follow the kind before
    // them (kinds[0]), counted as the search counts them, on from `counts`.
    void CountUnits(const void* text, uint16_t* kinds, int32_t units, TUnitCounts& counts);
    // Statistics of the kept units (their words, unit ends and positions),
    // counted from none as the search counts them, from the heading flag
    // at the chunk's end.
    TSearchStatsRec StatsOfKeptUnits(bool in_heading);
    // The counts at unit `to` of this chunk of the kinds in `needed` (bits
    // 1 << sentence_stats .. section_stats; heading_stats also for the
    // heading flag): counted from the last end of each before it, or from the
    // chunk's start. Answers the kinds whose counts are those of the text.
    uint32_t CountsBefore(int32_t to, uint32_t needed, TUnitCounts& counts);
    // fKeptStats and fKeptInHeading: the counts at the first kept unit, from
    // those at the chunk's end, the kept units' own (counted from none) and,
    // when known, the counts there.
    void CountsAtKeptStart(const TUnitCounts& at_end, const TSearchStatsRec& in_kept,
                           const TUnitCounts* known);
    // Adds this chunk's markers to those of the text. A kind whose first end
    // markers the chunk holds is counted from its start as the text read
    // whole counts it (while none was found a start marker ended its unit).
    void AddMarkersOfChunk(bool last_chunk);
    // Notes fFirstHeadingStart from this chunk's first heading start marker.
    void NoteFirstHeadingStart();
    // Prepares fEdgeEngine as the main engine is prepared, for units units of
    // text whose kinds follow the kind before them (kinds[0]).
    void PrepareEdgeEngine(const void* text, uint16_t* kinds, int32_t units, TSearchFoundEvent found,
                           TWordCountEvent word_count, TFileByteOfUnit file_byte_of);
    // The source byte of unit u of the joined units.
    int64_t JoinedSourceByte(int32_t u) const;
    // The lines of search word sn counted against its limit: those in the
    // list and those removed as close hits in this text.
    int32_t LinesCountedOfWord(int32_t sn) const;
    // Moves fGapLinesFrom past the lines more than the gap before the least
    // word number a later line can have.
    void ForgetLinesBeforeGap(int32_t least_word_to_come);
    // The word positions of the built line into fTempSortPositionsArray and rec.
    void ComputeWordPositions(const TBuiltLine& b, int32_t hit_characters, bool sw_contains_a_tag,
                              TKwickerEntryRec& rec);
    // The built line as a new string of the list's mode.
    TEntryString NewLineString(const TBuiltLine& b);
    // Whether the built line may be kept as its held units and its place in
    // the chunk (made whole again from the chunk's kept text).
    bool MayKeepFromText(const TBuiltLine& b) const;
    // The held units of the built line (every unit rec's positions, hit and
    // context words reach) into rec, its text to come from the chunk.
    void HoldLineUnits(const TBuiltLine& b, TKwickerEntryRec& rec);
    // The chunk's text under the lines from index first on that wait for it,
    // kept once (runs of overlapping lines share one copy) in the list's arena.
    void KeepTextOfLines(int32_t first);
    // Takes out the lines from index first on that wait for the chunk's text.
    void DropLinesWaitingForText(int32_t first);
    // Whether the line passes its context and exclusion words; context words
    // found are recorded in rec.
    bool PassesContextAndExclusion(const TBuiltLine& b, const TSearch_word_format_rec* sw, TKwickerEntryRec& rec);
    // Searches the window of the built line between spans left and right
    // (pulled in at context_stop_at) for items until stop() says so.
    // centre: the offset of the midpoint in the window text.
    template <class SearchItems>
    void SearchWindow(const TBuiltLine& b, int32_t left, int32_t right, bool clean_tags,
                      TSearchAndDoEngine& engine, TSearchFoundEvent found, SearchItems&& search,
                      int32_t& centre);
    void RecordContextWords(TSearchAndDoEngine& engine, int32_t centre, TKwickerEntryRec& rec);
    // The tag runs of the built line into list; sets fColouredTagFound.
    void CollectTagPositions(const TBuiltLine& b, TTagPositionsList& list);
    // fCurrent_tag_Context and its nearness and insertion point.
    void ComputeTagContext(const TBuiltLine& b, uint32_t byte_position, const TTagPositionsList& list);
    std::u16string BuiltText(int32_t from, int32_t count) const;
    void StoreTagContext(TKwickerEntryRec& rec);
    bool PassesUserHook(const TKwickerEntryRec& rec);
    bool AddTheLine(TKwickerEntryRec& rec, const TSearchFound_Rec& hit);
    void RebuildKnownLine();
    void LoadUserHook();
    void FreeLineString(TEntryString& s);
    void FreeLineStrings(TKwickerEntryRec& rec);
    TDadezidanceList& List() const;
    // Whether one more line fits in the memory left (the machine's is asked
    // every so many lines of the run).
    bool RoomForALine();

    TKwickerSearchHolder* fHolder;
    THandleDadezidanceLine fHook = nullptr;
    std::vector<uint8_t> fLine8;
    std::vector<char16_t> fLine16;
    std::vector<uint8_t> fKeptScratch;  // a line's held units kept, to compare
    int32_t fWordsBeforeChunk = 0;
    std::vector<int32_t> fEarlierWordNums;
    std::vector<std::pair<int32_t, int32_t>> fWaitedLines;  // word number, search word
    struct TLineWaiting {
        int32_t from = 0, to = 0;
        TKwickerEntryRec* rec = nullptr;
    };
    std::vector<TLineWaiting> fLinesWaiting;

    // The edge between chunks. The last fKeptUnits units of the text read
    // so far (units fKeptFirst on of the previous chunk; fKeptFirst < 0 when
    // they begin in a chunk before it), their kinds after the kind of the
    // unit before them and with two zeros after, each one's source byte, the
    // source byte after them and whether they are UTF-16; the lines the
    // previous chunk's end cut, with their hits' units in it.
    std::vector<char16_t> fKeptText;  // bytes in its first half for 8-bit units
    std::vector<uint16_t> fKeptKinds;
    std::vector<int64_t> fKeptBytes;
    int32_t fKeptUnits = 0;
    int32_t fKeptFirst = 0;
    int64_t fKeptEndsAt = -1;
    bool fKeptUnicode = false;
    std::vector<std::pair<TKwickerEntryRec*, int32_t>> fLinesCutAtEnd;
    // Pending hits: those at the last fPendingUnits kept units. The words of
    // the text before the kept units, and the statistics the search counts
    // from at the first kept unit (those of the previous chunk there).
    int32_t fPendingUnits = 0;
    int32_t fWordsBeforeKept = 0;
    TSearchStatsRec fKeptStats;
    bool fKeptInHeading = false;
    // The counts at this chunk's start (none in a text read at jump-to
    // positions, whose chunks are counted alone), and the markers of each
    // code found in the text so far: a kind's start marker ends its unit only
    // while none of its end markers was found.
    TUnitCounts fBeforeChunk;
    TTagsFoundArray fMarkersFoundInText;
    // The source byte of the text's first heading start marker (-1: none
    // found) and the words before it, noted while no heading end is found.
    struct TFirstHeadingStart {
        int64_t byte = -1;
        int32_t words = 0;
    } fFirstHeadingStart;
    // Whether the searches of this chunk, and of the joined units, reach the
    // text's end (their open units' lengths are whole then).
    bool fChunkEndsText = false;
    bool fJoinedEndsText = false;
    // Those units joined to this chunk's first fJoinedUnits - fKeptUnits
    // units, and their kinds after the kind before them and with two zeros
    // after; fJoinedUnits 0: none.
    std::vector<char16_t> fJoinedText;
    std::vector<uint16_t> fJoinedKinds;
    int32_t fJoinedUnits = 0;
    // The engine of the searches over the kept and joined units.
    std::unique_ptr<TSearchAndDoEngine> fEdgeEngine;
    // While the joined units are searched: pending hits at chunk units from
    // -fPendingUnits to fEdgeResolveTo become lines. In the chunk's own
    // search hits at fPendingFrom or after are pending.
    bool fInEdgePass = false;
    int32_t fEdgeResolveTo = 0;
    int32_t fPendingFrom = INT32_MAX;
    // Hits are left pending at a chunk's end (no jump-to positions).
    bool fHitsMayWait = false;
    // Per search word over the text: its last line's word number and its
    // lines removed as close hits. Lines of the list from fGapLinesFrom on
    // may lie within the gap before lines to come (-1: none yet).
    std::vector<int32_t> fLastLineWordNum;
    std::vector<int32_t> fRemovedCloseHits;
    int32_t fGapLinesFrom = -1;
};

// Rebuilds line's text and midpoint from the window of its text; false when
// nothing was read. A holder's ReadOneLine answers through it.
bool ReadOneKwickerLine(TKwickerSearchHolder& holder, TSearchWordItems* search_words,
                        const TChosenFileDetailsFullRec& file, TTextTagHandler* tags, TDadezidanceEntry& line,
                        const TOneLineWindow& window);

}  // namespace cv
