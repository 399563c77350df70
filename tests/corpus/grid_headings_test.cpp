/*
 * Tests TGridHeaderList, a list of grid column headings, and the standard heading sets it is
 * loaded from. Streams are built byte by byte with ByteWriter and fed back through LoadBytes, so
 * each version's layout is checked independently of the record structs; SavedBytes turns a list
 * back into bytes for comparison. GridHeadingsTest points the user folder at a fresh temporary
 * folder and restores the globals the tests change, so customised files are written and read only
 * there. The tests run from the stream formats, through the standard sets and customised files, to
 * the per-heading setters and column helpers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WebColors.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/ResStrings.h"
#include "runtime/records/list_types.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/records/wdef.h"
#include "suite/runtimepack2/Base_headingsu.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/support/temp_folder.h"

using namespace cv;
using namespace cv::testing_support;
namespace fs = std::filesystem;

namespace {

// Little-endian bytes written by hand, independent of the record structs.
struct ByteWriter {
    // The bytes written so far; a test may also assign a whole fixture here and then patch it with
    // Put.
    Bytes b;
    void U8(uint8_t v) { b.push_back(v); }
    void I16(int16_t v) { Raw(&v, 2); }
    void I32(int32_t v) { Raw(&v, 4); }
    void Raw(const void* p, size_t n) {
        const auto* q = static_cast<const uint8_t*>(p);
        b.insert(b.end(), q, q + n);
    }
    // A long string: an int32 count of UTF-16 code units, then two bytes per unit, so u"N" takes 6
    // bytes.
    void Str(const std::u16string& s) {
        I32(static_cast<int32_t>(s.size()));
        for (char16_t c : s) I16(static_cast<int16_t>(c));
    }
    // A short string: one length byte, then the bytes as they stand, so "hint 0" takes 7 bytes.
    void Short(const std::string& s) {
        U8(static_cast<uint8_t>(s.size()));
        Raw(s.data(), s.size());
    }
    // A block of n zero bytes; returns its offset for the Put calls.
    size_t Block(size_t n) {
        b.resize(b.size() + n, 0);
        return b.size() - n;
    }
    // Overwrites bytes already written; at plus sizeof(T) must lie inside b.
    template <class T>
    void Put(size_t at, T v) {
        std::memcpy(b.data() + at, &v, sizeof v);
    }
};

// Clears, writes and rewinds, so a read starts at offset 0 of exactly these bytes.
void LoadBytes(TMemoryStream& ms, const Bytes& b) {
    ms.Clear();
    ms.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    ms.SetPosition(0);
}

Bytes SavedBytes(TGridHeaderList& list) {
    TMemoryStream ms;
    // A failed save is reported as a test failure, but whatever the stream holds is still
    // returned.
    EXPECT_TRUE(list.SaveToStream(ms));
    return Bytes(ms.Memory(), ms.Memory() + ms.Size());
}

TGrid_head32 Heading(const std::u16string& text, bool visible = true) {
    TGrid_head32 h;
    h.heading = text;
    h.heading_visible = visible;
    return h;
}

// The stored block of a heading as bytes.
Bytes StoredBytes(const TGrid_head32& h) {
    // Only the fixed-size stored block is taken: kGridHead32StoredSize bytes from stored().
    const auto* p = reinterpret_cast<const uint8_t*>(&h.stored());
    return Bytes(p, p + kGridHead32StoredSize);
}

std::vector<std::u16string> Texts(const TGridHeaderList& list) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.GetHeadingText(i));
    return out;
}

// Every heading-list test gets its own user folder, so no customised file
// of the machine is read.
class GridHeadingsTest : public TempFolderTest {
protected:
    GridHeadingsTest() : TempFolderTest("cv_headings_") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        // Globals that some tests change are saved here and put back in TearDown.
        saved_folder_ = Global_user_ReadWrite_folder;
        saved_files_ = global_DetailedConsistency_files;
        saved_span_ = HeadingCollocateSpan;
        // Customised files go to the temporary folder, never to the machine's own user folder.
        Global_user_ReadWrite_folder = FromPath(dir_);
        FillListTypeNames();
    }
    void TearDown() override {
        Global_user_ReadWrite_folder = saved_folder_;
        global_DetailedConsistency_files = saved_files_;
        HeadingCollocateSpan = saved_span_;
        TempFolderTest::TearDown();
    }
    fs::path CustomPath(list_type t) const {
        // The customised file of a list type: its type name plus " customised.dat", inside the
        // temporary folder.
        return dir_ / ToPath(list_type_as_string[t] + u" customised.dat");
    }

private:
    std::u16string saved_folder_;
    int32_t saved_files_ = 0;
    uint16_t saved_span_ = 0;
};

// ---- the stream ----

// Two headings of a file-name list as this system stores them.
Bytes TwoHeadingFixture() {
    ByteWriter w;
    // Layout: heading count, list type byte, version stored negated (-6 reads as 6), the count
    // again, then for each heading a 196-byte block followed by its hint and heading as long
    // strings.
    w.I32(2);
    w.U8(lt_filename_list);
    w.I32(-6);
    w.I32(2);
    // The second block's last byte, at 195, is spare[55], so spare begins at offset 140 of the
    // block.
    size_t at = w.Block(196);
    w.Put<uint8_t>(at + 0, right_aligned);
    w.Put<uint8_t>(at + 22, 1);   // numerical
    w.Put<uint8_t>(at + 23, 1);   // heading_visible
    w.Put<int16_t>(at + 24, 0);   // original_column
    w.Put<int16_t>(at + 26, 40);  // pixel_width96
    w.Put<uint8_t>(at + 35, 6);   // version
    w.Put<int32_t>(at + 40, hn_N);
    w.Put<float>(at + 44, 12.5f);  // column_data total
    w.Str(u"row number");
    w.Str(u"N");
    at = w.Block(196);
    w.Put<uint8_t>(at + 8, 3);    // decimals
    w.Put<int16_t>(at + 24, 1);
    w.Put<int16_t>(at + 26, -7);  // a width as stored, sign and all
    w.Put<uint8_t>(at + 35, 6);
    w.Put<uint8_t>(at + 114, verdadeiro);
    w.Put<uint8_t>(at + 116, 55);  // span
    w.Put<int32_t>(at + 136, 0x123456);  // special_colour
    w.Put<uint8_t>(at + 195, 0xAB);      // last reserved byte, kept
    // The second heading has no hint, so its hint is a zero count with no units.
    w.Str(u"");
    w.Str(u"Fil\u00e9");
    return w.b;
}

TEST_F(GridHeadingsTest, StreamIsByteExactBothWays) {
    TGridHeaderList list(lt_filename_list);
    TGrid_head32 a;
    a.alignment = right_aligned;
    a.numerical = true;
    a.heading_visible = true;
    a.pixel_width96 = 40;
    a.localization_number = hn_N;
    a.column_data.descriptives[0] = 12.5f;
    a.hint = u"row number";
    a.heading = u"N";
    TGrid_head32 b;
    b.decimals = 3;
    b.original_column = 1;
    b.pixel_width96 = -7;
    b.SortStateAscending = verdadeiro;
    b.span = span_R05;
    b.special_colour = 0x123456;
    b.spare[55] = 0xAB;
    b.heading = u"Fil\u00e9";
    list.AddOne(a);
    list.AddOne(b);
    // Adding headings leaves the version at 1 until the save writes version 6.
    EXPECT_EQ(list.fCVVersion, 1);
    const Bytes fixture = TwoHeadingFixture();
    EXPECT_EQ(SavedBytes(list), fixture);
    EXPECT_EQ(list.fCVVersion, 6);

    TMemoryStream ms;
    LoadBytes(ms, fixture);
    TGridHeaderList read(lt_none_in_use);
    ASSERT_TRUE(read.ReadFromStream(ms));
    // The read consumed every byte.
    EXPECT_EQ(ms.Position(), ms.Size());
    EXPECT_EQ(read.ListType(), lt_filename_list);
    EXPECT_EQ(read.fCVVersion, 6);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.GetAGridHeading(0).hint, u"row number");
    EXPECT_EQ(read.GetAGridHeading(1).span, span_R05);
    EXPECT_EQ(read.GetAGridHeading(1).pixel_width96, -7);
    // Writing the read list gives the same bytes again, the reserved byte included.
    EXPECT_EQ(SavedBytes(read), fixture);
    KeepAsFuzzSeed(fixture, ".hdg");
}

TEST_F(GridHeadingsTest, LaterStreamVersionIsKeptWhenWritten) {
    // Byte 5 is the low byte of the int32 version -6 stored at offsets 5 to 8; 0xF7 followed by
    // the three 0xFF bytes reads as -9.
    Bytes b = TwoHeadingFixture();
    b[5] = static_cast<uint8_t>(-9);  // version 9
    TMemoryStream ms;
    LoadBytes(ms, b);
    TGridHeaderList list(lt_none_in_use);
    ASSERT_TRUE(list.ReadFromStream(ms));
    EXPECT_EQ(list.fCVVersion, 9);
    // The written stream keeps 9 instead of lowering it to 6, in the head and in each heading
    // block; the first block starts at offset 13, after the 13 head bytes.
    const Bytes again = SavedBytes(list);
    EXPECT_EQ(again[5], static_cast<uint8_t>(-9));
    EXPECT_EQ(again[13 + 35], 9);  // each heading's version byte
}

TEST_F(GridHeadingsTest, EveryTruncationOfAStreamIsAReadError) {
    const Bytes fixture = TwoHeadingFixture();
    // Every prefix, from empty to one byte short, must throw EReadError instead of giving a
    // partial list.
    for (size_t n = 0; n < fixture.size(); ++n) {
        SCOPED_TRACE(n);
        TMemoryStream ms;
        LoadBytes(ms, Bytes(fixture.begin(), fixture.begin() + static_cast<std::ptrdiff_t>(n)));
        TGridHeaderList list(lt_none_in_use);
        EXPECT_THROW(list.ReadFromStream(ms), EReadError);
    }
}

TEST_F(GridHeadingsTest, HostileHeadsAreReadErrorsBeforeAnythingIsTaken) {
    struct Case {
        const char* name;
        size_t at;
        int32_t value;
        bool byte;
    };
    // Each case patches one field of a valid fixture: offset 4 is the list type byte, 5 the
    // version int32 and 9 the heading count; a positive value at 5 selects the oldest layout,
    // where it is itself the count.
    const Case cases[] = {
        {"count beyond the bytes left", 9, INT32_MAX, false},
        {"one heading too many", 9, 3, false},
        {"negative count", 9, -1, false},
        {"smallest version", 5, INT32_MIN, false},
        {"list type outside the enumeration", 4, 200, true},
        {"oldest layout with a huge count", 5, 100000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteWriter w;
        w.b = TwoHeadingFixture();
        // Single-byte and int32 fields are patched at their own widths.
        if (c.byte) w.Put<uint8_t>(c.at, static_cast<uint8_t>(c.value));
        else w.Put<int32_t>(c.at, c.value);
        TMemoryStream ms;
        LoadBytes(ms, w.b);
        TGridHeaderList list(lt_none_in_use);
        EXPECT_THROW(list.ReadFromStream(ms), EReadError);
    }
}

TEST_F(GridHeadingsTest, HeadingBlockCutShortFailsItsRead) {
    // The stream holds the block's first 100 bytes only.
    ByteWriter w;
    w.Block(100);
    TMemoryStream ms;
    LoadBytes(ms, w.b);
    TGridHeaderList list(lt_none_in_use);
    auto holder = TGridHeaderHolder::CreateBlank();
    // A block shorter than its version-6 size of 196 bytes is reported by a false return rather
    // than an exception.
    EXPECT_FALSE(holder->ReadFromStream(ms, 6, list));
}

TEST_F(GridHeadingsTest, OldestLayoutHasNoVersionAndShortTexts) {
    ByteWriter w;
    w.I32(3);
    w.U8(lt_none_in_use);
    w.I32(3);  // not negative: the oldest layout, this is the count
    const std::string texts[3] = {"N", "word", "%"};
    for (int i = 0; i < 3; ++i) {
        const size_t at = w.Block(40);  // the short old layout: no column data
        w.Put<uint8_t>(at + 18, i == 2);  // numerical
        w.Put<uint8_t>(at + 19, 1);       // visible
        w.Put<int16_t>(at + 20, static_cast<int16_t>(i));
        w.Short("hint " + std::to_string(i));
        w.Short(texts[i]);
    }
    TMemoryStream ms;
    LoadBytes(ms, w.b);
    TGridHeaderList list(lt_word_list);
    ASSERT_TRUE(list.ReadFromStream(ms));
    // Each 40-byte block is followed by two short strings, and the read ends exactly at the last
    // byte.
    EXPECT_EQ(ms.Position(), ms.Size());
    // The oldest layout reads as version 0.
    EXPECT_EQ(list.fCVVersion, 0);
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"N", u"word", u"%"}));
    const TGrid_head32 pct = list.GetAGridHeading(2);
    EXPECT_EQ(pct.hint, u"hint 2");
    // The numerical heading with text "%" is marked as percent data; the word heading is not.
    EXPECT_TRUE(pct.percent_data);
    // Fields the old layout lacks take defaults; the background is clNone.
    EXPECT_EQ(pct.user_specified_background, clNone);
    EXPECT_EQ(pct.original_column, 2);
    EXPECT_FALSE(list.GetAGridHeading(1).percent_data);
}

// Version 1: 60-byte headings; a heading with a localisation number has no
// stored texts, and numbers 505 and 606 name themselves from their place.
Bytes VersionOneFixture() {
    ByteWriter w;
    // Ten headings under version -1: heading 0 has hn_Freq, headings 8 and 9 the self-naming
    // numbers 505 and 606, and each of the rest has number 0 and two short texts.
    w.I32(10);
    w.U8(lt_none_in_use);
    w.I32(-1);
    w.I32(10);
    for (int i = 0; i < 10; ++i) {
        const size_t at = w.Block(60);
        const int32_t number = i == 0 ? hn_Freq : i == 8 ? 505 : i == 9 ? 606 : 0;
        w.Put<int32_t>(at + 36, number);
        if (number == 0) {
            w.Short("h");
            w.Short("c" + std::to_string(i));
        }
    }
    return w.b;
}

TEST_F(GridHeadingsTest, VersionOneDerivesNumberedTexts) {
    struct Case {
        int16_t left;
        std::u16string collocate_heading;
        uint8_t span;
    };
    // In every case the expected collocate heading is the second position of the span: L5,L4 for
    // left 5, L1,Centre for left 1 and Centre,R1 for left 0, with spans 46, 50 and 51.
    const Case cases[] = {{0, u"R1", 51}, {5, u"L4", 46}, {1, u"Centre", 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        Tdouble_smallint_type span;
        span.to_left = c.left;
        span.to_right = 5;
        // SetHeadingCollocateSpan changes a global that TearDown restores.
        SetHeadingCollocateSpan(span);
        TMemoryStream ms;
        LoadBytes(ms, VersionOneFixture());
        TGridHeaderList list(lt_none_in_use);
        ASSERT_TRUE(list.ReadFromStream(ms));
        EXPECT_EQ(ms.Position(), ms.Size());
        ASSERT_EQ(list.Count(), 10);
        EXPECT_EQ(list.GetHeadingText(0), WideHStringFromN(hn_Freq));
        EXPECT_EQ(list.GetHeadingText(7), u"c7");
        // Heading 8 takes the text "7", one less than its index.
        EXPECT_EQ(list.GetHeadingText(8), u"7");
        EXPECT_EQ(list.GetAGridHeading(8).hint, u"click to sort");
        EXPECT_EQ(list.GetHeadingText(9), c.collocate_heading);
        EXPECT_EQ(list.GetAGridHeading(9).span, c.span);
    }
}

TEST_F(GridHeadingsTest, StoredSetShorterThanTheStandardIsReplaced) {
    ByteWriter w;
    w.b = TwoHeadingFixture();
    // Only the list type byte changes: two stored headings are fewer than the word list's nine
    // standard ones, so the read replaces them with the standard set.
    w.Put<uint8_t>(4, lt_word_list);
    TMemoryStream ms;
    LoadBytes(ms, w.b);
    TGridHeaderList list(lt_none_in_use);
    ASSERT_TRUE(list.ReadFromStream(ms));
    EXPECT_EQ(list.ListType(), lt_word_list);
    EXPECT_EQ(list.Count(), 9);
    EXPECT_EQ(list.GetHeadingText(1), WideHStringFromN(hn_Word));
}

// ---- standard sets ----

TEST(StandardHeadingSets, FollowThePackageTablesPerListType) {
    // The types with standard headings and their counts.
    struct Case {
        list_type type;
        int32_t n;
    };
    const Case cases[] = {
        {lt_word_list, 9},          {lt_keyword_list, 13},           {lt_KW_database_list, 8},
        {lt_detailed_consistency_relations_list, 8}, {lt_detailed_consistency_list, 6},
        {lt_collocate_list, 15},    {lt_dadezidance_list, 16},       {lt_KW_plot_list, 7},
        {lt_dadezidance_plot_list, 7}, {lt_dadezidance_cluster_list, 6},
        {lt_dadezidance_pattern_list, 12}, {lt_associate_list, 6},   {lt_filename_list, 2},
        {lt_link_list, 5},          {lt_statistics_list, 78},        {lt_timeline_list, 7},
        {lt_aligner_list, 3},       {lt_aligner_plaintext_list, 2},  {lt_kw_cluster_list, 3},
        {lt_relationship_list, 16}, {lt_chargram_list, 9},
    };
    for (int t = 0; t < kListTypeCount; ++t) {
        const auto type = static_cast<list_type>(t);
        SCOPED_TRACE(t);
        // Word-list-like types default to 9 headings; other types missing from the table have
        // none.
        int32_t n = IsLikeWordList(type) ? 9 : 0;
        for (const Case& c : cases)
            if (c.type == type) n = c.n;
        const TGrid_header_array set = StandardHeadingSet(type);
        // The set's size must agree with both OfficialStandardNOfHeaders and the table above.
        ASSERT_EQ(static_cast<int32_t>(set.size()), OfficialStandardNOfHeaders[type]);
        ASSERT_EQ(static_cast<int32_t>(set.size()), n);
        const auto table = StandardHeadingTable(type);
        // Each heading's text comes from its localisation number, and its hint from that number
        // plus kHintNumberOffset.
        for (size_t i = 0; i < set.size(); ++i) {
            EXPECT_EQ(set[i].localization_number, table[i].localization_number);
            EXPECT_EQ(set[i].heading, WideHStringFromN(table[i].localization_number));
            EXPECT_EQ(set[i].hint, WideHStringFromN(table[i].localization_number + kHintNumberOffset));
            EXPECT_EQ(set[i].original_column, table[i].original_column);
        }
    }
    // A type one past the last gives an empty set.
    EXPECT_TRUE(StandardHeadingSet(static_cast<list_type>(kListTypeCount)).empty());
}

// The sets are kept between lists: another interface language (texts
// replaced or restored) must still show in the next list made.
TEST(StandardHeadingSets, FollowAChangeOfMessageTexts) {
    const TResStringRec word = GeneralRuntime2Const::CVWord;
    const std::u16string builtin = LoadResString(word);
    // Builds a fresh list on each call, so each call sees the current message texts.
    const auto WordHeading = [] { return NewStandardGridHeaderList(lt_word_list)->GetHeadingText(1); };
    ASSERT_EQ(WordHeading(), builtin);

    std::vector<std::u16string> texts;
    // Every string of the module is copied and only CVWord's is changed before the module's
    // strings are replaced.
    for (uint16_t i = 0; i < ResStringCount(word.module); ++i) texts.push_back(LoadResString({word.module, i}));
    texts[word.id] = u"palavra";
    ASSERT_TRUE(ReplaceResStrings(word.module, texts));
    EXPECT_EQ(WordHeading(), u"palavra");
    EXPECT_EQ(StandardHeadingSet(lt_word_list)[1].heading, u"palavra");
    // A copy of the set taken before stays as it was.
    const TGrid_header_array before = StandardHeadingSet(lt_word_list);
    RestoreResStrings(word.module);
    EXPECT_EQ(WordHeading(), builtin);
    EXPECT_EQ(before[1].heading, u"palavra");
}

TEST(StandardHeadingSets, LocalisingMarksPercentColumns) {
    TGrid_head32 h;
    h.localization_number = hn_Percent;
    h.numerical = true;
    // Only a numerical heading numbered hn_Percent is marked as percent data.
    EXPECT_TRUE(LocalisedGridHeading(h).percent_data);
    h.numerical = false;
    EXPECT_FALSE(LocalisedGridHeading(h).percent_data);
    h.localization_number = 0;
    // Number 0 gives an empty heading text.
    EXPECT_EQ(LocalisedGridHeading(h).heading, u"");
}

TEST_F(GridHeadingsTest, CollocateListHasOneColumnPerPosition) {
    Tdouble_smallint_type span;
    span.to_left = 5;
    span.to_right = 5;
    SetHeadingCollocateSpan(span);
    // Fifteen standard headings plus one per position from L5 to R5: eleven for a span of 5 on
    // each side.
    const auto list = NewGridHeaderListFor(lt_collocate_list, tlpb_years, true);
    ASSERT_EQ(list->Count(), 15 + 11);
    const std::vector<std::u16string> positions = {u"L5", u"L4", u"L3", u"L2", u"L1", u"Centre",
                                                   u"R1", u"R2", u"R3", u"R4", u"R5"};
    for (int32_t k = 0; k < 11; ++k) {
        const TGrid_head32 h = list->GetAGridHeading(15 + k);
        EXPECT_EQ(h.heading, positions[static_cast<size_t>(k)]);
        // Spans run from 45 for L5, through 50 for Centre, to 55 for R5.
        EXPECT_EQ(h.span, 45 + k);
        EXPECT_EQ(h.HelpContext, kCollocatePositionHelpContext);
        EXPECT_EQ(h.hint, u"click to sort");
        EXPECT_TRUE(h.allow_case_change);
    }
    // From column 14 on, original column numbers equal their indexes.
    for (int32_t k = 14; k < list->Count(); ++k) EXPECT_EQ(list->OriginalColumnNumber(k), k);
    for (int32_t k = 0; k < list->Count(); ++k) {
        // The timeline basis and rounding passed to NewGridHeaderListFor reach every heading, not
        // only the added ones.
        EXPECT_EQ(list->GetAGridHeading(k).timeline_basis, tlpb_years);
        EXPECT_TRUE(list->GetAGridHeading(k).timelinerounded);
    }
}

TEST_F(GridHeadingsTest, DetailedConsistencyListHasOneColumnPerText) {
    // Three texts add three columns after the six standard ones, headed 1 to 3 (k - 5 for k = 6 to
    // 8).
    global_DetailedConsistency_files = 3;
    const auto list = NewStandardGridHeaderList(lt_detailed_consistency_list);
    ASSERT_EQ(list->Count(), 9);
    for (int32_t k = 6; k < 9; ++k) {
        const TGrid_head32 h = list->GetAGridHeading(k);
        EXPECT_EQ(h.heading, IntToStr(k - 5));
        EXPECT_EQ(h.HelpContext, kDetailedConsistencyTextHelpContext);
        EXPECT_TRUE(h.numerical);
        EXPECT_TRUE(h.heading_visible);
        EXPECT_EQ(h.pixel_width96, 72);
    }
    for (int32_t k = 5; k < 9; ++k) EXPECT_EQ(list->OriginalColumnNumber(k), k);
}

// ---- the customised file ----

TEST_F(GridHeadingsTest, CustomisedFileIsWrittenAndRead) {
    const auto standard = NewStandardGridHeaderList(lt_word_list);
    // A list built from the standard set has not read a customised file.
    EXPECT_FALSE(standard->custom_list_read);
    standard->SetHeadingText(1, u"palavra");
    standard->SetHeadingVisible(7, false);
    ASSERT_TRUE(standard->SaveAsCustomised(lt_word_list));
    ASSERT_TRUE(fs::exists(CustomPath(lt_word_list)));
    // The file holds exactly what SaveToStream writes.
    EXPECT_EQ(ReadFileBytes(CustomPath(lt_word_list)), SavedBytes(*standard));
    KeepAsFuzzSeed(CustomPath(lt_word_list), ".hdg");

    const auto custom = NewStandardGridHeaderList(lt_word_list);
    // With the file present, the next list of this type is read from it.
    EXPECT_TRUE(custom->custom_list_read);
    EXPECT_EQ(custom->GetHeadingText(1), u"palavra");
    EXPECT_FALSE(custom->GetAGridHeading(7).heading_visible);
    // Other list types keep their standard headings.
    EXPECT_FALSE(NewStandardGridHeaderList(lt_keyword_list)->custom_list_read);
}

TEST_F(GridHeadingsTest, DamagedCustomisedFileWarnsAndGivesTheStandardSet) {
    const auto standard = NewStandardGridHeaderList(lt_word_list);
    Bytes b = SavedBytes(*standard);
    // Cutting off the last 3 bytes leaves a file that fails to read.
    b.resize(b.size() - 3);
    WriteFileBytes(CustomPath(lt_word_list), b);

    TRecordingPrompts prompts;
    const auto list = NewStandardGridHeaderList(lt_word_list);
    EXPECT_FALSE(list->custom_list_read);
    EXPECT_EQ(Texts(*list), Texts(*standard));
    // Exactly one warning, naming the faulty file.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, FromPath(CustomPath(lt_word_list)) + u" is faulty");
    EXPECT_EQ(prompts.shown[0].caption, u"Warning");
    EXPECT_EQ(prompts.shown[0].flags & MB_ICONEXCLAMATION, static_cast<uint32_t>(MB_ICONEXCLAMATION));

    TGridHeaderList direct(lt_word_list);
    direct.AddOne(Heading(u"x"));
    // A failed read of the customised file returns false and leaves the list empty, dropping the
    // heading added before it.
    EXPECT_FALSE(direct.ReadCustomised(lt_word_list));
    EXPECT_EQ(direct.Count(), 0);
}

TEST_F(GridHeadingsTest, IncompleteCustomisedFileGivesTheStandardSet) {
    TGridHeaderList two(lt_word_list);
    two.AddOne(Heading(u"a"));
    two.AddOne(Heading(u"b"));
    // A customised file of 2 headings is shorter than the 9 standard ones.
    ASSERT_TRUE(two.SaveAsCustomised(lt_word_list));

    TRecordingPrompts prompts;
    TGridHeaderList list(lt_word_list);
    ASSERT_TRUE(list.LoadStandardSet(lt_word_list));
    // The short file is passed over without a warning and the standard 9 are loaded; reading it
    // directly still returns false.
    EXPECT_EQ(list.Count(), 9);
    EXPECT_FALSE(list.custom_list_read);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(list.ReadCustomised(lt_word_list));
}

TEST_F(GridHeadingsTest, FailedSaveWarnsAndKeepsNothingHalfWritten) {
    // The folder does not exist, so the file cannot be written.
    Global_user_ReadWrite_folder = FromPath(dir_ / "missing");
    TRecordingPrompts prompts;
    TGridHeaderList list(lt_word_list);
    list.AddOne(Heading(u"a"));
    EXPECT_FALSE(list.SaveAsCustomised(lt_word_list));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find(u" is faulty"), std::u16string::npos);
}

TEST_F(GridHeadingsTest, LoadingTheCustomisedSetKeepsTheListType) {
    TGridHeaderList other(lt_chargram_list);
    for (int i = 0; i < 9; ++i) other.AddOne(Heading(u"c"));
    // Nine headings of a character-gram list are saved under the word list's name.
    ASSERT_TRUE(other.SaveAsCustomised(lt_word_list));
    TGridHeaderList list(lt_word_list);
    list.LoadStandardSet(lt_word_list);
    EXPECT_TRUE(list.custom_list_read);
    // The list keeps its own type, word list, rather than the type stored in the file.
    EXPECT_EQ(list.ListType(), lt_word_list);
}

// Lists loaded with a standard set share its headings until they change
// one: every change, through any setter, copy or save, stays in its own list.
TEST_F(GridHeadingsTest, ListsSharingAStandardSetChangeOnlyTheirOwn) {
    const TGrid_header_array standard = StandardHeadingSet(lt_word_list);
    const auto StandardBlock = [&](size_t i) { return Bytes(StoredBytes(standard[i])); };
    // changed goes through every kind of change below; untouched is never changed directly.
    auto changed = NewStandardGridHeaderList(lt_word_list);
    const auto untouched = NewStandardGridHeaderList(lt_word_list);

    changed->SetHeadingText(1, u"palavra");
    changed->SetHeadingVisible(2, !standard[2].heading_visible);
    changed->SetHeadingPixelWidth(3, 7);
    changed->SetHeadingDecimals(4, 5);
    changed->PutAGridHeading(5, Heading(u"y"));
    changed->Holder(6)->data.hint = u"own hint";
    changed->SetMainSortColumn(7, false);
    changed->SetDateHeadingsBasis(tlpb_centuries, true);
    // copy starts from untouched, so its changes must not reach untouched either.
    TGridHeaderList copy(lt_none_in_use);
    copy.CopyFrom(*untouched);
    copy.SetHeadingText(8, u"conjunto");
    copy.ForceSequentialOriginalColumns();
    // After Delete(0), the heading renamed at index 8 sits at 7.
    copy.Delete(0);
    EXPECT_EQ(changed->GetHeadingText(1), u"palavra");
    EXPECT_EQ(changed->GetAGridHeading(3).pixel_width96, 7);
    EXPECT_EQ(copy.GetHeadingText(7), u"conjunto");
    // CopyFrom takes the source's list type too.
    EXPECT_EQ(copy.ListType(), lt_word_list);

    // The untouched list and the next list made still have the standard set.
    const auto fresh = NewStandardGridHeaderList(lt_word_list);
    for (const TGridHeaderList* list : {untouched.get(), fresh.get()}) {
        ASSERT_EQ(list->Count(), static_cast<int32_t>(standard.size()));
        for (int32_t i = 0; i < list->Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(list->GetHeadingText(i), standard[static_cast<size_t>(i)].heading);
            EXPECT_EQ(list->GetAGridHeading(i).hint, standard[static_cast<size_t>(i)].hint);
            // The whole stored block is compared, so a change in any field, not only text and
            // hint, would show.
            EXPECT_EQ(StoredBytes(list->GetAGridHeading(i)), StandardBlock(static_cast<size_t>(i)));
        }
    }
    // Saving writes the stream version into the list's headings, not into the set.
    const Bytes untouched_saved = SavedBytes(*untouched);
    // Saving untouched must not have written the stream version into the shared set's first block.
    EXPECT_EQ(StoredBytes(NewStandardGridHeaderList(lt_word_list)->GetAGridHeading(0)), StandardBlock(0));
    // Lists freed or emptied leave the shared headings to the others.
    changed.reset();
    copy.Clear();
    EXPECT_EQ(SavedBytes(*NewStandardGridHeaderList(lt_word_list)), untouched_saved);

    // Headings read back as they were saved share the set too: a change to
    // one list read stays out of the next list read from the same bytes.
    TMemoryStream ms;
    LoadBytes(ms, untouched_saved);
    TGridHeaderList first(lt_none_in_use);
    ASSERT_TRUE(first.ReadFromStream(ms));
    first.SetHeadingText(1, u"palavra");
    first.SetHeadingVisible(2, !standard[2].heading_visible);
    // first is changed both through setters and directly through its holder.
    first.Holder(3)->data.pixel_width96 = 7;
    // The same bytes are read again, into second.
    ms.SetPosition(0);
    TGridHeaderList second(lt_none_in_use);
    ASSERT_TRUE(second.ReadFromStream(ms));
    EXPECT_EQ(Texts(second), Texts(*untouched));
    // second matches untouched exactly while first differs, so first's changes stayed in first.
    EXPECT_EQ(SavedBytes(second), untouched_saved);
    EXPECT_NE(SavedBytes(first), untouched_saved);
}

// ---- headings of a list ----

TEST_F(GridHeadingsTest, VisibleHeadings) {
    TGridHeaderList list(lt_none_in_use);
    list.AddOne(Heading(u"N"));
    list.AddOne(Heading(u"hidden", false));
    TGrid_head32 line = Heading(u"line");
    line.alignment = conc_aligned;
    line.original_column = 7;
    list.AddOne(line);
    TGrid_head32 freq = Heading(u"Freq.");
    freq.numerical = true;
    freq.original_column = 3;
    list.AddOne(freq);
    list.AddOne(Heading(u"last hidden", false));

    // Three headings are visible (N, line and Freq.), and the last visible one is at index 3.
    EXPECT_EQ(list.VisibleColumnCount(), 3);
    EXPECT_EQ(list.LastVisibleColumn(), 3);
    const auto shown = list.CurrentHeadersList();
    // Two entries are shown: N at index 0 is visible yet not among them, and hidden headings are
    // left out.
    ASSERT_EQ(shown->Count(), 2);
    EXPECT_EQ(shown->Text(0), u"line");
    EXPECT_FALSE(shown->Info(0).numerical);
    // conc_aligned comes from the heading's alignment, numerical from its own flag.
    EXPECT_TRUE(shown->Info(0).conc_aligned);
    EXPECT_EQ(shown->Info(0).original_column, 7);
    EXPECT_EQ(shown->Text(1), u"Freq.");
    EXPECT_TRUE(shown->Info(1).numerical);
    EXPECT_FALSE(shown->Info(1).conc_aligned);

    for (int32_t i = 0; i < list.Count(); ++i) list.SetHeadingVisible(i, false);
    EXPECT_EQ(list.VisibleColumnCount(), 0);
    // With nothing visible, both counts fall to 0.
    EXPECT_EQ(list.LastVisibleColumn(), 0);
    EXPECT_EQ(list.CurrentHeadersList()->Count(), 0);
}

TEST_F(GridHeadingsTest, BadIndexesGiveNeutralAnswersAndChangeNothing) {
    TGridHeaderList list(lt_none_in_use);
    list.AddOne(Heading(u"a"));
    // -1, one past the last heading, and INT32_MAX are each out of range for a one-heading list.
    for (int32_t bad : {-1, 1, INT32_MAX}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(list.GetAGridHeading(bad).heading, u"");
        EXPECT_FALSE(list.GetAGridHeading(bad).heading_visible);
        EXPECT_EQ(list.GetHeadingText(bad), u"");
        // Out of range, the alignment reads as right_aligned and the original column as -1.
        EXPECT_EQ(list.GetHeadingAlignment(bad), right_aligned);
        EXPECT_EQ(list.OriginalColumnNumber(bad), -1);
        EXPECT_EQ(list.ColumnTotalData(bad), u"");
        EXPECT_EQ(list.GetHeadingColumnData(bad).descriptives[0], 0.0f);
        list.SetHeadingText(bad, u"x");
        list.PutAGridHeading(bad, Heading(u"x"));
        list.SetHeadingPixelWidth(bad, 5);
        list.SetHeadingVisible(bad, false);
        list.SetHeadingDecimals(bad, 4);
        // None of the setters, nor Delete, act on a bad index.
        list.Delete(bad);
    }
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetHeadingText(0), u"a");
    EXPECT_TRUE(list.GetAGridHeading(0).heading_visible);
    // No heading has original column 5, so the answer is -1.
    EXPECT_EQ(list.CurrentColumnNumber(5), -1);
}

TEST_F(GridHeadingsTest, ListTypeCopiesAndColumns) {
    TGridHeaderList list(lt_word_list);
    list.AddOne(Heading(u"a"));
    // Setting the same type keeps the headings, and copying a list from itself keeps them too.
    list.SetListType(lt_word_list);
    EXPECT_EQ(list.Count(), 1);
    list.CopyFrom(list);
    EXPECT_EQ(list.Count(), 1);

    TGridHeaderList other(lt_keyword_list);
    other.AddOne(Heading(u"x"));
    other.AddOne(Heading(u"y"));
    // Copying from a keyword list replaces the headings and takes that list's type.
    list.CopyFrom(other);
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"x", u"y"}));
    EXPECT_EQ(list.ListType(), lt_keyword_list);

    list.ForceSequentialOriginalColumns();
    // Headings 0 and 1 now both have original column 1, and CurrentColumnNumber gives the first of
    // them, index 0.
    list.Holder(0)->data.original_column = 1;
    EXPECT_EQ(list.CurrentColumnNumber(1), 0);
    // The main sort column takes the given direction and every other column becomes quem_sabe.
    list.SetMainSortColumn(1, false);
    EXPECT_EQ(list.GetAGridHeading(0).SortStateAscending, quem_sabe);
    EXPECT_EQ(list.GetAGridHeading(1).SortStateAscending, falso);
    list.SetMainSortColumn(0, true);
    EXPECT_EQ(list.GetAGridHeading(0).SortStateAscending, verdadeiro);
    EXPECT_EQ(list.GetAGridHeading(1).SortStateAscending, quem_sabe);

    // Changing to another type empties the list.
    list.SetListType(lt_dadezidance_list);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(GridHeadingsTest, HeadingArrays) {
    TGridHeaderList list(lt_none_in_use);
    for (int16_t i = 0; i < 3; ++i) {
        TGrid_head32 h = Heading(u"h" + IntToStr(i));
        h.hint = u"hint" + IntToStr(i);
        h.original_column = i;
        h.pixel_width96 = 100;
        list.AddOne(h);
    }
    // A width of 150 lands on entry 1 only while entry 0 keeps 100; a smaller width of 50 leaves
    // entry 1 at 100, and the list itself keeps 100.
    const TGrid_header_array plain = list.GetHeadingArray(150);
    EXPECT_EQ(plain[1].pixel_width96, 150);
    EXPECT_EQ(plain[0].pixel_width96, 100);
    EXPECT_EQ(list.GetHeadingArray(50)[1].pixel_width96, 100);
    EXPECT_EQ(list.GetAGridHeading(1).pixel_width96, 100);

    // With these arguments, entry 0 carries heading 2's text and hint; with (0, 5, 1) the array
    // still has three entries, and the list keeps its own texts.
    const TGrid_header_array renamed = list.GetHeadingArrayEx(0, 0, 99);
    EXPECT_EQ(renamed[0].heading, u"h2");
    EXPECT_EQ(renamed[0].hint, u"hint2");
    EXPECT_EQ(list.GetHeadingArrayEx(0, 5, 1).size(), 3u);
    EXPECT_EQ(list.GetHeadingText(0), u"h0");
}

TEST_F(GridHeadingsTest, ColumnTotals) {
    TGridHeaderList list(lt_none_in_use);
    list.AddOne(Heading(u"word"));
    TGrid_head32 n = Heading(u"n");
    n.numerical = true;
    // Each descriptive k holds k + 0.5, so k = 16 gives "16.50"; descriptive 0 is then set to
    // 1234.25.
    for (int k = 0; k < kBaseDescriptivesCount; ++k) n.column_data.descriptives[k] = static_cast<float>(k) + 0.5f;
    n.column_data.descriptives[0] = 1234.25f;
    list.AddOne(n);
    EXPECT_EQ(list.ColumnTotalData(0), u"non-numerical");
    const std::u16string text = list.ColumnTotalData(1);
    // Each value follows its name as " = " with two decimals, then "; "; the text ends without a
    // trailing space.
    EXPECT_EQ(text.find(TBaseDescriptivesStrings[0] + u" = 1234.25; " + TBaseDescriptivesStrings[1] + u" = 1.50; "),
              0u);
    EXPECT_NE(text.find(u" = 16.50"), std::u16string::npos);
    EXPECT_NE(text.back(), u' ');
}

TEST_F(GridHeadingsTest, RelationshipColumnsAreCompletedOnce) {
    TGridHeaderList list(lt_relationship_list);
    for (const char16_t* t : {u"N", u"Word", u"Relation", u"Set"}) list.AddOne(Heading(t));
    // Relation is replaced by the collocate list's columns 3 to 9, seven statistics starting with
    // Dice, and the ten columns are renumbered 0 to 9.
    list.EnsureMIHeadingsIncludeAllStats();
    const auto standard = NewStandardGridHeaderList(lt_collocate_list);
    std::vector<std::u16string> expected = {u"N", u"Word"};
    for (int32_t k = 3; k <= 9; ++k) expected.push_back(standard->GetHeadingText(k));
    expected.push_back(u"Set");
    EXPECT_EQ(Texts(list), expected);
    EXPECT_EQ(expected[2], u"Dice");
    for (int32_t k = 0; k < list.Count(); ++k) EXPECT_EQ(list.OriginalColumnNumber(k), k);
    // A second call changes nothing.
    list.EnsureMIHeadingsIncludeAllStats();
    EXPECT_EQ(Texts(list), expected);

    // With is inserted at index 2, not numerical and with no decimals, so the list grows by one
    // and the last original column still equals its index.
    list.EnsureMIHeadingsIncludeWith();
    ASSERT_EQ(list.Count(), static_cast<int32_t>(expected.size()) + 1);
    const TGrid_head32 with = list.GetAGridHeading(2);
    EXPECT_EQ(with.heading, u"With");
    EXPECT_EQ(with.hint, u"search-word");
    EXPECT_FALSE(with.numerical);
    EXPECT_EQ(with.decimals, 0);
    EXPECT_EQ(with.minimum, 0.0f);
    EXPECT_EQ(list.OriginalColumnNumber(list.Count() - 1), list.Count() - 1);
    const auto before = Texts(list);
    // Repeating the call adds nothing.
    list.EnsureMIHeadingsIncludeWith();
    EXPECT_EQ(Texts(list), before);

    TGridHeaderList three(lt_relationship_list);
    for (const char16_t* t : {u"N", u"Word", u"Dice"}) three.AddOne(Heading(t));
    // A list of only three headings gets no With column.
    three.EnsureMIHeadingsIncludeWith();
    EXPECT_EQ(three.Count(), 3);
}

}  // namespace
