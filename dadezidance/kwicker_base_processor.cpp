#include "dadezidance/kwicker_base_processor.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <chrono>
#include <new>
#include <random>

#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal_progress.h"
#include "dadezidance/kwicker_base.h"
#include "dadezidance/kwicker_line_source.h"
#include "dadezidance/kwicker_links.h"
#include "dadezidance/kwicker_memory.h"
#include "platform/vcl/Format.h"
#include "platform/win/CodePages.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/DLL_utils.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/strings/my_string_functions_display.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/search/bare_assemb3.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

namespace {

// Kind bits used here besides the shared masks: a word tag, a tag that BuildLineIn keeps in a
// line, and a defined-word kind that IsWordKind accepts only when it stands alone.
constexpr uint16_t kKindWordTag = 0x0800;
constexpr uint16_t kKindKeptTag = 0x0400;
constexpr uint16_t kKindDefined = 0x0200;

// A marker is never part of a word, even with other bits set. Otherwise letters, digits, the bare
// defined kind or the word-tag bit make a unit part of a word.
bool IsWordKind(uint16_t k) {
    if (k & kKindMarker) return false;
    return (k & (kKindAlpha | kKindDigit)) != 0 || k == kKindDefined || (k & kKindWordTag) != 0;
}

// The boundary a character between words stands for.
Tcollocates_stop_at_type BarrierOf(uint16_t k) {
    if (k & kKindMarker) {
        switch (k & kKindMarkerCodeMask) {
            case 0x0F: return coll_stop_sentence;
            case 0x11: return coll_stop_paragraph;
            case 0x13: return coll_stop_heading;
            case 0x15: return coll_stop_section;
            default: return coll_stop_none;
        }
    }
    // A kind that is not a marker is a punctuation barrier when it has the punctuation bit, and no
    // barrier otherwise; marker codes not listed above are no barrier either.
    return (k & kKindPunct) ? coll_stop_punctuation : coll_stop_none;
}

// True when some kind of the n has any of the bits.
bool AnyKindHas(const uint16_t* kinds, int32_t n, uint16_t bits) {
    // All n kinds are or-ed together, with four 16-bit kinds sharing each 64-bit word, so at the
    // end the bits are repeated into all four lanes. For example, bits 0x0800 are tested with the
    // mask 0x0800080008000800. An n of 0 or less gives false.
    uint64_t all = 0;
    int32_t i = 0;
#if defined(__SSE2__)
    // Sixteen kinds at a time, or-ed into two lanes of eight.
    __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        // Unaligned loads, so the kinds need no particular alignment.
        low = _mm_or_si128(low, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds + i)));
        high = _mm_or_si128(high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds + i + 8)));
    }
    alignas(16) uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_or_si128(low, high));
    all = lanes[0] | lanes[1];
#endif
    // The rest is taken four kinds at a time through memcpy, then one at a time.
    for (; i + 4 <= n; i += 4) {
        uint64_t four;
        std::memcpy(&four, kinds + i, sizeof four);
        all |= four;
    }
    for (; i < n; ++i) all |= kinds[i];
    const uint64_t b = bits;
    return (all & (b | b << 16 | b << 32 | b << 48)) != 0;
}

// Saturates instead of wrapping: 40000 gives 32767, and -40000 gives -32768.
int16_t Short(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// Global_LowestJumpTo cleared while a window is searched.
struct TJumpToHeld {
    // The value is saved before the constructor body clears it, and it is restored when the holder
    // leaves scope, including on a throw.
    int32_t saved = Global_LowestJumpTo;
    TJumpToHeld() { Global_LowestJumpTo = 0; }
    ~TJumpToHeld() { Global_LowestJumpTo = saved; }
};

}  // namespace

// The exclusion window is shared by all processors. Its default, centre to centre, makes
// ComputeWordPositions reach no further for exclusion.
Tdouble_colloc_span_type KwickerExclusionSpans{span_Centre, span_Centre};
// When set, MayKeepFromText never lets a line point into kept text.
bool KwickerLinesMadeWhole = false;
// A value above 0 is a byte budget for the list, which RoomForALine checks for every line; 0
// leaves the check to the machine's memory.
int64_t KwickerLinesMemoryLimit = 0;

// An estimate of one line's fixed bytes, not counting its text; RoomForALine adds it once per
// line.
int64_t KwickerLineBytes() {
    // The entry, its four lists, their heap headers and its place in the list.
    return static_cast<int64_t>(sizeof(TDadezidanceEntry) + 3 * sizeof(TSortInfoRecList) + sizeof(TTagPositionsList) +
                                5 * 2 * sizeof(void*) + sizeof(void*));
}

namespace {

// The source of a line whose chunk text is not kept yet; source_from is then
// the chunk's first character in the line.
const TKwickerLineSource kWaitingForText{-1, false};

// The machine's memory is asked after so many lines more.
constexpr int32_t kLinesBetweenMemoryChecks = 4096;

}  // namespace

void SetKwickerExclusionWindow(const TConcSettingsRec32& settings) {
    // With no exclusion the window is the centre alone. It must be set before lines are built,
    // because ComputeWordPositions and PassesContextAndExclusion read it.
    KwickerExclusionSpans = settings.with_exclusion ? CollocSpan(settings.context_horizons)
                                                    : Tdouble_colloc_span_type{span_Centre, span_Centre};
}

// The constructor reads the saved settings, then sets up the user hook, the kind scratch, the
// extra engines and, last, the Unicode flags of every engine, which needs all engines to exist.
// With no engine (the one-line reader), no hook, unit-end procedures or extra engines are set up.
TKwickerBufferProcessor::TKwickerBufferProcessor(
    TKwickerSearchHolder* Holder, bool IsFirstFile, TKwickerShowIndividualProgress OnProgress,
    TSearchWordItems* SearchWords, TContextWordItems* ContextWords, TExclusionWordItems* ExclusionWords,
    TTagContextWordItems* TagContextWords, TSearchAndDoEngine* Engine, list_type ListType, bool RequirePrecomposed,
    bool OneAtATime, const TChosenFileDetailsFullRec& FileDetails, TTextTagHandler* TagHandler)
    : TBufferProcessor(
          &Holder->ReaderLink(),
          [Holder](const TFileHandledRec& info, bool first) { Holder->UpdateAllFileHandledInfo(info, first); },
          nullptr, TagHandler, FileDetails, ListType, RequirePrecomposed, GetMaySaveCVBufferFile(), IsFirstFile),
      fHolder(Holder) {
    // Starting at -1000, together with the gap test's last_hit_word_num >= 0 check, means the
    // first hit is never judged too close.
    last_hit_word_num = -1000;
    DoingSWsOneAtATime = OneAtATime;
    GetConcSaveRec(fConcSettings);
    allowed_last_word_gap = fConcSettings.avoid_hits_within_X_words;
    // A negative gap setting turns the close-hit checks off.
    Checking_avoid_hits_within_X_chars = allowed_last_word_gap >= 0;
    fThis_text_file = FileDetails;
    // An empty progress callback is replaced by one that does nothing, so it can be called without
    // a check.
    fKwickerShowIndividualProgress = OnProgress ? std::move(OnProgress) : [](int32_t) {};
    // The one-line reader (no engine) neither searches nor filters.
    if (Engine) InstallKwickerUnitEndProcs(&List());
    fTagsWanted = GetTagsWanted();
    fRandomising = GetRandomising();
    fRandomRange = GetRandomRange();
    // The generator is seeded from the clock, so random selection differs between runs. fRandom(r)
    // gives 0 .. r - 1, and DoSearchFound keeps a hit only when it gives 0, about one hit in r.
    fRandom = [gen = std::mt19937(static_cast<uint32_t>(
                   std::chrono::steady_clock::now().time_since_epoch().count()))](uint32_t range) mutable {
        return static_cast<uint32_t>(gen() % range);
    };
    if (Engine) LoadUserHook();
    // Each line has at least one character, and the kind scratch holds the line plus two more
    // entries.
    fCharactersToSaveonDisk = std::max(1, CharactersToSaveOnDisk(fConcSettings));
    ftemp_wchar_kinds.assign(static_cast<size_t>(fCharactersToSaveonDisk) + 2, 0);
    fSearchWordItems = SearchWords;
    fContextWordItems = ContextWords;
    fExclusionWordItems = ExclusionWords;
    fTagContextWordItems = TagContextWords;
    fSearchAndDoEngine = Engine;
    fOnUnicodeChange = [this](bool b) { UnicodeChange(b); };
    // The horizons become span numbers on the 0 .. 101 scale, with 50 at the centre, which
    // ComputeWordPositions and SearchWindow use.
    context_spans = CollocSpan(fConcSettings.context_horizons);
    colloc_spans = CollocSpan(fConcSettings.colloc_horizons);
    const uint32_t lcid = Holder->ReaderLink().TextSettings().language_info.lcid;
    if (Engine && fConcSettings.with_context) {
        fContextEngine = std::make_unique<TAdditionalSearchAndDoEngine>(false, true, lcid);
        fContextEngine->SetContext_exact_gap_required(fConcSettings.context_exact_gap_required);
    }
    if (Engine && fConcSettings.with_exclusion)
        fExclusionEngine = std::make_unique<TAdditionalSearchAndDoEngine>(false, true, lcid);
    // The edge engine searches the joined units and counts units for the edge between chunks; it
    // exists whenever a main engine does.
    if (Engine) fEdgeEngine = std::make_unique<TAdditionalSearchAndDoEngine>(false, true, lcid);
    // A text read at jump-to positions skips chunks: nothing is joined there.
    fHitsMayWait = FileDetails.basics.jump_to == nullptr || FileDetails.basics.jump_to->AssignedCount() == 0;
    // This runs after all engines exist, so each one gets the text's flags.
    if (Engine) UnicodeChange(fusing_Unicode);
}

TKwickerBufferProcessor::~TKwickerBufferProcessor() {
    // The hook library is closed only when LoadUserHook found the function, and the unit-end
    // procedures are removed only when this list is still the one being filled.
    if (fCanUserFilter) CloseLibraryFunction(Global_LibraryRecs[kDadezidanceHookRec]);
    if (KwickerListBeingFilled == &List()) RemoveKwickerUnitEndProcs();
}

TDadezidanceList& TKwickerBufferProcessor::List() const { return fHolder->DadezidanceList(); }

void TKwickerBufferProcessor::FreeLineString(TEntryString& s) {
    TDadezidanceList& list = List();
    // The arena's delete function for the list's current width frees the string, and the slot is
    // then nulled so it is not freed twice.
    EntryStringFunctions(list.OperatingInUnicode()).deletefunct(list.EntryStrings(), s);
    s = nullptr;
}

void TKwickerBufferProcessor::FreeLineStrings(TKwickerEntryRec& rec) {
    if (rec.conc_line) FreeLineString(rec.conc_line);
    // Both the line and its tag context are freed; null slots are skipped.
    if (rec.TagContext()) FreeLineString(rec.TagContextSlot());
}

void TKwickerBufferProcessor::LoadUserHook() {
    fCanUserFilter = false;
    fHook = nullptr;
    // fCanUserFilter becomes true only when the function is found in the user library.
    if (!GetUseUserFilter(tt_kwicker)) return;
    fHook = reinterpret_cast<THandleDadezidanceLine>(OpenUserLibraryFunction(
        Global_LibraryRecs[kDadezidanceHookRec], GetUserDLLFileName(), u"HandleDadezidanceLine"));
    if (fHook == nullptr) return;
    fCanUserFilter = true;
}

void TKwickerBufferProcessor::UnicodeChange(bool IsUnicode) {
    fusing_Unicode = IsUnicode;
    TDadezidanceList& list = List();
    // Only an 8-bit list meeting a UTF-16 text is converted, and then the holder converts as well;
    // a UTF-16 list never goes back to 8-bit.
    if (list.OperatingInUnicode() != IsUnicode && !list.OperatingInUnicode()) {
        list.ConvertToUnicode();
        if (IsUnicode) fHolder->ChangeAllToUnicode();
    }
    // A UTF-16 text is composed as it is read when it must have precomposed
    // characters: the engines compare composed words with it.
    for (TSearchAndDoEngine* e : std::initializer_list<TSearchAndDoEngine*>{fSearchAndDoEngine, fContextEngine.get(),
                                                                            fExclusionEngine.get(), fEdgeEngine.get()})
        if (e) {
            e->fBufferInUnicode = IsUnicode;
            e->fBufferComposed = IsUnicode && RequiringPrecomposedCharacters;
        }
}

bool TKwickerBufferProcessor::SetupTheBuffer() {
    // The base setup runs first so that the file size is known; a text that is too large is
    // refused even when that setup succeeded.
    const bool ok = TBufferProcessor::SetupTheBuffer();
    if (FileHandledInfo.Complete_File_size > kLargestDadezidanceText) {
        RefusalMessage = fFullFilename + u": too large for a dadezidance (4 GB or more)";
        if (keeping_log) AddToLogFile(RefusalMessage);
        return false;
    }
    // Per-text state is reset here: engine counts, hits, the counts carried between chunks, the
    // markers found and the first heading start.
    if (fSearchAndDoEngine) fSearchAndDoEngine->ClearChunkTextStats();
    if (fContextEngine) fContextEngine->ClearChunkTextStats();
    if (fExclusionEngine) fExclusionEngine->ClearChunkTextStats();
    if (fSearchWordItems) fSearchWordItems->ClearHits();
    fBeforeChunk = {};
    fMarkersFoundInText = {};
    fFirstHeadingStart = {};
    // Section starts are kept only when the tag handler has section or media tags;
    // ComputeTagContext reads them.
    Retaining_Section_Starts = fTagHandler != nullptr && (fTagHandler->HasSectionTags || fTagHandler->HasMediaTags);
    const textsett_rec32& ts = WH->TextSettings();
    Marking_IgnoreTags = ts.ignore_tags.PairUsed(0);
    fSkipPunctuation = static_cast<bool>(fConcSettings.skip_punctuation);
    Removing_IgnoreTags = false;
    Retaining_TagFileTags = false;
    Removing_Punctuation = false;
    return ok;
}

void TKwickerBufferProcessor::HandleTextStatsAtEndOfBuffer(int32_t ChunkNumber, int32_t ChunkCount) {
    if (keeping_log)
        AddToLogFile(u"End of buffer " + IntToStr(ChunkNumber) + u" of " + IntToStr(ChunkCount) +
                     u": hits so far = " + IntToStr(List().Count()));
}

void TKwickerBufferProcessor::DoWordCount(TSearchAndDoEngine* Sender, const TSearchStatsRec& stats) {
    // A search that ends before the text does leaves its last units open.
    const bool text_ends =
        !fHitsMayWait || (Sender != nullptr && Sender == fEdgeEngine.get() ? fJoinedEndsText : fChunkEndsText);
    // With waiting hits, a main-engine search ends its units only in the text's last chunk, and an
    // edge search only when the joined units reach the end of the text; otherwise the units stay
    // open for the next chunk to continue. Without waiting hits, every unit end is completed.
    const auto end = text_ends ? CompleteKwickerUnitEnd : LeaveKwickerUnitOpen;
    end(sentence_stats, stats.number[sentence_stats], stats.out_of[sentence_stats]);
    end(paragraph_stats, stats.number[paragraph_stats], stats.out_of[paragraph_stats]);
    end(section_stats, stats.number[section_stats], stats.out_of[section_stats]);
    end(heading_stats, stats.number[heading_stats], stats.out_of[heading_stats]);
}

void TKwickerBufferProcessor::StartChunkSearch(TSearchAndDoEngine& engine) const {
    // Without waiting hits, each chunk counts from zero. With them, the engine starts from the
    // counts at the chunk's start, including the heading flag, so numbering runs on across chunks.
    if (!fHitsMayWait) {
        engine.ClearChunkTextStats();
        return;
    }
    engine.ThisFileChunk_Stats = fBeforeChunk.stats;
    Global_in_heading = fBeforeChunk.in_heading;
}

namespace {

int32_t AddClamped(int32_t a, int32_t b) {
    // Adds in 64 bits and stops at INT32_MAX instead of wrapping.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{a} + b, INT32_MAX));
}

// The counts of a chunk alone, from those at its start and its end.
TSearchStatsRec CountsOfChunkAlone(const TSearchStatsRec& start, const TSearchStatsRec& end) {
    // A start number of 3 and an end number of 5 give 2 units of the chunk's own, keeping the
    // end's position. When no unit ended in the chunk, the position is the difference, for example
    // 25 - 10 = 15. Word counts are left as they are at the end.
    TSearchStatsRec own = end;
    for (int k = sentence_stats; k <= section_stats; ++k) {
        own.number[k] = end.number[k] - start.number[k];
        if (own.number[k] == 0) own.position[k] = end.position[k] - start.position[k];
        own.out_of[k] = own.position[k];
    }
    return own;
}

}  // namespace

bool TKwickerBufferProcessor::ProcessAChunkOfFile(int32_t FileNumber, int32_t, int32_t) {
    // In panic mode the read stops by returning false; every other path below returns true.
    if (panic_mode >= panic_stop_asap) {
        if (keeping_log) AddToLogFile(u"**** panic mode = " + IntToStr(panic_mode));
        return false;
    }
    // A negative file number with a known line means the one-line reader: the chunk is used only
    // to rebuild that line.
    if (FileNumber < 0 && fKnownKwickerEntryPtr) {
        RebuildKnownLine();
        return true;
    }
    if (!fSearchAndDoEngine || !fSearchWordItems) return true;
    TDadezidanceList& list = List();
    // Once memory has run out, the edge state is dropped, so no later chunk joins units or
    // rebuilds cut lines.
    if (list.memory_limit_reached) {
        fKeptUnits = 0;
        fPendingUnits = 0;
        fLinesCutAtEnd.clear();
        return true;
    }
    // Every line made in this chunk gets the holder's current count of source texts as its
    // filename number.
    fCurrent_filenum = fHolder->SourceTextCount();
    // The words counted in the text before this chunk; each hit's word number is added to this.
    fWordsBeforeChunk = GlobalOneFilesStats.number[word_stats];
    TSearchAndDoEngine& engine = *fSearchAndDoEngine;
    // The chunk's place, and each character's own source byte (not the
    // buffer's byte for a text decoded on reading, or after a mark), for the
    // percentages.
    const int32_t chunk_start = fTagHandler ? fTagHandler->FileBytePos
                                            : static_cast<int32_t>(std::min<int64_t>(ChunkSourceStart(), INT32_MAX));
    const int32_t chars = BufferDetails.ValidBufferCharacters;
    // The last chunk is the one whose end reaches the file's full size in source bytes.
    const bool last_chunk = SourceBytePosition(chars) >= FileHandledInfo.Complete_File_size;
    // Markers must be added before the engine is prepared, because the engine is given the array
    // of markers found.
    AddMarkersOfChunk(last_chunk);
    engine.SetArrayOfTagsFound(fMarkersFoundInText.counts);
    engine.PrepareForDadezidancing(
        fFullFilename, StartOfText, WChar_Kinds_Start(), fWCharKindsEnd,
        static_cast<int32_t>(std::min<int64_t>(FileHandledInfo.Complete_File_size, INT32_MAX)), chars,
        chunk_start, fSkipPunctuation,
        [this](TSearchAndDoEngine* s, const TSearchFound_Rec& h) { return DoSearchFound(s, h); },
        [this](TSearchAndDoEngine* s, const TSearchStatsRec& st) { DoWordCount(s, st); },
        [this](int32_t u) { return SourceBytePosition(u); });
    // A word that goes on over the chunk's start is the word before it.
    engine.fBufferDetailsStart = WChar_Kinds_Start() - 1;
    const int32_t chunkStart = list.Count();
    const int32_t words = fSearchWordItems->Count();
    // Many words share an index of the chunk's text and kinds (made in about
    // the time of a few words' searches), which building lines leaves as they
    // are unless tag markup is checked in them.
    constexpr int32_t kWordsSharingAnIndex = 16;
    // The flag lets the engine share one index across words. It is off for fewer than 16 words, or
    // when BuildLineIn checks tag markup in the chunk's text, which can change kinds.
    engine.fKindsStayUnchanged = words >= kWordsSharingAnIndex && !(fTagsWanted && fTagHandler);
    // The per-word tables grow to the word count; new entries start at -1000, so a word's first
    // hit is never too close.
    if (static_cast<int32_t>(list.sws_found_counter.size()) < words)
        list.sws_found_counter.resize(static_cast<size_t>(words), 0);
    if (static_cast<int32_t>(fLastLineWordNum.size()) < words) {
        fLastLineWordNum.resize(static_cast<size_t>(words), -1000);
        fRemovedCloseHits.resize(static_cast<size_t>(words), 0);
    }
    // fGapLinesFrom is set once, to the first line of the first chunk searched, and after that
    // only ForgetLinesBeforeGap moves it.
    if (fGapLinesFrom < 0) fGapLinesFrom = chunkStart;
    // Hits whose lines run on after the chunk's end wait for the next chunk;
    // the joined units take those whose lines they hold.
    fChunkEndsText = last_chunk;
    // reach is the number of units right of a line's midpoint: 101 units give half 50 and reach
    // 51. A hit at chars - reach or later waits for the next chunk. The edge pass resolves hits
    // before fEdgeResolveTo, which is 0 unless a chunk that is not the last is shorter than reach.
    const int32_t reach = fCharactersToSaveonDisk - fCharactersToSaveonDisk / 2;
    fPendingFrom = fHitsMayWait && !last_chunk ? std::max(0, chars - reach) : INT32_MAX;
    fEdgeResolveTo = last_chunk ? 0 : std::min(0, chars - reach);
    const int32_t wanted = fConcSettings.entries_wanted_per_sw;
    // Lines of this chunk waiting for its text go when the chunk fails.
    struct TTextKept {
        TKwickerBufferProcessor& p;
        int32_t first;
        bool kept = false;
        // If anything escapes before KeepTextOfLines has finished, this chunk's lines that would
        // point into its text are removed.
        ~TTextKept() {
            if (!kept) p.DropLinesWaitingForText(first);
        }
    } text_kept{*this, chunkStart};
    try {
        // Joining comes before any word search, so lines cut at the last chunk's end are rebuilt
        // and the edge engine is prepared with this chunk's head.
        JoinOverEdge();
        for (int32_t i = 0; i < words; ++i) {
            if (panic_mode != panic_no_panic || list.memory_limit_reached) break;
            const int32_t only = fSearchWordItems->process_one_specific_SW_number;
            // When one word is chosen, all other words are skipped.
            if (only >= 0 && only != i) continue;
            engine.current_search_number = i;
            MyYieldProcess();
            // The lines counted include those removed as too close, so removing them opens no room
            // for more lines of the word.
            if (LinesCountedOfWord(i) < wanted) {
                const int32_t wordStart = list.Count();
                // Each word's last hit word number carries over from the chunk before, so the gap
                // test works across the edge.
                last_hit_word_num = fLastLineWordNum[static_cast<size_t>(i)];
                // The joined units lie before the chunk's text, so searching them first keeps this
                // word's hits, and last_hit_word_num, in text order.
                SearchOverEdge(i);
                StartChunkSearch(engine);
                engine.SearchAndDo(fSearchWordItems->GetPtr(i), i);
                fLastLineWordNum[static_cast<size_t>(i)] = last_hit_word_num;
                // Only lines of word i are tested, against lines of earlier words; word 0 has no
                // earlier words.
                if (Checking_avoid_hits_within_X_chars && i > 0) RemoveCloseHits(chunkStart, wordStart, list.Count());
            }
            // Progress per word is shown only when there are more than ten words.
            if (words > 10 && GlobalProgress)
                GlobalProgress->ProgressShortMessageOutOf(fSearchWordItems->GetPtr(i)->typed_in_text, i, words);
        }
    } catch (const std::bad_alloc&) {
        // Memory refused mid-search ends it as the memory guard does: the
        // lines made keep their text (when that copy is refused too, the
        // chunk's lines go).
        list.memory_limit_reached = true;
    }
    // This runs after a refused allocation too, so the lines already made get their text.
    KeepTextOfLines(chunkStart);
    text_kept.kept = true;
    // Lines of earlier chunks that the waited lines make too close are removed. The number removed
    // shifts where this chunk's lines begin.
    const int32_t removed =
        Checking_avoid_hits_within_X_chars && words > 1 ? RemoveCloseHitsBeforeWaitedLines(chunkStart) : 0;
    const TUnitCounts at_end{engine.ThisFileChunk_Stats, Global_in_heading};
    // With waiting hits, the engine's counts run on from the chunk's start, so the chunk's own
    // counts are those at its end less those at its start.
    CopyAChunkTextStats(fHitsMayWait ? CountsOfChunkAlone(fBeforeChunk.stats, at_end.stats) : at_end.stats);
    KeepUnitsBeforeEdge(chunkStart - removed, at_end);
    if (fHitsMayWait) {
        // The carried counts keep the units but not the words, because word numbers come from
        // fWordsBeforeChunk.
        fBeforeChunk = at_end;
        fBeforeChunk.stats.number[word_stats] = 0;
        fBeforeChunk.stats.position[word_stats] = 0;
        fBeforeChunk.stats.out_of[word_stats] = 0;
    }
    fKwickerShowIndividualProgress(list.Count());
    return true;
}

namespace {

// The code of the end marker of unit kind k (sentence_stats .. section_stats).
int32_t EndMarkerOf(int32_t k) { return ts_end_of_sentence + 2 * (k - sentence_stats); }

// Counts of kind k where none of its units has ended and `words` words lie
// in the one open.
void OpenFirstUnit(TSearchStatsRec& stats, int32_t k, int32_t words) {
    // A negative word count becomes 0, and out_of is set to match the position.
    stats.number[k] = 0;
    stats.position[k] = std::max(words, 0);
    stats.out_of[k] = stats.position[k];
}

}  // namespace

void TKwickerBufferProcessor::AddMarkersOfChunk(bool last_chunk) {
    // Only with waiting hits can a kind's first end marker in the text fall in this chunk, which
    // means the units counted before it must be renumbered.
    const TTagsFoundArray& chunk = BufferDetails.Arr_OfTextMarkersFound;
    uint32_t first_ends = 0;
    if (fHitsMayWait) {
        // A kind is marked when the text so far has no end marker of that kind and this chunk has
        // one.
        for (int32_t k = sentence_stats; k <= section_stats; ++k)
            if (fMarkersFoundInText[EndMarkerOf(k)] == 0 && chunk[EndMarkerOf(k)] > 0) first_ends |= 1u << k;
        // A heading's words count from the first heading start on while no
        // heading end is found.
        if (!last_chunk && fMarkersFoundInText[ts_start_of_heading] == 0 && chunk[ts_start_of_heading] > 0 &&
            fMarkersFoundInText[ts_end_of_heading] == 0 && chunk[ts_end_of_heading] == 0)
            NoteFirstHeadingStart();
    }
    // The chunk's marker counts are added to the text's, capped at INT32_MAX.
    for (int32_t m = TTagsFoundArray::kFirst; m <= TTagsFoundArray::kLast; ++m)
        fMarkersFoundInText.Set(m, AddClamped(fMarkersFoundInText[m], chunk[m]));
    if (first_ends == 0) return;
    // Start markers ended units of these kinds in the chunks before: from
    // here on they are counted as in the text read whole, where before the
    // first end marker no unit of the kind has ended. So are the kept units
    // before the chunk, searched again with it.
    for (int32_t k = sentence_stats; k <= section_stats; ++k) {
        if (!(first_ends & (1u << k))) continue;
        // Where no unit of the kind has ended yet, the count is already the
        // whole text's, and the first unit's lines wait for its length.
        if (k != heading_stats && fBeforeChunk.stats.number[k] == 0 && fKeptStats.number[k] == 0) continue;
        // Numbers already given to lines for this kind restart. The counts carried before the
        // chunk, and those before the kept units, reopen a first unit that holds the words before
        // them.
        RestartKwickerUnitNumbers(static_cast<text_stats_type>(k));
        if (k != heading_stats) {
            OpenFirstUnit(fBeforeChunk.stats, k, fWordsBeforeChunk);
            OpenFirstUnit(fKeptStats, k, fWordsBeforeKept);
            continue;
        }
        // A heading's open unit counts words only from the first heading start. A start that lies
        // before the kept units also opens their heading count.
        const bool started = fFirstHeadingStart.byte >= 0;
        const bool started_before_kept =
            started && fKeptUnits > 0 && fFirstHeadingStart.byte < fKeptBytes.front();
        OpenFirstUnit(fBeforeChunk.stats, k, started ? fWordsBeforeChunk - fFirstHeadingStart.words : 0);
        OpenFirstUnit(fKeptStats, k, started_before_kept ? fWordsBeforeKept - fFirstHeadingStart.words : 0);
        fBeforeChunk.in_heading = started;
        fKeptInHeading = started_before_kept;
    }
}

void TKwickerBufferProcessor::NoteFirstHeadingStart() {
    // Finds the chunk's first heading-start marker; if there is none, nothing is noted.
    const int32_t chars = BufferDetails.ValidBufferCharacters;
    const uint16_t* kinds = WChar_Kinds_Start();
    int32_t u = 0;
    while (u < chars && !((kinds[u] & kKindMarker) && (kinds[u] & kKindMarkerCodeMask) == ts_start_of_heading)) ++u;
    if (u >= chars) return;
    TUnitCounts before;
    // The words before it are counted by a counting-only search of the chunk's units up to that
    // marker.
    CountUnits(StartOfText, WChar_Kinds_Start() - 1, u, before);
    // Its source byte and the text's word count up to it are kept for AddMarkersOfChunk.
    fFirstHeadingStart = {SourceBytePosition(u), AddClamped(fWordsBeforeChunk, before.stats.number[word_stats])};
}

void TKwickerBufferProcessor::RemoveCloseHits(int32_t chunkStart, int32_t wordStart, int32_t end) {
    TDadezidanceList& list = List();
    // Lines wordStart .. end - 1 belong to the current word; an empty range does nothing.
    if (wordStart >= end) return;
    fEarlierWordNums.clear();
    // Earlier chunks' lines of earlier search words near the edge.
    const TDadezidanceEntry* first = list.Line(wordStart);
    // The current word's number is read from its first line; lines of earlier chunks count only
    // when their word number is lower.
    const int32_t word = first ? first->fData.base.sw_number : 0;
    for (int32_t i = std::max(fGapLinesFrom, 0); i < chunkStart; ++i)
        if (TDadezidanceEntry* e = list.Line(i); e && e->fData.base.sw_number < word)
            fEarlierWordNums.push_back(e->fData.base.word_num);
    for (int32_t i = chunkStart; i < wordStart; ++i)
        if (TDadezidanceEntry* e = list.Line(i)) fEarlierWordNums.push_back(e->fData.base.word_num);
    if (fEarlierWordNums.empty()) return;
    // Sorted, so each test is one binary search.
    std::sort(fEarlierWordNums.begin(), fEarlierWordNums.end());
    int32_t first_removed = -1;
    // The walk goes backwards, so removing a line never shifts a line not yet tested.
    for (int32_t j = end - 1; j >= wordStart; --j) {
        TDadezidanceEntry* e = list.Line(j);
        if (!e) continue;
        const int64_t w = e->fData.base.word_num;
        // An earlier line at w - gap .. w.
        auto it = std::lower_bound(fEarlierWordNums.begin(), fEarlierWordNums.end(), w - allowed_last_word_gap);
        if (it == fEarlierWordNums.end() || *it > w) continue;
        RemoveCloseHit(j);
        first_removed = j;
    }
    // The list is told once, from the lowest index removed.
    if (first_removed >= 0) KwickerLinesRemoved(first_removed);
}

void TKwickerBufferProcessor::RemoveCloseHit(int32_t j) {
    TDadezidanceList& list = List();
    // The hit moves from the found count to the removed count, so LinesCountedOfWord does not
    // change.
    const int32_t sw = list.Line(j)->fData.base.sw_number;
    if (sw >= 0 && static_cast<size_t>(sw) < list.sws_found_counter.size())
        --list.sws_found_counter[static_cast<size_t>(sw)];
    if (sw >= 0 && static_cast<size_t>(sw) < fRemovedCloseHits.size()) ++fRemovedCloseHits[static_cast<size_t>(sw)];
    list.Remove(j);
}

int32_t TKwickerBufferProcessor::RemoveCloseHitsBeforeWaitedLines(int32_t chunkStart) {
    // This is the other direction: lines of earlier chunks were judged before this chunk's waited
    // lines existed.
    TDadezidanceList& list = List();
    const int32_t from = std::max(fGapLinesFrom, 0);
    if (from >= chunkStart) return 0;
    // The lines of hits that waited at the cut were made with this chunk and
    // lie before its first unit. A line of an earlier chunk was judged before
    // they were made; only such a hit in the same word can lie 0 .. gap
    // words before it.
    const int64_t chunk_byte = SourceBytePosition(0);
    fWaitedLines.clear();
    // A waited line is one made in this chunk whose source byte lies before the chunk's first
    // unit.
    for (int32_t i = chunkStart; i < list.Count(); ++i)
        if (const TDadezidanceEntry* e = list.Line(i); e && e->fData.base.byte_position < chunk_byte)
            fWaitedLines.push_back({e->fData.base.word_num, e->fData.base.sw_number});
    if (fWaitedLines.empty()) return 0;
    // Sorted by word number, then by search word.
    std::sort(fWaitedLines.begin(), fWaitedLines.end());
    int32_t removed = 0;
    int32_t first_removed = -1;
    for (int32_t j = chunkStart - 1; j >= from; --j) {
        const TDadezidanceEntry* e = list.Line(j);
        if (!e) continue;
        const int32_t w = e->fData.base.word_num;
        const int32_t sw = e->fData.base.sw_number;
        // A waited line of an earlier search word at w - gap .. w.
        bool close = false;
        // The pair with INT32_MIN finds the first waited line at word w - gap for any search word.
        // The walk stops past w, or at the first line found close.
        for (auto it = std::lower_bound(fWaitedLines.begin(), fWaitedLines.end(),
                                        std::pair{w - allowed_last_word_gap, INT32_MIN});
             it != fWaitedLines.end() && it->first <= w && !close; ++it)
            close = it->second < sw;
        // Only a waited line of a lower-numbered search word makes an earlier line too close.
        if (!close) continue;
        RemoveCloseHit(j);
        ++removed;
        first_removed = j;
    }
    if (first_removed >= 0) KwickerLinesRemoved(first_removed);
    // The count returned tells the caller how far this chunk's lines have moved down.
    return removed;
}

int32_t TKwickerBufferProcessor::LinesCountedOfWord(int32_t sn) const {
    const TDadezidanceList& list = List();
    const size_t k = static_cast<size_t>(sn);
    // A word number past the end of the tables counts as 0.
    const int32_t in_list = k < list.sws_found_counter.size() ? list.sws_found_counter[k] : 0;
    return in_list + (k < fRemovedCloseHits.size() ? fRemovedCloseHits[k] : 0);
}

void TKwickerBufferProcessor::ForgetLinesBeforeGap(int32_t least_word_to_come) {
    TDadezidanceList& list = List();
    // Lines whose word number is below the least word still to come, less the gap, cannot be too
    // close to any later hit; for example, 100 with gap 5 gives 95.
    const int64_t least = int64_t{least_word_to_come} - std::max(allowed_last_word_gap, 0);
    int32_t i = std::max(fGapLinesFrom, 0);
    // The walk stops at the first line at or above that number, and every line from there on stays
    // in the gap range.
    for (; i < list.Count(); ++i)
        if (const TDadezidanceEntry* e = list.Line(i); e && e->fData.base.word_num >= least) break;
    fGapLinesFrom = i;
}

bool TKwickerBufferProcessor::RoomForALine() {
    TDadezidanceList& list = List();
    // A fixed budget: the arena's bytes plus the fixed size of one more line, checked for every
    // line.
    if (KwickerLinesMemoryLimit > 0)
        return list.EntryStrings().BlockBytes() + (int64_t{list.Count()} + 1) * KwickerLineBytes() <=
               KwickerLinesMemoryLimit;
    // The run's lines since the last look, of this text or those before.
    if (list.Count() < list.lines_at_memory_look + kLinesBetweenMemoryChecks) return true;
    // The check point is kept on the list, so the count runs on across texts.
    list.lines_at_memory_look = list.Count();
    // The lines until the next look, made whole.
    const auto line_bytes = static_cast<uint64_t>(KwickerLineBytes() + 2 * int64_t{fCharactersToSaveonDisk});
    return SearchHasRoomForMoreLines(list.Count(), kLinesBetweenMemoryChecks * line_bytes);
}

bool TKwickerBufferProcessor::DoSearchFound(TSearchAndDoEngine* Sender, const TSearchFound_Rec& found) {
    // A hit of the joined units is placed in the chunk's units (before its
    // first when it lies in the kept ones) and counts the words from them.
    const TSearchFound_Rec* h = &found;
    TSearchFound_Rec joined_hit;
    // Edge-pass positions count from the first joined unit, and subtracting fKeptUnits turns them
    // into chunk positions. For example, 300 kept units and a hit at 280 give -20, which is 20
    // units before the chunk.
    int32_t words_before = fWordsBeforeChunk;
    if (fInEdgePass) {
        const int32_t at = found.hit_pos_in_wchar_kinds - fKeptUnits;
        // The edge pass takes only hits from -fPendingUnits up to fEdgeResolveTo; later hits are
        // found again in the chunk.
        if (at < -fPendingUnits || at >= fEdgeResolveTo) return false;
        joined_hit = found;
        joined_hit.hit_pos_in_wchar_kinds = at;
        joined_hit.hit_pos_in_characters = at;
        h = &joined_hit;
        // The edge engine started from fKeptStats, whose word count is already included in the
        // hit's count, so that count is taken off the words before the kept units.
        words_before = fWordsBeforeKept - fKeptStats.number[word_stats];
    } else if (found.hit_pos_in_wchar_kinds >= fPendingFrom) {
        return false;  // searched again with the next chunk
    }
    const TSearchFound_Rec& hit = *h;
    TDadezidanceList& list = List();
    // Once memory is short, the flag stays set and the engine is told it has found enough.
    if (list.memory_limit_reached || !RoomForALine()) {
        list.memory_limit_reached = true;
        if (Sender) Sender->FoundEnough();
        return false;
    }
    const int32_t wanted = fConcSettings.entries_wanted_per_sw;
    if (list.SearchWordLimitReached(wanted)) {
        list.sw_limit_reached = true;
        return false;
    }
    // Random selection keeps about one hit in fRandomRange.
    if (fRandomising && fRandomRange > 1 && fRandom(static_cast<uint32_t>(fRandomRange)) != 0) return false;

    TKwickerEntryRec rec;
    TKwickerEntryRecHeld& b = rec.base;
    b.extras = hit.count_stats;
    b.ExtraKwickerEntryDatNum = 2;
    b.byte_size_of_file = FileHandledInfo.Complete_File_size;
    // An edge hit's byte comes from the kept units' byte table, read at its joined position.
    const int64_t byte = fInEdgePass ? JoinedSourceByte(found.hit_pos_in_wchar_kinds)
                                     : SourceBytePosition(hit.hit_pos_in_wchar_kinds);
    // The byte is clamped into 0 .. kLargestDadezidanceText before it is narrowed to 32 bits.
    b.byte_position = static_cast<uint32_t>(std::clamp<int64_t>(byte, 0, kLargestDadezidanceText));
    b.percent_of_file = hit.percent_of_file;
    b.has_percent = true;
    // The line's lists are made when something goes into them.
    rec.lists_on_demand = true;
    // The kernel's count includes the hit's own word.
    b.word_num = words_before + hit.count_stats.number[word_stats];
    b.filename_num_original = fCurrent_filenum;
    b.hit_characters = hit.hit_characters;
    const int32_t sn = hit.search_number;
    const TSearch_word_format_rec* sw = fSearchWordItems ? fSearchWordItems->GetPtr(sn) : nullptr;
    try {
        // BuildLine fills the scratch line and ftemp_wchar_kinds, which ComputeWordPositions, the
        // tag steps and the string copies below all read.
        const TBuiltLine built =
            BuildLine(hit, fSearchWordItems ? fSearchWordItems->GetSpacesInSW(sn) : 0, sw != nullptr && sw->contains_a_tag);
        b.midpoint = Short(built.midpoint);
        // After this, hit_characters holds the number of hit units written in the line.
        KeepHitLength(built, hit.hit_characters, rec);
        b.conc_line_chars = fCharactersToSaveonDisk;
        b.sw_contains_a_tag = sw != nullptr && sw->contains_a_tag;
        ComputeWordPositions(built, hit.hit_characters, sw != nullptr && sw->contains_a_tag, rec);
        // The gap test needs nothing of the tests before it, so it runs first.
        if (Checking_avoid_hits_within_X_chars && last_hit_word_num >= 0 &&
            b.word_num - last_hit_word_num <= allowed_last_word_gap)
            return false;
        if (!PassesContextAndExclusion(built, sw, rec)) return false;
        // Tag positions are collected only when the line has tag units; otherwise the coloured
        // flag is cleared so that ComputeTagContext does not see an old value.
        if (AnyKindHas(ftemp_wchar_kinds.data(), built.length, kKindWordTag | kKindKeptTag)) {
            CollectTagPositions(built, rec.MakeTagPositions());
        } else {
            fColouredTagFound = false;
        }
        // An empty list is passed when the line has no tag positions.
        static const TTagPositionsList kNoTags;
        ComputeTagContext(built, b.byte_position,
                          rec.TagPositions() ? *rec.TagPositions() : kNoTags);
        StoreTagContext(rec);
        b.tag_context_distance_from_SW = fCurrent_tag_context_sw_nearness;
        // Only the low byte of the offset is stored.
        b.tag_context_sort_Ptrpos = static_cast<uint8_t>(fCurrent_tag_context_Ptrpos & 0xFF);
        // A line that may do so points into the chunk's kept text; otherwise the whole built line
        // is copied.
        if (MayKeepFromText(built))
            HoldLineUnits(built, rec);
        else
            rec.conc_line = NewLineString(built);
        if (fCanUserFilter && !PassesUserHook(rec)) {
            // A line the user hook turns down frees what it holds and is not added.
            FreeLineStrings(rec);
            return false;
        }
        // AddTheLine can still turn the line down when the word's limit is already met.
        return AddTheLine(rec, hit);
    } catch (const std::bad_alloc&) {
        FreeLineStrings(rec);
        throw;  // ends the search as the memory guard does
    } catch (...) {
        FreeLineStrings(rec);
        // Any other failure frees the line and is reported as a copy problem.
        throw Exception(u"search copy problem");
    }
}

bool TKwickerBufferProcessor::PassesUserHook(const TKwickerEntryRec& rec) {
    const TDadezidanceList& list = List();
    const bool unicode = list.OperatingInUnicode();
    try {
        // The hook gets the line, its midpoint, the hit length saturated to 16 bits, the byte
        // position, the locale and 0xFFFF for a UTF-16 list. A nonzero result keeps the line, and
        // a throw rejects it.
        return fHook(rec.conc_line, rec.base.midpoint, Short(rec.base.hit_characters), rec.base.byte_position,
                     list.fLCID, unicode ? 0xFFFF : 0, fFullFilename.c_str()) != 0;
    } catch (...) {
        return false;
    }
}

bool TKwickerBufferProcessor::AddTheLine(TKwickerEntryRec& rec, const TSearchFound_Rec& hit) {
    TDadezidanceList& list = List();
    TKwickerEntryRecHeld& b = rec.base;
    // This is set before the limit check, so a line turned down by the limit still moves the gap
    // test's reference point.
    last_hit_word_num = b.word_num;
    const int32_t sn = hit.search_number;
    if (sn >= 0 && static_cast<size_t>(sn) >= list.sws_found_counter.size())
        list.sws_found_counter.resize(static_cast<size_t>(sn) + 1, 0);
    // Close hits that were removed count toward the limit.
    if (sn >= 0 && LinesCountedOfWord(sn) >= fConcSettings.entries_wanted_per_sw) {
        FreeLineStrings(rec);
        list.sw_limit_reached = true;
        return false;
    }
    if (sn >= 0) ++list.sws_found_counter[static_cast<size_t>(sn)];
    // After a hit in a text read at jump-to positions, the line's counts are dropped, and the next
    // position becomes a unit offset (twice the character number for UTF-16). When no position is
    // left, the engine is told it has found enough.
    if (Global_LowestJumpTo > 0) {
        b.extras = TSearchStatsRec{};
        b.word_num = 0;
        const int32_t next = NextJumpToPosition(fThis_text_file);
        Global_LowestJumpTo = 0;
        if (next > 0) {
            const int64_t unit = BufferIsUnicode() ? 2 : 1;
            Global_LowestJumpTo = static_cast<int32_t>(
                std::min<int64_t>(CharacterAtSourceByte(next) * unit, INT32_MAX));
            if (fSearchAndDoEngine) fSearchAndDoEngine->fLowestJumpToChanged = true;
        } else if (fSearchAndDoEngine) {
            fSearchAndDoEngine->FoundEnough();
        }
    }
    b.sw_number = sn;
    b.textfile_date = fThis_text_file.basics.TextualDateAndTime;
    const TSearch_word_format_rec* sw = fSearchWordItems ? fSearchWordItems->GetPtr(sn) : nullptr;
    const TSortInfoRec centre = FixedSortPosition(b, span_Centre);
    // For an ambiguous search word, the line records where the centre span starts and ends.
    if (sw && sw->ambiguous) {
        b.sw_starts = Short(b.midpoint + centre.start_position);
        b.sw_finishes = Short(b.sw_starts + centre.coll_length);
    }
    MarkKwickerUnitEndsPending();
    if (rec.TagPositions()) {
        // The list notes tag data as soon as any line has tag positions.
        if (rec.TagPositions()->Count() > 0) list.fHasTagFileData = true;
        rec.TagPositions()->extrainfo.centre_sw_position = b.midpoint + centre.start_position;
    }
    // The record is moved into the new entry, so rec must not be used after this.
    const int32_t row = list.Add(TDadezidanceEntry::Create(&list, std::move(rec), list.OperatingInUnicode()));
    // The set column holds the search word only when there are several words or they are searched
    // one at a time.
    if (sw && (fSearchWordItems->Count() > 1 || DoingSWsOneAtATime))
        list.SetACategoryString(row, list.PredefinedSetColumnNumber(), sw->typed_in_text);
    return true;
}

// ---------------------------------------------------------------------------
// Building a line

TKwickerBufferProcessor::TBuiltLine TKwickerBufferProcessor::BuildLine(const TSearchFound_Rec& h, int32_t sw_spaces,
                                                                        bool sw_contains_a_tag) {
    // A hit within the chunk's first half line takes its left context from the joined units, which
    // start -fKeptUnits units before the chunk.
    if (fJoinedUnits > 0 && h.hit_pos_in_wchar_kinds < fCharactersToSaveonDisk / 2)
        return BuildLine(h, sw_spaces, sw_contains_a_tag, EdgeUnits(-fKeptUnits));
    return BuildLine(h, sw_spaces, sw_contains_a_tag, ChunkUnits());
}

TKwickerBufferProcessor::TBuiltLine TKwickerBufferProcessor::BuildLine(const TSearchFound_Rec& h, int32_t sw_spaces,
                                                                        bool sw_contains_a_tag, const TLineUnits& units) {
    // One unit more than the line, for its terminator.
    const size_t n = static_cast<size_t>(fCharactersToSaveonDisk) + 1;
    if (BufferIsUnicode()) {
        fLine16.resize(n);
        return BuildLineIn(fLine16.data(), h, sw_spaces, sw_contains_a_tag, units);
    }
    fLine8.resize(n);
    return BuildLineIn(fLine8.data(), h, sw_spaces, sw_contains_a_tag, units);
}

TKwickerBufferProcessor::TLineUnits TKwickerBufferProcessor::ChunkUnits() {
    // The chunk's units 0 .. ValidBufferCharacters, not reaching across the edge.
    return {StartOfText, WChar_Kinds_Start(), 0, BufferDetails.ValidBufferCharacters, false};
}

TKwickerBufferProcessor::TLineUnits TKwickerBufferProcessor::EdgeUnits(int32_t first_unit) {
    // Joined kinds keep the kind before their first unit at index 0, so the unit kinds start one
    // entry on; the units run from first_unit for fJoinedUnits units.
    return {fJoinedText.data(), fJoinedKinds.data() + 1, first_unit, first_unit + fJoinedUnits, true};
}

template <class Unit>
TKwickerBufferProcessor::TBuiltLine TKwickerBufferProcessor::BuildLineIn(Unit* line, const TSearchFound_Rec& h,
                                                                          int32_t sw_spaces, bool sw_contains_a_tag,
                                                                          const TLineUnits& units) {
    const int32_t chars = fCharactersToSaveonDisk;
    uint16_t* kinds = ftemp_wchar_kinds.data();
    const int32_t kinds_size = static_cast<int32_t>(ftemp_wchar_kinds.size());
    TBuiltLine out;
    out.across_edge = units.across_edge;
    int32_t half = chars / 2;
    const int32_t hit = h.hit_pos_in_wchar_kinds;
    // A line puts half its length left of the hit; where that starts before the units, the gap is
    // filled with blanks. For example, 101 units and a hit at 20 give pad 30 and half 20, so the
    // midpoint is still 50.
    int64_t start = static_cast<int64_t>(hit) - half;
    int32_t pad = 0;
    if (start < units.first) {
        pad = static_cast<int32_t>(units.first - start);
        std::fill_n(line, pad, Unit(' '));
        std::fill_n(kinds, pad, uint16_t(0));
        half -= pad;
        start = units.first;
    }
    // Never more than the line holds after its pad, nor beyond the units.
    int64_t n = std::min<int64_t>(chars - pad, units.end - start);
    out.length = pad;
    out.midpoint = pad + half;
    out.pad = pad;
    out.text_from = static_cast<int32_t>(start);
    out.text_units = static_cast<int32_t>(std::max<int64_t>(n, 0));
    out.hit_in_text = hit;
    // Zeros after what is copied, in the line and its kinds.
    const int32_t copied_end = pad + static_cast<int32_t>(std::max<int64_t>(n, 0));
    // Everything past the copied units, up to and including the line's terminator, is set to zero.
    std::fill(line + copied_end, line + chars + 1, Unit(0));
    std::fill(kinds + copied_end, kinds + kinds_size, uint16_t(0));
    // With nothing to copy, the line is only its pad.
    if (n <= 0) return out;
    Unit* text = static_cast<Unit*>(units.text) + (start - units.first);
    uint16_t* chunk_kinds = units.kinds + (start - units.first);
    // Tag markup is checked in the chunk's own text before copying, so the copy sees any kinds it
    // changed.
    if (fTagsWanted && fTagHandler)
        fTagHandler->CheckBufferForTagFileMarkup(ttho_keep, false, text, chunk_kinds, ftag_clearing_max,
                                                 static_cast<int32_t>(start), static_cast<int32_t>(n));
    std::copy_n(text, n, line + pad);
    std::copy_n(chunk_kinds, n, kinds + pad);
    const int32_t end = pad + static_cast<int32_t>(n);
    // hit_at is where the hit starts before compaction moves it.
    const int32_t hit_at = pad + half;
    const int32_t hit_end = hit_at + h.hit_characters;

    if (Marking_IgnoreTags && AnyKindHas(kinds + pad, end - pad, kKindWordTag)) {
        out.tags_marked = true;
        // Tags beginning inside the hit stay, and those touching it on its
        // left when the search word holds a tag; the others go, each run
        // leaving one blank, but an entity's rest goes whole.
        int32_t keep_from = hit_at;
        if (sw_contains_a_tag)
            while (keep_from > pad && (kinds[keep_from - 1] & kKindWordTag) && !(kinds[keep_from - 1] & kKindMarker))
                --keep_from;
        bool in_kept_run = false;
        bool leaves_blank = false;
        for (int32_t r = pad; r < end; ++r) {
            const uint16_t k = kinds[r];
            // Only a unit whose kind is exactly the word-tag kind counts as tag text here.
            const bool tag = (k & kKindWordTag) && !(k & kKindMarker) && k == kKindWordTag;
            if (!tag) {
                in_kept_run = false;
                continue;
            }
            const bool run_start = r == pad || kinds[r - 1] != kKindWordTag;
            if (run_start) {
                // A run is kept when it starts between keep_from and the hit's start, or inside
                // the hit.
                in_kept_run = (r >= keep_from && r <= hit_at) || (r >= hit_at && r < hit_end);
                leaves_blank = line[r] != Unit(kEntityRestUnit);
            }
            if (in_kept_run) {
                kinds[r] = kKindKeptTag;
            } else if (run_start && leaves_blank) {
                line[r] = Unit(' ');
                kinds[r] = kKindSpace;
            } else {
                // The other units of a dropped run become ^A, which compaction removes.
                line[r] = Unit(1);
            }
        }
    }

    // Compaction after the pad: ^A units go, ^X and ^Y become '>' and '<',
    // other control units become blanks and a blank after a blank goes.
    // Units above 32 are written unchanged, so between two units that need a
    // look the line is moved as a run.
    int32_t w = pad;
    // blanks_in_hit counts blanks written inside the hit whose kinds have any of bits 0x68,
    // dropped_in_hit counts hit units that are not written, and mid tracks where the hit's first
    // unit lands.
    int32_t blanks_in_hit = 0;
    int32_t mid = -1;
    int32_t dropped_in_hit = 0;
    using U = std::make_unsigned_t<Unit>;
    int32_t r = pad;
    while (r < end) {
        uint32_t c = static_cast<U>(line[r]);
        const uint16_t k = kinds[r];
        if (c == 0) break;
        if (r == hit_at) mid = w;
        const bool in_hit = r >= hit_at && r < hit_end;
        bool write = c != 1;
        if (c == 0x19) c = '<';
        else if (c == 0x18) c = '>';
        if (write && c <= 32) {
            if (in_hit && (k & 0x68)) ++blanks_in_hit;
            const bool after_space = w > 0 && line[w - 1] == Unit(' ');
            // A blank after a written blank is dropped unless its kind is above 0x8800.
            if (k <= 0x8800 && after_space) write = false;
            c = ' ';
        }
        if (write) {
            line[w] = static_cast<Unit>(c);
            kinds[w] = k;
            ++w;
        } else if (in_hit) {
            ++dropped_in_hit;
        }
        ++r;
        // The run up to the next unit below 32 or blank after a unit of 32 or
        // below (what was written before a unit above 32 is that unit).
        const int32_t q = NextUnitToCompact(line, r, end);
        // q == r means the next unit needs a look of its own.
        if (q == r) continue;
        if (hit_at >= r && hit_at < q) mid = w + (hit_at - r);
        for (int32_t x = std::max(r, hit_at); x < std::min(q, hit_end); ++x)
            if (line[x] == Unit(' ') && (kinds[x] & 0x68)) ++blanks_in_hit;
        if (w != r) {
            // Runs move left or stay where they are, so the overlapping moves use memmove.
            std::memmove(line + w, line + r, static_cast<size_t>(q - r) * sizeof(Unit));
            std::memmove(kinds + w, kinds + r, static_cast<size_t>(q - r) * sizeof(uint16_t));
        }
        w += q - r;
        r = q;
    }
    // If copying stopped before the hit, the midpoint is the last place written, but no further
    // than the hit's original place.
    if (mid < 0) mid = std::min(w, hit_at);
    // The hit's units written: those up to where the copying stopped.
    const int32_t hit_units = std::min(r, hit_end) - hit_at - dropped_in_hit;
    // Units freed by compaction become blanks with kind 0, so the line keeps its length and the
    // word walks stop at them.
    for (int32_t r = w; r < end; ++r) {
        line[r] = Unit(' ');
        kinds[r] = 0;
    }
    line[end] = Unit(0);
    out.length = end;
    out.midpoint = mid;
    out.hit_units = std::max(hit_units, 0);
    // The blanks counted in the hit, less the search word's own spaces; ComputeWordPositions
    // subtracts this from the hit's reach.
    out.spaces_diff = blanks_in_hit - sw_spaces;
    return out;
}

namespace {

// A string of the arena holding n units from `from`, and its closing zero.
template <class Unit>
TEntryString NewUnitsString(TEntryStringArena& arena, const Unit* from, int32_t n) {
    // Memory comes from the list's arena, and n units are written followed by a zero.
    auto* s = static_cast<Unit*>(arena.AllocateForOverwrite((static_cast<size_t>(n) + 1) * sizeof(Unit)));
    std::copy_n(from, n, s);
    s[n] = Unit(0);
    return s;
}

// Whether the n line units are the kept units of the chunk's text from `at`,
// all of them inside [first, end); scratch holds the kept units meanwhile.
template <class Unit>
bool SameAsKeptUnits(const Unit* line, int32_t n, const Unit* text, const uint16_t* kinds, int32_t at,
                     int32_t first, int32_t end, std::vector<uint8_t>& scratch) {
    // Fails when the units reach outside the text the line was copied from.
    if (at < first || n < 0 || at + n > end) return false;
    const size_t bytes = static_cast<size_t>(n) * sizeof(Unit);
    if (scratch.size() < bytes) scratch.resize(bytes);
    auto* kept = reinterpret_cast<Unit*>(scratch.data());
    // KeepUnits writes the kept form of the chunk's units; if that equals the line's units, the
    // held units can be read from the kept copy.
    KeepUnits(text + at, kinds + at, n, kept);
    return std::memcmp(kept, line, bytes) == 0;
}

}  // namespace

TEntryString TKwickerBufferProcessor::NewLineString(const TBuiltLine& b) {
    TDadezidanceList& list = List();
    const bool unicode = list.OperatingInUnicode();
    // When the widths match, the built line is copied whole.
    if (BufferIsUnicode() == unicode)
        return unicode ? NewUnitsString(list.EntryStrings(), fLine16.data(), b.length)
                       : NewUnitsString(list.EntryStrings(), fLine8.data(), b.length);
    // An 8-bit chunk in a UTF-16 list.
    const std::u16string wide = AnsiToString(
        std::string_view(reinterpret_cast<const char*>(fLine8.data()), static_cast<size_t>(b.length)),
        static_cast<UINT>(list.Codepage));
    return NewEntryStringFrom(list.EntryStrings(), unicode, wide, list.Codepage);
}

// A line is always copied when there is a user hook, tags were marked, the units cross the edge,
// tag markup is checked, the known line is being rebuilt, or lines must be made whole.
bool TKwickerBufferProcessor::MayKeepFromText(const TBuiltLine& b) const {
    if (KwickerLinesMadeWhole || fCanUserFilter || b.tags_marked || b.across_edge || (fTagsWanted && fTagHandler) ||
        fKnownKwickerEntryPtr)
        return false;
    // A line of UTF-16 text only ever goes into a UTF-16 list.
    return !BufferIsUnicode() || List().OperatingInUnicode();
}

void TKwickerBufferProcessor::HoldLineUnits(const TBuiltLine& b, TKwickerEntryRec& rec) {
    TDadezidanceList& list = List();
    const bool unicode = list.OperatingInUnicode();
    // Every unit the line's positions reach, with one on either side (a tag's
    // '<' before the search word, the end of a word at the line's end), its
    // hit and its context words.
    const int32_t mid = b.midpoint;
    // from and to cover the hit and the units of every span, each widened by one unit. For
    // example, midpoint 50, a hit of 5 units and a span at -8 of 4 units give 41 .. 55.
    int32_t from = mid;
    int32_t to = mid + std::max(rec.base.hit_characters, 0);
    const auto reach = [&](const TSortInfoRec& r) {
        if (r.coll_length <= 0) return;
        from = std::min(from, mid + r.start_position - 1);
        to = std::max(to, mid + r.start_position + r.coll_length + 1);
    };
    for (int32_t s = TFixedSortSpanRange_Low; s <= TFixedSortSpanRange_High; ++s)
        reach(FixedSortPosition(rec.base, s));
    for (const TSortInfoRecList* l :
         {rec.LeftCollocs(), rec.RightCollocs(), rec.ContextWords()})
        for (int32_t i = 0; l && i < l->Count(); ++i) reach(l->GetSortInfo(i));
    from = std::clamp(from, 0, b.length);
    to = std::clamp(to, from, b.length);
    TEntryStringArena& arena = list.EntryStrings();
    if (BufferIsUnicode() == unicode) {
        // Held units that are the chunk's kept units as they stand are read
        // from the kept run; the others are copied.
        const int32_t at = b.hit_in_text - (b.midpoint - from);
        const bool in_source =
            unicode ? SameAsKeptUnits(fLine16.data() + from, to - from, static_cast<const char16_t*>(StartOfText),
                                      WChar_Kinds_Start(), at, b.text_from, b.text_from + b.text_units, fKeptScratch)
                    : SameAsKeptUnits(fLine8.data() + from, to - from, static_cast<const uint8_t*>(StartOfText),
                                      WChar_Kinds_Start(), at, b.text_from, b.text_from + b.text_units, fKeptScratch);
        if (in_source) {
            rec.held_in_source = true;
            // Nothing is copied now; KeepTextOfLines later points the line into the shared kept
            // copy at this offset from source_from.
            rec.held_source_at = static_cast<int16_t>(at - b.text_from);
        } else {
            rec.conc_line = unicode ? NewUnitsString(arena, fLine16.data() + from, to - from)
                                    : NewUnitsString(arena, fLine8.data() + from, to - from);
        }
        // The full line length is kept, although only from .. to is held.
        rec.line_length = b.length;
    } else {
        // An 8-bit chunk in a UTF-16 list: the held units of the line as
        // NewLineString converts it.
        const std::u16string wide = AnsiToString(
            std::string_view(reinterpret_cast<const char*>(fLine8.data()), static_cast<size_t>(b.length)),
            static_cast<UINT>(list.Codepage));
        const int32_t size = static_cast<int32_t>(wide.size());
        // Conversion can change the length, so the range is clamped into the converted line.
        from = std::min(from, size);
        to = std::clamp(to, from, size);
        rec.conc_line = NewUnitsString(arena, wide.data() + from, to - from);
        rec.line_length = size;
        rec.line_decoding = kld_ansi;
        rec.line_code_page = static_cast<uint16_t>(list.Codepage);
    }
    rec.held_from = static_cast<int16_t>(from);
    rec.held_count = static_cast<int16_t>(to - from);
    // Every held line waits until KeepTextOfLines gives it a source, and DropLinesWaitingForText
    // removes lines still waiting; a line counts as waiting while line_source is this object's
    // address.
    rec.line_source = &kWaitingForText;
    // source_from is in chunk units until KeepTextOfLines rebases it.
    rec.source_from = b.text_from;
    rec.source_units = static_cast<int16_t>(b.text_units);
    rec.line_pad = static_cast<int16_t>(b.pad);
}

void TKwickerBufferProcessor::KeepTextOfLines(int32_t first) {
    TDadezidanceList& list = List();
    fLinesWaiting.clear();
    // Lines from first onward that wait for text are collected with their ranges in the chunk.
    for (int32_t i = std::max(first, 0); i < list.Count(); ++i) {
        TDadezidanceEntry* e = list.Line(i);
        if (!e || e->fData.line_source != &kWaitingForText) continue;
        TKwickerEntryRec& r = e->fData;
        fLinesWaiting.push_back({r.source_from, r.source_from + std::max<int32_t>(r.source_units, 0), &r});
    }
    if (fLinesWaiting.empty()) return;
    // Sorted by start, so overlapping ranges lie next to each other.
    std::sort(fLinesWaiting.begin(), fLinesWaiting.end(),
              [](const TLineWaiting& a, const TLineWaiting& b) { return a.from < b.from; });
    const bool wide = BufferIsUnicode();
    const uint16_t* kinds = WChar_Kinds_Start();
    TEntryStringArena& arena = list.EntryStrings();
    constexpr size_t kAlign = alignof(TKwickerLineSource);
    for (size_t k = 0; k < fLinesWaiting.size();) {
        // A run of lines whose texts overlap shares one copy.
        const int32_t from = fLinesWaiting[k].from;
        int32_t to = fLinesWaiting[k].to;
        size_t j = k + 1;
        // A range that starts at or before the run's end joins it. For example, lines over 100 ..
        // 200 and 150 .. 250 share one copy of 150 units, and the second line's source_from
        // becomes 50.
        for (; j < fLinesWaiting.size() && fLinesWaiting[j].from <= to; ++j) to = std::max(to, fLinesWaiting[j].to);
        const int32_t units = to - from;
        const auto* wide_text = wide ? static_cast<const char16_t*>(StartOfText) + from : nullptr;
        // UTF-16 text whose units are all below 256 is kept at one byte per unit.
        const bool narrow = wide && AllBelow256(wide_text, units);
        const TKwickerLineSource head{units, wide, narrow};
        // The header and the units come from the arena in one block, with kAlign - 1 spare bytes
        // so the header can be placed at an aligned address.
        auto* raw = static_cast<uint8_t*>(arena.AllocateForOverwrite(
            sizeof(TKwickerLineSource) + static_cast<size_t>(units) * head.UnitBytes() + kAlign - 1));
        auto* source = new (reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(raw) + kAlign - 1) & ~(kAlign - 1)))
            TKwickerLineSource{head};
        auto* bytes = const_cast<uint8_t*>(source->Bytes());
        if (narrow)
            KeepUnitsNarrow(wide_text, kinds + from, units, bytes);
        else if (wide)
            KeepUnits(wide_text, kinds + from, units, const_cast<char16_t*>(source->Wide()));
        else
            KeepUnits(static_cast<const uint8_t*>(StartOfText) + from, kinds + from, units, bytes);
        for (size_t m = k; m < j; ++m) {
            TKwickerEntryRec& r = *fLinesWaiting[m].rec;
            r.line_source = source;
            // Each line's source_from is rebased from chunk units to units of the copy.
            r.source_from -= from;
            if (r.held_in_source) {
                // The text of a line held in source now points into the copy's bytes at its held
                // offset.
                r.conc_line = bytes + static_cast<size_t>(r.source_from + r.held_source_at) * head.UnitBytes();
                r.held_narrow = narrow;
            }
        }
        k = j;
    }
    fLinesWaiting.clear();
}

void TKwickerBufferProcessor::DropLinesWaitingForText(int32_t first) {
    TDadezidanceList& list = List();
    int32_t first_removed = -1;
    // The walk goes backwards, so removals do not shift lines still to be visited. The found count
    // drops, but the removed count does not change.
    for (int32_t i = list.Count() - 1; i >= std::max(first, 0); --i) {
        TDadezidanceEntry* e = list.Line(i);
        if (!e || e->fData.line_source != &kWaitingForText) continue;
        const int32_t sw = e->fData.base.sw_number;
        if (sw >= 0 && static_cast<size_t>(sw) < list.sws_found_counter.size())
            --list.sws_found_counter[static_cast<size_t>(sw)];
        list.Remove(i);
        first_removed = i;
    }
    if (first_removed >= 0) KwickerLinesRemoved(first_removed);
}

// ---------------------------------------------------------------------------
// The edge between chunks

namespace {

// The unit-end procedures of the kernel and the heading flag held while
// units are searched only for their counts.
struct TUnitEndsHeld {
    // The four unit-end procedures and the heading flag are saved before ResetTextSectionProcs, so
    // a counting-only search ends no line's units; they are restored on leaving, including on a
    // throw.
    THandleTextSectionProc procs[4] = {HandleSentenceEndProc, HandleParagraphEndProc, HandleHeadingEndProc,
                                       HandleSectionEndProc};
    bool in_heading = Global_in_heading;
    TUnitEndsHeld() { ResetTextSectionProcs(); }
    ~TUnitEndsHeld() {
        HandleSentenceEndProc = procs[0];
        HandleParagraphEndProc = procs[1];
        HandleHeadingEndProc = procs[2];
        HandleSectionEndProc = procs[3];
        Global_in_heading = in_heading;
    }
};

}  // namespace

void TKwickerBufferProcessor::KeepUnitsBeforeEdge(int32_t first, const TUnitCounts& at_end) {
    // Cut lines are collected afresh for each chunk.
    fLinesCutAtEnd.clear();
    const int32_t valid = BufferDetails.ValidBufferCharacters;
    const int64_t ends_at = SourceBytePosition(valid);
    // The kept units joined to this chunk go on into the units kept now.
    const int32_t before = fJoinedUnits > 0 ? fKeptUnits : 0;
    const int32_t pending_before = fJoinedUnits > 0 ? fPendingUnits : 0;
    fPendingUnits = 0;
    if (valid <= 0 || ends_at >= FileHandledInfo.Complete_File_size) {  // the text's last chunk
        fKeptUnits = 0;
        return;
    }
    const int32_t chars = fCharactersToSaveonDisk;
    const int32_t half = chars / 2;
    const int32_t reach = chars - half;
    // Pending from the first hit whose line runs on after the chunk; the
    // units kept reach half a line before it, and one unit more for the
    // search's look back.
    int32_t from = valid - chars;
    if (fPendingFrom != INT32_MAX) {
        // The waiting stretch starts reach units before the end, but not before the earlier
        // waiting stretch. For example, valid 4000 and reach 51 give 3949 and 51 pending units,
        // and the kept units start at 3949 - 50 - 1 = 3898.
        const int32_t pending = std::max(valid - reach, -pending_before);
        fPendingUnits = valid - pending;
        from = pending - half - 1;
    }
    // The start is kept within the earlier kept units and the chunk, then moved back over units
    // whose word starts depend on what comes before them.
    from = KeptStartOutsideLookedThroughUnits(std::clamp(from, -before, valid), before);
    const int32_t kept = valid - from;
    const bool wide = BufferIsUnicode();
    const size_t unit = wide ? sizeof(char16_t) : 1;
    const int32_t old_units = std::max(-from, 0);  // from the units kept before
    // Kept units that begin in a chunk before this one are counted on from
    // the first of the units kept before, whose counts are known.
    TUnitCounts known{fKeptStats, fKeptInHeading};
    // Kept units that reach into the earlier kept units are counted from the first of those, whose
    // counts are in fKeptStats.
    if (old_units > 0 && fPendingUnits > 0)
        CountUnits(fKeptText.data(), fKeptKinds.data(), before - old_units, known);
    const int32_t new_units = kept - old_units;
    const uint16_t* kinds = WChar_Kinds_Start();
    // A char16_t buffer large enough for the kept units at either width, plus one.
    std::vector<char16_t> text(static_cast<size_t>(kept) * unit / sizeof(char16_t) + 1);
    auto* bytes = reinterpret_cast<uint8_t*>(text.data());
    std::vector<uint16_t> kept_kinds;
    kept_kinds.reserve(static_cast<size_t>(kept) + 3);
    std::vector<int64_t> sources;
    sources.reserve(static_cast<size_t>(kept));
    if (old_units > 0) {
        const int32_t at = before - old_units;
        std::memcpy(bytes, reinterpret_cast<const uint8_t*>(fKeptText.data()) + static_cast<size_t>(at) * unit,
                    static_cast<size_t>(old_units) * unit);
        // The kinds are laid out as the kind before the first unit, then one kind per unit, then
        // two zeros.
        kept_kinds.push_back(fKeptKinds[static_cast<size_t>(at)]);
        kept_kinds.insert(kept_kinds.end(), fKeptKinds.begin() + at + 1, fKeptKinds.begin() + before + 1);
        sources.assign(fKeptBytes.begin() + at, fKeptBytes.begin() + before);
    } else {
        // With from at 0 this reads kinds[-1], the kind before the chunk.
        kept_kinds.push_back(kinds[from - 1]);  // the kind before the chunk at its first unit
    }
    const int32_t chunk_from = valid - new_units;
    std::memcpy(bytes + static_cast<size_t>(old_units) * unit,
                static_cast<const uint8_t*>(StartOfText) + static_cast<size_t>(chunk_from) * unit,
                static_cast<size_t>(new_units) * unit);
    kept_kinds.insert(kept_kinds.end(), kinds + chunk_from, kinds + valid);
    kept_kinds.insert(kept_kinds.end(), 2, uint16_t{0});
    // Each kept unit's source byte is stored for JoinedSourceByte.
    for (int32_t u = chunk_from; u < valid; ++u) sources.push_back(SourceBytePosition(u));
    fKeptText.swap(text);
    fKeptKinds.swap(kept_kinds);
    fKeptBytes.swap(sources);
    fKeptUnits = kept;
    fKeptFirst = from;
    fKeptEndsAt = ends_at;
    fKeptUnicode = wide;
    // The words before the kept units, and the counts the search of the
    // joined units starts from: those of the text at the first kept unit.
    const TSearchStatsRec in_kept = StatsOfKeptUnits(at_end.in_heading);
    // StatsOfKeptUnits counts the kept units alone, starting from zero; the text's words less
    // theirs are the words before them.
    fWordsBeforeKept = GlobalOneFilesStats.number[word_stats] - in_kept.number[word_stats];
    // The counts at the start of the kept units are needed only when hits wait; the earlier counts
    // are passed when the kept units begin inside the earlier kept units.
    if (fPendingUnits > 0) CountsAtKeptStart(at_end, in_kept, old_units > 0 ? &known : nullptr);
    // Lines before the least word a later hit can have, less the gap, are no longer checked.
    if (Checking_avoid_hits_within_X_chars)
        ForgetLinesBeforeGap(fPendingUnits > 0 ? fWordsBeforeKept : GlobalOneFilesStats.number[word_stats]);
    // Waiting hits are searched again, so no line needs rebuilding; when hits cannot wait, lines
    // cut at the end are rebuilt with the next chunk.
    if (fPendingFrom != INT32_MAX) return;
    // The lines whose units run on after the chunk's last: a hit `reach`
    // units or fewer before the end.
    const int64_t from_byte = SourceBytePosition(std::max(valid - reach + 1, 0));
    TDadezidanceList& list = List();
    for (int32_t i = std::max(first, 0); i < list.Count(); ++i) {
        TDadezidanceEntry* e = list.Line(i);
        if (!e || e->fData.base.byte_position < from_byte) continue;
        const int64_t hit = CharacterAtSourceByte(e->fData.base.byte_position);
        // A hit fewer than reach units before the end has a line that runs past the chunk; for
        // example, valid 4000, reach 51 and a hit at 3960 give a cut line.
        if (hit < valid && hit + reach > valid) fLinesCutAtEnd.push_back({&e->fData, static_cast<int32_t>(hit)});
    }
}

int32_t TKwickerBufferProcessor::KeptStartOutsideLookedThroughUnits(int32_t from, int32_t before) const {
    // Whether a word starts at a unit after tag text taken out or format
    // characters, or after a found sentence end and the punctuation after
    // it, depends on what they follow, which the kind before the kept units
    // does not tell: the kept units take in such a run before them, up to a
    // line's units further back. The units kept before, and a chunk's first
    // unit, begin where the counts before them are known.
    const uint16_t* kinds = WChar_Kinds_Start();
    // The kind before unit u comes from the chunk for u > 0. For u <= 0 it comes from the earlier
    // kept kinds, where index before + u holds it, or otherwise from the kind before the chunk.
    const auto kind_before = [&](int32_t u) -> uint16_t {
        if (u > 0) return kinds[u - 1];
        return before > 0 ? fKeptKinds[static_cast<size_t>(before + u)] : kinds[-1];
    };
    const int32_t first = -before;
    // The walk goes back at most a line's units, and never before the earlier kept units.
    const int32_t lowest = std::max(first, from - fCharactersToSaveonDisk);
    int32_t u = from;
    while (u > lowest && StartAfterLooksBack(kind_before(u))) --u;
    // If the run goes on past the limit, the start is left where it was.
    return u > first && StartAfterLooksBack(kind_before(u)) ? from : u;
}

void TKwickerBufferProcessor::CountUnits(const void* text, uint16_t* kinds, int32_t units, TUnitCounts& counts) {
    TSearch_word_format_rec* rec = nullptr;
    // Any search word with text will do, because its search only drives the counts.
    for (int32_t i = 0; fSearchWordItems && i < fSearchWordItems->Count() && !rec; ++i)
        if (TSearch_word_format_rec* r = fSearchWordItems->GetPtr(i); r && !r->search_text.empty()) rec = r;
    // With no edge engine, no such word or no units, nothing is counted and the counts are left as
    // they are.
    if (!fEdgeEngine || !rec || units <= 0) return;
    TSearchAndDoEngine& e = *fEdgeEngine;
    TUnitEndsHeld held;
    TJumpToHeld jump;
    // The found callback accepts no hit and no word-count callback is given; only the engine's
    // running counts matter.
    PrepareEdgeEngine(text, kinds, units, [](TSearchAndDoEngine*, const TSearchFound_Rec&) { return false; }, nullptr,
                      {});
    e.ThisFileChunk_Stats = counts.stats;
    Global_in_heading = counts.in_heading;
    e.SearchAndDo(rec);
    // On return, counts holds the counts at the end of the units.
    counts = {e.ThisFileChunk_Stats, Global_in_heading};
}

TSearchStatsRec TKwickerBufferProcessor::StatsOfKeptUnits(bool in_heading) {
    TUnitCounts counts;
    counts.in_heading = in_heading;
    // Counting starts from zero with the given heading flag.
    CountUnits(fKeptText.data(), fKeptKinds.data(), fKeptUnits, counts);
    return counts.stats;
}

uint32_t TKwickerBufferProcessor::CountsBefore(int32_t to, uint32_t needed, TUnitCounts& counts) {
    const size_t unit = BufferIsUnicode() ? sizeof(char16_t) : 1;
    // Windows of units before `to`, each four times the last, until each
    // kind needed ends inside one.
    for (int64_t window = 512;; window *= 4) {
        const int32_t from = static_cast<int32_t>(std::max<int64_t>(to - window, 0));
        counts = from == 0 ? fBeforeChunk : TUnitCounts{};
        CountUnits(static_cast<const uint8_t*>(StartOfText) + static_cast<size_t>(from) * unit,
                   WChar_Kinds_Start() + from - 1, to - from, counts);
        if (from == 0) return ~uint32_t{0};
        uint32_t ended = 0;
        for (int k = sentence_stats; k <= section_stats; ++k)
            if (counts.stats.number[k] > 0) ended |= 1u << k;
        // A window in which every needed kind has ended gives exact positions for those kinds,
        // because a unit of each ended inside it.
        if ((needed & ~ended) == 0) return needed;
    }
}

void TKwickerBufferProcessor::CountsAtKeptStart(const TUnitCounts& at_end, const TSearchStatsRec& in_kept,
                                                const TUnitCounts* known) {
    // Counts that no unit end among the kept units resets are those at the
    // chunk's end less the kept units' own; the heading flag too when no
    // heading marker lies among them.
    fKeptStats = TSearchStatsRec{};
    // The words in the text before the kept units, never less than 0.
    fKeptStats.number[word_stats] = std::max(at_end.stats.number[word_stats] - in_kept.number[word_stats], 0);
    fKeptInHeading = at_end.in_heading;
    uint32_t needed = 0;
    for (int k = sentence_stats; k <= section_stats; ++k) {
        fKeptStats.number[k] = at_end.stats.number[k] - in_kept.number[k];
        fKeptStats.position[k] = at_end.stats.position[k] - in_kept.position[k];
        // A kind with a unit end among the kept units needs its position counted from before them.
        if (in_kept.number[k] > 0) needed |= 1u << k;
    }
    for (int32_t u = 1; u <= fKeptUnits; ++u) {
        const uint16_t code = fKeptKinds[static_cast<size_t>(u)] & kKindMarkerCodeMask;
        // A heading marker among the kept units means the heading flag must be counted too.
        if ((fKeptKinds[static_cast<size_t>(u)] & kKindMarker) && (code == ts_start_of_heading || code == ts_end_of_heading))
            needed |= 1u << heading_stats;
    }
    // With nothing to count and no earlier counts, the differences stand.
    if (needed == 0 && !known) return;
    TUnitCounts counted;
    uint32_t whole = ~uint32_t{0};
    // The earlier counts are exact for every kind.
    if (known)
        counted = *known;
    else
        whole = CountsBefore(fKeptFirst, needed, counted);
    for (int k = sentence_stats; k <= section_stats; ++k)
        if (whole & (1u << k)) fKeptStats.position[k] = counted.stats.position[k];
    if (whole & (1u << heading_stats)) fKeptInHeading = counted.in_heading;
}

void TKwickerBufferProcessor::PrepareEdgeEngine(const void* text, uint16_t* kinds, int32_t units,
                                                TSearchFoundEvent found, TWordCountEvent word_count,
                                                TFileByteOfUnit file_byte_of) {
    TSearchAndDoEngine& e = *fEdgeEngine;
    // The edge engine copies the main engine's locale and text flags each time it is prepared.
    e.SetLCID(fSearchAndDoEngine->fLCID);
    e.fBufferInUnicode = fSearchAndDoEngine->fBufferInUnicode;
    e.fBufferComposed = fSearchAndDoEngine->fBufferComposed;
    e.SetArrayOfTagsFound(fMarkersFoundInText.counts);
    // kinds[0] is the kind before the first unit, so the engine's unit kinds start at kinds + 1
    // and its details start at kinds.
    e.PrepareForDadezidancing(fFullFilename, text, kinds + 1, kinds + units + 2,
                              static_cast<int32_t>(std::min<int64_t>(FileHandledInfo.Complete_File_size, INT32_MAX)),
                              units, 0, fSkipPunctuation, std::move(found), std::move(word_count),
                              std::move(file_byte_of));
    e.fBufferDetailsStart = kinds;
}

int64_t TKwickerBufferProcessor::JoinedSourceByte(int32_t u) const {
    // Kept units give their own byte, and a negative position gives that of the first kept unit;
    // later units are the chunk's.
    if (u < fKeptUnits) return fKeptBytes[static_cast<size_t>(std::max(u, 0))];
    return SourceBytePosition(u - fKeptUnits);
}

void TKwickerBufferProcessor::JoinOverEdge() {
    fJoinedUnits = 0;
    fJoinedEndsText = false;
    std::vector<std::pair<TKwickerEntryRec*, int32_t>> cut;
    // The cut lines of the last chunk are taken here; they are rebuilt only if the join succeeds.
    cut.swap(fLinesCutAtEnd);
    const bool wide = BufferIsUnicode();
    // The kept units join only when there are some, they have this chunk's width, and they end
    // exactly where the chunk starts; otherwise nothing waits.
    if (fKeptUnits <= 0 || fKeptUnicode != wide || fKeptEndsAt != SourceBytePosition(0)) {
        fPendingUnits = 0;
        return;
    }
    // At most a line's units of the chunk are joined.
    const int32_t head = std::min(BufferDetails.ValidBufferCharacters, fCharactersToSaveonDisk);
    const int32_t total = fKeptUnits + head;
    const size_t unit = wide ? sizeof(char16_t) : 1;
    fJoinedText.resize(static_cast<size_t>(total) * unit / sizeof(char16_t) + 1);
    auto* joined = reinterpret_cast<uint8_t*>(fJoinedText.data());
    std::memcpy(joined, fKeptText.data(), static_cast<size_t>(fKeptUnits) * unit);
    std::memcpy(joined + static_cast<size_t>(fKeptUnits) * unit, StartOfText, static_cast<size_t>(head) * unit);
    fJoinedKinds.assign(fKeptKinds.begin(), fKeptKinds.begin() + fKeptUnits + 1);
    fJoinedKinds.insert(fJoinedKinds.end(), WChar_Kinds_Start(), WChar_Kinds_Start() + head);
    fJoinedKinds.insert(fJoinedKinds.end(), 2, uint16_t{0});
    fJoinedUnits = total;
    // The joined units end the text only when they hold the whole of the last chunk.
    fJoinedEndsText = fChunkEndsText && head == BufferDetails.ValidBufferCharacters;
    // Cut lines are rebuilt before the edge engine is prepared, because rebuilding reads only the
    // joined units.
    for (const auto& [rec, hit] : cut) MakeLineAgainOverEdge(*rec, hit);
    if (fPendingUnits <= 0 || !fEdgeEngine) return;
    PrepareEdgeEngine(
        fJoinedText.data(), fJoinedKinds.data(), total,
        [this](TSearchAndDoEngine* s, const TSearchFound_Rec& h) { return DoSearchFound(s, h); },
        [this](TSearchAndDoEngine* s, const TSearchStatsRec& st) { DoWordCount(s, st); },
        [this](int32_t u) { return JoinedSourceByte(u); });
}

void TKwickerBufferProcessor::SearchOverEdge(int32_t i) {
    // There is nothing to search when no units wait or the accepted stretch is empty.
    if (fJoinedUnits <= 0 || fPendingUnits <= 0 || !fEdgeEngine || -fPendingUnits >= fEdgeResolveTo) return;
    TSearchAndDoEngine& e = *fEdgeEngine;
    struct TEdgePass {
        bool& on;
        bool in_heading = Global_in_heading;
        explicit TEdgePass(bool& b) : on(b) { on = true; }
        ~TEdgePass() {
            on = false;
            Global_in_heading = in_heading;
        }
    } pass(fInEdgePass);
    // The search starts from the counts at the first kept unit.
    e.ThisFileChunk_Stats = fKeptStats;
    Global_in_heading = fKeptInHeading;
    e.SearchAndDo(fSearchWordItems->GetPtr(i), i);
}

void TKwickerBufferProcessor::KeepHitLength(const TBuiltLine& built, int32_t hit_characters, TKwickerEntryRec& rec) {
    rec.base.hit_characters = built.hit_units;
    // The hit's text units less those written; for example, 7 in the text and 5 written give 2.
    rec.hit_units_folded = Short(int64_t{hit_characters} - built.hit_units);
}

void TKwickerBufferProcessor::MakeLineAgainOverEdge(TKwickerEntryRec& rec, int32_t hit) {
    if (hit - fCharactersToSaveonDisk / 2 < fKeptFirst) return;  // its first units are not kept
    TSearchFound_Rec h;
    h.hit_pos_in_wchar_kinds = hit;
    h.hit_characters = rec.HitUnitsInText();
    const int32_t sn = rec.base.sw_number;
    const int32_t spaces =
        fSearchWordItems && sn >= 0 && sn < fSearchWordItems->Count() ? fSearchWordItems->GetSpacesInSW(sn) : 0;
    const bool sw_tag = rec.base.sw_contains_a_tag;
    const TBuiltLine built = BuildLine(h, spaces, sw_tag, EdgeUnits(fKeptFirst));
    TDadezidanceList& list = List();
    // The line's text is replaced by a full copy of the rebuilt line, after its source and word
    // spans are dropped.
    rec.FreeConcLine(list.EntryStrings(), list.OperatingInUnicode());
    rec.ForgetSource();
    if (rec.LeftCollocs()) rec.LeftCollocs()->Clear();
    if (rec.RightCollocs()) rec.RightCollocs()->Clear();
    ComputeWordPositions(built, h.hit_characters, sw_tag, rec);
    rec.conc_line = NewLineString(built);
    rec.base.midpoint = Short(built.midpoint);
    KeepHitLength(built, h.hit_characters, rec);
    if (rec.TagPositions()) rec.TagPositions()->Clear();
    // Tag positions stay cleared when the rebuilt line has no tag units.
    if (!AnyKindHas(ftemp_wchar_kinds.data(), built.length, kKindWordTag | kKindKeptTag)) return;
    TTagPositionsList& tags = rec.TagPositions() ? *rec.TagPositions() : rec.MakeTagPositions();
    CollectTagPositions(built, tags);
    if (tags.Count() > 0) list.fHasTagFileData = true;
    tags.extrainfo.centre_sw_position = rec.base.midpoint + FixedSortPosition(rec.base, span_Centre).start_position;
}

// ---------------------------------------------------------------------------
// Word positions

void TKwickerBufferProcessor::ComputeWordPositions(const TBuiltLine& bl, int32_t hit_characters,
                                                   bool sw_contains_a_tag, TKwickerEntryRec& rec) {
    // Fills spans 0 .. 101, with 50 as the centre. Each span's start is relative to the midpoint,
    // and its barrier is the strongest boundary after it, on its right.
    const uint16_t* kinds = ftemp_wchar_kinds.data();
    const int32_t len = bl.length;
    const int32_t mid = bl.midpoint;
    // The walk covers at least 45 .. 55, and as far as any context, exclusion or collocate
    // horizon, within 0 .. 101.
    int32_t leftmost = std::min({45, int32_t{context_spans.leftmost}, int32_t{KwickerExclusionSpans.leftmost},
                                 int32_t{colloc_spans.leftmost}});
    int32_t rightmost = std::max({55, int32_t{context_spans.rightmost}, int32_t{KwickerExclusionSpans.rightmost},
                                  int32_t{colloc_spans.rightmost}});
    leftmost = std::clamp(leftmost, 0, 50);
    rightmost = std::clamp(rightmost, 50, 101);
    auto& arr = fTempSortPositionsArray;
    for (int32_t s = 0; s < 102; ++s) {
        arr[static_cast<size_t>(s)] = TSortInfoRec{};
        // Spans that are not reached start at the line's end on the right and at its start on the
        // left, with no length.
        arr[static_cast<size_t>(s)].start_position = Short(s >= 50 ? len - mid : -mid);
    }
    // Leftwards.
    {
        int32_t i = mid;
        Tcollocates_stop_at_type barrier = coll_stop_none;
        for (int32_t s = 50; s >= leftmost; --s) {
            int32_t j = i;
            int32_t length = 0;
            int32_t tags = 0;
            // A word extends left over word units; tag units are counted separately and not in its
            // length.
            while (j >= 0 && j < len && IsWordKind(kinds[j])) {
                if (kinds[j] & kKindWordTag) ++tags;
                else ++length;
                --j;
            }
            TSortInfoRec& r = arr[static_cast<size_t>(s)];
            const bool centre_tag = s == 50 && sw_contains_a_tag && mid < len && (kinds[mid] & kKindWordTag);
            // The start skips the tag units at the word's left edge, except for a centre tag when
            // the search word holds one.
            r.start_position = Short(j + 1 - mid + (centre_tag ? 0 : tags));
            r.coll_length = Short(length);
            // A left span's barrier is the one found, in the step before, between it and the span
            // on its right.
            r.barrier = s == 50 ? coll_stop_none : barrier;
            if (s == leftmost || j < 0) break;
            barrier = coll_stop_none;
            while (j >= 0 && !IsWordKind(kinds[j])) {
                barrier = std::max(barrier, BarrierOf(kinds[j]));
                --j;
            }
            if (j < 0) break;
            i = j;
        }
    }
    // Rightwards.
    {
        // The centre span runs on over words up to the hit's end less extra blanks, so a hit of
        // several words is one span.
        const int32_t hit_limit = mid + hit_characters - bl.spaces_diff;
        int32_t s = 50;
        int32_t span_start = mid + arr[50].start_position;
        int32_t last_end = mid;
        int32_t j = mid;
        while (j < len) {
            while (j < len && IsWordKind(kinds[j])) ++j;
            last_end = j;
            Tcollocates_stop_at_type barrier = coll_stop_none;
            bool stop = false;
            while (j < len && !IsWordKind(kinds[j])) {
                // A zero kind means the line's end, where the blanks left by compaction begin.
                if (kinds[j] == 0) {
                    stop = true;
                    break;
                }
                barrier = std::max(barrier, BarrierOf(kinds[j]));
                ++j;
            }
            TSortInfoRec& cur = arr[static_cast<size_t>(s)];
            if (stop || j >= len) {
                cur.coll_length = Short(last_end - span_start);
                cur.barrier = barrier;
                break;
            }
            if (s == 50 && j < hit_limit) continue;  // still inside the hit
            cur.coll_length = Short(last_end - span_start);
            cur.barrier = barrier;
            // The walk ends one span past rightmost; that span gets its start but a length of 0.
            if (s == rightmost + 1 || s == 101) break;
            ++s;
            span_start = j;
            arr[static_cast<size_t>(s)].start_position = Short(j - mid);
            arr[static_cast<size_t>(s)].coll_length = 0;
            if (s > rightmost) break;
        }
        // A centre span left with a negative length takes the hit's length.
        if (arr[50].coll_length < 0) arr[50].coll_length = Short(hit_characters);
    }
    // Spans 45 .. 55 are stored in the record; spans further out go into the collocate lists,
    // nearest first, and those lists are made only when needed.
    for (int32_t s = 45; s <= 55; ++s) SetFixedSortPosition(rec.base, s, arr[static_cast<size_t>(s)]);
    if (leftmost < 45 && !rec.LeftCollocs()) rec.MakeLeftCollocs();
    for (int32_t s = 44; s >= leftmost; --s) rec.LeftCollocs()->AddSortInfo(arr[static_cast<size_t>(s)]);
    if (rightmost > 55 && !rec.RightCollocs()) rec.MakeRightCollocs();
    for (int32_t s = 56; s <= rightmost; ++s) rec.RightCollocs()->AddSortInfo(arr[static_cast<size_t>(s)]);
}

// ---------------------------------------------------------------------------
// Context and exclusion words

template <class SearchItems>
void TKwickerBufferProcessor::SearchWindow(const TBuiltLine& b, int32_t left, int32_t right, bool clean_tags,
                                           TSearchAndDoEngine& engine, TSearchFoundEvent found,
                                           SearchItems&& search, int32_t& centre) {
    const auto& arr = fTempSortPositionsArray;
    // The window is clamped to 0 .. 101, then cut on each side at the first barrier as strong as
    // the context stop-at setting.
    left = std::clamp(left, 0, 50);
    right = std::clamp(right, 50, 101);
    const Tcollocates_stop_at_type stop = fConcSettings.context_stop_at;
    if (stop != coll_stop_none) {
        // The centre's barrier is the one after it, so the left walk starts
        // at the first word before it.
        for (int32_t s = 49; s >= left; --s)
            if (arr[static_cast<size_t>(s)].barrier >= stop) {
                // For example, a strong barrier after span 47 makes the window start at span 48.
                left = s + 1;
                break;
            }
        for (int32_t s = 50; s <= right; ++s)
            if (arr[static_cast<size_t>(s)].barrier >= stop) {
                right = s;
                break;
            }
    }
    const int32_t mid = b.midpoint;
    const TSortInfoRec& l = arr[static_cast<size_t>(left)];
    const TSortInfoRec& r = arr[static_cast<size_t>(right)];
    const int32_t from = std::clamp(mid + int32_t{l.start_position}, 0, b.length);
    const int32_t to = std::clamp(mid + int32_t{r.start_position} + int32_t{r.coll_length}, from, b.length);
    // centre is the midpoint's offset within the window, which the context checks use.
    centre = mid - from;
    if (keeping_log && &engine != fExclusionEngine.get())
        AddToLogFile(Format(u"context %dL %dR", {left, right}));
    TJumpToHeld held;
    const textsett_rec32& ts = WH->TextSettings();
    const bool unicode = BufferIsUnicode();
    const auto run = [&](const void* text) {
        // found is moved into the engine, so run is called only once per window.
        engine.PrepareFirst(text, -1, -1, std::move(found), nullptr);
        engine.HandleAllowables(wide_allowables, ts.language_info.allow_middles_at_right,
                                ts.language_info.allow_middles_at_left);
        search();
    };
    // When words hold tags, the window is searched as a UTF-16 copy cleaned to tag on and off,
    // with a trailing blank; the engine's Unicode flag is restored afterwards, including on a
    // throw.
    if (clean_tags) {
        std::u16string wide = BuiltText(from, to - from);
        wide = CleanToTagOnOff(wide) + u" ";
        const bool was = engine.fBufferInUnicode;
        engine.fBufferInUnicode = true;
        try {
            run(wide.c_str());
        } catch (...) {
            engine.fBufferInUnicode = was;
            throw;
        }
        engine.fBufferInUnicode = was;
        return;
    }
    // A temporary terminator at the window's end.
    if (unicode) {
        // Otherwise the window is searched in place, with a zero placed after it and the original
        // unit restored afterwards, including on a throw.
        const char16_t keep = fLine16[static_cast<size_t>(to)];
        fLine16[static_cast<size_t>(to)] = 0;
        try {
            run(fLine16.data() + from);
        } catch (...) {
            fLine16[static_cast<size_t>(to)] = keep;
            throw;
        }
        fLine16[static_cast<size_t>(to)] = keep;
    } else {
        const uint8_t keep = fLine8[static_cast<size_t>(to)];
        fLine8[static_cast<size_t>(to)] = 0;
        try {
            run(fLine8.data() + from);
        } catch (...) {
            fLine8[static_cast<size_t>(to)] = keep;
            throw;
        }
        fLine8[static_cast<size_t>(to)] = keep;
    }
}

std::u16string TKwickerBufferProcessor::BuiltText(int32_t from, int32_t count) const {
    if (count <= 0) return {};
    if (BufferIsUnicode()) return std::u16string(fLine16.data() + from, static_cast<size_t>(count));
    // 8-bit line units are converted through the list's code page.
    return AnsiToString(std::string_view(reinterpret_cast<const char*>(fLine8.data()) + from,
                                         static_cast<size_t>(count)),
                        static_cast<UINT>(List().Codepage));
}

bool TKwickerBufferProcessor::PassesContextAndExclusion(const TBuiltLine& b, const TSearch_word_format_rec* sw,
                                                        TKwickerEntryRec& rec) {
    // A word with its own file-based context uses its own items and engine instead of the shared
    // ones.
    const bool own_context = sw != nullptr && sw->has_file_based_context_word && fSearchWordItems &&
                             fSearchWordItems->TempContextWords() && fSearchWordItems->TempEngine();
    const bool checkExclusion = fConcSettings.with_exclusion && fExclusionWordItems && fExclusionEngine;
    const bool checkContext = own_context || (fConcSettings.with_context && fContextWordItems &&
                                              fContextWordItems->Count() > 0 && fContextEngine);
    if (keeping_log)
        AddToLogFile(Format(u"context %s %s", {YesorNo(static_cast<bool>(fConcSettings.with_context)),
                                               YesorNo(checkContext)}));
    if (!checkExclusion && !checkContext) return true;
    fRequiring_all_context_words = false;
    fContextWordDetails.Clear();
    int32_t centre = 0;

    // Exclusion runs first, and any excluded word found rejects the line.
    if (checkExclusion) {
        fExclusionWordFound = false;
        TExclusionWordItems& items = *fExclusionWordItems;
        bool tags = false;
        // If any exclusion word holds a tag, the whole window is searched in cleaned form.
        for (int32_t i = 0; i < items.Count() && !tags; ++i) tags = items.GetPtr(i)->contains_a_tag;
        SearchWindow(
            b, KwickerExclusionSpans.leftmost, KwickerExclusionSpans.rightmost, tags, *fExclusionEngine,
            [this](TSearchAndDoEngine* e, const TSearchFound_Rec& h) { return DoExclusionWordFound(e, h); },
            [&] {
                for (int32_t i = 0; i < items.Count() && !fExclusionWordFound; ++i)
                    fExclusionEngine->SearchAndDo(items.GetPtr(i));
            },
            centre);
        if (fExclusionWordFound) return false;
    }
    if (!checkContext) return true;

    fEnoughContextWordsFound = false;
    fAContextWordFound = false;
    TContextWordItems* items = fContextWordItems;
    TSearchAndDoEngine* engine = fContextEngine.get();
    if (own_context) {
        items = fSearchWordItems->TempContextWords();
        engine = fSearchWordItems->TempEngine();
        items->Clear();
        TIntegerDynArray added;
        items->AddedSearchWords(sw->sw_context_needed, added);
        // The word's own engine is given the text's flags here.
        engine->fBufferInUnicode = fusing_Unicode;
        engine->fBufferComposed = fusing_Unicode && RequiringPrecomposedCharacters;
    } else {
        fRequiring_all_context_words = items->require_all_context_words;
    }
    fRequiringExactPosition = fContextWordItems && fContextWordItems->require_one_context_word_position;
    int32_t exact_span = -1;
    if (fRequiringExactPosition) {
        const int32_t gap = fContextEngine ? fContextEngine->context_exact_gap_required : 0;
        // The exact position is span 50 plus the gap, and it applies only for a nonzero gap that
        // keeps the span within 0 .. 101.
        exact_span = 50 + gap;
        fRequiringExactPosition = gap != 0 && exact_span >= 0 && exact_span <= 101;
    }
    const int32_t count = items->Count();
    SearchWindow(
        b, context_spans.leftmost, context_spans.rightmost, false, *engine,
        [this](TSearchAndDoEngine* e, const TSearchFound_Rec& h) { return DoContextWordFound(e, h); },
        [&] {
            // The sought position is that span's start in window units.
            if (fRequiringExactPosition && fContextWordItems)
                fContextWordItems->sought_context_word_pos =
                    fTempSortPositionsArray[static_cast<size_t>(exact_span)].start_position + centre;
            for (int32_t i = 0; i < count; ++i) {
                fAContextWordFound = false;
                if (!fEnoughContextWordsFound) {
                    engine->ClearChunkTextStats();
                    engine->SearchAndDo(items->GetPtr(i));
                }
                // When all words are required, a word not found ends the search, and reaching the
                // last word means all were found.
                if (fRequiring_all_context_words && !fAContextWordFound) break;
                if (fRequiring_all_context_words && i == count - 1) fEnoughContextWordsFound = true;
            }
            // Context word spans are recorded only for a line that passes.
            if (fEnoughContextWordsFound) RecordContextWords(*engine, centre, rec);
        },
        centre);
    fContextWordDetails.Clear();
    if (keeping_log)
        AddToLogFile((fEnoughContextWordsFound ? u"*** FOUND in " : u"not found in ") + BuiltText(0, b.length));
    // The line passes only when enough context words were found.
    return fEnoughContextWordsFound;
}

bool TKwickerBufferProcessor::DoContextWordFound(TSearchAndDoEngine* Sender, const TSearchFound_Rec& hit) {
    // With an exact position required, a hit more than one unit away from it does not count.
    if (fRequiringExactPosition && fContextWordItems &&
        std::abs(hit.hit_pos_in_characters - fContextWordItems->sought_context_word_pos) > 1)
        return false;
    fAContextWordFound = true;
    // When any one word will do, the first hit is enough and the engine stops.
    if (!fRequiring_all_context_words) {
        if (Sender) Sender->FoundEnough();
        fEnoughContextWordsFound = true;
    }
    // Every counted hit is kept for RecordContextWords.
    fContextWordDetails.Add(new TSearchFoundHolder(hit));
    return true;
}

bool TKwickerBufferProcessor::DoExclusionWordFound(TSearchAndDoEngine* Sender, const TSearchFound_Rec&) {
    // The first excluded word found stops the engine.
    if (Sender) Sender->FoundEnough();
    fExclusionWordFound = true;
    return true;
}

bool TKwickerBufferProcessor::DoTagContextWordFound(TSearchAndDoEngine* Sender, const TSearchFound_Rec&) {
    // The first tag context word found stops the engine and sets the flag.
    if (Sender) Sender->FoundEnough();
    fTagContextWordFound = true;
    return true;
}

void TKwickerBufferProcessor::RecordContextWords(TSearchAndDoEngine& engine, int32_t centre, TKwickerEntryRec& rec) {
    // Word ends (alpha or digit followed by anything else) in the engine's
    // kinds between the centre and each hit.
    const uint16_t* kinds = engine.fBufferDetails;
    const int32_t units = engine.fBuffer_Characters;
    const auto in_word = [&](int32_t i) {
        return i >= 0 && i < units && kinds && (kinds[i] & (kKindAlpha | kKindDigit)) != 0;
    };
    const auto word_ends = [&](int32_t from, int32_t to) {
        int32_t n = 0;
        for (int32_t i = std::max(from, 0); i < to && i < units; ++i)
            if (in_word(i) && !in_word(i + 1)) ++n;
        return n;
    };
    for (int32_t k = 0; k < fContextWordDetails.Count(); ++k) {
        const TSearchFound_Rec& h = fContextWordDetails.Holder(k)->fData;
        const int32_t at = h.hit_pos_in_characters;
        // For example, a hit at 12, the centre at 30 and two word ends between them give span 48.
        const int32_t span = at < centre ? 50 - word_ends(at, centre) : 50 + word_ends(centre, at);
        // A hit more than 50 words away gets no span.
        if (span < 0 || span > 101) continue;
        TSortInfoRec r = fTempSortPositionsArray[static_cast<size_t>(span)];
        // The span's record is used, with the hit's length in place of the span's.
        r.coll_length = Short(h.hit_characters);
        if (!rec.ContextWords()) rec.MakeContextWords();
        rec.ContextWords()->AddSortInfo(r);
    }
    fContextWordDetails.Clear();
}

// ---------------------------------------------------------------------------
// Tags of a line

void TKwickerBufferProcessor::CollectTagPositions(const TBuiltLine& b, TTagPositionsList& list) {
    // The flag is reset first, so it reflects only this line's tags.
    fColouredTagFound = false;
    const uint16_t* kinds = ftemp_wchar_kinds.data();
    const int32_t len = b.length;
    const int32_t tag_count = fTagHandler ? static_cast<int32_t>(fTagHandler->ArrayOfTagfileTags.size()) : 0;
    if (!AnyKindHas(kinds, len, kKindWordTag | kKindKeptTag)) return;
    TMyCanvasColourRecAndTypeface style;
    bool have_style = false;
    int32_t i = 0;
    while (i < len) {
        const uint16_t k = kinds[i];
        // Only word-tag and kept-tag units can start a tag.
        if (!(k & kKindWordTag) && k != kKindKeptTag) {
            ++i;
            continue;
        }
        int32_t code = -1;
        // A kept tag, or a word tag with a code, takes that code. A word-tag marker followed by
        // units of kind 0x8800 takes its code plus 0x800 and its run covers them; any other tag
        // unit is skipped.
        if (k == kKindKeptTag || ((k & kKindWordTag) && !(k & kKindMarker) && (k & kKindMarkerCodeMask) != 0))
            code = k & kKindMarkerCodeMask;
        else if ((k & kKindWordTag) && (k & kKindMarker) && i + 1 < len && kinds[i + 1] == 0x8800)
            code = (k & kKindMarkerCodeMask) + 0x800;
        if (code < 0) {
            ++i;
            continue;
        }
        int32_t j = i + 1;
        if (code >= 0x800)
            while (j < len && kinds[j] == 0x8800) ++j;
        else
            while (j < len && kinds[j] == k) ++j;
        TTagPositionRec r;
        r.used_length = Short(j - i);
        r.tag_position = Short(i);
        r.tag_number = Short(code);
        // Codes within the handler's tag array take that tag's colours and set fColouredTagFound;
        // other codes take the tag style's colours, fetched once per line.
        if (code >= 1 && code <= tag_count) {
            const TStoredTagRec& t = fTagHandler->ArrayOfTagfileTags[static_cast<size_t>(code - 1)].FromSwapFile;
            r.tag_colours = {t.foreground_colour, t.background_colour};
            fColouredTagFound = true;
        } else {
            if (!have_style) {
                GetWordHandlingColourRecAndTypeface(GetTMSOfficeStyle(), wh_tags, style);
                have_style = true;
            }
            r.tag_colours = {static_cast<int32_t>(style.colourset.colours[tct_text]),
                             static_cast<int32_t>(style.colourset.colours[tct_background])};
        }
        list.AddTagPosition(r);
        i = j;
    }
}

void TKwickerBufferProcessor::ComputeTagContext(const TBuiltLine& b, uint32_t byte_position,
                                                const TTagPositionsList& list) {
    fCurrent_tag_context_sw_nearness = 0;
    fCurrent_tag_context_Ptrpos = 0;
    fCurrent_tag_Context.clear();
    // The context is the last section start at or before the hit's byte, together with its
    // distance in bytes.
    if (fTagHandler && (fTagHandler->HasSectionTags || fTagHandler->HasMediaTags) && BufferDetails.SectionStarts) {
        const TSectionStartsList& starts = *BufferDetails.SectionStarts;
        for (int32_t i = starts.Count() - 1; i >= 0; --i) {
            const TSectionTagRec sec = starts.GetASection(i);
            if (sec.start_byte_position >= 0 && static_cast<uint32_t>(sec.start_byte_position) <= byte_position) {
                fCurrent_tag_context_sw_nearness = static_cast<int32_t>(byte_position - sec.start_byte_position);
                fCurrent_tag_Context = sec.w;
                break;
            }
        }
    }
    // Without a section context, a context is built from tags only when a tag-file tag was found.
    if (!fCurrent_tag_Context.empty() || !fColouredTagFound) return;
    const int32_t tag_count = static_cast<int32_t>(fTagHandler->ArrayOfTagfileTags.size());
    bool unique_met = false;
    // Tags at or left of the midpoint are read from right to left and put in front, so the context
    // reads in line order. Every on tag is included, but only the nearest unique tag, whose
    // distance to the midpoint is kept.
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
        const TTagPositionRec t = list.GetTagPosition(i);
        if (t.tag_number <= 0 || t.tag_position > b.midpoint || t.tag_number > tag_count) continue;
        const TTag_OnOffUnique kind =
            fTagHandler->ArrayOfTagfileTags[static_cast<size_t>(t.tag_number - 1)].FromSwapFile.tag_type;
        if (kind == unique_tag && !unique_met) {
            unique_met = true;
            fCurrent_tag_context_sw_nearness = b.midpoint - t.tag_position;
        } else if (kind != on_tag) {
            continue;
        }
        // The stored pointer is the context's length just before the last tag text was put in
        // front of it.
        fCurrent_tag_context_Ptrpos = static_cast<int32_t>(fCurrent_tag_Context.size());
        fCurrent_tag_Context = BuiltText(t.tag_position, t.used_length) + fCurrent_tag_Context;
    }
}

void TKwickerBufferProcessor::StoreTagContext(TKwickerEntryRec& rec) {
    // An empty context stores nothing.
    if (fCurrent_tag_Context.empty()) return;
    TDadezidanceList& list = List();
    rec.TagContextSlot() =
        NewEntryStringFrom(list.EntryStrings(), list.OperatingInUnicode(), fCurrent_tag_Context, list.Codepage);
}

// ---------------------------------------------------------------------------
// One-line mode

void TKwickerBufferProcessor::RebuildKnownLine() {
    TKwickerEntryRec& L = *fKnownKwickerEntryPtr;
    const int64_t unit = BufferIsUnicode() ? 2 : 1;
    // The known line's hit is placed at the known byte within this buffer.
    const int64_t at = CharacterAtSourceByte(KnownBytePosition);
    fKnownSearch = TSearchFound_Rec{};
    fKnownSearch.start_of_memory = fBuffer;
    fKnownSearch.start_of_text = static_cast<const uint8_t*>(StartOfText);
    fKnownSearch.where_hit_started = static_cast<const uint8_t*>(StartOfText) + at * unit;
    fKnownSearch.FileBytePos = fTagHandler ? fTagHandler->FileBytePos : 0;
    fKnownSearch.search_number = L.base.sw_number;
    fKnownSearch.hit_pos_in_wchar_kinds = static_cast<int32_t>(at);
    fKnownSearch.hit_characters = L.HitUnitsInText();
    // The line's stored word number is put back as the hit's count.
    fKnownSearch.count_stats.number[word_stats] = L.base.word_num;
    // The line's text and source are dropped and replaced by a full copy of the rebuilt line.
    L.FreeConcLine(List().EntryStrings(), List().OperatingInUnicode());
    L.ForgetSource();
    if (L.TagPositions()) L.TagPositions()->Clear();
    const int32_t sn = L.base.sw_number;
    const int32_t spaces = fSearchWordItems && sn >= 0 && sn < fSearchWordItems->Count()
                               ? fSearchWordItems->GetSpacesInSW(sn)
                               : 0;
    const TBuiltLine built = BuildLine(fKnownSearch, spaces, L.base.sw_contains_a_tag);
    L.conc_line = NewLineString(built);
    L.base.midpoint = Short(built.midpoint);
    CollectTagPositions(built, L.TagPositions() ? *L.TagPositions() : L.MakeTagPositions());
    // The tag context is worked out only when the line has none.
    if (!L.TagContext()) {
        ComputeTagContext(built, L.base.byte_position, *L.TagPositions());
        StoreTagContext(L);
    }
    L.base.conc_line_chars = fCharactersToSaveonDisk;
    // ReadOneKwickerLine reports success only when this has run.
    fKnownLineRebuilt = true;
}

bool ReadOneKwickerLine(TKwickerSearchHolder& holder, TSearchWordItems* search_words,
                        const TChosenFileDetailsFullRec& file, TTextTagHandler* tags, TDadezidanceEntry& line,
                        const TOneLineWindow& window) {
    // A processor with no engine, so it neither searches nor filters; its line length comes from
    // the window.
    TKwickerBufferProcessor p(&holder, false, {}, search_words, nullptr, nullptr, nullptr, nullptr,
                              lt_dadezidance_list, false, false, file, tags);
    p.fCanUserFilter = false;
    p.fCharactersToSaveonDisk = std::clamp(window.line_chars, 1, kMaxCharactersToSaveOnDisk);
    p.ftemp_wchar_kinds.assign(static_cast<size_t>(p.fCharactersToSaveonDisk) + 2, 0);
    if (!p.SetupTheBuffer()) return false;
    p.fKnownKwickerEntryPtr = &line.fData;
    p.fReadTheWholeFile = false;
    // Reading starts at the window's start position, with a spare buffer of at least 256.
    p.StartReadingFrom = window.start_reading_from;
    p.KnownBytePosition = window.known_byte_position;
    p.SpareBufferSize = std::max(window.spare_buffer_size, 256);
    // Success needs both the read and the rebuild of the known line.
    return p.ReadAndProcess(-1) && p.fKnownLineRebuilt;
}

}  // namespace cv
