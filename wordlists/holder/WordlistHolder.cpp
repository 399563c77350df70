// The word-list holder: creation, the overrides of the holder base and the
// computation of word lists over the chosen texts.
#include "wordlists/holder/WordlistHolder.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "corpus/input/FileBufHandler.h"
#include "corpus/input/batch_procs.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/shared_chosen_files.h"
#include "corpus/results/GridHeadingsU.h"
#include "keywords/KeywordsHolderServices.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Messages.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/records/languages_and_locales.h"
#include "runtime/records/timing_and_requirements.h"
#include "suite/runtimepack2/Printutilities.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/counting/WordlistBufferProcessor.h"

namespace cv {

namespace {

// The reason the constructor hands to UpdateSettingsFromTextbuf; the override below reloads
// WordlistSettings only for this reason, so other reasons leave the word-list settings as they
// are.
constexpr int32_t kWordlistSettingsReason = 233;
// After a run, at most this many words of the main list are written to the log.
constexpr int32_t kLoggedFirstWords = 50;

// Both slash kinds count as folder delimiters, so paths of either style split the same way.
bool IsDelimiter(char16_t c) { return c == u'/' || c == u'\\'; }

// The name after the last folder delimiter.
std::u16string FilePartOf(const std::u16string& name) {
    // Scans back from the end to just past the last delimiter: "a/b/c.txt" gives "c.txt", a name
    // with no delimiter comes back whole, and a name ending in a delimiter gives an empty string.
    size_t i = name.size();
    while (i > 0 && !IsDelimiter(name[i - 1])) --i;
    return name.substr(i);
}

// The last folder name of a path ("a/b/c/" and "a/b/c" give "c").
std::u16string LastFolderName(std::u16string path) {
    while (!path.empty() && IsDelimiter(path.back())) path.pop_back();
    // Trailing delimiters are stripped first, so "a/b/c/" becomes "a/b/c" and then "c"; an empty
    // path, or one of delimiters only, gives an empty string.
    return FilePartOf(path);
}

// The batch modes that finish and save one word list for each text.
bool OneListPerText(TBatchMode mode) {
    return mode == one_batchfile_holding_individual_data || mode == folder_batchfiles_holding_individual_data;
}

// The batch modes that work folder by folder: the start of a folder clears the batch names and
// takes the zip name from that folder.
bool FolderMode(TBatchMode mode) {
    return mode == folder_batchfiles_holding_individual_data || mode == folder_batchfiles_holding_folderfuls_of_data;
}

// The "based on" note; %.0n shows the count with no decimals.
std::u16string BasedOnFiles(int32_t n) { return Format(u"based on %.0n files", {static_cast<double>(n)}); }

}  // namespace

// ---- creation ----

T_WholeWordlistHolder::T_WholeWordlistHolder(list_type type, TGetCentreOfMainFormEvent aOnGetCentreOfMainForm,
                                             TOnMainListEntriesKnown aOnMainListEntriesKnown,
                                             TOnFileInformation aOnDudFile, bool aUsing_Stoplist,
                                             bool aUsing_Lemmalist, TTextTagHandler* aTextTagHandler,
                                             TTagsToTranslateList* aTextTranslateTagHandler)
    : TCorvaneholder(
          BufferTextSettings(), std::move(aOnGetCentreOfMainForm), std::move(aOnMainListEntriesKnown), std::move(aOnDudFile),
          aUsing_Stoplist, aUsing_Lemmalist, aTextTagHandler, aTextTranslateTagHandler) {
    // The base was built with BufferTextSettings(); ftextsettings is set again here before any
    // setting is read from it.
    SetTextSettings(ftextsettings);
    Cut_out_StoplistWordsInClusters = false;
    panic_mode = panic_no_panic;
    MainFile.ListType = type;
    WordlistSettings = wordlist_settings_rec{};
    // WordlistSettings was just zeroed; the override, called with the word-list reason, refills it
    // from the text buffer.
    UpdateSettingsFromTextbuf(kWordlistSettingsReason);

    // All the lists below take the code page and locale of the text settings' language.
    const fixed_lang_details_rec32& language = TextSettings_Language();
    const uint16_t code_page = language.win_codepage;
    const uint32_t lcid = language.lcid;
    const int32_t own = CurrentSignature[current_tool_var];
    // The keywords list carries the keywords tool's signature; the other lists carry the current
    // tool's.
    fKeywordsList = CreateList<TKeyWordList>(this, CurrentSignature[tt_keywords], false, code_page, lcid);
    fDetailedConsistencyList =
        CreateList<TDetailedConsistencyList>(this, own, lt_detailed_consistency_list, code_page, lcid);
    fIndexWords = CreateList<TCVWordList>(this, own, lt_wordlist_index_list, false, code_page, lcid);
    fWLWords = CreateList<TCVWordList>(this, own, lt_word_list, false, code_page, lcid);
    // Only the index and main word lists get the back link to this holder.
    fIndexWords->HolderLink = this;
    fWLWords->HolderLink = this;
    // A custom sort order is applied only when the language names one (number above 0), and the
    // same order goes to the main, keywords and consistency lists; the index and statistics lists
    // keep their own order.
    if (language.custom_sort_string_number > 0) {
        const std::u16string order = GetCurrentCustomSortString();
        fWLWords->SetCustomSorting(order);
        fKeywordsList->SetCustomSorting(order);
        fDetailedConsistencyList->SetCustomSorting(order);
    }
    fStats = CreateList<TCVStatsList>(this);
    // Texts in file-name order, as a loaded list sorts them.
    fStats->SetSortLevelAscending(main_sort, true);
    // Needs every list to exist already, since it loads headings into the index, main, statistics
    // and consistency lists.
    ResetListHeadings();
    // Runs last because it registers a raw pointer to each list, the consistency list's relations
    // included.
    RegisterResultLists();
}

T_WholeWordlistHolder::~T_WholeWordlistHolder() {
    // Set first so nothing shows data while the lists are being freed.
    Global_Busy_Dont_Show_Data = true;
    fIndexHandler.reset();
    fClusterPhraseFramesList.reset();
    temp_cluster_wordlists.clear();
    // The registry is emptied before the lists it points to are freed, so it never holds pointers
    // to freed lists.
    fCVBaseLists->Clear();
    fStats.reset();
    fKeywordsList.reset();
    fDetailedConsistencyList.reset();
    fIndexWords.reset();
    fWLWords.reset();
}

// ---- overrides ----

void T_WholeWordlistHolder::AppendTextSettingsNotes() {
    // The base notes come first; each detail below is a tab-indented line after them.
    TCorvaneholder::AppendTextSettingsNotes();
    TStrings& notes = MainNotes();
    auto detail = [&](const std::u16string& s) { notes.Add(u"\t" + s); };
    // Stop-list counts are noted only when a stop list is in use and the statistics list exists.
    if (Using_Stoplist && fStats) {
        const one_text_stats_rec_old_base& overall = fStats->Overall_stats.base;
        detail(Format(u"%.0n stoplist types removed", {static_cast<double>(overall.stoplist_types_removed)}));
        detail(Format(u"%.0n stoplist tokens removed", {static_cast<double>(overall.stoplist_tokens_removed)}));
    }
    detail(fWLWords && fWLWords->OperatingInUnicode() ? u"Unicode" : u"single-byte format");
    // The settings are read fresh into locals rather than taken from the members; the maximum
    // number of texts comes from the text settings, the other limits from the word-list settings.
    wordlist_settings_rec s;
    GetWordlistSettings(s);
    textsett_rec32 t;
    GetTextSettings(t);
    detail(Format(u"minimum %s = %d", {u"frequency", int{s.minimumWordFrequency}}));
    detail(Format(u"maximum %s = %d", {u"frequency", s.maximumWordFrequency}));
    detail(Format(u"minimum %s = %d", {u"texts", int{s.min_texts}}));
    detail(Format(u"maximum %s = %d", {u"texts", t.max_texts}));
    detail(Format(u"minimum %s = %d", {u"word length", int{s.minimumWordLength}}));
    detail(Format(u"maximum %s = %d", {u"word length", int{s.maximumWordLength}}));
    if (t.tag_treatment_computing == wltt_list_tags_only) detail(u"list tags only");
    if (adding_cluster_wordlist_notes) {
        const TClusterListNoteSettings& c = cluster_note_settings;
        // A stop_at outside the strings table falls back to coll_stop_none, so the table is never
        // indexed out of range.
        const size_t stop = c.stop_at < collocates_stop_at_strings.size() ? c.stop_at : coll_stop_none;
        // One detail carries several lines: the "\r\n\t" breaks keep the continuation lines
        // tab-indented, and the last line holds today's date.
        detail(Format(u"%d-%d-word clusters", {c.cluster_size_min, c.cluster_size_max}) + u" " +
               Format(u"(but excluding any based on words whose frequency was higher than %1.3f %%)",
                      {static_cast<double>(c.max_working_percent)}) +
               u"\r\n\t" + Format(u"Stop at = %s", {collocates_stop_at_strings[stop]}) + u"\r\n\t" + u"computed" +
               u" " + DateToStr(Date()));
        detail(Format(u"collocate horizons: %s to %s", {u"L" + IntToStr(c.collocate_horizons.to_left),
                                                         u"R" + IntToStr(c.collocate_horizons.to_right)}));
    }
}

list_type_set T_WholeWordlistHolder::ModifiedListTypes() {
    list_type_set set;
    // Only the main, index, consistency and statistics lists are checked; the keywords list never
    // adds its type here.
    for (TCVBaseDataClass* list : std::initializer_list<TCVBaseDataClass*>{
             fWLWords.get(), fIndexWords.get(), fDetailedConsistencyList.get(), fStats.get()})
        if (list && !list->ListModified.Empty() && list->fList_type <= 47) set.Include(list->fList_type);
    return set;
}

void T_WholeWordlistHolder::ResetListHeadings() {
    // An index run takes the headings stored with the index's type file when that stream is open,
    // else the standard index set.
    if (MainFile.ListType == lt_wordlist_index_list) {
        // The headings stored with the index, when there is one.
        if (fIndexHandler && fIndexHandler->fTypeFileStream) {
            fIndexWords->GridHeadings()->CopyFrom(*fIndexHandler->fTypeFileStream->fGridHeadings);
        } else {
            fIndexWords->GridHeadings()->SetListType(lt_wordlist_index_list);
            fIndexWords->GridHeadings()->LoadStandardSet(lt_wordlist_index_list);
        }
    } else {
        TGridHeaderList& headings = *fWLWords->GridHeadings();
        headings.SetListType(MainFile.ListType);
        headings.LoadStandardSet(MainFile.ListType);
        // Default columns and the column 1 width are applied only when no custom heading list was
        // read; the width is capped at INT16_MAX because it is stored as a 16-bit value.
        if (!headings.custom_list_read) {
            ApplyDefaultColumns(headings);
            headings.SetHeadingPixelWidth(1, static_cast<int16_t>(std::min<int32_t>(BaseHeadingsPixelWidth(tt_wordlist), INT16_MAX)));
        }
    }
    fStats->GridHeadings()->LoadStandardSet(lt_statistics_list);
    fDetailedConsistencyList->GridHeadings()->LoadStandardSet(lt_detailed_consistency_list);
    fDetailedConsistencyList->Relations().GridHeadings()->LoadStandardSet(lt_detailed_consistency_relations_list);
    TCorvaneholder::ResetListHeadings();
}

void T_WholeWordlistHolder::RegisterResultLists() {
    TCVBaseListList& lists = CVBaseLists();
    // The registry is rebuilt from scratch, so calling this again after a list is replaced leaves
    // no stale pointer; the order of the six lists fixes their places in it.
    lists.Clear();
    for (TCVBaseDataClass* list : std::initializer_list<TCVBaseDataClass*>{
             fWLWords.get(), fIndexWords.get(), fKeywordsList.get(), fStats.get(), fDetailedConsistencyList.get(),
             &fDetailedConsistencyList->Relations()})
        lists.Add(list, fOnGetCentreOfMainForm);
    TCorvaneholder::RegisterResultLists();
}

void T_WholeWordlistHolder::ChangeAllToUnicode() {
    // Beyond the base's switch, only the consistency list and the main word list are switched
    // here.
    TCorvaneholder::ChangeAllToUnicode();
    fDetailedConsistencyList->SetUnicode(true);
    fWLWords->SetUnicode(true);
}

bool T_WholeWordlistHolder::MergeWith(TCorvaneholder* other, const std::u16string& name) {
    // Only another word-list holder can be merged, and never the holder itself.
    auto* o = dynamic_cast<T_WholeWordlistHolder*>(other);
    if (!o || o == this) return false;
    bool ok = fWLWords->MergeWith(*o->fWLWords);
    // The consistency merge is called before ok is tested, so it runs even when the word-list
    // merge failed.
    ok = fDetailedConsistencyList->MergeWith(*o->fDetailedConsistencyList) && ok;
    (void)fKeywordsList->MergeWith(*o->fKeywordsList);
    // On failure the statistics and counts are left untouched and the base merge is not run.
    if (!ok) return false;
    // The statistics merge gets the merged row count and both holders' token limits.
    fStats->MergeWith(*o->fStats, fWLWords->Count(), WordlistSettings.tokenlimit, o->WordlistSettings.tokenlimit);
    WordlistCounts.full_token_count += o->WordlistCounts.full_token_count;
    WordlistCounts.original_entries += o->WordlistCounts.original_entries;
    // Entries follow the merged list, while the token and original-entry counts are summed.
    WordlistCounts.entries_count = fWLWords->Count();
    return TCorvaneholder::MergeWith(other, name);
}

bool T_WholeWordlistHolder::SaveWholeListAsText(const std::u16string& fname) {
    // The mode is read once, so every row is written in the same form.
    const bool unicode = fWLWords->OperatingInUnicode();
    return SavedLinesAsUTF16WithMark(
        fWLWords->Count(),
        [&](int32_t i, std::u16string& block) {
            TWordlistEntry* e = fWLWords->Entry(i);
            if (!e) return false;
            block += e->MainWordOnly(unicode);
            block += u'\t';
            block += Format(u"%.0n", {static_cast<double>(e->data.f)});
            return true;
        },
        fname);
}

void T_WholeWordlistHolder::UpdateSettingsFromTextbuf(int32_t reason) {
    TCorvaneholder::UpdateSettingsFromTextbuf(reason);
    // Only the word-list reason reloads WordlistSettings; every reason runs the base update first.
    if (reason == kWordlistSettingsReason) GetWordlistSettings(WordlistSettings);
}

// The call with no arguments logs a success with an empty caller.
void T_WholeWordlistHolder::WriteSettingsToLog() { WriteSettingsToLog(true, {}); }

void T_WholeWordlistHolder::WriteSettingsToLog(bool success, const std::u16string& caller) {
    if (keeping_log)
        AddToLogFile(Format(u"Settings" + std::u16string(u": %s success: %s"),
                            {caller, success ? u"True" : u"False"}));
}

void T_WholeWordlistHolder::CompleteDerivedStats() {
    // The overall standard deviations are finished before the total word statistics are computed;
    // FinishWordlist calls this before the list is built.
    FinishStandardDeviations(fStats->Overall_stats);
    fStats->ComputeTotalWordStats();
}

// ---- lists ----

TCVWordList* T_WholeWordlistHolder::GetWordlistOfKind(list_type kind) {
    // Any kind other than the index list gives the main word list.
    return kind == lt_wordlist_index_list ? fIndexWords.get() : fWLWords.get();
}

TCVListPtr<TCVWordList> T_WholeWordlistHolder::SetWordlistOfKind(list_type kind, TCVListPtr<TCVWordList> list) {
    TCVListPtr<TCVWordList>& place = kind == lt_wordlist_index_list ? fIndexWords : fWLWords;
    // After the swap the new list sits in the holder and the old one is in list, which the caller
    // gets back and now owns; the registry is rebuilt to point at the new one.
    std::swap(place, list);
    RegisterResultLists();
    return list;
}

// Inverts the frequency order: ranks[freq[i]] = i. With freq {2, 0, 1}, ranks becomes {1, 2, 0}.
// Entries outside 0 to n-1 are skipped, and any slot they would have filled (or that a shorter
// freq never reaches) stays 0.
bool T_WholeWordlistHolder::ComputedRankOrdersOfWords() {
    const int32_t n = fWLWords->Count();
    std::vector<int32_t>& ranks = fWLWords->RankOrders();
    ranks.assign(static_cast<size_t>(n), 0);
    const std::vector<int32_t>& freq = fWLWords->FrequencyNums();
    for (int32_t i = 0; i < n && i < static_cast<int32_t>(freq.size()); ++i)
        if (freq[i] >= 0 && freq[i] < n) ranks[static_cast<size_t>(freq[i])] = i;
    return true;
}

void T_WholeWordlistHolder::StatsFilenames(std::u16string& text) {
    text.clear();
    // The full names are joined with nothing between them.
    for (int32_t i = 0; i < fStats->Count(); ++i) text += fStats->FullFilenameOfEntry(i);
}

// ---- the computation ----

TWordIndexSink* T_WholeWordlistHolder::IndexHandler() {
    // A handler in read-only mode counts as none, so the tree and the statistics use an index only
    // when it can be written.
    return fIndexHandler && fIndexHandler->fIndexMode != ifom_read_only ? fIndexHandler.get() : nullptr;
}

bool T_WholeWordlistHolder::MakeWordlist(TSharedChosenFilesClass& files, TBatchMode mode, int32_t& conversions,
                                         list_type type) {
    // The failure message, error name, timings, byte total and conversion count all start empty
    // for each run.
    Global_FailureMessage.clear();
    error_filename.clear();
    std::fill(std::begin(Global_process_times), std::end(Global_process_times), TDateTime{0});
    StartTiming();
    overall_file_bytes_done = 0;
    conversions = 0;
    // The byte bounds of the dispersion divisions come from the chosen files and go to the tree,
    // which puts each token in a division by its byte position.
    const std::vector<int64_t> divisions = files.ComputedByteDivisions(GetWordListDispersionDivisions());

    TBatchProceduresRec& batch = BatchProcedures;
    batch.mode = mode;
    if (GlobalProgress) GlobalProgress->ClearBarsOnly();
    dudfiles->Clear();
    Global_Busy_Dont_Show_Data = true;
    TStringList names;
    panic_mode = panic_no_panic;
    SetTimesEndOfTextHeaderCut(0);

    const int32_t n = files.FileCount();
    const bool index = type == lt_wordlist_index_list;
    // A run with no files fails, and an index run also needs a writable handler that is ready to
    // start.
    bool ok = n > 0 && (!index || (IndexHandler() && fIndexHandler->ReadyToStartComputing()));
    if (ok) {
        MainFile.ListType = type;
        ShowShortProgress(list_type_as_string[type]);
        ResetListHeadings();
        StartProcessUsingTextTagHandler();
        fStats->Overall_stats.base.tokenlimit = WordlistSettings.tokenlimit;
        fStats->Overall_stats.tokenlimit_taken_for_0 = 0;  // this run's basis is stored as it is
        // The tree lives on this stack frame; fTree points to it only until it is reset to nil at
        // the end of this block.
        TWordlistTree tree(this, fStats->Overall_stats, divisions);
        fTree = &tree;
        fTotalTextsToProcess = n;
        CheckAllFnamesForZippedEntries(files);
        // Every batch mode names the zip after the root folder's last name and tells the host the
        // batch name and text count.
        if (mode != simple_list) {
            batch.ZipShortFilename = LastFolderName(batch.BatchRootFolder) + u".zip";
            batch.OnBatchFileNameAndMaxN(batch.ZipShortFilename, u"creating", n);
        }
        const bool composing = LanguageHasCombiningCharacters(ftextsettings.language_info.lcid) ||
                               static_cast<bool>(ftextsettings.RequirePrecomposedCharacters);
        // The running-word count the texts are handed, for the index's start of text and the
        // progress display.
        int32_t running_words = 0;
        bool unfinished = false;  // texts counted since a list was last finished
        // The loop stops as soon as any panic mode is set.
        for (int32_t i = 0; i < n && panic_mode == panic_no_panic; ++i) {
            if (GlobalProgress) {
                GlobalProgress->ThisPercent(0);
                GlobalProgress->OverallPercent(PercentOf(i, std::max(1, fTotalTextsToProcess)));
                // Memory is shown at every 64th text (i = 63, 127, ...).
                if ((i & 63) == 63) GlobalProgress->Memory();
            }
            const TChosenFileDetailsFullRec details = files.GetFullFileDetails(i);
            if (i == 0 && !index) SuggestedFilename = files.SuggestedFilename();
            const int32_t folder = details.basics.FolderData;
            // A text starts or ends a folder when its neighbour's FolderData differs; the first
            // text always starts one and the last always ends one.
            const bool starts_folder = i == 0 || files.GetFullFileDetails(i - 1).basics.FolderData != folder;
            const bool ends_folder = i == n - 1 || files.GetFullFileDetails(i + 1).basics.FolderData != folder;
            TOneFileResult one;
            // Words, wanted state and file kind are recorded for the text only when it was
            // counted.
            if (MadeOneFileWordlist(i, details, files.GetTextualDateAndTime(i), tree, type, composing, starts_folder,
                                    running_words, names, one, conversions)) {
                files.SetWords(i, one.tokens);
                files.SetWanted(i, one.wanted);
                files.SetKindOfFile(i, one.kind);
            }
            // Set even when the text failed, so the list is still finished after the loop.
            unfinished = true;
            // An index that reached a limit ends the run; the old index stays.
            if (index && !fIndexHandler->BuildError().empty()) {
                Global_FailureMessage = fIndexHandler->BuildError();
                error_filename = details.basics.ShortFileName;
                ok = false;
                break;
            }
            // The index never ends a list here; one-list-per-text modes end one at every text, the
            // folderful mode at a folder's last text, and a simple list only after the loop.
            const bool list_ends = !index && (OneListPerText(mode) ||
                                              (mode == folder_batchfiles_holding_folderfuls_of_data && ends_folder));
            if (!list_ends) {
                running_words = WordlistCounts.full_token_count;
                continue;
            }
            // The tokens of the finished list are added to running_words before the count is
            // zeroed and the tree emptied for the next list.
            FinishWordlist(tree, type);
            unfinished = false;
            running_words += WordlistCounts.full_token_count;
            tree.Clear();
            WordlistCounts.full_token_count = 0;
            StartStandardNotes(i + 1, u"Word list", BasedOnFiles(n));
            // Per-text lists are named after the text, folderfuls after the folder as
            // "<folder>_files".
            const std::u16string name = OneListPerText(mode)
                                            ? details.basics.ShortFileName
                                            : Format(u"%s_files", {LastFolderName(details.Path)});
            bool saved = BatchSaveToTempDir(name, i, n);
            // Zipping happens only in a folder mode, at the folder's last text, when zipping was
            // asked for; either failure fails the run.
            if (saved && batch.Zip_Too && ends_folder && FolderMode(mode))
                saved = BatchZipFromTempDir(u".lst", batch.ZipShortFilename, names.Count());
            if (!saved) ok = false;
            // Rows and statistics are cleared but the headings kept, ready for the next list.
            fWLWords->ClearButNotGridHeadings();
            fStats->ClearButNotGridHeadings();
        }
        // This mode saved every list in the loop, so only the zip of all n lists is left.
        if (!index && mode == one_batchfile_holding_individual_data && batch.Zip_Too) {
            if (!BatchZipFromTempDir(u".lst", batch.ZipShortFilename, n)) ok = false;
        } else {
            // A batch list finished in the loop is not finished again.
            if (unfinished || mode == simple_list || index) FinishWordlist(tree, type);
            // The standard notes begin the notes afresh, so they come first.
            if (ok && !index && mode == simple_list)
                StartStandardNotes(n, u"Word list", BasedOnFiles(n - dudfiles->Count()));
            AddATimingNote(type);
            AddATimingNote(lt_sorting);
        }
        // Recorded in every started run, index and failed runs included.
        fWLWords->StoredListInfo->data.has_affixes = tree.has_affixes;
        fTree = nullptr;
    }
    // Cleared even when the run never started.
    Global_Busy_Dont_Show_Data = false;

    if (keeping_log && fWLWords) {
        const int32_t shown = std::min(kLoggedFirstWords, fWLWords->Count());
        AddToLogFile(Format(u"first %.0n words: ", {static_cast<double>(shown)}), false);
        for (int32_t r = 0; r < shown; ++r) {
            // The second argument is true at every tenth word and at the last word logged.
            AddToLogFile(Format(u"word %.0n = %s", {static_cast<double>(r + 1), fWLWords->GetMainWordOfRow(r)}) +
                             u"; ",
                         (r + 1) % 10 == 0 || r + 1 == shown);
        }
    }
    // The type is checked against kListTypeCount before the names table is indexed.
    const std::u16string kind_name = type < kListTypeCount ? list_type_as_string[type] : std::u16string();
    if (ok) {
        ShowShortProgress(u"done");
    } else {
        const std::u16string problem = Format(u"problem making %s in %s", {kind_name, error_filename});
        if (GlobalProgress) GlobalProgress->ShowError(problem);
        // The host gets the stored failure message when there is one, else the general problem;
        // error_filename is empty when no text failed.
        PostFailureToShell(Global_FailureMessage.empty() ? problem : Global_FailureMessage);
    }
    return ok;
}

void T_WholeWordlistHolder::FinishWordlist(TWordlistTree& tree, list_type type) {
    // Only panic_stop skips finishing; other panic modes still finish the list.
    if (panic_mode == panic_stop) return;
    if ((type == lt_wordlist_index_list || BatchProcedures.mode == simple_list) && GlobalProgress)
        GlobalProgress->OverallPercent(100);
    CompleteDerivedStats();
    // An index run builds no rows: the statistics take the index's type count and the tree is not
    // walked.
    if (type == lt_wordlist_index_list && fIndexHandler) {
        Global_process_times[lt_wordlist_index_list] = ElapsedTime(false);
        fStats->SetOverallEntries(fIndexHandler->overall_index_types);
        return;
    }
    // The walk filters the types and adds the rows of the main word list.
    tree.Traverse();
    Global_process_times[lt_word_list] = ElapsedTime(false);
    const int32_t rows = fWLWords->Count();
    fStats->SetOverallEntries(rows);
    WordlistCounts.entries_count = rows;
    WordlistCounts.original_entries = rows;
    fWLWords->SetSortSettingsToDefault(true);
    // Sorted only when there are two or more rows, over rows 0 to rows - 1.
    if (rows > 1) fWLWords->CompleteResort(fWLWords->fLCID, -1, 0, rows - 1, false);
    Global_process_times[lt_sorting] = ElapsedTime(false);
    // Lemma and stop checks run on the sorted list, and the stop-list info goes to the statistics
    // only after CheckStops.
    if (Using_Lemmalist) fWLWords->CheckLemmas();
    if (Using_Stoplist) fWLWords->CheckStops();
    fStats->SetStopListInfo(fWLWords->stoplist_types, fWLWords->stoplist_tokens, fWLWords->stoplist_wordlengths);
}

bool T_WholeWordlistHolder::MadeOneFileWordlist(int32_t i, const TChosenFileDetailsFullRec& details, double date,
                                                TWordlistTree& tree, list_type type, bool composing,
                                                bool starts_folder, int32_t running_words, TStringList& batch_names,
                                                TOneFileResult& result, int32_t& conversions) {
    const TBatchMode mode = BatchProcedures.mode;
    // Only a word list starts afresh here: at every text in one-list-per-text modes, and at a
    // folder's first text in the folderful mode.
    const bool new_list = type == lt_word_list &&
                          (OneListPerText(mode) || (mode == folder_batchfiles_holding_folderfuls_of_data && starts_folder));
    if (new_list) {
        if (FolderMode(mode) && starts_folder) {
            if (mode == folder_batchfiles_holding_folderfuls_of_data) fStats->ClearFolders();
            batch_names.Clear();
            BatchProcedures.ZipShortFilename = LastFolderName(details.Path) + u".zip";
        }
        // The overall statistics are reset for the new list, keeping the token limit and the
        // statistics list's overall file name.
        const int32_t tokenlimit = tree.fOverall_Stats.base.tokenlimit;
        tree.fOverall_Stats = TOne_text_stats_rec{};
        tree.fOverall_Stats.base.tokenlimit = tokenlimit;
        tree.fOverall_Stats.filename = fStats->Overall_stats.filename;
        WordlistCounts = wordlist_counts_rec{};
    }
    if (FolderMode(mode)) batch_names.Add(details.basics.ShortFileName);
    // The per-text counters start from zero for each text.
    tree.Clearables = TWLTree_rec{};
    // The segment counts before this text, so AfterTextCounted can set the overall counts as this
    // text's plus the earlier ones.
    int32_t segments_before[5];
    for (int k = 0; k < 5; ++k) segments_before[k] = tree.fOverall_Stats.base.text_info[k].n;
    tree.Clearables.file_number = i + 1;
    TIndexHandler* index = type == lt_wordlist_index_list && IndexHandler() ? fIndexHandler.get() : nullptr;
    if (index) index->SetRunningWordsAtFileStart(running_words);

    const std::u16string full_name = FolderWithDelimiter(details.Path) + details.basics.ShortFileName;
    bool converted = false;
    bool ok = false;
    std::u16string skipped_because;
    try {
        for (;;) {
            // A new reader is made on each pass; it gets the bytes of the earlier texts as the
            // offset of this text's positions, and a callback that switches the tree when a UTF-16
            // text arrives.
            TWordlistBufferProcessor reader(
                this, i == 0, composing, type, details, &tree, TextTagHandler,
                [&tree](bool unicode) { tree.ConvertToUnicode(unicode); }, overall_file_bytes_done);
            // Cleared before reading, so only this reading can ask for a conversion.
            reader.PleaseConvertTheFileToUnicode = false;
            const bool set_up = reader.SetupTheBuffer();
            ok = set_up && reader.ReadAndProcess(i + 1);
            if (ok) {
                const TFileHandledRec& info = reader.FileHandledInfo;
                // The file kind: 8-bit by default, zip when the text is in a zip, 16-bit when the
                // buffer is UTF-16 without a conversion; a UTF-8 signature overrides all of these.
                result.kind = {fc_8_bit};
                if (details.basics.Zip_Num > 0)
                    result.kind = {fc_Zip};
                else if (reader.BufferIsUnicode() && !static_cast<bool>(info.Had_to_convert_to_unicode))
                    result.kind = {fc_16_bit};
                if (static_cast<bool>(info.UTFSigned)) result.kind = {fc_UTF8};
                result.wanted = static_cast<bool>(info.ThisFileNotWanted) ? cf_unwanted : cf_wanted;
                AfterTextCounted(i, info.Complete_File_size, date, tree, running_words, segments_before,
                                 result.tokens);
                // The text's section starts and its end go to the index.
                if (index) {
                    TSectionStartsList none;
                    // The end-of-text mark is made only when the section update succeeded, and
                    // either failure makes the text fail.
                    ok = index->UpdatedMarkupSections(reader.BufferDetails.SectionStarts ? *reader.BufferDetails.SectionStarts : none) &&
                         index->MakeLastEntryEOT();
                }
                break;
            }
            // The host agreed to convert the text on disk: once, and only
            // when the conversion succeeds is it read again.
            if (reader.PleaseConvertTheFileToUnicode && !converted) {
                converted = true;
                if (ConvertATextFileAnsiToUTF16(full_name, fWLWords->fLCID)) {
                    ++conversions;
                    continue;
                }
            }
            dudfiles->Add(full_name);
            if (fOnDudFile) fOnDudFile(details);
            // A buffer that could not be set up is reported as empty, one that was set up but not
            // read as not processed.
            skipped_because = set_up ? u"not processed" : u"empty";
            break;
        }
    } catch (const ETextChanged&) {
        ok = false;  // met before any of its words was counted
        error_filename = details.basics.ShortFileName;
        skipped_because = kTextChangedReason;
    } catch (...) {
        ok = false;
        error_filename = details.basics.ShortFileName;
        skipped_because = ExceptionText(std::current_exception());
    }
    // The run goes on without the text: the host is told which and why. A
    // stopped run and an index that reached its limit skip nothing.
    const bool index_stopped = index != nullptr && !index->BuildError().empty();
    // Skipped texts are reported only when the run goes on: not on success, not after a panic, and
    // not when the index reached its limit.
    if (!ok && panic_mode == panic_no_panic && !index_stopped) PostSkippedTextToShell(full_name, skipped_because);
    return ok;
}

void T_WholeWordlistHolder::AfterTextCounted(int32_t i, int64_t size, double date, TWordlistTree& tree,
                                             int32_t running_words, const int32_t (&segments_before)[5],
                                             int32_t& tokens) {
    TOne_text_stats_rec& text = tree.ftemp_stats;
    TOne_text_stats_rec& overall = tree.fOverall_Stats;
    // A negative size counts as 0 bytes; the run total grows by it, so the next text's positions
    // start past this one.
    const int64_t bytes = std::max<int64_t>(size, 0);
    text.base.filenum = i;
    text.base.file_size = StatsFileSize(bytes);
    overall_file_bytes_done += bytes;
    const int32_t* wd = tree.Clearables.wd_contagems;
    text.base.text_info[0].n = wd[0];
    // Word lengths 0 to 50 (51 slots) are added to the overall counts.
    for (int k = 0; k <= 50; ++k) overall.base.word_lengths[k] += text.base.word_lengths[k];
    MyYieldProcess();
    // With a writable index the entry counts come from the index, else from the tree's types and
    // this text's new entries.
    if (IndexHandler()) {
        overall.base.entries = fIndexHandler->overall_index_types;
        text.base.entries = fIndexHandler->this_files_index_entries;
    } else {
        overall.base.entries = tree.Count();
        text.base.entries = tree.Clearables.this_files_entries;
    }
    for (int k = 1; k <= 4; ++k) overall.base.text_info[k].n = text.base.text_info[k].n + segments_before[k];
    // For sentences, paragraphs and sections (the heading slot is skipped) the words since the
    // last boundary of that kind, clamped to 0, are a final segment: wd[0] = 120 and wd[1] = 100
    // give a sentence of 20.
    for (int k : {1, 2, 4}) tree.AddSegmentLengthStats(std::max(0, wd[0] - wd[k]), k);
    FinishStandardDeviations(text);
    text.base.numbers_removed = tree.Clearables.numbers_removed_count;
    overall.base.numbers_removed += text.base.numbers_removed;
    tokens = text.base.overall_token_count;
    SetStatsDate(text, date);
    SetStatsDate(overall, date);
    // The text's statistics row goes in; per-text lists are told so.
    fStats->AddEntry(text, OneListPerText(BatchProcedures.mode));
    // The tree's overall statistics replace the list's, but the list keeps its own overall file
    // name.
    const std::u16string overall_name = fStats->Overall_stats.filename;
    fStats->Overall_stats = overall;
    fStats->Overall_stats.filename = overall_name;
    if (GlobalProgress) GlobalProgress->RunningWords(running_words);
    MyYieldProcess();
    // The own window is told which text is done and the overall entry count, unless it is 0 or the
    // placeholder.
    if (global_own_HWnd != 0 && global_own_HWnd != kPlaceholderOwnWindow)
        PostMessage(global_own_HWnd, kWordlistTextDoneMessage, static_cast<WPARAM>(i),
                    static_cast<LPARAM>(overall.base.entries));
}

// ---- comparison ----

bool T_WholeWordlistHolder::ComparedWordlists(const std::u16string& study, const std::u16string& reference,
                                              bool flag) {
    // Dud texts of the comparison are handled by this holder.
    std::unique_ptr<TKeywordsHolderServices> kw = CreateKeywordsHolder(
        lt_keyword_list, ftextsettings, fOnGetCentreOfMainForm, {},
        [this](const TChosenFileDetailsFullRec& d) { DudTextFile(d); }, false, false, TextTagHandler,
        TextTranslateTagHandler);
    // Without a keywords holder the busy flag is cleared and the comparison fails.
    if (!kw) {
        Global_Busy_Dont_Show_Data = false;
        return false;
    }
    // Fast minimal processing only for this comparison: later runs of the
    // tool find it as it was.
    const bool fast_before = GetFastMinimalProcessing();
    SetFastMinimalProcessing(true);
    bool ok = false;
    {
        TStringList study_list;
        study_list.Add(study);
        bool zip_failed = false;
        try {
            // A thrown exception counts as failure; the zip failure flag is not used further.
            ok = kw->ComputeKWs(study_list, reference, simple_list, static_cast<TKWHandlingAmount>(flag), true, false,
                                zip_failed);
        } catch (...) {
            ok = false;
        }
    }
    // Restored whether the comparison succeeded or not.
    SetFastMinimalProcessing(fast_before);
    if (ok && kw->fKWList) {
        // The previous keywords list is freed here and the computed one taken over by pointer,
        // before SetKWsToNil is called on the keywords holder that is destroyed below.
        fKeywordsList.reset(kw->fKWList.get());
        kw->SetKWsToNil();
        // This holder owns the list and its statistics from now on.
        fKeywordsList->Patrao = this;
        if (fKeywordsList->fKWStats) fKeywordsList->fKWStats->Patrao = this;
        // The keywords list pointer changed, so the registry is rebuilt.
        RegisterResultLists();
        TKeyWordList& list = *fKeywordsList;
        MainNotes().Add(
            DateTimeToStr(Now()) + u"\t" +
            Format(u"Dice coefficient, based on %d and %d types of %d or greater frequency = %1.3f",
                   {list.wds_considered_for_Dice[0], list.wds_considered_for_Dice[1], int{list.Settings.min_freq},
                    static_cast<double>(list.DiceCoefficient)}));
        TGridHeaderList& headings = *list.GridHeadings();
        // Standard headings are loaded only when the list has none; columns 2 and 5 then name the
        // two texts without folder or extension.
        if (headings.Count() == 0) headings.LoadStandardSet(lt_keyword_list);
        headings.SetHeadingText(2, Format(u"freq. in %s", {ChangedFileExt(FilePartOf(study), u"")}));
        headings.SetHeadingText(5, Format(u"freq. in %s", {ChangedFileExt(FilePartOf(reference), u"")}));
    }
    // The keywords holder is freed before the busy flag is cleared.
    kw.reset();
    Global_Busy_Dont_Show_Data = false;
    return ok;
}

}  // namespace cv
