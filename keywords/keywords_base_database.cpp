// The key-words holder's build of the key-words database from saved key-word
// results: plain ".kws" files and zip archives of them, each read by a
// temporary key-words holder.
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/GridHeadingsU.h"
#include "keywords/keywords_base.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/zip/ZipArchive.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/files/zip_utils.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/stored_file_head.h"
#include "runtime/records/timing_and_requirements.h"
#include "runtime/records/wdef.h"
#include "suite/runtimepack2/Corv_error_dlgs_1.h"

namespace cv {

// The state of one ComputeKWDatabase run.
struct T_WholeKeywordsHolder::TDatabaseRun {
    // Copied from an added result's key-word settings for as long as its min_freq is still zero. A
    // result with a nonzero min_freq therefore fixes it for the run. ComputeKWDatabase copies it
    // into the key-word list's settings only when the database finishes.
    CV_keywords_settings_type32 collected{};  // the key-words settings of the first result used
    // Counts plain files that passed the read and row checks, plus every archive entry looked at,
    // skipped ones included. It feeds the overall percentage and the final progress message.
    int32_t files_read = 0;                   // plain files used and archive entries examined
};

// A fresh key-word list holder for reading one saved result. It shares this holder's
// centre-of-form event, stoplist and lemmalist flags and tag handlers. The list-entries and
// dud-file callbacks are left empty, so reading a result raises neither.
std::unique_ptr<T_WholeKeywordsHolder> T_WholeKeywordsHolder::NewKeywordsResultHolder() {
    return std::make_unique<T_WholeKeywordsHolder>(lt_keyword_list, fOnGetCentreOfMainForm, TOnMainListEntriesKnown{},
                                                   TOnFileInformation{}, Using_Stoplist, Using_Lemmalist,
                                                   TextTagHandler, TextTranslateTagHandler);
}

bool T_WholeKeywordsHolder::ComputeKWDatabase(const TStrings& names) {
    // The busy flag is set first and cleared on both return paths, the early one included.
    Global_Busy_Dont_Show_Data = true;
    TDatabaseRun run;
    Global_FailureMessage.clear();
    StartTiming();
    panic_mode = panic_no_panic;
    SetTotalTextsToProcess(names.Count());
    TKWDBList& db = *fKWDBList;
    // No names, or a database that could not be begun, ends the run with false before any file is
    // read.
    if (names.Count() == 0 || !db.BeganTheDatabase()) {
        Global_Busy_Dont_Show_Data = false;
        return false;
    }
    CheckAllFnamesForZippedEntries(names);
    // Taken after the zip check. When the total is then zero, the names are still walked but the
    // database is never finished and the result is false.
    const bool may_finish = TotalTextsToProcess() > 0;
    for (int32_t i = 0; i < names.Count(); ++i) {
        const std::u16string name = names[i];
        if (GlobalProgress) GlobalProgress->ProgressShortMessageOutOf(name, i, TotalTextsToProcess());
        // Each name is routed by IsAZipFile: an archive has each of its entries examined, any
        // other name is read as a single saved result.
        if (IsAZipFile(name))
            AddZippedKeyWordFilesToDatabase(run, name);
        else
            AddKeyWordFileToDatabase(run, name);
    }
    if (GlobalProgress)
        GlobalProgress->ProgressShortMessageOutOf(Format(u"computing %s", {u"associates"}), run.files_read,
                                                  TotalTextsToProcess());
    bool finished = false;
    if (may_finish) {
        // FinishedTheDatabase is given the database's own count of text files, not files_read.
        finished = db.FinishedTheDatabase(db.database_total_text_files);
        if (finished) {
            TKeyWordList& kws = *fKWList;
            // The key-word list takes the database's statistics list.
            if (kws.fKWStats.get() != db.fStatsFileList) {
                if (TCVListPtr<TCVStatsList> stats = db.ReleaseKeptStats()) {
                    db.KeepStatsFileList(std::exchange(kws.fKWStats, std::move(stats)));
                    RegisterResultLists();
                }
            }
            // The collected settings replace the key-word list's settings. The grid then takes the
            // database headings.
            kws.Settings = run.collected;
            db.SetGridHeadings(KeywordListsHeadings(lt_KW_database_list));
            StartStandardNotes(0, u"Keywords Database", u"");
        }
    }
    Global_Busy_Dont_Show_Data = false;
    return finished;
}

bool T_WholeKeywordsHolder::AddResultToDatabase(TDatabaseRun& run, T_WholeKeywordsHolder& result,
                                                const std::u16string& name) {
    TKeyWordList* kws = result.fKWList.get();
    // A result with no key-word list, or with fewer rows than min_KWs_per_text, is refused. For
    // example, with a minimum of 10, a result of 9 rows returns false and is not added.
    if (!kws || kws->Count() < fKWDBList->fSettings.min_KWs_per_text) return false;
    if (run.collected.min_freq == 0) run.collected = kws->Settings;
    if (GlobalProgress && TotalTextsToProcess() > 0)
        (void)GlobalProgress->OverallPercent(run.files_read * 100 / TotalTextsToProcess());
    fKWDBList->AddToDatabase(*kws, name);
    return true;
}

void T_WholeKeywordsHolder::AddKeyWordFileToDatabase(TDatabaseRun& run, const std::u16string& name) {
    // Once panic_mode leaves panic_no_panic, later plain files are skipped without being read.
    if (panic_mode != panic_no_panic) return;
    std::unique_ptr<T_WholeKeywordsHolder> result = NewKeywordsResultHolder();
    bool read = false;
    try {
        // The file must exist, read whole as a key-words file, and carry the key-word list type,
        // so database files are refused. An exception while reading counts as a failed read.
        read = DriveAndFileExist(name) && result->ReadWholeFromFile(name, tt_keywords) &&
               result->MainFile.ListType == lt_keyword_list;
    } catch (const std::exception&) {
        read = false;
    }
    // Results with no statistics rows are dropped silently and are not counted in files_read.
    if (!read || !result->fKWList || !result->fKWList->fKWStats || result->fKWList->fKWStats->Count() == 0) return;
    // Checked before counting, so a result that is too short does not add to files_read.
    if (result->fKWList->Count() < fKWDBList->fSettings.min_KWs_per_text) return;
    ++run.files_read;
    AddResultToDatabase(run, *result, name);
}

void T_WholeKeywordsHolder::AddZippedKeyWordFilesToDatabase(TDatabaseRun& run, const std::u16string& archive) {
    if (GlobalProgress) GlobalProgress->ProgressShortMessage(Format(u"Reading %s", {FileNamePart(archive)}));
    // Writes a zero-words note, only when logging is on, for an entry that yields nothing.
    const auto log_nothing_found = [&archive] {
        if (keeping_log)
            AddToLogFile(Format(u"%s found in %s", {Format(u"%d valid words + frequencies", {0}), archive}));
    };
    try {
        TZipArchive zip(archive, zmRead);
        const int64_t entries = zip.EntryCount();
        // The loop stops before the next entry once panic_mode leaves panic_no_panic.
        for (int64_t e = 0; e < entries && panic_mode == panic_no_panic; ++e) {
            ++run.files_read;
            if (GlobalProgress) {
                (void)GlobalProgress->ThisPercent(static_cast<int32_t>(e * 100 / entries));
                if (TotalTextsToProcess() > 0)
                    (void)GlobalProgress->OverallPercent(run.files_read * 100 / TotalTextsToProcess());
            }
            MyYieldProcess();
            const TZipEntry entry = zip.Entry(e);
            // A separator is added only when the archive name does not already end in one. current
            // is the name the database records for this entry.
            const bool delimited = !archive.empty() && (archive.back() == u'/' || archive.back() == u'\\');
            const std::u16string current = archive + (delimited ? u"" : u"/") + entry.name;
            if (GlobalProgress) GlobalProgress->ProgressLongMessage(FileNamePart(entry.name));
            // Empty entries are skipped without a log note.
            if (entry.size == 0) continue;
            // Too large to be a key-word result, or too short for a head.
            if (entry.size > max_zipped_wordlist_bytes || entry.size < static_cast<int64_t>(sizeof(TCheckSignature))) {
                log_nothing_found();
                continue;
            }
            TMemoryStream stream;
            zip.ExtractToStream(e, stream);
            stream.SetPosition(0);
            TCheckSignature head;
            if (stream.Read(&head, sizeof head) != static_cast<int64_t>(sizeof head)) {
                log_nothing_found();
                continue;
            }
            // The first entry whose head is not a key-word list shows the wrong-tool warning and
            // ends this archive's loop. Entries added before it stay in the database.
            if (DiskFileType(head) != lt_keyword_list) {
                WrongToolForFile(0, entry.name);
                break;
            }
            std::unique_ptr<T_WholeKeywordsHolder> result = NewKeywordsResultHolder();
            // The head has already been read off the stream, so it is handed to the holder before
            // ReadWholeFromStream continues from after it.
            result->fCheck = head;
            bool read = false;
            try {
                read = result->ReadWholeFromStream(stream) && result->fKWList && result->fKWList->fKWStats &&
                       result->fKWList->fKWStats->Count() > 0;
            } catch (const std::exception&) {
                read = false;
            }
            if (!read) {
                log_nothing_found();
            } else if (!AddResultToDatabase(run, *result, current)) {
                fKWDBList->fComputeKWDBFiles.AddObjectInt(current, -1);
                log_nothing_found();
            }
        }
    } catch (const std::exception&) {
        // An archive that cannot be opened or read adds nothing more.
    }
}

}  // namespace cv
