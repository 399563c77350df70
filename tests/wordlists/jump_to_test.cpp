// Jump-to lists: items, sorting on save, the stream and its damaged forms,
// text numbers, and positions handed to the chosen texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "corpus/input/chosenfilesBaseU.h"
#include "tests/runtime/useful_test_support.h"
#include "tests/wordlists/list_stream_support.h"
#include "wordlists/index/KwickerJumpTo.h"

namespace cv {
namespace {

using testing_support::Bytes;
using testing_support::BytesOf;
using testing_support::CappedStream;
using testing_support::Concat;
using testing_support::Fill;
using testing_support::Le32;

using wltest::Load;
using wltest::Saved;

using Jumps = std::vector<std::pair<int32_t, uint32_t>>;  // text, byte position

// Builds the 8-byte stream form of one item: the text number, then the byte position, each a
// little-endian 32-bit value. The cast to signed keeps the bit pattern, so 0xFFFFFFF0 is written
// as F0 FF FF FF.
Bytes Rec(int32_t text, uint32_t position) {
    return Concat({Le32(text), Le32(static_cast<int32_t>(position))});
}

// Adds the pairs through AddOne in the order given, so each test sets the unsorted order that a
// save has to sort.
void FillList(TKwickerJumpToList& list, const Jumps& jumps) {
    for (auto [text, position] : jumps) list.AddOne({text, position});
}

// Reads every item by index through GetAJump, so the result shows the order the list holds now,
// for example after a save has sorted it.
Jumps ItemsOf(const TKwickerJumpToList& list) {
    Jumps out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TKwickerJumpTo j = list.GetAJump(i);
        out.emplace_back(j.file_number, j.byte_position);
    }
    return out;
}

// A default item is all zeros. A made item writes exactly its two 32-bit fields and reads them
// back with the position still unsigned.
TEST(JumpToItem, MadeReadAndWrittenAsEightBytes) {
    EXPECT_EQ(TKwickerJumpToHolder().data.file_number, 0);
    EXPECT_EQ(TKwickerJumpToHolder().data.byte_position, 0u);
    const TKwickerJumpToHolder made({7, 0xFFFFFFF0u});

    TMemoryStream m;
    ASSERT_TRUE(made.SaveToStream(m));
    EXPECT_EQ(BytesOf(m), Rec(7, 0xFFFFFFF0u));

    TKwickerJumpToHolder back;
    m.SetPosition(0);
    ASSERT_TRUE(back.ReadFromStream(m));
    EXPECT_EQ(back.data.file_number, 7);
    EXPECT_EQ(back.data.byte_position, 0xFFFFFFF0u);

    // Seven bytes are not an item: false, and the record is left as it was.
    Bytes seven = Rec(1, 2);
    // Dropping one byte leaves a whole text number but only three bytes of position.
    seven.pop_back();
    Fill(m, seven);
    EXPECT_FALSE(back.ReadFromStream(m));
    EXPECT_EQ(back.data.file_number, 7);

    // A stream with room for seven bytes makes the save fail, so an item counts as written only
    // when all eight bytes are.
    CappedStream capped(7);
    EXPECT_FALSE(made.SaveToStream(capped));
}

// A save writes the count and then the items ordered by byte position alone, compared as unsigned,
// with equal positions kept in the order they were added. In {3,100},{1,50},{2,100},{0,100},{9,50}
// the two 50s come first as 1 then 9, then 3, 2 and 0.
TEST(JumpToList, SaveSortsStablyOnUnsignedBytePositions) {
    struct Case {
        const char* name;
        Jumps in;
        Jumps saved;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"one item is written as it is", {{4, 9}}, {{4, 9}}},
        {"text number takes no part", {{2, 500}, {1, 100}}, {{1, 100}, {2, 500}}},
        {"equal positions keep their order",
         {{3, 100}, {1, 50}, {2, 100}, {0, 100}, {9, 50}},
         {{1, 50}, {9, 50}, {3, 100}, {2, 100}, {0, 100}}},
        {"positions compare unsigned",
         {{0, 0x80000000u}, {0, 0x7FFFFFFFu}, {0, 0xFFFFFFFFu}, {0, 0}},
         {{0, 0}, {0, 0x7FFFFFFFu}, {0, 0x80000000u}, {0, 0xFFFFFFFFu}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKwickerJumpToList list;
        FillList(list, c.in);
        const Bytes bytes = Saved(list);

        // The count comes first in little-endian form, then each record, so the empty case is four
        // zero bytes.
        Bytes expected = Le32(static_cast<int32_t>(c.saved.size()));
        for (auto [text, position] : c.saved) expected = Concat({expected, Rec(text, position)});
        EXPECT_EQ(bytes, expected);
        EXPECT_EQ(ItemsOf(list), c.saved);  // the list itself is left sorted

        // Read back and saved again: the same bytes.
        TKwickerJumpToList back;
        // Saving the loaded list again must give the same bytes, since a stable sort leaves items
        // that are already in order where they are.
        ASSERT_TRUE(Load(back, bytes));
        EXPECT_EQ(ItemsOf(back), c.saved);
        EXPECT_EQ(Saved(back), bytes);
    }
}

// Load reads a 32-bit count and then up to that many 8-byte records. A missing or negative count,
// or too few bytes, gives false, but every whole record read before that is kept. Twenty-four
// bytes hold three records, so "three of five" keeps 3.
TEST(JumpToList, DamagedStreamsAnswerFalseKeepingWhatWasRead) {
    const Bytes five = Concat({Rec(1, 10), Rec(2, 20), Rec(3, 30), Rec(4, 40), Rec(5, 50)});
    const Bytes three(five.begin(), five.begin() + 24);
    struct Case {
        const char* name;
        Bytes stream;
        bool ok;
        size_t items;
    };
    const std::vector<Case> cases = {
        {"no count", {}, false, 0},
        {"half a count", {5, 0}, false, 0},
        {"count 0", Le32(0), true, 0},
        {"five of five", Concat({Le32(5), five}), true, 5},
        {"three of five", Concat({Le32(5), three}), false, 3},
        {"half a record", Concat({Le32(2), Rec(1, 10), Bytes{1, 2, 3}}), false, 1},
        {"huge count", Concat({Le32(0x7FFFFFFF), Rec(1, 10), Rec(2, 20)}), false, 2},
        {"large count", Concat({Le32(100'000'000), Rec(1, 10)}), false, 1},
        {"negative count", Concat({Le32(-3), five}), false, 0},
        {"lowest count", Concat({Le32(INT32_MIN), five}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKwickerJumpToList list;
        EXPECT_EQ(Load(list, c.stream), c.ok);
        EXPECT_EQ(static_cast<size_t>(list.Count()), c.items);
        // Nothing is reserved for a count the stream cannot hold.
        EXPECT_LE(static_cast<size_t>(list.Capacity()), std::max<size_t>(c.items, 5));
        // Record k, counting from 1, holds text k and position 10k, so each item read can be
        // checked by its index.
        for (size_t i = 0; i < c.items; ++i) {
            EXPECT_EQ(list.GetAJump(static_cast<int32_t>(i)).file_number, static_cast<int32_t>(i + 1));
            EXPECT_EQ(list.GetAJump(static_cast<int32_t>(i)).byte_position, 10u * (i + 1));
        }
    }
}

// Load adds after the item already held, so the loaded items follow {8, 1}. Clear empties the
// list, and the next item added becomes index 0.
TEST(JumpToList, ReadAppendsAndClearFreesEverything) {
    TKwickerJumpToList list;
    FillList(list, {{8, 1}});
    ASSERT_TRUE(Load(list, Concat({Le32(2), Rec(1, 10), Rec(2, 20)})));
    EXPECT_EQ(ItemsOf(list), (Jumps{{8, 1}, {1, 10}, {2, 20}}));
    EXPECT_EQ(list.GetAJump(3).file_number, 0);  // outside the list: zeroed
    EXPECT_EQ(list.GetAJump(-1).byte_position, 0u);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    FillList(list, {{1, 2}});
    EXPECT_EQ(ItemsOf(list), (Jumps{{1, 2}}));
}

// Two items take 4 + 4 × 8 = 20 bytes. With less room than that the save fails, and the stream
// keeps exactly as many bytes as it had room for, even part of the count.
TEST(JumpToList, WritingStopsAtTheFirstShortWrite) {
    struct Case {
        int64_t room;
        size_t written;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {3, 3}, {4, 4}, {15, 15}, {19, 19}}) {
        SCOPED_TRACE(c.room);
        TKwickerJumpToList list;
        FillList(list, {{2, 500}, {1, 100}});
        CappedStream capped(c.room);
        EXPECT_FALSE(list.SaveToStream(capped));
        EXPECT_EQ(capped.data.size(), c.written);
    }
}

// Filenumbers lists each text number once, in the order it first appears, not sorted, so {3,1,3,2}
// gives 3, 1, 2. Zero and negative numbers are kept like any other.
TEST(JumpToList, FilenumbersInOrderOfFirstAppearance) {
    const std::vector<std::pair<Jumps, std::vector<int32_t>>> cases = {
        {{}, {}},
        {{{3, 1}, {1, 2}, {3, 3}, {2, 4}}, {3, 1, 2}},
        {{{0, 9}, {0, 8}, {-1, 7}, {0, 6}}, {0, -1}},
    };
    for (const auto& [jumps, numbers] : cases) {
        TKwickerJumpToList list;
        FillList(list, jumps);
        const std::unique_ptr<TCVLongintList> got = list.Filenumbers();
        std::vector<int32_t> values;
        for (int32_t i = 0; i < got->Count(); ++i) values.push_back(got->GetAValue(i));
        EXPECT_EQ(values, numbers);
    }
}

// Positions handed to three chosen texts are walked per text in order; items
// naming no text, or beyond what a text's list holds, are left out.
TEST(JumpToList, PositionsHandedOutPerText) {
    // Three texts are chosen, numbered 0, 1 and 2 in the order they are added.
    TCVFileDetails texts(true, tt_kwicker);
    TChosenFile_BaseRec rec;
    for (const char16_t* name : {u"a.txt", u"b.txt", u"c.txt"}) {
        rec.ShortFileName = name;
        ASSERT_TRUE(texts.AddedAFile(rec, u"/corpus"));
    }
    TKwickerJumpToList list;
    FillList(list, {{1, 700},
                    {0, 40},
                    {1, 30},
                    {3, 9},            // no fourth text
                    {-1, 3},           // no text
                    {0, 0x80000000u},  // beyond a text's 32-bit signed list
                    {1, 0x7FFFFFFFu},
                    {0, 12}});
    // Five of the eight items are handed over and counted in the result. Text 3 does not exist, -1
    // names no text, and 0x80000000 is beyond a text's list.
    EXPECT_EQ(HandJumpToPositionsToTexts(list, texts), 5);
    EXPECT_EQ(list.Count(), 8);  // the list itself is left as it was

    // Each text walks its positions ascending, whatever order they were added in: text 0 was given
    // 40 before 12. Text 2 gets none.
    const std::vector<std::vector<int32_t>> walks = {{12, 40}, {30, 700, 0x7FFFFFFF}, {}};
    for (int32_t t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        const TChosenFileDetailsFullRec details = texts.GetFullFileDetails(t);
        std::vector<int32_t> walked;
        // The walk stops when 0 comes back, which ends it at once for a text with no positions.
        for (int32_t p = FirstJumpToPosition(details); p != 0; p = NextJumpToPosition(details))
            walked.push_back(p);
        EXPECT_EQ(walked, walks[static_cast<size_t>(t)]);
    }

    // A second hand-over joins the places left in a text's list, in order.
    TKwickerJumpToList more;
    // Text 2 is given 5 and then 3, and the walk below must return them ascending.
    FillList(more, {{2, 5}, {2, 3}});
    EXPECT_EQ(HandJumpToPositionsToTexts(more, texts), 2);
    const TChosenFileDetailsFullRec third = texts.GetFullFileDetails(2);
    EXPECT_EQ(FirstJumpToPosition(third), 3);
    EXPECT_EQ(NextJumpToPosition(third), 5);
    EXPECT_EQ(NextJumpToPosition(third), 0);
}

}  // namespace
}  // namespace cv
