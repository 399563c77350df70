// Painting results-grid cells: the colour choice, the number column's
// markers, the sort triangle, the extension of dadezidance context and the
// clipboard collection, on a recording canvas with fixed metrics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus/results/GridHeadingsU.h"
#include "corpus/results/work_CV_base.h"
#include "corpus/results/work_CV_base_entry.h"
#include "grid/CVAdvStringGrid.h"
#include "grid/CellDrawing.h"

namespace cv {
namespace {

// Three headings are made by TPaintList, so a heading row copied to the clipboard reads
// "H0\tH1\tH2".
constexpr int32_t kColumns = 3;
// These marker colours lie in one run, so the markers test can pick out marker rectangles with a
// single range check. They sit far below every value ColourOf makes (the smallest is 0x100010), so
// a marker can never be mistaken for a cell colour.
constexpr TColor kMatched = 0x0000A1, kJoined = 0x0000A2, kMarkedHead = 0x0000A3, kMarkedMember = 0x0000A4;

// Colour sets whose every colour says which element and kind it is.
TColor ColourOf(TWordHandlingColours e, TMyCanvasColourTypes t) {
    // Each element and kind pair gets its own colour: element index 0 with kind index 0 gives
    // 0x100010, and element index 2 with kind index 1 gives 0x300020. An expected colour therefore
    // names the entry that ChooseCellColours or the painter took it from.
    return static_cast<TColor>(0x100000 * (e + 1) + 0x10 * (t + 1));
}

// Only the first four colour kinds of each element are filled. Any later kinds keep whatever the
// array held before.
void FillColours(TWordHandlingColourRecsArray& colours) {
    for (int e = 0; e < kWordHandlingColoursCount; ++e)
        for (int t = 0; t < 4; ++t)
            colours[e].colourset.colours[t] =
                ColourOf(static_cast<TWordHandlingColours>(e), static_cast<TMyCanvasColourTypes>(t));
}

// A list whose every data cell is the record `cell` (with the column's
// heading), number cells the row number and heading cells the heading text.
class TPaintList : public TCVBaseDataClass {
public:
    // Adds kColumns headings, H0 to H2. Each is 60 pixels wide at 96 DPI, visible and
    // default-aligned, and keeps its own index as its original column.
    TPaintList(list_type type, grid_alternatives kind)
        : TCVBaseDataClass(nullptr, EntriesClassOf<TCVBaseListObject>, kind, type, true, 1252, 0x0409, 1) {
        for (int16_t i = 0; i < kColumns; ++i) {
            TGrid_head32 h;
            // The heading is one digit after "H", which stays a single character only while
            // kColumns is at most 10.
            h.heading = u"H" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            h.alignment = default_aligned;
            h.output_case = as_it_comes_output;
            h.heading_visible = true;
            h.pixel_width96 = 60;
            h.original_column = i;
            GridHeadings()->AddOne(h);
        }
    }
    // SetUp sets fCount to 5 without making any rows, so the count goes back to zero before the
    // base class runs its own teardown.
    void BeforeDestruction() override {
        fCount = 0;  // the rows were never made
        TCVBaseDataClass::BeforeDestruction();
    }
    // Serves as the grid's cell source. The heading row gets a fresh record holding the heading
    // text. Column 0 gets number_cell with the last digit of the row, so row 13 shows "3". Any
    // other cell gets a copy of `cell` with its column digit appended, so "text" in column 2
    // becomes "text2".
    void DrawgridDataRec(int32_t col, int32_t& row, drawgrid_data_rec& rec, grid_alternatives) override {
        // The heading is read again on every call, so edits made through
        // GridHeadings()->Holder(col)->data show up at the next draw.
        const TGrid_head32 h = GridHeadings()->GetAGridHeading(col);
        if (row == 0) {
            rec = drawgrid_data_rec{};
            rec.base_str = h.heading;
        } else if (col == 0) {
            rec = number_cell;
            // Only one digit is kept (row % 10), so rows 3 and 13 look alike.
            rec.base_str = std::u16string(1, static_cast<char16_t>(u'0' + row % 10));
        } else {
            rec = cell;
            // Appends rather than assigns, so the text a test puts in cell.base_str stays in
            // front.
            rec.base_str += std::u16string(1, static_cast<char16_t>(u'0' + col));
        }
        // Replaces whatever GridHeading `cell` or `number_cell` carried, so a test's column
        // colours must be set on the list's heading, not on `cell`.
        rec.GridHeading = h;
        // The one exception: data cells take their alignment from `cell`. This is how
        // DadezidanceContext makes its line column conc_aligned.
        if (col > 0 && row > 0) rec.GridHeading.alignment = cell.GridHeading.alignment;
        rec.TrueColumn = col;
        rec.DataOK = true;
    }
    // The template for every data cell. Tests change it to set the text, the deleted flag, the
    // type and the dadezidance fields.
    drawgrid_data_rec cell;
    // The template for column 0. The markers tests set its matched, hasjoined and marcacao values.
    drawgrid_data_rec number_cell;
};

// Binds a grid to a TPaintList with recognisable colours and draws into a recording painter. Tests
// then read back the painter's ops.
class CellDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        list = CreateList<TPaintList>(lt_word_list, grid_alph_order);
        // Reports five data rows, so the grid has rows 1 to 5 to draw even though no row objects
        // exist.
        list->fCount = 5;
        list->cell.base_str = u"text";
        grid.MatchGridToListType(lt_word_list, grid_alph_order, list.get());
        // Every grid colour becomes a ColourOf value, so a fill or text colour shows which element
        // and kind the code chose.
        FillColours(grid.WordHandlingColourDetails);
        grid.RulerPlotWordCloudFeatures.colours[rpc_matched] = kMatched;
        grid.RulerPlotWordCloudFeatures.colours[rpc_joined] = kJoined;
        grid.RulerPlotWordCloudFeatures.colours[rpc_marked_head] = kMarkedHead;
        grid.RulerPlotWordCloudFeatures.colours[rpc_marked_member] = kMarkedMember;
        // The two gradient colours are set apart from the ColourOf values. GetCellCanvasSettings
        // later reports TMSGradFrom for a fixed cell.
        grid.TMSGradFrom = 0xEEEEEE;
        grid.TMSGradTo = 0xDDDDDD;
        // Markers are measured in widths of 'i'. At 3 units, matched spans 0 to 3, joined spans 3
        // to 6 and the mark spans 6 to 12 in the markers test.
        metrics.SetWidthOf(u'i', 3);
    }

    // Returns the recorded ops of one kind, in the order they were drawn, so `.front()` is the
    // first fill or text of a cell.
    std::vector<TCanvasOp> OpsOf(TCanvasOpKind kind) const {
        std::vector<TCanvasOp> out;
        for (const TCanvasOp& op : painter.ops)
            if (op.kind == kind) out.push_back(op);
        return out;
    }

    TCVListPtr<TPaintList> list;
    TCVAdvStringGrid grid;
    TFixedCanvasMetrics metrics;
    TRecordingPainter painter;
    // Declared after metrics and painter, so both exist when the canvas is built from them.
    TCanvas canvas{metrics, &painter};
};

// Each case starts from a bold data cell in column 1, data row 2 of a word list, and applies one
// change. It then checks the fill kind, the fill colour (not for gradients), that monochrome goes
// with cf_none, the drawer's text colour, the deleted flag and the markers. Strikeout replaces
// bold exactly when the entry counts as deleted.
TEST(CellColourChoice, BackgroundAndDrawerColoursByCase) {
    TWordHandlingColourRecsArray colours{};
    FillColours(colours);
    const TColor normal_bg = ColourOf(wh_normal_text, tct_background);
    struct Case {
        const char* name;
        // The lambdas capture nothing, so each can be stored as a plain function pointer in the
        // table.
        void (*change)(drawgrid_data_rec&, TCellColourInput&);
        TCellFill fill;
        TColor fill_colour;
        TWordHandlingColours drawer;
        bool deleted;
        bool markers;
    };
    const Case cases[] = {
        {"plain data cell", [](drawgrid_data_rec&, TCellColourInput&) {}, cf_colour, normal_bg, wh_normal_text,
         false, false},
        {"deleted entry", [](drawgrid_data_rec& r, TCellColourInput&) { r.deleted = true; }, cf_colour, normal_bg,
         wh_deleted, true, false},
        {"joined elsewhere", [](drawgrid_data_rec& r, TCellColourInput&) { r.joined_elsewhere = true; }, cf_colour,
         normal_bg, wh_deleted, true, false},
        {"file name, status unknown",
         [](drawgrid_data_rec& r, TCellColourInput& in) {
             // In a file-name list, an unknown status draws with the tags colours but is not
             // struck out.
             in.list = lt_filename_list;
             r.FileStatus = fs_unknown;
         },
         cf_colour, normal_bg, wh_tags, false, false},
        {"file name, moved",
         [](drawgrid_data_rec& r, TCellColourInput& in) {
             in.list = lt_filename_list;
             // A moved file is drawn like a deleted entry, in the deleted colours and struck out.
             r.FileStatus = fs_moved;
         },
         cf_colour, normal_bg, wh_deleted, true, false},
        {"file name list, moved, column 2",
         [](drawgrid_data_rec& r, TCellColourInput& in) {
             in.list = lt_filename_list;
             // The same moved file in column 2 is drawn normally, so file status only colours the
             // cell in column 1 of these cases.
             in.col = 2;
             r.FileStatus = fs_moved;
         },
         cf_colour, normal_bg, wh_normal_text, false, false},
        {"file name, exists",
         [](drawgrid_data_rec& r, TCellColourInput& in) {
             in.list = lt_filename_list;
             r.FileStatus = fs_exists;
         },
         cf_colour, normal_bg, wh_normal_text, false, false},
        {"custom colour clNone",
         [](drawgrid_data_rec& r, TCellColourInput&) {
             r.GridHeading.has_custom_colours = true;
             // Together with the case below, this shows that some custom backgrounds are ignored
             // even when the custom flag is on, and the normal background is kept.
             r.GridHeading.user_specified_background = 0x1FFFFFFF;
         },
         cf_colour, normal_bg, wh_normal_text, false, false},
        {"custom colour 0",
         [](drawgrid_data_rec& r, TCellColourInput&) {
             r.GridHeading.has_custom_colours = true;
             r.GridHeading.user_specified_background = 0;
         },
         cf_colour, normal_bg, wh_normal_text, false, false},
        {"custom colour",
         [](drawgrid_data_rec& r, TCellColourInput&) {
             r.GridHeading.has_custom_colours = true;
             // A custom background is only used when one of the two flags is on. The flagless case
             // below keeps the normal background.
             r.GridHeading.user_specified_background = 0x123456;
         },
         cf_colour, 0x123456, wh_normal_text, false, false},
        {"layout-changed colour",
         [](drawgrid_data_rec& r, TCellColourInput&) {
             // The layout-changed flag alone is enough for the column's background to be used.
             r.GridHeading.has_layout_changed_background = true;
             r.GridHeading.user_specified_background = 0x123456;
         },
         cf_colour, 0x123456, wh_normal_text, false, false},
        {"colour without a custom flag",
         [](drawgrid_data_rec& r, TCellColourInput&) { r.GridHeading.user_specified_background = 0x123456; },
         cf_colour, normal_bg, wh_normal_text, false, false},
        {"monochrome printer, number column",
         [](drawgrid_data_rec&, TCellColourInput& in) {
             // On a monochrome printer nothing is filled (cf_none with clWhite), and even column 0
             // gets no markers.
             in.output = pra_printer;
             in.print_monochrome = true;
             in.col = 0;
         },
         cf_none, clWhite, wh_normal_text, false, false},
        {"monochrome preview",
         [](drawgrid_data_rec&, TCellColourInput& in) {
             // Print preview follows the same monochrome rule as the printer.
             in.output = pra_print_preview;
             in.print_monochrome = true;
         },
         cf_none, clWhite, wh_normal_text, false, false},
        {"monochrome setting on screen, number column",
         [](drawgrid_data_rec&, TCellColourInput& in) {
             // The monochrome setting has no effect on screen: the number column is still filled
             // and keeps its markers.
             in.print_monochrome = true;
             in.col = 0;
         },
         cf_colour, normal_bg, wh_normal_text, false, true},
        {"highlighted on screen",
         [](drawgrid_data_rec&, TCellColourInput& in) { in.highlighted = true; }, cf_colour,
         ColourOf(wh_normal_text, tct_selected_background), wh_normal_text, false, false},
        {"highlighted number cell on screen",
         [](drawgrid_data_rec&, TCellColourInput& in) {
             // A highlighted number cell also takes the selected background.
             in.highlighted = true;
             in.col = 0;
         },
         cf_colour, ColourOf(wh_normal_text, tct_selected_background), wh_normal_text, false, false},
        {"highlighted on the printer",
         [](drawgrid_data_rec&, TCellColourInput& in) {
             // Highlighting is dropped when printing, so the cell keeps the normal background.
             in.highlighted = true;
             in.output = pra_printer;
         },
         cf_colour, normal_bg, wh_normal_text, false, false},
        {"fixed cell", [](drawgrid_data_rec&, TCellColourInput& in) { in.fixed = true; }, cf_gradient, 0,
         wh_normal_text, false, false},
        {"number column on screen", [](drawgrid_data_rec&, TCellColourInput& in) { in.col = 0; }, cf_colour,
         normal_bg, wh_normal_text, false, true},
        {"number column on the printer",
         [](drawgrid_data_rec&, TCellColourInput& in) {
             // Markers are drawn only on screen. The printed number column has none.
             in.col = 0;
             in.output = pra_printer;
         },
         cf_colour, normal_bg, wh_normal_text, false, false},
        {"number column of a totals row",
         [](drawgrid_data_rec&, TCellColourInput& in) {
             in.col = 0;
             // A data row of -1, the totals row in this test, gets no markers in the number
             // column.
             in.data_row = -1;
         },
         cf_colour, normal_bg, wh_normal_text, false, false},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case name, because the loop gives every case the same source
        // line.
        SCOPED_TRACE(c.name);
        drawgrid_data_rec rec;
        // Bold is set so the test can see typefaces kept for live entries and replaced by
        // strikeout for deleted ones.
        rec.GridHeading.typefaces = Ttypeface_Set{tf_bold};
        TCellColourInput in;
        in.rec = &rec;
        in.colours = &colours;
        in.col = 1;
        in.data_row = 2;
        in.list = lt_word_list;
        c.change(rec, in);
        const TCellColours got = ChooseCellColours(in);
        EXPECT_EQ(got.fill, c.fill);
        // A gradient has no single fill colour, so its fill_colour is not checked.
        if (c.fill != cf_gradient) {
            EXPECT_EQ(got.fill_colour, c.fill_colour);
        }
        EXPECT_EQ(got.monochrome, c.fill == cf_none);
        // Only the drawer's text colour is compared; this is enough to tell the normal, deleted
        // and tags sets apart.
        EXPECT_EQ(got.drawer.colourset.colours[tct_text], colours[c.drawer].colourset.colours[tct_text]);
        EXPECT_EQ(got.deleted_entry, c.deleted);
        EXPECT_EQ(got.markers, c.markers);
        EXPECT_TRUE(got.typefaces == (c.deleted ? Ttypeface_Set{tf_strikeout} : Ttypeface_Set{tf_bold}));
    }
}

// The special colour is the text colour of wh_mostfreqcolloc. It is offered only when wanted and
// the entry is not deleted.
TEST(CellColourChoice, SpecialColourOnlyForEntriesNotDeleted) {
    TWordHandlingColourRecsArray colours{};
    FillColours(colours);
    drawgrid_data_rec rec;
    TCellColourInput in;
    in.rec = &rec;
    in.colours = &colours;
    in.col = 1;
    in.data_row = 1;
    in.special_colour_wanted = true;
    TCellColours got = ChooseCellColours(in);
    EXPECT_TRUE(got.show_special_colour);
    EXPECT_EQ(got.special_colour, ColourOf(wh_mostfreqcolloc, tct_text));
    rec.deleted = true;
    got = ChooseCellColours(in);
    EXPECT_FALSE(got.show_special_colour);

    // The main text: the special colour, else a percentage colour, else normal.
    TGrid_head32 h;
    // A percentage colour of clNone or 0 falls back to the colour passed in, here 7.
    h.show_as_percent_colour = static_cast<int32_t>(clNone);
    EXPECT_EQ(MainTextColour(h, 7), 7u);
    h.show_as_percent_colour = 0;
    EXPECT_EQ(MainTextColour(h, 7), 7u);
    h.show_as_percent_colour = 0x00FF00;
    EXPECT_EQ(MainTextColour(h, 7), 0x00FF00u);
    // The special colour wins over a set percentage colour.
    h.show_special_colour = true;
    h.special_colour = 0x0000FF;
    EXPECT_EQ(MainTextColour(h, 7), 0x0000FFu);
}

// Going by the table: strings wrap; integers wrap only when the heading asks for it; a shown
// prefix or a file-name list stops wrapping; the heading row wraps only when its text has a space,
// whatever the data type.
TEST(CellTextWrapping, WrapDecision) {
    struct Case {
        const char* name;
        bool wordwrap;
        int32_t data_row;
        std::u16string text;
        drawgrid_data_types type;
        bool prefix;
        list_type list;
        bool wraps;
    };
    const Case cases[] = {
        {"plain string", false, 1, u"ab", ddt_string, false, lt_word_list, true},
        {"integer", false, 1, u"12", ddt_integer, false, lt_word_list, false},
        {"integer, heading wraps", true, 1, u"12", ddt_integer, false, lt_word_list, true},
        {"string with prefix", false, 1, u"ab", ddt_string, true, lt_word_list, false},
        {"file-name list", false, 1, u"ab", ddt_string, false, lt_filename_list, false},
        {"heading with a space", false, 0, u"a b", ddt_integer, false, lt_word_list, true},
        {"heading without a space", false, 0, u"ab", ddt_integer, false, lt_word_list, false},
        {"data row with a space", false, 1, u"a b", ddt_integer, false, lt_word_list, false},
    };
    for (const Case& c : cases) {
        drawgrid_data_rec rec;
        rec.GridHeading.wordwrap = c.wordwrap;
        rec.base_str = c.text;
        rec.data_type = c.type;
        rec.Show_prefix = c.prefix;
        EXPECT_EQ(CellTextWraps(rec, c.data_row, c.list), c.wraps) << c.name;
    }
}

// Cell {0,22,64,44} gives markers from 23 to 43, one pixel inside its top and bottom. The mark
// always starts at 6, so each marker has a fixed slot whether or not matched or joined is drawn.
// Mark 1 is drawn in the head colour, mark 2 in the member colour, and mark 0 draws nothing.
TEST_F(CellDrawing, MarkersOfTheNumberColumnInIWidths) {
    struct Case {
        bool matched, joined;
        uint8_t mark;
        std::vector<TMarkerRect> want;  // left and right; top 23, bottom 43
    };
    const Case cases[] = {
        {false, false, 2, {{{6, 23, 12, 43}, kMarkedMember}}},
        {false, false, 1, {{{6, 23, 12, 43}, kMarkedHead}}},
        {true, true, 2, {{{0, 23, 3, 43}, kMatched}, {{3, 23, 6, 43}, kJoined}, {{6, 23, 12, 43}, kMarkedMember}}},
        {false, false, 0, {}},
    };
    for (const Case& c : cases) {
        painter.ops.clear();
        list->number_cell.matched = c.matched;
        list->number_cell.hasjoined = c.joined;
        list->number_cell.marcacao = c.mark;
        grid.DrawACell(canvas, {0, 22, 64, 44}, 0, 1, false);
        std::vector<TMarkerRect> got;
        // Only rectangles whose brush falls in the marker colour range are counted, so other
        // rectangles of the cell do not get in.
        for (const TCanvasOp& op : OpsOf(cop_rectangle))
            if (op.state.brush.Color >= kMatched && op.state.brush.Color <= kMarkedMember) {
                // Markers are drawn with pen and brush in the same colour.
                EXPECT_EQ(op.state.pen.Color, op.state.brush.Color);
                got.push_back({op.clip, op.state.brush.Color});
            }
        EXPECT_EQ(got, c.want) << int(c.mark);
    }
}

// Number-cell markers are switched on so that their absence on paper means something.
TEST_F(CellDrawing, MonochromePrintingFillsNothingAndDrawsNoMarkers) {
    list->number_cell.marcacao = 2;
    list->number_cell.matched = true;
    grid.fPrintInfo.monochrome = true;
    for (TCVoutput out : {pra_printer, pra_print_preview}) {
        painter.ops.clear();
        grid.SetOutputMode(out);
        grid.DrawACell(canvas, {0, 22, 64, 44}, 0, 1, false);
        // A data cell in column 1 is drawn too, so fills are checked for both kinds of cell.
        grid.DrawACell(canvas, {64, 22, 128, 44}, 1, 1, false);
        EXPECT_TRUE(OpsOf(cop_fill_rect).empty());
        EXPECT_TRUE(OpsOf(cop_rectangle).empty());
        EXPECT_FALSE(OpsOf(cop_text_out).empty());
    }
    // On screen the number cell has its gradient and markers.
    painter.ops.clear();
    grid.SetOutputMode(pra_screen);
    grid.DrawACell(canvas, {0, 22, 64, 44}, 0, 1, false);
    const auto rectangles = OpsOf(cop_rectangle);
    // Exactly one matched marker appears; the count above two covers it together with the cell's
    // other rectangles.
    EXPECT_EQ(std::count_if(rectangles.begin(), rectangles.end(),
                            [](const TCanvasOp& op) { return op.state.brush.Color == kMatched; }),
              1);
    EXPECT_GT(rectangles.size(), 2u);
}

// No state gives the normal background, while focused or selected each give the selected one. The
// first fill covers exactly the cell rectangle.
TEST_F(CellDrawing, HighlightedCellOnScreenTakesTheSelectedBackground) {
    const TColor selected = ColourOf(wh_normal_text, tct_selected_background);
    const TColor normal = ColourOf(wh_normal_text, tct_background);
    struct Case {
        TGridDrawState state;
        TColor fill;
    };
    for (const Case& c : {Case{0, normal}, Case{gdFocused, selected}, Case{gdSelected, selected}}) {
        painter.ops.clear();
        // OnDrawCell draws on GridCanvas, so it must point at the recording canvas.
        grid.GridCanvas = &canvas;
        grid.OnDrawCell(&grid, 1, 2, {64, 44, 128, 66}, c.state);
        const auto fills = OpsOf(cop_fill_rect);
        ASSERT_FALSE(fills.empty());
        EXPECT_EQ(fills.front().state.brush.Color, c.fill) << int(c.state);
        EXPECT_EQ(fills.front().clip, (TRect{64, 44, 128, 66}));
    }
}

TEST_F(CellDrawing, CustomColumnColourAndContrastingText) {
    // Setting this on `cell` alone has no effect, because DrawgridDataRec overwrites GridHeading
    // with the list's heading. The heading holder is set as well.
    list->cell.GridHeading.has_custom_colours = true;
    list->cell.GridHeading.user_specified_background = 0x1FFFFFFF;
    // The heading record comes from the list's heading list.
    list->GridHeadings()->Holder(1)->data.has_custom_colours = true;
    list->GridHeadings()->Holder(1)->data.user_specified_background = 0x1FFFFFFF;
    // This background is among those ignored, so the normal background is used.
    grid.DrawACell(canvas, {64, 22, 128, 44}, 1, 1, false);
    auto fills = OpsOf(cop_fill_rect);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.front().state.brush.Color, ColourOf(wh_normal_text, tct_background));

    painter.ops.clear();
    // A dark grey custom background is used as is, and the text switches to white so it can be
    // read.
    list->GridHeadings()->Holder(1)->data.user_specified_background = 0x202020;
    grid.DrawACell(canvas, {64, 22, 128, 44}, 1, 1, false);
    fills = OpsOf(cop_fill_rect);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.front().state.brush.Color, 0x202020u);
    // The wrapped text is written in a colour that reads on dark grey.
    const auto texts = OpsOf(cop_text_out);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().state.font_color, clWhite);
}

TEST_F(CellDrawing, DeletedEntryStruckOutInDeletedColours) {
    list->cell.deleted = true;
    // An integer without wordwrap does not wrap (see WrapDecision), so the text is drawn with
    // text_out.
    list->cell.data_type = ddt_integer;  // one line, through the part fonts
    grid.DrawACell(canvas, {64, 22, 128, 44}, 1, 1, false);
    const auto texts = OpsOf(cop_text_out);
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(texts.front().state.font_style.Contains(fsStrikeOut));
    EXPECT_EQ(texts.front().state.font_color, ColourOf(wh_deleted, tct_text));
}

// For cell {64,0,128,22} and an 'a' of 6 by 11, the place is x 128 - 6 = 122 and y 22 - (11/2 + 1)
// = 16, with both sizes 6. The triangle is drawn only for alphabetical order on screen with a
// known sort state; falso points it down.
TEST(SortTriangle, PlaceAndVisibility) {
    const TRect cell{64, 0, 128, 22};
    const TSize a{6, 11};
    struct Case {
        grid_alternatives kind;
        TCVoutput output;
        TtriBool state;
        bool drawn;
        bool down;
    };
    const Case cases[] = {
        {grid_alph_order, pra_screen, verdadeiro, true, false},
        {grid_alph_order, pra_screen, falso, true, true},
        {grid_alph_order, pra_screen, quem_sabe, false, false},
        {grid_freq_order, pra_screen, verdadeiro, false, false},
        {grid_alph_order, pra_printer, verdadeiro, false, false},
        {grid_alph_order, pra_print_preview, falso, false, false},
        {grid_alph_order, pra_clipboard, falso, false, false},
    };
    for (const Case& c : cases) {
        const auto place = SortTrianglePlace(cell, a, c.kind, c.output, c.state);
        ASSERT_EQ(place.has_value(), c.drawn) << int(c.kind) << " " << int(c.output) << " " << int(c.state);
        if (c.drawn) {
            EXPECT_EQ(*place, (TTrianglePlace{{122, 16}, 6, 6, c.down}));
        }
    }
}

TEST_F(CellDrawing, SortTriangleOnTheRecordingCanvas) {
    struct Case {
        grid_alternatives kind;
        TCVoutput output;
        TtriBool state;
        bool drawn;
    };
    const Case cases[] = {
        {grid_alph_order, pra_screen, verdadeiro, true},  {grid_alph_order, pra_screen, falso, true},
        {grid_freq_order, pra_screen, verdadeiro, false}, {grid_alph_order, pra_printer, verdadeiro, false},
        {grid_alph_order, pra_screen, quem_sabe, false},
    };
    // The triangle is picked out by its pen in the sort-triangle text colour.
    const TColor triangle = ColourOf(wh_sort_triangle, tct_text);
    for (const Case& c : cases) {
        painter.ops.clear();
        grid.Set_KindOfDisplay(c.kind);
        grid.SetOutputMode(c.output);
        // The sort state is read from the heading holder of column 1, the column being drawn.
        list->GridHeadings()->Holder(1)->data.SortStateAscending = c.state;
        grid.DrawACell(canvas, {64, 0, 128, 22}, 1, 0, false);
        std::vector<TCanvasOp> polygons;
        for (const TCanvasOp& op : OpsOf(cop_polygon))
            if (op.state.pen.Color == triangle) polygons.push_back(op);
        ASSERT_EQ(polygons.size(), c.drawn ? 1u : 0u) << int(c.kind) << " " << int(c.output) << " " << int(c.state);
        if (!c.drawn) continue;
        const TSize a = canvas.TextExtent(u"a");
        // h is half the letter height plus one, which is 6 for the 11 used in SortTrianglePlace.
        const int32_t h = a.cy / 2 + 1;
        // The third point is the tip: for falso it sits at the cell bottom, 22; otherwise it sits
        // h higher.
        const TPoint tip = c.state == falso ? TPoint{128 - a.cx, 22 - h + h} : TPoint{128 - a.cx, 22 - h};
        EXPECT_EQ(polygons[0].points[2], tip);
    }
}

// Context extension of a dadezidance line: each re-read adds a word on either
// side of the hit.
class DadezidanceContext : public CellDrawing {
protected:
    // The line starts with one word either side of "hit". The handlers count each ask and each
    // re-read. `available` decides whether a re-read is allowed, and `grows` decides whether each
    // re-read brings a longer line.
    void SetUp() override {
        CellDrawing::SetUp();
        list->cell.GridHeading.alignment = conc_aligned;
        list->cell.kwicker_text = Line(1);
        // The midpoint is 1-based: "hit" is found at index 5 in "word hit word ", so the midpoint
        // is 6.
        list->cell.dadezidance_midpoint = static_cast<int32_t>(Line(1).find(u"hit")) + 1;
        list->cell.dadezidance_hit_len = 3;
        grid.On_SourceFileNeededAndAvailable = [this](TCVAdvStringGrid*, int32_t, int32_t) {
            ++asked;
            return available;
        };
        grid.On_SourceFileReRead = [this](TCVAdvStringGrid*, int32_t, int32_t) {
            ++reads;
            drawgrid_data_rec rec = list->cell;
            // With grows on, the first re-read has two words per side and the second three. With
            // it off, every re-read returns the same one-word line.
            const int32_t words = grows ? reads + 1 : 1;
            rec.kwicker_text = Line(words);
            // The hit moves as words are added, so the midpoint is found again: Line(2) puts it at
            // index 10, giving 11.
            rec.dadezidance_midpoint = static_cast<int32_t>(rec.kwicker_text.find(u"hit")) + 1;
            return rec;
        };
    }
    static std::u16string Line(int32_t words) {
        std::u16string side;
        for (int32_t i = 0; i < words; ++i) side += u"word ";
        return side + u"hit " + side;
    }

    int32_t asked = 0;
    int32_t reads = 0;
    bool available = true;
    bool grows = true;
};

// A cell only two lines high is never extended; not even the source is asked for.
TEST_F(DadezidanceContext, CellTwoLinesHighNeverExtends) {
    grid.DrawACell(canvas, {64, 22, 1064, 22 + 2 * grid.single_line_height}, 1, 1, false);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(OpsOf(cop_text_out).empty());
}

// With room to spare, extension stops only at the re-read cap. Measuring mode is switched off
// afterwards.
TEST_F(DadezidanceContext, RoomyCellStopsAfterElevenRereads) {
    grid.DrawACell(canvas, {0, 0, 4000, 400}, 1, 1, false);
    EXPECT_EQ(reads, kMaxContextRereads);
    EXPECT_FALSE(grid.Displayer->fjust_measuring);
}

TEST_F(DadezidanceContext, ExtensionStopsWhenTheLineNoLongerFits) {
    // Five lines of 20 units: the line no longer fits after a few words
    // more on either side.
    grid.DrawACell(canvas, {0, 0, 100, 63}, 1, 1, false);
    // At least one re-read but fewer than the cap: extension stops because the line stopped
    // fitting, not because of the cap.
    EXPECT_GE(reads, 1);
    EXPECT_LT(reads, kMaxContextRereads);
    // Every re-read is preceded by its own ask.
    EXPECT_EQ(asked, reads);
    EXPECT_FALSE(grid.Displayer->text_fits_within_Rect);
    EXPECT_FALSE(grid.Displayer->fjust_measuring);
}

// A source that is never available is asked up to the cap and never read. A re-read that brings no
// longer context stops after one read.
TEST_F(DadezidanceContext, UnavailableSourceOrNoLongerContext) {
    available = false;
    grid.DrawACell(canvas, {0, 0, 4000, 400}, 1, 1, false);
    EXPECT_EQ(asked, kMaxContextRereads);
    EXPECT_EQ(reads, 0);

    available = true;
    grows = false;
    // The counters are reset, so the second draw is counted on its own.
    asked = reads = 0;
    grid.DrawACell(canvas, {0, 0, 4000, 400}, 1, 1, false);
    EXPECT_EQ(reads, 1);
}

TEST_F(DadezidanceContext, UnreadableSourceEndsTheExtension) {
    // The explicit return type lets a lambda that only throws convert to the re-read handler type.
    grid.On_SourceFileReRead = [this](TCVAdvStringGrid*, int32_t, int32_t) -> drawgrid_data_rec {
        ++reads;
        throw Exception(u"file read error : gone");
    };
    grid.DrawACell(canvas, {0, 0, 4000, 400}, 1, 1, false);
    // The failed read ends the extension after one attempt, clears measuring mode and still draws
    // the text.
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(grid.Displayer->fjust_measuring);
    EXPECT_FALSE(OpsOf(cop_text_out).empty());
}

TEST_F(CellDrawing, ClipboardLinesOfTwoCellsOfDataRowThree) {
    TMetafile picture(400, 100);
    TCanvas picture_canvas(metrics, &picture);
    grid.WmfCanvas = &picture_canvas;
    // Selects columns 1 and 2 of row 3.
    grid.SetSelection({1, 3, 2, 3});
    // Two empty lines are prepared in advance: one for the heading and one for row 3.
    grid.Clipboard_Stringlist->Add(u"");
    grid.Clipboard_Stringlist->Add(u"");
    grid.SetOutputMode(pra_clipboard);
    // The last argument is true for both draws; in clipboard mode the text goes to the lines and
    // the drawing goes to WmfCanvas.
    grid.DrawACell(canvas, {64, 66, 128, 88}, 1, 3, true);
    grid.DrawACell(canvas, {128, 66, 192, 88}, 2, 3, true);
    ASSERT_EQ(grid.Clipboard_Stringlist->Count(), 2);
    // The heading line includes H0 of the number column, even though the selection starts at
    // column 1.
    EXPECT_EQ((*grid.Clipboard_Stringlist)[0], u"H0\tH1\tH2");
    // The row line starts with the number cell's digit 3, followed by "text1" and "text2" from
    // DrawgridDataRec.
    EXPECT_EQ((*grid.Clipboard_Stringlist)[1], u"3\ttext1\ttext2");
    EXPECT_TRUE(painter.ops.empty()) << "nothing on the grid's canvas";
    EXPECT_FALSE(picture.Ops().empty());
    // A row outside the prepared lines is skipped.
    grid.DrawACell(canvas, {64, 88, 128, 110}, 1, 5, true);
    EXPECT_EQ(grid.Clipboard_Stringlist->Count(), 2);
}

// Font and brush survive being saved from one canvas and restored onto another.
TEST_F(CellDrawing, CanvasSettingsRoundTrip) {
    canvas.Font().SetName(u"DejaVu Sans");
    canvas.Font().SetSize(12);
    canvas.Font().SetStyle(TFontStyles{fsBold});
    canvas.Font().SetColor(0x112233);
    canvas.Brush().Color = 0x445566;
    const auto s = grid.GetCanvasSettings(canvas);
    TCanvas other(metrics);
    TCVAdvStringGrid::RestoreCanvasSettings(other, s);
    EXPECT_EQ(other.Font(), canvas.Font());
    EXPECT_EQ(other.Brush().Color, 0x445566u);
    // In clipboard mode the size follows the monitor's font scale.
    grid.fMonitorFontscale = 1.5f;
    grid.SetOutputMode(pra_clipboard);
    // In clipboard mode the 12-point size is scaled by 1.5, giving 18.
    EXPECT_EQ(grid.GetCanvasSettings(canvas).fontsize, 18);
    // Both cells asked for here report TMSGradFrom (0xEEEEEE from SetUp) as their brush.
    EXPECT_EQ(grid.GetCellCanvasSettings(0, 3).brushcolour, grid.TMSGradFrom);
    EXPECT_EQ(grid.GetCellCanvasSettings(2, 0).brushcolour, grid.TMSGradFrom);
}

TEST_F(CellDrawing, PictureRectsAndPrinterHeights) {
    grid.SetDefaultRowHeight(21);
    grid.SetRowHeights(0, 21);  // the heading row has a height of its own
    grid.SetColWidths(0, 33);
    grid.SetColWidths(1, 33);
    // Sums of scaled sizes rounded once: 1.5 * 21 * 3 = 94.5 -> 94.
    EXPECT_EQ(grid.PictureCellRect(2, 3, 1.5), (TRect{99, 94, 99 + 90, 94 + 32}));
    EXPECT_EQ(grid.PictureCellRect(0, 0, 1.0), (TRect{0, 0, 33, 21}));
    grid.fPrintInfo.PrintToScreenRatio = 6.25f;
    EXPECT_EQ(grid.OutputRowHeight(pra_screen, 2), 22);
    // 22 * 6.25 = 137.5, which rounds to the even 138.
    EXPECT_EQ(grid.OutputRowHeight(pra_printer, 2), 138);  // 137.5 to the even neighbour
}

TEST(GridFonts, FromTheLanguageWithAFixedFontOfThreeQuarters) {
    struct Case {
        uint8_t points;
        int32_t ppi;
        int32_t size, fixed;
    };
    // At 96 ppi the size is taken as given. At 144 ppi, 10 points become 10 * 144 / 96 = 15. The
    // fixed font is three quarters of the size, 15 * 0.75 = 11.25 giving 11, but not below 8, so
    // an 8-point font keeps 8.
    const Case cases[] = {{12, 96, 12, 9}, {8, 96, 8, 8}, {10, 144, 15, 11}, {16, 96, 16, 12}};
    for (const Case& c : cases) {
        TForm form;
        form.PixelsPerInch = c.ppi;
        TCVAdvStringGrid grid(&form);
        const std::u16string name = u"DejaVu Sans";
        // The name is copied into the language record's font name array, which RecalculateFonts
        // reads.
        std::copy(name.begin(), name.end(), grid.flanguage.new_win_font.fontname);
        grid.flanguage.new_win_font.fontsize = c.points;
        grid.RecalculateFonts(false);
        EXPECT_EQ(grid.Font.Name(), name);
        EXPECT_EQ(grid.Font.Size(), c.size) << int(c.points) << " at " << c.ppi;
        EXPECT_EQ(grid.FixedFont.Name(), name);
        EXPECT_EQ(grid.FixedFont.Size(), c.fixed) << int(c.points) << " at " << c.ppi;
        // The same name and size again change nothing.
        grid.FixedFont.SetSize(30);
        // With the same name and size the fixed font is not recalculated, so the hand-set 30
        // stays.
        grid.RecalculateFonts(true);
        EXPECT_EQ(grid.FixedFont.Size(), 30);
    }
}

}  // namespace
}  // namespace cv
