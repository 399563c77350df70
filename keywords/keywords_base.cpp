/*
 * Builds and runs the holder of key-word results. The constructor creates the plot, link, cluster,
 * key-word and key-word database lists, loads their settings and registers them as the holder's
 * result lists. Other methods keep those settings in step with the text buffer, write the settings
 * to the log and the notes, and store the key-word list inside a zip archive. The link list keeps
 * a pointer to the plot list, and the database list is given the key-word list's statistics list,
 * so creation and destruction follow a fixed order. NewKeywordsHolder creates the holder and
 * returns it as its services interface.
 */
#include "keywords/keywords_base.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StoredFields.h"
#include "platform/vcl/SysUtils.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/stored_file_head.h"
#include "runtime/records/timing_and_requirements.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

namespace {

// The settings-change code after which the key-words settings are read again.
constexpr int32_t kSettingsChangedReason = 233;

// Reads the stored text settings into a fresh record. The base class needs the record inside the
// constructor's initializer list, where only an expression can supply it.
textsett_rec32 TextSettingsOfTheBuffer() {
    textsett_rec32 settings;
    GetTextSettings(settings);
    return settings;
}

}  // namespace

T_WholeKeywordsHolder::T_WholeKeywordsHolder(list_type type, TGetCentreOfMainFormEvent aOnGetCentreOfMainForm,
                                             TOnMainListEntriesKnown aOnMainListEntriesKnown,
                                             TOnFileInformation aOnDudFile, bool aUsingStoplist, bool aUsingLemmalist,
                                             TTextTagHandler* aTextTagHandler,
                                             TTagsToTranslateList* aTextTranslateTagHandler)
    : TKeywordsHolderServices(TextSettingsOfTheBuffer(), std::move(aOnGetCentreOfMainForm),
                              std::move(aOnMainListEntriesKnown), std::move(aOnDudFile), aUsingStoplist,
                              aUsingLemmalist, aTextTagHandler, aTextTranslateTagHandler) {
    // Sets the maximum link span from the stored settings before any list exists. Both spans are
    // set again below from the key-word list's own copy of the settings.
    CV_keywords_settings_type32 settings;
    GetKeywordsSettings(settings);
    fmax_link_span = settings.links_max_min.max_span;
    panic_mode = panic_no_panic;
    MainFile.ListType = type;

    // The plot list must exist before the link list, which keeps a pointer to it without owning
    // it.
    fPlots = CreateList<TKWPlotList>(this);
    fKWLinks = CreateList<TKWLinkList>(this, fPlots.get());
    fClusterList = CreateList<TKWClusterList>(this);
    const fixed_lang_details_rec32& language = TextSettings_Language();
    fKWList = CreateList<TKeyWordList>(this, CurrentSignature[current_tool_var], true,
                                       static_cast<uint16_t>(language.win_codepage), language.lcid);
    // Makes the statistics list's Patrao point back to this holder.
    fKWList->fKWStats->Patrao = this;

    TKeyWordList& kws = *fKWList;
    GetKeywordsSettings(kws.Settings);
    fmax_link_span = kws.Settings.links_max_min.max_span;
    fmin_link_span = kws.Settings.links_max_min.min_span;
    kws.Settings.settings_language = language;

    // The database list is given the key-word list's statistics list, so the key-word list has to
    // be created first.
    fKWDBList = CreateList<TKWDBList>(this, kws.fKWStats.get());
    // A custom sort string is applied only when the language's custom sort number is above 0. The
    // same order string then goes to the database, key-word and cluster lists.
    if (language.custom_sort_string_number > 0) {
        const std::u16string order = GetCurrentCustomSortString();
        fKWDBList->SetCustomSorting(order);
        kws.SetCustomSorting(order);
        fClusterList->SetCustomSorting(order);
    }
    // Runs last, once every list it registers has been created.
    RegisterResultLists();
}

// Resets in a fixed order. The links go before the plots they point to, and the database list goes
// before the key-word list whose statistics list it was given.
T_WholeKeywordsHolder::~T_WholeKeywordsHolder() {
    fClusterList.reset();
    fKWLinks.reset();
    fPlots.reset();
    fKWDBList.reset();
    fKWList.reset();
}

// With no key-word list, returns a default-constructed settings record.
CV_keywords_settings_type32 T_WholeKeywordsHolder::KWSettings() const {
    return fKWList ? fKWList->Settings : CV_keywords_settings_type32{};
}

// With no key-word list or no statistics list, returns a default-constructed record.
TOne_text_stats_rec T_WholeKeywordsHolder::Overall_stats() const {
    if (!fKWList || !fKWList->fKWStats) return TOne_text_stats_rec();
    return fKWList->fKWStats->Overall_stats;
}

// The list held so far is released, not deleted, so it is left to whoever else holds it. The
// holder then owns `list`.
void T_WholeKeywordsHolder::SetKWsToThis(TKeyWordList* list) {
    (void)fKWList.release();
    fKWList.reset(list);
}

// Clears the registry and then adds each list that exists. The associates list and the statistics
// list are read only when their parent list exists; otherwise null is passed, and null entries are
// skipped.
void T_WholeKeywordsHolder::RegisterResultLists() {
    TCorvaneholder::RegisterResultLists();
    TCVBaseListList& lists = CVBaseLists();
    lists.Clear();
    for (TCVBaseDataClass* list : std::initializer_list<TCVBaseDataClass*>{
             fKWList.get(), fPlots.get(), fKWLinks.get(), fClusterList.get(), fKWDBList.get(),
             fKWDBList ? fKWDBList->fShowingAssociatesList.get() : nullptr,
             fKWList ? fKWList->fKWStats.get() : nullptr})
        if (list) lists.Add(list, fOnGetCentreOfMainForm);
}

// A list counts when its ListModified set is not empty and its type number is at most 47. The plot
// list is not among the lists checked.
list_type_set T_WholeKeywordsHolder::ModifiedListTypes() {
    list_type_set set;
    for (TCVBaseDataClass* list : std::initializer_list<TCVBaseDataClass*>{
             fKWList.get(), fClusterList.get(), fKWDBList.get(), fKWLinks.get(),
             fKWList ? fKWList->fKWStats.get() : nullptr})
        if (list && !list->ListModified.Empty() && list->fList_type <= 47) set.Include(list->fList_type);
    return set;
}

// Does nothing when the source text still exists. Otherwise the first statistics entry whose file
// exists becomes the new source text; if none exists, the name stays as it was.
void T_WholeKeywordsHolder::UpdateSearchReplaceFilenames() {
    TCorvaneholder::UpdateSearchReplaceFilenames();
    if (!fKWList) return;
    CV_keywords_settings_type32& s = fKWList->Settings;
    if (DriveAndFileExist(FixedWideToString(s.source_text_filename))) return;
    TCVStatsList* stats = fKWList->fKWStats.get();
    if (!stats) return;
    for (int32_t i = 0; i < stats->Count(); ++i) {
        const std::u16string name = stats->FullFilenameOfEntry(i);
        if (DriveAndFileExist(name)) {
            StringToFixedWide(s.source_text_filename, name);
            return;
        }
    }
}

// The base class and the database list are updated for every reason. The key-word settings are
// read again only for kSettingsChangedReason, and then only the link spans, the language and the
// listed thresholds are copied; all other settings keep their values.
void T_WholeKeywordsHolder::UpdateSettingsFromTextbuf(int32_t reason) {
    TCorvaneholder::UpdateSettingsFromTextbuf(reason);
    if (fKWDBList) fKWDBList->UpdateSettingsFromTextbuf();
    if (reason != kSettingsChangedReason || !fKWList) return;
    CV_keywords_settings_type32 store;
    GetKeywordsSettings(store);
    CV_keywords_settings_type32& s = fKWList->Settings;
    s.links_max_min = store.links_max_min;
    fmax_link_span = s.links_max_min.max_span;
    fmin_link_span = s.links_max_min.min_span;
    textsett_rec32 text;
    GetTextSettings(text);
    s.settings_language = text.language_info;
    s.min_LL_P_value = store.min_LL_P_value;
    s.min_freq = store.min_freq;
    s.max_wanted = store.max_wanted;
    s.exclude_negatives = store.exclude_negatives;
    s.BIC_score_threshold = store.BIC_score_threshold;
    s.log_ratio_threshold = store.log_ratio_threshold;
}

void T_WholeKeywordsHolder::WriteSettingsToLog() {
    if (!fKWList) return;
    const CV_keywords_settings_type32& s = fKWList->Settings;
    AddToLogFile(u"Settings:");
    AddToLogFile(u"language: " + FixedWideToString(s.settings_language.nome));
    AddToLogFile(u"reference corpus: " + FixedWideToString(s.ref_corpus_wordlist_filename));
    AddToLogFile(u"source text: " + FixedWideToString(s.source_text_filename));
}

// ---- notes ----

void T_WholeKeywordsHolder::AppendTextSettingsNotes() {
    // Sets the language before the base class writes its notes, so those notes use the key-word
    // list's language.
    if (fKWList) SetTextSettings_Language(fKWList->Settings.settings_language);
    TCorvaneholder::AppendTextSettingsNotes();
    TStrings& notes = MainNotes();
    const TFormatSettings& fs = UserDefaultFormatSettings;
    auto one = [&](const std::u16string& s) { notes.Add(u"\t" + s); };
    auto two = [&](const std::u16string& s) { notes.Add(u"\t\t" + s); };
    // Indexed by a bool as 0 or 1.
    const std::u16string truth[2] = {u"False", u"True"};

    if (MainFile.ListType == lt_keyword_list && fKWList) {
        const TKeyWordList& kws = *fKWList;
        const CV_keywords_settings_type32& s = kws.Settings;
        one(Format(u"current settings for %s:", {u"key words"}, fs));
        two(Format(u"Source file: %s", {FixedWideToString(s.source_text_filename)}, fs));
        two(u"study word list=" + FixedWideToString(s.source_wordlists));
        two(u"reference corpus=" + FixedWideToString(s.ref_corpus_wordlist_filename));
        two(Format(u"procedure: %s", {MutualInfoChoices(MI_log_likelihood)}, fs));
        two(Format(u"procedure: %s", {u"BIC score"}, fs));
        two(Format(u"procedure: %s", {MutualInfoChoices(MI_Log_Ratio)}, fs));
        two(Format(u"minimum %s = %.2n", {u"Log ratio", double{s.log_ratio_threshold}}, fs));
        two(Format(u"minimum %s = %.2n", {u"BIC score", double{s.BIC_score_threshold}}, fs));
        two(Format(u"p value = %s", {PValueStr(s.min_LL_P_value)}, fs));
        two(Format(u"minimum %s = %d", {u"frequency", int32_t{s.min_freq}}, fs));
        two(Format(u"maximum wanted = %d", {s.max_wanted}, fs));
        two(Format(u"negative KWs excluded = %s", {truth[s.exclude_negatives ? 1 : 0]}, fs));
        if (!s.multiple_source_texts) {
            // Appends a warning mark when fewer than 50 percent of the words were found in the
            // reference corpus.
            one(Format(u"words found in reference corpus = %d %%", {s.percent_little_wds_found_in_rc}, fs) +
                (s.percent_little_wds_found_in_rc < 50 ? u"***!" : u""));
        } else if (temp_words_ignored_by_consistency > 0) {
            // For example, 30 words ignored out of 200 examined gives 30 × 100 / 200 = 15.0
            // percent.
            const float share = static_cast<float>(temp_words_ignored_by_consistency) * 100.0f /
                                static_cast<float>(temp_words_examined);
            one(Format(u"%.1n%% of words ignored as found in less than %.1n%% of text files",
                       {double{share}, double{s.min_texts_percent}}, fs));
        }
        one(kws.fOperatingInUnicode ? u"Unicode" : u"single-byte format");
        // Equal counts mean the list was not cut down; otherwise the message gives both the number
        // obtained and the number kept.
        if (kws.n_actually_obtained == kws.Count())
            one(Format(u"%s: %.0n found", {u"key words", double(kws.n_actually_obtained)}, fs));
        else
            one(Format(u"%.0n KeyWords entries found, now reduced to your pre-set limit (%d)",
                       {double(kws.n_actually_obtained), kws.Count()}, fs));
        if (GetFastMinimalProcessing(current_tool_var)) {
            one(u"minimal processing");
        } else {
            if (Using_Stoplist) one(Format(u"%.0n stop list items found", {double(kws.stoplist_types)}, fs));
            // Links, clusters and plots are reported only for a single source text, as
            // ComputePlots returns false when there are several.
            if (!s.multiple_source_texts) {
                one(Format(u"%s: %.0n found", {u"key word links", double(fKWLinks ? fKWLinks->Count() : 0)}, fs));
                one(Format(u"%s: %.0n found", {u"clusters", double(fClusterList ? fClusterList->Count() : 0)}, fs));
                one(Format(u"%s: %.0n found", {u"plots", double(fPlots ? fPlots->Count() : 0)}, fs));
            }
        }
    } else if (MainFile.ListType == lt_KW_database_list && fKWDBList) {
        const TKWDBList& db = *fKWDBList;
        const TKeyWord_Database_settings& d = db.fSettings;
        one(Format(u"database total files = %.0n", {double(db.database_total_text_files)}, fs));
        one(Format(u"negative KWs excluded = %s", {truth[1]}, fs));
        // The key-word files that added nothing: up to five named, else four
        // and "etc.".
        std::vector<int32_t> marked;
        // A file whose object value is -1 is counted as one that did not meet the settings.
        for (int32_t i = 0; i < db.fComputeKWDBFiles.Count(); ++i)
            if (db.fComputeKWDBFiles.ObjectAsInt(i) == -1) marked.push_back(i);
        if (!marked.empty()) {
            constexpr size_t kMostNamed = 5;
            one(Format(u"total %s = %.0n", {u"files not meeting settings requirements", double(marked.size())}, fs));
            // For example, with 7 marked files, 4 are named and then "etc." is added. With 5
            // marked files, all 5 are named and no "etc." follows.
            const size_t named = marked.size() > kMostNamed ? kMostNamed - 1 : marked.size();
            for (size_t k = 0; k < named; ++k) two(db.fComputeKWDBFiles[marked[k]]);
            if (named < marked.size()) two(u"etc.");
            two(u"('save text file data' option lists details)");
        }
        one(Format(u"minimum texts for database = %d", {d.min_texts_for_database}, fs));
        one(Format(u"associate procedure = %s", {MutualInfoChoices(d.association_statistic)}, fs));
        one(Format(u"minimum associate strength = %4.2g", {double{d.min_association_strength}}, fs));
        one(Format(u"minimum associate texts for database = %d", {d.associate_min_texts}, fs));
        one(Format(u"minimum KWs per text for database = %d", {d.min_KWs_per_text}, fs));
    }
}

// ---- zip ----

bool T_WholeKeywordsHolder::AddToZipFile(const std::u16string& archive, const std::u16string& name) {
    TMemoryStream stream;
    // ListType is switched to lt_keyword_list so that SaveToStream writes the key-word list. The
    // old value is restored on every path, including when an exception is thrown.
    const list_type kept = MainFile.ListType;
    fCheck.signature = CurrentSignature[current_tool_var];
    fCheck.type_of_data.Assign(list_signature32[lt_keyword_list]);
    MainFile.ListType = lt_keyword_list;
    bool ok = false;
    try {
        // The check header is written first and the holder's own stream after it. A short header
        // write fails without saving anything else.
        ok = stream.Write(&fCheck, sizeof fCheck) == static_cast<int64_t>(sizeof fCheck) && SaveToStream(stream);
    } catch (...) {
        MainFile.ListType = kept;
        throw;
    }
    MainFile.ListType = kept;
    if (!ok) return false;
    TZipArchive zip(archive, zmOpenOrCreate);
    // Rewinds the stream so the archive entry receives everything written, from its first byte.
    stream.SetPosition(0);
    const int64_t index = zip.AddFromStream(name, stream, Now());
    // The entry counts as added only when its index is at least 0 and a lookup by name finds that
    // same index. Otherwise the archive is discarded and false is returned.
    const bool added = index >= 0 && zip.FindEntry(name) == index;
    if (!added) {
        zip.Discard();
        return false;
    }
    zip.Close();
    return true;
}

// ---- the creator ----

std::unique_ptr<TKeywordsHolderServices> NewKeywordsHolder(
    list_type type, const textsett_rec32&, TGetCentreOfMainFormEvent aOnGetCentreOfMainForm,
    TOnMainListEntriesKnown aOnMainListEntriesKnown, TOnFileInformation aOnDudFile, bool aUsingStoplist,
    bool aUsingLemmalist, TTextTagHandler* aTextTagHandler, TTagsToTranslateList* aTextTranslateTagHandler) {
    // Returns the holder through the services interface it derives from.
    return std::make_unique<T_WholeKeywordsHolder>(type, std::move(aOnGetCentreOfMainForm),
                                                   std::move(aOnMainListEntriesKnown), std::move(aOnDudFile),
                                                   aUsingStoplist, aUsingLemmalist, aTextTagHandler,
                                                   aTextTranslateTagHandler);
}

}  // namespace cv
