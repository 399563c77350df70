/*
 * Checks TGeneralPlotDataList: the constructor's division count, how hits are tallied per
 * division, the dispersion of those tallies, sorting and the first and last plots, contexts that
 * stay with their hits, and the stream layouts for reading and saving. Saved and Load run a list
 * through a TMemoryStream in each direction. Append and AppendString build the expected bytes by
 * hand so the saved layout can be compared byte for byte. The later tests feed damaged streams to
 * ReadFromStream and check what is left in the list.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "corpus/results/general_plotListUnit.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "tests/runtime/record_bytes.h"

using namespace cv;
using rectest::Bytes;

namespace {

// The stream is local, so the bytes are copied out before it goes; a failed save is reported by
// the EXPECT but the bytes are still returned.
Bytes Saved(TGeneralPlotDataList& list) {
    TMemoryStream stream;
    EXPECT_TRUE(list.SaveToStream(stream));
    return rectest::StreamBytes(stream);
}

// Writes the four bytes of v in host byte order, the same way the list's integer fields come out
// of SaveToStream.
void Append(Bytes& b, int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 4);
}

// A 32-bit count of UTF-16 units, then each unit low byte first. For example u"xyz" gives the
// count 3 followed by 6 bytes.
void AppendString(Bytes& b, const std::u16string& s) {
    Append(b, static_cast<int32_t>(s.size()));
    for (char16_t c : s) {
        b.push_back(static_cast<uint8_t>(c & 0xFF));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
}

// The stream is rewound after writing so that ReadFromStream starts at the first byte and not at
// the end.
bool Load(TGeneralPlotDataList& list, const Bytes& bytes) {
    TMemoryStream stream;
    // An empty vector writes nothing, which leaves an empty stream for the read-from-nothing case.
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, soBeginning);
    return list.ReadFromStream(stream);
}

}  // namespace

// Divisions below 2 are raised to 2, while any larger count and the range are kept as given.
TEST(PlotDataList, CreateKeepsAtLeastTwoDivisions) {
    EXPECT_EQ(TGeneralPlotDataList(1000, 0).plot_divisions, 2);
    EXPECT_EQ(TGeneralPlotDataList(1000, 1).plot_divisions, 2);
    EXPECT_EQ(TGeneralPlotDataList(1000, 8).plot_divisions, 8);
    EXPECT_EQ(TGeneralPlotDataList(1000, 8).range_of_words, 1000);
}

TEST(PlotDataList, HitsCountInTheFirstDivisionAboveThem) {
    struct Case {
        int32_t range, divisions;
        std::vector<uint32_t> hits;
        std::vector<int32_t> counts;
    };
    // Each hit goes to the first division whose upper boundary is above it. With range 1000 and 4
    // divisions the boundaries are 250, 500, 750 and 1000. So 0 and 249 go to the first, 250 to
    // the second and 999 to the fourth, and a hit of 1000 or more is dropped. A range of 0 counts
    // nothing.
    const Case cases[] = {
        // The hit at the range itself is not counted.
        {1000, 4, {0, 249, 250, 999, 1000}, {2, 1, 0, 1}},
        {1000, 4, {4000000000u}, {0, 0, 0, 0}},
        // Boundaries that are not whole numbers: 333.33, 666.67, 1000.
        {1000, 3, {333, 334, 666, 667}, {1, 2, 1}},
        {0, 2, {0, 5}, {0, 0}},
    };
    for (const Case& c : cases) {
        TGeneralPlotDataList list(c.range, c.divisions);
        for (uint32_t h : c.hits) list.AddHit(h);
        // The range and divisions are streamed so a failing case can be identified.
        EXPECT_EQ(list.DivisionCounts(), c.counts) << c.range << "/" << c.divisions;
    }
}

TEST(PlotDataList, DispersionOfTheDivisionCounts) {
    TGeneralPlotDataList list(500, 5);
    // Counts 0, 4, 3, 2, 1 give Juilland's D 0.646447.
    for (uint32_t h : {100, 110, 120, 130, 200, 210, 220, 300, 310, 400}) list.AddHit(h);
    EXPECT_NEAR(list.ComputedDispersion(), 0.646447, 1e-5);
    // plot_divisions is public and can be set after construction, so ComputedDispersion must check
    // it itself and raise the Exception with this message.
    list.plot_divisions = 0;
    try {
        list.ComputedDispersion();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"PlotDataList.ComputedDispersion: 0 divisions");
    }
}

TEST(PlotDataList, SortsByUnsignedPositionAndNamesFirstAndLast) {
    TGeneralPlotDataList list(100, 4);
    EXPECT_EQ(list.FirstPlot(), 0u);
    EXPECT_EQ(list.LastPlot(), 0u);
    // The contexts are "c" plus the last digit of each position: c0, c0, c7 and c0.
    for (uint32_t h : {50u, 3000000000u, 7u, 50u}) list.AddHit(h, u"c" + std::u16string(1, char16_t(u'0' + h % 10)));
    list.SortByPosition();
    EXPECT_EQ(list.FirstPlot(), 7u);
    // 3000000000 is above INT32_MAX, so it sorts last only if positions compare as unsigned.
    EXPECT_EQ(list.LastPlot(), 3000000000u);
    TV2GeneralPlotDataRec rec;
    list.GetPlotDatum(0, rec);
    EXPECT_EQ(rec.context_string, u"c7");
    // Index 4 is one past the last of the four hits, and the record comes back zeroed.
    list.GetPlotDatum(4, rec);
    EXPECT_EQ(rec.position, 0u);
    EXPECT_TRUE(rec.context_string.empty());

    // Holders made outside the list are owned one by one beside the list's own.
    list.Add(new TGeneralPlotDataHolder({1, u"outside"}));
    list.SortByPosition();
    EXPECT_EQ(list.FirstPlot(), 1u);
    // Deleting and clearing run over a mix of list-made and outside-made holders.
    list.Delete(0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    for (uint32_t h = 0; h < 100; ++h) list.AddHit(h);
    list.Add(new TGeneralPlotDataHolder({7, u"left to the destructor"}));
    EXPECT_EQ(list.Count(), 101);
}

// Each hit keeps its own context whichever hit has the first one, through a
// sort, a removal and a save read back.
TEST(PlotDataList, ContextsStayWithTheirHits) {
    using Hits = std::vector<std::pair<uint32_t, std::u16string>>;
    // removed is an index into the sorted list, and left is what the list should hold afterwards,
    // in order.
    struct Case {
        Hits added;
        int32_t removed;  // after the sort
        Hits left;        // in order
    };
    const Case cases[] = {
        {{{9, u""}, {4, u""}, {7, u"seven"}}, 0, {{7, u"seven"}, {9, u""}}},
        {{{3, u"three"}, {1, u""}, {2, u"two"}}, 2, {{1, u""}, {2, u"two"}}},
        {{{6, u""}, {5, u""}}, 1, {{5, u""}}},
        {{{8, u"eight"}}, 0, {}},
    };
    for (const Case& c : cases) {
        TGeneralPlotDataList list(10, 2);
        for (const auto& [position, context] : c.added) list.AddHit(position, context);
        list.SortByPosition();
        list.Delete(c.removed);
        TGeneralPlotDataList read(10, 2);
        ASSERT_TRUE(Load(read, Saved(list)));
        // Both the list that was edited and its saved-and-read copy must give the same hits.
        // GetPlotDatum must also agree with the Position and Context accessors.
        for (const TGeneralPlotDataList* l : {&list, &read}) {
            Hits got;
            for (int32_t i = 0; i < l->Count(); ++i) {
                TV2GeneralPlotDataRec rec;
                l->GetPlotDatum(i, rec);
                EXPECT_EQ(rec.position, l->Position(i));
                EXPECT_EQ(rec.context_string, l->Context(i));
                got.emplace_back(rec.position, rec.context_string);
            }
            EXPECT_EQ(got, c.left) << c.added.size() << " hits, " << (l == &list ? "made" : "read");
        }
    }
    TGeneralPlotDataList list(10, 2);
    list.AddHit(3, u"three");
    // With one hit, -1 and 1 are both out of bounds. Each must raise EListError and leave the hit
    // and its context in place.
    for (const int32_t outside : {-1, 1}) {
        try {
            list.Delete(outside);
            ADD_FAILURE() << "no exception at " << outside;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), u"List index out of bounds (" + IntToStr(outside) + u")");
        }
    }
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Context(0), u"three");
    // Add(nullptr) takes index 1, and a nil holder reads as position 0 with an empty context.
    EXPECT_EQ(list.Add(nullptr), 1);
    EXPECT_EQ(list.Position(1), 0u);
    EXPECT_EQ(list.Context(1), u"");
}

TEST(PlotDataList, StreamForms) {
    TGeneralPlotDataList empty(10, 2);
    Bytes zero;
    Append(zero, 0);
    // An empty list saves only a count of 0 and reads back with version 0.
    EXPECT_EQ(Saved(empty), zero);
    TGeneralPlotDataList back(10, 2);
    ASSERT_TRUE(Load(back, zero));
    EXPECT_EQ(back.version_number, 0);
    EXPECT_EQ(back.Count(), 0);

    TGeneralPlotDataList three(10, 2);
    three.AddHit(1, u"a");
    three.AddHit(2);
    three.AddHit(9, u"xyz");
    Bytes expected;
    // The saved form starts with the count negated, here -3 for three hits, followed by a 2 that
    // reads back as version_number. Each hit then has its position and its length-prefixed
    // context, with an empty context still written as a count of 0.
    Append(expected, -3);
    Append(expected, 2);
    Append(expected, 1);
    AppendString(expected, u"a");
    Append(expected, 2);
    AppendString(expected, u"");
    Append(expected, 9);
    AppendString(expected, u"xyz");
    const Bytes bytes = Saved(three);
    EXPECT_EQ(bytes, expected);
    TGeneralPlotDataList read(10, 2);
    ASSERT_TRUE(Load(read, bytes));
    EXPECT_EQ(read.version_number, 2);
    // Saving the list that was read gives the same bytes again.
    EXPECT_EQ(Saved(read), bytes);

    // The old layout: a positive count, positions only.
    Bytes old;
    Append(old, 2);
    Append(old, 5);
    Append(old, 6);
    TGeneralPlotDataList oldlist(10, 2);
    ASSERT_TRUE(Load(oldlist, old));
    EXPECT_EQ(oldlist.version_number, 0);
    ASSERT_EQ(oldlist.Count(), 2);
    EXPECT_EQ(oldlist.LastPlot(), 6u);
}

// The stream declares three hits, but the third context claims 40 units (80 bytes) while only 40
// bytes follow. The read fails, and the two hits read before that point stay in the list.
TEST(PlotDataList, DamagedStreamsFailWithoutMakingHits) {
    Bytes truncated;
    Append(truncated, -3);
    Append(truncated, 2);
    Append(truncated, 1);
    AppendString(truncated, u"a");
    Append(truncated, 2);
    AppendString(truncated, u"bb");
    Append(truncated, 9);
    Append(truncated, 40);  // a context of 40 characters that is not there
    truncated.insert(truncated.end(), 40, 0);  // enough bytes for the count test
    TGeneralPlotDataList list(10, 2);
    EXPECT_FALSE(Load(list, truncated));
    EXPECT_EQ(list.Count(), 2);  // the hits read before the damage

    // Each count is far beyond what the 8 bytes after it can hold, and INT32_MIN cannot be negated
    // in 32 bits. Each load must fail and make no hits.
    for (int32_t count : {INT32_MIN, -1000000, 1000000}) {
        Bytes huge;
        Append(huge, count);
        Append(huge, 2);
        Append(huge, 1);
        TGeneralPlotDataList h(10, 2);
        EXPECT_FALSE(Load(h, huge)) << count;
        EXPECT_EQ(h.Count(), 0) << count;
    }
    TGeneralPlotDataList none(10, 2);
    EXPECT_FALSE(Load(none, {}));
}
