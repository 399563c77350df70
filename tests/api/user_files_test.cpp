// The user's files as the exports treat them: the side files of a run in a
// temporary folder of the user's own, never a failure of the run; read-only
// files not replaced and a replaced file's mode kept; missing folders made
// for saves and indexes alike, and the host told; text exports that fail part
// way leave the previous file whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "api/CV_General_API_holders.h"
#include "api/cv7_api.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "tests/api/dadezidance_api_fixture.h"
#include "tests/support/env_setting.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/shell_events.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::Ascii;
using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::TShellEvent;
using testing_support::TShellWindowScope;
using testing_support::WriteFileBytes;

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

class UserFiles : public testing_support::DadezidanceApiTest {
protected:
    void SetUp() override {
        DadezidanceApiTest::SetUp();
        AddTexts(tt_wordlist, {{"a.txt", "the cat sat\r\n"}, {"b.txt", "a cat ran\r\n"}});
        AddTexts(tt_kwicker, {{"a.txt", "the cat sat\r\n"}, {"b.txt", "a cat ran\r\n"}});
        AddSearchWords({u"cat"});
    }
    void TearDown() override {
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        DadezidanceApiTest::TearDown();
    }
    bool WordList() {
        current_tool_var = tt_wordlist;
        return ComputeWordList(0, 0, nullptr) == CV7_TRUE;
    }
    bool Dadezidance() { return ComputeDadezidance(0, 0) == CV7_TRUE; }
    // The files of the folder whose names hold "saving~": temporary files left.
    std::vector<std::string> LeftOvers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            if (e.path().filename().string().find("saving~") != std::string::npos) names.push_back(e.path().string());
        return names;
    }
    static bool Has(const std::vector<TShellEvent>& events, uint16_t code, const std::u16string& text = u"") {
        for (const TShellEvent& e : events)
            if (e.code == code && (text.empty() || e.text == text)) return true;
        return false;
    }
};

// The chosen-texts side file has a name of the run's own, so nothing another
// user leaves in the shared temporary folder makes a run fail.
TEST_F(UserFiles, ARunNeverFailsOnTheChosenTextsFile) {
    const fs::path shared = PathOf("shared tmp");
    fs::create_directories(shared);
    for (tool_type tool : {tt_wordlist, tt_kwicker}) {
        const std::u16string own_name = APIFilesToProcess[tool]->TempFilename();
        fs::create_directories(shared / ToPath(own_name).filename() / "someone else's");
    }
    {
        testing_support::TEnvSetting tmpdir("TMPDIR", shared.c_str()), runtime("XDG_RUNTIME_DIR", nullptr);
        GeneralRuntime1Const_initialization();
    }
    ASSERT_TRUE(my_temp_path.starts_with(FromPath(shared) + u"/corv7-")) << UTF8Encode(my_temp_path);
    TShellWindowScope shell;
    ASSERT_TRUE(WordList());
    EXPECT_TRUE(shell.Posted(kShellEventChosenTextsSaved));
    ASSERT_TRUE(Dadezidance());
    EXPECT_TRUE(shell.Posted(kShellEventChosenTextsSaved));

    // Even the user's own file cannot be written: the run stands, without
    // the completion code, and the host is told why.
    const std::u16string own = APIFilesToProcess[tt_wordlist]->TempFilename();
    fs::remove(ToPath(own));
    fs::create_directories(ToPath(own) / "in the way");
    ASSERT_TRUE(WordList());
    EXPECT_EQ(GetWordlistCount(), 5);
    const std::vector<TShellEvent> events = shell.Take();
    EXPECT_FALSE(Has(events, kShellEventChosenTextsSaved));
    ASSERT_TRUE(Has(events, kShellEventNotice));
    for (const TShellEvent& e : events) {
        if (e.code == kShellEventNotice) {
            EXPECT_TRUE(e.text.starts_with(u"texts of the run not noted in " + own + u": ")) << UTF8Encode(e.text);
        }
    }
}

TEST_F(UserFiles, AReadOnlyFileIsNotReplacedAndAReplacedOneKeepsItsMode) {
    ASSERT_TRUE(WordList());
    TShellWindowScope shell;
    for (const bool as_text : {false, true}) {
        SCOPED_TRACE(as_text);
        const std::string name = as_text ? "kept.txt" : "kept.lst";
        WriteFileBytes(PathOf(name), Ascii("the user's own"));
        fs::permissions(PathOf(name), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace);
        EXPECT_EQ(SaveWordList(NameOf("kept.lst").c_str(), as_text ? CV7_TRUE : CV7_FALSE), CV7_FALSE);
        EXPECT_EQ(ReadFileBytes(PathOf(name)), Ascii("the user's own"));
        EXPECT_EQ(ModeOf(PathOf(name)), 0444u);
        EXPECT_EQ(shell.Texts(kShellEventFailure), std::vector<std::u16string>{u"read-only: " + NameOf(name)});
    }
    EXPECT_EQ(SaveDadezidance(NameOf("kept.lst").c_str(), CV7_FALSE), CV7_FALSE);  // none computed
    ASSERT_TRUE(Dadezidance());
    EXPECT_EQ(SaveDadezidance(NameOf("kept.txt").c_str(), CV7_TRUE), CV7_FALSE);
    EXPECT_EQ(shell.Texts(kShellEventFailure), std::vector<std::u16string>{u"read-only: " + NameOf("kept.txt")});

    for (const char* name : {"shared.lst", "shared.cnc"}) {
        WriteFileBytes(PathOf(name), Ascii("old"));
        fs::permissions(PathOf(name), static_cast<fs::perms>(0640), fs::perm_options::replace);
    }
    ASSERT_EQ(SaveWordList(NameOf("shared.lst").c_str(), CV7_FALSE), CV7_TRUE);
    ASSERT_EQ(SaveDadezidance(NameOf("shared.cnc").c_str(), CV7_FALSE), CV7_TRUE);
    for (const char* name : {"shared.lst", "shared.cnc"}) {
        EXPECT_NE(ReadFileBytes(PathOf(name)), Ascii("old")) << name;
        EXPECT_EQ(ModeOf(PathOf(name)), 0640u) << name;
    }
    EXPECT_TRUE(LeftOvers().empty());
}

// A save and an index into a missing folder agree: the folder is made, and
// the host is told. Before, only the save made it.
TEST_F(UserFiles, MissingFoldersAreMadeForSavesAndIndexesAndTheHostIsTold) {
    ASSERT_TRUE(WordList());
    TShellWindowScope shell;
    ASSERT_EQ(SaveWordList(NameOf("new/deeper/list.lst").c_str(), CV7_FALSE), CV7_TRUE);
    EXPECT_EQ(shell.Texts(kShellEventNotice), std::vector<std::u16string>{u"folder made: " + NameOf("new/deeper")});
    ASSERT_EQ(SaveWordList(NameOf("new/deeper/again.lst").c_str(), CV7_FALSE), CV7_TRUE);
    EXPECT_TRUE(shell.Texts(kShellEventNotice).empty());

    ASSERT_EQ(ComputeWordListIndex(NameOf("indexes/corpus/idx.tokens").c_str()), CV7_TRUE);
    EXPECT_TRUE(fs::exists(PathOf("indexes/corpus/idx.types")));
    EXPECT_EQ(shell.Texts(kShellEventNotice),
              std::vector<std::u16string>{u"folder made: " + NameOf("indexes/corpus")});

    // A folder that cannot be made: false, and why.
    ASSERT_TRUE(WordList());  // the index build freed the list
    shell.Take();
    WriteFileBytes(PathOf("plainfile"), Ascii("x"));
    for (const std::string name : {"plainfile/list.lst", "plainfile/idx.tokens"}) {
        SCOPED_TRACE(name);
        const cv7_wordbool ok = name.ends_with(".lst") ? SaveWordList(NameOf(name).c_str(), CV7_FALSE)
                                                       : ComputeWordListIndex(NameOf(name).c_str());
        EXPECT_EQ(ok, CV7_FALSE);
        const std::vector<std::u16string> failures = shell.Texts(kShellEventFailure);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_TRUE(failures[0].starts_with(u"cannot make folder " + NameOf("plainfile") + u": "))
            << UTF8Encode(failures[0]);
    }
}

// Text exports are written beside their target and renamed over it: a write
// that fails part way leaves the previous file as it was, and no other.
TEST_F(UserFiles, ATextExportThatFailsLeavesThePreviousFile) {
    std::string words;
    for (int i = 0; i < 400; ++i) words += "w" + std::to_string(i) + " cat ";
    AddTexts(tt_wordlist, {{"long.txt", words}});
    AddTexts(tt_kwicker, {{"long.txt", words}});
    ASSERT_TRUE(WordList());
    ASSERT_TRUE(Dadezidance());
    TShellWindowScope shell;
    for (const bool dadezidance : {false, true}) {
        SCOPED_TRACE(dadezidance);
        const std::string name = dadezidance ? "cats.txt" : "words.txt";
        WriteFileBytes(PathOf(name), Ascii("previous export"));
        cv7_wordbool ok = CV7_TRUE;
        testing_support::WithFileSizeLimit(600, [&] {
            ok = dadezidance ? SaveDadezidance(NameOf(name).c_str(), CV7_TRUE)
                             : SaveWordList(NameOf(name).c_str(), CV7_TRUE);
        });
        EXPECT_EQ(ok, CV7_FALSE);
        EXPECT_EQ(ReadFileBytes(PathOf(name)), Ascii("previous export"));
        EXPECT_EQ(shell.Texts(kShellEventFailure).size(), 1u);
    }
    EXPECT_TRUE(LeftOvers().empty());
}

// An index file that cannot be written is named, with the reason.
TEST_F(UserFiles, AnIndexThatCannotBeSavedNamesTheFileAndWhy) {
    current_tool_var = tt_wordlist;
    ASSERT_EQ(ComputeWordListIndex(NameOf("idx.tokens").c_str()), CV7_TRUE);
    auto index_files = [&] {
        std::vector<std::pair<std::string, Bytes>> files;
        for (const char* ext : {".tokens", ".types", ".stats", ".markup"})
            if (fs::exists(PathOf(std::string("idx") + ext)))
                files.emplace_back(ext, ReadFileBytes(PathOf(std::string("idx") + ext)));
        return files;
    };
    const auto old_index = index_files();
    ASSERT_EQ(old_index.size(), 4u);
    // A further text of 1,500 words, each ten times: the new
    // index's token file is much larger than its type file, and both than
    // any file of the old index.
    std::string words;
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 1500; ++i) words += "w" + std::to_string(i) + " ";
    AddTexts(tt_wordlist, {{"long.txt", words}});
    ASSERT_EQ(ComputeWordListIndex(NameOf("full.tokens").c_str()), CV7_TRUE);
    const auto types_size = fs::file_size(PathOf("full.types"));
    const auto tokens_size = fs::file_size(PathOf("full.tokens"));
    rlim_t old_largest = 0;
    for (const auto& [ext, bytes] : old_index) old_largest = std::max<rlim_t>(old_largest, bytes.size());
    ASSERT_LT(old_largest + 1024, types_size);
    ASSERT_LT(types_size + 1024, tokens_size);

    TShellWindowScope shell;
    struct Case {
        rlim_t limit;
        const char* file;  // the file that cannot be written
    };
    const Case cases[] = {{old_largest + 512, "idx.types"}, {types_size + 512, "idx.tokens"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        cv7_wordbool ok = CV7_TRUE;
        testing_support::WithFileSizeLimit(c.limit, [&] { ok = ComputeWordListIndex(NameOf("idx.tokens").c_str()); });
        EXPECT_EQ(ok, CV7_FALSE);
        const std::vector<std::u16string> failures = shell.Texts(kShellEventFailure);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], u"Stream write error on file \"" + NameOf(c.file) + u"\". File too large");
        EXPECT_EQ(index_files(), old_index);
        EXPECT_TRUE(LeftOvers().empty());
    }
}

}  // namespace
}  // namespace cv
