// The collocates of every word of a word list, one file per word.
#include "dadezidance/collocates_whole_wordlist.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/stats_unit.h"
#include "dadezidance/kwicker_base_holder.h"
#include "dadezidance/kwicker_memory.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SaveTargets.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/records/timing_and_requirements.h"
#include "runtime/records/wdef.h"
#include "runtime/strings/my_string_functions_display.h"
#include "runtime/strings/my_string_functions_editing.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

namespace {

using CL = TCollocateList;

// One word of the word list as copied before any processing: its text, frequency and number of
// files.
struct TWordOfList {
    std::u16string word;
    int32_t f = 0;
    int32_t n_files = 0;
};

// Copies the word list's rows in order, skipping rows that have no entry; the word is taken from
// cell column 1.
std::vector<TWordOfList> SnapshotOf(TCVWordList& list) {
    std::vector<TWordOfList> words;
    words.reserve(static_cast<size_t>(list.Count()));
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TWordlistEntry* e = list.Entry(i);
        if (!e) continue;
        words.push_back({list.GetCellString(i, 1), e->data.f, e->data.n_files});
    }
    return words;
}

// Row r of the file (0 the headings, r the collocate of list row r - 1):
// the cells of the visible columns from 1 on but column 2 and the
// association columns, then the seven association values.
std::u16string CollocateLine(CL& list, int32_t r) {
    // Row 0 gives the headings; other rows read list row r - 1. Only visible columns are written,
    // and a cell of any type but string, integer or single adds nothing to the line.
    const TGridHeaderList& headings = *list.GridHeadings();
    std::u16string line;
    for (int32_t c = CL::kWordColumn; c < headings.Count(); ++c) {
        if (c == CL::kNodeColumn || (c >= CL::kFirstAssociationColumn && c <= CL::kLastAssociationColumn)) continue;
        const TGrid_head32 h = headings.GetAGridHeading(c);
        if (!h.heading_visible) continue;
        if (r == 0) {
            line = AddWithTab(line, headings.GetHeadingText(c));
            continue;
        }
        if (c == CL::kWordColumn) {
            line = AddWithTab(line, list.Entry(r - 1)->MainWordOnly(list.OperatingInUnicode()));
            continue;
        }
        drawgrid_data_rec rec;
        int32_t row = r;
        list.DrawgridDataRec(c, row, rec, grid_collocates);
        if (rec.data_type == ddt_string)
            line = AddWithTab(line, rec.base_str);
        else if (rec.data_type == ddt_integer || rec.data_type == ddt_single)
            line = AddWithTab(line, FormattedWithDecimals(rec.n, h.decimals, rec.ShowAsPercent, false));
    }
    // The association values follow the grid's columns, named by MutualInfoChoices on row 0 and
    // written with three decimals on the others.
    for (size_t m = 0; m < kMutualInfoStatsCount; ++m)
        line = AddWithTab(line, r == 0 ? MutualInfoChoices(static_cast<TMutualInfoStats>(m))
                                       : FormattedWithDecimals(
                                             list.Entry(r - 1)->data.further_data.association_values[m], 3, false,
                                             false));
    return line;
}

// A row is kept when its word differs from the node word (by SameTextAscii), its total lies within
// the filter's minimum and maximum, relationships were computed and the values pass the
// thresholds.
bool KeptRow(CL& list, int32_t row, const std::u16string& word, const TCollocateScriptSettings& filter,
             const TConcgramMutualChecks& thresholds) {
    const TCollocateEntry& e = *list.Entry(row);
    const int32_t total = e.data.main.total;
    return !SameTextAscii(e.EntryStringText(e.data.main.w), word) && filter.min_collocate_total_column <= total &&
           total <= filter.max_collocate_total_column && list.CollocateSettings.saved_relationships_computed &&
           PassesRelationshipThresholdTests(thresholds, e.data.further_data.association_values.values);
}

// UTF-16 little-endian with its byte-order mark, lines ended by CR LF.
void SaveUtf16Lines(const std::u16string& file_name, const TStringList& lines) {
    // Writes through a temporary file: the FF FE mark, then every line followed by CR LF, the last
    // one included.
    SaveThroughTemporaryFile(file_name, [&lines](TStream& stream) {
        static constexpr uint8_t kMark[2] = {0xFF, 0xFE};
        stream.WriteBuffer(kMark, sizeof kMark);
        std::u16string text;
        for (int32_t i = 0; i < lines.Count(); ++i) text += lines[i] + u"\r\n";
        static_assert(sizeof(char16_t) == 2);
        stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size() * sizeof(char16_t)));
        return true;
    });
}

// Does nothing without a progress callback; the message is copied into a zeroed buffer and cut at
// 100 units.
void ReportSaved(T_WholeKwickerHolder& holder, int32_t saved, int32_t out_of, const std::u16string& word) {
    if (!holder.ShowProgressNOutOfandMessageProc) return;
    hundredwidechar message{};
    const std::u16string text = Format(u"%s saved OK", {word});
    std::copy_n(text.begin(), std::min<size_t>(text.size(), 100), message);
    holder.ShowProgressNOutOfandMessageProc(saved, out_of, message);
}

// Adds a '/' only when missing: "out" becomes "out/", and an empty folder becomes "/".
std::u16string WithSlash(const std::u16string& folder) { return folder.ends_with(u'/') ? folder : folder + u'/'; }

std::u16string CollocateFileName(const std::u16string& folder_with_slash, const std::u16string& word) {
    return folder_with_slash + AcceptableFilename(word) + u".txt";
}

}  // namespace

// Pairs each word passing the script filter with the file name it would be saved under; whether a
// file is actually written depends on the later steps of ComputeAndSaveCollocatesForWholeWordList.
std::vector<std::pair<std::u16string, std::u16string>> CollocateFilesOf(const std::u16string& Folder,
                                                                         TCVWordList& WordList) {
    TCollocateScriptSettings filter;
    GetCollocateScriptSettings(filter);
    const std::u16string folder = WithSlash(Folder);
    std::vector<std::pair<std::u16string, std::u16string>> files;
    for (const TWordOfList& w : SnapshotOf(WordList))
        if (T_WholeKwickerHolder::PassesCollocateScriptFilter(filter, w.word, w.f, w.n_files))
            files.emplace_back(CollocateFileName(folder, w.word), w.word);
    return files;
}

// Answers the number of files saved; 0 when the folder cannot be made or found, or when the
// statistics give no texts.
int32_t ComputeAndSaveCollocatesForWholeWordList(T_WholeKwickerHolder& Holder, const std::u16string& Folder,
                                                 TCVWordList& WordList, TCVStatsList& Stats) {
    int32_t saved = 0;
    std::error_code error;
    // The error_code forms keep both calls from throwing; the is_directory test alone decides
    // whether to go on.
    std::filesystem::create_directories(ToPath(Folder), error);
    if (!std::filesystem::is_directory(ToPath(Folder), error)) return 0;
    UpdateTagListsFromSettings(Holder.TextTagHandler, Holder.TextTranslateTagHandler);

    textsett_rec32 text;
    GetTextSettings(text);
    const TIgnore_tag_type& tags = text.ignore_tags;
    const uint32_t lcid = text.language_info.lcid;
    TCVFileDetails texts(false, tt_kwicker);
    TSearchWordItems search_words(tags, lcid, false);
    search_words.fFormatPreChecked = true;
    TContextWordItems context_words(tags, lcid, false);
    TExclusionWordItems exclusion_words(tags, lcid, false);
    TTagContextWordItems tag_context_words(tags, lcid, false);
    TStringList output;
    TCollocateScriptSettings filter;
    GetCollocateScriptSettings(filter);
    TConcgramMutualChecks thresholds;
    GetConcgramMutualChecks(thresholds);
    const std::u16string requirements = RelationshipRequirements(thresholds);

    if (!Stats.BuildCVFileDetails(texts) || texts.Files().Count() == 0) return 0;
    const std::u16string folder = WithSlash(Folder);
    // The association step sorts WordList: walk a copy of its words.
    const std::vector<TWordOfList> words = SnapshotOf(WordList);
    for (const TWordOfList& w : words) {
        MyYieldProcess();
        if (!T_WholeKwickerHolder::PassesCollocateScriptFilter(filter, w.word, w.f, w.n_files)) continue;
        output.Clear();
        output.Add(Format(u"collocates of %s", {w.word}));
        if (!requirements.empty()) output.Add(Format(u"requirements = %s", {requirements}));
        search_words.Clear();

        // A fresh holder for each word, so one word's concordance and collocates never mix with
        // another's; the unique_ptr frees it at the end of the iteration.
        auto holder = std::make_unique<T_WholeKwickerHolder>(
            lt_dadezidance_list, TGetCentreOfMainFormEvent{}, TOnMainListEntriesKnown{}, TOnFileInformation{},
            Global_stopLemmaMatchLoaded[as_stop], Global_stopLemmaMatchLoaded[as_lemma], Holder.TextTagHandler,
            Holder.TextTranslateTagHandler);
        TIntegerDynArray added;
        search_words.AddedSearchWords(w.word, added);
        int32_t converted = 0;
        // A word whose concordance cannot be made is skipped without a file.
        if (!holder->MakeDadezidance(texts, search_words, {}, {}, &context_words, &exclusion_words,
                                     &tag_context_words, 0, converted, lt_dadezidance_list, 0, false))
            continue;
        // The word's collocates that memory refused, or that only some of
        // its lines would give: no file, and the host is told.
        if (holder->ShortOfMemory(TKwickerStep::collocates) || holder->fDadezidanceList->memory_limit_reached) {
            PostMemoryShortToShell(WordCollocatesShortOfMemoryNotice(w.word));
            continue;
        }
        CL& list = *holder->fCollocateList;
        const int32_t n = list.Count();
        // The number of collocates must lie within the filter's list limits for the word to get a
        // file.
        if (n > filter.max_collocate_list_total || n < filter.min_collocate_list_total) continue;

        TConcSettingsRec32 store;
        GetConcSaveRec(store);
        TCollocateAssociationOutcome outcome;
        // Association values are computed against the word list and statistics; if they are not,
        // the word is skipped.
        ComputeCollocateRelationships(WordList, &Stats, list, *holder->fSWs, store.colloc_horizons, CL::kTotalColumn,
                                      false, true, {}, outcome);
        if (!outcome.computed) continue;
        // Rows are ordered by the log-likelihood association, then by word.
        list.Set1Sort(main_sort, static_cast<int16_t>(CL::colloc_sort_first_association + int{MI_log_likelihood}));
        list.Set1Sort(second_sort, CL::colloc_sort_word);
        if (n > 0) list.DoASort(-1, 0, n - 1, false);

        // r runs one past the rows, since row 0 is the headings and row r is list row r - 1.
        for (int32_t r = 0; r <= n; ++r)
            if (r == 0 || KeptRow(list, r - 1, w.word, filter, thresholds)) output.Add(CollocateLine(list, r));
        // The title line and the headings make two lines, so without a requirements line a file is
        // saved only when at least one row was kept.
        if (output.Count() > 2) {
            // A stop while the file waits for a reader ends the run with
            // the files saved so far.
            try {
                SaveUtf16Lines(CollocateFileName(folder, w.word), output);
            } catch (const ESaveStopped& e) {
                PostFailureToShell(e.Message());
                break;
            }
            ++saved;
            // Progress is shown against the whole word list's count, including words the filter
            // skips.
            ReportSaved(Holder, saved, WordList.Count(), w.word);
        }
    }
    return saved;
}

}  // namespace cv
