// The word-list, index and moving-window exports over small texts: rows in
// list and frequency order, counts and saved names surviving the free, saves
// as results file and as text, per-text runs with failing texts and equal
// names, index rebuilds that keep the old index until the new one is there,
// and the completion code posted to the shell window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "api/CV_General_API_holders.h"
#include "api/CV_General_API_types.h"
#include "api/inifileU.h"
#include "api/cv7_api.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal.h"
#include "runtime/identity/logging_utilities.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "wordlists/analyses/MovingWindow.h"
#include "wordlists/index/IndexFiles.h"
#include "tests/support/file_nodes.h"
#include "tests/support/shell_events.h"
#include "tests/wordlists/word_list_holder_support.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::Ascii;
using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

constexpr HWND kShell = 77;

// A row as "word f n_files"; all-zero rows as "".
std::string RowText(const TAPIWordListEntryRec& row) {
    const std::u16string word(row.word);
    if (word.empty() && row.frequency == 0 && row.n_files == 0) return "";
    return UTF8Encode(word) + " " + std::to_string(row.frequency) + " " + std::to_string(row.n_files);
}

bool AllZero(const TAPIWordListEntryRec& row) {
    const auto* p = reinterpret_cast<const uint8_t*>(&row);
    return std::all_of(p, p + sizeof row, [](uint8_t b) { return b == 0; });
}

// The row of index, read into a record full of garbage first.
TAPIWordListEntryRec Row(int32_t index, cv7_boolarg by_frequency = 0) {
    TAPIWordListEntryRec row;
    std::memset(&row, 0xAB, sizeof row);
    GetWordListDetails(&row, index, by_frequency);
    return row;
}

std::vector<std::string> Rows(cv7_boolarg by_frequency = 0) {
    std::vector<std::string> rows;
    for (int32_t i = 0;; ++i) {
        const std::string r = RowText(Row(i, by_frequency));
        if (r.empty()) return rows;
        rows.push_back(r);
    }
}

class WordlistExportsTest : public testing_support::WordListHolderFixture {
protected:
    void SetUp() override {
        WordListHolderFixture::SetUp();
        ResetEngineHolders();
        std::memset(&APIExchangeRec, 0, sizeof APIExchangeRec);
        saved_shell_ = GetShellWnd();
        WriteFileBytes(PathOf("a.txt"), Ascii("the cat sat on the mat\r\n"));
        WriteFileBytes(PathOf("b.txt"), Ascii("the dog sat\r\n"));
        WriteFileBytes(PathOf("c.txt"), Ascii("a cat and a dog\r\n"));
    }
    void TearDown() override {
        ResetEngineHolders();
        SetShellWnd(saved_shell_);
        IndexFileByteLimit = int64_t{1} << 31;
        std::memset(&APIExchangeRec, 0, sizeof APIExchangeRec);
        WordListHolderFixture::TearDown();
    }
    // The texts as the word-list tool's files to process.
    void AddTexts(const std::vector<std::string>& names) {
        auto& files = APIFilesToProcess[tt_wordlist];
        files = std::make_unique<TCVFileDetails>(false, tt_wordlist);
        for (const std::string& n : names) ASSERT_TRUE(files->ToolAddAFile(NameOf(n))) << n;
    }
    std::u16string Name(const std::string& n) { return NameOf(n); }
    // The files of the folder whose names begin with prefix, with their
    // bytes; "_bak" copies only when asked.
    std::map<std::string, Bytes> Snapshot(const std::string& prefix, bool with_copies = false) {
        std::map<std::string, Bytes> files;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (e.is_regular_file() && name.starts_with(prefix) && (with_copies || !name.ends_with("_bak")))
                files[name] = ReadFileBytes(e.path());
        }
        return files;
    }
    std::vector<std::string> FileNames(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ / folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The rows of a saved word list.
    std::vector<std::string> SavedRows(const std::string& name) {
        auto h = NewHolder();
        EXPECT_TRUE(h->ReadWholeFromFile(NameOf(name), tt_wordlist)) << name;
        return testing_support::RowsOf(*h->fWLWords);
    }
    bool ComputeIndex(const std::string& name) {
        const std::u16string n = Name(name);
        return ComputeWordListIndex(n.c_str()) == CV7_TRUE;
    }

private:
    HWND saved_shell_ = 0;
};

const std::vector<std::string> kAlphabetical = {"A 2 1",   "AND 1 1", "CAT 2 2", "DOG 2 2",
                                                "MAT 1 1", "ON 1 1",  "SAT 2 2", "THE 3 2"};

TEST_F(WordlistExportsTest, OneListRowsInListAndFrequencyOrder) {
    AddTexts({"a.txt", "b.txt", "c.txt"});
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    EXPECT_EQ(GetWordlistCount(), 8);
    EXPECT_EQ(Rows(), kAlphabetical);
    // The flag is read on its low byte only.
    EXPECT_EQ(Rows(0x100), kAlphabetical);
    const std::vector<std::string> by_frequency = Rows(1);
    ASSERT_EQ(by_frequency.size(), 8u);
    EXPECT_EQ(by_frequency[0], "THE 3 2");
    for (int32_t i = 1; i < 8; ++i) EXPECT_GE(Row(i - 1, 1).frequency, Row(i, 1).frequency) << i;
    EXPECT_TRUE(std::is_permutation(by_frequency.begin(), by_frequency.end(), kAlphabetical.begin()));
    for (int32_t out : {-1, 8, INT32_MAX}) EXPECT_TRUE(AllZero(Row(out))) << out;
    GetWordListDetails(nullptr, 0, 0);  // no row: nothing happens
}

// Texts added through the export are laid end to end by their sizes for the
// dispersion divisions, as texts the tool adds itself.
TEST_F(WordlistExportsTest, TextsAddedThroughTheExportGiveTheToolsDispersion) {
    const auto dispersions = [] {
        std::map<std::string, float> by_word;
        TCVWordList& list = *APIWordlistHolder->fWLWords;
        for (int32_t i = 0; i < list.Count(); ++i)
            by_word[UTF8Encode(list.GetMainWordOfRow(i))] = list.Entry(i)->data.dispersion;
        return by_word;
    };
    AddTexts({"a.txt", "b.txt", "c.txt"});
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    const std::map<std::string, float> by_tool = dispersions();
    ASSERT_TRUE(std::any_of(by_tool.begin(), by_tool.end(), [](const auto& w) { return w.second != 0; }));

    ResetEngineHolders();
    ::SetCurrentTool(tt_wordlist);
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) ASSERT_EQ(::AddAFileToProcess(Name(n).c_str()), CV7_TRUE) << n;
    EXPECT_EQ(APIFilesToProcess[tt_wordlist]->ComputedByteDivisions(1), std::vector<int64_t>{24 + 13 + 17});
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    EXPECT_EQ(dispersions(), by_tool);
}

TEST_F(WordlistExportsTest, LongWordsComeBackCutTo199Characters) {
    AddTexts({"a.txt"});
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    TCVWordList& list = *APIWordlistHolder->GetWordlistOfKind(lt_word_list);
    const std::u16string long_word(250, u'X');
    const int32_t at = list.AddWord(long_word, 4, 1);
    const TAPIWordListEntryRec row = Row(at);
    EXPECT_EQ(std::u16string(row.word), long_word.substr(0, 199));
    EXPECT_EQ(row.frequency, 4);
    for (size_t k = 199; k < 202; ++k) EXPECT_EQ(row.word[k], 0) << k;
}

TEST_F(WordlistExportsTest, CountAndNamesSurviveTheFreeAndAFailedRunKeepsTheList) {
    AddTexts({"a.txt", "b.txt", "c.txt"});
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    // No texts for the current tool: false, the list stays.
    current_tool_var = tt_kwicker;
    EXPECT_EQ(ComputeWordList(0, 0, nullptr), CV7_FALSE);
    current_tool_var = tt_wordlist;
    EXPECT_EQ(Rows(), kAlphabetical);

    const std::u16string saved = Name("out/list.lst");
    ASSERT_EQ(SaveWordList(saved.c_str(), 0), CV7_TRUE);
    ASSERT_EQ(FreeUpWordlist(), CV7_TRUE);
    EXPECT_EQ(GetWordlistCount(), 8);
    EXPECT_EQ(std::u16string(GetSavedWordlistFilename()), saved);
    EXPECT_TRUE(AllZero(Row(0)));
    EXPECT_EQ(FreeUpWordlist(), CV7_TRUE);
    // Nothing to save.
    EXPECT_EQ(SaveWordList(Name("other.lst").c_str(), 0), CV7_FALSE);
    EXPECT_EQ(std::u16string(GetSavedWordlistFilename()), saved);
}

TEST_F(WordlistExportsTest, SaveAsResultsFileAndAsText) {
    AddTexts({"a.txt", "b.txt", "c.txt"});
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    const std::u16string results = Name("new/deeper/list.lst");
    ASSERT_EQ(SaveWordList(results.c_str(), -1), CV7_TRUE);
    EXPECT_EQ(std::u16string(GetSavedWordlistFilename()), Name("new/deeper/list.txt"));
    const Bytes text = ReadFileBytes(PathOf("new/deeper/list.txt"));
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text[0], 0xFF);
    EXPECT_EQ(text[1], 0xFE);
    EXPECT_FALSE(fs::exists(PathOf("new/deeper/list.lst")));

    ASSERT_EQ(SaveWordList(results.c_str(), 0x10000), CV7_TRUE);  // low 16 bits clear: a results file
    EXPECT_EQ(std::u16string(GetSavedWordlistFilename()), results);
    std::vector<std::string> rows = SavedRows("new/deeper/list.lst");
    EXPECT_EQ(rows, kAlphabetical);

    // A folder that cannot be made: false, the name kept.
    WriteFileBytes(PathOf("plainfile"), Ascii("x"));
    EXPECT_EQ(SaveWordList(Name("plainfile/list.lst").c_str(), 0), CV7_FALSE);
    EXPECT_EQ(std::u16string(GetSavedWordlistFilename()), results);

    // No name, or a folder without a name: false, and nothing written in the
    // working folder (an empty name would otherwise become "./.lst").
    const fs::path cwd = fs::current_path();
    auto hidden_files = [&] {
        std::vector<bool> there;
        for (const char* name : {".lst", ".txt", ".markup", ".stats"}) there.push_back(fs::exists(cwd / name));
        return there;
    };
    const std::vector<bool> before = hidden_files();
    for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"", u"  "})
        for (int16_t as_text : {int16_t{0}, int16_t{-1}}) EXPECT_EQ(SaveWordList(name, as_text), CV7_FALSE);
    EXPECT_EQ(SaveWordList((Name("new") + u"/").c_str(), 0), CV7_FALSE);
    EXPECT_FALSE(fs::exists(PathOf("new/.lst")));
    EXPECT_EQ(hidden_files(), before);
    EXPECT_EQ(std::u16string(GetSavedWordlistFilename()), results);
}

// A save named as a character device, a named pipe or a socket (or a link to
// one) is written into, or refused, under the name as given: no extension is
// added or changed and nothing new is made beside it. The device is a node
// made in the test's folder as root, otherwise a link to /dev/null.
TEST_F(WordlistExportsTest, ASaveIntoADeviceAPipeOrASocketKeepsTheNameAsGiven) {
    AddTexts({"a.txt", "b.txt", "c.txt"});
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    ASSERT_EQ(SaveWordList(Name("plain").c_str(), -1), CV7_TRUE);
    const Bytes text = ReadFileBytes(PathOf("plain.txt"));
    fs::remove(PathOf("plain.txt"));
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod(PathOf("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    } else {
        std::cout << "not root: a link to /dev/null stands for a device node\n";
        fs::create_symlink("/dev/null", PathOf("null"));
    }
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0644), 0);
    fs::create_symlink("pipe", PathOf("pipe-link"));
    const int socket = testing_support::BoundSocket(PathOf("socket"));
    ASSERT_GE(socket, 0);
    const auto names = [this] {
        std::set<std::string> there;
        for (const auto& e : fs::directory_iterator(dir_)) there.insert(e.path().filename().string());
        return there;
    };
    const std::set<std::string> made = names();
    ASSERT_TRUE(made.contains("socket"));

    struct Case {
        const char* name;
        cv7_boolarg as_text;
        bool saved;
    };
    const Case cases[] = {
        {"null", 0, true},         {"null", -1, true},        {"pipe", 0, true},
        {"pipe-link", -1, true},   {"socket", 0, false},      {"socket", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.as_text ? " as text" : " as results file"));
        // A reader that does not wait, so that the save's open does not.
        const bool pipe = std::string(c.name).starts_with("pipe");
        const int reader = pipe ? ::open(PathOf("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        testing_support::TShellWindowScope shell;
        EXPECT_EQ(SaveWordList(Name(c.name).c_str(), c.as_text), c.saved ? CV7_TRUE : CV7_FALSE);
        if (c.saved) {
            EXPECT_EQ(std::u16string(GetSavedWordlistFilename()), Name(c.name));
            EXPECT_TRUE(shell.Texts(kShellEventFailure).empty());
        } else {
            EXPECT_EQ(shell.Texts(kShellEventFailure),
                      std::vector<std::u16string>{u"cannot save into a socket: " + Name(c.name)});
        }
        if (reader >= 0) {
            const Bytes read = testing_support::PipeBytes(reader);
            ::close(reader);
            if (c.as_text) {
                EXPECT_EQ(read, text);
            } else {
                WriteFileBytes(PathOf("from-pipe.lst"), read);
                EXPECT_EQ(SavedRows("from-pipe.lst"), kAlphabetical);
                fs::remove(PathOf("from-pipe.lst"));
            }
        }
        EXPECT_EQ(names(), made);
    }
    struct stat st;
    EXPECT_TRUE(::stat(PathOf("null").c_str(), &st) == 0 && S_ISCHR(st.st_mode));
    EXPECT_TRUE(::lstat(PathOf("pipe").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(fs::is_symlink(PathOf("pipe-link")));
    ::close(socket);
}

TEST_F(WordlistExportsTest, CompletionCodeGoesToTheShellOnly) {
    AddTexts({"a.txt", "b.txt"});
    SetShellWnd(kShell);
    MSG msg;
    struct Case {
        HWND own;
        bool posted;
    };
    for (const Case c : {Case{0, false}, Case{kPlaceholderOwnWindow, true}}) {
        SCOPED_TRACE(c.own);
        ResetMessageState();
        global_own_HWnd = c.own;
        ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
        bool found = false;
        while (PeekMessage(msg, kShell, kShellEventMessage, kShellEventMessage, PM_REMOVE))
            found = found || (msg.wParam & 0xFFFF) == 561;
        EXPECT_EQ(found, c.posted);
        // Nothing to the own window, its placeholder or the thread's queue.
        EXPECT_EQ(PendingMessageCount(0) - PendingMessageCount(kShell), 0u);
    }
    // A failed run posts nothing.
    ResetMessageState();
    current_tool_var = tt_kwicker;
    EXPECT_EQ(ComputeWordList(0, 0, nullptr), CV7_FALSE);
    EXPECT_EQ(PendingMessageCount(0), 0u);
}

TEST_F(WordlistExportsTest, PerTextRunSavesOneListPerText) {
    AddTexts({"a.txt", "b.txt", "c.txt"});
    const std::u16string folder = Name("lists/per text");
    ASSERT_EQ(ComputeWordList(1, 0, folder.c_str()), CV7_TRUE);
    EXPECT_EQ(GetWordlistCount(), 3);
    EXPECT_EQ(FileNames("lists/per text"), (std::vector<std::string>{"a.lst", "b.lst", "c.lst"}));
    EXPECT_EQ(SavedRows("lists/per text/b.lst"), (std::vector<std::string>{"DOG 1 1", "SAT 1 1", "THE 1 1"}));
    EXPECT_EQ(std::u16string(GetSavedWordlistFilename()), folder + u"/c.lst");
    // The last text's list is the one held.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A 2 1", "AND 1 1", "CAT 1 1", "DOG 1 1"}));

    // As text.
    ASSERT_EQ(ComputeWordList(1, 1, Name("as text").c_str()), CV7_TRUE);
    EXPECT_EQ(FileNames("as text"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));

    // A folder that cannot be made: false before any text is counted.
    WriteFileBytes(PathOf("plainfile"), Ascii("x"));
    EXPECT_EQ(ComputeWordList(1, 0, Name("plainfile/lists").c_str()), CV7_FALSE);
    EXPECT_EQ(GetWordlistCount(), 3);
    EXPECT_EQ(std::u16string(GetSavedWordlistFilename()), Name("as text/c.txt"));
}

// No file a run would write may go over one of its texts, whatever the name
// it is given by: refused before any text is read, every text as it was.
TEST_F(WordlistExportsTest, OutputsThatWouldGoOverATextAreRefused) {
    fs::create_directories(PathOf("texts"));
    WriteFileBytes(PathOf("texts/a.txt"), Ascii("the cat\r\n"));
    WriteFileBytes(PathOf("texts/b.dat"), Ascii("a dog\r\n"));
    AddTexts({"texts/a.txt", "texts/b.dat"});
    // Other names of the texts: b's list, a member of the index.
    fs::create_hard_link(PathOf("texts/b.dat"), PathOf("texts/b.lst"));
    fs::create_hard_link(PathOf("texts/a.txt"), PathOf("texts/idx.types"));
    const auto in_texts = [&] {
        std::map<std::string, Bytes> files;
        for (const auto& e : fs::directory_iterator(dir_ / "texts")) files[e.path().filename().string()] = ReadFileBytes(e.path());
        return files;
    };
    const auto texts = in_texts();
    struct Case {
        const char* what;
        std::function<cv7_wordbool()> run;
        std::u16string said;
    };
    const std::u16string folder = Name("texts"), other = Name("texts/../texts");
    const Case cases[] = {
        {"per-text text export into the texts' folder", [&] { return ComputeWordList(1, 1, folder.c_str()); },
         u"not run: the word list of " + Name("texts/a.txt") + u" would be written over it"},
        {"per-text lists, the folder spelt otherwise", [&] { return ComputeWordList(1, 0, other.c_str()); },
         u"not run: the word list of " + Name("texts/b.dat") + u" would be written over it"},
        {"an index one of whose files is a text", [&] { return ComputeIndex("texts/idx.tokens") ? CV7_TRUE : CV7_FALSE; },
         u"not run: the index " + Name("texts/idx.tokens") + u" would be written over " + Name("texts/a.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TShellWindowScope shell;
        EXPECT_EQ(c.run(), CV7_FALSE);
        EXPECT_EQ(shell.Texts(kShellEventFailure), std::vector<std::u16string>{c.said});
        EXPECT_EQ(in_texts(), texts);
    }
}

// A save is checked under the name it really writes: with the extension the
// library adds, or the ".txt" of a text save; a word list a run read counts as
// a text. A name that names no file is said to be none.
TEST_F(WordlistExportsTest, ASaveIsRefusedUnderTheNameItWouldWrite) {
    fs::create_directories(PathOf("t"));
    WriteFileBytes(PathOf("t/Ruth.lst"), Ascii("Ruth went to the field\r\n"));
    WriteFileBytes(PathOf("t/Jonah.txt"), Ascii("Jonah went to the sea\r\n"));
    WriteFileBytes(PathOf("ref.lst"), Ascii("a list read\r\n"));
    AddTexts({"t/Ruth.lst", "t/Jonah.txt"});
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    APIWordListsRead[wlr_reference] = Name("ref.lst");
    const auto kept = [&] { return std::make_pair(Snapshot("ref"), ReadFileBytes(PathOf("t/Ruth.lst"))); };
    const auto before = kept();
    struct Case {
        std::u16string name;
        cv7_boolarg as_text;
        std::u16string said;
    } cases[] = {
        {Name("t/Ruth"), 0, u"not saved: " + Name("t/Ruth") + u" goes to " + Name("t/Ruth.lst") + u", one of the texts to process"},
        {Name("t/Ruth.lst"), 0, u"not saved: " + Name("t/Ruth.lst") + u" is one of the texts to process"},
        {Name("t/Jonah.lst"), 1, u"not saved: " + Name("t/Jonah.lst") + u" goes to " + Name("t/Jonah.txt") + u", one of the texts to process"},
        {Name("ref"), 0, u"not saved: " + Name("ref") + u" goes to " + Name("ref.lst") + u", the key words' reference list"},
        {u"", 0, u"not saved: no file name given"},
        {u"  ", 1, u"not saved: no file name given"},
        {Name("t") + u"/", 0, u"not saved: no file name given: " + Name("t") + u"/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.name));
        testing_support::TShellWindowScope shell;
        EXPECT_EQ(SaveWordList(c.name.c_str(), c.as_text), CV7_FALSE);
        EXPECT_EQ(shell.Texts(kShellEventFailure), std::vector<std::u16string>{c.said});
        EXPECT_EQ(kept(), before);
    }
    // A name that goes over nothing the run read is saved as before.
    EXPECT_EQ(SaveWordList(Name("t/Naomi").c_str(), 0), CV7_TRUE);
    EXPECT_EQ(std::u16string(GetSavedWordlistFilename()), Name("t/Naomi.lst"));
}

// The files a run reads besides its texts and word lists, and those the
// settings name as its inputs, are not written over either: a save, a text
// save under the name it writes and an index are refused, naming what the
// file is, and each file stays as it was.
TEST_F(WordlistExportsTest, FilesTheRunReadsBesidesItsTextsAreNotWrittenOver) {
    fs::create_directories(PathOf("t"));
    const std::map<std::string, std::string> inputs = {
        {"t/words.txt", "cat\r\n"}, {"set.ini", "[KWICKER]\r\n"}, {"stop.txt", "THE\r\n"}, {"tags.txt", "<b>\r\n"}};
    for (const auto& [name, text] : inputs) WriteFileBytes(PathOf(name), Ascii(text));
    fs::create_hard_link(PathOf("set.ini"), PathOf("t/idx.types"));
    AddTexts({"a.txt"});
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    ASSERT_EQ(SetupSearchWords(CV7_SEARCH_WORDS), CV7_TRUE);
    const std::u16string words = Name("t/words.txt");
    ASSERT_EQ(LoadSearchWordsFromFile(words.c_str(), 0), CV7_TRUE);
    const std::u16string settings_kept = APISettingsFileRead;
    APISettingsFileRead = Name("set.ini");
    SetLemmaMatchStopFilename(tt_keywords, as_stop, Name("stop.txt"));
    TagListFilename = Name("tags.txt");
    const auto kept = [&] {
        std::map<std::string, Bytes> files;
        for (const auto& [name, text] : inputs) files[name] = ReadFileBytes(PathOf(name));
        return files;
    };
    const auto before = kept();
    struct Case {
        const char* what;
        std::function<cv7_wordbool()> run;
        std::u16string said;
    };
    const auto save = [&](const std::string& name, cv7_boolarg as_text) {
        return [this, name, as_text] { return SaveWordList(Name(name).c_str(), as_text); };
    };
    const Case cases[] = {
        {"over the search-word file", save("t/words.txt", 0),
         u"not saved: " + Name("t/words.txt") + u" is the search-word file"},
        {"a text save over it", save("t/words", 1),
         u"not saved: " + Name("t/words") + u" goes to " + Name("t/words.txt") + u", the search-word file"},
        {"over the settings file", save("set.ini", 0), u"not saved: " + Name("set.ini") + u" is the settings file"},
        {"over a stop list the settings name", save("stop.txt", 0),
         u"not saved: " + Name("stop.txt") + u" is the stop-list file"},
        {"a text save over a tag file", save("tags.lst", 1),
         u"not saved: " + Name("tags.lst") + u" goes to " + Name("tags.txt") + u", the tag file"},
        {"an index one of whose files is the settings file", [&] { return ComputeIndex("t/idx.tokens") ? CV7_TRUE : CV7_FALSE; },
         u"not run: the index " + Name("t/idx.tokens") + u" would be written over " + Name("set.ini") +
             u", the settings file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TShellWindowScope shell;
        EXPECT_EQ(c.run(), CV7_FALSE);
        EXPECT_EQ(shell.Texts(kShellEventFailure), std::vector<std::u16string>{c.said});
        EXPECT_EQ(kept(), before);
    }
    APISettingsFileRead = settings_kept;
    SetLemmaMatchStopFilename(tt_keywords, as_stop, u"");
    TagListFilename.clear();
}

TEST_F(WordlistExportsTest, PerTextRunSkipsATextThatCannotBeCounted) {
    AddTexts({"a.txt", "b.txt", "c.txt"});
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    fs::remove(PathOf("b.txt"));  // gone after it was added
    // The run goes on without it; nothing is saved for b.
    EXPECT_EQ(ComputeWordList(1, 0, Name("lists").c_str()), CV7_TRUE);
    EXPECT_EQ(FileNames("lists"), (std::vector<std::string>{"a.lst", "c.lst"}));
    EXPECT_EQ(GetWordlistCount(), 3);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A 2 1", "AND 1 1", "CAT 1 1", "DOG 1 1"}));
}

TEST_F(WordlistExportsTest, PerTextRunGivesEqualNamesANumber) {
    fs::create_directories(PathOf("x"));
    fs::create_directories(PathOf("y"));
    WriteFileBytes(PathOf("x/a.txt"), Ascii("one\r\n"));
    WriteFileBytes(PathOf("y/a.txt"), Ascii("two\r\n"));
    WriteFileBytes(PathOf("y/a.dat"), Ascii("three\r\n"));
    WriteFileBytes(PathOf("a_2.txt"), Ascii("four\r\n"));
    AddTexts({"x/a.txt", "y/a.txt", "y/a.dat", "a_2.txt"});
    // The holder takes the log's switch and name from the settings.
    WriteFileBytes(PathOf("debug.log"), {0xFF, 0xFE});
    SetTheLogFilename(NameOf("debug.log"));
    SetLogging(true);
    ASSERT_EQ(ComputeWordList(1, 0, Name("lists").c_str()), CV7_TRUE);
    keeping_log = false;
    EXPECT_EQ(GetWordlistCount(), 4);
    const std::map<std::string, std::string> want = {
        {"a.lst", "ONE 1 1"}, {"a_2.lst", "TWO 1 1"}, {"a_3.lst", "THREE 1 1"}, {"a_2_2.lst", "FOUR 1 1"}};
    EXPECT_EQ(FileNames("lists").size(), want.size());
    for (const auto& [file, row] : want) EXPECT_EQ(SavedRows("lists/" + file), std::vector<std::string>{row}) << file;

    const Bytes log = ReadFileBytes(PathOf("debug.log"));
    std::u16string text;
    for (size_t i = 2; i + 1 < log.size(); i += 2) text.push_back(static_cast<char16_t>(log[i] | log[i + 1] << 8));
    EXPECT_NE(text.find(u"word list of a.dat saved as " + Name("lists/a_3.lst")), std::u16string::npos) << UTF8Encode(text);
}

TEST_F(WordlistExportsTest, IndexBuiltOverAnOldOneKeepsItsCopies) {
    AddTexts({"a.txt", "b.txt"});
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    const int32_t count = GetWordlistCount();
    ASSERT_TRUE(ComputeIndex("idx.tokens"));
    EXPECT_EQ(std::u16string(GetSavedWordlistIndexFilename()), Name("idx.tokens"));
    EXPECT_TRUE(AllZero(Row(0)));  // the index lives on disk only
    EXPECT_EQ(GetWordlistCount(), count);
    const auto first = Snapshot("idx.");
    ASSERT_TRUE(first.count("idx.tokens") && first.count("idx.types"));

    AddTexts({"a.txt", "b.txt", "c.txt"});
    ASSERT_TRUE(ComputeIndex("idx.tokens"));
    const auto second = Snapshot("idx.", true);
    for (const auto& [name, bytes] : first) {
        ASSERT_TRUE(second.count(name + "_bak")) << name;
        EXPECT_EQ(second.at(name + "_bak"), bytes) << name;
    }
    EXPECT_NE(second.at("idx.types"), first.at("idx.types"));
}

TEST_F(WordlistExportsTest, IndexRebuildThatCannotCopyTheOldIndexDeletesNothing) {
    AddTexts({"a.txt", "b.txt"});
    ASSERT_TRUE(ComputeIndex("idx.tokens"));
    const auto before = Snapshot("idx.");
    fs::create_directories(PathOf("idx.types_bak/in the way"));  // the copy fails, even for root
    AddTexts({"a.txt", "b.txt", "c.txt"});
    EXPECT_FALSE(ComputeIndex("idx.tokens"));
    EXPECT_EQ(Snapshot("idx."), before);
}

TEST_F(WordlistExportsTest, IndexRebuildThatFailsPutsTheOldIndexBack) {
    AddTexts({"a.txt", "b.txt"});
    ASSERT_TRUE(ComputeIndex("idx.tokens"));
    std::map<std::string, Bytes> before = Snapshot("idx.");
    AddTexts({"a.txt", "b.txt", "c.txt"});
    IndexFileByteLimit = 64;  // the build stops at its first limit
    EXPECT_FALSE(ComputeIndex("idx.tokens"));
    EXPECT_EQ(Snapshot("idx."), before);
}

TEST_F(WordlistExportsTest, MovingWindowKeepsTheEarlierCount) {
    AddTexts({"a.txt", "b.txt", "c.txt"});
    ASSERT_TRUE(ComputeIndex("idx.tokens"));
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    ASSERT_EQ(GetWordlistCount(), 8);
    TMovingWindowSettings settings = GetTypedMovingWindowSettings();
    settings.window_size = 3;
    settings.Processing_runs = 2;
    settings.max_grammar_words = 2;
    SetTypedMovingWindowSettings(settings);

    const std::u16string index = Name("idx.tokens");
    ASSERT_EQ(ComputeAndSaveIndexMovingWindow(index.c_str()), CV7_TRUE);
    const std::u16string report(GetSavedWordlistIndexMovingWindowFilename());
    EXPECT_FALSE(report.empty());
    EXPECT_TRUE(fs::exists(ToPath(report))) << UTF8Encode(report);
    // The count is the earlier list's; the rows are those of the holder of
    // the index, whose main word list is empty.
    EXPECT_EQ(GetWordlistCount(), 8);
    EXPECT_TRUE(AllZero(Row(0)));

    // A missing index: false, the name zeroed.
    EXPECT_EQ(ComputeAndSaveIndexMovingWindow(Name("none.tokens").c_str()), CV7_FALSE);
    EXPECT_EQ(GetSavedWordlistIndexMovingWindowFilename()[0], u'\0');
}

}  // namespace
}  // namespace cv
