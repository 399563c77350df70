/*
 * Checks that word lists read from stored bytes and written back keep their rows, order and flags.
 * Parameterized fixtures of several versions and both encodings are loaded and compared field by
 * field with expected rows, frequency order, dispersion and affix flags and the cloud frequency
 * range. Version 23 files must save back to identical bytes, and older versions must save as
 * version 23 and reload to the same rows. Patched bytes check that a valid stored order is kept
 * and that bad counts or truncated input fail without crashing. A final test checks which rows
 * each phrase-frame saving mode keeps in a save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "tests/runtime/record_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/wordlists/list_stream_support.h"
#include "tests/wordlists/word_list_support.h"
#include "wordlists/lists/CVWordList.h"

using namespace cv;
using namespace wltest;

namespace {

using rectest::Bytes;

// Reads the named fixture file from the word_lists fixture set as raw bytes, ready to hand to
// Load.
Bytes Fixture(const char* name) { return FixtureBytes("word_lists", name); }

// Expected contents of one row in stored order; f is the row's frequency, the value the frequency
// order and the cloud range are built from.
struct TRowExpect {
    std::u16string word, prefix, suffix;
    int32_t n_files, f;
    float dispersion;
};

// One fixture file with its expectations: order holds row indices from highest frequency down, so
// v10's rows café 3, dog 5, zoo 1 give {1, 0, 2}.
struct TFixtureCase {
    const char* name;
    bool unicode;
    int32_t version;
    std::vector<TRowExpect> rows;
    std::vector<int32_t> order;
    bool has_dispersion, has_affixes;
};

// Shared by every version 23 fixture, so the same rows are expected whatever the encoding or the
// damage to the stored order. Their order is {2, 0, 1}: ñu (9) first, then cat and dog tied at 7
// by row ascending.
const std::vector<TRowExpect> kV23Rows = {
    {u"cat", u"<N>", u"", 3, 7, 0.25f}, {u"dog", u"", u"", 1, 7, 0.75f}, {u"ñu", u"", u"s", 2, 9, 0.5f}};

// v21 carries affixes without dispersion and v22 dispersion without affixes, so each flag is
// checked both set and clear.
const TFixtureCase kFixtures[] = {
    {"v10_ansi.bin", false, 10,
     {{u"café", u"", u"", 1, 3, 0}, {u"dog", u"", u"", 1, 5, 0}, {u"zoo", u"", u"", 2, 1, 0}}, {1, 0, 2}, false,
     false},
    {"v21_utf16.bin", true, 21, {{u"cat", u"", u"s", 2, 4, 0}, {u"émigré", u"", u"", 1, 2, 0}}, {0, 1}, false, true},
    {"v22_ansi.bin", false, 22, {{u"apple", u"", u"", 2, 6, 0.5f}, {u"pear", u"", u"", 1, 2, 0}}, {0, 1}, true,
     false},
    {"v23_utf16.bin", true, 23, kV23Rows, {2, 0, 1}, true, true},
    {"v23_ansi.bin", false, 23, kV23Rows, {2, 0, 1}, true, true},
    // A short order: the list is sorted again and gets a whole order.
    {"v23_short_order.bin", true, 23, kV23Rows, {2, 0, 1}, true, true},
    // An order with repeated and out-of-range rows: recomputed.
    {"v23_corrupt_order.bin", true, 23, kV23Rows, {2, 0, 1}, true, true},
};

// Runs ReadAsStored once for each entry of kFixtures.
class WordListFixtures : public ::testing::TestWithParam<TFixtureCase> {};

TEST_P(WordListFixtures, ReadAsStored) {
    const TFixtureCase& c = GetParam();
    // The list is created in the opposite encoding to the file, so the OperatingInUnicode check
    // shows that loading takes the stored encoding.
    auto list = NewWordList(!c.unicode);
    // On failure the list's stream error is printed as UTF-8.
    ASSERT_TRUE(Load(*list, Fixture(c.name))) << UTF8Encode(list->LastStreamError);
    EXPECT_EQ(list->OperatingInUnicode(), c.unicode);
    EXPECT_EQ(list->VersionNumber(), c.version);
    ASSERT_EQ(list->Count(), static_cast<int32_t>(c.rows.size()));
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TRowExpect& r = c.rows[static_cast<size_t>(i)];
        TWordlistEntry* e = list->Entry(i);
        EXPECT_EQ(e->MainWordOnly(true), r.word) << i;
        EXPECT_EQ(e->MainWordPrefix(true), r.prefix) << i;
        EXPECT_EQ(e->MainWordSuffix(true), r.suffix) << i;
        EXPECT_EQ(e->data.n_files, r.n_files);
        EXPECT_EQ(e->data.f, r.f);
        EXPECT_FLOAT_EQ(e->data.dispersion, r.dispersion);
        // Complete rows: prefix and suffix are never nil.
        EXPECT_NE(e->data.prefix_or_tag, nullptr);
        EXPECT_NE(e->data.suffix, nullptr);
    }
    // For the short and corrupt orders this is the recomputed order, not the stored one.
    EXPECT_EQ(list->FrequencyNums(), c.order);
    EXPECT_EQ(list->has_dispersion_data, c.has_dispersion);
    EXPECT_EQ(static_cast<bool>(list->StoredListInfo->data.has_affixes), c.has_affixes);
    // A load leaves no modification marks.
    EXPECT_TRUE(list->ListModified.Empty());
    // The cloud range must span the row frequencies; for the v23 rows 7, 7 and 9 that is 7 to 9.
    // Starting highest at 0 relies on the fixtures having no negative frequencies.
    int32_t lowest = INT32_MAX, highest = 0;
    for (const TRowExpect& r : c.rows) {
        lowest = std::min(lowest, r.f);
        highest = std::max(highest, r.f);
    }
    EXPECT_EQ(list->cloudData.lowest_frequency, lowest);
    EXPECT_EQ(list->cloudData.highest_frequency, highest);
}

// Test names may hold only letters, digits and underscores, so the file name is cut at its first
// dot, giving for example "v23_short_order".
INSTANTIATE_TEST_SUITE_P(All, WordListFixtures, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             return n.substr(0, n.find('.'));
                         });

// Loading then saving a version 23 file must give back exactly the loaded bytes, in both
// encodings.
TEST(WordListStream, Version23SavedAgainByteForByte) {
    for (const char* name : {"v23_utf16.bin", "v23_ansi.bin"}) {
        const Bytes original = Fixture(name);
        auto list = NewWordList();
        ASSERT_TRUE(Load(*list, original)) << name;
        EXPECT_EQ(Saved(*list), original) << name;
    }
}

// Saving switches the list itself to version 23. The reload must match row for row and in order,
// and a second save must equal the first.
TEST(WordListStream, OlderVersionsAreSavedAsVersion23AndReadBack) {
    for (const char* name : {"v10_ansi.bin", "v21_utf16.bin", "v22_ansi.bin"}) {
        auto list = NewWordList();
        ASSERT_TRUE(Load(*list, Fixture(name))) << name;
        const Bytes saved = Saved(*list);
        EXPECT_EQ(list->VersionNumber(), 23);
        auto again = NewWordList();
        ASSERT_TRUE(Load(*again, saved)) << name;
        ASSERT_EQ(again->Count(), list->Count());
        for (int32_t i = 0; i < list->Count(); ++i)
            EXPECT_EQ(again->Entry(i)->MainWordPlusPrefixAndSuffix(true),
                      list->Entry(i)->MainWordPlusPrefixAndSuffix(true));
        EXPECT_EQ(again->FrequencyNums(), list->FrequencyNums());
        EXPECT_EQ(Saved(*again), saved);
    }
}

// Offset 1 holds the order's count, and the three values after it are overwritten with {1, 0, 2}.
// Because this differs from the computed {2, 0, 1}, finding it after the load shows that a valid
// permutation is kept rather than recomputed.
TEST(WordListStream, AStoredPermutationIsKeptAsStored) {
    Bytes b = Fixture("v23_utf16.bin");
    PutInt32(b, 5, 1);
    PutInt32(b, 9, 0);
    PutInt32(b, 13, 2);
    auto list = NewWordList();
    ASSERT_TRUE(Load(*list, b));
    EXPECT_EQ(list->FrequencyNums(), (std::vector<int32_t>{1, 0, 2}));
}

// The order count at offset 1 is set to -1, to the largest int32 and to the file's own size, which
// is more entries than the remaining bytes can hold. Each load must fail with a message and leave
// the list's one existing row. Cuts every 7 bytes, starting from empty input, must all fail, with
// every remaining row present and the order sized to the row count.
TEST(WordListStream, HostileCountsFailWithoutTouchingMemory) {
    const Bytes good = Fixture("v23_utf16.bin");
    struct TCase {
        size_t at;
        int32_t value;
    };
    // The order's count: negative, huge, more than the bytes left hold.
    for (const TCase c : {TCase{1, -1}, TCase{1, 0x7FFFFFFF}, TCase{1, static_cast<int32_t>(good.size())}}) {
        Bytes b = good;
        PutInt32(b, c.at, c.value);
        auto list = NewWordList();
        list->AddWord(u"kept", 1);
        EXPECT_FALSE(Load(*list, b)) << c.value;
        EXPECT_FALSE(list->LastStreamError.empty());
        // Nothing of the list was lost before the read failed.
        EXPECT_EQ(list->Count(), 1);
    }
    // Truncated anywhere: false or a shorter list, never a crash.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        Bytes b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        auto list = NewWordList();
        EXPECT_FALSE(Load(*list, b)) << cut;
        for (int32_t i = 0; i < list->Count(); ++i) EXPECT_NE(list->Entry(i), nullptr);
        const std::vector<int32_t>& order = list->FrequencyNums();
        EXPECT_EQ(order.size(), static_cast<size_t>(list->Count()));
    }
}

// v23_utf16 has non-zero dispersions, yet in an index word list the flag ends up false. v22 has no
// affixes, so has_affixes stays clear.
TEST(WordListStream, RowAffixesAndDispersionFlags) {
    // A non-zero dispersion read into an index word list clears its flag.
    auto index_list = NewWordList(true, 1252, 0x0409, lt_wordlist_index_list);
    ASSERT_TRUE(Load(*index_list, Fixture("v23_utf16.bin")));
    EXPECT_FALSE(index_list->has_dispersion_data);
    // Empty affixes leave has_affixes as stored.
    auto plain = NewWordList();
    ASSERT_TRUE(Load(*plain, Fixture("v22_ansi.bin")));
    EXPECT_FALSE(plain->StoredListInfo->data.has_affixes);
}

// "a * c" is the phrase frame and "a b" a plain phrase. pfs_only_phrase_frames drops "a b",
// pfs_no_phrase_frames drops "a * c", and "word" survives in every mode.
TEST(WordListStream, PhraseFramesLeftOutOfASave) {
    struct TCase {
        TPhraseFrameSaving how;
        std::vector<std::u16string> kept;
    };
    const TCase cases[] = {
        {pfs_all, {u"a * c", u"a b", u"word"}},
        {pfs_only_phrase_frames, {u"a * c", u"word"}},
        {pfs_no_phrase_frames, {u"a b", u"word"}},
    };
    for (const TCase& c : cases) {
        auto list = NewWordList();
        list->AddWord(u"a * c", 2);
        list->AddWord(u"a b", 3);
        list->AddWord(u"word", 4);
        list->PhraseFrameSaving = c.how;
        const Bytes saved = Saved(*list);
        auto again = NewWordList();
        ASSERT_TRUE(Load(*again, saved));
        std::vector<std::u16string> words;
        for (int32_t i = 0; i < again->Count(); ++i) words.push_back(again->Entry(i)->MainWordOnly(true));
        EXPECT_EQ(words, c.kept) << static_cast<int>(c.how);
        // Left-out rows leave no entries in the reloaded order.
        EXPECT_EQ(again->FrequencyNums().size(), words.size());
    }
}

}  // namespace
