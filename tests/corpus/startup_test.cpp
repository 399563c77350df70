/*
 * Tests the start and stop of the corpus package and its use as a loadable library.
 * CorpusPackageStart creates the shared globals and CorpusPackageStop frees them; a stop followed
 * by a start must reproduce the state of an earlier fresh start, and a second start changes
 * nothing. TakeSnapshot flattens the globals into comparable texts and numbers, and DisturbGlobals
 * changes them in between, so a restart that failed to reset something shows up as a difference.
 * Further tests cover the host file name choosing the tool, the units' stop order, the
 * finalisation log lines and the symbols the library exports.
 */
#include "corpus/input/corpus_startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "corpus/input/FileBufHandler.h"
#include "corpus/input/TEXTBUF.h"
#include "corpus/input/batch_procs.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/input/corv_minimal_progress.h"
#include "corpus/input/font_stuff.h"
#include "corpus/input/html_utils.h"
#include "corpus/input/language_detailsU.h"
#include "corpus/input/myTagSwapLists.h"
#include "corpus/results/GridStyleNamesU.h"
#include "corpus/results/ToolPagesU.h"
#include "corpus/results/modify_source_texts_basics.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Library.h"
#include "platform/win/Process.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/wdef.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/support/debug_log_test.h"
#include "tests/support/temp_folder.h"

using namespace cv;

namespace {

// Every global the corpus units' start-up sets, as one comparable value.
struct Snapshot {
    // Every string-valued global, in a fixed order.
    std::vector<std::u16string> texts;
    // Counts, flags, addresses and raw bytes, each widened to intptr_t.
    std::vector<intptr_t> numbers;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Event handlers are recorded only as set or unset, and dialogs as function addresses. Lists that
// may be absent are recorded by their count, or -1 when null, and progress, font and language
// details are read only behind their null checks. The order of pushes must not change, since two
// snapshots are compared element by element.
Snapshot TakeSnapshot() {
    Snapshot s;
    const TBatchProceduresRec& b = BatchProcedures;
    s.texts = {b.BatchFullFilename, b.BatchRootFolder, b.BatchRootCopyTo, b.ZipShortFilename,
               CurrentActivity.caption, CurrentActivity.routine};
    s.texts.insert(s.texts.end(), collocates_stop_at_strings.begin(), collocates_stop_at_strings.end());
    s.numbers = {b.mode, b.ExtraFoldersUsed, b.Files_to_Process, b.files_saved,
                 reinterpret_cast<intptr_t>(b.BatchTempFileNames), b.ZipToStream,
                 b.Computations_In_Place_Not_temp_dir, b.UseExtraFolders,
                 b.Delete_Results_After_Zipping, b.Zip_Too, static_cast<bool>(b.OnAddingToZip),
                 static_cast<bool>(b.OnZipProgress), GlobalProgress != nullptr,
                 EntityList ? EntityList->Count() : -1, CustomSortStrings ? CustomSortStrings->Count() : -1,
                 static_cast<intptr_t>(global_own_HWnd),
                 reinterpret_cast<intptr_t>(OKtoReplaceWithNewVersionWithBackupDialog),
                 reinterpret_cast<intptr_t>(FailedToSaveDialog)};
    if (GlobalProgress) {
        s.numbers.push_back(GlobalProgress->Hidden);
        s.numbers.push_back(GlobalProgress->AtShellOrTool);
        s.numbers.push_back(GlobalProgress->Using_statusbar_progress_THIS());
        // The progress parameters are copied byte by byte, one number per byte, so a change to any
        // field of tProgressParams shows up.
        std::vector<uint8_t> params(sizeof(tProgressParams));
        std::memcpy(params.data(), &GlobalProgress->Params(), params.size());
        s.numbers.insert(s.numbers.end(), params.begin(), params.end());
    }
    for (const TInstallableFile& f : InstallableFiles) s.numbers.insert(s.numbers.end(), f.values.begin(), f.values.end());
    s.texts.push_back(my_temp_path);
    s.texts.insert(s.texts.end(), GridStyleNames.begin(), GridStyleNames.end());
    s.numbers.insert(s.numbers.end(), {current_tool_var, static_cast<intptr_t>(system_default_LCID),
                                       OneToolWindowList != nullptr, AllInstalledLanguages != nullptr});
    for (const TFontGroup& group : FontGroups) {
        s.numbers.insert(s.numbers.end(), {group.found, group.fonts != nullptr});
        for (int32_t i = 0; group.fonts && i < group.fonts->Count(); ++i) {
            s.texts.push_back(group.fonts->Get(i));
            s.numbers.push_back(group.fonts->ObjectAsInt(i));
        }
    }
    if (AllInstalledLanguages) {
        s.numbers.insert(s.numbers.end(), AllInstalledLanguages->all_LCIDS.begin(),
                         AllInstalledLanguages->all_LCIDS.end());
        const TListOfAllNamesStringlist& names = *AllInstalledLanguages->ListOfAllNames;
        for (int32_t i = 0; i < names.Count(); ++i) {
            // Each name's object is a TMyLangRecHolder, whose data holds the language record.
            const TMyLangRec& rec = static_cast<const TMyLangRecHolder*>(names.Objects(i))->data;
            s.texts.insert(s.texts.end(), {names[i], rec.LangName});
            s.numbers.insert(s.numbers.end(), {rec.FLCID, rec.IsInstalled});
        }
    }
    return s;
}

// Changes every global a run may change.
void DisturbGlobals() {
    BatchProcedures.mode = folder_batchfiles_holding_individual_data;
    BatchProcedures.files_saved = 4;
    BatchProcedures.BatchRootFolder = u"/x";
    BatchProcedures.Zip_Too = true;
    BatchProcedures.OnZipProgress = [](TObject*, const std::u16string&, double, TZFProcessOperation,
                                       TZFProgressPhase, bool&) {};
    SetCurrentActivity(u"sorting", u"Sort");
    collocates_stop_at_strings[2] = u"x";
    CustomSortStrings->Add(u"ab");
    EntityList->Clear();
    GlobalProgress->ProgressShortMessage(u"busy");
    GlobalProgress->Hidden = true;
    GlobalProgress->AtShellOrTool = t_Tool;
    global_own_HWnd = 77;
    OKtoReplaceWithNewVersionWithBackupDialog = [](const std::u16string&) { return 0; };
    FailedToSaveDialog = [](const std::u16string&) {};
    InstallableFiles[1].values = {5, 6, 7};
    my_temp_path = u"/elsewhere/";
    current_tool_var = tt_wordlist;
    GridStyleNames[3] = u"x";
    system_default_LCID = 0x0407;
    FontGroups[kWesternFontGroup].fonts->AddObjectInt(u"Extra Face", 4);
    FontGroups[0].found = true;
    AllInstalledLanguages->ListOfAllNames->Delete(0);
    AllInstalledLanguages->all_LCIDS.push_back(0x0409);
}

// Calls each of the three notifications with arbitrary arguments. Callers wrap it in
// EXPECT_NO_THROW.
void CallTheNotifications(const TBatchProceduresRec& r) {
    r.OnBatchFileNameAndMaxN(u"batch.zip", u"word list", 3);
    r.OnZippingASection(1, 2, true);
    r.OnProgressing(1);
}

}  // namespace

// A record made anywhere can have its notifications called without a test.
TEST(BatchProceduresRecord, FreshRecordsNotificationsDoNothing) {
    // A default-built record can have its notifications called, and both of its zip handlers are
    // empty.
    const TBatchProceduresRec fresh;
    EXPECT_NO_THROW(CallTheNotifications(fresh));
    EXPECT_FALSE(fresh.OnAddingToZip);
    EXPECT_FALSE(fresh.OnZipProgress);
}

// Stopping and starting first gives a reference state regardless of earlier tests. After the
// globals are disturbed, a stop must null every owned pointer and the window handle, and the start
// that follows must match the reference snapshot.
TEST(CorpusStartUp, UnitsAreStartedInTestsAndRestartCleanly) {
    ASSERT_TRUE(CorpusPackageStarted());
    ASSERT_NE(GlobalProgress, nullptr);
    ASSERT_NE(EntityList, nullptr);
    ASSERT_NE(OneToolWindowList, nullptr);
    ASSERT_NE(AllInstalledLanguages, nullptr);
    for (const TFontGroup& group : FontGroups) ASSERT_NE(group.fonts, nullptr);
    // Earlier tests may have changed globals: begin from a fresh start.
    CorpusPackageStop();
    CorpusPackageStart();
    const Snapshot first = TakeSnapshot();
    // A fresh start holds three entities, and "no limits" is the first stop-at string.
    EXPECT_EQ(EntityList->Count(), 3);
    EXPECT_EQ(collocates_stop_at_strings[0], u"no limits");

    DisturbGlobals();
    CorpusPackageStop();
    EXPECT_FALSE(CorpusPackageStarted());
    EXPECT_EQ(GlobalProgress, nullptr);
    EXPECT_EQ(EntityList, nullptr);
    EXPECT_EQ(CustomSortStrings, nullptr);
    EXPECT_EQ(global_own_HWnd, 0u);
    EXPECT_EQ(OneToolWindowList, nullptr);
    EXPECT_EQ(AllInstalledLanguages, nullptr);
    for (const TFontGroup& group : FontGroups) EXPECT_EQ(group.fonts, nullptr);
    EXPECT_NO_THROW(CallTheNotifications(BatchProcedures));  // none left calling a freed handler
    CorpusPackageStop();  // a stop when stopped does nothing

    CorpusPackageStart();
    EXPECT_TRUE(CorpusPackageStarted());
    const Snapshot again = TakeSnapshot();
    // Texts and numbers are compared separately, so a failure shows which half differs.
    EXPECT_EQ(again.texts, first.texts);
    EXPECT_EQ(again.numbers, first.numbers);
    EXPECT_NO_THROW(CallTheNotifications(BatchProcedures));
}

// The earlier test leaves the package started, so this start must keep the same progress object
// and the changed files_saved. The value is set back to 0 afterwards.
TEST(CorpusStartUp, ASecondStartDoesNothing) {
    TProgressClass* progress = GlobalProgress;
    BatchProcedures.files_saved = 2;
    CorpusPackageStart();
    EXPECT_EQ(GlobalProgress, progress);
    EXPECT_EQ(BatchProcedures.files_saved, 2);
    BatchProcedures.files_saved = 0;
}

// The package restarted as a host of the given program file name loads it.
class CorpusHostTest : public ::testing::Test {
protected:
    // Clears the test program name, the shell window and the save flag, then restarts, so later
    // tests run under a package started with the default name.
    void TearDown() override {
        SetProgramFileNameForTests(u"");
        SetShellWnd(0);
        SetMaySaveCVBufferFile(false);
        CorpusPackageStop();
        CorpusPackageStart();
    }
    // The program name is set while stopped, so that the following start picks it up.
    static void RestartFrom(const std::u16string& host) {
        CorpusPackageStop();
        SetProgramFileNameForTests(host);
        CorpusPackageStart();
    }
};

// The running tool comes from the host's file name; only the shell program
// with no shell window registered writes the settings' defaults, and nothing
// ends the host.
TEST_F(CorpusHostTest, HostNameChoosesTheToolAndOnlyALoneShellWritesDefaults) {
    const struct {
        std::u16string host;
        HWND shell_window;
        tool_type tool;
        bool defaults_written;
    } cases[] = {
        {u"/opt/hosts/unknown_host", 0, tt_no_tool_at_all, false},
        {u"/opt/hosts/" + GetShortToolFilename(tt_wordlist), 0, tt_wordlist, false},
        {u"/opt/hosts/" + GetShortToolFilename(tt_shell), 0, tt_shell, true},
        {u"/opt/hosts/" + GetShortToolFilename(tt_shell), 5, tt_shell, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host.begin(), c.host.end()));
        // The tool is preset to another value, so the expected tool can only come from the
        // restart. The save flag starts true, so a written default shows up as it turning false.
        current_tool_var = tt_kwicker;
        SetShellWnd(c.shell_window);
        SetMaySaveCVBufferFile(true);  // not the default
        RestartFrom(c.host);
        EXPECT_TRUE(CorpusPackageStarted());
        EXPECT_EQ(current_tool_var, c.tool);
        EXPECT_EQ(GetMaySaveCVBufferFile(), !c.defaults_written);
        EXPECT_EQ(GetShellWnd(), c.shell_window);
    }
}

// The units with steps, in the order the units are linked.
TEST(CorpusStartUp, UnitsStartInTheirLinkOrder) {
    // FreeSparedTextBuffers appears among the stop steps even though it is not named as a unit's
    // finalisation.
    const std::vector<void (*)()> expected{
        batch_procs_finalization, myTagSwapLists_finalization, TEXTBUF_finalization,
        corv_minimal_progress_finalization, FontGroupLists_finalization, font_stuff_finalization,
        language_detailsU_finalization, corv_minimal_finalization, chosenfilesBaseU_finalization,
        FreeSparedTextBuffers, html_utils_finalization, modify_source_texts_basics_finalization, ToolPagesU_finalization,
        GridStyleNamesU_finalization};
    std::vector<void (*)()> stops;
    // Only each unit's stop step is compared.
    for (const TUnitSteps& unit : CorpusPackageUnits()) stops.push_back(unit.stop);
    EXPECT_EQ(stops, expected);
}

class CorpusStartUpLog : public testing_support::DebugLogTest {
protected:
    CorpusStartUpLog() : DebugLogTest("cv_startup_log_") {}
};

// The units finish in the reverse of their start order, each saying so in the
// debug log; the installed languages are logged as they are found.
TEST_F(CorpusStartUpLog, UnitsFinishInReverseOrderAndLogIt) {
    // The restart logs the stop of the units and then the languages found by the start. Logging is
    // turned off before the text is read.
    StartLog(true);
    CorpusPackageStop();
    CorpusPackageStart();
    keeping_log = false;
    const std::u16string log = LogText();
    size_t at = 0;
    for (const std::u16string_view expected :
         {u"quit modify_source_texts_basics", u"quit html_utils", u"quit chosenfilesBaseU, ", u"and quit corv_minimal", u"quit language_detailsU, ",
          u"quit font_stuff, ", u"quit corv_minimal_progress, ", u"quit TEXTBUF", u"quit myTagSwapLists",
          u"system languages: ", u"\tEnglish\r\n"}) {
        // Each search begins after the previous match, so the pieces must appear in this order.
        // The quits checked run in the reverse of the expected link order, and units not listed
        // here are not checked.
        const size_t found = log.find(expected, at);
        ASSERT_NE(found, std::u16string::npos) << std::string(expected.begin(), expected.end()) << " after " << at;
        at = found + expected.size();
    }
}

// The library, loaded by name, starts and answers through its exported
// functions; its units' entry points stay inside it (tests/api drives the
// start-up itself).
TEST(CorpusPackageLoad, LoadsByNameAndShowsOnlyItsExports) {
    // The Itanium-mangled names of cv::CorpusPackageStart and cv::GlobalProgress are not found,
    // while the plain-named GetWordlistCount is found and gives 0 for this load.
    HMODULE package = LoadLibrary(UTF8ToString(CV_CORPUS_PACKAGE));
    ASSERT_NE(package, 0u);
    EXPECT_EQ(GetProcAddress(package, "_ZN2cv18CorpusPackageStartEv"), nullptr);
    EXPECT_EQ(GetProcAddress(package, "_ZN2cv14GlobalProgressE"), nullptr);
    auto count = reinterpret_cast<int32_t (*)()>(GetProcAddress(package, "GetWordlistCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(FreeLibrary(package));
}
