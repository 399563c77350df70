// Cell text of the results grid: display records formatted for their rows,
// column-totals records and their labels, and page header and footer texts.
#include <gtest/gtest.h>

#include <string>

#include "grid/CellText.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "runtime/records/list_types.h"
#include "suite/runtimepack2/Printutilities.h"

namespace cv {
namespace {

class CellText : public testing::Test {
protected:
    void SetUp() override {
        saved_ = UserDefaultFormatSettings;
        UserDefaultFormatSettings = FormatSettings();
        UserDefaultFormatSettings.DecimalSeparator = u'.';
        UserDefaultFormatSettings.ThousandSeparator = u',';
        FillListTypeNames();
    }
    void TearDown() override { UserDefaultFormatSettings = saved_; }

    static std::u16string Shown(drawgrid_data_rec rec, int32_t row) {
        FormatCellRecord(rec, row, 1, true);
        return CellDisplayText(rec);
    }

private:
    TFormatSettings saved_;
};

struct Cell {
    drawgrid_data_types type = ddt_string;
    std::u16string text;
    float n = 0;
    float minimum = 0;
    uint8_t decimals = 0;
    bool percent = false;
    bool case_change = false;
    double date = 0;
};

drawgrid_data_rec Record(const Cell& c) {
    drawgrid_data_rec rec;
    rec.data_type = c.type;
    rec.base_str = c.text;
    rec.n = c.n;
    rec.ShowAsPercent = c.percent;
    rec.textual_date = c.date;
    rec.GridHeading.minimum = c.minimum;
    rec.GridHeading.decimals = c.decimals;
    rec.GridHeading.allow_case_change = c.case_change;
    rec.GridHeading.output_case = upper_case_output;
    rec.GridHeading.timeline_basis = tlpb_months;
    return rec;
}

TEST_F(CellText, RecordsAsDisplayed) {
    const double march = YearMonthDayToJulianAddingConst({2020, 3, 15});
    struct Case {
        const char* what;
        Cell cell;
        int32_t row;
        std::u16string shown;
    };
    const Case cases[] = {
        {"a value equal to the minimum is shown", {ddt_integer, u"", 5, 5}, 3, u"5"},
        {"one just below it is not", {ddt_single, u"old", 4.99f, 5}, 3, u""},
        {"a percentage with two decimals", {ddt_single, u"", 12.5f, 0, 2, true}, 3, u"12.50%"},
        {"thousands are separated", {ddt_single, u"", 1234567, 0, 0}, 3, u"1,234,567"},
        {"a data row changes case", {ddt_string, u"Hello", 0, 0, 0, false, true}, 1, u"HELLO"},
        {"the heading row keeps its case", {ddt_string, u"Hello", 0, 0, 0, false, true}, 0, u"Hello"},
        {"a totals row keeps its case", {ddt_string, u"Hello", 0, 0, 0, false, true}, -2, u"Hello"},
        {"no case change allowed", {ddt_string, u"Hello", 0, 0, 0, false, false}, 4, u"Hello"},
        {"a zero date", {ddt_julian_date, u"", 0, 0, 0, false, false, 0}, 2, u"??"},
        {"a date in its column's basis", {ddt_julian_date, u"", 0, 0, 0, false, false, march}, 2, u"2020/Mar"},
        {"a plot is left as it is", {ddt_plot, u"plot", 7}, 2, u"plot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UTF8Encode(Shown(Record(c.cell), c.row)), UTF8Encode(c.shown));
    }
}

TEST_F(CellText, DatesBecomeStringsAndPlotsCentreOnlyInTheHeadingRow) {
    drawgrid_data_rec rec = Record(Cell{ddt_julian_date, u""});
    FormatCellRecord(rec, 2, 1, true);
    EXPECT_EQ(rec.data_type, ddt_string);
    for (TCVAlignment a : {plotting_aligned, conc_aligned}) {
        drawgrid_data_rec heading = Record({ddt_string, u"Plot"});
        heading.GridHeading.alignment = a;
        drawgrid_data_rec data = heading;
        FormatCellRecord(heading, 0, 1, true);
        FormatCellRecord(data, 1, 1, true);
        EXPECT_EQ(heading.GridHeading.alignment, centre_aligned);
        EXPECT_EQ(data.GridHeading.alignment, a);
    }
}

TEST_F(CellText, PrefixAndSuffixAsAsked) {
    drawgrid_data_rec rec;
    rec.prefix = u"<";
    rec.base_str = u"x";
    rec.suffix = u">";
    const std::u16string shown[2][2] = {{u"x", u"x>"}, {u"<x", u"<x>"}};
    for (bool prefix : {false, true})
        for (bool suffix : {false, true}) {
            rec.Show_prefix = prefix;
            rec.show_suffix = suffix;
            EXPECT_EQ(CellDisplayText(rec), shown[prefix][suffix]);
        }
}

TGrid_head32 NumericalHeading(uint8_t decimals) {
    TGrid_head32 head;
    head.numerical = true;
    head.decimals = decimals;
    head.minimum = 10;  // totals show whatever their value
    float d[kBaseDescriptivesCount] = {};
    d[gc_total] = 25000;
    d[gc_mean] = 1234.5f;
    d[gc_min] = -3;
    d[gc_1] = 7.25f;
    d[gc_3] = 1234.5f;
    std::copy_n(d, kBaseDescriptivesCount, head.column_data.descriptives);
    return head;
}

TEST_F(CellText, TotalsRowsLabelsAndValues) {
    // The number column: statistic names, then segment labels.
    const auto label = [](int32_t row, int32_t totals) {
        return UTF8Encode(ColumnTotalRecord(0, -row, totals, nullptr).base_str);
    };
    for (int32_t row = 1; row <= 5; ++row) EXPECT_EQ(label(row, 6), UTF8Encode(TBaseDescriptivesStrings[row - 1]));
    EXPECT_FALSE(TBaseDescriptivesStrings[gc_mean].empty());
    EXPECT_EQ(label(6, 6), "1st 1st");
    EXPECT_EQ(label(6, 15), "1st 10th");
    EXPECT_EQ(label(7, 15), "2nd 10th");
    EXPECT_EQ(label(8, 15), "3rd 10th");
    EXPECT_EQ(label(15, 15), "10th 10th");
    EXPECT_EQ(label(17, 17), "12th 12th");

    // Values: one decimal at least, no minimum, shares as percentages
    // without thousands separators.
    const TGrid_head32 head = NumericalHeading(0);
    struct Case {
        int32_t row;
        std::u16string shown;
    };
    const Case cases[] = {{1, u"25,000.0"}, {3, u"-3.0"}, {4, u"1,234.5"}, {6, u"7.25%"}, {8, u"1234.50%"}, {9, u"0.00%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        drawgrid_data_rec rec = ColumnTotalRecord(2, -c.row, 15, &head);
        EXPECT_EQ(UTF8Encode(Shown(rec, -c.row)), UTF8Encode(c.shown));
    }
    drawgrid_data_rec two_decimals = ColumnTotalRecord(2, -4, 15, &head);
    EXPECT_EQ(two_decimals.data_type, ddt_single);
    const TGrid_head32 head2 = NumericalHeading(2);
    EXPECT_EQ(Shown(ColumnTotalRecord(2, -4, 15, &head2), -4), u"1,234.50");
}

TEST_F(CellText, TotalsOutsideTheirRowsOrColumnsAreEmpty) {
    const TGrid_head32 head = NumericalHeading(0);
    TGrid_head32 text_head = head;
    text_head.numerical = false;
    text_head.heading = u"Word";
    struct Case {
        const char* what;
        int32_t col, row, totals;
        const TGrid_head32* heading;
    };
    const Case cases[] = {
        {"row 0", 2, 0, 6, &head},
        {"past the totals shown", 2, -7, 6, &head},
        {"past every statistic", 0, -18, 40, &head},
        {"no heading", 2, -1, 6, nullptr},
        {"a heading that is not numerical", 2, -1, 6, &text_head},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawgrid_data_rec rec = ColumnTotalRecord(c.col, c.row, c.totals, c.heading);
        EXPECT_EQ(rec.data_type, ddt_string);
        EXPECT_EQ(Shown(rec, c.row), u"");
    }
    EXPECT_EQ(ColumnTotalRecord(2, -1, 6, &text_head).GridHeading.heading, u"Word");
}

TEST_F(CellText, PageHeaderAndFooterTemplates) {
    EXPECT_EQ(PageHeaderFooterText(u"List <page number> end", 2, 9), u"List 2 / 9 end");
    EXPECT_EQ(PageHeaderFooterText(u"List <page number> end", 0, 9), u"List <page number> end");
    EXPECT_EQ(PageHeaderFooterText(u"List <page number> end", 12, 12), u"List 12 / 12 end");
    EXPECT_EQ(PageHeaderFooterText(u"no place holder", 3, 4), u"no place holder");
    // Dates are filled first; the place holder survives them.
    EXPECT_EQ(PageHeaderFooterText(u"<year>: <page number>", 1, 2), FormattedWithDateStr(u"<year>: ") + u"1 / 2");
}

}  // namespace
}  // namespace cv
