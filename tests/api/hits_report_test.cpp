// The dadezidance hits report: its exact text in both modes, the example
// limit, a stop after the first word, the progress-bar procedure, the host's
// search words kept, and a report that cannot be written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "api/CV_General_API_holders.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "corpus/input/corv_minimal.h"
#include "runtime/identity/logging_utilities.h"
#include "tests/api/dadezidance_api_fixture.h"
#include "tests/support/file_nodes.h"
#include "tests/support/shell_events.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::Ascii;
using testing_support::DadezidanceApiTest;
using testing_support::WriteFileBytes;

class HitsReport : public DadezidanceApiTest {
protected:
    // Two search words, each found in one of three texts.
    void AddTwoWordsInThreeTexts() {
        AddTexts(tt_kwicker, {{"t1.txt", "the cat sat\r\n"}, {"t2.txt", "a dog ran\r\n"}, {"t3.txt", "nothing\r\n"}});
        AddSearchWords({u"cat", u"dog"});
    }
    // A UTF-16 LE file as text after its mark; "no mark" when it has none.
    std::u16string Report(const std::string& name = "hits.txt") {
        const testing_support::Bytes b = testing_support::ReadFileBytes(PathOf(name));
        if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xFE) return u"no mark";
        std::u16string text;
        for (size_t i = 2; i + 1 < b.size(); i += 2) text.push_back(static_cast<char16_t>(b[i] | b[i + 1] << 8));
        return text;
    }
    int32_t Run(int32_t hits_wanted, int32_t examples, bool one_at_a_time, const std::string& name = "hits.txt") {
        return ComputeDadezidanceHits(NameOf(name).c_str(), hits_wanted, examples,
                                      one_at_a_time ? CV7_TRUE : CV7_FALSE);
    }
};

TEST_F(HitsReport, BothModesGiveTheirExactText) {
    AddTwoWordsInThreeTexts();
    const std::u16string cat_line = u"(1) " + std::u16string(34, u' ') + u"the cat sat ";
    const std::u16string dog_line = u"(1) " + std::u16string(36, u' ') + u"a dog ran ";
    struct Case {
        bool one_at_a_time;
        std::u16string report;
    };
    const Case cases[] = {
        // Per word: the texts where it occurs, then the last text.
        {true,
         u"(1) cat\t1\t" + cat_line + u"\r\n(1) cat\t0\r\n"
         u"(2) dog\t1\t" + dog_line + u"\r\n(2) dog\t0\r\n"},
        // Per text: its name, then every word counted in that text alone.
        {false,
         NameOf("t1.txt") + u"\r\n(1) cat\t1\t" + cat_line + u"\r\n(2) dog\t0\r\n" +
         NameOf("t2.txt") + u"\r\n(1) cat\t0\r\n(2) dog\t1\t" + dog_line + u"\r\n" +
         NameOf("t3.txt") + u"\r\n(1) cat\t0\r\n(2) dog\t0\r\n"},
    };
    const std::vector<std::u16string> words = TypedSearchWords();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.one_at_a_time);
        SetDadezidanceCount(5);
        EXPECT_EQ(Run(100, 3, c.one_at_a_time), 2);
        EXPECT_EQ(Report(), c.report);
        EXPECT_EQ(TypedSearchWords(), words);
        // The holder goes; the counts of the last dadezidance stay.
        EXPECT_EQ(APIDadezidanceHolder.get(), nullptr);
        EXPECT_EQ(GetDadezidanceCount(), 5);
        EXPECT_EQ(APIFilesToProcess[tt_kwicker]->Notes().Count(), c.one_at_a_time ? 2 : 6);
    }
}

TEST_F(HitsReport, ExamplesOfLinesSavedWideShowTheirHits) {
    // The settings file never gives fewer than 3000 characters to save.
    TConcSettingsRec32 s;
    GetConcSaveRec(s);
    s.characters_to_save_on_disk = 3000;
    SetConcSaveRec(s);
    AddTexts(tt_kwicker, {{"t1.txt", "the cat sat on the mat\r\n"}});
    AddSearchWords({u"cat"});
    ASSERT_EQ(Run(100, 1, true), 1);
    const std::u16string report = Report();
    const size_t hit = report.find(u"the cat sat on the mat");
    ASSERT_NE(hit, std::u16string::npos) << UTF8Encode(report);
    // The hit about the middle of the text-only width (80) after "(1) ".
    const size_t example = report.find(u"\t(1) ");
    EXPECT_NEAR(static_cast<double>(hit + 4 - (example + 5)), 40.0, 3.0);
}

TEST_F(HitsReport, TenExamplesAtTheMost) {
    std::string text;
    for (int i = 0; i < 25; ++i) text += "cat" + std::string(i % 2 ? " sat " : " ran ");
    AddTexts(tt_kwicker, {{"cats.txt", text + "\r\n"}});
    AddSearchWords({u"cat"});
    struct Case {
        int32_t examples;
        bool one_at_a_time;
        size_t shown;
    };
    const Case cases[] = {{20, true, 10}, {20, false, 10}, {3, true, 3}, {1, false, 1}, {0, true, 0}, {-1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.examples << " " << c.one_at_a_time);
        EXPECT_EQ(Run(100, c.examples, c.one_at_a_time), 25);
        const std::u16string report = Report();
        const size_t label = report.find(u"(1) cat\t25");
        ASSERT_NE(label, std::u16string::npos);
        size_t shown = 0;
        for (size_t at = report.find(u"\t(", label); at != std::u16string::npos; at = report.find(u"\t(", at + 1))
            ++shown;
        EXPECT_EQ(shown, c.shown);
        if (c.shown > 1) {
            EXPECT_NE(report.find(u"\r\n\t\t(2) "), std::u16string::npos);
        }
    }
}

TEST_F(HitsReport, EachWordsExamplesAreItsOwnLines) {
    AddTexts(tt_kwicker, {{"both.txt", "a dog ran and the cat sat\r\n"}});
    AddSearchWords({u"cat", u"dog"});
    ASSERT_EQ(Run(100, 3, true), 2);
    const std::u16string by_word = Report();
    ASSERT_EQ(Run(100, 3, false), 2);
    // The same two entries, after the text's name.
    EXPECT_EQ(Report(), NameOf("both.txt") + u"\r\n" + by_word);
    EXPECT_NE(by_word.find(u"(1) cat\t1\t"), std::u16string::npos);
    EXPECT_NE(by_word.find(u"\r\n(2) dog\t1\t"), std::u16string::npos);
}

TEST_F(HitsReport, LabelsNumberTheWordsWithThousandsSeparators) {
    AddTexts(tt_kwicker, {{"t1.txt", "w999 and w0\r\n"}});
    std::vector<std::u16string> words;
    for (int i = 0; i < 1000; ++i) words.push_back(u"w" + IntToStr(i));
    AddSearchWords(words);
    ASSERT_EQ(Run(100, 0, false), 2);
    const std::u16string report = Report();
    EXPECT_EQ(report.substr(0, report.find(u"\r\n(2) ")), NameOf("t1.txt") + u"\r\n(1) w0\t1");
    EXPECT_NE(report.find(u"\r\n(999) w998\t0\r\n(1,000) w999\t1\r\n"), std::u16string::npos);
}

void StopBeyondTheFirstWord(void* data, int32_t percent, uint8_t overall) {
    static_cast<std::vector<int32_t>*>(data)->push_back(percent * 10 + overall);
    if (percent > 0) StopProcessing();
}

void RecordBar(void* data, int32_t percent, uint8_t overall) {
    static_cast<std::vector<int32_t>*>(data)->push_back(percent * 10 + overall);
}

// The words after a stop are skipped; what was counted stays in the notes,
// which say where it stopped, and no report is written.
TEST_F(HitsReport, StopAfterTheFirstWordKeepsItsReport) {
    AddTwoWordsInThreeTexts();
    std::vector<int32_t> bar;
    SetProgressBarPositionProc(StopBeyondTheFirstWord, &bar);
    EXPECT_EQ(Run(100, 3, true), 0);
    EXPECT_FALSE(fs::exists(PathOf("hits.txt")));
    const TStringList& notes = APIFilesToProcess[tt_kwicker]->Notes();
    ASSERT_EQ(notes.Count(), 2);
    EXPECT_EQ(notes[0], u"stopped after 0 of 3 texts read for search word 2 of 2");
    EXPECT_EQ(notes[1], u"(1) cat\t1\t(1) " + std::u16string(34, u' ') + u"the cat sat \r\n(1) cat\t0");
    EXPECT_EQ(bar, (std::vector<int32_t>{1, 501}));
    EXPECT_EQ(TypedSearchWords(), (std::vector<std::u16string>{u"cat#0#0", u"dog#0#0"}));

    // The next report starts afresh.
    SetProgressBarPositionProc(nullptr, nullptr);
    EXPECT_EQ(Run(100, 3, true), 2);
}

// A stopped report writes nothing: an earlier report stays byte for byte, and
// the host is told.
TEST_F(HitsReport, AStoppedRunLeavesAnEarlierReportAsItWas) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (int i = 0; i < 8; ++i) texts.push_back({"t" + std::to_string(i) + ".txt", "the cat sat\r\n"});
    AddTexts(tt_kwicker, texts);
    AddSearchWords({u"cat"});
    testing_support::TShellWindowScope shell;
    for (const bool one : {false, true}) {
        SCOPED_TRACE(one);
        testing_support::YieldCount full;
        SetProcessMessages(testing_support::CountYield, &full);
        ASSERT_EQ(Run(100, 1, one), 8);
        const testing_support::Bytes complete = testing_support::ReadFileBytes(PathOf("hits.txt"));
        for (const std::string name : {"hits.txt", "none.txt"}) {
            testing_support::YieldCount stopping{0, full.calls / 2};
            SetProcessMessages(testing_support::CountYield, &stopping);
            EXPECT_EQ(Run(100, 1, one, name), 0);
            SetProcessMessages(nullptr, nullptr);
            if (name == "hits.txt")
                EXPECT_EQ(testing_support::ReadFileBytes(PathOf(name)), complete);
            else
                EXPECT_FALSE(fs::exists(PathOf(name)));
            const std::vector<std::u16string> failures = shell.Texts(kShellEventFailure);
            ASSERT_EQ(failures.size(), 1u);
            // "stopped: hits report not written (N of 8 texts read...); PATH as it was",
            // "...; no earlier report at PATH" where there was none.
            const std::u16string head = u"stopped: hits report not written (";
            const std::u16string tail = name == "hits.txt" ? u"); " + NameOf(name) + u" as it was"
                                                           : u"); no earlier report at " + NameOf(name);
            ASSERT_TRUE(failures[0].starts_with(head) && failures[0].ends_with(tail)) << UTF8Encode(failures[0]);
            const std::u16string where = failures[0].substr(head.size(), failures[0].size() - head.size() - tail.size());
            const size_t of = where.find(u" of 8 texts read");
            ASSERT_NE(of, std::u16string::npos) << UTF8Encode(where);
            const int read = std::stoi(UTF8Encode(where.substr(0, of)));
            EXPECT_GE(read, 0);
            EXPECT_LT(read, 8);
            EXPECT_EQ(where.substr(of), one ? u" of 8 texts read for search word 1 of 1" : u" of 8 texts read");
            EXPECT_EQ(APIFilesToProcess[tt_kwicker]->Notes()[0], u"stopped after " + where);
        }
    }
}

TEST_F(HitsReport, ProgressBarBeforeEachWordUntilItIsCleared) {
    AddTexts(tt_kwicker, {{"t1.txt", "the cat sat\r\n"}});
    AddSearchWords({u"cat", u"sat", u"the"});
    std::vector<int32_t> bar;
    SetProgressBarPositionProc(RecordBar, &bar);
    EXPECT_EQ(Run(100, 3, true), 3);
    EXPECT_EQ(bar, (std::vector<int32_t>{1, 331, 661}));  // i * 100 div 3, overall 1
    EXPECT_EQ(Run(100, 3, false), 3);                     // all words: no bar
    EXPECT_EQ(bar.size(), 3u);
    SetProgressBarPositionProc(nullptr, &bar);
    EXPECT_EQ(Run(100, 3, true), 3);
    EXPECT_EQ(bar.size(), 3u);
}

TEST_F(HitsReport, HostSearchWordsAsTheyWere) {
    AddTexts(tt_kwicker, {{"t1.txt", "the cat sat on the cat\r\n"}});
    SetupSearchItems(sik_search_words);
    TIntegerDynArray added;
    APISearchWords()->AddedSearchWordsToFind(u"cat", 7, added);
    APISearchWords()->AddedSearchWords(u"the", added);
    APISearchWords()->SetHitsFound(1, 3);
    const std::vector<std::u16string> words{u"cat#7#0", u"the#0#3"};
    ASSERT_EQ(TypedSearchWords(), words);
    for (bool one : {true, false}) {
        // One word at a time finds at most one of each.
        EXPECT_EQ(Run(1, 3, one), one ? 2 : 4);
        EXPECT_EQ(TypedSearchWords(), words);
    }
}

TEST_F(HitsReport, ReportThatCannotBeWrittenGivesNothing) {
    AddTwoWordsInThreeTexts();
    fs::create_directory(PathOf("hits.txt"));
    SetLogFilename(NameOf("debug.log"));
    keeping_log = true;
    EXPECT_EQ(Run(100, 3, true), 0);
    keeping_log = false;
    EXPECT_TRUE(fs::is_directory(PathOf("hits.txt")));
    EXPECT_TRUE(fs::is_empty(PathOf("hits.txt")));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // No temporary file is left beside the report.
    EXPECT_EQ(names, (std::vector<std::string>{"debug.log", "hits.txt", "t1.txt", "t2.txt", "t3.txt"}));
    EXPECT_NE(Report("debug.log").find(u"hits report not written: " + NameOf("hits.txt")), std::u16string::npos);

    // No hit at all: an earlier report stays as it was.
    WriteFileBytes(PathOf("old.txt"), Ascii("earlier"));
    APISearchWords()->Clear();
    AddSearchWords({u"zebra"});
    EXPECT_EQ(Run(100, 3, false, "old.txt"), 0);
    EXPECT_EQ(testing_support::ReadFileBytes(PathOf("old.txt")), Ascii("earlier"));
}

// A report that cannot be written is a failure, told apart from no hits.
TEST_F(HitsReport, AReportThatCannotBeWrittenIsAFailureThatNamesThePath) {
    AddTwoWordsInThreeTexts();
    testing_support::TShellWindowScope shell;
    fs::create_directory(PathOf("hits.txt"));
    EXPECT_EQ(Run(100, 3, false), 0);
    std::vector<std::u16string> failures = shell.Texts(kShellEventFailure);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].starts_with(u"hits report not written: " + NameOf("hits.txt") + u": Cannot create file"))
        << UTF8Encode(failures[0]);

    // A read-only report, and a folder that cannot be made.
    WriteFileBytes(PathOf("kept.txt"), Ascii("the user's own"));
    fs::permissions(PathOf("kept.txt"), fs::perms::owner_read, fs::perm_options::replace);
    WriteFileBytes(PathOf("plainfile"), Ascii("x"));
    EXPECT_EQ(Run(100, 3, false, "kept.txt"), 0);
    EXPECT_EQ(shell.Texts(kShellEventFailure),
              std::vector<std::u16string>{u"hits report not written: " + NameOf("kept.txt") + u": read-only: " +
                                          NameOf("kept.txt")});
    EXPECT_EQ(Run(100, 3, false, "plainfile/hits.txt"), 0);
    failures = shell.Texts(kShellEventFailure);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].starts_with(u"cannot make folder " + NameOf("plainfile") + u": ")) << UTF8Encode(failures[0]);
    EXPECT_EQ(testing_support::ReadFileBytes(PathOf("kept.txt")), Ascii("the user's own"));
    fs::permissions(PathOf("kept.txt"), fs::perms::owner_all, fs::perm_options::replace);

    // A report into a missing folder: made, and the host told.
    EXPECT_EQ(Run(100, 3, false, "new/hits.txt"), 2);
    EXPECT_EQ(shell.Texts(kShellEventNotice), std::vector<std::u16string>{u"folder made: " + NameOf("new")});
}

// A text left out of the run is marked in the report with the word the host
// is told, never counted as a text without a hit.
TEST_F(HitsReport, SkippedTextsAreMarkedAsSkipped) {
    AddTexts(tt_kwicker, {{"t1.txt", "the cat sat\r\n"}, {"t2.txt", "a cat\r\n"}, {"t3.txt", "a cat\r\n"}});
    AddSearchWords({u"cat"});
    WriteFileBytes(PathOf("t2.txt"), {});
    fs::remove(PathOf("t3.txt"));
    fs::create_directory(PathOf("t3.txt"));  // cannot be read, even by root
    struct Case {
        bool one_at_a_time;
        std::u16string report;
    };
    const Case cases[] = {
        {false, NameOf("t1.txt") + u"\r\n(1) cat\t1\r\n" + NameOf("t2.txt") + u"\r\n(1) cat\tskipped (empty)\r\n" +
                    NameOf("t3.txt") + u"\r\n(1) cat\tskipped (unreadable)\r\n"},
        // Per word only the texts with a hit and the last text are listed.
        {true, u"(1) cat\t1\r\n(1) cat\tskipped (unreadable)\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.one_at_a_time);
        EXPECT_EQ(Run(100, 0, c.one_at_a_time), 1);
        EXPECT_EQ(Report(), c.report);
    }
}

// A report named as one of the texts is refused before any text is read.
TEST_F(HitsReport, AReportOverATextIsRefused) {
    AddTwoWordsInThreeTexts();
    testing_support::TShellWindowScope shell;
    EXPECT_EQ(Run(100, 3, false, "t2.txt"), 0);
    EXPECT_EQ(shell.Texts(kShellEventFailure),
              std::vector<std::u16string>{u"not run: the hits report would be written over " + NameOf("t2.txt")});
    EXPECT_EQ(testing_support::ReadFileBytes(PathOf("t2.txt")), Ascii("a dog ran\r\n"));
}

// Nor over a file the run reads besides its texts: the search-word file it
// loaded, the settings file; each is named with what it is.
TEST_F(HitsReport, AReportOverAnotherInputIsRefused) {
    AddTexts(tt_kwicker, {{"t1.txt", "the cat sat\r\n"}});
    WriteFileBytes(PathOf("words.txt"), Ascii("cat\r\n"));
    WriteFileBytes(PathOf("set.ini"), Ascii("[KWICKER]\r\n"));
    SetupSearchItems(sik_search_words);
    ASSERT_EQ(LoadSearchWordsFromFile(NameOf("words.txt").c_str(), 0), CV7_TRUE);
    const std::u16string settings_kept = APISettingsFileRead;
    APISettingsFileRead = NameOf("set.ini");
    const std::pair<std::string, std::u16string> cases[] = {
        {"words.txt", u", the search-word file"},
        {"set.ini", u", the settings file"},
    };
    for (const auto& [name, what] : cases) {
        SCOPED_TRACE(name);
        const testing_support::Bytes before = testing_support::ReadFileBytes(PathOf(name));
        testing_support::TShellWindowScope shell;
        EXPECT_EQ(Run(100, 3, false, name), 0);
        EXPECT_EQ(shell.Texts(kShellEventFailure),
                  std::vector<std::u16string>{u"not run: the hits report would be written over " + NameOf(name) + what});
        EXPECT_EQ(testing_support::ReadFileBytes(PathOf(name)), before);
    }
    APISettingsFileRead = settings_kept;
}

// A report named as a named pipe is written into it, which stays a pipe; one
// named as a socket is refused, naming it; one through a link into a missing
// folder makes the folder, as a report named plainly does.
TEST_F(HitsReport, AReportIntoANamedPipeASocketOrThroughALinkIntoAMissingFolder) {
    AddTexts(tt_kwicker, {{"t1.txt", "the cat sat\r\n"}});
    AddSearchWords({u"cat"});
    ASSERT_EQ(Run(100, 0, false, "plain.txt"), 1);
    ASSERT_EQ(::mkfifo(PathOf("pipe.txt").c_str(), 0644), 0);
    const int reader = ::open(PathOf("pipe.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Run(100, 0, false, "pipe.txt"), 1);
    const testing_support::Bytes read = testing_support::PipeBytes(reader);
    ::close(reader);
    EXPECT_EQ(read, testing_support::ReadFileBytes(PathOf("plain.txt")));
    struct stat st;
    ASSERT_EQ(::lstat(PathOf("pipe.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const int socket = testing_support::BoundSocket(PathOf("socket.txt"));
    ASSERT_GE(socket, 0);
    {
        testing_support::TShellWindowScope shell;
        EXPECT_EQ(Run(100, 0, false, "socket.txt"), 0);
        EXPECT_EQ(shell.Texts(kShellEventFailure),
                  std::vector<std::u16string>{u"hits report not written: " + NameOf("socket.txt") +
                                              u": cannot save into a socket: " + NameOf("socket.txt")});
    }
    ::close(socket);
    ASSERT_EQ(::lstat(PathOf("socket.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    fs::create_symlink("new/sub/h.txt", PathOf("link.txt"));
    {
        testing_support::TShellWindowScope shell;
        EXPECT_EQ(Run(100, 0, false, "link.txt"), 1);
        EXPECT_EQ(shell.Texts(kShellEventNotice), std::vector<std::u16string>{u"folder made: " + NameOf("new/sub")});
    }
    EXPECT_TRUE(fs::is_symlink(PathOf("link.txt")));
    EXPECT_EQ(testing_support::ReadFileBytes(PathOf("new/sub/h.txt")), testing_support::ReadFileBytes(PathOf("plain.txt")));
}

TEST_F(HitsReport, NothingWithoutTheCurrentToolsTextsOrASearchWord) {
    AddTexts(tt_wordlist, {{"t1.txt", "the cat sat\r\n"}});
    AddSearchWords({u"cat"});
    EXPECT_EQ(Run(100, 3, true), 0);
    EXPECT_EQ(current_tool_var, tt_kwicker);
    ::SetCurrentTool(tt_wordlist);
    APISearchWords()->Clear();
    for (bool one : {true, false}) EXPECT_EQ(Run(100, 3, one), 0);
    EXPECT_FALSE(fs::exists(PathOf("hits.txt")));
    EXPECT_EQ(APIDadezidanceHolder.get(), nullptr);
    // The texts of the tool the host chose.
    AddSearchWords({u"cat"});
    EXPECT_EQ(Run(100, 3, true), 1);
    EXPECT_EQ(current_tool_var, tt_wordlist);
}

}  // namespace
}  // namespace cv
