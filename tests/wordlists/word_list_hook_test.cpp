// The user word hook "WordlistChangeWord" through test libraries built with
// the tests: renames merged into the list's rows, drops, a hook that raises,
// and libraries that cannot be used.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/records/wdef.h"
#include "suite/runtimepack2/runtimepack2_statistics.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/wordlists/counting_support.h"

namespace {

using namespace wctest;
using cv::TWordlistTree;

const char16_t kHookLibrary[] = u"" CV_WORDLIST_HOOK_LIBRARY;
const char16_t kNoHookLibrary[] = u"" CV_WORDLIST_NO_HOOK_LIBRARY;

// Whether the library is loaded in the process.
bool Loaded(const char* path) {
    void* h = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

bool LibraryRecordEmpty() {
    return cv::Global_LibraryRecs[0].Hinst == 0 && cv::Global_LibraryRecs[0].FPointer == nullptr;
}

class UserWordHook : public ::testing::Test {
protected:
    void SetUp() override {
        saved_use_ = cv::GetUseUserFilter(cv::tt_wordlist);
        saved_name_ = cv::GetUserDLLFileName();
        cv::Global_LibraryRecs[0] = cv::Tlibrary_rec{};
    }
    void TearDown() override {
        cv::SetUseUserFilter(saved_use_, cv::tt_wordlist);
        cv::SetUserDLLFileName(saved_name_);
    }
    static void UseLibrary(bool on, const std::u16string& name) {
        cv::SetUseUserFilter(on, cv::tt_wordlist);
        cv::SetUserDLLFileName(name);
    }

private:
    bool saved_use_ = false;
    std::u16string saved_name_;
};

// Two texts of 100 bytes each; divisions at 100 and 200.
template <class Chunk>
void CountTwoTexts(TWordlistTree& tree) {
    auto text = [](const std::string& s) { return decltype(Chunk::text)(s.begin(), s.end()); };
    StartText(tree, 0);
    tree.file_bytes_done = 0;
    Chunk().Plain(text("ant dog cat zebra mouse rat rat spam same boom dog")).CountInto(tree);
    StartText(tree, 1);
    tree.file_bytes_done = 100;
    Chunk().Plain(text("dog cat zebra same spam")).CountInto(tree);
}

// The rows as "word f n_files dispersion", sorted.
std::vector<std::string> RowsWithDispersion(cv::TCVWordList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const cv::TWordlistEntry* e = list.Entry(i);
        std::string w;
        for (char16_t c : cv::EntryStringToWide(e->data.w, list.OperatingInUnicode(), 1252))
            w += c < 128 ? static_cast<char>(c) : '?';
        char d[16];
        std::snprintf(d, sizeof d, "%.3f", static_cast<double>(e->data.dispersion));
        out.push_back(w + " " + std::to_string(e->data.f) + " " + std::to_string(e->data.n_files) + " " + d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string Dispersion(std::vector<int32_t> counts) {
    char d[16];
    std::snprintf(d, sizeof d, "%.3f", static_cast<double>(static_cast<float>(cv::DispersionValue(
                                           std::span<const int32_t>(counts.data(), counts.size())))));
    return d;
}

template <class Chunk>
void ExpectHookRows(bool unicode) {
    TCountingHolder h;
    const std::string path = cv::UTF8Encode(kHookLibrary);
    {
        TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {100, 200});
        ASSERT_TRUE(tree.canUserFilter);
        EXPECT_TRUE(Loaded(path.c_str()));
        CountTwoTexts<Chunk>(tree);
        tree.Traverse();
        // The last call's arguments: the text locale and the mode flag.
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(lib, nullptr);
        auto last_call = reinterpret_cast<void (*)(uint32_t*, int32_t*)>(dlsym(lib, "WordlistHookLastCall"));
        ASSERT_NE(last_call, nullptr);
        uint32_t lcid = 0;
        int32_t is_unicode = 1;
        last_call(&lcid, &is_unicode);
        dlclose(lib);
        EXPECT_EQ(lcid, 0x0409u);
        EXPECT_EQ(is_unicode, unicode ? -1 : 0);
    }
    EXPECT_EQ(h.list->OperatingInUnicode(), unicode);
    // cat (f 2) into the later dog (f 3: two in the first text, one in the
    // second), zebra (f 2) into the earlier ant; mouse and rat become one new
    // word; spam is dropped; same is unchanged; boom raises and is dropped.
    EXPECT_EQ(RowsWithDispersion(*h.list),
              (std::vector<std::string>{"ant 3 1 " + Dispersion({1, 0}), "dog 5 2 " + Dispersion({2, 1}),
                                        "rodent 3 1 " + Dispersion({1, 0}), "same 2 2 " + Dispersion({1, 1})}));
    // The library is closed with the tree.
    EXPECT_FALSE(Loaded(path.c_str()));
    EXPECT_TRUE(LibraryRecordEmpty());
}

TEST_F(UserWordHook, RenamesDropsAndRaisesIn8BitAndUtf16) {
    UseLibrary(true, kHookLibrary);
    {
        SCOPED_TRACE("8-bit");
        ExpectHookRows<TChunkA>(false);
    }
    {
        SCOPED_TRACE("UTF-16");
        ExpectHookRows<TChunkW>(true);
    }
}

// COLOUR renamed "Color": joins COLOR in a case-insensitive list, whose
// cloud range takes in the joined frequency; stays a row of its own in a
// case-sensitive list.
template <class Chunk>
void ExpectRenameInAnotherCase() {
    struct Case {
        bool case_sensitive;
        std::vector<std::string> rows;
        int32_t highest;
    };
    const Case cases[] = {
        {false, {"COLOR 4 1"}, 4},
        {true, {"COLOR 1 1", "Color 3 1"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.case_sensitive ? "case-sensitive" : "case-insensitive");
        TCountingHolder h;
        h.settings.case_sensitive = c.case_sensitive;
        cv::SetWordlistSettings(h.settings);
        {
            TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
            ASSERT_TRUE(tree.canUserFilter);
            StartText(tree, 0);
            const std::string text = "COLOUR COLOR COLOUR COLOUR";
            Chunk().Plain(decltype(Chunk::text)(text.begin(), text.end())).CountInto(tree);
            tree.Traverse();
        }
        EXPECT_EQ(Rows(*h.list), c.rows);
        EXPECT_EQ(h.list->cloudData.highest_frequency, c.highest);
    }
}

TEST_F(UserWordHook, RenamesJoinRowsByTheListsWordEquality) {
    UseLibrary(true, kHookLibrary);
    {
        SCOPED_TRACE("8-bit");
        ExpectRenameInAnotherCase<TChunkA>();
    }
    {
        SCOPED_TRACE("UTF-16");
        ExpectRenameInAnotherCase<TChunkW>();
    }
}

TEST_F(UserWordHook, UnusableLibrariesLeaveTheWordsAlone) {
    struct Case {
        const char* name;
        bool use;
        std::u16string library;
    };
    const Case cases[] = {
        {"filter off", false, kHookLibrary},
        {"no file", true, u"/no/such/folder/libwordlist_hook.so"},
        {"no name", true, u""},
        {"no hook in the library", true, kNoHookLibrary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseLibrary(c.use, c.library);
        TCountingHolder h;
        {
            TWordlistTree tree(&h, cv::TOne_text_stats_rec{}, {});
            EXPECT_FALSE(tree.canUserFilter);
            EXPECT_TRUE(LibraryRecordEmpty());
            EXPECT_FALSE(Loaded(CV_WORDLIST_NO_HOOK_LIBRARY));
            EXPECT_FALSE(Loaded(CV_WORDLIST_HOOK_LIBRARY));
            StartText(tree, 0);
            TChunkA().Plain("cat spam dog").CountInto(tree);
            tree.Traverse();
        }
        EXPECT_EQ(Rows(*h.list), (std::vector<std::string>{"cat 1 1", "dog 1 1", "spam 1 1"}));
        EXPECT_TRUE(LibraryRecordEmpty());
    }
}

}  // namespace
