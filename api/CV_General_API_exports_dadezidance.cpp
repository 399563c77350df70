// The dadezidance and collocate exports: compute a dadezidance of the search
// words over the dadezidancer's texts, hand its lines and collocates to the
// host row by row, count, save and free it; the collocates of every word of a
// saved word list; and the hits report (CV_General_API_hits_report).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "api/CV_General_API_hits_report.h"
#include "api/CV_General_API_holders.h"
#include "api/CV_General_API_non_export_stuff.h"
#include "api/CV_General_API_save.h"
#include "api/CV_General_API_types.h"
#include "api/api_boundary.h"
#include "api/cv7_api.h"
#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal.h"
#include "dadezidance/collocates_whole_wordlist.h"
#include "dadezidance/kwicker_base_holder.h"
#include "dadezidance/kwicker_line_source.h"
#include "dadezidance/kwicker_memory.h"
#include "platform/vcl/Format.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "runtime/identity/my_types.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv {
namespace {

template <class Row>
void ZeroRow(Row* row) {
    if (row != nullptr) std::memset(row, 0, sizeof(Row));
}

constexpr int32_t kRowPositions = static_cast<int32_t>(std::size(TAPICollocateEntryRec{}.freqs));

// The first of the span positions a collocate row carries: all of them when
// they fit, else the row's worth centred on the search word, moved inwards
// where one side of the span is shorter than half a row.
int32_t FirstRowPosition(const TCollocateList& list, int32_t positions) {
    if (positions <= kRowPositions) return 0;
    const int32_t centre = span_Centre - list.CollocateSettings.setting_of_spans.leftmost;
    return std::clamp(centre - kRowPositions / 2, 0, positions - kRowPositions);
}

// A span wider than a row: the host is told which positions the rows carry.
void NoteCollocateRowsNarrower(const TCollocateList& list) {
    const int32_t positions = list.SpanWidth();
    if (list.Count() == 0 || positions <= kRowPositions) return;
    const int32_t leftmost = list.CollocateSettings.setting_of_spans.leftmost;
    const int32_t first = leftmost + FirstRowPosition(list, positions);
    const auto name = [](int32_t position) -> std::u16string {
        if (position == span_Centre) return u"Centre";
        return position < span_Centre ? u"L" + IntToStr(span_Centre - position)
                                       : u"R" + IntToStr(position - span_Centre);
    };
    PostNoticeToShell(u"collocates: the horizons reach " + name(leftmost) + u" to " +
                      name(list.CollocateSettings.setting_of_spans.rightmost) + u", " + IntToStr(positions) +
                      u" positions; a collocate row carries " + IntToStr(kRowPositions) + u", " + name(first) +
                      u" to " + name(first + kRowPositions - 1) + u" (a saved dadezidance keeps them all)");
}

bool ComputeTheDadezidance() {
    current_tool_var = tt_kwicker;
    TCVFileDetails* files = CurrentFilesToProcess();
    if (files == nullptr || files->FileCount() == 0) return false;
    if (!FreeDadezidanceHolder()) return false;
    // The holder's stop-list flag reads the list, and its exclusion window
    // the exclusion test, as the holder is made.
    LoadWantedLists(kStopListOnly);
    const TContextAndExclusionOfTheWords words_given;
    if (!CreateDadezidanceHolder()) return false;
    RefreshTags(APIKwickerTextTagHandler.get(), APITagsToTranslate.get());
    T_WholeKwickerHolder& holder = *APIDadezidanceHolder.get();
    int32_t converted = 0;
    bool ok = false;
    try {
        ok = holder.MakeDadezidance(*files, *APISearchWords(), {}, {}, APIContextWords(), APIExclusionWords(),
                                    APITagContextWords(), 0, converted, lt_dadezidance_list, 0, false);
    } catch (...) {
        FreeDadezidanceHolder();
        throw;
    }
    // A stop at any point (the sort included) leaves no result.
    if (!ok || panic_mode != panic_no_panic) {
        if (panic_mode != panic_no_panic) PostFailureToShell(u"stopped: no dadezidance made");
        FreeDadezidanceHolder();
        return false;
    }
    APIExchangeRec.collocate_count = holder.fCollocateList->Count();
    APIExchangeRec.dadezidance_count = holder.fDadezidanceList->Count();
    // The memory guard ended the search: the lines made are the result, and
    // the host is told that they are not all.
    const int32_t lines = holder.fDadezidanceList->Count();
    if (holder.fDadezidanceList->memory_limit_reached)
        PostMemoryShortToShell(NotEnoughMemoryToRun(u"Dadezidance") + u": " + IntToStr(lines) +
                               u" lines kept, the rest not made");
    // So was each step after the search that memory refused: the lines stay,
    // the step is left out.
    for (int32_t k = 0; k < kKwickerSteps; ++k)
        if (holder.ShortOfMemory(static_cast<TKwickerStep>(k)))
            PostMemoryShortToShell(KwickerStepShortOfMemoryNotice(static_cast<TKwickerStep>(k), lines));
    NoteCollocateRowsNarrower(*holder.fCollocateList);
    NoteChosenTextsAndPostDone(*files);
    return true;
}

constexpr int32_t kLineRoom = sizeof(TAPI_tenthousandwidechar) / sizeof(char16_t);

// The line's characters: at most the row's room less its NUL, never ending
// on the first half of a surrogate pair; the characters before the NUL.
int32_t CopyLineText(const std::u16string& text, TAPI_tenthousandwidechar& dest) {
    size_t n = std::min(text.size(), static_cast<size_t>(kLineRoom - 1));
    if (n < text.size() && n > 0 && (text[n - 1] & 0xFC00) == 0xD800) --n;
    std::memcpy(dest, text.data(), n * sizeof(char16_t));
    dest[n] = u'\0';
    return static_cast<int32_t>(n);
}

// The line's text into the row whose fields are filled. A line longer than
// the row keeps its hit, centred, with as much of each context as the row
// holds (a context the line ends sooner leaves its room to the other); the
// row's midpoint is then that of the text it carries (the sort positions
// count from it), and a sort position that reaches outside that text is zero.
int32_t LineAroundTheHit(const std::u16string& text, TAPIKwickerEntryRec& row) {
    constexpr int32_t kRoom = kLineRoom - 1;
    const auto length = static_cast<int32_t>(text.size());
    if (length <= kRoom) return CopyLineText(text, row.conc_line);
    const int32_t hit = std::clamp(row.midpoint, 0, length);
    const int32_t hit_length = std::clamp(row.hit_characters, 0, std::min(kRoom, length - hit));
    int32_t from = std::clamp(hit - (kRoom - hit_length) / 2, 0, length - kRoom);
    int32_t to = from + kRoom;
    // Never half of a surrogate pair at either end.
    if (from > 0 && (text[static_cast<size_t>(from)] & 0xFC00) == 0xDC00) ++from;
    if (to < length && (text[static_cast<size_t>(to) - 1] & 0xFC00) == 0xD800) --to;
    const int32_t n = to - from;
    std::memcpy(row.conc_line, text.data() + from, static_cast<size_t>(n) * sizeof(char16_t));
    row.conc_line[n] = u'\0';
    row.midpoint -= from;
    for (TAPISortInfoRec& s : row.sort_positions) {
        const int64_t start = int64_t{row.midpoint} + s.start_position;
        if (s.length != 0 && (start < 0 || start + s.length > n)) s = TAPISortInfoRec{};
    }
    return n;
}

// The line's fields and text into a row whose bytes before the text are
// zero; the characters of the text (the bytes after its NUL are untouched).
// Rows are mostly asked for in order: the line kLinesAhead on is fetched
// into the cache, and the kept text of the one half as far (whose line an
// earlier call fetched).
void PrefetchFollowingLines(const TDadezidanceList& list, int32_t index) {
    constexpr size_t kCacheLine = 64;
    constexpr int32_t kLinesAhead = 4;
    if (index + kLinesAhead < list.Count())
        if (const auto* after = reinterpret_cast<const char*>(list.Line(index + kLinesAhead)))
            for (size_t at = 0; at < sizeof(TDadezidanceEntry); at += kCacheLine) __builtin_prefetch(after + at);
    const int32_t nearer = index + kLinesAhead / 2;
    if (nearer >= list.Count() || list.Line(nearer) == nullptr) return;
    const TKwickerEntryRec& next = list.Line(nearer)->fData;
    if (!next.MadeFromKeptText()) return;
    const size_t unit = next.line_source->UnitBytes();
    const char* from = reinterpret_cast<const char*>(next.line_source + 1) + static_cast<size_t>(next.source_from) * unit;
    const size_t bytes = static_cast<size_t>(std::max<int32_t>(next.source_units, 0)) * unit;
    for (size_t at = 0; at < bytes; at += kCacheLine) __builtin_prefetch(from + at);
}

int32_t FillLine(TDadezidanceList& list, int32_t index, TAPIKwickerEntryRec& row) {
    TKwickerEntryRecHeld b;
    list.DadezidData(index, false, b);
    row.hit_characters = b.hit_characters;
    row.byte_position = static_cast<int32_t>(b.byte_position);
    row.word_num = b.word_num;
    row.midpoint = b.midpoint;
    row.left_tag_distance = b.tag_context_distance_from_SW;
    row.filename_num_original = b.filename_num_original;
    row.sw_number = b.sw_number;
    row.tag_context_sortpos = b.tag_context_sort_Ptrpos;
    row.percent_of_file = static_cast<int32_t>(std::nearbyint(b.percent_of_file));
    row.has_percent = ApiWordBool(static_cast<bool>(b.has_percent));
    for (int32_t k = 0; k < 11; ++k) {
        const TSortInfoRec s = FixedSortPosition(b, TFixedSortSpanRange_Low + k);
        row.sort_positions[k].start_position = s.start_position;
        row.sort_positions[k].length = s.coll_length;
        row.sort_positions[k].barrier = static_cast<uint8_t>(s.barrier);
    }
    const TSearchStatsRec extras = b.extras;
    for (int32_t k = 0; k < 5; ++k) {
        row.extras.number[k] = extras.number[k];
        row.extras.position[k] = extras.position[k];
        row.extras.out_of[k] = extras.out_of[k];
    }
    TDadezidanceEntry& line = *list.Line(index);
    PrefetchFollowingLines(list, index);
    // A line made from kept text is made straight into the row, unless the
    // row may have cut it.
    if (line.fData.MadeFromKeptText()) {
        const int32_t n = WholeLineInto(line.fData, list.Codepage, row.conc_line, kLineRoom);
        if (n < kLineRoom - 2) return n;
    }
    return LineAroundTheHit(line.LineText(), row);
}

// How far the staged row may hold bytes other than zero: its end until a
// row was filled here.
size_t staged_row_used = sizeof(TAPIKwickerEntryRec);

void FillCollocate(TCollocateList& list, int32_t index, TAPICollocateEntryRec& row) {
    TCollocateEntryRec32 rec;
    list.CollocateData(index, rec);
    for (size_t k = 0; k < std::size(row.association_values); ++k)
        row.association_values[k] = rec.further_data.association_values[k];
    row.most_frequent = rec.main.most_frequent;
    row.total = rec.main.total;
    row.total_left = rec.main.total_left;
    row.total_right = rec.main.total_right;
    row.sw_number = rec.main.searchw_number;
    // Horizons of 50,50 give 101 positions: the row carries L25 to R25.
    const auto positions = static_cast<int32_t>(rec.main.freqs.size());
    const int32_t used = std::min(positions, kRowPositions);
    std::copy_n(rec.main.freqs.begin() + FirstRowPosition(list, positions), used, row.freqs);
    row.freqs_used = used;
    CopyWordToRow(list.GetCellString(index, 1), row.w, CV7_COLLOCATE_WORD_CHARS);
}

void CollocatesForWholeWordList(TAPICollocatesResultRec& result, const std::u16string& output_name,
                                const std::u16string& wordlist_file) {
    result = {};
    APIWordListsRead[wlr_whole_list_collocates] = wordlist_file;
    // The output is a folder of one file per word: a file there is refused
    // before anything is read; a missing folder is made before the run.
    std::error_code error;
    const std::filesystem::path folder = ToPath(output_name);
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
        PostFailureToShell(u"not run: " + output_name + u" is a file, not a folder");
        return;
    }
    if (GetFileStatusOfAFile(wordlist_file, false) != fs_exists) {
        PostFailureToShell(u"no such file: " + wordlist_file + u" (word list)");
        return;
    }
    LoadWantedLists(kAllLemmaMatchStopLists);
    if (!CreateWordlistHolder(false, Global_stopLemmaMatchLoaded[as_stop], Global_stopLemmaMatchLoaded[as_lemma]))
        return;
    if (APIKwickerTextTagHandler) UpdateTagListsFromSettings(APIKwickerTextTagHandler.get(), APITagsToTranslate.get());
    T_WholeWordlistHolder& wordlist = *APIWordlistHolder.get();
    // The list is read here, or what is wrong with it posted.
    if (PostedWordListInputProblem(wordlist_file, u"word list", wordlist)) return;
    TCVWordList* list = wordlist.MainWordList();
    TCVStatsList* stats = wordlist.StatsList();
    if (list == nullptr || stats == nullptr) return;
    // No word's file, nor the file a link there leads to, may go over the
    // word list, a text of its run or a text chosen for any tool.
    TCVFileDetails texts(false, tt_kwicker);
    stats->BuildCVFileDetails(texts);
    TTextsOfTheRun inputs(texts);
    inputs.Add(wordlist_file);
    inputs.AddTextsChosen();
    for (const auto& [file, word] : CollocateFilesOf(output_name, *list))
        if (!SparesTheTexts(inputs, file, u"the collocates of " + word)) return;
    if (!FolderReadyForSaving(folder)) return;
    if (!FreeDadezidanceHolder() || !CreateDadezidanceHolder()) return;
    T_WholeKwickerHolder& holder = *APIDadezidanceHolder.get();
    TShowProgressNOutOfandMessageProc show;
    if (const TAPIProgressShowProc host = APIProgressShowProc; host.code != nullptr)
        show = [host](int32_t n, int32_t out_of, const hundredwidechar& msg) { host.code(host.data, n, out_of, msg); };
    if (!holder.SetProgressShowProc(std::move(show))) return;
    result.words_in_list = list->Count();
    result.words_saved = ComputeAndSaveCollocatesForWholeWordList(holder, output_name, *list, *stats);
}

}  // namespace
}  // namespace cv

using cv::APIDadezidanceHolder;
using cv::APIExchangeRec;
using cv::ApiGuarded;

extern "C" {

cv7_wordbool ComputeDadezidance(int32_t, int32_t) {
    return ApiGuarded("ComputeDadezidance", CV7_FALSE, [] { return cv::ApiWordBool(cv::ComputeTheDadezidance()); });
}

int32_t GetDadezidanceCount(void) { return APIExchangeRec.dadezidance_count; }

void SetDadezidanceCount(int32_t count) { APIExchangeRec.dadezidance_count = count; }

int32_t GetCollocateCount(void) { return APIExchangeRec.collocate_count; }

void DadezidanceLine(TAPIKwickerEntryRec* row, int32_t index) {
    ApiGuarded("DadezidanceLine", [&] {
        // Only the bytes a row shows are written; the rest is zeroed, in the
        // staged row only as far as an earlier row reached.
        constexpr size_t kText = offsetof(TAPIKwickerEntryRec, conc_line);
        TAPIKwickerEntryRec& staged = APIExchangeRec.conc_entry;
        auto* bytes = reinterpret_cast<uint8_t*>(&staged);
        size_t used = 0;
        try {
            if (APIDadezidanceHolder) {
                cv::TDadezidanceList& list = *APIDadezidanceHolder->fDadezidanceList;
                if (index >= 0 && index < list.Count()) {
                    std::memset(bytes, 0, kText);
                    cv::staged_row_used = std::max(cv::staged_row_used, kText);
                    const int32_t n = cv::FillLine(list, index, staged);
                    used = kText + (static_cast<size_t>(n) + 1) * sizeof(char16_t);
                }
            }
        } catch (...) {
            // The host's row stays zero when filling the staged line fails.
            cv::ZeroRow(row);
            cv::staged_row_used = sizeof staged;
            throw;
        }
        if (cv::staged_row_used > used) std::memset(bytes + used, 0, cv::staged_row_used - used);
        cv::staged_row_used = used;
        if (row != nullptr) {
            std::memcpy(row, &staged, used);
            std::memset(reinterpret_cast<uint8_t*>(row) + used, 0, sizeof staged - used);
        }
    });
}

void GetCollocateDetails(TAPICollocateEntryRec* row, int32_t index) {
    ApiGuarded("GetCollocateDetails", [&] {
        cv::ZeroRow(row);
        if (!APIDadezidanceHolder) return;
        cv::TCollocateList& list = *APIDadezidanceHolder->fCollocateList;
        if (index < 0 || index >= list.Count()) return;
        TAPICollocateEntryRec& staged = APIExchangeRec.colloc_entry;
        std::memset(&staged, 0, sizeof staged);
        cv::FillCollocate(list, index, staged);
        if (row != nullptr) std::memcpy(row, &staged, sizeof staged);
    });
}

cv7_wordbool SaveDadezidance(const char16_t* name, cv7_boolarg as_text) {
    return ApiGuarded("SaveDadezidance", CV7_FALSE, [&] {
        return cv::ApiWordBool(cv::SaveRunResult(APIDadezidanceHolder.get(), cv::ApiText(name), cv::ApiBool(as_text),
                                                    APIExchangeRec.conc_filename));
    });
}

const char16_t* GetSavedDadezidanceFilename(void) { return APIExchangeRec.conc_filename; }

cv7_wordbool FreeUpConc(void) {
    return ApiGuarded("FreeUpConc", CV7_FALSE, [] { return cv::ApiWordBool(cv::FreeDadezidanceHolder()); });
}

void ComputeAndSaveCollocatesForWholeWordList(TAPICollocatesResultRec* result, const char16_t* output_name,
                                              const char16_t* wordlist_file) {
    ApiGuarded("ComputeAndSaveCollocatesForWholeWordList", [&] {
        cv::ZeroRow(result);
        TAPICollocatesResultRec outcome{};
        cv::CollocatesForWholeWordList(outcome, std::u16string(cv::ApiText(output_name)),
                                       std::u16string(cv::ApiText(wordlist_file)));
        if (result != nullptr) *result = outcome;
    });
}

int32_t ComputeDadezidanceHits(const char16_t* report_name, int32_t hits_wanted, int32_t example_lines,
                               cv7_boolarg one_search_word_at_a_time) {
    return ApiGuarded("ComputeDadezidanceHits", int32_t{0}, [&] {
        return cv::ComputeDadezidanceHitsReport(std::u16string(cv::ApiText(report_name)), hits_wanted, example_lines,
                                                cv::ApiBool(one_search_word_at_a_time));
    });
}

}  // extern "C"
