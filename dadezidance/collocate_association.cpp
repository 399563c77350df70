// Association values of the collocates against a reference word list.
#include <cmath>
#include <cstring>
#include <filesystem>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/stats_unit.h"
#include "dadezidance/kwicker_base_holder.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/records/wdef.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "wordlists/holder/WordlistHolder.h"
#include "wordlists/lists/CVWordList.h"

namespace cv {

namespace {

bool RecomputeTotalTokensWanted() {
    wordlist_index_settings_rec rec;
    GetWordlistIndexSettings(rec);
    return static_cast<bool>(rec.mutual_inforec.recompute_total_tokens);
}

// A word's frequency in the word list, or -1 when it lacks the word.
int32_t ListFrequency(TCVWordList& list, const std::u16string& word, bool case_sensitive, bool joined) {
    const int32_t row = list.Find_WordStr(word, case_sensitive);
    return row >= 0 ? list.CorrectFreq(row, joined) : -1;
}

// Clears a flag for the life of the scope and restores it after.
class TFlagCleared {
public:
    explicit TFlagCleared(TStoredBoolean& flag) : fFlag(flag), fKept(flag) { fFlag = TStoredBoolean(false); }
    ~TFlagCleared() { fFlag = fKept; }
    TFlagCleared(const TFlagCleared&) = delete;
    TFlagCleared& operator=(const TFlagCleared&) = delete;

private:
    TStoredBoolean& fFlag;
    TStoredBoolean fKept;
};

}  // namespace

void ComputeCollocateRelationships(TCVWordList& WordList, TCVStatsList* Stats, TCollocateList& Collocates,
                                   TSearchWordItems& SWs, const Tdouble_smallint_type& Horizons,
                                   int32_t JointColumn, bool CaseSensitive, bool AddJoinedForms,
                                   const TPhraseFrequencyEvent& PhraseFrequency,
                                   TCollocateAssociationOutcome& Outcome) {
    Outcome = TCollocateAssociationOutcome{};
    int32_t total = 0;
    if (RecomputeTotalTokensWanted()) {
        WordList.RecomputeTokens();
        if (Stats) total = Stats->Overall_stats.base.sum_of_running_words_used_in_list;
    } else if (Stats) {
        total = Stats->Overall_stats.base.overall_token_count;
    }
    WordList.SetSortSettingsToDefault(true);
    if (WordList.Count() > 0) WordList.DoASort(-1, 0, WordList.Count() - 1, false);

    const int32_t rows = Collocates.Count();
    const int32_t search_words = SWs.Count();
    if (keeping_log)
        AddToLogFile(Format(u"Case sensitive: %s. %d search-words, WList has %d words, Collocates = %d, column=%d",
                            {CaseSensitive ? u"True" : u"False", search_words, WordList.Count(), rows, JointColumn}));

    // Raw counts: the joint is never a share.
    TFlagCleared raw(Collocates.Settings().show_percents_not_raw_numbers);
    std::u16string node;  // the node string looked up last; empty: none
    bool node_known = false;
    int32_t f1 = 0;
    int32_t counted = 0;
    for (int32_t i = 0; i < rows; ++i) {
        MyYieldProcess();
        if (GlobalProgress) GlobalProgress->ThisPercent(static_cast<int32_t>(int64_t{i} * 100 / rows));
        TCollocateEntry& e = *Collocates.Entry(i);
        const int32_t joint = static_cast<int32_t>(std::nearbyint(Collocates.NumericalData(JointColumn, i)));
        if (joint <= 0) continue;
        if (!node_known || e.data.main.node_search_word != node) {
            node = e.data.main.node_search_word;
            node_known = true;
            f1 = ListFrequency(WordList, node, CaseSensitive, AddJoinedForms);
            if (f1 < 0 && PhraseFrequency && node.find(u' ') != std::u16string::npos) {
                const int32_t phrase = PhraseFrequency(node);
                f1 = phrase > 0 ? phrase : -1;
            }
            if (f1 < 0) {
                if (search_words == 1) {
                    Outcome.reason = 4700;
                    break;
                }
                node_known = false;
                continue;
            }
        }
        ++counted;
        const int32_t f2 = ListFrequency(WordList, e.EntryStringText(e.data.main.w), CaseSensitive, AddJoinedForms);
        if (f2 < 0) continue;
        TRelationshipArray& values = e.data.further_data.association_values;
        for (size_t m = 0; m < kMutualInfoStatsCount; ++m)
            values[m] = static_cast<float>(
                RelationshipComputation(static_cast<TMutualInfoStats>(m), joint, f1, f2, total, Horizons));
        Collocates.CollocateSettings.saved_relationships_computed = true;
        Outcome.computed = true;
    }
    if (keeping_log)
        AddToLogFile(Format(u"%.0n %s out of %.0n", {static_cast<double>(counted), u"found", static_cast<double>(rows)}));
}

void T_WholeKwickerHolder::ComputeCollocateAssociation(const std::u16string& WordListFileName, int32_t JointColumn,
                                                       bool CaseSensitive, bool AddJoinedForms,
                                                       const TPhraseFrequencyEvent& PhraseFrequency,
                                                       TCollocateAssociationOutcome& Outcome) {
    Outcome = TCollocateAssociationOutcome{};
    preferred_column_for_joint = JointColumn;
    TCollocateList& list = *fCollocateList;
    std::error_code missing;
    if (list.Count() == 0 || !std::filesystem::exists(ToPath(WordListFileName), missing)) return;

    // Restored at the end, also after an error.
    TFlagCleared raw(fSettings.show_percents_not_raw_numbers);
    struct TBusyCleared {
        ~TBusyCleared() { Global_Busy_Dont_Show_Data = false; }
    } busy;

    if (keeping_log) AddToLogFile(Format(u"using %s to compute relationships", {WordListFileName}));
    if (GlobalProgress) {
        GlobalProgress->ClearBarsOnly();
        GlobalProgress->ProgressLongMessage(u"Collocate relationship");
    }
    auto words = std::make_unique<T_WholeWordlistHolder>(static_cast<list_type>(0), fOnGetCentreOfMainForm,
                                                         TOnMainListEntriesKnown{}, TOnFileInformation{},
                                                         Using_Stoplist, Using_Lemmalist, TextTagHandler,
                                                         TextTranslateTagHandler);
    bool read = false;
    try {
        read = words->ReadWholeFromFile(WordListFileName, tt_wordlist);
    } catch (...) {
        read = false;
    }
    if (read) {
        ComputeCollocateRelationships(*words->fWLWords, words->fStats.get(), list, *fSWs, fSettings.colloc_horizons,
                                      preferred_column_for_joint, CaseSensitive, AddJoinedForms, PhraseFrequency,
                                      Outcome);
        WriteSettingsToLog(Outcome.computed, u"ComputeCVsCollocateAssociation");
        if (Outcome.computed) {
            TGridHeaderList& headings = *list.GridHeadings();
            for (int32_t c = TCollocateList::kFirstAssociationColumn; c <= TCollocateList::kLastAssociationColumn; ++c)
                headings.SetHeadingVisible(c, true);
            headings.EnsureMIHeadingsIncludeWith();
        }
    }
    list.CollocateSettings.saved_relationships_computed = Outcome.computed;
    if (keeping_log) AddToLogFile(Format(u"result: %s", {Outcome.computed ? u"True" : u"False"}));
    if (Outcome.computed) list.ListModified.Include(mod_computation);
    work_done.Association_computed = true;
}

}  // namespace cv
