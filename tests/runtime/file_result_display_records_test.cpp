/*
 * Checks the fixed byte layouts of the file, search and display records. Each stored part is
 * written out as bytes and its fields are looked for at set offsets, and random byte blocks must
 * come back unchanged after a read and write-back. TChosenFile_BaseRec, TTimeLineDataRec and
 * TGrid_head32 pair a stored() block with in-memory members that the block does not carry: a list
 * reference, strings and vectors. The global one-text statistics are summed chunk by chunk and
 * cleared by the test that uses them. The last test decodes the 16-bit date and time words of the
 * FAT file system.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/StoredFields.h"
#include "platform/vcl/SysUtils.h"
#include "record_bytes.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/general_plotU.h"
#include "runtime/records/wdef.h"

using namespace cv;
using namespace cv::rectest;

namespace {

template <class T>
void ExpectEveryByteKept() {
    // For three seeds, random bytes the size of T are read into a T and written out again, and
    // every byte, padding included, must come back identical.
    for (uint32_t seed : {21u, 22u, 23u}) {
        const Bytes stored = RandomBytes(sizeof(T), seed);
        EXPECT_EQ(StoredBytes(ReadStored<T>(stored)), stored) << sizeof(T) << " bytes, seed " << seed;
    }
}

// A stand-in for the text's position list: the record only refers to it.
TCVLongintList* SomeList() {
    // Returns a non-null pointer that is not a real list, so the test can show that a set
    // reference does not reach the stored bytes.
    static int anything;
    return reinterpret_cast<TCVLongintList*>(&anything);
}

}  // namespace

// Offsets in the 64 stored bytes: FolderData 0, Zip_Num 4, Date 8, and Size 16 as two 32-bit
// halves (0x123456789 writes 0x23456789, then 1). Then Words 24, encrypted 28, Wanted 32,
// KindOfFile 33 as bits, version 36, TextualDateAndTime 40, hits 48, and the list reference's slot
// at 60.
TEST(FileResultDisplayRecords, ChosenFileStoresItsFirst64Bytes) {
    TChosenFile_BaseRec f;
    f.FolderData = -3;
    f.Zip_Num = 2;
    f.Date = 45021.5;
    f.Size = 0x123456789LL;
    f.Words = 1500;
    f.encrypted = true;
    f.Wanted = cf_unwanted;
    f.KindOfFile = {fc_8_bit, fc_UTF8};
    f.version = 2;
    f.TextualDateAndTime = 4040530.5;
    f.hits = 17;
    f.jump_to = SomeList();
    f.ShortFileName = u"a.txt";

    TMemoryStream ms;
    // Only the stored() block goes into the stream, which is why it holds exactly 64 bytes.
    ms.WriteValue(f.stored());
    const Bytes b = StreamBytes(ms);
    ASSERT_EQ(b.size(), 64u);
    // -3 is written as its 32-bit two's complement.
    EXPECT_EQ(U32At(b, 0), 0xFFFFFFFDu);
    EXPECT_EQ(U32At(b, 4), 2u);
    EXPECT_EQ(F64At(b, 8), 45021.5);
    EXPECT_EQ(U32At(b, 16), 0x23456789u);
    EXPECT_EQ(U32At(b, 20), 1u);
    EXPECT_EQ(U32At(b, 24), 1500u);
    EXPECT_EQ(b[28], 1);
    EXPECT_EQ(b[32], 2);
    EXPECT_EQ(b[33], 0x03);
    EXPECT_EQ(U32At(b, 36), 2u);
    EXPECT_EQ(F64At(b, 40), 4040530.5);
    EXPECT_EQ(U32At(b, 48), 17u);
    EXPECT_EQ(U32At(b, 60), 0u);  // the list reference is not stored

    // Read back into a record that has its own list and name: both stay.
    TChosenFile_BaseRec g;
    g.ShortFileName = u"other.txt";
    // Rewind so the read starts at the first stored byte.
    ms.SetPosition(0);
    ms.ReadValue(g.stored());
    EXPECT_EQ(g.FolderData, -3);
    EXPECT_EQ(g.Zip_Num, 2);
    EXPECT_EQ(g.Date, 45021.5);
    EXPECT_EQ(g.Size, 0x123456789LL);
    EXPECT_EQ(g.Words, 1500);
    EXPECT_TRUE(g.encrypted);
    EXPECT_EQ(g.Wanted, cf_unwanted);
    // Set equality ignores the order in which the members were listed.
    EXPECT_TRUE(g.KindOfFile == (TFileContentsSet{fc_UTF8, fc_8_bit}));
    EXPECT_EQ(g.version, 2);
    EXPECT_EQ(g.TextualDateAndTime, 4040530.5);
    EXPECT_EQ(g.hits, 17);
    EXPECT_EQ(g.jump_to, nullptr);
    EXPECT_EQ(g.ShortFileName, u"other.txt");
}

// The block is packed: after the one-byte basis the two dates sit at offsets 1 and 9, unaligned
// for a double. The stored part is 109 bytes and holds neither hitsandWCounts nor searchword.
TEST(FileResultDisplayRecords, TimelineBlockIsPackedWithDatesAtOddOffsets) {
    TTimeLineDataRec t;
    t.basis = tlpb_decades;
    t.start_date = 1903316.5;
    t.finish_date = 4040530.5;
    t.wordcount_total = 123456;
    t.periods = 5;
    t.hitsper1000 = 0.25f;
    t.IsOverallOrLine1Data = true;
    t.hitsandWCounts = {{1, 100}, {2, 200}};
    t.searchword = u"ship";

    const Bytes b = StoredBytes(t.stored());
    ASSERT_EQ(b.size(), 109u);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(F64At(b, 1), 1903316.5);
    EXPECT_EQ(F64At(b, 9), 4040530.5);
    EXPECT_EQ(U32At(b, 17), 123456u);
    EXPECT_EQ(U32At(b, 25), 5u);
    EXPECT_EQ(F32At(b, 37), 0.25f);
    EXPECT_EQ(b[45], 1);

    TTimeLineDataRec back;
    // Assigning to stored() replaces only the stored fields, so the fresh record's vector and
    // string stay empty.
    back.stored() = ReadStored<TTimeLineDataStored>(b);
    EXPECT_EQ(double{back.start_date}, 1903316.5);  // copied: the field is unaligned
    EXPECT_EQ(double{back.finish_date}, 4040530.5);
    EXPECT_TRUE(back.hitsandWCounts.empty());
    EXPECT_TRUE(back.searchword.empty());
}

// The 196-byte heading block: typeface bits at 1, minimum at 4, decimals at 8 and visibility at
// 23. Original column and width are 16-bit values at 24 and 26, the localization number is at 40,
// descriptives are floats from 44 (gc_mean's at 44 + 3 * 4), and the colour is at 136.
TEST(FileResultDisplayRecords, GridHeadingStoresIts196ByteBlock) {
    TGrid_head32 h;
    h.alignment = decimal_aligned;
    h.typefaces = {tf_bold, tf_underline};
    h.minimum = 0.5f;
    h.decimals = 2;
    h.heading_visible = true;
    h.original_column = 4;
    h.pixel_width96 = 80;
    h.localization_number = 317;
    h.column_data.descriptives[gc_mean] = 1.5f;
    h.timeline_basis = tlpb_months;
    h.SortStateAscending = verdadeiro;
    h.span = span_Centre;
    h.extra_column_type = tnc_other;
    h.special_colour = 0x00112233;
    h.hint = u"the hint";
    h.heading = u"Freq.";

    const Bytes b = StoredBytes(h.stored());
    ASSERT_EQ(b.size(), 196u);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[1], 0x05);
    EXPECT_EQ(F32At(b, 4), 0.5f);
    EXPECT_EQ(b[8], 2);
    EXPECT_EQ(b[23], 1);
    EXPECT_EQ(U16At(b, 24), 4);
    EXPECT_EQ(U16At(b, 26), 80);
    EXPECT_EQ(U32At(b, 40), 317u);
    EXPECT_EQ(F32At(b, 44 + 3 * 4), 1.5f);
    EXPECT_EQ(b[112], 5);
    EXPECT_EQ(b[114], 2);
    EXPECT_EQ(b[116], 50);
    EXPECT_EQ(b[120], 3);
    EXPECT_EQ(U32At(b, 136), 0x00112233u);
}

// The fixed wide strings hold 16-bit units: seekStart from 0 and seekEnd from 324, so the '/' of
// "</body>" is at 326. Then come the length at 488, the rule at 492 and the wildcard flag at 493,
// 496 bytes in all.
TEST(FileResultDisplayRecords, SelectionRuleAndExtraFontAtTheirOffsets) {
    TSelectTextFile_RecW s{};
    StringToFixedWide(s.seekStart, u"<body>");
    StringToFixedWide(s.seekEnd, u"</body>");
    s.length_of_seek = 6;
    s.ato_necessario = excluir_or;
    s.contains_wildcard = true;
    Bytes b = StoredBytes(s);
    ASSERT_EQ(b.size(), 496u);
    EXPECT_EQ(U16At(b, 0), u'<');
    EXPECT_EQ(U16At(b, 324 + 2), u'/');
    EXPECT_EQ(U32At(b, 488), 6u);
    EXPECT_EQ(b[492], 3);
    EXPECT_EQ(b[493], 1);

    // Switch-on and switch-off characters at 0 and 4, colours from 8 with the background one at
    // 16, applies_to at 30 and the typeface bits at 32, 72 bytes in all.
    TExtraFontRec e{};
    e.basics.switch_on_at_char = 10;
    e.basics.switch_off_at_char = 14;
    e.basics.colour_rec.colours[tct_background] = 0x00FFFF00;
    e.applies_to = efc_sort2;
    e.highlight_typeface = {tf_italics};
    b = StoredBytes(e);
    ASSERT_EQ(b.size(), 72u);
    EXPECT_EQ(U32At(b, 0), 10u);
    EXPECT_EQ(U32At(b, 4), 14u);
    EXPECT_EQ(U32At(b, 8 + 8), 0x00FFFF00u);
    EXPECT_EQ(b[30], 5);
    EXPECT_EQ(b[32], 0x02);
}

TEST(FileResultDisplayRecords, ReadAndWrittenBackKeepsEveryByte) {
    ExpectEveryByteKept<TChosenFile_BaseStored>();
    ExpectEveryByteKept<TFileInfoExtraStatsRec>();
    ExpectEveryByteKept<TSearchStatsRec>();
    ExpectEveryByteKept<one_text_stats_rec_old_base>();
    ExpectEveryByteKept<TTimeLineDataStored>();
    ExpectEveryByteKept<TSelectTextFile_RecW>();
    ExpectEveryByteKept<TExtraFontRecOld>();
    ExpectEveryByteKept<TExtraFontRec>();
    ExpectEveryByteKept<TGrid_head32Stored>();
    ExpectEveryByteKept<TGeneralPlotSettings>();

    // Through the full records too, the slot of the list reference included.
    const Bytes stored = RandomBytes(64, 31);
    TChosenFile_BaseRec f;
    f.stored() = ReadStored<TChosenFile_BaseStored>(stored);
    (void)static_cast<bool>(f.encrypted);
    (void)f.KindOfFile.Contains(fc_Zip);
    EXPECT_EQ(StoredBytes(f.stored()), stored);

    const Bytes heading = RandomBytes(196, 32);
    TGrid_head32 h;
    h.stored() = ReadStored<TGrid_head32Stored>(heading);
    // Changing the heading string in memory leaves the stored block as it was read.
    h.heading = u"changed in memory";
    EXPECT_EQ(StoredBytes(h.stored()), heading);
}

// ClearGlobalOneTextStats zeroes all 60 bytes: five number, position and out_of counts of 32 bits
// each. CopyAChunkTextStats adds a chunk's counts to them, so copying one chunk twice doubles
// every count.
TEST(FileResultDisplayRecords, ChunkStatsAddUpInTheGlobalCounts) {
    TSearchStatsRec chunk;
    for (int i = 0; i < 5; ++i) {
        chunk.number[i] = 10 + i;
        chunk.position[i] = 100 + i;
        chunk.out_of[i] = 1000 + i;
    }
    // A nonzero value is set first, so the clear has something to remove.
    GlobalOneFilesStats.number[2] = 99;
    ClearGlobalOneTextStats();
    EXPECT_EQ(StoredBytes(GlobalOneFilesStats), Bytes(60, 0));

    CopyAChunkTextStats(chunk);
    CopyAChunkTextStats(chunk);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GlobalOneFilesStats.number[i], 2 * chunk.number[i]);
        EXPECT_EQ(GlobalOneFilesStats.position[i], 2 * chunk.position[i]);
        EXPECT_EQ(GlobalOneFilesStats.out_of[i], 2 * chunk.out_of[i]);
    }

    // A count past the 32-bit range wraps as the stored integer does.
    ClearGlobalOneTextStats();
    // INT32_MAX plus 1 is expected to wrap to INT32_MIN.
    GlobalOneFilesStats.number[word_stats] = INT32_MAX;
    TSearchStatsRec one;
    one.number[word_stats] = 1;
    CopyAChunkTextStats(one);
    EXPECT_EQ(GlobalOneFilesStats.number[word_stats], INT32_MIN);
    // Cleared again so that no other test sees these counts.
    ClearGlobalOneTextStats();
}

// The time word packs the hour in bits 11-15, the minute in 5-10 and halved seconds in 0-4. The
// date word packs years since 1980 in bits 9-15, the month in 5-8 and the day in 0-4. So 15 means
// 30 seconds, 43 means 2023, and the largest year field gives 2107.
TEST(FileResultDisplayRecords, FileSystemDateWords) {
    struct Case {
        uint16_t time, date;
        uint16_t y, mo, d, h, mi, s;
    };
    const Case cases[] = {
        {static_cast<uint16_t>(13 << 11 | 45 << 5 | 15), static_cast<uint16_t>(43 << 9 | 4 << 5 | 5), 2023, 4, 5, 13, 45, 30},
        {0, static_cast<uint16_t>(0 << 9 | 1 << 5 | 1), 1980, 1, 1, 0, 0, 0},
        {static_cast<uint16_t>(23 << 11 | 59 << 5 | 29), 0xFFFF & (127 << 9 | 12 << 5 | 31), 2107, 12, 31, 23, 59, 58},
        {0, static_cast<uint16_t>(20 << 9 | 2 << 5 | 29), 2000, 2, 29, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TDateTime expected = EncodeDate(c.y, c.mo, c.d) + EncodeTime(c.h, c.mi, c.s, 0);
        EXPECT_DOUBLE_EQ(LastModTimeAndDateToDateTime(c.time, c.date), expected) << c.y;
    }
    const uint16_t good_date = 43 << 9 | 4 << 5 | 5;
    struct Bad { uint16_t time, date; };
    const Bad bad[] = {
        {0, 0},                                      // month 0, day 0
        {0, static_cast<uint16_t>(43 << 9 | 2 << 5 | 30)},  // 30 February
        {static_cast<uint16_t>(24 << 11), good_date},       // hour 24
        {static_cast<uint16_t>(60 << 5), good_date},        // minute 60
        {30, good_date},                                    // 60 seconds
    };
    // A zero month or day, a day the month lacks, hour 24, minute 60, or a seconds field of 30 (60
    // seconds) is refused with EConvertError instead of rolling over.
    for (const Bad& c : bad) EXPECT_THROW(LastModTimeAndDateToDateTime(c.time, c.date), EConvertError);
}
