// Patterns of a dadezidance: the words at L5 .. R5 ranked by frequency into
// rows, with minimum frequencies 1 and 2, the R5 column's value and the first
// computed column, the mirrored word columns of a right-to-left locale, and
// the cells with frequencies shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dadezidance/kwicker_patterns.h"
#include "tests/dadezidance/kwicker_holder_fixture.h"
#include "tests/dadezidance/kwicker_test_list.h"

namespace cv {
namespace {

class Patterns : public testing_support::KwickerHolder {
protected:
    void SetUp() override {
        KwickerHolder::SetUp();
        h = NewKwicker();
    }
    // A line whose search word starts at character midpoint; a closing "."
    // keeps the last word inside the line.
    void Line(const std::u16string& text, int16_t midpoint) {
        h->fDadezidanceList->Add(kwtest::MakeLine(*h->fDadezidanceList, text + u" .", midpoint));
    }
    bool Compute(uint16_t min_freq, bool case_sensitive = false) {
        h->fSettings.min_coll_freq = min_freq;
        h->fSettings.min_coll_len = 0;
        h->fSettings.collocates_case_sensitive = case_sensitive;
        return h->ComputePatterns();
    }
    // Word column c (0 for L5) of row r, as the entry gives it.
    std::u16string Word(int32_t r, int32_t c) const {
        return h->fPatternsList->Entry(r)->GetAWordAsString(r, c, true);
    }
    void ThreeLines() {
        Line(u"a node b", 2);
        Line(u"c node b", 2);
        Line(u"a node d", 2);
    }
    std::unique_ptr<T_WholeKwickerHolder> h;
};

constexpr int32_t kL1 = 4, kCentre = 5, kR1 = 6;

TEST_F(Patterns, RowsHoldTheWordsOfEachRankAtEveryPosition) {
    ThreeLines();
    EXPECT_TRUE(Compute(1));
    TPatternsList& list = *h->fPatternsList;
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Word(0, kL1), u"A");
    EXPECT_EQ(Word(0, kCentre), u"NODE");
    EXPECT_EQ(Word(0, kR1), u"B");
    EXPECT_EQ(Word(1, kL1), u"C");
    EXPECT_EQ(Word(1, kCentre), u"");
    EXPECT_EQ(Word(1, kR1), u"D");
    EXPECT_EQ(Word(0, 0), u"");
    // Column c + 1 gives the frequency of word column c.
    EXPECT_EQ(list.NumericalData(kL1 + 1, 0), 2.0f);
    EXPECT_EQ(list.NumericalData(kCentre + 1, 0), 3.0f);
    EXPECT_EQ(list.NumericalData(kR1 + 1, 1), 1.0f);
    EXPECT_EQ(list.NumericalData(kCentre + 1, 1), 0.0f);
    EXPECT_EQ(list.NumericalData(0, 1), 2.0f);
    EXPECT_TRUE(h->work_done.Patterns_computed);

    EXPECT_TRUE(Compute(2));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(Word(0, kL1), u"A");
    EXPECT_EQ(Word(0, kCentre), u"NODE");
    EXPECT_EQ(Word(0, kR1), u"B");

    EXPECT_TRUE(Compute(1, true));
    EXPECT_EQ(Word(0, kCentre), u"node");
}

TEST_F(Patterns, ColumnElevenGivesR5AndComputedColumnsStartAtTwelve) {
    for (int k = 0; k < 3; ++k) Line(u"l5 l4 l3 l2 l1 node r1 r2 r3 r4 r5", 15);
    EXPECT_TRUE(Compute(1));
    TPatternsList& list = *h->fPatternsList;
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(Word(0, 0), u"L5");
    EXPECT_EQ(Word(0, 10), u"R5");
    EXPECT_EQ(list.NumericalData(1, 0), 3.0f);
    EXPECT_EQ(list.NumericalData(11, 0), 3.0f);
    EXPECT_EQ(list.NumericalData(TPatternsList::kFirstComputedColumn, 0), 1.0f) << "no formula";

    // A right-to-left locale reads the word columns from R5.
    list.SetLCID(0x0401);
    EXPECT_EQ(Word(0, 0), u"R5");
    EXPECT_EQ(Word(0, 10), u"L5");
    EXPECT_EQ(Word(0, 11), u"");
}

TEST_F(Patterns, CellsWithFrequenciesShowTheEmptyRankAsBelowTheMinimum) {
    ThreeLines();
    EXPECT_TRUE(Compute(1));
    TPatternsList& list = *h->fPatternsList;
    struct Case {
        bool frequencies;
        int32_t grid_row;
        int32_t col;
        std::u16string text;
    };
    for (const Case& c : {Case{false, 1, kL1 + 1, u"A"}, Case{true, 1, kL1 + 1, u"A (2)"},
                          Case{true, 2, kCentre + 1, u"below collocate minimum frequency"},
                          Case{false, 2, kCentre + 1, u""}, Case{true, 2, kR1 + 1, u"D (1)"}}) {
        list.GetDataForStatusbar = c.frequencies;
        drawgrid_data_rec cell;
        int32_t row = c.grid_row;
        list.DrawgridDataRec(c.col, row, cell, grid_patterns);
        ASSERT_TRUE(cell.DataOK);
        EXPECT_EQ(cell.data_type, ddt_string);
        EXPECT_EQ(cell.base_str, c.text) << c.frequencies << " " << c.grid_row << " " << c.col;
    }
}

TEST_F(Patterns, AnEmptyDadezidanceChangesNothing) {
    EXPECT_FALSE(Compute(1));
    EXPECT_EQ(h->fPatternsList->Count(), 0);
    EXPECT_FALSE(h->work_done.Patterns_computed);
}

}  // namespace
}  // namespace cv
