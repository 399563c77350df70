/*
 * Tests the stream and file formats of the string list, the section-start list, the extra-font
 * list and the fixed-language list. Each test builds expected byte images with Le32, AStr and
 * ShortStr, then saves to or fills memory streams and compares the bytes, the counts and the
 * number of yield calls. The read tests pin down how each list treats negative, oversized and
 * truncated counts: whether it returns false or throws EReadError, and whether entries from before
 * the read or from partway through it survive. SectionFileTest switches the global current tool to
 * tt_kwicker for each test and restores it afterwards, because the file head carries that tool's
 * signature.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/identity/my_types.h"
#include "runtime/lists/wdef_lists.h"
#include "tests/runtime/useful_test_support.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using namespace cv::testing_support;

namespace {

// A stored string: int32 count of UTF-16 units, then the units.
Bytes AStr(std::u16string_view s) {
    // The count is in UTF-16 units, not bytes; for example, u"<s1>" gives Le32(4) followed by 8
    // bytes, 12 bytes in all.
    Bytes b = Le32(static_cast<int32_t>(s.size()));
    for (char16_t c : s) {
        // The low byte is pushed first, so each unit is stored little-endian.
        b.push_back(static_cast<uint8_t>(c & 0xFF));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    return b;
}

// A short 8-bit string: length byte, then the bytes.
Bytes ShortStr(const Bytes& bytes) {
    // The length is a single byte, so this form can only express sizes up to 255.
    Bytes b{static_cast<uint8_t>(bytes.size())};
    b.insert(b.end(), bytes.begin(), bytes.end());
    return b;
}

std::vector<std::u16string> Strings(const TStrings& list) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

// ===================== TMyStreamableStringlist =====================

TEST(StreamableStringlist, WritesNegativeCountAndStoredStringsAndReadsThemBack) {
    TMyStreamableStringlist list;
    list.Add(u"a");
    list.Add(u"");
    list.Add(u"b");
    TMemoryStream ms;
    YieldCounter yields;
    ASSERT_TRUE(list.SaveToStream(ms));
    // One yield is counted per string saved, so three strings give 3.
    EXPECT_EQ(yields.calls, 3);
    // A negative count marks the UTF-16 form, here -3 for three strings. The empty string still
    // takes its 4-byte zero count.
    EXPECT_EQ(BytesOf(ms), Concat({Le32(-3), AStr(u"a"), AStr(u""), AStr(u"b")}));

    TMyStreamableStringlist back;
    // After the read "old" is gone, so reading replaces the list's content rather than appending
    // to it.
    back.Add(u"old");
    ms.SetPosition(0);
    ASSERT_TRUE(back.ReadFromStream(ms));
    // The counter is cumulative: reading the three strings back takes it from 3 to 6.
    EXPECT_EQ(yields.calls, 6);
    EXPECT_EQ(Strings(back), (std::vector<std::u16string>{u"a", u"", u"b"}));
}

TEST(StreamableStringlist, EmptyListIsTheCountZero) {
    TMyStreamableStringlist list;
    TMemoryStream ms;
    ASSERT_TRUE(list.SaveToStream(ms));
    // An empty list writes only the count 0, four bytes, with no sign to mark a form.
    EXPECT_EQ(BytesOf(ms), Le32(0));
    ms.SetPosition(0);
    list.Add(u"x");
    // Reading a zero count succeeds and still clears the "x" added before.
    EXPECT_TRUE(list.ReadFromStream(ms));
    EXPECT_EQ(list.Count(), 0);
}

TEST(StreamableStringlist, PositiveCountReadsShortEightBitStrings) {
    TMemoryStream ms;
    // A positive count selects the short 8-bit form. The byte 0xE9 comes back as U+00E9, so each
    // byte becomes the code unit of the same value.
    Fill(ms, Concat({Le32(2), ShortStr({'h', 'i'}), ShortStr({'c', 'a', 'f', 0xE9})}));
    TMyStreamableStringlist list;
    ASSERT_TRUE(list.ReadFromStream(ms));
    EXPECT_EQ(Strings(list), (std::vector<std::u16string>{u"hi", u"caf\u00E9"}));
}

TEST(StreamableStringlist, DamagedCountsAreRefusedAndLeaveTheListEmpty) {
    // Each count is checked against the bytes left before any string is read. For example, -3
    // needs at least 12 bytes for three stored counts but only 6 remain. A count of 5 needs at
    // least 5 length bytes but only 4 bytes remain. INT32_MIN has no positive form, so it is
    // refused even with no string data at all.
    const std::vector<Bytes> cases = {
        Le32(INT32_MIN),                                 // no positive form
        Concat({Le32(INT32_MIN), AStr(u"a")}),
        Concat({Le32(-3), AStr(u"a")}),                  // more strings than bytes
        Concat({Le32(INT32_MAX), ShortStr({'a'})}),
        Concat({Le32(-(INT32_MAX)), AStr(u"a")}),
        Concat({Le32(5), ShortStr({'a'}), ShortStr({'b'})}),
        Bytes{0x01, 0x00},                               // the count itself is cut
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TMemoryStream ms;
        Fill(ms, cases[i]);
        TMyStreamableStringlist list;
        list.Add(u"before");
        YieldCounter yields;
        // All seven cases return false, empty the list and yield nothing, which shows the refusal
        // happens before any string is read.
        EXPECT_FALSE(list.ReadFromStream(ms)) << i;
        EXPECT_EQ(list.Count(), 0) << i;
        EXPECT_EQ(yields.calls, 0) << i;
    }
}

TEST(StreamableStringlist, TruncatedStringAnswersFalseKeepingWhatWasRead) {
    Bytes b = Concat({Le32(-2), AStr(u"first"), AStr(u"second")});
    // Dropping 3 bytes leaves the count of "second" readable but its units short.
    b.resize(b.size() - 3);
    TMemoryStream ms;
    Fill(ms, b);
    TMyStreamableStringlist list;
    EXPECT_FALSE(list.ReadFromStream(ms));
    // "first" stays after the failure, so a failure partway through keeps what was already read,
    // unlike the refused counts above.
    EXPECT_EQ(Strings(list), (std::vector<std::u16string>{u"first"}));
}

TEST(StreamableStringlist, ShortWriteAnswersFalse) {
    TMyStreamableStringlist list;
    list.Add(u"abc");
    // Room 6 fits the 4-byte count -1 but only 2 of the 10 bytes of the stored "abc", so the short
    // write makes the save fail.
    CappedStream capped(6);
    EXPECT_FALSE(list.SaveToStream(capped));
}

// ===================== TSectionStartsList =====================

void AddSections(TSectionStartsList& list,
                 std::initializer_list<std::pair<int32_t, std::u16string>> items) {
    for (const auto& [start, text] : items) list.Add(new TSectionStartHolder({start, text}));
}

TEST(SectionStartsList, StreamRoundTripIsByteExactAndAppends) {
    TSectionStartsList list;
    list.Add(new TSectionStartHolder({10, u"<s1>"}));
    list.Add(new TSectionStartHolder({40, u""}));
    TMemoryStream ms;
    ASSERT_TRUE(list.SaveToStream(ms));
    // A section is stored as a positive count, then for each section its int32 start and its
    // stored string; the empty tag still writes its zero count.
    const Bytes expected = Concat({Le32(2), Le32(10), AStr(u"<s1>"), Le32(40), AStr(u"")});
    EXPECT_EQ(BytesOf(ms), expected);

    TSectionStartsList back;
    back.Add(new TSectionStartHolder({1, u"kept"}));
    ms.SetPosition(0);
    ASSERT_TRUE(back.ReadFromStream(ms));
    // Unlike the string list, reading appends: "kept" stays at index 0 and the two read sections
    // follow it, giving 3.
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.GetASection(0).w, u"kept");
    EXPECT_EQ(back.GetASection(1).start_byte_position, 10);
    EXPECT_EQ(back.GetASection(1).w, u"<s1>");
    EXPECT_EQ(back.GetASection(2).start_byte_position, 40);
    EXPECT_EQ(back.GetASection(2).w, u"");
}

// A negative count reads as no sections: True, nothing added, and the
// stream stays just after the count.
TEST(SectionStartsList, NegativeCountsReadNoSections) {
    // INT32_MIN is included here, although the string list refuses that count.
    for (int32_t count : {-1, -2, INT32_MIN}) {
        TMemoryStream ms;
        Fill(ms, Concat({Le32(count), Le32(10), AStr(u"x")}));
        TSectionStartsList list;
        list.Add(new TSectionStartHolder({5, u"old"}));
        EXPECT_TRUE(list.ReadFromStream(ms)) << count;
        ASSERT_EQ(list.Count(), 1) << count;
        EXPECT_EQ(list.GetASection(0).w, u"old") << count;
        // Position 4 shows that nothing past the count is consumed.
        EXPECT_EQ(ms.Position(), 4) << count;
    }
}

TEST(SectionStartsList, DamagedCountsAreRefusedAndLeaveTheListAsItWas) {
    // INT32_MAX and a count of two with room for only one are refused, and so is a count cut to a
    // single byte. In every case "old" is still the only entry, so the check runs before anything
    // is added.
    const std::vector<Bytes> cases = {
        Concat({Le32(INT32_MAX), Le32(10), AStr(u"x")}),
        Concat({Le32(2), Le32(10), AStr(u"x")}),  // two sections, room for one
        Bytes{0x02},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TMemoryStream ms;
        Fill(ms, cases[i]);
        TSectionStartsList list;
        list.Add(new TSectionStartHolder({5, u"old"}));
        EXPECT_FALSE(list.ReadFromStream(ms)) << i;
        ASSERT_EQ(list.Count(), 1) << i;
        EXPECT_EQ(list.GetASection(0).w, u"old") << i;
    }
}

TEST(SectionStartsList, TruncatedStreams) {
    // Cut inside the second start: False, the first section stays.
    {
        Bytes b = Concat({Le32(2), Le32(10), AStr(u"abcdefgh"), Le32(20), AStr(u"b")});
        // Removing the 6 bytes of AStr(u"b") and 2 more leaves only 2 of the 4 bytes of the start
        // 20.
        b.resize(b.size() - AStr(u"b").size() - 2);
        TMemoryStream ms;
        Fill(ms, b);
        TSectionStartsList list;
        EXPECT_FALSE(list.ReadFromStream(ms));
        // The read returns false, and the first section already appended stays.
        EXPECT_EQ(list.Count(), 1);
    }
    // Cut inside a tag text: ReadAString refuses it.
    {
        Bytes b = Concat({Le32(1), Le32(10), AStr(u"abcdef")});
        // Two bytes are cut from the text of "abcdef", so its count promises more units than
        // remain.
        b.resize(b.size() - 2);
        TMemoryStream ms;
        Fill(ms, b);
        TSectionStartsList list;
        EXPECT_THROW(list.ReadFromStream(ms), EReadError);
        // A cut inside the text throws instead of returning false, and nothing is added, so the
        // string is read before its holder is added.
        EXPECT_EQ(list.Count(), 0);
    }
}

TEST(SectionStartsList, GetASectionOutsideTheList) {
    TSectionStartsList list;
    AddSections(list, {{3, u"a"}});
    // Any index outside 0..Count-1 returns the record with start -1 and empty text instead of
    // throwing.
    for (int32_t index : {-1, 1, 100}) {
        const TSectionTagRec rec = list.GetASection(index);
        EXPECT_EQ(rec.start_byte_position, -1) << index;
        EXPECT_EQ(rec.w, u"") << index;
    }
}

TEST(SectionStartsList, SectionFromBytePositionAnswersTheLastSectionStartingAtOrBefore) {
    TSectionStartsList list;
    AddSections(list, {{0, u"s0"}, {100, u"s1"}, {250, u"s2"}});
    struct Case {
        int32_t first, position;
        int32_t number;
        std::u16string text;
    };
    // Each case gives the first index to consider, a byte position and the expected answer. The
    // answer is the last section from that index on whose start is at most the position. When no
    // section qualifies, the result is number 0 with empty text, so only the text tells it apart
    // from section 0. For example, first 2 with position 120 finds nothing, since section 2 starts
    // at 250. A first of -5 behaves like 0, and a first of 3 is past the end.
    const Case cases[] = {
        {0, -1, 0, u""},    {0, 0, 0, u"s0"},   {0, 99, 0, u"s0"},   {0, 100, 1, u"s1"},
        {0, 249, 1, u"s1"}, {0, 250, 2, u"s2"}, {0, 9999, 2, u"s2"}, {-5, 120, 1, u"s1"},
        {2, 120, 0, u""},   {2, 300, 2, u"s2"}, {3, 300, 0, u""},
    };
    for (const Case& c : cases) {
        const TSectionStartInfo info = list.SectionFromBytePosition(c.first, c.position);
        EXPECT_EQ(info.section_number, c.number) << c.first << " " << c.position;
        EXPECT_EQ(info.section, c.text) << c.first << " " << c.position;
    }
    TSectionStartsList empty;
    EXPECT_EQ(empty.SectionFromBytePosition(0, 5).section, u"");
}

TEST(SectionStartsList, SortSectionTagsOrdersByStart) {
    TSectionStartsList list;
    AddSections(list, {{30, u"c"}, {10, u"a"}, {20, u"b"}, {10, u"a2"}});
    // Both entries with start 10 are kept; their relative order is not checked.
    list.Sort(&TSectionStartsList::SortSectionTags);
    std::vector<int32_t> starts;
    for (int32_t i = 0; i < list.Count(); ++i) starts.push_back(list.GetASection(i).start_byte_position);
    EXPECT_EQ(starts, (std::vector<int32_t>{10, 10, 20, 30}));
    TSectionStartHolder a({1, u""}), b({2, u""});
    // The comparer returns -1, 0 or 1 by start position.
    EXPECT_EQ(TSectionStartsList::SortSectionTags(&a, &b), -1);
    EXPECT_EQ(TSectionStartsList::SortSectionTags(&b, &a), 1);
    EXPECT_EQ(TSectionStartsList::SortSectionTags(&a, &a), 0);
}

class SectionFileTest : public TempFolderTest {
protected:
    SectionFileTest() : TempFolderTest("wdef_sections_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        // current_tool_var is global, so it is saved here and restored in TearDown to keep other
        // tests unaffected.
        saved_tool_ = current_tool_var;
        current_tool_var = tt_kwicker;
    }
    void TearDown() override {
        current_tool_var = saved_tool_;
        TempFolderTest::TearDown();
    }
    tool_type saved_tool_ = tt_wordlist;
};

TEST_F(SectionFileTest, FileIsTheHeadThenTheList) {
    TSectionStartsList list;
    AddSections(list, {{7, u"<h>"}});
    const std::u16string name = NameOf("a.markup");
    ASSERT_TRUE(list.SaveToFile(name));

    // The expected head is 57 bytes: the int32 signature at offset 0, zeros up to offset 16, a
    // length byte at 16 followed by the 8-bit text, and zeros after that. The section list then
    // follows in its stream form.
    Bytes head(57, 0);
    const int32_t signature = CurrentSignature[tt_kwicker];
    std::memcpy(head.data(), &signature, 4);
    const std::string text = "Section List32";
    head[16] = static_cast<uint8_t>(text.size());
    std::memcpy(head.data() + 17, text.data(), text.size());
    EXPECT_EQ(ReadFileBytes(PathOf("a.markup")), Concat({head, Le32(1), Le32(7), AStr(u"<h>")}));

    TSectionStartsList back;
    ASSERT_TRUE(back.ReadFromFile(name));
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.GetASection(0).start_byte_position, 7);
    EXPECT_EQ(back.GetASection(0).w, u"<h>");
}

TEST_F(SectionFileTest, AnotherToolsFormatFailsTheHeadCheckAndReadsNothing) {
    TSectionStartsList list;
    AddSections(list, {{7, u"<h>"}});
    const std::u16string name = NameOf("b.markup");
    ASSERT_TRUE(list.SaveToFile(name));
    tool_type other = tt_wordlist;
    // This picks the last tool whose signature differs from kwicker's; the assertion catches the
    // case where none differs.
    for (int t = 0; t < kToolCount; ++t)
        if (CurrentSignature[t] != CurrentSignature[tt_kwicker]) other = static_cast<tool_type>(t);
    ASSERT_NE(CurrentSignature[other], CurrentSignature[tt_kwicker]);
    current_tool_var = other;
    TSectionStartsList back;
    // A foreign signature makes the read return false without reading any section.
    EXPECT_FALSE(back.ReadFromFile(name));
    EXPECT_EQ(back.Count(), 0);
}

TEST_F(SectionFileTest, MissingFileRaisesTheOpenError) {
    TSectionStartsList list;
    // A missing file throws rather than returning false.
    EXPECT_THROW(list.ReadFromFile(NameOf("missing.markup")), EFOpenError);
}

// ===================== TExtraFontList =====================

TExtraFontRec Font(int32_t on, int32_t off, TExtraFontCategory applies = efc_tag) {
    TExtraFontRec r;
    r.basics.switch_on_at_char = on;
    r.basics.switch_off_at_char = off;
    r.applies_to = applies;
    return r;
}

std::vector<std::pair<int32_t, int>> Keys(const TExtraFontList& list) {
    std::vector<std::pair<int32_t, int>> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TExtraFontRec r = list.GetAFontFrec(i);
        out.emplace_back(r.basics.switch_on_at_char, static_cast<int>(r.applies_to));
    }
    return out;
}

TEST(ExtraFontList, SortOnStartpointsSortsOnStartThenOnCategory) {
    TExtraFontList list;
    for (auto [on, cat] : {std::pair{7, efc_sort1}, {3, efc_centre_word}, {7, efc_tag}, {3, efc_tag},
                           {5, efc_sort2}, {3, efc_context_word}})
        list.AddOne(Font(on, -1, cat));
    // Sorting is by start first; ties go by category in the order efc_tag, efc_context_word,
    // efc_centre_word.
    list.SortOnStartpoints();
    EXPECT_EQ(Keys(list), (std::vector<std::pair<int32_t, int>>{
                              {3, efc_tag}, {3, efc_context_word}, {3, efc_centre_word},
                              {5, efc_sort2}, {7, efc_tag}, {7, efc_sort1}}));
    // Second level decreasing.
    list.SetAscending(false, true, false);
    // With these flags the starts stay increasing and only the category order reverses.
    list.SortOnStartpoints();
    EXPECT_EQ(Keys(list), (std::vector<std::pair<int32_t, int>>{
                              {3, efc_centre_word}, {3, efc_context_word}, {3, efc_tag},
                              {5, efc_sort2}, {7, efc_sort1}, {7, efc_tag}}));
}

TEST(ExtraFontList, IndexOfStartStopsEarlyOnlyWhenSorted) {
    TExtraFontList list;
    for (int32_t on : {9, 3, 5}) list.AddOne(Font(on, -1));
    // In an unsorted list every record is checked, so 5 is found at index 2 even though it follows
    // 9.
    EXPECT_EQ(list.IndexOfStart(5), 2);  // unsorted: the whole list is scanned
    EXPECT_EQ(list.IndexOfStart(4), -1);
    list.SortOnStartpoints();             // 3, 5, 9
    EXPECT_EQ(list.IndexOfStart(5), 1);
    EXPECT_EQ(list.IndexOfStart(9), 2);
    list.SetAFontFrec(1, Font(6, -1));    // 3, 6, 9: still in order
    EXPECT_EQ(list.IndexOfStart(5), -1);
    // A record added or set out of order is still found.
    list.AddOne(Font(5, -1));             // 3, 6, 9, 5
    // A record added out of order is still found, so AddOne drops the early stop.
    EXPECT_EQ(list.IndexOfStart(5), 3);
    list.SortOnStartpoints();             // 3, 5, 6, 9
    list.SetAFontFrec(0, Font(8, -1));    // 8, 5, 6, 9
    // If the scan stopped at 8 it would miss 6, so an out-of-order set also drops the early stop.
    EXPECT_EQ(list.IndexOfStart(6), 2);
    // A list sorted by decreasing starts is scanned whole.
    list.SetAscending(true, false, false);
    // With (true, false, false) the starts come out decreasing, and then the whole list is
    // scanned.
    list.SortOnStartpoints();             // 9, 8, 6, 5
    EXPECT_EQ(list.IndexOfStart(5), 3);
    // After a Clear the list is no longer sorted.
    list.Clear();
    for (int32_t on : {9, 3, 5}) list.AddOne(Font(on, -1));
    EXPECT_EQ(list.IndexOfStart(5), 2);
}

TEST(ExtraFontList, IndexOfStartAndEnd) {
    TExtraFontList list;
    list.AddOne(Font(2, 30));  // ends outside
    list.AddOne(Font(5, 8));
    list.AddOne(Font(6, -1));
    // The answer is the first record whose start is at least the first argument and whose end is
    // at most the second. The end -1 of record 2 passes the bound 10. The first record is skipped
    // for the bound 10 but matches for 40.
    EXPECT_EQ(list.IndexOfStartAndEnd(0, 10), 1);
    EXPECT_EQ(list.IndexOfStartAndEnd(6, 10), 2);
    EXPECT_EQ(list.IndexOfStartAndEnd(0, 40), 0);
    EXPECT_EQ(list.IndexOfStartAndEnd(11, 40), -1);
}

TEST(ExtraFontList, BadIndexesAndTypefaceFlag) {
    TExtraFontList list;
    list.AddOne(Font(1, 2));
    EXPECT_FALSE(list.insert_space_between_words);
    for (int32_t index : {-1, 1}) {
        list.Delete(index);
        list.SetAFontFrec(index, Font(9, 9));
        // Out-of-range indexes are ignored by Delete and SetAFontFrec, and GetAFontFrec returns a
        // zeroed record for them.
        EXPECT_EQ(list.GetAFontFrec(index).basics.switch_on_at_char, 0);
    }
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.insert_space_between_words);
    TExtraFontRec bold = Font(1, 2);
    bold.highlight_typeface.Include(tf_bold);
    list.SetAFontFrec(0, bold);
    // Setting a record with bold in its highlight typeface raises the list's flag.
    EXPECT_TRUE(list.insert_space_between_words);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.insert_space_between_words);  // never cleared but by a read
}

Bytes RecordBytes(const void* rec, size_t n) {
    const auto* p = static_cast<const uint8_t*>(rec);
    return Bytes(p, p + n);
}

TEST(ExtraFontList, OldStreamsReadTwentyEightByteRecordsAndCopyTheSpareTypefaces) {
    TExtraFontRecOld old;
    old.switch_on_at_char = 4;
    old.switch_off_at_char = 9;
    old.colour_rec.colours[0] = 0x112233;
    old.spare_typefaces.Include(tf_italics);
    TMemoryStream ms;
    // The version argument 19 reads the old layout: a count, no version word, then 28-byte
    // records. The trailing 0xAB must stay unread.
    Fill(ms, Concat({Le32(1), RecordBytes(&old, sizeof old), Bytes{0xAB}}));
    TExtraFontList list;
    list.SetEFVersion(5);
    ASSERT_TRUE(list.XReadFromStream(ms, 19));
    // The position after 4 + 28 bytes shows the old record size and that the extra byte was left
    // in the stream.
    EXPECT_EQ(ms.Position(), 4 + 28);
    EXPECT_EQ(list.GetEFVersion(), 0);
    ASSERT_EQ(list.Count(), 1);
    const TExtraFontRec r = list.GetAFontFrec(0);
    EXPECT_EQ(r.basics.switch_on_at_char, 4);
    EXPECT_EQ(r.basics.switch_off_at_char, 9);
    EXPECT_EQ(r.basics.colour_rec.colours[0], 0x112233);
    EXPECT_TRUE(r.default_typeface == Ttypeface_Set{tf_italics});
    // The old record's spare typefaces are copied into both the default and the highlight
    // typeface.
    EXPECT_TRUE(r.highlight_typeface == Ttypeface_Set{tf_italics});
    EXPECT_TRUE(list.insert_space_between_words);
}

TEST(ExtraFontList, VersionedStreams) {
    TExtraFontRec rec = Font(3, 6, efc_sort2);
    rec.basics.spare_typefaces.Include(tf_underline);
    rec.default_typeface.Include(tf_bold);
    struct Case {
        int32_t count, version;
        bool copies_spare;
    };
    // With argument 20 a version word follows the count. A count of -1 reads one record just like
    // 1. Versions 1 and 2 copy the spare typefaces into the default typeface; versions 3 and 4
    // keep the record's own default.
    for (const Case c : {Case{-1, 3, false}, Case{1, 4, false}, Case{1, 2, true}, Case{-1, 1, true}}) {
        TMemoryStream ms;
        Fill(ms, Concat({Le32(c.count), Le32(c.version), RecordBytes(&rec, sizeof rec)}));
        TExtraFontList list;
        list.insert_space_between_words = true;
        ASSERT_TRUE(list.XReadFromStream(ms, 20)) << c.version;
        EXPECT_EQ(list.GetEFVersion(), c.version);
        ASSERT_EQ(list.Count(), 1);
        const TExtraFontRec r = list.GetAFontFrec(0);
        EXPECT_EQ(r.applies_to, efc_sort2);
        const Ttypeface_Set expected = c.copies_spare ? Ttypeface_Set{tf_underline} : Ttypeface_Set{tf_bold};
        EXPECT_TRUE(r.default_typeface == expected) << c.version;
        EXPECT_TRUE(list.insert_space_between_words);
    }
    // A read clears the flag first.
    TMemoryStream ms;
    TExtraFontRec plain = Font(1, 1);
    Fill(ms, Concat({Le32(1), Le32(3), RecordBytes(&plain, sizeof plain)}));
    TExtraFontList list;
    list.insert_space_between_words = true;
    ASSERT_TRUE(list.XReadFromStream(ms, 20));
    // This plain record leaves the flag cleared, while the record above left it set, so a read
    // resets the flag before taking it from the records.
    EXPECT_FALSE(list.insert_space_between_words);
}

TEST(ExtraFontList, SaveWritesCountVersionAtLeastThreeAndWholeRecords) {
    TExtraFontList list;
    TExtraFontRec a = Font(1, 2, efc_sort1);
    a.highlight_typeface.Include(tf_strikeout);
    const TExtraFontRec b = Font(10, -1);
    list.AddOne(a);
    list.AddOne(b);
    TMemoryStream ms;
    ASSERT_TRUE(list.XSaveToStream(ms, 0));
    // The saved version is raised to 3, and a version of 7 is written unchanged at byte 4 below.
    EXPECT_EQ(list.GetEFVersion(), 3);
    EXPECT_EQ(BytesOf(ms), Concat({Le32(2), Le32(3), RecordBytes(&a, sizeof a), RecordBytes(&b, sizeof b)}));

    TExtraFontList back;
    ms.SetPosition(0);
    ASSERT_TRUE(back.XReadFromStream(ms, 25));
    ASSERT_EQ(back.Count(), 2);
    const TExtraFontRec r = back.GetAFontFrec(0);
    // The round trip is byte-identical, compared over the whole record with memcmp.
    EXPECT_EQ(std::memcmp(&r, &a, sizeof a), 0);

    list.SetEFVersion(7);
    TMemoryStream ms2;
    list.XSaveToStream(ms2, 0);
    EXPECT_EQ(BytesOf(ms2)[4], 7);
}

TEST(ExtraFontList, DamagedCountsAndTruncatedStreamsRaiseAndAddNothing) {
    const TExtraFontRec rec = Font(1, 2);
    const Bytes one = RecordBytes(&rec, sizeof rec);
    struct Case {
        Bytes bytes;
        int32_t version;
    };
    // The second argument picks the layout: 0 and 19 read 28-byte records with no version word,
    // while 20 reads a version word and then full records. The cases are the extreme counts, -2
    // with one record, a negative count in the old layout, three old records with room for two, 71
    // bytes that are too few for one record, and a missing version word.
    const std::vector<Case> cases = {
        {Concat({Le32(INT32_MIN), Le32(3), one}), 20},
        {Concat({Le32(INT32_MAX), Le32(3), one}), 20},
        {Concat({Le32(-2), Le32(3), one}), 20},
        {Concat({Le32(-1), one}), 19},             // negative count in an old stream
        {Concat({Le32(3), Bytes(28 * 2, 0)}), 0},  // three old records, room for two
        {Concat({Le32(1), Le32(3), Bytes(71, 0)}), 20},
        {Le32(1), 20},                             // no version
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TMemoryStream ms;
        Fill(ms, cases[i].bytes);
        TExtraFontList list;
        list.AddOne(Font(8, 9));
        EXPECT_THROW(list.XReadFromStream(ms, cases[i].version), EReadError) << i;
        // Every case throws and leaves the one earlier record in place, so nothing is added.
        EXPECT_EQ(list.Count(), 1) << i;
    }
}

// ===================== TFixedLangDetailsList =====================

TEST(FixedLangDetailsList, GetAndSetByIndex) {
    TFixedLangDetailsList list;
    fixed_lang_details_rec32 rec;
    rec.lcid = 0x0809;
    list.Add(new TFixedLangDetailsHolder(rec));
    EXPECT_EQ(list.GetALang(0).lcid, 0x0809u);
    rec.lcid = 0x0416;
    list.SetALang(0, rec);
    EXPECT_EQ(list.GetALang(0).lcid, 0x0416u);
    // An index outside the list leaves the entry unchanged on set and returns lcid 0 on get.
    for (int32_t index : {-1, 1}) {
        list.SetALang(index, rec);
        EXPECT_EQ(list.GetALang(index).lcid, 0u) << index;
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ColoursHolder, CopiesTheColours) {
    TMyCanvasColourRec c;
    c.colours[2] = 0x00FF00;
    TColoursHolder h(c);
    // Changing the source after construction does not affect the holder's data.
    c.colours[2] = 0;
    EXPECT_EQ(h.data.colours[2], 0x00FF00);
}

}  // namespace
