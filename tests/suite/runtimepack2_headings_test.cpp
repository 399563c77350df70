/*
 * Tests the fixed column-heading tables kept for each list type, the lookup of heading and hint
 * texts by number, the visible-header list, and the tool-image size conversions. ExpectedCount is
 * the single reference that both the official count array and the size of StandardHeadingTable are
 * checked against. Record checks then walk every column of every table, and further tests pin the
 * columns that callers reach by fixed index. The message-table test swaps the texts in force and
 * puts them back before ending. The image start-up test sets the globals to other values first, so
 * it shows that initialization overwrites them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/ResStrings.h"
#include "suite/runtimepack2/Base_headingsu.h"
#include "suite/runtimepack2/Tool_image_basics.h"

namespace cv {
namespace {

// The standard heading count each caller relies on, per list type.
int32_t ExpectedCount(list_type t) {
    // Six word-list-like types share the word list's 9 columns. Any type not named returns 0, so
    // such a type must also have an empty table and an official count of 0 for the first test to
    // pass.
    switch (t) {
        case lt_word_list:
        case lt_KWs_as_word_list:
        case lt_KWDB_as_word_list:
        case lt_associates_as_word_list:
        case lt_clumps_as_word_list:
        case lt_wordlist_index_list: return 9;
        case lt_keyword_list: return 13;
        case lt_KW_database_list: return 8;
        case lt_detailed_consistency_relations_list: return 8;
        case lt_detailed_consistency_list: return 6;
        case lt_collocate_list: return 15;
        case lt_dadezidance_list: return 16;
        case lt_KW_plot_list: return 7;
        case lt_dadezidance_plot_list: return 7;
        case lt_dadezidance_cluster_list: return 6;
        case lt_dadezidance_pattern_list: return 12;
        case lt_associate_list: return 6;
        case lt_filename_list: return 2;
        case lt_link_list: return 5;
        case lt_statistics_list: return 78;
        case lt_timeline_list: return 7;
        case lt_aligner_list: return 3;
        case lt_aligner_plaintext_list: return 2;
        case lt_kw_cluster_list: return 3;
        case lt_relationship_list: return 16;
        case lt_chargram_list: return 9;
        default: return 0;
    }
}

TEST(StandardHeadings, CountsPerListTypeAndTheirTables) {
    // Every list type from 0 up to kListTypeCount - 1 is checked, so adding a type means adding
    // its count here as well as in OfficialStandardNOfHeaders and its table.
    for (int i = 0; i < kListTypeCount; ++i) {
        const auto t = static_cast<list_type>(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(OfficialStandardNOfHeaders[t], ExpectedCount(t));
        EXPECT_EQ(static_cast<int32_t>(StandardHeadingTable(t).size()), ExpectedCount(t));
    }
    // These compare data pointers, not contents: these three list types must return the very same
    // array as the named table, not a copy of it.
    EXPECT_EQ(StandardHeadingTable(lt_wordlist_index_list).data(), CVBH_WORD_LIST.data());
    EXPECT_EQ(StandardHeadingTable(lt_aligner_plaintext_list).data(), CVBH_TEXT_LIST.data());
    EXPECT_EQ(StandardHeadingTable(lt_kw_cluster_list).data(), CVBH_KEYWORDS_CLUSTER_LIST.data());
}

TEST(StandardHeadings, EveryRecordIsWellFormed) {
    for (int i = 0; i < kListTypeCount; ++i) {
        const auto table = StandardHeadingTable(static_cast<list_type>(i));
        for (size_t c = 0; c < table.size(); ++c) {
            const TGrid_head32& h = table[c];
            SCOPED_TRACE(testing::Message() << "list type " << i << " column " << c);
            EXPECT_FALSE(h.heading.empty());
            EXPECT_FALSE(h.hint.empty());
            EXPECT_GT(h.pixel_width96, 0);
            // Decimals run from 0 to 6 and may be nonzero only in a numerical column.
            EXPECT_LE(h.decimals, 6);
            EXPECT_TRUE(h.decimals == 0 || h.numerical);
            EXPECT_TRUE(h.heading_visible);
            // The stored original column must equal the column's index, so a saved position can be
            // mapped back to the same table entry.
            EXPECT_EQ(h.original_column, static_cast<int16_t>(c));
            // The texts are those of the heading's number.
            EXPECT_GT(h.localization_number, 0);
            // Both comparisons are exclusions only; the test gives these two numbers no other
            // meaning.
            EXPECT_NE(h.localization_number, 505);  // numbers with a meaning in old stored lists
            EXPECT_NE(h.localization_number, 606);
            // The heading is the text for the localization number, and the hint is the text for
            // that number plus kHintNumberOffset, so both come from one numbering.
            EXPECT_EQ(h.heading, WideHStringFromN(h.localization_number));
            EXPECT_EQ(h.hint, WideHStringFromN(h.localization_number + kHintNumberOffset));
            // A numerical "%" column is a percentage column, as localising it makes it.
            EXPECT_EQ(bool(h.percent_data), h.numerical && h.heading == u"%");
            // Only set columns carry the set column's help context.
            EXPECT_EQ(h.HelpContext == 1950, h.localization_number == hn_Set);
            // Every standard column carries this same background value; the test checks only that
            // it matches.
            EXPECT_EQ(h.user_specified_background, 0x1FFFFFFF);
        }
        // An empty table is allowed; any non-empty one must start with the numerical "N" column.
        if (!table.empty()) {
            EXPECT_EQ(table[0].heading, u"N");
            EXPECT_TRUE(table[0].numerical);
        }
    }
}

TEST(StandardHeadings, ColumnsCallersAddressByPosition) {
    // Association columns 3 to 9 of a collocate list follow the measures' order.
    const THeadingNumber measures[] = {hn_Dice, hn_MI, hn_MI3, hn_Z, hn_LogLikelihood, hn_TScore,
                                       hn_LogRatio};
    // k runs from 0 to 6, covering indices 3 to 9, so inserting a column before these measures
    // would break callers that index them.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(CVBH_COLLOCATE_LIST[3 + k].localization_number, measures[k]) << k;
    // The per-position columns copy the last standard one: a count.
    EXPECT_TRUE(CVBH_COLLOCATE_LIST[14].numerical);
    // Index 2 of the collocate list and index 3 of the relationship list both hold "With", so the
    // two lists do not line up position for position.
    EXPECT_EQ(CVBH_COLLOCATE_LIST[2].heading, u"With");
    // Relationship lists already hold "With" and "Dice".
    EXPECT_EQ(CVBH_RELATIONSHIPS_LIST[3].heading, u"With");
    EXPECT_EQ(CVBH_RELATIONSHIPS_LIST[13].heading, u"Dice");
    // Set columns where the lists say.
    EXPECT_EQ(CVBH_WORD_LIST[8].HelpContext, 1950);
    EXPECT_EQ(CVBH_KEY_WORD_LIST[12].HelpContext, 1950);
    EXPECT_EQ(CVBH_DADEZIDANCE_LIST[2].HelpContext, 1950);
    EXPECT_EQ(CVBH_KEYWORDS_DATABASE[7].HelpContext, 1950);
    EXPECT_EQ(CVBH_DETAILED_CONSISTENCY_LIST[5].HelpContext, 1950);
    // Alignment is checked on a single column in each of these two lists.
    EXPECT_EQ(CVBH_DADEZIDANCE_LIST[1].alignment, conc_aligned);
    EXPECT_EQ(CVBH_DADEZIDANCE_PLOT_LIST[6].alignment, plotting_aligned);
    // Statistics: file name, 26 values, then words of 1 to 50 letters.
    EXPECT_FALSE(CVBH_STATISTICS_LIST[1].numerical);
    EXPECT_EQ(CVBH_STATISTICS_LIST[27].localization_number, hn_StopTypesRemoved);
    EXPECT_EQ(CVBH_STATISTICS_LIST[28].heading, u"1-letter words");
    EXPECT_EQ(CVBH_STATISTICS_LIST[77].heading, u"50-letter words");
    EXPECT_EQ(CVBH_STATISTICS_LIST[77].hint, u"number of words of 50 letters");
}

TEST(StandardHeadings, HeadingAndHintTextsByNumber) {
    struct Case {
        int32_t n;
        std::u16string text;
    };
    // In-range numbers return their text; zero, negatives, the int32 extremes, numbers just past
    // the named range or just outside the letters range, and those same misses shifted by the hint
    // offset all return an empty string.
    const Case cases[] = {
        {hn_N, u"N"},
        {hn_N + kHintNumberOffset, u"row number"},
        {hn_Set, u"Set"},
        {hn_Freq + kHintNumberOffset, u"frequency"},
        {hn_Letters1, u"1-letter words"},
        {hn_Letters1 + 9 + kHintNumberOffset, u"number of words of 10 letters"},
        {0, u""},
        {-1, u""},
        {INT32_MIN, u""},
        {INT32_MAX, u""},
        {hn_LastNamed + 1, u""},
        {hn_Letters1 - 1, u""},
        {hn_Letters50 + 1, u""},
        {kHintNumberOffset, u""},
        {kHintNumberOffset - 1, u""},
        {hn_Letters50 + 1 + kHintNumberOffset, u""},
    };
    for (const Case& c : cases) EXPECT_EQ(WideHStringFromN(c.n), c.text) << c.n;
}

// WideHStringFromN must read the message table in force at the time of the call: after the N entry
// is replaced it returns the new text, and after RestoreResStrings it returns "N" again.
TEST(StandardHeadings, TextsFollowTheMessageTableInForce) {
    const size_t count = ResStringCount(GeneralRuntime1Const::kModule);
    std::vector<std::u16string> texts;
    // Every string is copied first, so the replacement table differs from the original in the CVN
    // entry alone.
    for (uint16_t i = 0; i < count; ++i)
        texts.push_back(LoadResString({GeneralRuntime1Const::kModule, i}));
    texts[GeneralRuntime1Const::CVN.id] = u"Nº";
    ASSERT_TRUE(ReplaceResStrings(GeneralRuntime1Const::kModule, texts));
    EXPECT_EQ(WideHStringFromN(hn_N), u"Nº");
    RestoreResStrings(GeneralRuntime1Const::kModule);
    EXPECT_EQ(WideHStringFromN(hn_N), u"N");
}

// AddOne appends in call order. Text and Info at an index outside 0 to Count() - 1 give an empty
// string and a zeroed info record instead of failing.
TEST(VisibleHeaderInfoList, KeepsEntriesInOrderAndAnswersZeroOutside) {
    TVisibleHeaderInfoList list;
    list.AddOne(u"word", {false, false, 1});
    list.AddOne(u"freq.", {true, false, 2});
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Text(1), u"freq.");
    EXPECT_TRUE(list.Info(1).numerical);
    EXPECT_EQ(list.Info(1).original_column, 2);
    EXPECT_EQ(list.Text(2), u"");
    EXPECT_EQ(list.Info(-1).original_column, 0);
    EXPECT_FALSE(list.Info(-1).numerical);
}

TEST(ToolImages, DimensionsAndHeightsConvertBothWays) {
    for (int d = 0; d < kImageDimensionCount; ++d) {
        // Each dimension survives a round trip through its pixel height, and the size table rises
        // strictly, so every height maps back to exactly one dimension.
        EXPECT_EQ(IntegerToImageDimension(ImageDimensionToInteger(d)), d);
        if (d > 0) {
            EXPECT_GT(ImageDimensionSizes[d], ImageDimensionSizes[d - 1]);
        }
    }
    struct Case {
        int32_t height, dimension;
    };
    // Heights up to 19, including negatives, give dimension 0; 20 gives 1, 31 gives 2 and 32 gives
    // 3; 128 and anything above it give 8.
    const Case cases[] = {{-5, 0}, {0, 0}, {15, 0}, {16, 0}, {19, 0}, {20, 1},
                          {31, 2}, {32, 3}, {127, 7}, {128, 8}, {100000, 8}};
    for (const Case& c : cases) EXPECT_EQ(IntegerToImageDimension(c.height), c.dimension) << c.height;
    // Dimensions outside the table, such as -1 and 9, give the height of dimension 1.
    EXPECT_EQ(ImageDimensionToInteger(-1), ImageDimensionToInteger(1));
    EXPECT_EQ(ImageDimensionToInteger(9), ImageDimensionToInteger(1));
    // At height 32 the main image number comes back unchanged, and -1 stays -1.
    EXPECT_EQ(ImageListMainNum(12, 32), 12);
    EXPECT_EQ(ImageListMainNum(-1, 32), -1);
}

TEST(ToolImages, StartUpValues) {
    // Values that differ from the start-up ones are set first, so the expectations prove that
    // initialization resets all three globals.
    GlobalMonitorFontScale = 2.0f;
    GlobalImageHeight = 48;
    GlobalImageDimension = 5;
    Tool_image_basics_initialization();
    EXPECT_EQ(GlobalMonitorFontScale, 1.0f);
    EXPECT_EQ(GlobalImageHeight, ImageDimensionToInteger(1));
    EXPECT_EQ(GlobalImageDimension, 1);
}

}  // namespace
}  // namespace cv
