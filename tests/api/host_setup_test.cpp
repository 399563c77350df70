// The host's set-up exports: the tool choice, the yield and progress
// procedures, stopping from inside the yield procedure, and the settings
// file the set-up names.
#include <gtest/gtest.h>

#include <filesystem>

#include "api/CV_General_API_non_export_stuff.h"
#include "api/cv7_api.h"
#include "platform/win/UserFolders.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/identity/wdef_mini.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "tests/support/debug_log_test.h"

namespace cv {
namespace {

// The tool, the yield procedure and the stop request are globals these tests change, so TearDown
// puts them back. saved_tool_ is read when the fixture is built, before the test body runs.
class HostSetupTest : public testing_support::DebugLogTest {
protected:
    HostSetupTest() : DebugLogTest("cv_hostsetup_") {}
    void TearDown() override {
        current_tool_var = saved_tool_;
        AYieldProcessProc = {};
        panic_mode = panic_no_panic;
        DebugLogTest::TearDown();
    }
    tool_type saved_tool_ = current_tool_var;
};

TEST_F(HostSetupTest, CurrentToolByTheLowByteWithinTheToolSlots) {
    struct Case {
        int32_t value;
        int expected;  // -1: the tool before the call is kept
    };
    // A value is cut to its low byte, and the cases accept up to 21 and refuse 22. So 257 becomes
    // 1 and 0x7FFFFF15 becomes 21. The value 300 has low byte 44, and -1 has low byte 255; both
    // are refused and leave the tool at 5.
    const Case cases[] = {{0, 0}, {1, 1}, {21, 21}, {257, 1}, {22, -1}, {300, -1}, {255, -1}, {-1, -1}, {0x7FFFFF15, 21}};
    StartLog(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        current_tool_var = static_cast<tool_type>(5);
        ::SetCurrentTool(c.value);  // the export, not the runtime's
        EXPECT_EQ(current_tool_var, c.expected < 0 ? 5 : c.expected);
    }
    // A refused value is logged as it was passed. 257 is accepted after the cut and is not logged.
    EXPECT_NE(LogText().find(u"SetCurrentTool(300)"), std::u16string::npos);
    EXPECT_EQ(LogText().find(u"SetCurrentTool(257)"), std::u16string::npos);
}

struct YieldCounter {
    int calls = 0;
    int stop_at = 0;
};

// Asks for a stop on the stop_at-th call; the loop sees the request only after the yield returns.
void CountAndMaybeStop(void* data) {
    auto* counter = static_cast<YieldCounter*>(data);
    if (++counter->calls == counter->stop_at) StopProcessing();
}

// A long loop as the engines run one: yield, then test the request.
int StepsRun(int steps) {
    int done = 0;
    for (; done < steps; ++done) {
        MyYieldProcess();
        if (panic_mode >= panic_stop_asap) break;
    }
    return done;
}

TEST_F(HostSetupTest, StopFromInsideTheYieldProcedure) {
    YieldCounter counter{0, 3};
    SetProcessMessages(CountAndMaybeStop, &counter);
    panic_mode = panic_no_panic;
    EXPECT_EQ(StepsRun(10), 2);
    EXPECT_EQ(counter.calls, 3);
    EXPECT_EQ(panic_mode, panic_stop_asap);

    // With the procedure removed, the yields reach no host code: the counter stays at 3, and all
    // ten steps run once the request is cleared.
    SetProcessMessages(nullptr, nullptr);
    panic_mode = panic_no_panic;  // as the next holder's creation does
    EXPECT_EQ(StepsRun(10), 10);
    EXPECT_EQ(counter.calls, 3);
}

void ShowProgress(void*, int32_t, int32_t, const char16_t*) {}
void Position(void*, int32_t, uint8_t) {}

// Null code switches a procedure off, whatever data comes with it.
TEST_F(HostSetupTest, ProgressProceduresReplacedAndSwitchedOff) {
    int host = 0;
    SetProgressShowProc(ShowProgress, &host);
    SetProgressBarPositionProc(Position, &host);
    EXPECT_EQ(APIProgressShowProc.code, &ShowProgress);
    EXPECT_EQ(APIProgressShowProc.data, &host);
    EXPECT_EQ(APIProgressBarPositionProc.code, &Position);
    SetProgressShowProc(nullptr, &host);
    SetProgressBarPositionProc(nullptr, nullptr);
    EXPECT_EQ(APIProgressShowProc.code, nullptr);
    EXPECT_EQ(APIProgressBarPositionProc.code, nullptr);
}

// The settings file is named from settings_folder.txt in docs/corv7. No file, or an empty folder
// value, gives that folder itself; a folder is given one trailing slash; and self gives the
// program's folder. The file name is the shell tool's short filename with .ini in place of its
// extension.
TEST_F(HostSetupTest, SetUpRegistersTheHostAndNamesTheSettingsFile) {
    TFakeUserFolders fake;
    fake.documents = NameOf("docs");
    fake.program = u"/opt/host/host";
    TUserFoldersScope scope(fake);
    std::filesystem::create_directories(PathOf("docs/corv7"));
    const auto info = PathOf("docs/corv7/settings_folder.txt");
    std::u16string ini = GetShortToolFilename(tt_shell);
    // Everything from the last dot is replaced. With no dot, rfind answers npos and substr keeps
    // the whole name.
    ini = ini.substr(0, ini.rfind(u'.')) + u".ini";

    struct Case {
        const char* file;  // nullptr: no settings_folder.txt
        std::u16string folder;
    };
    const Case cases[] = {
        {nullptr, NameOf("docs/corv7/")},
        {"[Settings]\r\nfolder=\r\n", NameOf("docs/corv7/")},
        {"[Settings]\r\nfolder=/data/cv\r\n", u"/data/cv/"},
        {"[Settings]\r\nfolder=/data/cv/\r\n", u"/data/cv/"},
        {"[Settings]\r\nfolder=self\r\n", u"/opt/host/"},
    };
    const HWND saved_shell = GetShellWnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        // Removed first, so each case sees only its own file.
        std::filesystem::remove(info);
        if (c.file) testing_support::WriteFileBytes(info, testing_support::Bytes(c.file, c.file + strlen(c.file)));
        EXPECT_EQ(SetUpHostMessaging(4242, CountAndMaybeStop, nullptr), c.folder + ini);
    }

    YieldCounter counter;
    global_own_HWnd = 0;
    // Registers host window 77, sets the own window to 1 and installs the yield procedure with the
    // counter, as the checks and the single yield below show.
    ReadSettingsAndSetupWindowMessaging(77, CountAndMaybeStop, &counter);
    EXPECT_EQ(global_own_HWnd, 1u);
    EXPECT_EQ(GetShellWnd(), 77u);
    EXPECT_EQ(APIRegisteredShellWnd, 77u);
    MyYieldProcess();
    EXPECT_EQ(counter.calls, 1);

    // Put back by hand, since the fixture's TearDown does not cover these window globals.
    APIRegisteredShellWnd = 0;
    global_own_HWnd = 0;
    SetShellWnd(saved_shell);
}

}  // namespace
}  // namespace cv
