#include "api/CV_General_API_hits_report.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <vector>

#include "api/CV_General_API_holders.h"
#include "api/CV_General_API_non_export_stuff.h"
#include "api/CV_General_API_save.h"
#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal.h"
#include "dadezidance/kwicker_base_holder.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SaveTargets.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/languages_and_locales.h"
#include "suite/tokenpool/TOKENPOOL7.h"

namespace cv {
namespace {

constexpr char16_t kCRLF[] = u"\r\n";
constexpr int32_t kMostExamples = 10;

// The host's search words as they were; put back when the report is done.
class TSearchWordsKept {
public:
    explicit TSearchWordsKept(TSearchWordItems& words) : words_(words) {
        kept_.resize(static_cast<size_t>(words.Count()));
        for (int32_t i = 0; i < words.Count(); ++i) words.GetSWR(i, kept_[static_cast<size_t>(i)]);
        current_search_ = words.fCurrentSearch;
    }
    ~TSearchWordsKept() {
        words_.Clear();
        for (const TSearch_word_format_rec& rec : kept_) words_.AddOneSW(rec);
        words_.fCurrentSearch = current_search_;
    }
    TSearchWordsKept(const TSearchWordsKept&) = delete;
    TSearchWordsKept& operator=(const TSearchWordsKept&) = delete;

private:
    TSearchWordItems& words_;
    std::vector<TSearch_word_format_rec> kept_;
    int32_t current_search_ = 0;
};

// The list emptied (its headings kept) with every counter at 0, so that the
// next text's counts are its own.
void EmptyForNextText(TDadezidanceList& list) {
    list.ClearButNotGridHeadings();
    std::fill(list.sws_found_counter.begin(), list.sws_found_counter.end(), 0);
    list.sw_limit_reached = false;
}

std::u16string TypedText(TBaseSearchItems& words, int32_t i) {
    if (i < 0 || i >= words.Count()) return {};
    TSearch_word_format_rec rec;
    words.GetSWR(i, rec);
    return rec.typed_in_text;
}

// The line's cell centred in the text-only width, as for the status bar:
// centred in the characters saved (3000 at least), the first text-only
// characters would hold nothing but blanks.
void TakeCentredInTextOnlyWidth(TDadezidanceList& list, int32_t grid_row, drawgrid_data_rec& cell) {
    struct Restored {
        TDadezidanceList& list;
        bool was;
        ~Restored() { list.DataIsForStatusbar = was; }
    } restored{list, list.DataIsForStatusbar};
    list.DataIsForStatusbar = true;
    list.DrawgridDataRec(1, grid_row, cell, grid_dadezidance);
}

bool WriteReport(const std::u16string& report_file, TStringList& entries) {
    try {
        return SaveThroughTemporaryFile(report_file, [&](TStream& stream) {
            const char16_t mark = 0xFEFF;
            stream.WriteBuffer(&mark, sizeof mark);
            for (int32_t i = 0; i < entries.Count(); ++i) {
                const std::u16string& entry = entries[i];
                stream.WriteBuffer(entry.data(), static_cast<int64_t>(entry.size() * sizeof(char16_t)));
                stream.WriteBuffer(kCRLF, 2 * sizeof(char16_t));
            }
            return true;
        });
    } catch (const ESaveStopped& e) {
        PostFailureToShell(e.Message());
        return false;
    } catch (...) {
        PostFailureToShell(u"hits report not written: " + report_file + u": " +
                           ExceptionText(std::current_exception()));
        return false;
    }
}

// Checked ahead of reading the texts: the report's folder there (made when
// missing, also where a link into it leads) and a file creatable beside the
// report (or the file it links to), which is not read-only; or a character
// device or named pipe to write into. A failure is posted to the host.
bool ReportCanBeWritten(const std::u16string& report_file) {
    if (!FolderReadyForSaving(FolderASaveWrites(report_file))) return false;
    try {
        if (SaveWritesIntoNode(report_file)) return true;
        CheckNotReadOnly(report_file);
        std::filesystem::remove(ToPath(NewTemporaryFileBeside(FileASaveReplaces(report_file))));
        return true;
    } catch (...) {
        PostFailureToShell(u"hits report not written: " + report_file + u": " +
                           ExceptionText(std::current_exception()));
        return false;
    }
}

class THitsReport {
public:
    THitsReport(T_WholeKwickerHolder& holder, TCVFileDetails& files, TSearchWordItems& words, int32_t hits_wanted,
                int32_t example_lines)
        : holder_(holder),
          list_(*holder.fDadezidanceList),
          files_(files),
          words_(words),
          hits_wanted_(hits_wanted),
          example_lines_(example_lines),
          engine_(list_.OperatingInUnicode(), true, words.fLCID) {
        const uint32_t lcid = holder.TextSettings_Language().lcid;
        precomposed_ = LanguageHasCombiningCharacters(lcid) ||
                       static_cast<bool>(holder.TextSettings().RequirePrecomposedCharacters);
    }

    int64_t total = 0;

    // Whether a stop left texts unread, and where: "N of M texts read",
    // with the search word in one-word-at-a-time runs.
    bool Stopped() const { return stopped_; }
    std::u16string WhereItStopped() const {
        std::u16string where = IntToStr(texts_read_) + u" of " + IntToStr(files_.FileCount()) + u" texts read";
        if (stopped_word_ >= 0)
            where += u" for search word " + IntToStr(stopped_word_ + 1) + u" of " + IntToStr(words_in_run_);
        return where;
    }

    void OneWordAtATime(TStringList& report) {
        const int32_t n = words_.Count();
        words_in_run_ = n;
        for (int32_t i = 0; i < n; ++i) {
            if (panic_mode != panic_no_panic) {
                NoteStop(i, 0);
                continue;
            }
            std::u16string s;
            if (const TAPIProgressPositionProc bar = APIProgressBarPositionProc; bar.code != nullptr)
                bar.code(bar.data, static_cast<int32_t>(int64_t{i} * 100 / n), 1);
            const std::u16string typed = TypedText(*holder_.fSWs, i);
            words_.Clear();
            TIntegerDynArray added;
            words_.AddedSearchWordsToFind(typed, hits_wanted_, added);
            if (words_.Count() == 0) {
                // Nothing to seek: no hit in any text.
                AddHitsReportLine(s, list_, i, typed, 0, example_lines_, -1);
                report.Add(s);
                continue;
            }
            const int32_t count = files_.FileCount();
            for (int32_t j = 0; j < count; ++j) {
                EmptyForNextText(list_);
                if (!MadeOneTextUnstopped(j, count, i)) {
                    if (stopped_) break;
                    continue;
                }
                const int32_t k = list_.Count();
                if (k == 0 && j < count - 1) continue;
                total += k;
                if (!s.empty()) s += kCRLF;
                AddHitsReportLine(s, list_, i, typed, k, example_lines_, -1, holder_.LastTextSkippedAs);
                if (k >= hits_wanted_) break;
            }
            // A word stopped before any text was reported leaves no entry.
            if (!s.empty() || panic_mode == panic_no_panic) report.Add(s);
        }
    }

    void AllWordsTogether(TStringList& report) {
        const int32_t count = files_.FileCount();
        for (int32_t j = 0; j < count; ++j) {
            EmptyForNextText(list_);
            if (!MadeOneTextUnstopped(j, count, -1)) {
                if (stopped_) break;
                continue;
            }
            words_.ClearHits();
            words_.SetHits(list_.sws_found_counter);
            std::u16string s;
            for (int32_t k = 0; k < words_.Count(); ++k) {
                if (k > 0) s += kCRLF;
                const int32_t h = words_.GetHitsFound(k);
                total += h;
                AddHitsReportLine(s, list_, k, TypedText(words_, k), h, example_lines_, k, holder_.LastTextSkippedAs);
            }
            report.Add(files_.FullFilename(j));
            report.Add(s);
        }
    }

private:
    // Text j read for search_word (-1: all), and no stop before or during
    // it; a stop is noted (NoteStop) and answers false.
    bool MadeOneTextUnstopped(int32_t j, int32_t count, int32_t search_word) {
        bool made = panic_mode == panic_no_panic && MadeOneText(j, count, search_word);
        if (panic_mode != panic_no_panic) {
            NoteStop(search_word, j);
            made = false;
        }
        return made;
    }

    // The first stop seen: texts_read texts of search word `word` (-1 in
    // runs of all words together) were read whole.
    void NoteStop(int32_t word, int32_t texts_read) {
        if (stopped_) return;
        stopped_ = true;
        stopped_word_ = word;
        texts_read_ = texts_read;
    }

    bool MadeOneText(int32_t j, int32_t count, int32_t search_word) {
        const TChosenFileDetailsFullRec details = files_.GetFullFileDetails(j);
        int32_t words = 0, converted = 0;
        uint8_t kind = 0, wanted = 0;
        return holder_.MadeOneFileDadezidance(j, count, search_word, precomposed_, details, {}, engine_, words_,
                                              APIContextWords(), APIExclusionWords(), APITagContextWords(),
                                              lt_dadezidance_list, words, converted, kind, wanted);
    }

    T_WholeKwickerHolder& holder_;
    TDadezidanceList& list_;
    TCVFileDetails& files_;
    TSearchWordItems& words_;
    int32_t hits_wanted_;
    int32_t example_lines_;
    TSearchAndDoEngine engine_;
    bool precomposed_ = false;
    bool stopped_ = false;
    int32_t stopped_word_ = -1;
    int32_t texts_read_ = 0;
    int32_t words_in_run_ = 0;
};

}  // namespace

void AddHitsReportLine(std::u16string& s, TDadezidanceList& list, int32_t sw, const std::u16string& typed,
                       int32_t hits, int32_t example_lines, int32_t example_sw, std::u16string_view skipped) {
    s += Format(u"(%0.n) %s", {static_cast<double>(sw) + 1, typed});
    s += u'\t';
    if (!skipped.empty()) {
        s += u"skipped (" + std::u16string(skipped) + u")";
        return;
    }
    s += IntToStr(hits);
    if (hits <= 0) return;
    const int32_t wanted = std::min(kMostExamples, example_lines);
    int32_t m = 0;
    for (int32_t r = 0; r < list.Count() && m < wanted; ++r) {
        if (example_sw >= 0 && list.Line(r)->fData.base.sw_number != example_sw) continue;
        if (m > 0) {
            s += kCRLF;
            s += u'\t';
        }
        int32_t grid_row = r + 1;
        drawgrid_data_rec cell;
        TakeCentredInTextOnlyWidth(list, grid_row, cell);
        s += u'\t';
        s += list.ALineAsTextOnly(Format(u"(%d) %s", {m + 1, cell.base_str}));
        ++m;
    }
}

int32_t ComputeDadezidanceHitsReport(const std::u16string& report_file, int32_t hits_wanted, int32_t example_lines,
                                     bool one_search_word_at_a_time) {
    // A word's texts end at the first that reports as many hits as wanted:
    // with a negative number that would be its first text, silently.
    if (hits_wanted < 0) {
        PostFailureToShell(u"hits report not made: hits wanted " + IntToStr(hits_wanted) + u" is below 0");
        return 0;
    }
    TCVFileDetails* files = CurrentFilesToProcess();
    if (files == nullptr || files->FileCount() == 0) return 0;
    if (!FreeDadezidanceHolder()) return 0;
    const TContextAndExclusionOfTheWords words_given;
    if (!CreateDadezidanceHolder()) return 0;
    struct TFreeHolder {
        ~TFreeHolder() { FreeDadezidanceHolder(); }
    } free_holder;
    TSearchWordItems& words = *APISearchWords();
    if (words.Count() == 0 || !SparesTheTexts(TTextsOfTheRun(*files), report_file, u"the hits report") ||
        !ReportCanBeWritten(report_file))
        return 0;
    TSearchWordsKept kept(words);
    T_WholeKwickerHolder& holder = *APIDadezidanceHolder.get();
    THitsReport run(holder, *files, words, hits_wanted, example_lines);
    holder.CopySearchWordItemsToFSWSEtc(words);
    textsett_rec32 settings;
    GetTextSettings(settings);
    if (APIKwickerTextTagHandler) APIKwickerTextTagHandler->fLCID = settings.language_info.lcid;
    TStringList& report = files->Notes();
    report.Clear();
    if (one_search_word_at_a_time)
        run.OneWordAtATime(report);
    else
        run.AllWordsTogether(report);
    // A stopped run's report is not the texts' report: the notes say so, and
    // an earlier report is left as it was (the host is told whether there was
    // one).
    if (run.Stopped()) {
        report.Insert(0, u"stopped after " + run.WhereItStopped());
        std::error_code error;
        const bool earlier = std::filesystem::exists(ToPath(report_file), error);
        PostFailureToShell(u"stopped: hits report not written (" + run.WhereItStopped() + u"); " +
                           (earlier ? report_file + u" as it was" : u"no earlier report at " + report_file));
        return 0;
    }
    if (run.total > 0 && !WriteReport(report_file, report)) return 0;
    return static_cast<int32_t>(std::min<int64_t>(run.total, INT32_MAX));
}

}  // namespace cv
