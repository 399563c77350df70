/*
 * Tests the settings housekeeping: setting up the log from settings, reporting the current
 * activity, listing and copying settings files between folders with replace-and-backup questions,
 * forgetting a tool's window, and starting up and shutting down corv_minimal. The fixture replaces
 * the global replace and failed-to-save dialog hooks with recorders. It builds a source folder
 * holding two table files and one interface file, and leaves the target folder absent. TearDown
 * puts back the default hooks and resets the logging, window and tool globals so that no test
 * affects the next one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corpus/input/corv_minimal.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/wdef_mini.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using namespace cv::testing_support;
namespace fs = std::filesystem;

namespace {

// Answers of the replace question, in order, and the names asked about.
std::vector<int32_t> replace_answers;
std::vector<std::u16string> asked;
// Collects each name passed to the failed-to-save hook, in call order.
std::vector<std::u16string> failed_to_save;

// Answers are taken front first, and once the script runs out every question gets mrYes. For
// example, the answers {mrNo, mrYes} give mrNo, then mrYes, then mrYes for any later question.
int32_t ScriptedReplace(const std::u16string& name) {
    asked.push_back(name);
    if (replace_answers.empty()) return mrYes;
    const int32_t a = replace_answers.front();
    replace_answers.erase(replace_answers.begin());
    return a;
}

void RecordFailedToSave(const std::u16string& name) { failed_to_save.push_back(name); }

// Drops zero, 0xFF and 0xFE bytes, so a UTF-16 log with a byte-order mark becomes searchable ASCII
// text.
std::string LogText(const fs::path& p) {
    std::string out;
    for (uint8_t b : ReadFileBytes(p))
        if (b != 0 && b != 0xFF && b != 0xFE) out.push_back(static_cast<char>(b));
    return out;
}

class HousekeepingTest : public TempFolderTest {
protected:
    HousekeepingTest() : TempFolderTest("cv_housekeeping_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        // The tokenpool is reset both here and in TearDown, so no state carries over between
        // tests.
        ResetTokenpool();
        replace_answers.clear();
        asked.clear();
        failed_to_save.clear();
        // These hooks are global function pointers, and TearDown must restore the defaults.
        OKtoReplaceWithNewVersionWithBackupDialog = ScriptedReplace;
        FailedToSaveDialog = RecordFailedToSave;
        from_ = dir_ / "from";
        to_ = dir_ / "to";
        // Creating interfaces also creates from_, while to_ stays missing so that copies have to
        // create it.
        fs::create_directories(from_ / "interfaces");
        WriteFileBytes(from_ / "Corvane7.ini", {'n', 'e', 'w', '1'});
        WriteFileBytes(from_ / "html_entities.txt", {'n', 'e', 'w', '2'});
        WriteFileBytes(from_ / "interfaces" / "pt.lng", {'n', 'e', 'w', '3'});
    }
    void TearDown() override {
        OKtoReplaceWithNewVersionWithBackupDialog = DefaultOKtoReplaceWithNewVersionWithBackup;
        FailedToSaveDialog = DefaultFailedToSave;
        // Clears the globals changed by StartLog, ForgetToolWindow and the start-up test.
        keeping_log = false;
        SetLogFilename(u"");
        global_own_HWnd = 0;
        current_tool_var = tt_shell;
        ResetTokenpool();
        TempFolderTest::TearDown();
    }
    void StartLog() {
        log_ = dir_ / "debug.log";
        // The log file exists, empty, before logging is switched on.
        WriteFileBytes(log_, {});
        SetLogFilename(FromPath(log_));
        keeping_log = true;
    }
    bool CopyAll() { return CopyAllSettingsFiles(FromPath(from_), FromPath(to_)); }

    fs::path from_, to_, log_;
};

// Target content that must survive whenever a replace is declined or fails.
const Bytes kOld = {'o', 'l', 'd'};

}  // namespace

TEST_F(HousekeepingTest, LogIsKeptOnlyWithSwitchNameAndFile) {
    WriteFileBytes(dir_ / "exists.log", {});
    struct Case {
        bool logging;
        std::u16string name;
        bool kept;
    } cases[] = {
        {true, NameOf("exists.log"), true},
        {true, NameOf("missing.log"), false},
        {false, NameOf("exists.log"), false},
        {true, u"", false},
    };
    for (const Case& c : cases) {
        // Preset to the opposite of the expected result, so each case shows that
        // SetUpLogFromSettings sets the flag rather than leaving it unchanged.
        keeping_log = !c.kept;
        SetLogging(c.logging);
        SetTheLogFilename(c.name);
        SetUpLogFromSettings();
        EXPECT_EQ(keeping_log, c.kept);
        // The name is stored even in cases where the log is not kept.
        EXPECT_EQ(GetLogFilename(), c.name);
    }
}

TEST_F(HousekeepingTest, CurrentActivityIsLoggedAndReported) {
    StartLog();
    SetCurrentActivity(u"allocating memory", u"AllocationDone");
    EXPECT_EQ(BugReportText(), u"error type= allocating memory at AllocationDone");
    EXPECT_NE(LogText(log_).find("allocating memory: AllocationDone"), std::string::npos);
}

TEST_F(HousekeepingTest, SettingsFilesListHasTheTableThenTheInterfaces) {
    WriteFileBytes(from_ / "interfaces" / "EN.LNG", {});
    WriteFileBytes(from_ / "interfaces" / ".hidden.lng", {});
    WriteFileBytes(from_ / "interfaces" / "notes.txt", {});
    // A folder named like a language file and a .txt file are left out, but a hidden .lng file is
    // listed. The two table files come first, then the interfaces in byte order, with names
    // relative to the folder and '/' as the separator.
    fs::create_directories(from_ / "interfaces" / "sub.lng");
    const auto list = SettingsFilesList(FromPath(from_));
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < list->Count(); ++i) names.push_back((*list)[i]);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Corvane7.ini", u"html_entities.txt",
                                                  u"interfaces/.hidden.lng", u"interfaces/EN.LNG",
                                                  u"interfaces/pt.lng"}));
}

TEST_F(HousekeepingTest, CopiesEverySettingsFileIntoANewFolder) {
    EXPECT_TRUE(CopyAll());
    EXPECT_EQ(ReadFileBytes(to_ / "Corvane7.ini"), (Bytes{'n', 'e', 'w', '1'}));
    EXPECT_EQ(ReadFileBytes(to_ / "html_entities.txt"), (Bytes{'n', 'e', 'w', '2'}));
    EXPECT_EQ(ReadFileBytes(to_ / "interfaces" / "pt.lng"), (Bytes{'n', 'e', 'w', '3'}));
    // No question is asked and no backup is made when the target does not exist yet.
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(fs::exists(to_ / "Corvane7.bak"));
}

TEST_F(HousekeepingTest, ReplacedTargetKeepsABackup) {
    fs::create_directories(to_);
    WriteFileBytes(to_ / "Corvane7.ini", kOld);
    // The older backup is overwritten by the current target.
    WriteFileBytes(to_ / "Corvane7.bak", {'o', 'l', 'd', 'e', 'r'});
    EXPECT_TRUE(CopyAll());
    EXPECT_EQ(asked, (std::vector<std::u16string>{FromPath(to_ / "Corvane7.ini")}));
    EXPECT_EQ(ReadFileBytes(to_ / "Corvane7.ini"), (Bytes{'n', 'e', 'w', '1'}));
    EXPECT_EQ(ReadFileBytes(to_ / "Corvane7.bak"), kOld);
    // The source folder is left as it was.
    EXPECT_FALSE(fs::exists(from_ / "Corvane7.bak"));
    // No temporary file is left beside the target.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(to_)) ++entries;
    // Only the four expected entries are present, so no temporary file was left behind.
    EXPECT_EQ(entries, 4u);  // ini, bak, txt, interfaces
}

TEST_F(HousekeepingTest, AnswersToTheReplaceQuestion) {
    struct Case {
        const char* what;
        std::vector<int32_t> answers;
        size_t questions;
        bool ini_replaced, txt_replaced, lng_copied;
    } cases[] = {
        {"no keeps that target only", {mrNo, mrYes}, 2, false, true, true},
        {"no to all ends the copying", {mrNoToAll}, 1, false, false, false},
        {"yes to all asks no more", {mrYesToAll}, 1, true, true, true},
    };
    // The target is rebuilt for each case so that earlier answers leave no trace. Only the ini and
    // txt files exist in the target, so at most two questions can be asked.
    for (const Case& c : cases) {
        fs::remove_all(to_);
        fs::create_directories(to_);
        WriteFileBytes(to_ / "Corvane7.ini", kOld);
        WriteFileBytes(to_ / "html_entities.txt", kOld);
        replace_answers = c.answers;
        asked.clear();
        EXPECT_TRUE(CopyAll()) << c.what;
        EXPECT_EQ(asked.size(), c.questions) << c.what;
        // With mrNoToAll nothing more is copied, not even the missing pt.lng, yet CopyAll still
        // returns true.
        EXPECT_EQ(ReadFileBytes(to_ / "Corvane7.ini") != kOld, c.ini_replaced) << c.what;
        EXPECT_EQ(fs::exists(to_ / "Corvane7.bak"), c.ini_replaced) << c.what;
        EXPECT_EQ(ReadFileBytes(to_ / "html_entities.txt") != kOld, c.txt_replaced) << c.what;
        EXPECT_EQ(fs::exists(to_ / "interfaces" / "pt.lng"), c.lng_copied) << c.what;
    }
}

TEST_F(HousekeepingTest, WithoutAHostNoExistingFileIsReplaced) {
    // Uses the real question here. With no host window it is shown as a dialog whose default
    // answer is mrNo, so the old ini is kept while files without a target are still copied.
    OKtoReplaceWithNewVersionWithBackupDialog = DefaultOKtoReplaceWithNewVersionWithBackup;
    TRecordingPrompts prompts;
    fs::create_directories(to_);
    WriteFileBytes(to_ / "Corvane7.ini", kOld);
    EXPECT_TRUE(CopyAll());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].is_dialog);
    EXPECT_EQ(prompts.shown[0].default_result, mrNo);
    EXPECT_EQ(ReadFileBytes(to_ / "Corvane7.ini"), kOld);
    EXPECT_TRUE(fs::exists(to_ / "html_entities.txt"));
}

TEST_F(HousekeepingTest, AFailedCopyAnswersFalse) {
    // A folder where the file should go: the copy cannot be made.
    fs::create_directories(to_ / "html_entities.txt");
    EXPECT_FALSE(CopyAll());
    // The failure is reported once. The ini copied before it stays, and pt.lng, which comes after
    // it, is never copied.
    EXPECT_EQ(failed_to_save, (std::vector<std::u16string>{FromPath(to_ / "html_entities.txt")}));
    EXPECT_TRUE(fs::exists(to_ / "Corvane7.ini"));
    EXPECT_FALSE(fs::exists(to_ / "interfaces" / "pt.lng"));
}

TEST_F(HousekeepingTest, TargetIsNotReplacedWhenItsBackupFails) {
    // A folder at the backup name makes the backup fail. The single-file copy throws EFCreateError
    // before touching the target, and CopyAll turns the same failure into false.
    fs::create_directories(to_ / "Corvane7.bak");
    WriteFileBytes(to_ / "Corvane7.ini", kOld);
    bool ask = true;
    EXPECT_THROW(CopyOneSettingsFile(FromPath(from_ / "Corvane7.ini"), FromPath(to_ / "Corvane7.ini"), ask),
                 EFCreateError);
    EXPECT_EQ(ReadFileBytes(to_ / "Corvane7.ini"), kOld);
    EXPECT_FALSE(CopyAll());
}

TEST_F(HousekeepingTest, MissingSourceIsSkipped) {
    bool ask = true;
    // A missing source counts as done (mrOk), and the target folder is not even created.
    EXPECT_EQ(CopyOneSettingsFile(NameOf("none.ini"), FromPath(to_ / "none.ini"), ask), mrOk);
    EXPECT_FALSE(fs::exists(to_));
}

TEST_F(HousekeepingTest, SameFolderCopiesNothing) {
    StartLog();
    const std::u16string from = FromPath(from_);
    std::u16string upper = from;
    // Upper-cases ASCII letters. The loop then checks that case, a trailing slash and a ".."
    // segment all still count as the same folder, which is logged and refused with nothing copied.
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    for (const std::u16string& to : {upper, from + u"/", FromPath(from_ / "interfaces" / "..")}) {
        EXPECT_FALSE(CopyAllSettingsFiles(from, to));
    }
    EXPECT_FALSE(fs::exists(from_ / "Corvane7.bak"));
    const std::string log = LogText(log_);
    EXPECT_NE(log.find("copying settings from"), std::string::npos);
    EXPECT_NE(log.find("they match, so quit this"), std::string::npos);
}

TEST_F(HousekeepingTest, ForgetToolWindowUnregistersOnlyAToolsWindow) {
    // For a tool other than tt_shell, its registered window and global_own_HWnd are both cleared.
    SetWnd(tt_kwicker, 0x44);
    global_own_HWnd = 0x44;
    current_tool_var = tt_kwicker;
    ForgetToolWindow();
    EXPECT_EQ(GetWnd(tt_kwicker), 0u);
    EXPECT_EQ(global_own_HWnd, 0u);

    // For tt_shell the registration is kept and only global_own_HWnd is cleared.
    SetWnd(tt_shell, 0x55);
    global_own_HWnd = 0x55;
    current_tool_var = tt_shell;
    ForgetToolWindow();
    EXPECT_EQ(GetWnd(tt_shell), 0x55u);
    EXPECT_EQ(global_own_HWnd, 0u);
}

TEST_F(HousekeepingTest, StartUpAndShutDown) {
    StartLog();
    global_own_HWnd = 0x10;
    // Initialization clears global_own_HWnd, fills the stop strings, creates CustomSortStrings and
    // sets each installable file's values to {-1, 0, 0}.
    corv_minimal_initialization();
    EXPECT_EQ(global_own_HWnd, 0u);
    EXPECT_EQ(collocates_stop_at_strings[coll_stop_none], u"no limits");
    EXPECT_EQ(collocates_stop_at_strings[coll_stop_text], u"stop at end of text");
    ASSERT_NE(CustomSortStrings, nullptr);
    for (const TInstallableFile& f : InstallableFiles)
        EXPECT_EQ(f.values, (std::array<int32_t, 3>{-1, 0, 0}));
    corv_minimal_finalization();
    EXPECT_EQ(CustomSortStrings, nullptr);
    EXPECT_NE(LogText(log_).find("main window and quit corv_minimal"), std::string::npos);
    // Initializes again so that later tests find the module's globals in place.
    corv_minimal_initialization();
}
