#include "dadezidance/kwicker_base_processor.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal_progress.h"
#include "dadezidance/kwicker_base.h"
#include "dadezidance/kwicker_links.h"
#include "platform/vcl/Format.h"
#include "platform/win/CodePages.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/DLL_utils.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/search/bare_assemb3.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

namespace {

constexpr uint16_t kKindWordTag = 0x0800;
constexpr uint16_t kKindKeptTag = 0x0400;
constexpr uint16_t kKindDefined = 0x0200;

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
    return (k & kKindPunct) ? coll_stop_punctuation : coll_stop_none;
}

int16_t Short(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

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
    last_hit_word_num = -1000;
    DoingSWsOneAtATime = OneAtATime;
    GetConcSaveRec(fConcSettings);
    allowed_last_word_gap = fConcSettings.avoid_hits_within_X_words;
    Checking_avoid_hits_within_X_chars = allowed_last_word_gap >= 0;
    fThis_text_file = FileDetails;
    fKwickerShowIndividualProgress = OnProgress ? std::move(OnProgress) : [](int32_t) {};
    // The one-line reader (no engine) neither searches nor filters.
    if (Engine) InstallKwickerUnitEndProcs(&List());
    fRandomising = GetRandomising();
    fRandomRange = GetRandomRange();
    fRandom = [gen = std::mt19937(static_cast<uint32_t>(
                   std::chrono::steady_clock::now().time_since_epoch().count()))](uint32_t range) mutable {
        return static_cast<uint32_t>(gen() % range);
    };
    if (Engine) LoadUserHook();
    fCharactersToSaveonDisk = std::max(1, CharactersToSaveOnDisk(fConcSettings));
    ftemp_wchar_kinds.assign(static_cast<size_t>(fCharactersToSaveonDisk) + 2, 0);
    fSearchWordItems = SearchWords;
    fContextWordItems = ContextWords;
    fExclusionWordItems = ExclusionWords;
    fTagContextWordItems = TagContextWords;
    fSearchAndDoEngine = Engine;
    fOnUnicodeChange = [this](bool b) { UnicodeChange(b); };
    context_spans = CollocSpan(fConcSettings.context_horizons);
    colloc_spans = CollocSpan(fConcSettings.colloc_horizons);
    if (Engine) UnicodeChange(fusing_Unicode);
}

TKwickerBufferProcessor::~TKwickerBufferProcessor() {
    if (fCanUserFilter) CloseLibraryFunction(Global_LibraryRecs[kDadezidanceHookRec]);
    if (KwickerListBeingFilled == &List()) RemoveKwickerUnitEndProcs();
}

TDadezidanceList& TKwickerBufferProcessor::List() const { return fHolder->DadezidanceList(); }

void TKwickerBufferProcessor::FreeLineString(TEntryString& s) {
    TDadezidanceList& list = List();
    EntryStringFunctions(list.OperatingInUnicode()).deletefunct(list.EntryStrings(), s);
    s = nullptr;
}

void TKwickerBufferProcessor::LoadUserHook() {
    fCanUserFilter = false;
    fHook = nullptr;
    if (!GetUseUserFilter(tt_kwicker)) return;
    fHook = reinterpret_cast<THandleDadezidanceLine>(OpenUserLibraryFunction(
        Global_LibraryRecs[kDadezidanceHookRec], GetUserDLLFileName(), u"HandleDadezidanceLine"));
    if (fHook == nullptr) return;
    fCanUserFilter = true;
}

void TKwickerBufferProcessor::UnicodeChange(bool IsUnicode) {
    fusing_Unicode = IsUnicode;
    TDadezidanceList& list = List();
    if (list.OperatingInUnicode() != IsUnicode && !list.OperatingInUnicode()) {
        list.ConvertToUnicode();
        if (IsUnicode) fHolder->ChangeAllToUnicode();
    }
    if (fSearchAndDoEngine) fSearchAndDoEngine->fBufferInUnicode = IsUnicode;
}

bool TKwickerBufferProcessor::SetupTheBuffer() {
    const bool ok = TBufferProcessor::SetupTheBuffer();
    if (FileHandledInfo.Complete_File_size > kLargestDadezidanceText) {
        RefusalMessage = fFullFilename + u": too large for a dadezidance (4 GB or more)";
        if (keeping_log) AddToLogFile(RefusalMessage);
        return false;
    }
    if (fSearchAndDoEngine) fSearchAndDoEngine->ClearChunkTextStats();
    if (fSearchWordItems) fSearchWordItems->ClearHits();
    Retaining_Section_Starts = fTagHandler != nullptr && fTagHandler->HasSectionTags;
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

void TKwickerBufferProcessor::DoWordCount(TSearchAndDoEngine*, const TSearchStatsRec& stats) {
    CompleteKwickerUnitEnd(sentence_stats, stats.number[sentence_stats], stats.out_of[sentence_stats]);
    CompleteKwickerUnitEnd(paragraph_stats, stats.number[paragraph_stats], stats.out_of[paragraph_stats]);
    CompleteKwickerUnitEnd(section_stats, stats.number[section_stats], stats.out_of[section_stats]);
    CompleteKwickerUnitEnd(heading_stats, stats.number[heading_stats], stats.out_of[heading_stats]);
}

bool TKwickerBufferProcessor::ProcessAChunkOfFile(int32_t FileNumber, int32_t, int32_t) {
    if (panic_mode >= panic_stop_asap) {
        if (keeping_log) AddToLogFile(u"**** panic mode = " + IntToStr(panic_mode));
        return false;
    }
    if (FileNumber < 0 && fKnownKwickerEntryPtr) {
        RebuildKnownLine();
        return true;
    }
    if (!fSearchAndDoEngine || !fSearchWordItems) return true;
    TDadezidanceList& list = List();
    fCurrent_filenum = fHolder->SourceTextCount();
    fWordsBeforeChunk = GlobalOneFilesStats.number[word_stats];
    TSearchAndDoEngine& engine = *fSearchAndDoEngine;
    engine.SetArrayOfTagsFound(BufferDetails.Arr_OfTextMarkersFound.counts);
    engine.PrepareForDadezidancing(
        fFullFilename, StartOfText, WChar_Kinds_Start(), fWCharKindsEnd,
        static_cast<int32_t>(std::min<int64_t>(FileHandledInfo.Complete_File_size, INT32_MAX)),
        BufferDetails.ValidBufferCharacters, fTagHandler ? fTagHandler->FileBytePos : 0, fSkipPunctuation,
        [this](TSearchAndDoEngine* s, const TSearchFound_Rec& h) { return DoSearchFound(s, h); },
        [this](TSearchAndDoEngine* s, const TSearchStatsRec& st) { DoWordCount(s, st); });
    const int32_t chunkStart = list.Count();
    const int32_t words = fSearchWordItems->Count();
    if (static_cast<int32_t>(list.sws_found_counter.size()) < words)
        list.sws_found_counter.resize(static_cast<size_t>(words), 0);
    const int32_t wanted = fConcSettings.entries_wanted_per_sw;
    for (int32_t i = 0; i < words; ++i) {
        if (panic_mode != panic_no_panic) break;
        const int32_t only = fSearchWordItems->process_one_specific_SW_number;
        if (only >= 0 && only != i) continue;
        engine.current_search_number = i;
        MyYieldProcess();
        if (list.sws_found_counter[static_cast<size_t>(i)] < wanted) {
            const int32_t wordStart = list.Count();
            last_hit_word_num = -1000;
            engine.ClearChunkTextStats();
            engine.SearchAndDo(fSearchWordItems->GetPtr(i), i);
            if (Checking_avoid_hits_within_X_chars && i > 0) RemoveCloseHits(chunkStart, wordStart, list.Count());
        }
        if (words > 10 && GlobalProgress)
            GlobalProgress->ProgressShortMessageOutOf(fSearchWordItems->GetPtr(i)->typed_in_text, i, words);
    }
    CopyAChunkTextStats(engine.ThisFileChunk_Stats);
    fKwickerShowIndividualProgress(list.Count());
    return true;
}

void TKwickerBufferProcessor::RemoveCloseHits(int32_t chunkStart, int32_t wordStart, int32_t end) {
    TDadezidanceList& list = List();
    if (chunkStart >= wordStart || wordStart >= end) return;
    fEarlierWordNums.clear();
    for (int32_t i = chunkStart; i < wordStart; ++i)
        if (TDadezidanceEntry* e = list.Line(i)) fEarlierWordNums.push_back(e->fData.base.word_num);
    std::sort(fEarlierWordNums.begin(), fEarlierWordNums.end());
    int32_t first_removed = -1;
    for (int32_t j = end - 1; j >= wordStart; --j) {
        TDadezidanceEntry* e = list.Line(j);
        if (!e) continue;
        const int64_t w = e->fData.base.word_num;
        // An earlier line at w - gap .. w.
        auto it = std::lower_bound(fEarlierWordNums.begin(), fEarlierWordNums.end(), w - allowed_last_word_gap);
        if (it == fEarlierWordNums.end() || *it > w) continue;
        const int32_t sw = e->fData.base.sw_number;
        if (sw >= 0 && static_cast<size_t>(sw) < list.sws_found_counter.size())
            --list.sws_found_counter[static_cast<size_t>(sw)];
        list.Remove(j);
        first_removed = j;
    }
    if (first_removed >= 0) KwickerLinesRemoved(first_removed);
}

bool TKwickerBufferProcessor::DoSearchFound(TSearchAndDoEngine*, const TSearchFound_Rec& hit) {
    TDadezidanceList& list = List();
    const int32_t wanted = fConcSettings.entries_wanted_per_sw;
    if (list.SearchWordLimitReached(wanted)) {
        list.sw_limit_reached = true;
        return false;
    }
    if (fRandomising && fRandomRange > 1 && fRandom(static_cast<uint32_t>(fRandomRange)) != 0) return false;

    TKwickerEntryRec rec;
    TKwickerEntryRecBase& b = rec.base;
    b.extras = hit.count_stats;
    b.ExtraKwickerEntryDatNum = 2;
    b.byte_size_of_file = FileHandledInfo.Complete_File_size;
    b.byte_position = static_cast<uint32_t>(std::clamp<int64_t>(SourceBytePosition(hit.hit_pos_in_wchar_kinds), 0,
                                                                kLargestDadezidanceText));
    b.percent_of_file = hit.percent_of_file;
    b.has_percent = true;
    rec.other_context_words = std::make_unique<TSortInfoRecList>();
    rec.other_left_collocs = std::make_unique<TSortInfoRecList>();
    rec.other_right_collocs = std::make_unique<TSortInfoRecList>();
    rec.tag_positions_in_line = std::make_unique<TTagPositionsList>();
    b.word_num = fWordsBeforeChunk + hit.count_stats.number[word_stats] + 1;
    b.filename_num_original = fCurrent_filenum;
    b.hit_characters = hit.hit_characters;
    const int32_t sn = hit.search_number;
    const TSearch_word_format_rec* sw = fSearchWordItems ? fSearchWordItems->GetPtr(sn) : nullptr;
    try {
        const TBuiltLine built = BuildLine(hit, fSearchWordItems ? fSearchWordItems->GetSpacesInSW(sn) : 0);
        b.midpoint = Short(built.midpoint);
        b.conc_line_chars = fCharactersToSaveonDisk;
        b.sw_contains_a_tag = sw != nullptr && sw->contains_a_tag;
        ComputeWordPositions(built, hit.hit_characters, sw != nullptr && sw->contains_a_tag, rec);
        if (Checking_avoid_hits_within_X_chars && last_hit_word_num >= 0 &&
            b.word_num - last_hit_word_num <= allowed_last_word_gap)
            return false;
        rec.conc_line = NewLineString(built);
        if (fCanUserFilter && !PassesUserHook(rec)) {
            FreeLineString(rec.conc_line);
            return false;
        }
        return AddTheLine(rec, hit);
    } catch (...) {
        if (rec.conc_line) FreeLineString(rec.conc_line);
        throw Exception(u"search copy problem");
    }
}

bool TKwickerBufferProcessor::PassesUserHook(const TKwickerEntryRec& rec) {
    const TDadezidanceList& list = List();
    const bool unicode = list.OperatingInUnicode();
    try {
        return fHook(rec.conc_line, rec.base.midpoint, Short(rec.base.hit_characters), rec.base.byte_position,
                     list.fLCID, unicode ? 0xFFFF : 0, fFullFilename.c_str()) != 0;
    } catch (...) {
        return false;
    }
}

bool TKwickerBufferProcessor::AddTheLine(TKwickerEntryRec& rec, const TSearchFound_Rec& hit) {
    TDadezidanceList& list = List();
    TKwickerEntryRecBase& b = rec.base;
    last_hit_word_num = b.word_num;
    const int32_t sn = hit.search_number;
    if (sn >= 0 && static_cast<size_t>(sn) >= list.sws_found_counter.size())
        list.sws_found_counter.resize(static_cast<size_t>(sn) + 1, 0);
    if (sn >= 0 && list.sws_found_counter[static_cast<size_t>(sn)] >= fConcSettings.entries_wanted_per_sw) {
        FreeLineString(rec.conc_line);
        list.sw_limit_reached = true;
        return false;
    }
    if (sn >= 0) ++list.sws_found_counter[static_cast<size_t>(sn)];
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
    if (sw && sw->ambiguous) {
        b.sw_starts = Short(b.midpoint + centre.start_position);
        b.sw_finishes = Short(b.sw_starts + centre.coll_length);
    }
    MarkKwickerUnitEndsPending();
    if (rec.tag_positions_in_line->Count() > 0) list.fHasTagFileData = true;
    rec.tag_positions_in_line->extrainfo.centre_sw_position = b.midpoint + centre.start_position;
    const int32_t row = list.Add(TDadezidanceEntry::Create(&list, std::move(rec), list.OperatingInUnicode()));
    if (sw && (fSearchWordItems->Count() > 1 || DoingSWsOneAtATime))
        list.SetACategoryString(row, list.PredefinedSetColumnNumber(), sw->typed_in_text);
    return true;
}

// ---------------------------------------------------------------------------
// Building a line

TKwickerBufferProcessor::TBuiltLine TKwickerBufferProcessor::BuildLine(const TSearchFound_Rec& h, int32_t sw_spaces) {
    const size_t n = static_cast<size_t>(fCharactersToSaveonDisk) + 1;
    if (BufferIsUnicode()) {
        fLine16.resize(n);
        return BuildLineIn(fLine16.data(), h, sw_spaces);
    }
    fLine8.resize(n);
    return BuildLineIn(fLine8.data(), h, sw_spaces);
}

template <class Unit>
TKwickerBufferProcessor::TBuiltLine TKwickerBufferProcessor::BuildLineIn(Unit* line, const TSearchFound_Rec& h,
                                                                          int32_t sw_spaces) {
    const int32_t chars = fCharactersToSaveonDisk;
    std::fill_n(line, chars + 1, Unit(0));
    std::fill(ftemp_wchar_kinds.begin(), ftemp_wchar_kinds.end(), uint16_t(0));
    uint16_t* kinds = ftemp_wchar_kinds.data();
    TBuiltLine out;
    int32_t half = chars / 2;
    const int32_t hit = h.hit_pos_in_wchar_kinds;
    int64_t start = static_cast<int64_t>(hit) - half;
    int32_t pad = 0;
    if (start < 0) {
        pad = static_cast<int32_t>(-start);
        std::fill_n(line, pad, Unit(' '));
        half -= pad;
        start = 0;
    }
    // Never more than the line holds after its pad, nor beyond the chunk.
    int64_t n = std::min<int64_t>(chars - pad, BufferDetails.ValidBufferCharacters - start);
    out.length = pad;
    out.midpoint = pad + half;
    if (n <= 0) return out;
    const Unit* text = static_cast<const Unit*>(StartOfText) + start;
    const uint16_t* chunk_kinds = WChar_Kinds_Start() + start;
    std::copy_n(text, n, line + pad);
    std::copy_n(chunk_kinds, n, kinds + pad);
    const int32_t end = pad + static_cast<int32_t>(n);
    const int32_t hit_at = pad + half;
    const int32_t hit_end = hit_at + h.hit_characters;

    if (Marking_IgnoreTags) {
        // Tags touching the hit on its left and tags beginning inside it stay.
        int32_t keep_from = hit_at;
        while (keep_from > pad && (kinds[keep_from - 1] & kKindWordTag) && !(kinds[keep_from - 1] & kKindMarker))
            --keep_from;
        bool in_kept_run = false;
        for (int32_t r = pad; r < end; ++r) {
            const uint16_t k = kinds[r];
            const bool tag = (k & kKindWordTag) && !(k & kKindMarker) && k == kKindWordTag;
            if (!tag) {
                in_kept_run = false;
                continue;
            }
            const bool run_start = r == pad || kinds[r - 1] != kKindWordTag;
            if (run_start) in_kept_run = (r >= keep_from && r <= hit_at) || (r >= hit_at && r < hit_end);
            if (in_kept_run)
                kinds[r] = kKindKeptTag;
            else
                line[r] = Unit(1);
        }
    }

    // Compaction after the pad.
    int32_t w = pad;
    int32_t blanks_in_hit = 0;
    int32_t mid = -1;
    for (int32_t r = pad; r < end; ++r) {
        uint32_t c = static_cast<uint32_t>(static_cast<std::make_unsigned_t<Unit>>(line[r]));
        const uint16_t k = kinds[r];
        if (c == 0) break;
        if (r == hit_at) mid = w;
        const bool in_hit = r >= hit_at && r < hit_end;
        if (c == 1) continue;
        if (c == 0x19) c = '<';
        else if (c == 0x18) c = '>';
        if (c <= 32) {
            if (in_hit && (k & 0x68)) ++blanks_in_hit;
            const bool after_space = w > 0 && line[w - 1] == Unit(' ');
            if (k <= 0x8800 && after_space) continue;
            c = ' ';
        }
        line[w] = static_cast<Unit>(c);
        kinds[w] = k;
        ++w;
    }
    if (mid < 0) mid = std::min(w, hit_at);
    for (int32_t r = w; r < end; ++r) {
        line[r] = Unit(' ');
        kinds[r] = 0;
    }
    line[end] = Unit(0);
    out.length = end;
    out.midpoint = mid;
    out.spaces_diff = blanks_in_hit - sw_spaces;
    return out;
}

TEntryString TKwickerBufferProcessor::NewLineString(const TBuiltLine& b) {
    TDadezidanceList& list = List();
    const bool unicode = list.OperatingInUnicode();
    const TEntryStringFunctions& f = EntryStringFunctions(unicode);
    if (BufferIsUnicode() == unicode) {
        TEntryString s = f.AllocFunct(list.EntryStrings(), fCharactersToSaveonDisk + 1);
        if (unicode)
            std::copy_n(fLine16.data(), b.length, static_cast<char16_t*>(s));
        else
            std::copy_n(fLine8.data(), b.length, static_cast<uint8_t*>(s));
        return s;
    }
    // An 8-bit chunk in a UTF-16 list.
    const std::u16string wide = AnsiToString(
        std::string_view(reinterpret_cast<const char*>(fLine8.data()), static_cast<size_t>(b.length)),
        static_cast<UINT>(list.Codepage));
    return NewEntryStringFrom(list.EntryStrings(), unicode, wide, list.Codepage);
}

// ---------------------------------------------------------------------------
// Word positions

void TKwickerBufferProcessor::ComputeWordPositions(const TBuiltLine& bl, int32_t hit_characters,
                                                   bool sw_contains_a_tag, TKwickerEntryRec& rec) {
    const uint16_t* kinds = ftemp_wchar_kinds.data();
    const int32_t len = bl.length;
    const int32_t mid = bl.midpoint;
    int32_t leftmost = std::min({45, int32_t{context_spans.leftmost}, int32_t{colloc_spans.leftmost}});
    int32_t rightmost = std::max({55, int32_t{context_spans.rightmost}, int32_t{colloc_spans.rightmost}});
    leftmost = std::clamp(leftmost, 0, 50);
    rightmost = std::clamp(rightmost, 50, 101);
    auto& arr = fTempSortPositionsArray;
    for (int32_t s = 0; s < 102; ++s) {
        arr[static_cast<size_t>(s)] = TSortInfoRec{};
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
            while (j >= 0 && j < len && IsWordKind(kinds[j])) {
                if (kinds[j] & kKindWordTag) ++tags;
                else ++length;
                --j;
            }
            TSortInfoRec& r = arr[static_cast<size_t>(s)];
            const bool centre_tag = s == 50 && sw_contains_a_tag && mid < len && (kinds[mid] & kKindWordTag);
            r.start_position = Short(j + 1 - mid + (centre_tag ? 0 : tags));
            r.coll_length = Short(length);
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
            if (s == rightmost + 1 || s == 101) break;
            ++s;
            span_start = j;
            arr[static_cast<size_t>(s)].start_position = Short(j - mid);
            arr[static_cast<size_t>(s)].coll_length = 0;
            if (s > rightmost) break;
        }
        if (arr[50].coll_length < 0) arr[50].coll_length = Short(hit_characters);
    }
    for (int32_t s = 45; s <= 55; ++s) SetFixedSortPosition(rec.base, s, arr[static_cast<size_t>(s)]);
    for (int32_t s = 44; s >= leftmost; --s) rec.other_left_collocs->AddSortInfo(arr[static_cast<size_t>(s)]);
    for (int32_t s = 56; s <= rightmost; ++s) rec.other_right_collocs->AddSortInfo(arr[static_cast<size_t>(s)]);
}

// ---------------------------------------------------------------------------
// One-line mode

void TKwickerBufferProcessor::RebuildKnownLine() {
    TKwickerEntryRec& L = *fKnownKwickerEntryPtr;
    const int64_t unit = BufferIsUnicode() ? 2 : 1;
    const int64_t at = CharacterAtSourceByte(KnownBytePosition);
    fKnownSearch = TSearchFound_Rec{};
    fKnownSearch.start_of_memory = fBuffer;
    fKnownSearch.start_of_text = static_cast<const uint8_t*>(StartOfText);
    fKnownSearch.where_hit_started = static_cast<const uint8_t*>(StartOfText) + at * unit;
    fKnownSearch.FileBytePos = fTagHandler ? fTagHandler->FileBytePos : 0;
    fKnownSearch.search_number = L.base.sw_number;
    fKnownSearch.hit_pos_in_wchar_kinds = static_cast<int32_t>(at);
    fKnownSearch.hit_characters = L.base.hit_characters;
    fKnownSearch.count_stats.number[word_stats] = L.base.word_num;
    FreeLineString(L.conc_line);
    if (L.tag_positions_in_line) L.tag_positions_in_line->Clear();
    const int32_t sn = L.base.sw_number;
    const int32_t spaces = fSearchWordItems && sn >= 0 && sn < fSearchWordItems->Count()
                               ? fSearchWordItems->GetSpacesInSW(sn)
                               : 0;
    const TBuiltLine built = BuildLine(fKnownSearch, spaces);
    L.conc_line = NewLineString(built);
    L.base.midpoint = Short(built.midpoint);
    L.base.conc_line_chars = fCharactersToSaveonDisk;
    fKnownLineRebuilt = true;
}

bool ReadOneKwickerLine(TKwickerSearchHolder& holder, TSearchWordItems* search_words,
                        const TChosenFileDetailsFullRec& file, TTextTagHandler* tags, TDadezidanceEntry& line,
                        const TOneLineWindow& window) {
    TKwickerBufferProcessor p(&holder, false, {}, search_words, nullptr, nullptr, nullptr, nullptr,
                              lt_dadezidance_list, false, false, file, tags);
    p.fCanUserFilter = false;
    p.fCharactersToSaveonDisk = std::clamp(window.line_chars, 1, kMaxCharactersToSaveOnDisk);
    p.ftemp_wchar_kinds.assign(static_cast<size_t>(p.fCharactersToSaveonDisk) + 2, 0);
    if (!p.SetupTheBuffer()) return false;
    p.fKnownKwickerEntryPtr = &line.fData;
    p.fReadTheWholeFile = false;
    p.StartReadingFrom = window.start_reading_from;
    p.KnownBytePosition = window.known_byte_position;
    p.SpareBufferSize = std::max(window.spare_buffer_size, 256);
    return p.ReadAndProcess(-1) && p.fKnownLineRebuilt;
}

}  // namespace cv
