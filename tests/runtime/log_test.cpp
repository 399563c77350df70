/*
 * Tests the log writer. Each entry goes to the named file as little-endian UTF-16, with a
 * byte-order mark only at the start of a new file. Each entry gets the current tool's prefix and
 * normally ends in CRLF. The fixture gives every test a fresh folder and log file, starts the
 * logging unit with logging on for the shell tool, and shuts it down afterwards. An entry that
 * arrives while another is being written is held back and written later, which the write-hook
 * tests provoke.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/vcl/SysUtils.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"

using namespace cv;
namespace fs = std::filesystem;

namespace {

std::string Utf16Bytes(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the run's random seed and the test name so tests do not share a
        // log. remove_all first clears anything left by an earlier run.
        dir_ = fs::temp_directory_path() /
               ("cv_log_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = dir_ / "debug.log";
        // The unit is initialised before the file name is set. The shell tool is chosen so entries
        // carry the "(CV7): " prefix.
        logging_utilities_initialization();
        SetLogFilename(FromPath(path_));
        keeping_log = true;
        current_tool_var = tt_shell;
    }
    void TearDown() override {
        // The hook is cleared before finalization so a hook left by a failing test cannot fire
        // during the shutdown writes.
        SetLogWriteHookForTests(nullptr);
        logging_utilities_finalization();
        // keeping_log and current_tool_var are globals shared by all tests, so they are put back
        // here.
        keeping_log = false;
        current_tool_var = tt_shell;
        fs::remove_all(dir_);
    }
    // A missing file yields an empty string, because the failed stream gives no characters.
    std::string FileBytes() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_, path_;
};

const std::string kBom = "\xFF\xFE";

}  // namespace

// The second entry is appended with no second mark.
TEST_F(LogTest, FirstEntryWritesByteOrderMarkOnce) {
    AddToLogFile(u"started");
    AddToLogFile(u"caf\u00e9");
    EXPECT_EQ(FileBytes(),
              kBom + Utf16Bytes(u"(CV7): started\r\n(CV7): caf\u00e9\r\n"));
}

// The yield unit's shut-down says so in the log, and only while it is on.
TEST_F(LogTest, YieldUnitShutDownIsLogged) {
    myKpSmall_finalization();
    EXPECT_EQ(FileBytes(), kBom + Utf16Bytes(u"(CV7): quit myKpSmall\r\n"));
    // With logging off, the next shutdown adds nothing. Re-initialising at the end leaves the unit
    // running for later tests.
    keeping_log = false;
    myKpSmall_initialization();
    myKpSmall_finalization();
    EXPECT_EQ(FileBytes(), kBom + Utf16Bytes(u"(CV7): quit myKpSmall\r\n"));
    myKpSmall_initialization();
}

TEST_F(LogTest, PrefixFollowsRunningTool) {
    struct Case { tool_type tool; const char16_t* prefix; };
    const Case cases[] = {
        {tt_wordlist, u"(W): "}, {tt_kwicker, u"(C): "}, {tt_keywords, u"(K): "},
        {tt_Vadodevuz, u"(CHRG): "}, {tt_shell, u"(CV7): "}, {tt_text_converter, u"(TXC): "},
        {tt_CVconcgram, u"(CGR): "}, {tt_language_chooser, u"(LNG): "},
        {tt_viewer_aligner, u"(VA): "}, {tt_character_profiler, u"(CA): "},
        {tt_minimal_pairs, u"(MP): "}, {tt_file_utilities, u"(FU): "},
        {tt_API_tool, u"(API): "}, {tt_file_viewer, u"(FV): "}, {tt_corpus_checker, u"(CC): "},
        {tt_tokenpool, u"(TKP): "}, {tt_any_main_tool, u"(?\?)"}, {tt_spare_tool, u"(?\?)"},
        {tt_spare_convert16bit, u"(?\?)"}, {tt_spare_pagefetch, u"(?\?)"},
        {tt_version_checker, u"(?\?)"}, {tt_no_tool_at_all, u"(?\?)"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogPrefix(c.tool), c.prefix) << int(c.tool);

    current_tool_var = tt_no_tool_at_all;
    AddToLogFile(u"x");
    EXPECT_EQ(FileBytes(), kBom + Utf16Bytes(u"(?\?)x\r\n"));
}

TEST_F(LogTest, EntryWithoutLineBreakContinuesTheLine) {
    // Passing false leaves out the CRLF, but the next entry still gets its own prefix on the same
    // line.
    AddToLogFile(u"first ", false);
    AddToLogFile(u"second");
    EXPECT_EQ(FileBytes(), kBom + Utf16Bytes(u"(CV7): first (CV7): second\r\n"));
}

TEST_F(LogTest, NothingWrittenWhenOffOrUnnamed) {
    keeping_log = false;
    AddToLogFile(u"x");
    EXPECT_FALSE(fs::exists(path_));
    keeping_log = true;
    // An empty file name suppresses writing but does not switch logging off, as the last check
    // shows.
    SetLogFilename(u"");
    AddToLogFile(u"x");
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_TRUE(keeping_log);
}

TEST_F(LogTest, UnwritableFileSwitchesLoggingOff) {
    // The parent folder does not exist. The failed open switches logging off, and no folder is
    // created.
    SetLogFilename(FromPath(dir_ / "missing" / "debug.log"));
    AddToLogFile(u"x");
    EXPECT_FALSE(keeping_log);
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

namespace {
// Runs as the write hook, so its entry arrives while "outer" is still being written. The static
// flag stops the nested write from firing the hook again.
void ReentrantEntry() {
    static bool once = false;
    if (once) return;
    once = true;
    AddToLogFile(u"inner");
}
}  // namespace

TEST_F(LogTest, EntryArrivingDuringWriteIsParkedAndWrittenAheadOfTheNext) {
    SetLogWriteHookForTests(&ReentrantEntry);
    AddToLogFile(u"outer");
    SetLogWriteHookForTests(nullptr);
    // The parked "inner" is not written with "outer". It comes before the next entry, without a
    // prefix and followed by three blank-line breaks.
    EXPECT_EQ(FileBytes(), kBom + Utf16Bytes(u"(CV7): outer\r\n"));
    AddToLogFile(u"next");
    EXPECT_EQ(FileBytes(),
              kBom + Utf16Bytes(u"(CV7): outer\r\ninner\r\n\r\n\r\n(CV7): next\r\n"));
}

TEST_F(LogTest, ClearLogFileStartsANewSectionOnlyForAnExistingFile) {
    // With no file yet, clearing creates nothing.
    ClearLogFile();
    EXPECT_FALSE(fs::exists(path_));

    AddToLogFile(u"old");
    ClearLogFile();
    const std::string bytes = FileBytes();
    // A new mark, a row of asterisks and a start line with a time replace the old contents. The
    // file ends in a CRLF, whose four bytes are checked last.
    const std::string start = kBom + Utf16Bytes(u"(CV7): **********\r\n(CV7): LOG STARTED at ");
    ASSERT_GT(bytes.size(), start.size());
    EXPECT_EQ(bytes.substr(0, start.size()), start);
    EXPECT_EQ(bytes.find(Utf16Bytes(u"old")), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), Utf16Bytes(u"\r\n"));
}

TEST_F(LogTest, ShutDownFlushesParkedEntries) {
    // The hook removes itself first so that writing "late" does not run it again.
    SetLogWriteHookForTests([] {
        SetLogWriteHookForTests(nullptr);
        AddToLogFile(u"late");
    });
    AddToLogFile(u"a");
    logging_utilities_finalization();
    EXPECT_EQ(GetLogFilename(), u"");
    // The parked entry was handed on as one entry of its own, with a prefix.
    // (The file name is cleared only after that entry was written.)
    EXPECT_EQ(FileBytes(), kBom + Utf16Bytes(u"(CV7): a\r\n(CV7): late\r\n\r\n\r\n"));
}
