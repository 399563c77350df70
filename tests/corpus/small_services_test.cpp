/*
 * Tests OpenInNotepad against TRecordingPrompts and the shut-down log line of TEXTBUF.
 * TRecordingPrompts records each open request (owner, file name, folder) and each message shown,
 * and it answers each open with the next code queued in open_answers. NotepadTest supplies a
 * temporary folder. TextbufTest additionally starts logging to debug.log in that folder and sets
 * the current tool to the shell, undoing both on tear-down.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "corpus/input/TEXTBUF.h"
#include "corpus/input/file_editing.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using cv::testing_support::ReadFileBytes;
using cv::testing_support::TempFolderTest;
using cv::testing_support::WriteFileBytes;

namespace {

class NotepadTest : public TempFolderTest {
protected:
    NotepadTest() : TempFolderTest("cv_small_services_") {}
};

class TextbufTest : public NotepadTest {
protected:
    // Logging is initialised before the log file name is set. The tool in force is saved so that
    // tear-down can restore it for later tests.
    void SetUp() override {
        NotepadTest::SetUp();
        logging_utilities_initialization();
        SetLogFilename(NameOf("debug.log"));
        previous_tool_ = current_tool_var;
        current_tool_var = tt_shell;
    }
    // keeping_log is cleared after finalisation so the next test starts with logging off.
    void TearDown() override {
        logging_utilities_finalization();
        keeping_log = false;
        current_tool_var = previous_tool_;
        NotepadTest::TearDown();
    }
    tool_type previous_tool_ = tt_shell;
};

}  // namespace

// The file exists, so its name is handed over whole with an empty folder, and the folder argument
// plays no part. The queued code 42 is returned as the result.
TEST_F(NotepadTest, ExistingFileGoesToTheViewerAsItIs) {
    // Blanks and shell characters stay in the one name handed over, unquoted.
    const std::string name = "file details; echo x & \"y\".txt";
    WriteFileBytes(PathOf(name), {0xFF, 0xFE});
    TRecordingPrompts prompts;
    prompts.open_answers.push_back(42);
    EXPECT_EQ(OpenInNotepad(5, NameOf(name), u"/ignored"), 42);
    ASSERT_EQ(prompts.opened.size(), 1u);
    EXPECT_EQ(prompts.opened[0].owner, 5u);
    EXPECT_EQ(prompts.opened[0].file_name, NameOf(name));
    EXPECT_EQ(prompts.opened[0].folder, u"");
    EXPECT_TRUE(prompts.shown.empty());  // a start above 32 is not reported
}

// An empty name, a name of a missing file, and the folder itself (which is not a file) each open
// the viewer with no file name and the folder that was given.
TEST_F(NotepadTest, EmptyOrMissingNameOpensTheViewerEmptyInTheFolder) {
    const std::u16string folder = NameOf("");
    for (const std::u16string& name : {std::u16string(), NameOf("missing.txt"), NameOf("")}) {
        TRecordingPrompts prompts;
        prompts.open_answers.push_back(33);
        EXPECT_EQ(OpenInNotepad(0, name, folder), 33);
        ASSERT_EQ(prompts.opened.size(), 1u);
        EXPECT_EQ(prompts.opened[0].file_name, u"");
        EXPECT_EQ(prompts.opened[0].folder, folder);
    }
}

// No answer is queued here. The call returns 31 and shows a single OK box with an empty caption,
// whose message carries an empty quoted extension.
TEST_F(NotepadTest, WithoutAHostViewerNothingOpensAndTheUserIsTold) {
    WriteFileBytes(PathOf("list.txt"), {0xFF, 0xFE});
    TRecordingPrompts prompts;
    EXPECT_EQ(OpenInNotepad(0, NameOf("list.txt"), u""), 31);  // no application associated
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, u"Can't handle files ending \"\"");
    EXPECT_EQ(prompts.shown[0].caption, u"");
    EXPECT_EQ(prompts.shown[0].flags, MB_OK);
}

// Each queued code comes back as the result, cast to int32_t. Zero and SE_ERR_OOM share a message,
// as do the two access errors and the two communication errors. Codes of 32 and above show
// nothing.
TEST_F(NotepadTest, FailedStartsAreReportedWithCheckExecMessages) {
    struct Case {
        uint32_t code;
        const char16_t* message;  // nullptr: nothing shown
    };
    const Case cases[] = {
        {0, u"Not enough memory to run notepad"},
        {SE_ERR_OOM, u"Not enough memory to run notepad"},
        {SE_ERR_FNF, u"Can't access notepad"},
        {SE_ERR_ACCESSDENIED, u"Can't access notepad"},
        {16, u"notepad already running"},
        {SE_ERR_SHARE, u"Sharing problem: notepad"},
        {SE_ERR_ASSOCINCOMPLETE, u"Can't handle files ending \"\""},
        {1, u"Can't communicate with notepad"},
        {SE_ERR_DDEBUSY, u"Can't communicate with notepad"},
        {32, nullptr},
        {42, nullptr},
    };
    for (const Case& c : cases) {
        TRecordingPrompts prompts;
        prompts.open_answers.push_back(c.code);
        EXPECT_EQ(OpenInNotepad(0, u"", u""), static_cast<int32_t>(c.code));
        if (c.message) {
            ASSERT_EQ(prompts.shown.size(), 1u) << c.code;
            EXPECT_EQ(prompts.shown[0].text, c.message) << c.code;
        } else {
            EXPECT_TRUE(prompts.shown.empty()) << c.code;
        }
    }
}

// With logging off, finalisation leaves the log file empty. With logging on, the file starts with
// the FF FE byte-order mark, followed by UTF-16 text.
TEST_F(TextbufTest, ShutDownLogsItsQuitLineOnlyWhenLogging) {
    keeping_log = false;
    TEXTBUF_finalization();
    EXPECT_TRUE(ReadFileBytes(PathOf("debug.log")).empty());

    keeping_log = true;
    TEXTBUF_finalization();
    const auto bytes = ReadFileBytes(PathOf("debug.log"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    // The bytes after the 2-byte mark give (size - 2) / 2 code units, which are copied straight
    // into the string.
    std::u16string text((bytes.size() - 2) / 2, u'\0');
    std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
    EXPECT_EQ(text, u"(CV7): quit TEXTBUF\r\n");
}
