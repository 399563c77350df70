/*
 * Checks that detailed consistency lists load from stored binary fixtures of several versions and
 * both encodings, and that saving reproduces expected fixture bytes. Loading covers the settings,
 * the rows and the pairwise relations list. Each fixture runs through the parametrised pair
 * ReadAsStored and SavedAgain. The other tests patch an int32 of a good fixture to a hostile
 * value, or cut it short, and expect the read to fail. The last test saves a row holding fewer
 * frequencies than there are texts and reads it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/records/wdef.h"
#include "tests/runtime/record_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/wordlists/list_stream_support.h"
#include "wordlists/lists/DetailedConsistency.h"

using namespace cv;
using namespace wltest;

namespace {

using rectest::Bytes;

// Bytes of a stored list from the "consistency_lists" fixture folder.
Bytes Fixture(const char* name) { return FixtureBytes("consistency_lists", name); }

// A list with no owning holder, code page 1252 and lcid 0x0409, ready to be loaded or filled by
// hand.
TCVListPtr<TDetailedConsistencyList> NewList() {
    return CreateList<TDetailedConsistencyList>(nullptr, 1, lt_detailed_consistency_list, 1252, 0x0409);
}

struct TRowExpect {
    std::u16string word;
    int32_t most_frequent_column, lemma_count, n_files, total;
    std::vector<int32_t> freqs;
};

// Every fixture holds these three rows. The fields fit the freqs: apple {2,0,1} has its largest
// value in column 0, is in 2 files and totals 3; zoo {1,1,5} peaks in column 2, is in 3 files and
// totals 7.
const std::vector<TRowExpect> kRows = {{u"apple", 0, 0, 2, 3, {2, 0, 1}},
                                       {u"café", 1, 1, 1, 4, {0, 4, 0}},
                                       {u"zoo", 2, 0, 3, 7, {1, 1, 5}}};

struct TRelationExpect {
    float relation;
    int32_t shared, t1, t2;
    std::u16string name1, name2;
};

// Pairs in order (a,b), (a,c), (b,c). Each relation fits 2 × shared / (t1 + t2); for example, a
// with c gives 2·2/(10+30) = 0.1.
const std::vector<TRelationExpect> kRelations = {{2.0f / 30, 1, 10, 20, u"a.txt", u"b.txt"},
                                                 {4.0f / 40, 2, 10, 30, u"a.txt", u"c.txt"},
                                                 {2.0f / 50, 1, 20, 30, u"b.txt", u"c.txt"}};

struct TFixtureCase {
    const char* name;
    bool unicode;
    int32_t version;
    bool show_as_percent;
    int32_t min_freq, min_texts;
    bool has_relations;
    // Null means the fixture is not saved, so SavedAgain returns at once.
    const char* saved_as;  // the fixture a save gives
};

// v11_utf16 saves to the v21 fixture because a save writes version 21. The v11 ANSI list saves to
// its own saved fixture.
const TFixtureCase kFixtures[] = {
    // No settings block: zero settings but the number of texts.
    {"v10_ansi.bin", false, 10, false, 0, 0, true, "v10_saved.bin"},
    {"v11_ansi.bin", false, 11, true, 2, 1, true, "v11_ansi_saved.bin"},
    {"v11_utf16.bin", true, 11, false, 1, 2, true, "v21_utf16.bin"},
    // Saved lists are written at version 21: read and saved byte for byte.
    {"v21_utf16.bin", true, 21, false, 1, 2, true, "v21_utf16.bin"},
    // Ends after the rows: no settings, no relations.
    {"v9_utf16.bin", true, 9, false, 0, 0, false, nullptr},
};

class ConsistencyFixtures : public ::testing::TestWithParam<TFixtureCase> {};

TEST_P(ConsistencyFixtures, ReadAsStored) {
    const TFixtureCase& c = GetParam();
    auto list = NewList();
    ASSERT_TRUE(Load(*list, Fixture(c.name))) << UTF8Encode(list->LastStreamError);
    EXPECT_EQ(list->OperatingInUnicode(), c.unicode);
    EXPECT_EQ(list->VersionNumber(), c.version);
    // Loading sets this global to the stored number of texts.
    EXPECT_EQ(global_DetailedConsistency_files, 3);
    const TDetConsistSettings& s = list->DetConsistSettings;
    EXPECT_EQ(s.BasedOnNFiles, 3);
    EXPECT_EQ(static_cast<bool>(s.ShowAsPercent), c.show_as_percent);
    EXPECT_EQ(s.min_freq, c.min_freq);
    EXPECT_EQ(s.min_texts, c.min_texts);
    EXPECT_EQ(list->Column_totals, std::vector<int32_t>(3, 0));
    ASSERT_EQ(list->Count(), static_cast<int32_t>(kRows.size()));
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TRowExpect& e = kRows[static_cast<size_t>(i)];
        TDetailedConsistency_rec d;
        ASSERT_TRUE(list->DetailedConsistencyData(i, d));
        EXPECT_EQ(list->GetCellString(i, 1), e.word) << i;
        EXPECT_EQ(d.most_frequent_column, e.most_frequent_column) << i;
        EXPECT_EQ(d.lemma_count, e.lemma_count) << i;
        EXPECT_EQ(d.n_files, e.n_files) << i;
        EXPECT_EQ(d.total, e.total) << i;
        EXPECT_EQ(d.freqs, e.freqs) << i;
    }
    // The expected cloud range spans every stored frequency: 0 from apple's middle column up to
    // zoo's 5.
    EXPECT_EQ(list->cloudData.lowest_frequency, 0);
    EXPECT_EQ(list->cloudData.highest_frequency, 5);
    TDetailedConsistencyRelationsList& rel = list->Relations();
    // The relations list is Unicode even when the rows were read from an ANSI fixture.
    EXPECT_TRUE(rel.OperatingInUnicode());
    ASSERT_EQ(rel.Count(), c.has_relations ? 3 : 0);
    if (!c.has_relations) return;
    EXPECT_EQ(rel.square_n, 3);
    for (int32_t i = 0; i < 3; ++i) {
        const TRelationExpect& e = kRelations[static_cast<size_t>(i)];
        const TInterFileRelation& d = rel.Entry(i)->dcr_data;
        EXPECT_FLOAT_EQ(d.relation, e.relation) << i;
        EXPECT_EQ(d.word_type_matches, e.shared) << i;
        EXPECT_EQ(d.file1_Total, e.t1) << i;
        EXPECT_EQ(d.file2_total, e.t2) << i;
        EXPECT_EQ(d.file1_name, e.name1) << i;
        EXPECT_EQ(d.file2_name, e.name2) << i;
    }
    // Asking for texts 2 and 0 finds the same object as the stored (a.txt, c.txt) row.
    EXPECT_EQ(rel.PairEntry(2, 0), rel.Entry(1));
}

TEST_P(ConsistencyFixtures, SavedAgain) {
    const TFixtureCase& c = GetParam();
    if (!c.saved_as) return;
    auto list = NewList();
    ASSERT_TRUE(Load(*list, Fixture(c.name)));
    // Saving writes the list's own count of 3, not this global, and afterwards the global holds 3
    // again.
    global_DetailedConsistency_files = 99;  // the list's own number is written
    EXPECT_EQ(Saved(*list), Fixture(c.saved_as));
    EXPECT_EQ(global_DetailedConsistency_files, 3);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ConsistencyFixtures, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             return n.substr(0, n.find('.'));
                         });

// Byte offsets in v11_ansi.bin.
constexpr size_t kTextsAt = 0;

struct THostileCase {
    const char* what;
    size_t at;
    int32_t value;
};

// Each value is written over the text count. The cases are negative, larger than the fixture's
// bytes could hold, and one past kMaxConsistencyTexts.
const THostileCase kHostile[] = {
    {"negative texts", kTextsAt, -1},
    {"texts far beyond the bytes", kTextsAt, 0x7fffffff},
    {"texts beyond the pair limit", kTextsAt, kMaxConsistencyTexts + 1},
    // Fits one byte each, not the four each row needs.
    {"texts beyond a row's bytes", kTextsAt, 600},
};

TEST(ConsistencyStream, HostileCountsFailTheRead) {
    const Bytes good = Fixture("v11_ansi.bin");
    for (const THostileCase& c : kHostile) {
        // Each case patches a fresh copy, so only one field is wrong at a time. The read must fail
        // and leave a message.
        Bytes b = good;
        PutInt32(b, c.at, c.value);
        auto list = NewList();
        EXPECT_FALSE(Load(*list, b)) << c.what;
        EXPECT_FALSE(list->LastStreamError.empty()) << c.what;
    }
}

TEST(ConsistencyStream, NegativeNameCountFailsTheRead) {
    Bytes b = Fixture("v11_utf16.bin");
    // The first relations row's first name count: the last row's names and
    // trailing bytes are 2 * (4 + 10) + 2 bytes from the end; three rows back.
    const size_t row_bytes = 16 + 2 * (4 + 10) + 2;
    const size_t first_name = b.size() - 3 * row_bytes + 16;
    int32_t count = 0;
    std::memcpy(&count, b.data() + first_name, 4);
    // It must be 5, the length of "a.txt", before it is set to -5.
    ASSERT_EQ(count, 5);
    PutInt32(b, first_name, -5);
    auto list = NewList();
    EXPECT_FALSE(Load(*list, b));
}

TEST(ConsistencyStream, TruncatedAnywhereFails) {
    for (const char* name : {"v10_ansi.bin", "v11_ansi.bin", "v11_utf16.bin"}) {
        const Bytes good = Fixture(name);
        // Every proper prefix, from empty to one byte short, must fail. Any entries read before
        // the cut must all be non-null.
        for (size_t cut = 0; cut < good.size(); ++cut) {
            Bytes b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
            auto list = NewList();
            EXPECT_FALSE(Load(*list, b)) << name << " " << cut;
            for (int32_t i = 0; i < list->Count(); ++i) EXPECT_NE(list->Entry(i), nullptr);
        }
    }
}

TEST(ConsistencyStream, RowsShorterThanTheTextsAreSavedWithZeros) {
    auto list = NewList();
    // The list claims two texts, but the row holds only one frequency. After a save and read-back,
    // the missing column becomes 0.
    list->DetConsistSettings.BasedOnNFiles = 2;
    TDetailedConsistency_rec d;
    d.freqs = {4};
    d.total = 4;
    d.w = NewEntryStringFrom(list->EntryStrings(), false, u"x", 1252);
    list->AddEntry(std::move(d));
    TMemoryStream stream;
    ASSERT_TRUE(list->SaveToStream(stream));
    stream.SetPosition(0);
    auto back = NewList();
    ASSERT_TRUE(back->ReadFromStream(stream)) << UTF8Encode(back->LastStreamError);
    ASSERT_EQ(back->Count(), 1);
    EXPECT_EQ(back->Entry(0)->data.freqs, (std::vector<int32_t>{4, 0}));
}

}  // namespace
