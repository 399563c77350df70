// Runs over texts that cannot all be read, and runs stopped part way: a text
// that is empty or cannot be read is skipped by the word list and the
// dadezidance alike, the others finished and the host told which and why; a
// stopped run leaves nothing that looks finished (no short per-text lists, no
// index under its own names, no dadezidance and no completion code).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/CV_General_API_holders.h"
#include "api/cv7_api.h"
#include "corpus/input/FileBufHandler.h"
#include "corpus/input/chosenfilesBaseU.h"
#include "tests/api/dadezidance_api_fixture.h"
#include "tests/support/shell_events.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_support::Ascii;
using testing_support::Bytes;
using testing_support::CountYield;
using testing_support::ReadFileBytes;
using testing_support::TShellEvent;
using testing_support::TShellWindowScope;
using testing_support::WriteFileBytes;
using testing_support::YieldCount;

class BadTextsAndStops : public testing_support::DadezidanceApiTest {
protected:
    void TearDown() override {
        SetProcessMessages(nullptr, nullptr);
        OnWholeTextChunkLoading = nullptr;
        OnWholeTextLookedAtAgain = nullptr;
        OnWholeTextStampTaken = nullptr;
        FileClockSeam = {};
        DadezidanceApiTest::TearDown();
    }
    // Five texts of a folder, chosen as a host chooses them (folder and
    // mask); then the third is emptied and the fourth can no longer be read:
    // a folder has taken its place.
    void ChooseFiveTexts(tool_type tool) {
        fs::remove_all(PathOf("texts"));
        fs::create_directories(PathOf("texts"));
        for (const char* name : {"t1", "t2", "t3", "t4", "t5"})
            WriteFileBytes(PathOf(std::string("texts/") + name + ".txt"), Ascii(std::string("one cat in ") + name + "\r\n"));
        current_tool_var = tool;
        AddAllFiles((NameOf("texts") + u"/*.txt").c_str(), CV7_FALSE);
        ASSERT_EQ(GetFilesToProcessCount(), 5);
        WriteFileBytes(PathOf("texts/t3.txt"), {});
        fs::remove(PathOf("texts/t4.txt"));
        fs::create_directory(PathOf("texts/t4.txt"));
    }
    // The skipped texts the host was told of: the empty one, then the one
    // that cannot be read, with its reason.
    void ExpectTheTwoSkipped(std::vector<std::u16string> skipped) {
        std::sort(skipped.begin(), skipped.end());
        ASSERT_EQ(skipped.size(), 2u);
        EXPECT_EQ(skipped[0], u"skipped: " + NameOf("texts/t3.txt") + u" (empty)");
        const std::u16string unreadable = u"skipped: " + NameOf("texts/t4.txt") + u" (";
        EXPECT_TRUE(skipped[1].starts_with(unreadable) && skipped[1].size() > unreadable.size() + 1)
            << UTF8Encode(skipped[1]);
    }
    // The rows of a saved word list.
    std::vector<std::string> SavedRows(const fs::path& file) {
        auto h = NewHolder();
        EXPECT_TRUE(h->ReadWholeFromFile(FromPath(file), tt_wordlist)) << file;
        return testing_support::RowsOf(*h->fWLWords);
    }
    std::map<std::string, std::vector<std::string>> ListsIn(const std::string& folder) {
        std::map<std::string, std::vector<std::string>> lists;
        if (!fs::exists(PathOf(folder))) return lists;
        for (const auto& e : fs::directory_iterator(PathOf(folder)))
            lists[e.path().filename().string()] = SavedRows(e.path());
        return lists;
    }
    // The names of the folder's files that begin with prefix.
    std::map<std::string, Bytes> FilesStartingWith(const std::string& prefix) {
        std::map<std::string, Bytes> files;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().starts_with(prefix)) files[e.path().filename().string()] = ReadFileBytes(e.path());
        return files;
    }
    static std::u16string OnlyFailure(const std::vector<TShellEvent>& events) {
        std::u16string text;
        int failures = 0;
        for (const TShellEvent& e : events)
            if (e.code == kShellEventFailure) {
                text = e.text;
                ++failures;
            }
        return failures == 1 ? text : u"(" + IntToStr(failures) + u" failures)";
    }
    // The skipped texts and the notices the host was told of, taken.
    struct Told {
        std::vector<std::u16string> skipped, notices;
    };
    static Told TakeTold(const TShellWindowScope& shell) {
        Told told;
        for (const TShellEvent& e : shell.Take()) {
            if (e.code == kShellEventSkipped) told.skipped.push_back(e.text);
            if (e.code == kShellEventNotice) told.notices.push_back(e.text);
        }
        return told;
    }
    // Lines "cat dog" of at least the bytes.
    static std::string CatDogLines(int64_t bytes) {
        std::string text;
        while (static_cast<int64_t>(text.size()) < bytes) text += "cat dog\r\n";
        return text;
    }
    static bool Has(const std::vector<TShellEvent>& events, uint16_t code) {
        return std::any_of(events.begin(), events.end(), [code](const TShellEvent& e) { return e.code == code; });
    }
};

// Empty and unreadable texts are skipped with a notice each; the other texts
// give the whole result.
TEST_F(BadTextsAndStops, AnEmptyAndAnUnreadableTextAreSkippedAndTheOthersFinished) {
    TShellWindowScope shell;
    ChooseFiveTexts(tt_wordlist);
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    EXPECT_EQ(testing_support::RowsOf(*APIWordlistHolder->fWLWords),
              (std::vector<std::string>{"CAT 3 3", "IN 3 3", "ONE 3 3", "T1 1 1", "T2 1 1", "T5 1 1"}));
    ExpectTheTwoSkipped(shell.Texts(kShellEventSkipped));

    ASSERT_EQ(ComputeWordList(1, 0, NameOf("lists").c_str()), CV7_TRUE);
    EXPECT_EQ(ListsIn("lists").size(), 3u);
    EXPECT_EQ(ListsIn("lists").count("t4.lst"), 0u);
    ExpectTheTwoSkipped(shell.Texts(kShellEventSkipped));

    ChooseFiveTexts(tt_kwicker);
    AddSearchWords({u"cat"});
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    EXPECT_EQ(GetDadezidanceCount(), 3);
    const std::vector<TShellEvent> events = shell.Take();
    EXPECT_TRUE(Has(events, kShellEventChosenTextsSaved));
    std::vector<std::u16string> skipped;
    for (const TShellEvent& e : events)
        if (e.code == kShellEventSkipped) skipped.push_back(e.text);
    ExpectTheTwoSkipped(skipped);
    // The skipped texts are not among those without a hit.
    EXPECT_EQ(APIDadezidanceHolder->fTextFilesWithoutSearchWord->Count(), 0);
}

// Writes bytes over the file from its start, in place, and sets its times
// back to what they were: only its change time, which the clock gives,
// tells. Written again until the clock's tick moved that time on.
void RewriteInPlaceWithItsTimesSetBack(const fs::path& p, std::string_view bytes) {
    struct stat before {}, after {};
    ASSERT_EQ(::stat(p.c_str(), &before), 0);
    do {
        const int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const auto written = ::pwrite(fd, bytes.data(), bytes.size(), 0);
        ::close(fd);
        ASSERT_EQ(written, static_cast<ssize_t>(bytes.size()));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
        ASSERT_EQ(::stat(p.c_str(), &after), 0);
        ASSERT_EQ(after.st_size, before.st_size);
    } while (after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
}

// A text of one chunk that shrinks, or is written over in place at its size
// with its times set back, as its chunk is loaded is skipped with none of
// its words, by the word list and the dadezidance alike.
TEST_F(BadTextsAndStops, ATextThatChangesWhileItsOnlyChunkIsReadIsSkippedWithNoneOfItsWords) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> change;
    } changes[] = {
        {"shrunk", [](const fs::path& p) { fs::resize_file(p, 14); }},  // "one zebra cat "
        {"rewritten at its size, its times set back",
         [](const fs::path& p) { RewriteInPlaceWithItsTimesSetBack(p, "one zebra dog"); }},
    };
    for (const auto& change : changes)
        for (const tool_type tool : {tt_wordlist, tt_kwicker}) {
            SCOPED_TRACE(std::string(change.name) + ", tool " + std::to_string(static_cast<int>(tool)));
            TShellWindowScope shell;
            current_tool_var = tool;
            APIFilesToProcess[tool].reset();
            AddTexts(tool, {{"t1.txt", "one cat in t1\r\n"},
                            {"t2.txt", "one cat in t2\r\n"},
                            {"t3.txt", "one zebra cat and a yak in t3\r\n"},
                            {"t4.txt", "one cat in t4\r\n"}});
            const std::u16string changing = NameOf("t3.txt");
            OnWholeTextChunkLoading = [&](const std::u16string& name, int64_t) {
                if (name == changing) change.change(PathOf("t3.txt"));
            };
            if (tool == tt_wordlist) {
                ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
                EXPECT_EQ(testing_support::RowsOf(*APIWordlistHolder->fWLWords),
                          (std::vector<std::string>{"CAT 3 3", "IN 3 3", "ONE 3 3", "T1 1 1", "T2 1 1", "T4 1 1"}));
            } else {
                AddSearchWords({u"cat"});
                ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
                EXPECT_EQ(GetDadezidanceCount(), 3);
            }
            OnWholeTextChunkLoading = nullptr;
            EXPECT_EQ(shell.Texts(kShellEventSkipped),
                      std::vector<std::u16string>{u"skipped: " + changing + u" (changed while it was read)"});
        }
}

// A file of the kernel's states a page and holds a word: it is read to its
// end and counted, not taken for a text that changed while it was read.
TEST_F(BadTextsAndStops, AKernelFileStatingMoreThanItHoldsIsCounted) {
    const fs::path kernel_file = "/sys/class/net/lo/operstate";
    std::error_code ec;
    const Bytes held = fs::is_regular_file(kernel_file, ec) ? ReadFileBytes(kernel_file) : Bytes{};
    std::string word(held.begin(), held.end());
    while (!word.empty() && word.back() == '\n') word.pop_back();
    if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }) ||
        fs::file_size(kernel_file, ec) <= held.size())
        GTEST_SKIP() << "no " << kernel_file << " stating more than the one word it holds";
    TShellWindowScope shell;
    current_tool_var = tt_wordlist;
    APIFilesToProcess[tt_wordlist].reset();
    ASSERT_EQ(AddAFileToProcess(FromPath(kernel_file).c_str()), CV7_TRUE);
    ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
    std::transform(word.begin(), word.end(), word.begin(), [](char c) { return static_cast<char>(c - 'a' + 'A'); });
    EXPECT_EQ(testing_support::RowsOf(*APIWordlistHolder->fWLWords), (std::vector<std::string>{word + " 1 1"}));
    EXPECT_EQ(shell.Texts(kShellEventSkipped), std::vector<std::u16string>{});
}

// A text of more than one chunk that shrinks, grows, is removed or gives way
// to a folder once its first chunk was counted: what was counted stays, and
// the host is told that the text changed, not that it was skipped.
TEST_F(BadTextsAndStops, ATextThatChangesAfterItsFirstChunkKeepsWhatWasCountedAndSaysSo) {
    const std::string text = CatDogLines(3 * kTextChunkBytes / 2);
    const struct {
        const char* name;
        std::function<void(const fs::path&)> change;
    } cases[] = {
        {"shrunk", [](const fs::path& p) { fs::resize_file(p, kTextChunkBytes + 100); }},
        {"grown", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) + 10); }},
        {"removed", [](const fs::path& p) { fs::remove(p); }},
        {"a folder in its place", [](const fs::path& p) {
             fs::remove(p);
             fs::create_directory(p);
         }},
        // Written over in place at its size: only its time tells, set apart
        // from any the clock gives.
        {"rewritten at its size", [](const fs::path& p) {
             Bytes bytes = ReadFileBytes(p);
             std::replace(bytes.begin(), bytes.end(), 'a', 'o');
             WriteFileBytes(p, bytes);
             const timespec times[2] = {{978307200, 0}, {978307200, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
         }},
        // ... or with its times set back: only its change time tells.
        {"rewritten at its size, its times set back", [](const fs::path& p) {
             Bytes bytes = ReadFileBytes(p);
             std::replace(bytes.begin(), bytes.end(), 'a', 'o');
             RewriteInPlaceWithItsTimesSetBack(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
         }},
        // ... in the first chunk alone, which was counted already: the rest
        // is no longer that of the text counted.
        {"rewritten in its first chunk, its times set back", [](const fs::path& p) {
             Bytes bytes = ReadFileBytes(p);
             std::replace(bytes.begin(), bytes.begin() + 100, 'a', 'o');
             RewriteInPlaceWithItsTimesSetBack(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TShellWindowScope shell;
        current_tool_var = tt_wordlist;
        APIFilesToProcess[tt_wordlist].reset();
        fs::remove_all(PathOf("long.txt"));
        AddTexts(tt_wordlist, {{"long.txt", text}});
        const std::u16string changing = NameOf("long.txt");
        OnWholeTextChunkLoading = [&](const std::u16string& name, int64_t start) {
            if (name == changing && start > 0) c.change(PathOf("long.txt"));
        };
        ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
        OnWholeTextChunkLoading = nullptr;
        const std::vector<std::string> rows = testing_support::RowsOf(*APIWordlistHolder->fWLWords);
        ASSERT_EQ(rows.size(), 2u);
        const int32_t first_chunk_lines = static_cast<int32_t>(kTextChunkBytes / 9);
        EXPECT_EQ(rows[0], "CAT " + std::to_string(first_chunk_lines) + " 1");
        const Told told = TakeTold(shell);
        EXPECT_TRUE(told.skipped.empty()) << UTF8Encode(told.skipped.empty() ? u"" : told.skipped[0]);
        EXPECT_EQ(told.notices, std::vector<std::u16string>{changing + u" changed while it was read: what was read before the change is counted"});
    }
}

// A text whose mode, owner, links or name change while it is read, or that
// is written over with its own bytes and its times set back (its change
// time alone moves), is read whole and nothing is said of it: a text of one
// chunk, and one of two whose change comes as its first or its second chunk
// is read.
TEST_F(BadTextsAndStops, ATextWhoseModeOwnerLinksOrNameChangeWhileItIsReadIsReadWhole) {
    const std::string long_text = CatDogLines(3 * kTextChunkBytes / 2);
    const struct {
        const char* name;
        std::function<void(const fs::path&)> change;
    } changes[] = {
        {"a new mode", [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write); }},
        {"a new owner", [](const fs::path& p) { ASSERT_EQ(::chown(p.c_str(), ::getuid(), ::getgid()), 0); }},
        {"a new link", [](const fs::path& p) {
             const fs::path link = fs::path(p) += ".link";
             fs::remove(link);
             fs::create_hard_link(p, link);
         }},
        {"a new name", [](const fs::path& p) { fs::rename(p, fs::path(p) += ".moved"); }},
        {"its own bytes written over it, its times set back", [](const fs::path& p) {
             const Bytes bytes = ReadFileBytes(p);
             RewriteInPlaceWithItsTimesSetBack(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
         }},
    };
    const struct {
        const char* name;
        std::string text;
        bool at_second_chunk;
    } places[] = {
        {"t3.txt", "one zebra cat and a yak in t3\r\n", false},
        {"long.txt", long_text, false},
        {"long.txt", long_text, true},
    };
    for (const auto& place : places) {
        const std::vector<std::pair<std::string, std::string>> texts = {
            {"t1.txt", "one cat in t1\r\n"}, {"t2.txt", "one cat in t2\r\n"}, {place.name, place.text}};
        current_tool_var = tt_wordlist;
        APIFilesToProcess[tt_wordlist].reset();
        AddTexts(tt_wordlist, texts);
        ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
        const std::vector<std::string> whole = testing_support::RowsOf(*APIWordlistHolder->fWLWords);
        const std::u16string changing = NameOf(place.name);
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(change.name) + ", " + place.name + (place.at_second_chunk ? ", second chunk" : ""));
            TShellWindowScope shell;
            APIFilesToProcess[tt_wordlist].reset();
            AddTexts(tt_wordlist, texts);
            bool changed = false;
            OnWholeTextChunkLoading = [&](const std::u16string& name, int64_t start) {
                if (name == changing && !changed && (start > 0) == place.at_second_chunk) {
                    changed = true;
                    change.change(PathOf(place.name));
                }
            };
            ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
            OnWholeTextChunkLoading = nullptr;
            EXPECT_TRUE(changed);
            EXPECT_EQ(testing_support::RowsOf(*APIWordlistHolder->fWLWords), whole);
            const Told told = TakeTold(shell);
            EXPECT_EQ(told.skipped, std::vector<std::u16string>{});
            EXPECT_EQ(told.notices, std::vector<std::u16string>{});
        }
    }
}

// A text cut short and written back around its reading (its size taken
// while it was cut, the rest written back once it was read, within the step
// of its file system's times, which then need not show the change) is one
// that changed: one of one chunk is left out with none of its words; one
// whose later chunk was read so keeps what its first chunk counted, and the
// host is told.
TEST_F(BadTextsAndStops, ATextCutShortAndWrittenBackAroundItsReadingChanged) {
    const struct {
        const char* name;
        std::string text;
        size_t cut_to;
    } cases[] = {
        {"one chunk", "the cat\n"s + std::string(4000, 'x') + "\nthe zebra\n", 9},
        {"two chunks", CatDogLines(5 * kTextChunkBytes / 2), 3 * kTextChunkBytes / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TShellWindowScope shell;
        current_tool_var = tt_wordlist;
        APIFilesToProcess[tt_wordlist].reset();
        AddTexts(tt_wordlist, {{"t1.txt", "one cat in t1\r\n"}, {"cut.txt", c.text}});
        fs::resize_file(PathOf("cut.txt"), c.cut_to);
        const std::u16string cut = NameOf("cut.txt");
        OnWholeTextLookedAtAgain = [&](const std::u16string& name) {
            if (name != cut) return;
            const int fd = ::open(PathOf("cut.txt").c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const size_t rest = c.text.size() - c.cut_to;
            EXPECT_EQ(::pwrite(fd, c.text.data() + c.cut_to, rest, static_cast<off_t>(c.cut_to)), static_cast<ssize_t>(rest));
            ::close(fd);
        };
        ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
        OnWholeTextLookedAtAgain = nullptr;
        const Told told = TakeTold(shell);
        const std::vector<std::string> rows = testing_support::RowsOf(*APIWordlistHolder->fWLWords);
        if (c.cut_to < kTextChunkBytes) {
            EXPECT_EQ(rows, (std::vector<std::string>{"CAT 1 1", "IN 1 1", "ONE 1 1", "T1 1 1"}));
            EXPECT_EQ(told.skipped, std::vector<std::u16string>{u"skipped: " + cut + u" (changed while it was read)"});
            EXPECT_EQ(told.notices, std::vector<std::u16string>{});
        } else {
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows[0], "CAT " + std::to_string(kTextChunkBytes / 9 + 1) + " 2");
            EXPECT_EQ(told.skipped, std::vector<std::u16string>{});
            EXPECT_EQ(told.notices, std::vector<std::u16string>{cut + u" changed while it was read: what was read before the change is counted"});
        }
    }
}

// A text read whole is waited for only while its last change lies within
// the step of its file system's times before the clock's now, and is then
// looked at once more when that step is over; texts whose change times lie a
// day ahead of the clock are looked at once more at once, with no wait, and
// so are texts changed a day before it. The clock is the test's own: a wait
// moves it on by what was asked.
TEST_F(BadTextsAndStops, ATextIsWaitedForOnlyWhileItsLastChangeLiesWithinTheStepBeforeNow) {
    constexpr int64_t kDay = int64_t{86400} * 1000000000;
    std::vector<std::pair<std::string, std::string>> texts;
    for (int i = 0; i < 20; ++i) texts.push_back({"t" + std::to_string(i) + ".txt", "one cat in t" + std::to_string(i) + "\r\n"});
    AddTexts(tt_wordlist, texts);
    current_tool_var = tt_wordlist;
    std::map<std::u16string, TFileStamp> stamps;
    int64_t oldest = INT64_MAX, newest = INT64_MIN;
    for (const auto& [name, text] : texts) {
        TFileStream file(NameOf(name), fmOpenRead | fmShareDenyNone);
        const TFileStamp stamp = FileStampOf(file);
        stamps[NameOf(name)] = stamp;
        oldest = std::min(oldest, stamp.changed_ns);
        newest = std::max(newest, stamp.changed_ns);
    }
    int64_t clock = 0, waited = 0;
    std::map<std::u16string, int64_t> looked_at;  // the clock as each text was looked at again
    FileClockSeam = {[&] { return clock; }, [&](int64_t ns) {
                         clock += ns;
                         waited += ns;
                     }};
    OnWholeTextLookedAtAgain = [&](const std::u16string& name) { looked_at[name] = clock; };
    const auto read_all = [&](int64_t start) {
        clock = start;
        waited = 0;
        looked_at.clear();
        ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
        EXPECT_EQ(APIWordlistHolder->fWLWords->Count(), 23);
        EXPECT_EQ(looked_at.size(), texts.size());
    };
    for (const int64_t start : {oldest - kDay, newest + kDay}) {
        SCOPED_TRACE(start < oldest ? "the texts' times a day ahead of the clock" : "the texts changed a day before");
        read_all(start);
        EXPECT_EQ(waited, 0);
        for (const auto& [name, at] : looked_at) EXPECT_EQ(at, start) << UTF8Encode(name);
    }
    // The clock at the newest text's change: the texts changed then are
    // looked at when the step of their times is over, and the run waits for
    // that step once.
    read_all(newest);
    const int64_t step = StampTimeStep(stamps.begin()->second);
    for (const auto& [name, stamp] : stamps) {
        if (stamp.changed_ns == newest) {
            EXPECT_EQ(looked_at[name], newest + step) << UTF8Encode(name);
        }
    }
    EXPECT_EQ(waited, step);
    FileClockSeam = {};
}

// A text written over within the step of its times, its change time a day
// ahead of the clock or at the clock's now: every stamp the reader takes of
// it is its first, as a file system of whole seconds shows a rewrite within
// the second. Its bytes tell. Written over at its size between its reading
// and the look after it (as its last chunk is loaded, or as it is looked at
// again), a text of one chunk is left out with none of its words; one of two
// keeps what its first chunk counted, and the host is told. Left alone, it is
// counted whole. A text ahead of the clock is not waited for; one changed at
// the clock's now is waited for until the step of its times is over.
TEST_F(BadTextsAndStops, ATextWrittenOverWithinTheStepOfItsTimesIsLookedAtAgainByItsBytes) {
    constexpr int64_t kDay = int64_t{86400} * 1000000000;
    const auto lines = [](std::string_view line, int64_t bytes) {
        std::string text;
        while (static_cast<int64_t>(text.size()) < bytes) text += line;
        return text;
    };
    enum When { never, as_its_last_chunk_is_loaded, as_it_is_looked_at_again };
    const struct {
        const char* name;
        int64_t bytes;
        When when;
    } cases[] = {
        {"one chunk, left alone", 900, never},
        {"one chunk, written over as it is loaded", 900, as_its_last_chunk_is_loaded},
        {"one chunk, written over as it is looked at again", 900, as_it_is_looked_at_again},
        {"two chunks, left alone", 3 * kTextChunkBytes / 2, never},
        {"two chunks, written over as the second is loaded", 3 * kTextChunkBytes / 2, as_its_last_chunk_is_loaded},
        {"two chunks, written over as it is looked at again", 3 * kTextChunkBytes / 2, as_it_is_looked_at_again},
    };
    const std::u16string ahead = NameOf("ahead.txt");
    for (const bool clock_behind : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (clock_behind ? ", a day ahead of the clock" : ", changed now"));
            const std::string text = lines("the cat\r\n", c.bytes), other = lines("dog cat\r\n", c.bytes);
            const std::vector<std::pair<std::string, std::string>> texts = {{"t1.txt", "one cat in t1\r\n"}, {"ahead.txt", text}};
            current_tool_var = tt_wordlist;
            APIFilesToProcess[tt_wordlist].reset();
            AddTexts(tt_wordlist, texts);
            ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
            const std::vector<std::string> whole = testing_support::RowsOf(*APIWordlistHolder->fWLWords);

            TShellWindowScope shell;
            APIFilesToProcess[tt_wordlist].reset();
            AddTexts(tt_wordlist, texts);
            // The other text's times long before the clock's: it is not waited for.
            std::optional<TFileStamp> first;
            OnWholeTextStampTaken = [&](const std::u16string& name, TFileStamp& stamp) {
                if (name != ahead) {
                    stamp.modified_ns = stamp.changed_ns = 0;
                    return;
                }
                if (!first) first = stamp;
                stamp = *first;
            };
            TFileStamp stamp;
            {
                TFileStream file(ahead, fmOpenRead | fmShareDenyNone);
                stamp = FileStampOf(file);
            }
            int64_t clock = clock_behind ? stamp.changed_ns - kDay : stamp.changed_ns, waited = 0;
            FileClockSeam = {[&] { return clock; }, [&](int64_t ns) {
                                 clock += ns;
                                 waited += ns;
                             }};
            const auto write_over = [&](const std::u16string& name) {
                if (name != ahead) return;
                const int fd = ::open(PathOf("ahead.txt").c_str(), O_WRONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                EXPECT_EQ(::pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
                ::close(fd);
            };
            if (c.when == as_its_last_chunk_is_loaded)
                OnWholeTextChunkLoading = [&](const std::u16string& name, int64_t start) {
                    if (start + kTextChunkBytes >= c.bytes) write_over(name);
                };
            if (c.when == as_it_is_looked_at_again) OnWholeTextLookedAtAgain = write_over;
            ASSERT_EQ(ComputeWordList(0, 0, nullptr), CV7_TRUE);
            OnWholeTextChunkLoading = nullptr;
            OnWholeTextLookedAtAgain = nullptr;
            OnWholeTextStampTaken = nullptr;
            FileClockSeam = {};
            EXPECT_EQ(waited, clock_behind ? 0 : StampTimeStep(stamp));
            const std::vector<std::string> rows = testing_support::RowsOf(*APIWordlistHolder->fWLWords);
            const Told told = TakeTold(shell);
            if (c.when == never) {
                EXPECT_EQ(rows, whole);
                EXPECT_EQ(told.skipped, std::vector<std::u16string>{});
                EXPECT_EQ(told.notices, std::vector<std::u16string>{});
            } else if (c.bytes < kTextChunkBytes) {
                EXPECT_EQ(rows, (std::vector<std::string>{"CAT 1 1", "IN 1 1", "ONE 1 1", "T1 1 1"}));
                EXPECT_EQ(told.skipped, std::vector<std::u16string>{u"skipped: " + ahead + u" (changed while it was read)"});
                EXPECT_EQ(told.notices, std::vector<std::u16string>{});
            } else {
                const std::string first_chunk_lines = std::to_string(kTextChunkBytes / 9);
                EXPECT_EQ(rows, (std::vector<std::string>{"CAT " + std::to_string(kTextChunkBytes / 9 + 1) + " 2", "IN 1 1", "ONE 1 1",
                                                          "T1 1 1", "THE " + first_chunk_lines + " 1"}));
                EXPECT_EQ(told.skipped, std::vector<std::u16string>{});
                EXPECT_EQ(told.notices, std::vector<std::u16string>{ahead + u" changed while it was read: what was read before the change is counted"});
            }
        }
    }
}

// A stopped run per text writes lists only for the texts read whole.
TEST_F(BadTextsAndStops, AStoppedPerTextRunWritesOnlyWholeLists) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (int i = 0; i < 8; ++i) texts.push_back({"t" + std::to_string(i) + ".txt", "cat and dog number " + std::to_string(i) + "\r\n"});
    AddTexts(tt_wordlist, texts);
    current_tool_var = tt_wordlist;
    YieldCount full;
    SetProcessMessages(CountYield, &full);
    ASSERT_EQ(ComputeWordList(1, 0, NameOf("full").c_str()), CV7_TRUE);
    const auto whole = ListsIn("full");
    ASSERT_EQ(whole.size(), 8u);

    TShellWindowScope shell;
    for (const int eighth : {1, 4}) {
        SCOPED_TRACE(eighth);
        const std::string folder = "stopped" + std::to_string(eighth);
        YieldCount stopping{0, full.calls * eighth / 8};
        SetProcessMessages(CountYield, &stopping);
        EXPECT_EQ(ComputeWordList(1, 0, NameOf(folder).c_str()), CV7_FALSE);
        const auto lists = ListsIn(folder);
        EXPECT_LT(lists.size(), 8u);
        for (const auto& [name, rows] : lists) EXPECT_EQ(rows, whole.at(name)) << name;
        const std::u16string failure = OnlyFailure(shell.Take());
        EXPECT_TRUE(failure == u"stopped: no word list written" ||
                    failure.starts_with(u"stopped: " + IntToStr(static_cast<int32_t>(lists.size())) + u" of 8 word lists written, the last "))
            << UTF8Encode(failure);
    }
}

// A stopped index build leaves no index, or the earlier one as it was.
TEST_F(BadTextsAndStops, AStoppedIndexBuildLeavesNoIndexOrTheOldOneAsItWas) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (int i = 0; i < 6; ++i) texts.push_back({"t" + std::to_string(i) + ".txt", "cat and dog number " + std::to_string(i) + "\r\n"});
    AddTexts(tt_wordlist, texts);
    current_tool_var = tt_wordlist;
    const std::u16string index = NameOf("idx.tokens");
    YieldCount full;
    SetProcessMessages(CountYield, &full);
    ASSERT_EQ(ComputeWordListIndex(NameOf("count.tokens").c_str()), CV7_TRUE);

    TShellWindowScope shell;
    YieldCount stopping{0, full.calls / 2};
    SetProcessMessages(CountYield, &stopping);
    EXPECT_EQ(ComputeWordListIndex(index.c_str()), CV7_FALSE);
    EXPECT_TRUE(FilesStartingWith("idx").empty());
    EXPECT_EQ(OnlyFailure(shell.Take()), u"stopped: index " + index + u" not built; any earlier index is as it was");

    SetProcessMessages(nullptr, nullptr);
    ASSERT_EQ(ComputeWordListIndex(index.c_str()), CV7_TRUE);
    const auto old_index = FilesStartingWith("idx");
    ASSERT_TRUE(old_index.count("idx.tokens") && old_index.count("idx.types"));
    AddTexts(tt_wordlist, {{"more.txt", "a further text with more words\r\n"}});
    stopping = {0, full.calls / 2};
    SetProcessMessages(CountYield, &stopping);
    EXPECT_EQ(ComputeWordListIndex(index.c_str()), CV7_FALSE);
    // Its "_bak" copies are made before every build.
    auto after = FilesStartingWith("idx");
    std::erase_if(after, [](const auto& f) { return f.first.ends_with("_bak"); });
    EXPECT_EQ(after, old_index);
}

// A stopped dadezidance is no result: no collocates, no sort, false, and no
// completion code posted.
TEST_F(BadTextsAndStops, AStoppedDadezidanceIsNoResult) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (int i = 0; i < 8; ++i) texts.push_back({"t" + std::to_string(i) + ".txt", "one cat and another cat\r\n"});
    AddTexts(tt_kwicker, texts);
    AddSearchWords({u"cat"});
    YieldCount full;
    SetProcessMessages(CountYield, &full);
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);

    TShellWindowScope shell;
    for (const int eighth : {1, 4}) {
        SCOPED_TRACE(eighth);
        YieldCount stopping{0, full.calls * eighth / 8};
        SetProcessMessages(CountYield, &stopping);
        SetDadezidanceCount(-1);
        EXPECT_EQ(ComputeDadezidance(0, 0), CV7_FALSE);
        EXPECT_EQ(APIDadezidanceHolder.get(), nullptr);
        EXPECT_EQ(GetDadezidanceCount(), -1);
        const std::vector<TShellEvent> events = shell.Take();
        EXPECT_FALSE(Has(events, kShellEventChosenTextsSaved));
        EXPECT_EQ(OnlyFailure(events), u"stopped: no dadezidance made");
    }
}

// A stop while a long list of search words is planned ends the run there:
// no text is read, no dadezidance made, and only a few yields come after the
// one that asked for the stop (the list's copy and count yield at every word,
// far more than that).
TEST_F(BadTextsAndStops, AStopWhileALongListIsPlannedReadsNoText) {
    AddTexts(tt_kwicker, {{"t.txt", "one cat and another cat\r\n"}});
    std::string list;
    constexpr int kWords = 20000;
    for (int k = 0; k < kWords; ++k) list += "w" + std::to_string(k) + "\n";
    WriteFileBytes(PathOf("words.txt"), Ascii(list));
    SetupSearchItems(sik_search_words);
    ASSERT_EQ(LoadSearchWordsFromFile(NameOf("words.txt").c_str(), 0), CV7_TRUE);
    YieldCount full;
    int chunks = 0;
    int planning = 0;  // the yields before the first text is read
    OnWholeTextChunkLoading = [&](const std::u16string&, int64_t) {
        if (chunks++ == 0) planning = full.calls;
    };
    SetProcessMessages(CountYield, &full);
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    ASSERT_GT(planning, 2 * kWords);

    TShellWindowScope shell;
    // A quarter, half and three quarters of the way, and in the last count
    // of the list's words.
    for (const int stop_at : {planning / 4, planning / 2, planning * 3 / 4, planning - kWords}) {
        SCOPED_TRACE(stop_at);
        chunks = 0;
        YieldCount stopping{0, stop_at};
        SetProcessMessages(CountYield, &stopping);
        EXPECT_EQ(ComputeDadezidance(0, 0), CV7_FALSE);
        EXPECT_EQ(chunks, 0);
        EXPECT_LE(stopping.calls - stopping.stop_at, 20);
        EXPECT_EQ(APIDadezidanceHolder.get(), nullptr);
        EXPECT_EQ(OnlyFailure(shell.Take()), u"stopped: no dadezidance made");
    }
}

// A stop while a search-word file is loaded ends the load with the line it
// came in (the load yields at every line) and leaves the search words as
// they were: at the first line, within a long run of one repeated line, among
// new words, and at the last line. A stop asked for before the call ends
// nothing.
TEST_F(BadTextsAndStops, AStopWhileSearchWordsLoadLeavesThemAsTheyWere) {
    constexpr int kRepeats = 20000;
    constexpr int kWords = 5000;
    std::string list;
    for (int k = 0; k < kRepeats; ++k) list += "abcdefgh/\n";
    for (int k = 0; k < kWords; ++k) list += "w" + std::to_string(k) + "\n";
    list += "Naomi\n";
    WriteFileBytes(PathOf("words.txt"), Ascii(list));
    WriteFileBytes(PathOf("one.txt"), Ascii("abcdefgh/\n"));
    const std::u16string name = NameOf("words.txt");
    const auto words_before = [] {
        SetProcessMessages(nullptr, nullptr);
        ASSERT_EQ(ClearSearchWords(0), CV7_TRUE);
        AddSearchWords({u"old", u"older"});
    };
    words_before();
    const std::vector<std::u16string> before = TypedSearchWords();
    YieldCount one_word;  // the yields of the file's first line, the most a line of it takes
    SetProcessMessages(CountYield, &one_word);
    ASSERT_EQ(LoadSearchWordsFromFile(NameOf("one.txt").c_str(), 7), CV7_TRUE);
    YieldCount full;
    SetProcessMessages(CountYield, &full);
    ASSERT_EQ(LoadSearchWordsFromFile(name.c_str(), 7), CV7_TRUE);
    const std::vector<std::u16string> loaded = TypedSearchWords();
    ASSERT_EQ(loaded.size(), size_t{kWords + 2});
    ASSERT_GT(full.calls, kRepeats + kWords);

    TShellWindowScope shell;
    for (const int stop_at : {1, kRepeats / 2, kRepeats + (full.calls - kRepeats) / 2, full.calls}) {
        SCOPED_TRACE(stop_at);
        words_before();
        YieldCount stopping{0, stop_at};
        SetProcessMessages(CountYield, &stopping);
        EXPECT_EQ(LoadSearchWordsFromFile(name.c_str(), 7), CV7_FALSE);
        EXPECT_LT(stopping.calls - stopping.stop_at, one_word.calls);
        EXPECT_EQ(TypedSearchWords(), before);
        EXPECT_FALSE(APISearchWords()->fFrom_a_file);
        EXPECT_EQ(OnlyFailure(shell.Take()),
                  u"stopped: no search words loaded from " + name + u"; the search words are as they were");
    }

    words_before();
    SetProcessMessages(nullptr, nullptr);
    StopProcessing();
    EXPECT_EQ(LoadSearchWordsFromFile(name.c_str(), 7), CV7_TRUE);
    EXPECT_EQ(TypedSearchWords(), loaded);
    EXPECT_TRUE(shell.Take().empty());
}

}  // namespace
}  // namespace cv
