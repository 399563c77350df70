// The exports filling a computation's inputs: the current tool's files to
// process (one by one and by folder and mask) and the search-item lists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "api/CV_General_API_holders.h"
#include "api/cv7_api.h"
#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/search/search_items.h"
#include "tests/support/file_nodes.h"
#include "tests/support/shell_events.h"
#include "tests/support/temp_folder.h"
#include "wordlists/holder/WordlistHolder.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::WriteFileBytes;

class FilesSearchExportsTest : public testing_support::TempFolderTest {
protected:
    FilesSearchExportsTest() : TempFolderTest("cv_filesexports_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        ResetEngineHolders();
    }
    void TearDown() override {
        ResetEngineHolders();
        current_tool_var = saved_tool_;
        AYieldProcessProc = {};
        TempFolderTest::TearDown();
    }
    void MakeFile(const std::string& name) {
        fs::create_directories(PathOf(name).parent_path());
        WriteFileBytes(PathOf(name), Bytes{'w', 'o', 'r', 'd', '\n'});
    }
    // Every name the current tool's list gives, through the export.
    static std::set<std::u16string> FilesListed() {
        std::set<std::u16string> names;
        for (int32_t i = 0; i < ::GetFilesToProcessCount(); ++i) {
            const char16_t* name = ::GetAFileToProcess(i);
            EXPECT_NE(name, nullptr) << i;
            if (name != nullptr) names.insert(name);
        }
        return names;
    }

private:
    tool_type saved_tool_ = current_tool_var;
};

TEST_F(FilesSearchExportsTest, FilesToProcessPerTool) {
    MakeFile("a.txt");
    MakeFile("b.txt");
    MakeFile("c.txt");
    fs::create_directories(PathOf("folder.txt"));
    fs::create_symlink(PathOf("c.txt"), PathOf("link.txt"));
    fs::create_symlink(PathOf("gone.txt"), PathOf("dangling.txt"));

    enum Op { add, tool, free_list };
    struct Step {
        Op op;
        std::string arg;  // a file name, or the tool's number
        int16_t result;   // of add and free_list
        int32_t count;    // the current tool's count afterwards
    };
    const Step steps[] = {
        {tool, "3", 0, 0},
        {add, "missing.txt", CV7_FALSE, 0},
        {add, "dangling.txt", CV7_FALSE, 0},
        {add, "folder.txt", CV7_FALSE, 0},
        {add, "a.txt", CV7_TRUE, 1},
        {add, "a.txt", CV7_FALSE, 1},
        {add, "b.txt", CV7_TRUE, 2},
        {tool, "5", 0, 0},
        {add, "link.txt", CV7_TRUE, 1},
        {tool, "3", 0, 2},
        {add, "c.txt", CV7_TRUE, 3},
        {free_list, "", CV7_TRUE, 0},
        {free_list, "", CV7_TRUE, 0},
        {tool, "5", 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(static_cast<int>(s.op)) + " " + s.arg);
        switch (s.op) {
            case add:
                EXPECT_EQ(::AddAFileToProcess(NameOf(s.arg).c_str()), s.result);
                break;
            case tool:
                ::SetCurrentTool(std::stoi(s.arg));
                break;
            case free_list:
                EXPECT_EQ(::FreeFilesToProcess(), s.result);
                break;
        }
        EXPECT_EQ(::GetFilesToProcessCount(), s.count);
    }
    // Nothing was ever added while tool 4 was current: no list made for it.
    ::SetCurrentTool(3);
    EXPECT_EQ(CurrentFilesToProcess(), nullptr);
    EXPECT_EQ(::AddAFileToProcess(NameOf("missing.txt").c_str()), CV7_FALSE);
    EXPECT_EQ(CurrentFilesToProcess(), nullptr);
    EXPECT_EQ(::AddAFileToProcess(nullptr), CV7_FALSE);
    EXPECT_EQ(::GetAFileToProcess(0), nullptr);

    ::SetCurrentTool(5);
    EXPECT_EQ(std::u16string(::GetAFileToProcess(0)), NameOf("link.txt"));
}

TEST_F(FilesSearchExportsTest, FileIndexOutsideTheListGivesNull) {
    MakeFile("a.txt");
    MakeFile("b.txt");
    ::SetCurrentTool(2);
    ASSERT_EQ(::AddAFileToProcess(NameOf("a.txt").c_str()), CV7_TRUE);
    ASSERT_EQ(::AddAFileToProcess(NameOf("b.txt").c_str()), CV7_TRUE);
    for (const int32_t index : {2, 3, -1, INT32_MIN, INT32_MAX}) EXPECT_EQ(::GetAFileToProcess(index), nullptr) << index;
    const char16_t* second = ::GetAFileToProcess(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::u16string(second), NameOf("b.txt"));
    EXPECT_EQ(std::u16string(::GetAFileToProcess(0)), NameOf("a.txt"));
    EXPECT_EQ(second, ::GetAFileToProcess(0));  // the one exchange field
}

void CountCall(void* data) { ++*static_cast<int*>(data); }

TEST_F(FilesSearchExportsTest, AllFilesOfAFolderByMask) {
    for (const char* name : {"a.txt", "c.dat", "sub/d.txt", "sub/deeper/e.txt", ".hidden/f.txt"}) MakeFile(name);
    // A link back to the top: the walk must end and list each text once.
    fs::create_directory_symlink(dir_, PathOf("sub/loop"));

    struct Case {
        std::string mask;
        bool subfolders;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {"*.txt", false, {"a.txt"}},
        {"*.txt", true, {"a.txt", "sub/d.txt", "sub/deeper/e.txt"}},
        {"*.dat", true, {"c.dat"}},
        {"?.*", true, {"a.txt", "c.dat", "sub/d.txt", "sub/deeper/e.txt"}},
        {"*.none", true, {}},
    };
    ::SetCurrentTool(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask + (c.subfolders ? " with sub-folders" : ""));
        ASSERT_EQ(::FreeFilesToProcess(), CV7_TRUE);
        int yields = 0;
        SetProcessMessages(&CountCall, &yields);
        ::AddAllFiles((NameOf("") + UTF8ToString(c.mask)).c_str(), c.subfolders ? 1 : 0);
        SetProcessMessages(nullptr, nullptr);
        std::set<std::u16string> expected;
        for (const std::string& name : c.expected) expected.insert(NameOf(name));
        EXPECT_EQ(FilesListed(), expected);
        EXPECT_GE(yields, static_cast<int>(c.expected.size()));
    }
    // Twice the same folder adds nothing more; a missing folder adds nothing.
    ::AddAllFiles((NameOf("") + u"?.*").c_str(), -1);
    ::AddAllFiles((NameOf("") + u"?.*").c_str(), 0x10000);  // low bits clear: no sub-folders
    EXPECT_EQ(::GetFilesToProcessCount(), 4);
    ::AddAllFiles((NameOf("nowhere") + u"/*.txt").c_str(), 1);
    ::AddAllFiles(nullptr, 1);
    EXPECT_EQ(::GetFilesToProcessCount(), 4);
}

// The list takes names whose extension has at most three letters, html and
// the encrypted-text one: a name it refuses is skipped with its reason by a
// folder's mask and refused with it one by one, while the text reader's own
// caches are passed over without a word.
TEST_F(FilesSearchExportsTest, NamesTheListRefusesAreSaidWithTheirReason) {
    struct Case {
        std::string name;
        bool taken;
        bool said;  // when not taken
    };
    const Case cases[] = {
        {"a.vert", false, true},   {"b.conllu", false, true}, {"c.tagged", false, true},
        {"d.text", false, true},   {"e.txt", true, false},    {"f.html", true, false},
        {"g.HTML", true, false},   {"h", true, false},        {"i.txt.CVpreparsed", false, false},
    };
    for (const Case& c : cases) MakeFile("texts/" + c.name);
    const std::u16string why = u" (an extension of more than three letters, not taken as a text: rename it to .txt)";
    ::SetCurrentTool(3);
    testing_support::TShellWindowScope shell;
    ::AddAllFiles((NameOf("texts") + u"/*").c_str(), 0);
    std::set<std::u16string> taken, skipped;
    for (const Case& c : cases) {
        if (c.taken) taken.insert(NameOf("texts/" + c.name));
        if (c.said) skipped.insert(u"skipped: " + NameOf("texts/" + c.name) + why);
    }
    EXPECT_EQ(FilesListed(), taken);
    const std::vector<std::u16string> said = shell.Texts(kShellEventSkipped);
    EXPECT_EQ(std::set<std::u16string>(said.begin(), said.end()), skipped);
    EXPECT_EQ(said.size(), skipped.size());

    ASSERT_EQ(::FreeFilesToProcess(), CV7_TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string name = NameOf("texts/" + c.name);
        EXPECT_EQ(::AddAFileToProcess(name.c_str()), c.taken ? CV7_TRUE : CV7_FALSE);
        const std::vector<std::u16string> failures = shell.Texts(kShellEventFailure);
        if (c.said)
            EXPECT_EQ(failures, std::vector<std::u16string>{u"not a text: " + name + why});
        else if (!c.taken)
            EXPECT_EQ(failures.size(), 1u);
        else
            EXPECT_TRUE(failures.empty());
    }
    EXPECT_EQ(::GetFilesToProcessCount(), static_cast<int32_t>(taken.size()));
}

// Masks and texts longer than the 260 characters of the name field are taken
// whole; only the name GetAFileToProcess gives back is cut.
TEST_F(FilesSearchExportsTest, LongMasksAndTextsAreTakenWhole) {
    const std::string seg(60, 'd');
    const std::string deep = "long/" + seg + "/" + seg + "/" + seg + "/" + seg + "/" + seg;
    MakeFile(deep + "/far.txt");
    MakeFile("long/near.txt");
    const std::u16string far = NameOf(deep + "/far.txt");
    ASSERT_GT(far.size(), size_t{CV7_MAX_PATH_CHARS});
    ::SetCurrentTool(3);
    testing_support::TShellWindowScope shell;
    struct Case {
        std::u16string mask;
        bool subfolders;
        int32_t count;
    };
    const Case cases[] = {{NameOf(deep) + u"/*.txt", false, 1}, {NameOf("long") + u"/*.txt", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.mask));
        ASSERT_EQ(::FreeFilesToProcess(), CV7_TRUE);
        ::AddAllFiles(c.mask.c_str(), c.subfolders ? 1 : 0);
        EXPECT_TRUE(shell.Take().empty());
        ASSERT_EQ(::GetFilesToProcessCount(), c.count);
        TCVFileDetails* files = CurrentFilesToProcess();
        EXPECT_EQ(files->FullFilename(c.count - 1), far);
        EXPECT_EQ(std::u16string(::GetAFileToProcess(c.count - 1)), far.substr(0, CV7_MAX_PATH_CHARS));
    }
}

TEST_F(FilesSearchExportsTest, SearchWordListsByKind) {
    testing_support::TShellWindowScope shell;
    // Never set up: nothing added, and the host is told.
    EXPECT_EQ(::AddASearchWord(u"cat", 0), CV7_FALSE);
    EXPECT_EQ(APISearchWords(), nullptr);

    struct Case {
        int32_t kind;
        int16_t set_up;  // SetupSearchWords and a first AddASearchWord
    };
    const Case cases[] = {{0, CV7_TRUE}, {1, CV7_TRUE}, {2, CV7_TRUE}, {3, CV7_TRUE},
                          {4, CV7_FALSE}, {255, CV7_FALSE}, {256, CV7_TRUE}, {-1, CV7_FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(::SetupSearchWords(c.kind), c.set_up);
        const std::u16string word = u"w" + UTF8ToString(std::to_string(c.kind & 0xFF));
        EXPECT_EQ(::AddASearchWord(word.c_str(), c.kind), c.set_up);
        EXPECT_EQ(::ClearSearchWords(c.kind), CV7_TRUE);
    }
    for (uint8_t kind = 0; kind < kAPISearchItemKinds; ++kind) EXPECT_EQ(SearchItemsOf(kind)->Count(), 0);

    TSearchWordItems* words = APISearchWords();
    EXPECT_EQ(::AddASearchWord(u"cat", 0), CV7_TRUE);
    EXPECT_EQ(::AddASearchWord(u"cat", 0), CV7_FALSE);
    EXPECT_EQ(::AddASearchWord(u"cat", 256), CV7_FALSE);
    EXPECT_EQ(::AddASearchWord(u"dog", 256), CV7_TRUE);
    EXPECT_EQ(::AddASearchWord(u"", 0), CV7_FALSE);
    EXPECT_EQ(::AddASearchWord(nullptr, 0), CV7_FALSE);
    EXPECT_EQ(::AddASearchWord(u"**", 0), CV7_FALSE);
    EXPECT_EQ(words->Count(), 2);
    // Of the texts that added nothing, only those held whole already are said
    // to be; a context word added again answers true.
    ASSERT_EQ(::SetupSearchWords(3), CV7_TRUE);
    EXPECT_EQ(::AddASearchWord(u"cat", 3), CV7_TRUE);
    EXPECT_EQ(::AddASearchWord(u"cat", 3), CV7_TRUE);
    EXPECT_EQ(SearchItemsOf(3)->Count(), 1);
    EXPECT_EQ(::ClearSearchWords(3), CV7_TRUE);
    EXPECT_EQ(shell.Texts(kShellEventFailure),
              (std::vector<std::u16string>{u"already among the search words: cat", u"already among the search words: cat"}));
    EXPECT_EQ(::SetupSearchWords(0), CV7_TRUE);  // the list is kept, not made again
    EXPECT_EQ(APISearchWords(), words);
    EXPECT_EQ(words->Count(), 2);
    EXPECT_EQ(SearchItemsOf(1)->Count(), 0);
}

TEST_F(FilesSearchExportsTest, SearchWordsFromAFile) {
    WriteFileBytes(PathOf("words.txt"), Bytes{'a', 'l', 'p', 'h', 'a', '\r', '\n', '\n', 'b', 'e', 't', 'a', '\n'});
    EXPECT_EQ(::LoadSearchWordsFromFile(NameOf("words.txt").c_str(), 7), CV7_FALSE);  // no list yet
    ASSERT_EQ(::SetupSearchWords(0), CV7_TRUE);
    EXPECT_EQ(::LoadSearchWordsFromFile(NameOf("missing.txt").c_str(), 7), CV7_FALSE);
    EXPECT_EQ(::LoadSearchWordsFromFile(nullptr, 7), CV7_FALSE);
    ASSERT_EQ(::LoadSearchWordsFromFile(NameOf("words.txt").c_str(), 7), CV7_TRUE);
    TSearchWordItems* words = APISearchWords();
    ASSERT_EQ(words->Count(), 2);
    EXPECT_EQ(words->TypeInIndexOf(u"alpha"), 0);
    EXPECT_EQ(words->TypeInIndexOf(u"beta"), 1);
    EXPECT_EQ(words->GetNToFind(1), 7);
}

// A search-word file that is no plain file, or a link to one, is refused
// with what it is; a named pipe is not even opened, so that the export never
// waits for its writer nor lets a writer that waits go.
TEST_F(FilesSearchExportsTest, ASearchWordFileThatIsNoPlainFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(::SetupSearchWords(0), CV7_TRUE);
    const int socket = testing_support::BoundSocket(PathOf("socket.txt"));
    ASSERT_GE(socket, 0);
    fs::create_symlink("pipe.txt", PathOf("pipe-link.txt"));
    fs::create_symlink("/dev/null", PathOf("device.txt"));
    const struct {
        const char* name;
        const char16_t* kind;
    } cases[] = {
        {"pipe.txt", u"a named pipe"},
        {"pipe-link.txt", u"a named pipe"},
        {"socket.txt", u"a socket"},
        {"device.txt", u"a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TPipeWithAWaitingWriter pipe(PathOf("pipe.txt"));
        ASSERT_TRUE(pipe.Ready());
        testing_support::TShellWindowScope shell;
        EXPECT_EQ(::LoadSearchWordsFromFile(NameOf(c.name).c_str(), 0), CV7_FALSE);
        EXPECT_EQ(shell.Texts(kShellEventFailure),
                  std::vector<std::u16string>{u"Cannot open file \"" + NameOf(c.name) + u"\". Not a plain file: " + c.kind});
        EXPECT_FALSE(pipe.Opened());
    }
    EXPECT_EQ(APISearchWords()->Count(), 0);
    ::close(socket);
}

// The exports drop their tag objects; a holder made before keeps and uses
// its own, and the next holder gets new ones.
TEST_F(FilesSearchExportsTest, FreeingTheFilesLeavesLiveHoldersTheirTagObjects) {
    MakeFile("a.txt");
    ASSERT_EQ(::AddAFileToProcess(NameOf("a.txt").c_str()), CV7_TRUE);
    ASSERT_TRUE(CreateWordlistHolder(false, false, false));
    TTextTagHandler* handler = APIWordlistHolder->TextTagHandler;
    ASSERT_EQ(::FreeFilesToProcess(), CV7_TRUE);
    EXPECT_EQ(APITextTagHandler, nullptr);
    EXPECT_EQ(APIWordlistHolder.TagHandler(), handler);
    RefreshTags(APIWordlistHolder->TextTagHandler, APIWordlistHolder->TextTranslateTagHandler);
    ASSERT_TRUE(CreateDadezidanceHolder());
    EXPECT_NE(APITextTagHandler.get(), handler);
    EXPECT_TRUE(FreeWordlistHolder());
    EXPECT_EQ(::FreeFilesToProcess(), CV7_TRUE);  // no list: the tag objects still go
    EXPECT_EQ(APIKwickerTextTagHandler, nullptr);
    EXPECT_NE(APIDadezidanceHolder.TagHandler(), nullptr);
}

}  // namespace
}  // namespace cv
