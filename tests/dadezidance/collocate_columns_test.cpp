// The collocate list's cells (percentages, lemma values, column 2), grid
// cells, word-cloud data and sort keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dadezidance/kwicker_base_holder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Prompts.h"
#include "tests/dadezidance/collocate_support.h"

namespace cv {
namespace {

using testing_support::CollocateHolder;
using testing_support::CollocRow;
using CL = TCollocateList;

// Collects the main word of each row in list order, so tests can compare sort results.
std::vector<std::u16string> Words(TCollocateList& list) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Entry(i)->MainWordOnly(true));
    return out;
}

// The grid cell of a list row (grid row = list row + 1).
drawgrid_data_rec Cell(TCollocateList& list, int32_t col, int32_t list_row) {
    // Grid row 0 holds the headings, so list row 0 is drawn as grid row 1.
    drawgrid_data_rec rec;
    int32_t row = list_row + 1;
    list.DrawgridDataRec(col, row, rec, grid_collocates);
    return rec;
}

TEST_F(CollocateHolder, CountsShowAsSharesOfLinesAndTextsAndLemmaValuesStayRaw) {
    // With 200 lines, a total of 50 shows as 25%, left 20 as 10%, right 30 as 15%, L2 10 as 5% and
    // R1 20 as 10%.
    auto h = HolderWithLines(200);
    TCollocateList& list = *h->fCollocateList;
    TCollocateEntryRec32 r = CollocRow(50, 20, 30, 1, {10, 10, 0, 20, 10});
    r.lemma_data.lemma_total = 70;
    r.lemma_data.lemma_freqs = {1, 2, 3, 4, 5};
    r.lemma_data.lemma_most_frequent = 5;
    r.further_data.association_values[MI_Dice] = 0.5f;
    list.AddCollocate(r, u"SAT");
    ASSERT_EQ(list.PositionColumnCount(), 5);

    struct Case {
        int32_t col;
        float share, raw;
        bool most_frequent;
    };
    const Case cases[] = {
        {CL::kTotalColumn, 25, 50, false},       {CL::kTotalLeftColumn, 10, 20, false},
        {CL::kTotalRightColumn, 15, 30, false},  {CL::kTextsColumn, 100, 1, false},  // 1 of 1 text with hits
        {CL::kFirstPositionColumn, 5, 10, false}, {CL::kFirstPositionColumn + 3, 10, 20, true},
    };
    // Each NumericalData call also records whether it showed a percentage and whether the cell is
    // the row's largest position. R1, at 20, is the only such cell here.
    for (const bool percent : {true, false}) {
        h->fSettings.show_percents_not_raw_numbers = TStoredBoolean(percent);
        for (const Case& c : cases) {
            EXPECT_FLOAT_EQ(list.NumericalData(c.col, 0), percent ? c.share : c.raw) << c.col;
            EXPECT_EQ(list.CollocateSettings.setting_of_showing_percentage, percent) << c.col;
            EXPECT_EQ(list.CollocateSettings.current_most_frequent, c.most_frequent) << c.col;
        }
    }
    h->fSettings.show_percents_not_raw_numbers = TStoredBoolean(true);
    // Lemma values stay raw (70) even when percentages are on, and showing them clears the
    // percentage flag.
    EXPECT_FLOAT_EQ(list.LemmaFrequencies(CL::kTotalColumn, 0), 70);
    EXPECT_FALSE(list.CollocateSettings.setting_of_showing_percentage);
    // Position 4 holds 5, which equals lemma_most_frequent, so the cell is flagged as most
    // frequent.
    EXPECT_FLOAT_EQ(list.LemmaFrequencies(CL::kFirstPositionColumn + 4, 0), 5);
    EXPECT_TRUE(list.CollocateSettings.current_most_frequent);

    // The other columns: N, the association value, 1 for text columns.
    EXPECT_FLOAT_EQ(list.NumericalData(0, 0), 1);
    EXPECT_FLOAT_EQ(list.NumericalData(CL::kFirstAssociationColumn, 0), 0.5f);
    for (const int32_t col : {CL::kWordColumn, CL::kNodeColumn, CL::kSetColumn})
        EXPECT_FLOAT_EQ(list.NumericalData(col, 0), 1) << col;
    // Asking for a row past the end throws an assertion failure instead of returning a value.
    EXPECT_THROW(list.NumericalData(CL::kTotalColumn, 1), EAssertionFailed);
}

TEST_F(CollocateHolder, PositionsBeyondTheRowsFrequenciesGiveItsLemmaFrequenciesThenOne) {
    auto h = HolderWithLines(4);
    TCollocateList& list = *h->fCollocateList;
    // The row has two position frequencies and its lemma three. Columns past the row's own
    // positions fall back to the lemma frequencies, and past those to 1.
    TCollocateEntryRec32 r = CollocRow(3, 1, 2, 1, {1, 2});
    r.lemma_data.lemma_freqs = {5, 6, 7};
    list.AddCollocate(r, u"SAT");
    EXPECT_FLOAT_EQ(list.NumericalData(CL::kFirstPositionColumn + 1, 0), 2);
    EXPECT_FLOAT_EQ(list.NumericalData(CL::kFirstPositionColumn + 2, 0), 7);
    EXPECT_FLOAT_EQ(list.NumericalData(CL::kFirstPositionColumn + 3, 0), 1);
    // The flag changes what ColToSpan returns for the same column.
    EXPECT_EQ(list.ColToSpan(CL::kFirstPositionColumn + 1, 0, true), 49);
    EXPECT_EQ(list.ColToSpan(CL::kFirstPositionColumn + 2, 0, true), 102);
    EXPECT_EQ(list.ColToSpan(CL::kFirstPositionColumn + 1, 0, false), 102);
}

TEST_F(CollocateHolder, GridCellsOfJoinedRowsShowLemmaValuesAndOthersTheirShares) {
    auto h = HolderWithLines(200);
    TCollocateList& list = *h->fCollocateList;
    list.AddCollocate(CollocRow(50, 20, 30, 1, {10, 10, 0, 20, 10}), u"GO");
    list.AddCollocate(CollocRow(30, 10, 20, 1, {5, 5, 0, 10, 10}), u"WENT");
    list.AddCollocate(CollocRow(40, 20, 20, 1, {10, 10, 0, 10, 10}), u"SAT");
    // WENT is joined under GO.
    ASSERT_TRUE(list.Join(0, 1, false));
    list.DoPostJoinOrUnjoiningOperation();
    h->fSettings.show_percents_not_raw_numbers = TStoredBoolean(true);

    drawgrid_data_rec joined = Cell(list, CL::kTotalColumn, 0);
    EXPECT_TRUE(joined.hasjoined);
    // The joined cell shows the raw lemma total 50 + 30 = 80, not a percentage.
    EXPECT_FLOAT_EQ(joined.n, 80);
    EXPECT_FALSE(joined.ShowAsPercent);
    // At R1 the joined cell shows 20 + 10 = 30.
    EXPECT_FLOAT_EQ(Cell(list, CL::kFirstPositionColumn + 3, 0).n, 30);

    drawgrid_data_rec plain = Cell(list, CL::kTotalColumn, 2);
    EXPECT_FALSE(plain.hasjoined);
    // SAT's total of 40 out of 200 lines shows as 20%.
    EXPECT_FLOAT_EQ(plain.n, 20);
    EXPECT_TRUE(plain.ShowAsPercent);
    EXPECT_EQ(Cell(list, CL::kWordColumn, 2).base_str, u"SAT");
}

TEST_F(CollocateHolder, ColumnTwoShowsTheNodeOrTheSearchWordsOrNothing) {
    auto h = HolderWithLines(2);
    TIntegerDynArray added;
    // The search words are then CAT and Dog, and they are shown in lower case.
    h->fSWs->AddedSearchWords(u"Dog", added);
    TCollocateList& list = *h->fCollocateList;
    list.AddCollocate(CollocRow(1, 1, 0, 1, {1}, u"CATS", 0), u"A");
    list.AddCollocate(CollocRow(1, 1, 0, 1, {1}, u"CAT", kCollocMergedSearchWords), u"B");
    list.AddCollocate(CollocRow(1, 1, 0, 1, {1}, u"CAT", kCollocLemmaAtCentre), u"C");
    TCollocateEntryRec32 lemmatised = CollocRow(1, 1, 0, 1, {1}, u"CAT", 0);
    lemmatised.further_data.is_lemmatised_collocate = TStoredBoolean(true);
    list.AddCollocate(lemmatised, u"D");

    // A plain node is shown lower-cased. Merged search words and a lemmatised collocate list the
    // search words in brackets. A lemma-at-centre row shows nothing.
    const std::u16string expected[] = {u"cats", u"(cat/dog)", u"", u"(cat/dog)"};
    for (int32_t row = 0; row < 4; ++row) {
        const drawgrid_data_rec rec = Cell(list, CL::kNodeColumn, row);
        EXPECT_EQ(rec.data_type, ddt_string);
        EXPECT_EQ(rec.base_str, expected[row]) << row;
    }
    // A lemmatised collocate's word cell is marked as joined.
    EXPECT_TRUE(Cell(list, CL::kWordColumn, 3).hasjoined);
    EXPECT_FALSE(Cell(list, CL::kWordColumn, 0).hasjoined);
}

TEST_F(CollocateHolder, WordCloudWalksEveryRowThenGivesAnEmptyDatum) {
    auto h = HolderWithLines(2);
    TCollocateList& list = *h->fCollocateList;
    const char16_t* words[] = {u"A", u"B", u"C"};
    for (int32_t i = 0; i < 3; ++i) {
        // The rows have totals 10, 20 and 30. Dice values are 0.126, 1.126 and 2.126, and every
        // row has an MI3 of 2.5.
        TCollocateEntryRec32 r = CollocRow(10 * (i + 1), i + 1, 2 * i, 1, {1});
        r.further_data.association_values[MI_Dice] = 0.126f + static_cast<float>(i);
        r.further_data.association_values[MI_MI3] = 2.5f;
        list.AddCollocate(r, words[i]);
    }
    EXPECT_FALSE(list.CloudDataNeedsSorting());
    for (int32_t i = 0; i < 3; ++i) {
        const TWordCloudDatum d = list.GetNextCloudDatum();
        EXPECT_EQ(d.word, words[i]);
        EXPECT_EQ(d.value, 10 * (i + 1));
        EXPECT_EQ(d.number, i + 1);
    }
    // After the last row, the datum has an empty word and zero value and number.
    const TWordCloudDatum end = list.GetNextCloudDatum();
    EXPECT_TRUE(end.word.empty());
    EXPECT_EQ(end.value, 0);
    EXPECT_EQ(end.number, 0);

    // Weights of other columns: Dice x 100, the other measures x 40, counts as they are.
    struct Case {
        int32_t column, value;
    };
    // For row A: Dice 0.126 * 100 = 12.6 gives 13, MI3 2.5 * 40 = 100, left total 1, right total 0
    // and texts 1.
    for (const Case c : {Case{CL::kFirstAssociationColumn, 13}, Case{CL::kFirstAssociationColumn + MI_MI3, 100},
                         Case{CL::kTotalLeftColumn, 1}, Case{CL::kTotalRightColumn, 0}, Case{CL::kTextsColumn, 1}}) {
        list.cloudData.frequency_column = c.column;
        // Resets the cursor so each case reads row A again.
        list.cloudData.nextWordCloudNum = 0;
        EXPECT_TRUE(list.CloudDataNeedsSorting());
        EXPECT_EQ(list.GetNextCloudDatum().value, c.value) << c.column;
    }
}

TEST_F(CollocateHolder, ColumnsGiveTheirSortKeys) {
    auto h = HolderWithLines(2);
    TCollocateList& list = *h->fCollocateList;
    struct Case {
        Talphabetical_sort alphabetical;
        int32_t column, key;
    };
    // The word column's key follows AlphabeticalSort; prefix sorting falls back to the plain word
    // key.
    const Case cases[] = {
        {sort_alphabetically, CL::kWordColumn, CL::colloc_sort_word},
        {sort_case_sensitively, CL::kWordColumn, CL::colloc_sort_capital},
        {sort_reverse_word, CL::kWordColumn, CL::colloc_sort_reversed},
        {sort_word_length, CL::kWordColumn, CL::colloc_sort_word_length},
        {sort_on_prefix, CL::kWordColumn, CL::colloc_sort_word},
        {sort_alphabetically, CL::kNodeColumn, CL::colloc_sort_node},
        {sort_alphabetically, CL::kSetColumn, CL::colloc_sort_set},
        {sort_alphabetically, CL::kTextsColumn, CL::colloc_sort_texts},
        {sort_alphabetically, CL::kTotalColumn, CL::colloc_sort_total},
        {sort_alphabetically, CL::kTotalLeftColumn, CL::colloc_sort_total_left},
        {sort_alphabetically, CL::kTotalRightColumn, CL::colloc_sort_total_right},
        {sort_alphabetically, CL::kFirstPositionColumn + 3, CL::colloc_sort_position},
    };
    for (const Case& c : cases) {
        list.AlphabeticalSort = c.alphabetical;
        EXPECT_EQ(list.HeaderColumnToSortNeeded(main_sort, c.column), c.key) << c.column;
    }
    // The last case, position column + 3, leaves 3 as the current position number.
    EXPECT_EQ(list.CollocateSettings.Current_CollocFreqnum, 3);

    // The association columns only once values exist; before, a message.
    TRecordingPrompts prompts;
    // Before any values are computed, an association column gives -1 and one message. Once
    // computed, it gives its own column number and no further message.
    EXPECT_EQ(list.HeaderColumnToSortNeeded(main_sort, CL::kFirstAssociationColumn + 2), -1);
    EXPECT_EQ(prompts.shown.size(), 1u);
    list.CollocateSettings.saved_relationships_computed = true;
    EXPECT_EQ(list.HeaderColumnToSortNeeded(main_sort, CL::kFirstAssociationColumn + 2),
              CL::kFirstAssociationColumn + 2);
    EXPECT_EQ(prompts.shown.size(), 1u);
}

TEST_F(CollocateHolder, KeysSortOnTheirValuesAndLemmaTotalsWhenRowsAreJoined) {
    auto h = HolderWithLines(2);
    TCollocateList& list = *h->fCollocateList;
    // Totals are GO 5, SAT 9, WENT 3 and ONSET 7. Left totals are 1, 9, 0 and 3, and WENT has the
    // most texts (3).
    list.AddCollocate(CollocRow(5, 1, 4, 2, {0, 1, 0, 4, 0}), u"GO");
    list.AddCollocate(CollocRow(9, 9, 0, 1, {5, 4, 0, 0, 0}), u"SAT");
    list.AddCollocate(CollocRow(3, 0, 3, 3, {0, 0, 0, 3, 0}), u"WENT");
    list.AddCollocate(CollocRow(7, 3, 4, 1, {1, 2, 0, 2, 2}), u"ONSET");
    list.Entry(0)->data.further_data.association_values[MI_MI3] = 3;
    list.Entry(1)->data.further_data.association_values[MI_MI3] = -1;
    list.Entry(2)->data.further_data.association_values[MI_MI3] = 2;
    list.Entry(3)->data.further_data.association_values[MI_MI3] = 0.5f;
    auto sorted = [&](int16_t key) {
        list.Set1Sort(main_sort, key);
        // Each sort runs over the whole list, rows 0 to Count - 1.
        list.DoASort(-1, 0, list.Count() - 1, false);
        return Words(list);
    };
    using W = std::vector<std::u16string>;
    EXPECT_EQ(sorted(CL::colloc_sort_total), (W{u"WENT", u"GO", u"ONSET", u"SAT"}));
    EXPECT_EQ(sorted(CL::colloc_sort_texts)[3], u"WENT");
    EXPECT_EQ(sorted(CL::colloc_sort_total_left), (W{u"WENT", u"GO", u"ONSET", u"SAT"}));
    // The MI3 key orders SAT -1, ONSET 0.5, WENT 2, GO 3.
    EXPECT_EQ(sorted(static_cast<int16_t>(CL::colloc_sort_first_association + int{MI_MI3})), (W{u"SAT", u"ONSET", u"WENT", u"GO"}));
    EXPECT_EQ(sorted(CL::colloc_sort_word), (W{u"GO", u"ONSET", u"SAT", u"WENT"}));
    EXPECT_EQ(sorted(CL::colloc_sort_word_length), (W{u"GO", u"SAT", u"WENT", u"ONSET"}));

    // Column 0 compares nothing: every row equals every other.
    list.Set1Sort(main_sort, static_cast<int16_t>(list.HeaderColumnToSortNeeded(main_sort, 0)));
    for (int32_t i = 0; i < list.Count(); ++i)
        for (int32_t j = 0; j < list.Count(); ++j) EXPECT_EQ(list.CompareKeyValues(list.Entry(i), list.Entry(j)), 0);
    // Position L1 (column 16).
    list.HeaderColumnToSortNeeded(main_sort, CL::kFirstPositionColumn + 1);
    // L1 counts are WENT 0, GO 1, ONSET 2 and SAT 4.
    EXPECT_EQ(sorted(CL::colloc_sort_position), (W{u"WENT", u"GO", u"ONSET", u"SAT"}));

    // GO with WENT joined under it: 8 against ON's 7.
    ASSERT_EQ(sorted(CL::colloc_sort_word), (W{u"GO", u"ONSET", u"SAT", u"WENT"}));
    // After the word sort, GO is row 0 and WENT row 3. Joining them makes GO's total 5 + 3 = 8,
    // while WENT keeps its own 3.
    ASSERT_TRUE(list.Join(0, 3, false));
    list.DoPostJoinOrUnjoiningOperation();
    ASSERT_TRUE(static_cast<bool>(h->fSettings.there_are_lemmatised_collocs));
    EXPECT_EQ(sorted(CL::colloc_sort_total), (W{u"WENT", u"ONSET", u"GO", u"SAT"}));
}

TEST_F(CollocateHolder, EqualTotalsGoToTheWordsAscending) {
    auto h = HolderWithLines(20);
    TCollocateList& list = *h->fCollocateList;
    for (const auto& [word, total] : std::vector<std::pair<const char16_t*, int32_t>>{
             {u"WILL", 3}, {u"THAT", 6}, {u"JURY", 9}, {u"WHAT", 3}, {u"THIS", 3}, {u"BRANNON", 6},
             {u"DEPARTMENT", 3}, {u"STATE", 3}})
        list.AddCollocate(CollocRow(total, total, 0, 1, {total}), word);
    // A descending total with ties broken by ascending word gives JURY 9, then BRANNON and THAT
    // with 6, then the five words with 3 in alphabetical order.
    list.Set1Sort(main_sort, CL::colloc_sort_total);
    list.SetSortLevelAscending(main_sort, false);
    list.DoASort(-1, 0, list.Count() - 1, false);
    EXPECT_EQ(Words(list), (std::vector<std::u16string>{u"JURY", u"BRANNON", u"THAT", u"DEPARTMENT", u"STATE", u"THIS",
                                                        u"WHAT", u"WILL"}));
}

TEST_F(CollocateHolder, CustomOrderAndReversedWordsSortTheWords) {
    auto h = HolderWithLines(2);
    TCollocateList& list = *h->fCollocateList;
    for (const char16_t* w : {u"AB", u"BA", u"CA"}) list.AddCollocate(CollocRow(1, 1, 0, 1, {1}), w);
    list.SetCustomSorting(u"C,B,A");
    list.Set1Sort(main_sort, CL::colloc_sort_word);
    list.DoASort(-1, 0, 2, false);
    EXPECT_EQ(list.CVSortSettings.true_column_sort_nums[main_sort], CL::colloc_sort_custom);
    EXPECT_EQ(Words(list), (std::vector<std::u16string>{u"CA", u"BA", u"AB"}));

    // The custom order is cleared, or it would take over again from the reversed key.
    list.CustomSortStringList.reset();
    list.Set1Sort(main_sort, CL::colloc_sort_reversed);
    list.DoASort(-1, 0, 2, false);
    // Reversed: "BA", "AC", "AB"; the comparer (8-bit lists) agrees with the keys.
    EXPECT_EQ(Words(list), (std::vector<std::u16string>{u"BA", u"CA", u"AB"}));
    // CompareReversed must give the same order as the sort: BA before CA before AB.
    EXPECT_LT(list.CompareReversed(list.Entry(0), list.Entry(1)), 0);
    EXPECT_LT(list.CompareReversed(list.Entry(1), list.Entry(2)), 0);
    EXPECT_GT(list.CompareReversed(list.Entry(2), list.Entry(0)), 0);
}

TEST_F(CollocateHolder, DefaultSortIsByWordAscendingAndFindsWordsByPosition) {
    auto h = HolderWithLines(2);
    TCollocateList& list = *h->fCollocateList;
    for (const char16_t* w : {u"ON", u"GO", u"SAT"}) list.AddCollocate(CollocRow(1, 1, 0, 1, {1}), w);
    // Sets the main key to word, ascending; CompleteResort then applies it over rows 0 to 2.
    list.SetSortSettingsToDefault(true);
    EXPECT_EQ(list.CVSortSettings.true_column_sort_nums[main_sort], CL::colloc_sort_word);
    EXPECT_TRUE(list.CVSortSettings.ascending_orders[main_sort]);
    list.CompleteResort(list.LCID(), 0, 2);
    EXPECT_EQ(Words(list), (std::vector<std::u16string>{u"GO", u"ON", u"SAT"}));
    // The prefix "sa" finds SAT at sorted position 2.
    EXPECT_EQ(list.Find_PosWordStr(u"sa", false, true, false, false, 0), 2);
}

}  // namespace
}  // namespace cv
