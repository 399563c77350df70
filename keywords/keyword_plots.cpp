// The key-word plots: a dadezidance of the study text with every positive key
// word as a search word, its plot rows turned into key-word plot rows.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/shared_chosen_files.h"
#include "dadezidance/conc_plot_list.h"
#include "dadezidance/kwicker_base.h"
#include "dadezidance/kwicker_base_holder.h"
#include "keywords/keywords_base.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StoredFields.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/languages_and_locales.h"
#include "runtime/records/lemma_list_texts.h"
#include "runtime/records/wdef.h"
#include "runtime/search/search_engines.h"
#include "runtime/search/search_items.h"
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

namespace {

// Puts the dadezidance settings' entries wanted per search word,
// skip-punctuation and line length back as they were, whatever the
// computation did.
class TConcSettingsRestorer {
public:
    TConcSettingsRestorer() {
        TConcSettingsRec32 rec;
        GetConcSaveRec(rec);
        entries_wanted_ = rec.entries_wanted_per_sw;
        skip_punctuation_ = rec.skip_punctuation;
        line_chars_ = rec.characters_to_save_on_disk;
    }
    ~TConcSettingsRestorer() {
        SetConcSaveRecEntriesWantedPerSw(entries_wanted_);
        SetConcSaveRecSkipPunctuation(skip_punctuation_);
        SetLineChars(line_chars_);
    }
    TConcSettingsRestorer(const TConcSettingsRestorer&) = delete;
    TConcSettingsRestorer& operator=(const TConcSettingsRestorer&) = delete;

    // The length of the lines the dadezidance builds from now on.
    static void SetLineChars(uint16_t chars) {
        TConcSettingsRec32 rec;
        GetConcSaveRec(rec);
        rec.characters_to_save_on_disk = chars;
        SetConcSaveRec(rec);
    }
    uint16_t LineChars() const { return line_chars_; }

private:
    int32_t entries_wanted_ = 0;
    bool skip_punctuation_ = false;
    uint16_t line_chars_ = 0;
};

// The line length of a plot whose hits need no text of their lines: short,
// as the line's text is only built, never looked at.
constexpr uint16_t kPlotOnlyLineChars = 64;

// Whether nothing in a dadezidance made for the plot looks at the text of
// its lines: no context or exclusion words, no user filter, no tag markup
// checked in lines (which marks the text's kinds as far as a line reaches),
// and no context strings in the plot for `hits` hits.
bool PlotNeedsNoLineText(const TGeneralPlotSettings& plot, int64_t hits) {
    TConcSettingsRec32 conc;
    GetConcSaveRec(conc);
    const bool contexts = static_cast<bool>(plot.include_context_strings_in_compute) && plot.max_source_entries >= hits;
    return !static_cast<bool>(conc.with_context) && !static_cast<bool>(conc.with_exclusion) &&
           !GetUseUserFilter(tt_kwicker) && !GetTagsWanted() && !contexts;
}

}  // namespace

bool T_WholeKeywordsHolder::ComputePlots() {
    Global_FailureMessage.clear();
    TKeyWordList& kws = *fKWList;
    CV_keywords_settings_type32& s = kws.Settings;
    if (s.multiple_source_texts) return false;

    Using_Stoplist = GetLemmaMatchStopWanted(current_tool_var, as_stop);
    if (Using_Stoplist && !IsLoadedOne(static_cast<uint8_t>(current_tool_var), as_stop))
        Global_stopLemmaMatchLoaded[as_stop] =
            LoadedOne(static_cast<uint8_t>(current_tool_var),
                      GetLemmaMatchStopFilename(current_tool_var, as_stop).c_str(), as_stop, {}, {},
                      TextSettings_Language().lcid) != 0;

    const std::u16string study = FixedWideToString(s.source_text_filename);
    if (!DriveAndFileExist(study)) {
        if (keeping_log) AddToLogFile(Format(u"Failed to find %s", {study}));
        if (Global_run_without_error_messages) {
            Global_FailureMessage = Format(u"Couldn't find file called %s", {study});
        } else if (!FailedToFindAText) {
            if (GlobalProgress) GlobalProgress->Hide();
            FailedToFind(0, study);
            FailedToFindAText = true;
        }
        return false;
    }
    TKWPlotList& plots = *fPlots;
    if (plots.ListBusy()) {
        if (keeping_log) AddToLogFile(u"Quitting ComputePlots because busy");
        return false;
    }

    bool ok = false;
    {
        TListBusyScope busy(plots);
        TConcSettingsRestorer restorer;
        const fixed_lang_details_rec32& language = TextSettings_Language();
        auto tags = std::make_unique<TTextTagHandler>(language.lcid, static_cast<uint16_t>(language.win_codepage));
        SetConcSaveRecEntriesWantedPerSw(INT32_MAX);
        TSharedChosenFilesClass files(false, TNotifyEvent{}, tt_keywords);
        files.ToolAddAFile(study);
        const TChosenFileDetailsFullRec details = files.GetFullFileDetails(0);

        TSearchWordItems words;
        words.fLCID = language.lcid;
        int64_t expected_hits = 0;  // the study frequencies of the words sought
        // Per search word, the key word it plots: the last search word after
        // each key word's are added; 0 for any before it. Kept beside the
        // records, so that the typed-in index of the words holds.
        std::vector<int32_t> key_of_word;
        for (int32_t i = 0; i < kws.Count() && panic_mode < panic_stop_asap; ++i) {
            MyYieldProcess();
            if (kws.EntryJoinedElsewhere(i) || !kws.GetADataEntry(i)) continue;
            const TKeyWordEntry* e = kws.Entry(i);
            if (e->data.negative_score) continue;
            TIntegerDynArray added;
            words.AddedSearchWords(kws.KeywordAsString(i), added);
            if (added.empty()) continue;
            key_of_word.resize(static_cast<size_t>(words.Count()), 0);
            key_of_word.back() = i;
            expected_hits += e->data.f[0];
        }
        plots.EmptyPlots();

        int32_t running_words = 0;
        std::unique_ptr<T_WholeKwickerHolder> conc;
        // The dadezidance of the words and its plot, with lines of the
        // length set or of a plot's own.
        const auto make_plot = [&](bool plot_only_lines) {
            conc = std::make_unique<T_WholeKwickerHolder>(
                lt_dadezidance_list, fOnGetCentreOfMainForm, TOnMainListEntriesKnown{},
                [this](const TChosenFileDetailsFullRec& d) { DudFile(d); }, Global_stopLemmaMatchLoaded[as_stop],
                Global_stopLemmaMatchLoaded[as_lemma], tags.get(), TextTranslateTagHandler);
            SetConcSaveRecSkipPunctuation(true);
            TConcSettingsRestorer::SetLineChars(plot_only_lines ? kPlotOnlyLineChars : restorer.LineChars());
            TDadezidanceList& lines = *conc->fDadezidanceList;
            lines.sws_found_counter.assign(static_cast<size_t>(words.Count()), 0);
            GetConcSaveRec(conc->fSettings);
            conc->CopySearchWordItemsToFSWSEtc(words);
            TSearchAndDoEngine engine(lines.OperatingInUnicode(), true, words.fLCID);
            conc->StartProcessUsingTextTagHandler();
            conc->ResetListHeadings();
            conc->SetTotalTextsToProcess(1);
            lines.sw_limit_reached = false;
            lines.fsearch_words_to_seek = words.SearchesPlannedCount();
            const bool precomposed = LanguageHasCombiningCharacters(language.lcid) ||
                                     static_cast<bool>(ftextsettings.RequirePrecomposedCharacters);
            int32_t converted = 0;
            uint8_t kind = 0, wanted = 0;
            return conc->MadeOneFileDadezidance(0, 1, -1, precomposed, details, {}, engine, words, nullptr,
                                                nullptr, nullptr, lt_dadezidance_list, running_words, converted,
                                                kind, wanted) &&
                   conc->ComputePlot(false);
        };
        if (words.Count() > 0) {
            // The plot's hits need the text of their lines only for context
            // strings, which it takes for few hits: expected that many, the
            // lines are short, and made again at full length should they be
            // fewer after all.
            TGeneralPlotSettings plot_settings;
            GetPlotSettings(plot_settings);
            const bool plot_only_lines = PlotNeedsNoLineText(plot_settings, expected_hits);
            ok = make_plot(plot_only_lines);
            if (ok && plot_only_lines &&
                !PlotNeedsNoLineText(conc->plot_settings, conc->fDadezidanceList->Count()))
                ok = make_plot(false);
        }
        if (ok) {
            TRulerPlotWordCloudColoursRec features;
            GetRulerPlotWordCloudFeatures(features);
            // A hit list has at least two divisions; so do the rows.
            const int32_t divisions = std::max(2, features.plot_divisions);
            TKWPlotEntry overall(nullptr, true);
            overall.data.IsOverallEntry = true;
            overall.data.divisions = divisions;
            overall.w = u"Overall";
            plots.sw_limit_reached = conc->fDadezidanceList->sw_limit_reached;
            plots.SetUnicode(true);
            plots.words_in_file = running_words;
            TConcPlotList& rows = *conc->fConcPlotList;
            for (int32_t j = 0; j < rows.Count(); ++j) {
                TVersion21PlotEntryRec& r = rows.Entry(j)->data;
                if (r.plot_search_word_number < 0 || r.plot_search_word_number >= words.Count()) continue;
                TSearch_word_format_rec sw;
                words.GetSWR(r.plot_search_word_number, sw);
                const TKeyWordEntry* key = kws.Entry(key_of_word[static_cast<size_t>(r.plot_search_word_number)]);
                overall.data.words_in_file = std::max(overall.data.words_in_file, r.words_in_file);
                overall.data.hits += r.hits;
                auto* row = new TKWPlotEntry(&plots, true);
                row->data.plot_keyness = s.plot_keyness_uses_BIC_score ? key->data.BIC_Score : key->data.LL;
                row->data.dispersion = r.dispersion_value;
                row->data.hits = r.hits;
                row->data.words_in_file = r.words_in_file;
                row->data.divisions = divisions;
                row->data.wd_entry_number = j + 1;
                row->w = sw.typed_in_text;
                if (r.general_PlotEntryList) row->plot_positions = std::move(r.general_PlotEntryList);
                TGeneralPlotDataList& hits = *row->plot_positions;
                for (int32_t h = 0; h < hits.Count(); ++h) {
                    TV2GeneralPlotDataRec hit;
                    hits.GetPlotDatum(h, hit);
                    overall.plot_positions->AddHit(hit.position, hit.context_string);
                }
                plots.Add(row);
            }
            TGeneralPlotDataList& all = *overall.plot_positions;
            all.SortByPosition();
            all.range_of_words = overall.data.words_in_file;
            all.plot_divisions = divisions;
            overall.data.dispersion = all.ComputedDispersion();
            plots.OverallPlotEntry->data = overall.data;
            plots.OverallPlotEntry->w = overall.w;
            plots.OverallPlotEntry->plot_positions = std::move(overall.plot_positions);
            plots.reliable_Kwlink_numbers = true;
        }
    }
    s.plot_computed = ok;
    return ok;
}

}  // namespace cv
