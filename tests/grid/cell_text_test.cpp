// Cell text of the results grid: display records formatted for their rows,
// column-totals records and their labels, page header and footer texts, and
// the file cells of a statistics list.
#include <gtest/gtest.h>

#include <string>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "grid/CVAdvStringGrid.h"
#include "grid/CellText.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "runtime/records/list_types.h"
#include "suite/runtimepack2/Printutilities.h"
#include "tests/grid/virtual_list.h"

namespace cv {
namespace {

// Fixture for the cell-text tests. SetUp saves the global format settings and replaces them with
// defaults that use '.' as decimal and ',' as thousand separator, so expected strings such as
// "1,234,567" hold on any machine. TearDown puts the saved settings back so later tests see the
// user's own.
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

    // Formats the record as the grid would for row `row` in column 1, then returns its display
    // text. Row 0 is the heading row, and negative rows are totals rows.
    static std::u16string Shown(drawgrid_data_rec rec, int32_t row) {
        FormatCellRecord(rec, row, 1, true);
        return CellDisplayText(rec);
    }

private:
    TFormatSettings saved_;
};

// A compact description of a cell. Record copies it into a drawgrid_data_rec, always with
// upper-case output and a months timeline basis, which is why the date case below expects
// "2020/Mar".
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

// The minimum cases show the boundary. n = 5 with minimum 5 is shown, while 4.99 is blanked even
// though base_str holds "old". A case change applies only to data rows: row 1 changes, but the
// heading row 0 and totals row -2 keep "Hello".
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
        // Compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(UTF8Encode(Shown(Record(c.cell), c.row)), UTF8Encode(c.shown));
    }
}

// Formatting turns a date record into a string record. A plotting or concordance alignment becomes
// centred in the heading row only.
TEST_F(CellText, DatesBecomeStringsAndPlotsCentreOnlyInTheHeadingRow) {
    drawgrid_data_rec rec = Record(Cell{ddt_julian_date, u""});
    FormatCellRecord(rec, 2, 1, true);
    EXPECT_EQ(rec.data_type, ddt_string);
    for (TCVAlignment a : {plotting_aligned, conc_aligned}) {
        drawgrid_data_rec heading = Record({ddt_string, u"Plot"});
        heading.GridHeading.alignment = a;
        // Copied before either record is formatted, so both start with the same alignment `a`.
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
    // Indexed [prefix][suffix]: for example, prefix on and suffix off gives "<x".
    const std::u16string shown[2][2] = {{u"x", u"x>"}, {u"<x", u"<x>"}};
    for (bool prefix : {false, true})
        for (bool suffix : {false, true}) {
            rec.Show_prefix = prefix;
            rec.show_suffix = suffix;
            EXPECT_EQ(CellDisplayText(rec), shown[prefix][suffix]);
        }
}

// The minimum of 10 lies above values such as -3 and 7.25, so the totals cases show that totals
// ignore the column minimum. The expectations show row 1 showing gc_total, row 3 gc_min, row 4
// gc_mean, and rows 6 and 8 showing gc_1 and gc_3 as percentages.
TGrid_head32 NumericalHeading(uint8_t decimals) {
    TGrid_head32 head;
    head.numerical = true;
    head.decimals = decimals;
    head.minimum = 10;  // totals show whatever their value
    // Zero-initialised, so every descriptive not set here is 0. This is why totals row 9 shows
    // "0.00%".
    float d[kBaseDescriptivesCount] = {};
    d[gc_total] = 25000;
    d[gc_mean] = 1234.5f;
    d[gc_min] = -3;
    d[gc_1] = 7.25f;
    d[gc_3] = 1234.5f;
    std::copy_n(d, kBaseDescriptivesCount, head.column_data.descriptives);
    return head;
}

// label(row, totals) asks column 0 for totals row -row. Rows 1 to 5 carry statistic names. From
// row 6 on, the label is "Nth Mth", where M = totals - 5: totals 15 gives ten segments, so row 6
// is "1st 10th", and totals 17 makes row 17 "12th 12th".
TEST_F(CellText, TotalsRowsLabelsAndValues) {
    // The number column: statistic names, then segment labels.
    const auto label = [](int32_t row, int32_t totals) {
        return UTF8Encode(ColumnTotalRecord(0, -row, totals, nullptr).base_str);
    };
    for (int32_t row = 1; row <= 5; ++row) EXPECT_EQ(label(row, 6), UTF8Encode(TBaseDescriptivesStrings[row - 1]));
    // Keeps the name comparisons from passing on empty strings.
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
    // With decimals 0, 25000 still shows one decimal ("25,000.0"). Shares get two decimals and no
    // separator, so gc_3 = 1234.5 shows as "1234.50%".
    const Case cases[] = {{1, u"25,000.0"}, {3, u"-3.0"}, {4, u"1,234.5"}, {6, u"7.25%"}, {8, u"1234.50%"}, {9, u"0.00%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        drawgrid_data_rec rec = ColumnTotalRecord(2, -c.row, 15, &head);
        EXPECT_EQ(UTF8Encode(Shown(rec, -c.row)), UTF8Encode(c.shown));
    }
    // A totals value cell is a float record before formatting.
    drawgrid_data_rec two_decimals = ColumnTotalRecord(2, -4, 15, &head);
    EXPECT_EQ(two_decimals.data_type, ddt_single);
    const TGrid_head32 head2 = NumericalHeading(2);
    // A column with two decimals goes past the one-decimal floor.
    EXPECT_EQ(Shown(ColumnTotalRecord(2, -4, 15, &head2), -4), u"1,234.50");
}

// Each case yields a string record whose display text is empty. Row -7 with 6 totals, row -18 in
// column 0 with 40 totals, no heading, and a non-numerical heading all land here.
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
    // Even the empty record carries the column's heading.
    EXPECT_EQ(ColumnTotalRecord(2, -1, 6, &text_head).GridHeading.heading, u"Word");
}

// "<page number>" becomes "page / count". Page 0 leaves the template as it is, and a template
// without the place holder is unchanged.
TEST_F(CellText, PageHeaderAndFooterTemplates) {
    EXPECT_EQ(PageHeaderFooterText(u"List <page number> end", 2, 9), u"List 2 / 9 end");
    EXPECT_EQ(PageHeaderFooterText(u"List <page number> end", 0, 9), u"List <page number> end");
    EXPECT_EQ(PageHeaderFooterText(u"List <page number> end", 12, 12), u"List 12 / 12 end");
    EXPECT_EQ(PageHeaderFooterText(u"no place holder", 3, 4), u"no place holder");
    // Dates are filled first; the place holder survives them.
    EXPECT_EQ(PageHeaderFooterText(u"<year>: <page number>", 1, 2), FormattedWithDateStr(u"<year>: ") + u"1 / 2");
}

// A list of 20 rows whose cells are never fetched: a number column, a
// numerical column and a word column with a hint.
class TTotalsList : public TCVBaseDataClass {
public:
    // Three columns: an empty number column, a numerical column with NumericalHeading(0), and a
    // word column whose hint and HelpContext 77 the hint test reads back.
    explicit TTotalsList(int32_t totals)
        : TCVBaseDataClass(nullptr, EntriesClassOf<TCVBaseListObject>, grid_alph_order, lt_word_list, true, 1252,
                           0x0409, 1) {
        const TGrid_head32 numbers = NumericalHeading(0);
        TGrid_head32 word;
        word.hint = u"the words";
        word.HelpContext = 77;
        for (const TGrid_head32& h : {TGrid_head32{}, numbers, word}) {
            TGrid_head32 shown = h;
            shown.heading_visible = true;
            shown.pixel_width96 = 40;
            GridHeadings()->AddOne(shown);
        }
        // Claims 20 rows without making any entries. BeforeDestruction zeroes the count again, so
        // the base class finds no rows to tear down.
        fCount = 20;
        ColumnTotalRowsToShow = totals;
    }
    void BeforeDestruction() override {
        fCount = 0;  // the rows were never made
        TCVBaseDataClass::BeforeDestruction();
    }
};

class GridCellText : public CellText {
protected:
    // The grid gets a size before matching, so its cells have real on-screen rectangles for the
    // hint test.
    void Bind(int32_t totals) {
        list = CreateList<TTotalsList>(totals);
        grid.SetBounds(0, 0, 800, 600);
        grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    }
    // Goes through the grid's own path: it takes the totals record from the bound list, formats it
    // with DecimalFormatIt, then returns the display text.
    std::u16string TotalShown(int32_t col, int32_t row) {
        drawgrid_data_rec rec = grid.GetColumnTotalDataForGrid(col, row);
        grid.DecimalFormatIt(rec, col, row, true);
        return TCVAdvStringGrid::CellDisplayText(rec);
    }
    TCVListPtr<TTotalsList> list;
    TCVAdvStringGrid grid;
};

// Column 1 row -4 is the mean. Row -7 lies past the 6 totals rows, and a grid bound to no list
// returns an empty record.
TEST_F(GridCellText, TotalsComeFromTheBoundList) {
    Bind(6);
    EXPECT_EQ(TotalShown(0, -6), u"1st 1st");
    EXPECT_EQ(TotalShown(1, -4), u"1,234.5");
    EXPECT_EQ(TotalShown(1, -7), u"");
    EXPECT_EQ(TotalShown(2, -1), u"");  // not numerical
    TCVAdvStringGrid unbound;
    EXPECT_EQ(unbound.GetColumnTotalDataForGrid(0, -1).base_str, u"");
}

// With no totals, an empty cell reads "" normally. AutoSizeRows shrinks row 3 from 90 to one line
// plus the padding of 4, and leaves FAutoResizing off afterwards. While FAutoResizing is set, an
// empty cell returns "Yj" so it is measured as one line.
TEST_F(GridCellText, EmptyCellsMeasureOneLineWhileAutoSizing) {
    Bind(0);
    EXPECT_EQ(grid.GetFormattedCell(1, 3), u"");
    grid.SetRowHeights(3, 90);
    grid.AutoSizeRows(false, 4);
    EXPECT_FALSE(grid.FAutoResizing);
    EXPECT_EQ(grid.RowHeights(3), grid.single_line_height + 4);
    EXPECT_EQ(grid.GetFormattedCell(1, 3), u"");
    grid.FAutoResizing = true;
    EXPECT_EQ(grid.GetFormattedCell(1, 3), u"Yj");
}

TEST_F(GridCellText, HintsOfTheNumberColumnAndTheHeadings) {
    Bind(0);
    TRect cell{};
    const TRect heading = grid.CellRect(2, 0);
    const TRect number = grid.CellRect(0, 3);
    const TPoint in_heading{(heading.Left + heading.Right) / 2, (heading.Top + heading.Bottom) / 2};
    const TPoint in_number{(number.Left + number.Right) / 2, (number.Top + number.Bottom) / 2};
    // Ensures both cells lie off the grid origin, so their midpoints are points inside them.
    ASSERT_GT(heading.Left, 0);
    ASSERT_GT(number.Top, 0);

    // The number-column hint depends on goRowSizing. With it off there is no hint; with it on the
    // hint sets HelpContext 2040 and leaves `cell` untouched.
    grid.Options &= ~goRowSizing;
    EXPECT_EQ(grid.HintString(in_number, cell), u"");
    grid.Options |= goRowSizing;
    EXPECT_EQ(grid.HintString(in_number, cell), u"expand this line by pulling it down");
    EXPECT_EQ(grid.HelpContext, 2040);
    EXPECT_EQ(cell, TRect{});

    // A heading's hint and HelpContext come from its column, and `cell` is set to the heading's
    // rectangle.
    EXPECT_EQ(grid.HintString(in_heading, cell), u"the words");
    EXPECT_EQ(grid.HelpContext, 77);
    EXPECT_EQ(cell, heading);
}

}  // namespace
}  // namespace cv

namespace cv {
namespace {

// The shortest form keeps the widest tail that starts at a separator, behind an ellipsis. For
// example, "…/a/ca01.txt" is 12 units and fits widths 14 and 12, while "…/ca01.txt" is 10 units.
// Below that, only the bare file name is left, even when it is wider, as at width 4. The backslash
// path at width 14 gives "…\ca01.txt", because "…\texts\ca01.txt" is 16 units.
TEST(TextFileCells, APathIsShortenedAtItsStart) {
    // One unit per character.
    const auto width_of = [](std::u16string_view t) { return static_cast<int32_t>(t.size()); };
    struct Case {
        const char16_t* path;
        int32_t width;
        const char16_t* shown;
    };
    const Case cases[] = {
        {u"/tmp/a/ca01.txt", 15, u"/tmp/a/ca01.txt"},
        {u"/tmp/a/ca01.txt", 14, u"\u2026/a/ca01.txt"},
        {u"/tmp/a/ca01.txt", 12, u"\u2026/a/ca01.txt"},
        {u"/tmp/a/ca01.txt", 11, u"\u2026/ca01.txt"},
        {u"/tmp/a/ca01.txt", 10, u"\u2026/ca01.txt"},
        {u"/tmp/a/ca01.txt", 4, u"ca01.txt"},
        {u"C:\\texts\\ca01.txt", 14, u"\u2026\\ca01.txt"},
        {u"ca01.txt", 4, u"ca01.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(PathShortenedAtItsStart(c.path, c.width, width_of), c.shown) << c.width;
}

// A statistics list whose "text file" cells hold long paths.
class TPathList : public TVirtualList {
public:
    using TVirtualList::TVirtualList;
    // Column 1 is replaced by a long path whose last digit is the row, after the base has filled
    // the record; other columns keep the base's data. Single digits only for rows 0 to 9.
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives kind) override {
        TVirtualList::DrawgridDataRec(col, row, rec, kind);
        if (col != 1) return;
        rec.data_type = ddt_string;
        rec.base_str = u"/tmp/some_folder/deeper/ca0" + std::u16string(1, static_cast<char16_t>(u'0' + row)) + u".txt";
    }
};

// After painting 3 rows, each cell of grid row 1 must hold exactly one text draw. That text ends
// with the file name and fits the cell width, so a path is shortened rather than wrapped or split.
TEST(TextFileCells, TheStatisticsGridShowsEachTextsFileOnOneLine) {
    auto list = CreateList<TPathList>(lt_statistics_list, grid_statistics, 6);
    list->fCount = 3;
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_statistics_list, grid_statistics, list.get());
    grid.SetBounds(0, 0, 600, 300);
    TFixedCanvasMetrics metrics;
    TRecordingPainter painter;
    TCanvas canvas(metrics, &painter);
    grid.PaintClient(canvas);
    // Row 1 holds the files, one text a column.
    for (int32_t col = 1; col < grid.ColCount(); ++col) {
        SCOPED_TRACE(col);
        const TRect cell = grid.CellRect(col, 1);
        std::vector<std::u16string> texts;
        for (const TCanvasOp& op : painter.ops)
            if (!op.text.empty() && op.x >= cell.Left && op.x < cell.Right && op.y >= cell.Top && op.y < cell.Bottom)
                texts.push_back(op.text);
        ASSERT_EQ(texts.size(), 1u);
        const std::u16string name = grid.GetADrawgridDataRec(col, grid.GridRowToDataRow(1)).base_str;
        // When there is no '/', rfind returns npos, and npos + 1 is 0, so the whole name is kept.
        const std::u16string file = name.substr(name.rfind(u'/') + 1);
        EXPECT_TRUE(texts[0].ends_with(file));
        EXPECT_LE(canvas.TextWidth(texts[0]), cell.Right - cell.Left);
    }
}

}  // namespace
}  // namespace cv
