// Word positions of a dadezidance line: where a span is kept, how far a
// window reaches, the word at a position, and the tag and sort-position
// lists with their streams.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "dadezidance/convert_old_record_types_kwicker.h"
#include "dadezidance/kwicker_base2_positions.h"
#include "dadezidance/kwicker_base_entry.h"
#include "runtime/records/lemma_list_texts.h"
#include "tests/dadezidance/kwicker_test_list.h"
#include "tests/support/lemmatiser_folder_test.h"

using namespace cv;
using namespace kwtest;
using rectest::Bytes;

namespace {

const std::u16string kText = u"a b c d e f we saw the cat sat on a mat, then left.";
const int16_t kMid = static_cast<int16_t>(kText.find(u"cat"));

// Only the barrier of span s changes: the record is read, edited and written back, so its start
// and length stay as they were.
void SetBarrier(TKwickerEntryRec& d, int32_t s, Tcollocates_stop_at_type b) {
    TSortInfoRec r = FixedSortPosition(d.base, s);
    r.barrier = b;
    SetFixedSortPosition(d.base, s, r);
}

TEST(SpanRecords, WhereASpanIsKept) {
    auto list = NewLineList(true);
    TDadezidanceEntry* e = MakeLine(*list, kText, kMid);
    // Span start positions are stored relative to the midpoint: "e" sits at character 8 and kMid
    // is 23, so L05 starts at -15.
    EXPECT_EQ(SortInfoForSpan(e->fData, span_L05).start_position, 8 - kMid);  // "e"
    EXPECT_EQ(SortInfoForSpan(e->fData, span_L06).start_position, 6 - kMid);  // "d", item 0 on the left
    EXPECT_EQ(SortInfoForSpan(e->fData, span_L09).start_position, -kMid);     // "a"
    // The text has only nine words left of "cat", so L10 has nothing and reports a zero length;
    // R07, span 102 and -1 do the same on the right or out of range.
    EXPECT_EQ(SortInfoForSpan(e->fData, span_L10).coll_length, 0);
    EXPECT_EQ(SortInfoForSpan(e->fData, span_R06).coll_length, 5);  // "left."
    EXPECT_EQ(SortInfoForSpan(e->fData, span_R07).coll_length, 0);
    EXPECT_EQ(SortInfoForSpan(e->fData, 102).coll_length, 0);
    EXPECT_EQ(SortInfoForSpan(e->fData, -1).coll_length, 0);
    TKwickerEntryRec bare;
    // A record with no sort-position lists gives a zeroed span instead of failing.
    EXPECT_EQ(SortInfoForSpan(bare, span_L06).coll_length, 0);  // no lists at all
    EXPECT_EQ(CentreWordText(kText, e->fData), u"cat");
    // R01 is "sat" at character 27, four past the centre at 23, and the pointer is taken into the
    // line's own stored text.
    EXPECT_EQ(static_cast<const char16_t*>(TextPointerForSpan(*list, e->fData, span_R01)),
              static_cast<const char16_t*>(e->fData.conc_line) + kMid + 4);
    // With kMid 23 and a span start of 4, the expected index is 28, one past their sum.
    EXPECT_EQ(LineIndexOfSpanStart(kMid, 4), kMid + 5);
}

// The expected values put the centre at 50, R01 to R06 at 51 to 56 ("sat" to "left.") and L01 to
// L09 at 49 to 41 ("the" to "a"). A far limit on the wrong side of the centre gives the centre.
TEST(SpanLimits, Table) {
    struct TCase {
        bool rightwards;
        int32_t far;
        Tcollocates_stop_at_type stop;
        int32_t changed_span;  // given a sentence boundary when not 0
        int32_t expected;
    } cases[] = {
        {true, 50, coll_stop_none, 0, 50},
        {true, 30, coll_stop_none, 0, 50},
        {true, 53, coll_stop_none, 0, 53},
        {true, 60, coll_stop_punctuation, 0, 54},   // "mat," is in the window and ends it
        {true, 60, coll_stop_sentence, 0, 56},      // "left."
        {true, 101, coll_stop_none, 0, 57},         // the first empty position
        {true, 53, coll_stop_sentence, 51, 51},
        {true, 51, coll_stop_sentence, 51, 51},
        {false, 50, coll_stop_none, 0, 50},
        {false, 70, coll_stop_none, 0, 50},
        {false, 47, coll_stop_none, 0, 47},
        {false, 0, coll_stop_none, 0, 41},          // "a" at L9 is the last word
        {false, 47, coll_stop_sentence, 49, 50},    // the boundary after L1 stands before the centre
        {false, 42, coll_stop_sentence, 47, 48},
        {false, 42, coll_stop_paragraph, 47, 42},   // a weaker boundary does not stop it
        {false, 42, coll_stop_none, 47, 42},
    };
    // Every case reads the same non-unicode list.
    auto list = NewLineList(false);
    for (const TCase& c : cases) {
        // Each case gets a fresh line, so a barrier set for one case cannot reach the next.
        TDadezidanceEntry* e = MakeLine(*list, kText, kMid);
        if (c.changed_span) SetBarrier(e->fData, c.changed_span, coll_stop_sentence);
        EXPECT_EQ(SpanLimit(c.rightwards, c.far, c.stop, e->fData), c.expected)
            << c.rightwards << " far " << c.far << " stop " << int(c.stop) << " at " << c.changed_span;
    }
}

struct TWordCase {
    const char* what;
    std::u16string text;
    int16_t midpoint;
    int32_t span;
    bool tag_in_search_word;
    std::u16string expected;
    // Used only by the "'<' before the centre" case.
    int16_t centre_shift = 0;  // the centre position starts this much later
};

class WordAtSpanTable : public testing::TestWithParam<bool> {};

TEST_P(WordAtSpanTable, Words) {
    const bool unicode = GetParam();
    const std::u16string tagged = u"see <b>cat</b> now";
    const std::u16string inner = u"see ca<i>t</i> now";
    const std::u16string opened = u"see <cat now";
    const TWordCase cases[] = {
        {"centre", kText, kMid, span_Centre, false, u"cat"},
        {"L1", kText, kMid, span_L01, false, u"the"},
        {"comma left out", kText, kMid, span_R04, false, u"mat"},
        {"word reaching the line end", kText, kMid, span_R06, false, u""},
        {"empty position", kText, kMid, span_R07, false, u""},
        {"far left", kText, kMid, span_L09, false, u"a"},
        {"punctuation only", u"one -- two three", 7, span_L01, false, u""},
        {"'<' before the centre", opened, 4, span_Centre, false, u"<cat", 1},
        {"tags round the search word", tagged, 4, span_Centre, true, u"cat"},
        {"tags kept without the flag", tagged, 4, span_Centre, false, u"<b>cat</b"},
        {"tag inside the word", inner, 4, span_Centre, true, u"ca<i>t"},
        {"accented letters", u"the caf\u00e9, here", 4, span_Centre, false, u"caf\u00e9"},
    };
    auto list = NewLineList(unicode);
    for (const TWordCase& c : cases) {
        TDadezidanceEntry* e = MakeLine(*list, c.text, c.midpoint);
        e->fData.base.sw_contains_a_tag = c.tag_in_search_word;
        // The centre's start moves later by centre_shift, and its length shrinks by the same
        // amount, so its end stays put. With midpoint 4 and a shift of 1, the centre starts at
        // "c", yet the expected word still takes in the '<'.
        if (c.centre_shift) {
            TSortInfoRec r = FixedSortPosition(e->fData.base, span_Centre);
            r.start_position = static_cast<int16_t>(r.start_position + c.centre_shift);
            r.coll_length = static_cast<int16_t>(r.coll_length - c.centre_shift);
            SetFixedSortPosition(e->fData.base, span_Centre, r);
        }
        // The line text is copied first so the check below can show WordAtSpan leaves the line
        // unchanged.
        const std::u16string before = e->LineText();
        // Both outputs start with values the call must overwrite: an empty result has to replace
        // "left over", and lemmatised has to come back false, because no lemmas are loaded here.
        bool lemmatised = true;
        std::u16string word = u"left over";
        const bool found = WordAtSpan(*list, e->fData, c.span, lemmatised, e->WordLength(unicode), word);
        EXPECT_EQ(word, c.expected) << c.what;
        // The return value means a non-empty word was found; "word reaching the line end" gives an
        // empty word for R06 even though "left." is there.
        EXPECT_EQ(found, !c.expected.empty()) << c.what;
        EXPECT_FALSE(lemmatised) << c.what;
        EXPECT_EQ(e->LineText(), before) << c.what;  // the line is never changed
        // The word bounds must be exactly as wide as the word WordAtSpan returns.
        const TWordBounds b = WordBoundsAtSpan(*list, e->fData, c.span, e->WordLength(unicode));
        EXPECT_EQ(b.end - b.start, static_cast<int32_t>(c.expected.size())) << c.what;
        // This copy is allocated by the list's entry code and must be freed with
        // DeleteEntryString, as done just after the check.
        void* copy = WordAtSpanAsEntryString(*list, e->fData, c.span, lemmatised, e->WordLength(unicode));
        EXPECT_EQ(e->EntryStringText(copy), c.expected) << c.what;
        e->DeleteEntryString(copy);
    }
}

// Runs the whole table once with 8-bit lines and once with UTF-16 lines.
INSTANTIATE_TEST_SUITE_P(Modes, WordAtSpanTable, testing::Values(false, true));

class WordAtSpanLemmas : public testing_support::LemmatiserFolderTest {
protected:
    WordAtSpanLemmas() : LemmatiserFolderTest("kwicker_lemmas_") {}
};

TEST_F(WordAtSpanLemmas, HeadwordExceptAtTheCentre) {
    // The lemma file gives the headword "be" for "is" and "was", and "cat" for "cats". It is
    // written as marked UTF-16 with CRLF line ends.
    testing_support::WriteFileBytes(PathOf("lemmas.txt"),
                                    testing_support::MarkedUtf16Bytes(u"be -> is, was\r\ncat -> cats\r\n", false));
    // The test goes on only when loading returns -1.
    ASSERT_EQ(LoadedOne(current_tool_var, NameOf("lemmas.txt").c_str(), as_lemma, {}, {}, 0x0409), -1);
    const std::u16string text = u"it was cats is here";
    for (const bool unicode : {false, true}) {
        auto list = NewLineList(unicode);
        list->lemmas = true;
        // In "it was cats is here", midpoint 7 is "cats", so L01 is "was", L02 "it" and R01 "is".
        TDadezidanceEntry* e = MakeLine(*list, text, 7);
        const int32_t n = e->WordLength(unicode);
        std::u16string word;
        bool lemmatised = false;
        ASSERT_TRUE(WordAtSpan(*list, e->fData, span_L01, lemmatised, n, word));
        // "was" gives way to its headword "be", and the flag reports the change.
        EXPECT_EQ(word, u"be");
        EXPECT_TRUE(lemmatised);
        ASSERT_TRUE(WordAtSpan(*list, e->fData, span_Centre, lemmatised, n, word));
        // At the centre the form "cats" is kept, even though the flag is still set.
        EXPECT_EQ(word, u"cats");
        EXPECT_TRUE(lemmatised);
        ASSERT_TRUE(WordAtSpan(*list, e->fData, span_L02, lemmatised, n, word));
        EXPECT_EQ(word, u"it");
        EXPECT_FALSE(lemmatised);
        // With lemmas turned off on the list, "is" is no longer replaced by "be".
        list->lemmas = false;
        ASSERT_TRUE(WordAtSpan(*list, e->fData, span_R01, lemmatised, n, word));
        EXPECT_EQ(word, u"is");
        EXPECT_FALSE(lemmatised);
    }
}

// ---------------------------------------------------------------------------

Bytes TagStream(int32_t count, bool head, int16_t first_position) {
    // The stream holds an optional head record (version 3, centre 99) and then count tag records.
    // The first record's position is first_position and later ones are 40+i; tag numbers run from
    // 1.
    TMemoryStream s;
    if (head) {
        TTagPositionsExtraRec x;
        x.version = 3;
        x.centre_sw_position = 99;
        s.WriteValue(x);
    }
    for (int32_t i = 0; i < count; ++i) {
        TTagPositionRec r;
        r.used_length = 3;
        r.tag_position = static_cast<int16_t>(i == 0 ? first_position : 40 + i);
        r.tag_number = static_cast<int16_t>(i + 1);
        s.WriteValue(r);
    }
    return rectest::StreamBytes(s);
}

TEST(TagPositions, StreamWithAndWithoutHead) {
    struct TCase {
        int32_t count;
        bool head;
        int16_t first_position;
        bool started_with_tag;
        int32_t version_after;
    } cases[] = {
        {2, false, 12, true, 0},
        {2, false, 13, false, 0},
        {-2, true, 12, false, 3},  // a head: the flag is as stored
    };
    for (const TCase& c : cases) {
        TTagPositionsList tags;
        tags.extrainfo.centre_sw_position = 12;
        TMemoryStream s;
        Fill(s, TagStream(c.count < 0 ? -c.count : c.count, c.head, c.first_position));
        ASSERT_TRUE(tags.ReadFromStream(c.count, s)) << c.count;
        // Each case must consume the whole stream, head included.
        EXPECT_EQ(s.BytesLeft(), 0);
        EXPECT_EQ(tags.Count(), 2);
        EXPECT_EQ(static_cast<bool>(tags.extrainfo.search_word_started_with_Tag), c.started_with_tag);
        EXPECT_EQ(tags.extrainfo.version, c.version_after);
    }
}

TEST(TagPositions, CountsTheStreamCannotHoldReadNothing) {
    // The stream holds only two records. Too-large counts and the INT32 extremes must be refused
    // before anything is read: the list stays empty and the stream does not move.
    for (const int32_t count : {3, -3, 1000000, -1000000, INT32_MIN, INT32_MAX}) {
        TTagPositionsList tags;
        TMemoryStream s;
        Fill(s, TagStream(2, count < 0, 0));
        EXPECT_FALSE(tags.ReadFromStream(count, s)) << count;
        EXPECT_EQ(tags.Count(), 0);
        EXPECT_EQ(s.Position(), 0);
    }
}

TEST(TagPositions, ItemsAndColours) {
    TTagPositionsList tags;
    TTagPositionRec r;
    r.tag_number = 2;
    r.used_length = 5;
    tags.AddTagPosition(r);
    r.tag_number = 7;
    tags.AddTagPosition(r);
    // Index 2 is past the two items, and -1 is before them; both give a record whose tag number is
    // -1.
    EXPECT_EQ(tags.GetTagPosition(2).tag_number, -1);
    EXPECT_EQ(tags.GetTagPosition(-1).tag_number, -1);
    tags.SetToZeroLength(0);
    // An out-of-range index is ignored here, while index 0 has its length zeroed.
    tags.SetToZeroLength(9);
    EXPECT_EQ(tags.GetTagPosition(0).used_length, 0);
    std::vector<TextTagRec> handler(2);
    handler[1].FromSwapFile.foreground_colour = 0x123456;
    handler[1].FromSwapFile.background_colour = 0x654321;
    // Tag number 2 takes its colours from handler entry 1, so numbers count from 1. Tag number 7
    // lies beyond the two entries and keeps zero colours.
    tags.ChangeColoursTo(handler.data(), 2);
    EXPECT_EQ(tags.GetTagPosition(0).tag_colours.foreground, 0x123456);
    EXPECT_EQ(tags.GetTagPosition(0).tag_colours.background, 0x654321);
    EXPECT_EQ(tags.GetTagPosition(1).tag_colours.foreground, 0);  // number beyond the handler's tags
    tags.Clear();
    EXPECT_EQ(tags.Count(), 0);
}

TEST(SortInfoList, StreamAndDamagedCounts) {
    TSortInfoRecList list;
    list.AddSortInfo({-4, 3, coll_stop_sentence, 0});
    list.AddSortInfo({5, 2, coll_stop_none, 0});
    TMemoryStream s;
    ASSERT_TRUE(list.SaveToStream(s));
    // Two records take 12 bytes, six each.
    EXPECT_EQ(s.Size(), 12);
    s.SetPosition(0);
    TSortInfoRecList back;
    // Asking for three of two stored records, or for -1, fails and leaves the list empty. Neither
    // failure moves the stream, since the read of two after them still starts at the first record.
    EXPECT_FALSE(back.ReadFromStream(3, 24, s));
    EXPECT_FALSE(back.ReadFromStream(-1, 24, s));
    EXPECT_EQ(back.Count(), 0);
    ASSERT_TRUE(back.ReadFromStream(2, 21, s));
    EXPECT_EQ(back.GetSortInfo(0).start_position, -4);
    EXPECT_EQ(back.GetSortInfo(0).barrier, coll_stop_sentence);
    // Index 2 is past the two records read, so it gives a zeroed record.
    EXPECT_EQ(back.GetSortInfo(2).coll_length, 0);
}

TEST(MergedList, ItemsAndOrder) {
    TSortAndTagMergedList list;
    for (const int32_t p : {30, 10, 20}) {
        TSortAndTagMergedRec r;
        r.string_position = p;
        r.span_lugar = p == 20 ? span_Centre : span_R01;
        r.isATag = p == 30;
        list.AddItem(r);
    }
    // Index 5 is out of range, so this call changes nothing; SetWordsLength marks item 0, the one
    // at position 30.
    list.SetStringPosition(5, 1);
    list.SetWordsLength(0, 4);
    EXPECT_EQ(list.GetItem(3).string_position, 0);
    // After sorting by string position, the order is 10, 20, 30, and the words length of 4 has
    // moved with its item to index 2.
    list.SortEm();
    EXPECT_EQ(list.GetItem(0).string_position, 10);
    EXPECT_EQ(list.GetItem(2).string_position, 30);
    EXPECT_EQ(list.GetItem(2).words_length, 4);
    EXPECT_EQ(list.IndexOfNonTagCentreSpan(), 1);
    TSortAndTagMergedRec tag_at_centre = list.GetItem(1);
    tag_at_centre.isATag = true;
    list.SetItem(1, tag_at_centre);
    // Once the only centre item is marked as a tag, there is no non-tag centre and the index is
    // -1.
    EXPECT_EQ(list.IndexOfNonTagCentreSpan(), -1);
}

TEST(OldRecords, TakenOverUnchanged) {
    TKwickerEntryRecOld old_rec;
    // A byte pattern that changes with the offset shows any reordering of bytes in the comparison
    // below.
    for (size_t i = 0; i < sizeof old_rec.bytes; ++i) old_rec.bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    TKwickerEntryRecBase rec;
    ConvertOldKwickerEntryRec(old_rec, rec);
    // The new record must equal the old bytes over its whole size.
    EXPECT_EQ(std::memcmp(&rec, old_rec.bytes, sizeof rec), 0);
}

TEST(PositionHelpers, SmallRoutines) {
    EXPECT_EQ(SortLevelFontCategory(1), efc_sort1);
    EXPECT_EQ(SortLevelFontCategory(2), efc_sort2);
    EXPECT_EQ(SortLevelFontCategory(3), efc_sort3);
    // Pattern column 0 maps to L05 and column 10 to R05; the right-to-left form mirrors this, so
    // column 0 gives R05.
    EXPECT_EQ(PatternColumnSpan(0), span_L05);
    EXPECT_EQ(PatternColumnSpan(10), span_R05);
    EXPECT_EQ(PatternColumnSpanRightToLeft(0), span_R05);
    const char16_t text[] = u"abc";
    // With the unicode flag set, the offset counts UTF-16 units, so character 2 is text + 2.
    EXPECT_EQ(PointerAtCharacter(text, true, 2), text + 2);
    // A null text still yields a usable pointer, one to a zero character.
    const void* empty = PointerAtCharacter(nullptr, true, 2);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(*static_cast<const char16_t*>(empty), 0);
}

}  // namespace
