/*
 * Tests the crash-report logging hooks used by the API build. The fixture points the log at an
 * empty file in a temporary folder, sets the tool to the API tool and the user folder to a fixed
 * path, then initializes the exception handling unit. Each test switches keeping_log, calls the
 * report events or CallGuarded, and compares the log decoded as UTF-16 against exact expected
 * lines. TearDown finalizes the unit and restores the saved globals so later tests see their old
 * values.
 */
#include "api/exception_handling_unit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/vcl/SysUtils.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/wdef_mini.h"
#include "runtime/records/wdef.h"
#include "tests/support/temp_folder.h"

namespace cv {
namespace {

using testing_support::ReadFileBytes;
using testing_support::TempFolderTest;
using testing_support::WriteFileBytes;

// The log's text without its byte-order mark, line prefixes and line ends
// kept as written.
std::u16string LogText(const std::filesystem::path& p) {
    const auto bytes = ReadFileBytes(p);
    std::u16string text;
    // Bytes are read as little-endian pairs, and a trailing odd byte is dropped. For example, 0x41
    // 0x00 becomes u'A'.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    // The byte-order mark is stripped so the expected strings can start directly with the "(API):
    // " prefix.
    if (!text.empty() && text.front() == 0xFEFF) text.erase(0, 1);
    return text;
}

class CrashReportLogTest : public TempFolderTest {
protected:
    CrashReportLogTest() : TempFolderTest("cv_crash_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        // Both globals are changed below, so they are saved here and restored in TearDown.
        saved_tool_ = current_tool_var;
        saved_folder_ = Global_user_ReadWrite_folder;
        current_tool_var = tt_API_tool;
        Global_user_ReadWrite_folder = u"/home/u/Corvane";
        log_ = dir_ / "debug.log";
        // The file is created empty before being named as the log, so every test starts from zero
        // bytes.
        WriteFileBytes(log_, {});
        SetLogFilename(FromPath(log_));
        // Initialization comes after the log name is set, so anything it writes lands in this
        // file. FinishWritesItsClosingLine shows that finalization clears the installed notify
        // event.
        exception_handling_unit_initialization();
    }
    void TearDown() override {
        // Logging is turned off first, so finalization's closing line is not written during
        // teardown.
        keeping_log = false;
        exception_handling_unit_finalization();
        SetLogFilename(u"");
        current_tool_var = saved_tool_;
        Global_user_ReadWrite_folder = saved_folder_;
        TempFolderTest::TearDown();
    }

    std::filesystem::path log_;
    tool_type saved_tool_ = tt_shell;
    std::u16string saved_folder_;
};

TEST_F(CrashReportLogTest, EventsWriteTheirLinesOnlyWhileTheLogIsKept) {
    struct Case {
        const char* name;
        void (*event)(TCrashReportRecord&, uint8_t, bool&);
        uint8_t action;
        bool flag_after;  // the Boolean argument, false before the call
        std::u16string line;
    } cases[] = {
        {"show", LogCrashReportAction, 0, true, u"(API): Module 1: host\r\n(API): Module 2: CV7_General_API_DLL\r\n(API): Showing error\r\n"},
        {"shown", LogCrashReportAction, 1, true, u"(API): finished showing\r\n"},
        {"save", LogCrashReportAction, 2, true, u"(API): Saving error in /home/u/Corvane/CV7_General_API_DLL7.elf\r\n"},
        {"saved", LogCrashReportAction, 3, true, u"(API): Saved\r\n"},
        {"sending is refused", LogCrashReportAction, 4, false, u""},
        {"sent", LogCrashReportAction, 5, true, u"(API): Sent email\r\n"},
        {"6", LogCrashReportAction, 6, true, u""},
        {"7", LogCrashReportAction, 7, true, u""},
        {"quit", LogCrashReportAction, 8, true, u"(API): Quitting\r\n"},
        {"failed to show", LogCrashReportFailure, 0, false, u"(API): ***Failed to show\r\n"},
        {"failed to save", LogCrashReportFailure, 2, false, u"(API): ***Failed to save\r\n"},
        {"failed to complete send", LogCrashReportFailure, 5, false, u"(API): ***Failed to complete send\r\n"},
        {"failed to quit", LogCrashReportFailure, 8, false, u"(API): ***Failed to quit\r\n"},
    };
    for (bool log_on : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (log_on ? " log on" : " log off"));
            // The log is truncated for each case, so LogText shows only what this one event wrote.
            WriteFileBytes(log_, {});
            keeping_log = log_on;
            TCrashReportRecord rec;
            rec.ModulesList = {u"host", u"CV7_General_API_DLL"};
            rec.CurrentModuleOptions = {u"/opt/lib/CV7_General_API_DLL7.so", u"/home/u/Corvane"};
            bool flag = false;
            c.event(rec, c.action, flag);
            // Action 4 means sending is refused, so the flag must stay false. Every other action
            // sets the flag as its row says, including 6 and 7, which write no line.
            EXPECT_EQ(flag, c.action == 4 ? false : c.flag_after);
            EXPECT_EQ(LogText(log_), log_on ? c.line : u"");
        }
    }
}

TEST_F(CrashReportLogTest, NoticedPointsTheReportAtTheUsersFolder) {
    for (bool log_on : {true, false}) {
        WriteFileBytes(log_, {});
        keeping_log = log_on;
        TCrashReportRecord rec;
        rec.CurrentModuleOptions.FOutputPath = u"/usr/bin";
        bool handle = false;
        // The event sets handle to true and replaces the record's output path with the user
        // folder, whatever path it held before.
        LogCrashReportNoticed(rec, handle);
        EXPECT_TRUE(handle);
        EXPECT_EQ(rec.CurrentModuleOptions.FOutputPath, u"/home/u/Corvane");
        EXPECT_EQ(LogText(log_), log_on ? u"(API): Corvane Error noticed\r\n(API): Outputpath = /home/u/Corvane\r\n" : u"");
    }
    // The unit's global reporter options are redirected to the user folder as well.
    EXPECT_EQ(CrashReporterOptions.FOutputPath, u"/home/u/Corvane");
}

TEST_F(CrashReportLogTest, GuardedCallsAnswerTheFailureValueAndNoticeTheError) {
    keeping_log = true;
    // On success, the lambda's value is returned and nothing is logged.
    EXPECT_EQ(CallGuarded(u"GetCount", int32_t{-5}, [] { return int32_t{3}; }), 3);
    EXPECT_EQ(LogText(log_), u"");
    // On an exception, the supplied failure value is returned. The log gets "name: message"
    // followed by the noticed and output-path lines.
    EXPECT_EQ(CallGuarded(u"GetCount", int32_t{0}, []() -> int32_t { throw EListError(u"List index out of bounds (9)"); }), 0);
    EXPECT_EQ(CallGuarded(u"Compute", int16_t{0}, []() -> int16_t { throw std::runtime_error("bad"); }), 0);
    bool ran = false;
    // In the void overload, a thrown non-exception value is logged as "unknown error".
    CallGuarded(u"FreeUp", [&] { ran = true; throw 42; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(LogText(log_),
              u"(API): GetCount: List index out of bounds (9)\r\n(API): Corvane Error noticed\r\n"
              u"(API): Outputpath = /home/u/Corvane\r\n"
              u"(API): Compute: bad\r\n(API): Corvane Error noticed\r\n(API): Outputpath = /home/u/Corvane\r\n"
              u"(API): FreeUp: unknown error\r\n(API): Corvane Error noticed\r\n(API): Outputpath = /home/u/Corvane\r\n");
    // Without the events installed the error is only logged.
    exception_handling_unit_finalization();
    // Truncated so that only the unguarded-event output below is checked.
    WriteFileBytes(log_, {});
    EXPECT_EQ(CallGuarded(u"X", 1, []() -> int { throw std::runtime_error("y"); }), 1);
    EXPECT_EQ(LogText(log_), u"(API): X: y\r\n");
}

TEST_F(CrashReportLogTest, FinishWritesItsClosingLine) {
    keeping_log = true;
    exception_handling_unit_finalization();
    // The closing line is followed by a row of 50 asterisks.
    EXPECT_EQ(LogText(log_), u"(API): quitting exception_handling_unit\r\n" + std::u16string(50, u'*') + u"\r\n");
    // Finalization clears the installed notify event.
    EXPECT_EQ(CrashReporterEvents.OnExceptionNotify, nullptr);
}

}  // namespace
}  // namespace cv
