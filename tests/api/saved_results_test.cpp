// What the exports save, byte for byte against files saved earlier
// (tests/fixtures/api/saved/): the word lists of a UTF-8 text, of a UTF-16
// text and of the four texts of tests/fixtures/api, and the key words of the
// first text's list against the four texts' list, plots included. The clock,
// the time zone, the user, the texts' dates and the folder they lie in are
// fixed, so that the files are the same on every run; CV_WRITE_SAVED_GOLDENS=1
// writes them anew.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "api/CV_General_API_holders.h"
#include "api/CV_General_API_types.h"
#include "api/cv7_api.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "platform/vcl/DateUtils.h"
#include "runtime/records/languages_and_locales.h"
#include "tests/support/env_setting.h"
#include "tests/keywords/keywords_compute_fixture.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

TDateTime FixedNow() { return EncodeDate(2026, 3, 7) + EncodeTime(14, 5, 59, 0); }

bool FixedUser(std::u16string& name) {
    name = u"tester";
    return true;
}

// The folder the texts and lists lie in while the files are compared: its
// name always has the same length, and its digits are made zeros.
constexpr char kFolderStem[] = "/tmp/cv_saved_results_";

Bytes Utf16Bytes(const std::string& ascii) {
    Bytes out;
    for (const char c : ascii) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

class SavedResultsTest : public testing_support::KeywordsComputeFixture {
protected:
    void SetUp() override {
        KeywordsComputeFixture::SetUp();
        SetFastMinimalProcessing(false);  // the key words' plots as well
        ResetEngineHolders();
        std::memset(&APIExchangeRec, 0, sizeof APIExchangeRec);
        SetNowFunction(FixedNow);
        SetCurrentUserSourceForTests(FixedUser);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%010d", static_cast<int>(::getpid()));
        folder_ = std::string(kFolderStem) + digits;
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The lists keep each text's date: a copy would carry today's.
        const auto when =
            std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1600000000}});
        for (const char* text : kTexts) {
            fs::copy_file(fs::path(CV_FIXTURES_DIR) / "api" / text, fs::path(folder_) / text);
            fs::last_write_time(fs::path(folder_) / text, when);
        }
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        ResetEngineHolders();
        std::memset(&APIExchangeRec, 0, sizeof APIExchangeRec);
        SetCurrentUserSourceForTests(nullptr);
        SetNowFunction(nullptr);
        KeywordsComputeFixture::TearDown();
    }

    std::u16string In(const std::string& name) const { return UTF8ToString(folder_ + "/" + name); }

    void WordList(const std::vector<std::string>& texts, const std::string& saved_as) {
        current_tool_var = tt_wordlist;
        auto& files = APIFilesToProcess[tt_wordlist];
        files = std::make_unique<TCVFileDetails>(false, tt_wordlist);
        for (const std::string& t : texts) ASSERT_TRUE(files->ToolAddAFile(In(t))) << t;
        ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE) << saved_as;
        ASSERT_EQ(SaveWordList(In(saved_as).c_str(), 0), CV7_TRUE) << saved_as;
    }

    // The saved file with the folder's digits made zeros, against its golden
    // file (or written as the golden file).
    void ExpectAsSaved(const std::string& name) {
        Bytes saved = ReadFileBytes(fs::path(folder_) / name);
        const Bytes actual = Utf16Bytes(folder_);
        const Bytes fixed = Utf16Bytes(std::string(kFolderStem) + "0000000000");
        for (auto at = saved.begin();
             (at = std::search(at, saved.end(), actual.begin(), actual.end())) != saved.end();)
            at = std::copy(fixed.begin(), fixed.end(), at);
        const fs::path golden = fs::path(CV_FIXTURES_DIR) / "api" / "saved" / name;
        const char* write = std::getenv("CV_WRITE_SAVED_GOLDENS");
        if (write != nullptr && std::string(write) == "1") {
            fs::create_directories(golden.parent_path());
            WriteFileBytes(golden, saved);
            GTEST_SKIP() << "written " << golden;
        }
        ASSERT_TRUE(fs::exists(golden)) << golden;
        const Bytes expected = ReadFileBytes(golden);
        ASSERT_EQ(saved.size(), expected.size()) << name;
        size_t first = 0;
        while (first < saved.size() && saved[first] == expected[first]) ++first;
        EXPECT_EQ(first, saved.size()) << name << " differs from its golden file first at byte " << first;
    }

    static constexpr const char* kTexts[] = {"brown_a_utf8.txt", "brown_b_utf8_bom.txt", "brown_c_utf16le_bom.txt",
                                             "brown_d_cp1252.txt"};
    std::string folder_;
    // The dates kept are local dates.
    testing_support::TTimeZoneSetting zone_{"UTC0"};
};

TEST_F(SavedResultsTest, WordListsAndKeyWordsAsSavedBefore) {
    WordList({"brown_a_utf8.txt"}, "utf8.lst");
    WordList({"brown_c_utf16le_bom.txt"}, "utf16.lst");
    WordList({std::begin(kTexts), std::end(kTexts)}, "all.lst");
    current_tool_var = tt_keywords;
    ASSERT_EQ(ComputeKeyWords(0, 0, In("utf8.lst").c_str(), In("all.lst").c_str()), CV7_TRUE);
    ASSERT_GT(GetKeyWordlistCount(), 0);
    ASSERT_EQ(SaveKeyWordList(In("key.kws").c_str(), 0), CV7_TRUE);
    for (const char* name : {"utf8.lst", "utf16.lst", "all.lst", "key.kws"}) ExpectAsSaved(name);
}

}  // namespace
}  // namespace cv
