/*
 * Tests how a grid lays itself out from its settings: row heights from font line heights and lines
 * per row, column widths from heading records scaled by the monitor's pixels per inch, and the
 * language's direction, number formats and fonts. Dragged widths are written back to the list's
 * headings at 96 dpi and survive a save and reload. Styles and search lists set the drawer's
 * colours. THeadedList provides heading records with no row data, and NewList gives it a row
 * count. Each test builds its own grid; some grids are owned and freed by a form.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "grid/CVAdvStringGrid.h"
#include "platform/vcl/Classes.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "suite/runtimepack2/Base_headingsu.h"

namespace cv {
namespace {

// A list of `entries` rows that are never made, with one heading per width
// given (heading i hidden when its width is negative).
class THeadedList : public TCVBaseDataClass {
public:
    // A negative width marks a heading as hidden and stores 40 in its place, so {50, -1} gives H0
    // visible at 50 and H1 hidden at 40.
    explicit THeadedList(const std::vector<int16_t>& widths)
        : TCVBaseDataClass(nullptr, EntriesClassOf<TCVBaseListObject>, grid_alph_order, lt_word_list, true, 1252,
                           0x0409, 1) {
        for (size_t i = 0; i < widths.size(); ++i) {
            TGrid_head32 h;
            h.heading = u"H" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            h.heading_visible = widths[i] >= 0;
            h.pixel_width96 = static_cast<int16_t>(widths[i] < 0 ? 40 : widths[i]);
            h.original_column = static_cast<int16_t>(i);
            GridHeadings()->AddOne(h);
        }
    }
    // NewList sets fCount without making any rows, so the count is cleared before the base
    // teardown.
    void BeforeDestruction() override {
        fCount = 0;
        TCVBaseDataClass::BeforeDestruction();
    }
    // No cell data is given, since these tests look only at layout.
    void DrawgridDataRec(int32_t, int32_t&, drawgrid_data_rec&, grid_alternatives) override {}
};

using THeadedListPtr = TCVListPtr<THeadedList>;

// Makes a list with these headings and sets its count to entries rows, which are never built.
THeadedListPtr NewList(const std::vector<int16_t>& widths, int32_t entries = 10) {
    THeadedListPtr list = CreateList<THeadedList>(widths);
    list->fCount = entries;
    return list;
}

// The whole field is zeroed first, so a shorter name leaves no characters of an earlier, longer
// one.
void SetFontName(fixed_character_format_rec32& f, std::u16string_view name) {
    std::fill(std::begin(f.fontname), std::end(f.fontname), u'\0');
    std::copy(name.begin(), name.end(), f.fontname);
}

// ---- rows ----

TEST(GridStyleRows, FixedRowsTakeTwoFixedFontLinesOrThreeOnTheStatisticsDisplay) {
    // The fixed row takes two fixed-font lines, or three on the statistics display. A data row is
    // lines_per_row lines of the grid font, so two lines give 2 * 27 = 54.
    struct Case {
        grid_alternatives kind;
        int32_t lines_per_row, fixed_row, data_row;
    };
    // Fixed metrics: a line is the font's pixel height; plus an eighth.
    // Fixed-cell font 16 px -> 18 a line; grid font 24 px -> 27 a line.
    const Case cases[] = {
        {grid_alph_order, 1, 2 * 18, 27},
        {grid_freq_order, 2, 2 * 18, 2 * 27},
        {grid_statistics, 1, 3 * 18, 27},
        {grid_statistics, 3, 3 * 18, 3 * 27},
    };
    TFixedCanvasMetrics metrics;
    for (const Case& c : cases) {
        TCVAdvStringGrid grid;
        grid.SetCanvasMetrics(metrics);
        grid.SetRowCount(6);
        grid.FixedFont.SetHeight(-16);
        grid.Font.SetHeight(-24);
        grid.Set_KindOfDisplay(c.kind);
        // Row 4 is set to 99 here, and ResizeTudo must lay it out again like the other data rows.
        grid.SetRowHeights(4, 99);  // laid out again like every other row
        grid.fPreferredLinesPerRow = c.lines_per_row;
        grid.ResizeTudo();
        EXPECT_EQ(grid.single_line_height, 27) << c.kind;
        EXPECT_EQ(grid.RowHeights(0), c.fixed_row) << c.kind;
        for (int32_t r = 1; r < 6; ++r) EXPECT_EQ(grid.RowHeights(r), c.data_row) << c.kind << " row " << r;
        EXPECT_TRUE(grid.Visible);
    }
}

TEST(GridStyleRows, LinesPerRowChangeLaysRowsOutOnlyWhenTheValueDiffers) {
    TFixedCanvasMetrics metrics;  // a line is the font's pixel height
    TCVAdvStringGrid grid;
    grid.SetCanvasMetrics(metrics);
    grid.Font.SetHeight(-16);
    // Two lines of the 16-pixel font: 2 * (16 + 16 / 8) = 36.
    grid.Set_PreferredLinesPerRow(2);
    EXPECT_EQ(grid.DefaultRowHeight(), 36);
    grid.SetRowHeights(3, 99);
    const int32_t repaints = grid.InvalidationCount();
    // Setting the same value again leaves the hand-set height of row 3 and triggers no repaint;
    // only a new value lays the rows out again, giving 3 * 18 = 54.
    grid.Set_PreferredLinesPerRow(2);
    EXPECT_EQ(grid.RowHeights(3), 99);
    EXPECT_EQ(grid.InvalidationCount(), repaints);
    grid.Set_PreferredLinesPerRow(3);
    EXPECT_EQ(grid.RowHeights(3), 54);
}

TEST(GridStyleRows, HugeLinesPerRowStayWithinTheRowLimit) {
    TCVAdvStringGrid grid;
    grid.Font.SetHeight(-16);
    // The product is capped at the largest row height, 32767, and a negative line count gives the
    // smallest, 1.
    grid.Set_PreferredLinesPerRow(INT32_MAX);
    EXPECT_EQ(grid.DefaultRowHeight(), 32767);
    grid.Set_PreferredLinesPerRow(-5);
    EXPECT_EQ(grid.DefaultRowHeight(), 1);
}

// ---- columns ----

TEST(GridStyleColumns, WidthsFromTheHeadings) {
    struct Case {
        const char* what;
        std::vector<int16_t> widths;  // -1: a hidden heading
        int32_t columns, minimum_col1, ppi;
        // Column 0 keeps its 77 throughout. Columns with no heading keep the default width of 64,
        // and headings past the last column are ignored.
        std::vector<int32_t> expected;  // every column's width; column 0 kept at 77
    };
    const Case cases[] = {
        {"one per column", {50, 200, 30, 40}, 4, 60, 96, {77, 200, 30, 40}},
        {"hidden heading", {50, 200, -1, 40}, 4, 60, 96, {77, 200, 0, 40}},
        {"column 1 at least its minimum", {50, 10, 30}, 3, 60, 96, {77, 60, 30}},
        {"hidden column 1 not widened", {50, -1, 30}, 3, 60, 96, {77, 0, 30}},
        {"more headings than columns", {50, 200, 30, 40, 70, 90}, 3, 60, 96, {77, 200, 30}},
        {"more columns than headings", {50, 200, 30}, 5, 60, 96, {77, 200, 30, 64, 64}},
        {"a denser monitor", {50, 100, 31}, 3, 60, 144, {77, 150, 47}},
    };
    for (const Case& c : cases) {
        TForm form;
        form.PixelsPerInch = c.ppi;
        auto* grid = new TCVAdvStringGrid(&form);  // freed by the form
        grid->SetColCount(c.columns);
        grid->SetColWidths(0, 77);
        grid->_MinimumColumn1Width = c.minimum_col1;
        for (size_t i = 0; i < c.widths.size(); ++i) {
            TGrid_head32 h;
            h.heading_visible = c.widths[i] >= 0;
            h.pixel_width96 = c.widths[i] < 0 ? 40 : c.widths[i];
            grid->grid_headers.push_back(h);
        }
        // The true argument applies the widths; with false, as the next test shows, nothing
        // changes.
        grid->SetColumn1Width(true);
        std::vector<int32_t> got;
        for (int32_t col = 0; col < grid->ColCount(); ++col) got.push_back(grid->ColWidths(col));
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(GridStyleColumns, NothingWithoutHeadingsOrWhenNotApplied) {
    TCVAdvStringGrid grid;
    grid.SetColumn1Width(true);
    EXPECT_EQ(grid.ColWidths(1), 64);
    TGrid_head32 h;
    h.heading_visible = true;
    h.pixel_width96 = 10;
    grid.grid_headers = {h, h};
    grid.SetColumn1Width(false);
    EXPECT_EQ(grid.ColWidths(1), 64);
}

// SetupHeaderOriginalColumns reloads the cleared headers from the list, so the new 45 of heading 2
// is used and the hidden heading 3 gets width 0.
TEST(GridStyleColumns, HeadingsReloadedFromTheListWithTheirWidths) {
    THeadedListPtr list = NewList({50, 250, 30, -1});
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    grid.grid_headers.clear();
    list->GridHeadings()->SetHeadingPixelWidth(2, 45);
    grid.SetupHeaderOriginalColumns();
    ASSERT_EQ(grid.grid_headers.size(), 4u);
    EXPECT_EQ(grid.ColWidths(1), 250);
    EXPECT_EQ(grid.ColWidths(2), 45);
    EXPECT_EQ(grid.ColWidths(3), 0);
}

// A width dragged on a monitor of 144 dpi is kept at 96 dpi, so that saving
// the headings and laying them out again on that monitor gives the same
// width (not one and a half times it on every round).
TEST(GridStyleColumns, ADraggedWidthSurvivesSavingAndReloadingOnADenserMonitor) {
    TForm form;
    form.PixelsPerInch = 144;
    // a full set, which a reader keeps
    const int32_t headings = OfficialStandardNOfHeaders[lt_word_list];
    std::vector<int16_t> widths(static_cast<size_t>(headings), 40);
    widths[2] = 30;
    THeadedListPtr list = NewList(widths);
    auto* grid = new TCVAdvStringGrid(&form);
    grid->MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    // The stored 30 laid out at 144 dpi is 45 pixels.
    EXPECT_EQ(grid->ColWidths(2), 45);

    TMemoryStream saved;
    for (int round = 0; round < 3; ++round) {
        // A drag to 300 pixels at 144 dpi is stored as 300 * 96 / 144 = 200, in both the grid's
        // and the list's headings. The width read back from the saved stream is laid out at 300
        // again in every round, with no growth.
        grid->SizeColumn(2, 300);
        EXPECT_EQ(grid->ColWidths(2), 300);
        EXPECT_EQ(grid->grid_headers[2].pixel_width96, 200) << round;
        EXPECT_EQ(list->GridHeadings()->GetAGridHeading(2).pixel_width96, 200) << round;

        saved.SetSize(0);
        list->GridHeadings()->SaveToStream(saved);
        saved.SetPosition(0);
        THeadedListPtr reloaded = NewList({});
        ASSERT_TRUE(reloaded->GridHeadings()->ReadFromStream(saved));
        auto* again = new TCVAdvStringGrid(&form);
        again->MatchGridToListType(lt_word_list, grid_alph_order, reloaded.get());
        again->SetupHeaderOriginalColumns();
        EXPECT_EQ(again->ColWidths(2), 300) << round;
        delete again;
    }

    // A drag past the last heading, or with no list, stores nothing.
    grid->SetColCount(headings + 1);
    grid->SizeColumn(headings, 120);
    EXPECT_EQ(grid->ColWidths(headings), 120);
    EXPECT_EQ(list->GridHeadings()->Count(), headings);
    // A width too wide for a stored width is kept at the widest one.
    grid->SizeColumn(3, 100000);
    EXPECT_EQ(list->GridHeadings()->GetAGridHeading(3).pixel_width96, INT16_MAX);
    // A grid with no list still resizes the column.
    TCVAdvStringGrid unbound;
    unbound.SizeColumn(2, 90);
    EXPECT_EQ(unbound.ColWidths(2), 90);
}

// Laying widths out is not a drag: a hidden column keeps its stored width.
TEST(GridStyleColumns, LaidOutWidthsAreNotWrittenBack) {
    // Hidden heading 2 is laid out at width 0, but its stored 40 in both the grid and the list is
    // kept.
    THeadedListPtr list = NewList({50, 200, -1});
    TCVAdvStringGrid grid;
    grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
    grid.SetupHeaderOriginalColumns();
    EXPECT_EQ(grid.ColWidths(2), 0);
    EXPECT_EQ(grid.grid_headers[2].pixel_width96, 40);
    EXPECT_EQ(list->GridHeadings()->GetAGridHeading(2).pixel_width96, 40);
}

// ---- language and font ----

TEST(GridStyleLanguage, DirectionFormatsAndFontOfALanguage) {
    // Each case gives a language, whether the grid may turn right to left, the direction expected
    // for the drawer and for the grid, and the decimal separator; a zero separator means it is not
    // checked.
    struct Case {
        const char* what;
        uint32_t lcid;
        bool grid_can_be_rtl;
        TBiDiMode drawer, grid;
        char16_t decimal;
    };
    const Case cases[] = {
        {"English", 0x0409, false, bdLeftToRight, bdLeftToRight, u'.'},
        {"Arabic on a grid that may not turn", 0x0401, false, bdRightToLeft, bdLeftToRight, u'\0'},
        {"Arabic on a grid that may", 0x0401, true, bdRightToLeft, bdRightToLeft, u'\0'},
        {"Hebrew", 0x040D, true, bdRightToLeft, bdRightToLeft, u'.'},
        {"German", 0x0407, true, bdLeftToRight, bdLeftToRight, u','},
    };
    TFixedCanvasMetrics metrics;  // a line is the font's pixel height
    for (const Case& c : cases) {
        TCVAdvStringGrid grid;
        grid.SetCanvasMetrics(metrics);
        grid.SetGridCanBeRTL(c.grid_can_be_rtl);
        fixed_lang_details_rec32 lang;
        lang.lcid = c.lcid;
        lang.new_win_font.fontsize = 12;
        SetFontName(lang.new_win_font, u"Arial");
        grid.SetLanguage(lang);
        // The drawer follows the language's direction, while the grid itself turns right to left
        // only when it is allowed to.
        EXPECT_EQ(grid.Displayer->BaseDirection, c.drawer) << c.what;
        EXPECT_EQ(grid.BiDiMode, c.grid) << c.what;
        if (c.decimal) {
            EXPECT_EQ(grid.GridFormatSettings.DecimalSeparator, c.decimal) << c.what;
        }
        EXPECT_EQ(grid.Font.Name(), u"Arial") << c.what;
        EXPECT_EQ(grid.Font.Size(), 12) << c.what;
        EXPECT_EQ(grid.FixedFont.Size(), 9) << c.what;
        // 12 points at 96 dpi is 16 pixels, and the fixed-cell font is set to 9 points.
        EXPECT_EQ(grid.single_line_height, 18) << c.what;  // 16 px + 2
    }
}

TEST(GridStyleLanguage, TheLanguageInForceChangesNothing) {
    TCVAdvStringGrid grid;
    fixed_lang_details_rec32 lang;
    lang.lcid = 0x0401;
    lang.new_win_font.fontsize = 10;
    SetFontName(lang.new_win_font, u"Tahoma");
    grid.SetLanguage(lang);
    // Setting the language already in force again must leave these hand-made changes to direction
    // and font size alone.
    grid.Displayer->BaseDirection = bdLeftToRight;
    grid.Font.SetSize(20);
    grid.SetLanguage(lang);
    EXPECT_EQ(grid.Displayer->BaseDirection, bdLeftToRight);
    EXPECT_EQ(grid.Font.Size(), 20);

    // the same font with another size is a change; a small one keeps the
    // fixed-cell font at 8 points
    lang.new_win_font.fontsize = 6;
    grid.SetTheFont(lang.new_win_font);
    EXPECT_EQ(grid.Language().new_win_font.fontsize, 6);
    EXPECT_EQ(grid.Font.Size(), 6);
    EXPECT_EQ(grid.FixedFont.Size(), 8);
}

TEST(GridStyleLanguage, AFontNameFillingItsWholeFieldIsReadWithinIt) {
    TCVAdvStringGrid grid;
    fixed_character_format_rec32 font;
    font.fontsize = 9;
    // A name filling the whole 101-character field with no terminator is read up to the field's
    // end and no further.
    std::fill(std::begin(font.fontname), std::end(font.fontname), u'x');  // no terminator
    grid.SetTheFont(font);
    EXPECT_EQ(grid.Font.Name(), std::u16string(101, u'x'));
}

// A font given by name and size: the name cut to the stored field, and a
// shorter name after a longer one keeps nothing of it.
TEST(GridStyleLanguage, AFontByNameAndSize) {
    struct Case {
        const char* what;
        std::u16string name;
        uint8_t points;
        std::u16string shown;
    };
    // A name of 150 characters is cut to the field's 101. The short name after it shows that
    // nothing of the longer name is left over.
    const Case cases[] = {
        {"a name", u"DejaVu Sans", 10, u"DejaVu Sans"},
        {"a shorter name", u"Arial", 12, u"Arial"},
        {"a name too long for the field", std::u16string(150, u'x'), 9, std::u16string(101, u'x')},
        {"a short name again", u"Tahoma", 11, u"Tahoma"},
    };
    TCVAdvStringGrid grid;
    for (const Case& c : cases) {
        grid.SetTheFont(c.name, c.points);
        EXPECT_EQ(grid.Font.Name(), c.shown) << c.what;
        EXPECT_EQ(grid.Font.Size(), c.points) << c.what;
        EXPECT_EQ(grid.Language().new_win_font.fontsize, c.points) << c.what;
    }
}

// ---- style and search display ----

TEST(GridStyleStyle, AStyleColoursTheGridOnceAndTheStyleInForceIsIgnored) {
    TCVAdvStringGrid grid;
    int32_t notices = 0;
    // Counts how often the grid reports a change of style.
    grid.On_StyleChanged = [&](TCVAdvStringGrid*) { ++notices; };
    // A new style sets the gradient, background and drawer colours from that style, records the
    // application colour and sends one notice.
    grid.SetStyleAndAppColor(tmsStyle5, 0x112233);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(grid.TMSGradFrom, GetABaseTMSGradientBackgroundLightColour(tmsStyle5));
    EXPECT_EQ(grid.TMSGradTo, GetABaseTMSGradientBackgroundDarkColour(tmsStyle5));
    EXPECT_EQ(grid.Color, GetABaseTMSBackgroundColour(tmsStyle5));
    const TMyCanvasColourRecAndTypeface standard = StyleStandardColoursAndTypeface(tmsStyle5);
    EXPECT_EQ(std::memcmp(&grid.Displayer->default_colours_and_typefaces, &standard, sizeof standard), 0);
    const TMyCanvasColourRecAndTypeface search = SearchStandardColoursAndTypeface(tmsStyle5);
    EXPECT_EQ(std::memcmp(&grid.Displayer->search_colours_and_style, &search, sizeof search), 0);

    // Setting the style already in force does nothing: no notice, the old application colour and a
    // hand-set Color are all kept.
    grid.Color = 0x010203;
    grid.SetStyleAndAppColor(tmsStyle5, 0x445566);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(grid.AppColor(), 0x112233);
    EXPECT_EQ(grid.Color, 0x010203);
}

TEST(GridStyleStyle, SearchesAreAddedInTheCurrentStylesSearchColours) {
    TCVAdvStringGrid grid;
    TSearch_word_format_rec a, b;
    a.search_text = u"cat";
    b.search_text = u"dog";
    // Each call adds its searches to those already listed, drawn in the search colours of the
    // global style.
    grid.SetDrawForGridSearchDisplay(std::vector{a});
    grid.SetDrawForGridSearchDisplay(std::vector{b});
    EXPECT_EQ(grid.Displayer->Searchlist().Count(), 2);
    const TMyCanvasColourRecAndTypeface search = SearchStandardColoursAndTypeface(GlobalTMSStyle);
    EXPECT_EQ(std::memcmp(&grid.Displayer->search_colours_and_style, &search, sizeof search), 0);

    TMyCanvasColourRecAndTypeface rec{};
    rec.colourset.colours[tct_text] = 0x0000FF;
    // The record is stored under its word-handling kind, where the grid keeps its own copy.
    grid.SetWordHandlingColourRec(wh_tags, rec);
    EXPECT_EQ(grid.WordHandlingColourDetails[wh_tags].colourset.colours[tct_text], 0x0000FF);
    TMyCanvasColourRec defaults{};
    // A static fill of the grid's default colours, which needs no grid.
    TCVAdvStringGrid::TheGridDefaultColours(defaults);
    EXPECT_EQ(defaults.colours[tct_selected_background], 0x660000);
    EXPECT_EQ(defaults.colours[tct_background], 0xFFFFFF);
}

}  // namespace
}  // namespace cv
