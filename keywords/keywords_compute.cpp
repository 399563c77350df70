// The key-word computation: each study word list (a saved word list, or each
// one inside a zip archive) against one reference word list.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corpus/input/batch_procs.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/warning_dialogs.h"
#include "corpus/results/GridHeadingsU.h"
#include "keywords/keyword_database_export.h"
#include "keywords/keywords_base.h"
#include "keywords/workbook.h"
#include "keywords/multi_tool_base.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StoredFields.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/files/zip_utils.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/list_types.h"
#include "runtime/records/stored_file_head.h"
#include "runtime/records/timing_and_requirements.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"
#include "suite/runtimepack2/Printutilities.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv {

namespace {

// Study running words below which a minimum frequency above 2 becomes 2.
constexpr int32_t kFewRunningWords = 600;
// Study lists this long or longer whose words are all missing from the
// reference list point to a mismatched reference corpus.
constexpr int32_t kMismatchMinimumWords = 100;
// The answer from RefCorpusAndKWMismatch that stops the whole run.
constexpr int32_t kQuitAnswer = 6;

// The running words of a word list: the sum of running words used in the
// list when the index settings ask to recompute total tokens, else the
// overall token count.
int32_t RunningWordsOf(T_WholeWordlistHolder& holder) {
    // Read on every call, so the recompute_total_tokens setting in force is applied to each list.
    wordlist_index_settings_rec index;
    GetWordlistIndexSettings(index);
    // A holder without a statistics list gives zero running words.
    if (!holder.fStats) return 0;
    if (index.mutual_inforec.recompute_total_tokens) {
        // RecomputeTokens runs on the word list first when there is one. The sum is then read from
        // the statistics list's overall record.
        if (holder.fWLWords) holder.fWLWords->RecomputeTokens();
        return holder.fStats->Overall_stats.base.sum_of_running_words_used_in_list;
    }
    return holder.fStats->Overall_stats.base.overall_token_count;
}

// Alphabetical ascending order, as the passes' look-ups need it.
void BringIntoAlphabeticalOrder(TCVWordList& list) {
    const TSortSettingsStored& s = list.CVSortSettings;
    // The list is resorted when its main sort is not alphabetical ascending, when
    // sort_is_alph_ascending is clear, or when it has affixes and a version below 11. For example,
    // a version 10 list with affixes is resorted even when marked alphabetical ascending.
    const bool alphabetical = s.main_sort_is_alphabetical && s.ascending_orders[main_sort];
    const bool stale_affixes = list.StoredListInfo && list.StoredListInfo->data.has_affixes &&
                               list.VersionNumber() < 11;
    if (!alphabetical || stale_affixes || !s.sort_is_alph_ascending) list.DoAlphabeticalAscendingSort();
}

// Gives a word-list holder new empty lists, registered as its result lists
// (its registry must never name a list it no longer holds).
void NewWordlistLists(T_WholeWordlistHolder& h) {
    const fixed_lang_details_rec32& language = h.TextSettings_Language();
    // The word list is made with the holder's language codepage and LCID and is linked back to the
    // holder.
    h.fWLWords = CreateList<TCVWordList>(&h, CurrentSignature[tt_wordlist], lt_word_list, false,
                                         static_cast<uint16_t>(language.win_codepage), language.lcid);
    h.fWLWords->HolderLink = &h;
    h.fStats = CreateList<TCVStatsList>(&h);
    h.RegisterResultLists();
}

// Takes the holder's word list and statistics list for `owner`; the holder
// gets new empty ones.
void DetachLists(T_WholeWordlistHolder& h, TCVBaseHolder* owner, TCVListPtr<TCVWordList>& words,
                 TCVListPtr<TCVStatsList>& stats) {
    // Ownership moves into the caller's pointers, and owner becomes the lists' Patrao. The word
    // list's HolderLink is cleared so it names no holder. The holder then gets fresh empty lists,
    // so it can read the next list at once.
    words = std::move(h.fWLWords);
    stats = std::move(h.fStats);
    words->Patrao = owner;
    words->HolderLink = nullptr;
    stats->Patrao = owner;
    NewWordlistLists(h);
}

// A zip entry is a study word list only with a word-list results file's head.
bool IsWordListHead(const TCheckSignature& head) {
    // Both tests must pass: a word-list signature with another disk list type is refused.
    return head.signature == CurrentSignature[tt_wordlist] && DiskFileType(head) == lt_word_list;
}

// The study list's sheet for the workbook as the grid shows the list; the
// list is left sorted alphabetically ascending.
TKWStudySheet StudySheetOf(TKeyWordList& kws, const std::u16string& text_file_name) {
    TKWStudySheet sheet;
    sheet.text_file_name = text_file_name;
    const TGridHeaderList* headings = kws.GridHeadings();
    const int32_t columns = headings ? headings->Count() : 0;
    // Every column gets a heading, but the rows below hold cells only from column 1 onward, so
    // each row has one cell fewer than the headings.
    for (int32_t c = 0; c < columns; ++c) sheet.headings.push_back(headings->GetHeadingText(c));
    sheet.rows.reserve(static_cast<size_t>(kws.Count()));
    for (int32_t r = 0; r < kws.Count(); ++r) {
        MyYieldProcess();
        std::vector<TWorkbookCell>& cells = sheet.rows.emplace_back();
        for (int32_t c = 1; c < columns; ++c) {
            drawgrid_data_rec rec;
            // Passed through a local so that anything the call does to the row leaves the loop
            // index r untouched.
            int32_t row = r;
            kws.DrawgridDataRec(c, row, rec, kws.BaseGridKind);
            TWorkbookCell& cell = cells.emplace_back();
            cell.is_text = rec.data_type == ddt_string;
            if (cell.is_text)
                cell.text = rec.base_str;
            else
                cell.number = rec.n;
        }
    }
    // The sort comes after the rows are copied. The rows keep the grid's order, and only
    // alphabetical_words follows alphabetical order.
    kws.DoAlphabeticalAscendingSort();
    for (int32_t r = 0; r < kws.Count(); ++r) sheet.alphabetical_words.push_back(kws.KeywordAsString(r));
    return sheet;
}

}  // namespace

std::u16string FileNamePart(const std::u16string& name) {
    // Both slash kinds count as delimiters. For example, "a/b\\c.kws" gives "c.kws". A name with
    // no delimiter is returned whole, and one ending in a delimiter gives an empty string.
    const size_t slash = name.find_last_of(u"/\\");
    return slash == std::u16string::npos ? name : name.substr(slash + 1);
}

// The state of one ComputeKWs run.
struct T_WholeKeywordsHolder::TRun {
    TBatchMode mode = simple_list;
    TKWHandlingAmount amount = KW_each_word_in_little;
    bool allow_batch_saving = false;
    bool min_texts_warning = false;
    // Set when the mismatch question is answered with quit, or always on a mismatch when running
    // without messages. It ends the study loops and makes ComputeKWs return false.
    bool stop = false;
    // The different-languages dialog is shown at most once in a run.
    bool language_warned = false;
    // The reference list's LCID, compared with each study list's language.
    uint32_t reference_lcid = 0;
    // Study lists read whole so far. It feeds the progress percentage and is passed to
    // BatchSaveToTempDir.
    int32_t texts_done = 0;
    // The name part of each kept result. The count of names is given to the batch zip.
    std::vector<std::u16string> result_names;
    // sides[0] is the study side and sides[1] the reference side. Both are passed together to
    // CompareWithReferenceWordlist.
    KeynessSide sides[2];
    // The reference lists are detached from their holder and live for the whole run. study_list
    // lives for one study list.
    TCVListPtr<TCVWordList> reference_list;
    TCVListPtr<TCVStatsList> reference_stats;
    TCVListPtr<TCVWordList> study_list;
    // The workbook export, when a workbook is attached (ExcelFile).
    std::unique_ptr<TKWWorkbookExport> workbook;
};

std::unique_ptr<T_WholeWordlistHolder> T_WholeKeywordsHolder::NewWordlistHolder() {
    return std::make_unique<T_WholeWordlistHolder>(lt_word_list, fOnGetCentreOfMainForm, TOnMainListEntriesKnown{},
                                                   TOnFileInformation{}, Using_Stoplist, Using_Lemmalist,
                                                   TextTagHandler, TextTranslateTagHandler);
}

bool T_WholeKeywordsHolder::ComputeKWs(const TStrings& study, const std::u16string& reference, TBatchMode mode,
                                       TKWHandlingAmount amount, bool allow_batch_saving, bool min_texts_warning,
                                       bool& zip_failed) {
    Global_FailureMessage.clear();
    zip_failed = false;
    StartTiming();
    panic_mode = panic_no_panic;
    Global_batch_mode = mode;
    SetTotalTextsToProcess(study.Count());
    CheckAllFnamesForZippedEntries(study);
    TKeyWordList& kws = *fKWList;
    CV_keywords_settings_type32& s = kws.Settings;
    // The saved key-words settings are loaded into the key-word list's settings before any file is
    // checked.
    GetKeywordsSettings(s);
    temp_words_examined = 0;
    ref_corpus_and_KW_mismatch = 0;

    // A missing first study file or reference file returns false with no message, before the busy
    // flag is set.
    if (study.Count() < 1 || !DriveAndFileExist(study[0]) || !DriveAndFileExist(reference)) return false;
    Global_Busy_Dont_Show_Data = true;

    TRun run;
    run.mode = mode;
    run.amount = amount;
    run.allow_batch_saving = allow_batch_saving;
    run.min_texts_warning = min_texts_warning;
    if (auto* book = dynamic_cast<TWorkbook*>(ExcelFile.get()))
        run.workbook = std::make_unique<TKWWorkbookExport>(*book, ResultsToExcelFilename);

    bool read = false;
    {
        // The reference holder lives only in this block. Its lists are detached into run, so they
        // outlive it.
        std::unique_ptr<T_WholeWordlistHolder> ref = NewWordlistHolder();
        if (GlobalProgress) GlobalProgress->ProgressLongMessage(reference);
        try {
            read = ref->ReadWholeFromFile(reference, tt_wordlist);
        } catch (...) {
            read = false;
        }
        if (read && ref->fWLWords && ref->fStats) {
            // This holder takes the reference list's text settings and its Unicode mode.
            SetTextSettings(ref->TextSettings());
            run.reference_lcid = ref->TextSettings_Language().lcid;
            kws.SetUnicode(ref->fWLWords->fOperatingInUnicode);
            BringIntoAlphabeticalOrder(*ref->fWLWords);
            // Reference running words go in slot 1. Each study list's running words are written to
            // slot 0 in turn.
            s.source_text_running_words[1] = RunningWordsOf(*ref);
            DetachLists(*ref, this, run.reference_list, run.reference_stats);
            run.sides[1] = {run.reference_list.get(), run.reference_stats.get(), 0};
            // source_wordlists holds the first study name, then a comma and the others as joined
            // by StringListToString. For example, study names a, b and c give "a,b,c".
            std::u16string names = study[0];
            TStringList others;
            for (int32_t i = 1; i < study.Count(); ++i) others.Add(study[i]);
            const std::u16string rest = others.Count() > 0 ? StringListToString(u',', others, 0, 200) : u"";
            if (!rest.empty()) names += u"," + rest;
            StringToFixedWide(s.source_wordlists, names);
            StringToFixedWide(s.ref_corpus_wordlist_filename, reference);
        } else {
            read = false;
        }
    }
    if (!read) {
        // The message depends on the cause, checked in this order: the failure message when
        // running without messages, else not found, else not a word-list file, else unreadable.
        if (Global_run_without_error_messages)
            Global_FailureMessage = Format(u"Failed to read %s", {reference});
        else if (!DriveAndFileExist(reference))
            FailedToFind(0, reference);
        else if (!IsStoredFileForTool(reference, tt_wordlist))
            WarnInvalidFileForTool(0, reference, tt_wordlist);
        else
            FailedToRead(0, reference);
    }
    // A panic beyond panic_stop_at_EOF also ends the run here, even after the reference was read.
    if (!read || panic_mode > panic_stop_at_EOF) {
        Global_Busy_Dont_Show_Data = false;
        return false;
    }

    // One study holder is reused for every study list, and its lists are replaced before and after
    // each.
    std::unique_ptr<T_WholeWordlistHolder> holder = NewWordlistHolder();
    T_WholeWordlistHolder& studyholder = *holder;
    const TTimeLinePlotbase basis = GetTimeLinePlotBase();
    const bool rounding = GetTimeLinePlotBaseRounding();
    // The grid headings of all four lists are rebuilt with the current time-line plot base and
    // rounding.
    kws.SetGridHeadings(NewGridHeaderListFor(MainFile.ListType, basis, rounding));
    fPlots->SetGridHeadings(NewGridHeaderListFor(lt_KW_plot_list, basis, rounding));
    fKWLinks->SetGridHeadings(NewGridHeaderListFor(lt_link_list, basis, rounding));
    fClusterList->SetGridHeadings(NewGridHeaderListFor(lt_kw_cluster_list, basis, rounding));
    // A default first-column width and default columns are applied only when no custom heading
    // list was read.
    if (!kws.GridHeadings()->custom_list_read) {
        TCVPrinter_rec printer;
        GetPrinterInfo(printer);
        kws.GridHeadings()->SetHeadingPixelWidth(
            1, static_cast<int16_t>(PixelWidth(printer.units, 96, GetBaseHeadingsWidth(current_tool_var))));
        ApplyDefaultColumns(*kws.GridHeadings());
    }
    if (kws.fKWStats) kws.fKWStats->ClearButNotGridHeadings();

    bool ok = study.Count() > 0;
    // The loop stops after a study file that cannot be read (ok becomes false), at a panic, or
    // when run.stop is set.
    for (int32_t i = 0; i < study.Count() && ok && panic_mode == panic_no_panic && !run.stop; ++i) {
        const std::u16string name = study[i];
        if (IsAZipFile(name)) {
            ok = ComputeKWsForZippedWordlists(run, name, studyholder);
            // Overwritten by each archive, so it reports the last archive handled.
            zip_failed = !ok;
            // In folder batch modes, each archive's results are zipped under the archive's name
            // without its extension.
            if (ok && mode >= folder_batchfiles_holding_individual_data && allow_batch_saving &&
                BatchProcedures.Zip_Too)
                ok = BatchZipFromTempDir(u".kws", ChangedFileExt(FileNamePart(name), u""),
                                         static_cast<int32_t>(run.result_names.size()));
            // The zip routine renews the holder's lists itself, so the renewals below are skipped.
            continue;
        }
        // Fresh lists before reading, so no rows of an earlier list remain.
        NewWordlistLists(studyholder);
        if (ok && panic_mode == panic_no_panic) {
            if (mode == simple_list && GlobalProgress && TotalTextsToProcess() > 0)
                (void)GlobalProgress->OverallPercent(run.texts_done * 100 / TotalTextsToProcess());
            MyYieldProcess();
            if (GlobalProgress) GlobalProgress->ProgressLongMessage(name);
            bool done = false;
            try {
                // A missing or unreadable plain study file sets ok false, which ends the loop
                // after this name. An exception counts as a failed read.
                done = DriveAndFileExist(name) && studyholder.ReadWholeFromFile(name, tt_wordlist) &&
                       studyholder.fWLWords && studyholder.fStats;
            } catch (...) {
                done = false;
            }
            if (done) {
                ++run.texts_done;
                // A name is added only for a result that ComputeKWsForOneWordlist keeps.
                if (ComputeKWsForOneWordlist(run, name, studyholder))
                    run.result_names.push_back(FileNamePart(FixedWideToString(s.source_text_filename)));
            } else {
                ok = false;
            }
            // Warnings follow each plain list only in simple_list mode, with messages on and no
            // stop requested.
            if (mode == simple_list && !Global_run_without_error_messages && !run.stop) AfterStudyList();
        }
        NewWordlistLists(studyholder);
    }

    // The note counts sides[0].n_texts, which holds the texts of the last study list computed.
    if (mode == simple_list)
        StartStandardNotes(0, u"Key word list", Format(u"based on %.0n files", {double(run.sides[0].n_texts)}));
    // The word-list holder marks data busy while it goes.
    holder.reset();
    Global_Busy_Dont_Show_Data = false;
    run.study_list.reset();
    run.reference_list.reset();
    run.reference_stats.reset();
    // A stop requested during the run makes the result false even if each list succeeded.
    if (run.stop) ok = false;
    // In one-batchfile mode, all the results go into a single zip named ZipShortFilename after the
    // loop.
    if (allow_batch_saving && panic_mode <= panic_stop_at_EOF && mode == one_batchfile_holding_individual_data &&
        BatchProcedures.Zip_Too && ok)
        ok = BatchZipFromTempDir(u".kws", BatchProcedures.ZipShortFilename,
                                 static_cast<int32_t>(run.result_names.size()));
    // Summary sheets are written only in a batch mode, with a workbook attached, and when the
    // whole run succeeded.
    if (ok && mode != simple_list && run.workbook) run.workbook->WriteSummarySheets();
    return ok;
}

void T_WholeKeywordsHolder::AfterStudyList() {
    const CV_keywords_settings_type32& s = fKWList->Settings;
    // Warns when the list has lemmas but the settings skip full lemma processing.
    if (s.wordlist_has_lemmas && !s.full_lemma_processing) {
        if (GlobalProgress) GlobalProgress->Hide();
        WarnNotLemmaProcessingButLemmasFound(0);
    }
    // With 42 percent of the words found the warning shows; at 50 or more it does not.
    if (s.handle_amount == KW_each_word_in_little && s.percent_little_wds_found_in_rc < 50) {
        if (GlobalProgress) GlobalProgress->Hide();
        WarnKeyWordsFoundLessThanNPercentMatches(0, s.percent_little_wds_found_in_rc);
    }
}

bool T_WholeKeywordsHolder::ComputeKWsForZippedWordlists(TRun& run, const std::u16string& archive,
                                                         T_WholeWordlistHolder& study) {
    bool ok = false;
    try {
        TZipArchive zip(archive, zmRead);
        const int64_t entries = zip.EntryCount();
        // An archive with no entries returns false and computes nothing.
        ok = entries > 0;
        if (run.mode != simple_list)
            BatchProcedures.OnBatchFileNameAndMaxN(BatchProcedures.ZipShortFilename, u"creating",
                                                   TotalTextsToProcess());
        MyYieldProcess();
        // Fresh lists before the first entry. They are renewed after each entry and once more on
        // leaving, exceptions included.
        NewWordlistLists(study);
        for (int64_t e = 0; e < entries && ok && !run.stop && panic_mode == panic_no_panic; ++e) {
            if (GlobalProgress && TotalTextsToProcess() > 0)
                (void)GlobalProgress->OverallPercent(run.texts_done * 100 / TotalTextsToProcess());
            MyYieldProcess();
            const TZipEntry entry = zip.Entry(e);
            if (GlobalProgress) GlobalProgress->ProgressLongMessage(entry.name);
            // Too large, too short for a head, or not a word list: this
            // archive fails like an unreadable one.
            if (entry.size > max_zipped_wordlist_bytes || entry.size < static_cast<int64_t>(sizeof(TCheckSignature))) {
                ok = false;
                break;
            }
            TMemoryStream stream;
            zip.ExtractToStream(e, stream);
            stream.SetPosition(0);
            TCheckSignature head;
            // A head that cannot be read whole, or is not a word-list head, fails the archive.
            if (stream.Read(&head, sizeof head) != static_cast<int64_t>(sizeof head) || !IsWordListHead(head)) {
                ok = false;
                break;
            }
            // The head has been read off the stream already, so it is handed to the holder before
            // ReadWholeFromStream continues past it.
            study.fCheck = head;
            // An entry that does not read whole, or lacks either list, sets ok false and ends the
            // loop, failing the archive.
            ok = study.ReadWholeFromStream(stream) && study.fWLWords && study.fStats;
            if (ok) {
                ++run.texts_done;
                if (ComputeKWsForOneWordlist(run, entry.name, study))
                    run.result_names.push_back(FileNamePart(FixedWideToString(fKWList->Settings.source_text_filename)));
            }
            NewWordlistLists(study);
            MyYieldProcess();
        }
    } catch (const std::exception&) {
        // An archive that cannot be opened or read fails. Its study lists are still renewed below.
        ok = false;
    }
    NewWordlistLists(study);
    return ok;
}

bool T_WholeKeywordsHolder::ComputeKWsForOneWordlist(TRun& run, const std::u16string& study_name,
                                                     T_WholeWordlistHolder& study) {
    TKeyWordList& kws = *fKWList;
    CV_keywords_settings_type32& s = kws.Settings;
    if (GlobalProgress) GlobalProgress->ShowTimeToGo();
    // The study list is put in alphabetical order and its running words are taken before its lists
    // are detached from the holder.
    BringIntoAlphabeticalOrder(*study.fWLWords);
    const int32_t study_running_words = RunningWordsOf(study);
    s.source_text_running_words[0] = study_running_words;

    TCVListPtr<TCVStatsList> stats;
    DetachLists(study, this, run.study_list, stats);
    TCVWordList& study_list = *run.study_list;
    TCVWordList& reference_list = *run.reference_list;
    // When only one side is Unicode, the other side is converted and the key-word list is marked
    // Unicode. Both lists are then resorted alphabetically, as the passes' look-ups need.
    if (study_list.fOperatingInUnicode != reference_list.fOperatingInUnicode) {
        (study_list.fOperatingInUnicode ? reference_list : study_list).ConvertToUnicode();
        kws.SetUnicode(true);
        study_list.DoAlphabeticalAscendingSort();
        reference_list.DoAlphabeticalAscendingSort();
    }
    const int32_t texts = stats->Count();
    // n_texts is at least 1: a statistics list with no rows still counts as one text.
    run.sides[0] = {&study_list, nullptr, texts > 0 ? texts : 1};
    // The statistics list held before goes to the database when it shares it.
    fKWDBList->KeepStatsFileList(std::exchange(kws.fKWStats, std::move(stats)));
    // kwstats refers to this study's statistics, now owned by the key-word list.
    TCVStatsList& kwstats = *kws.fKWStats;

    if (texts > 1) {
        s.multiple_source_texts = true;
        // Truncated: 12 texts at 25 percent gives 3. At 5 percent the result is 0, and no warning
        // is shown.
        const int32_t min_texts = static_cast<int32_t>(std::trunc(texts * (s.min_texts_percent / 100.0)));
        if (run.min_texts_warning && min_texts >= 1) {
            // The progress window is shown again after the warning only if it was visible before
            // it.
            const bool hidden = GlobalProgress && GlobalProgress->Hidden;
            if (GlobalProgress) GlobalProgress->Hide();
            WarnWillIgnoreEntriesNotInXYPercentOfTexts(0, min_texts, texts, s.min_texts_percent);
            if (GlobalProgress && !hidden) GlobalProgress->ShowWhere(GlobalProgress->AtShellOrTool);
        }
        // Several texts: the first text's name without its extension, followed by "etc.". For
        // example, "a.txt" gives "aetc.".
        StringToFixedWide(s.source_text_filename, ChangedFileExt(kwstats.FullFilenameOfEntry(0), u"") + u"etc.");
    } else if (texts == 1) {
        StringToFixedWide(s.source_text_filename, kwstats.FullFilenameOfEntry(0));
    } else {
        // A statistics list with no rows gives the overall record's filename.
        StringToFixedWide(s.source_text_filename, kwstats.Overall_stats.filename);
    }
    kws.n_texts_identified = texts > 0;

    const fixed_lang_details_rec32 language = study.TextSettings_Language();
    s.settings_language = language;
    bool ok = true;
    // A study list in another primary language than the reference gives no key words. With
    // messages on, the dialog is shown at most once per run.
    if (!SamePrimaryLanguage(language.lcid, run.reference_lcid)) {
        if (Global_run_without_error_messages) {
            Global_FailureMessage = Format(u"Can't compute %s if languages differ", {u"key words"});
        } else if (!run.language_warned) {
            run.language_warned = true;
            CantComputeKWSIfDifferentLanguages(0);
        }
        ok = false;
    }
    if (ok) {
        CV_keywords_settings_type32 store;
        // The thresholds are reread from the stored settings for every list, so a min_freq lowered
        // for a short list does not carry over. For example, a stored min_freq of 5 with 450
        // running words gives 2.
        GetKeywordsSettings(store);
        s.min_texts_percent = store.min_texts_percent;
        s.min_LL_P_value = store.min_LL_P_value;
        s.min_freq = store.min_freq;
        if (study_running_words < kFewRunningWords && s.min_freq > 2) s.min_freq = 2;
        s.max_wanted = store.max_wanted;
        s.exclude_negatives = store.exclude_negatives;
        s.handle_amount = run.amount;

        kws.ClearButNotGridHeadings();
        TKeynessRun keyness{kws, *this};
        keyness.using_lemmalist = Using_Lemmalist;
        keyness.using_stoplist = Using_Stoplist;
        keyness.tool = current_tool_var;
        keyness.stats = KWStats;
        // A negative result from the comparison counts as a failure.
        ok = CompareWithReferenceWordlist(keyness, run.sides) >= 0;

        // A study list of 100 words or more with no word found in the reference counts as a
        // mismatch. Running without messages, or answering quit, stops the whole run.
        if (ok && temp_wds_found_this_file == 0 && study_list.Count() >= kMismatchMinimumWords) {
            ++ref_corpus_and_KW_mismatch;
            if (Global_run_without_error_messages ||
                RefCorpusAndKWMismatch(0, study_name, 0.0, static_cast<double>(study_list.Count())) == kQuitAnswer) {
                run.stop = true;
                ok = false;
            }
        }
    }

    if (ok) {
        // Batch modes start the notes afresh for each list, with that list's text count.
        if (run.mode != simple_list)
            StartStandardNotes(run.sides[0].n_texts, u"Key word list",
                               Format(u"based on %.0n files", {double(run.sides[0].n_texts)}));
        switch (run.mode) {
            case simple_list:
                // In simple_list mode the results stay in the holder. Plots are computed only when
                // there are key words.
                if (kws.Count() > 0) RunPlotStep();
                AddATimingNote(static_cast<list_type>(1));
                if (!GetFastMinimalProcessing(current_tool_var)) AddATimingNote(static_cast<list_type>(11));
                break;
            case one_batchfile_holding_individual_data:
            case folder_batchfiles_holding_individual_data:
                // In the per-text batch modes, a list with key words is plotted, saved to the
                // temporary folder and, when the save succeeds, added to the workbook. Both lists
                // are then cleared so the next study starts empty.
                if (run.allow_batch_saving && kws.Count() > 0) {
                    RunPlotStep();
                    ok = BatchSaveToTempDir(FixedWideToString(s.source_text_filename), run.texts_done,
                                            TotalTextsToProcess());
                    if (ok && run.workbook)
                        run.workbook->AddStudyList(StudySheetOf(kws, FixedWideToString(s.source_text_filename)));
                }
                kwstats.ClearButNotGridHeadings();
                kws.ClearButNotGridHeadings();
                break;
            // The computed list is left as it is in this mode.
            case folder_batchfiles_holding_folderfuls_of_data: break;
        }
    }
    // A failed list leaves no rows in the key-word or statistics list.
    if (!ok) {
        kwstats.ClearButNotGridHeadings();
        kws.ClearButNotGridHeadings();
    }
    // sides[0] is cleared so that it does not point at the study list freed next.
    run.sides[0].list = nullptr;
    run.study_list.reset();
    return ok;
}

void T_WholeKeywordsHolder::RunPlotStep() {
    // Every process time is zeroed, then the key-word list's elapsed time is stamped.
    std::fill(std::begin(Global_process_times), std::end(Global_process_times), TDateTime{0});
    Global_process_times[lt_keyword_list] = ElapsedTime(true);
    CV_keywords_settings_type32& s = fKWList->Settings;
    // Cleared first, so it stays false in fast minimal mode, when the source text is missing, or
    // when ComputePlots fails.
    s.plot_computed = false;
    if (GetFastMinimalProcessing(current_tool_var)) return;
    // Plots need the study's source text file on disk. The plot time is stamped only when
    // ComputePlots succeeds.
    if (DriveAndFileExist(FixedWideToString(s.source_text_filename)) && ComputePlots())
        Global_process_times[lt_KW_plot_list] = ElapsedTime(true);
}

}  // namespace cv
