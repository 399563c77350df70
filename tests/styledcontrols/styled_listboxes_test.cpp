/*
 * Tests how the owner-drawn list boxes paint and lay out their columns, recording every canvas
 * call through a recording painter and checking text, clip rectangles and positions. A column list
 * box takes its columns from a header control's sections, sizes and defines them, switches between
 * sets of string lists and passes header clicks to a sort callback. A plain styled box shortens
 * paths and right-aligns numbers, and the tree view flattens its nodes to tab-separated text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Graphics.h"
#include "styledcontrols/MyStyledTMSComponents.h"

namespace cv {
namespace {

// Keeps both text-out and draw-text calls in paint order. The pointers point into rec.ops and go
// stale once more operations are recorded.
std::vector<const TCanvasOp*> TextOps(const TRecordingPainter& rec) {
    std::vector<const TCanvasOp*> ops;
    for (const TCanvasOp& op : rec.ops)
        if (op.kind == cop_text_out || op.kind == cop_draw_text) ops.push_back(&op);
    return ops;
}

// A column list box 304 wide (client width 300) under a header of its own.
struct ColumnBox {
    THeaderControl header;
    TStyledColumnListbox box;
    TRecordingPainter rec;
    ColumnBox() {
        box.SetBounds(0, 0, 304, 100);
        header.SetBounds(0, 0, 300, 20);
        box.Canvas().SetPainter(&rec);
        header.Canvas().SetPainter(&rec);
    }
    std::vector<int32_t> Widths() {
        std::vector<int32_t> w;
        for (int32_t i = 0; i < header.Sections().Count(); ++i)
            w.push_back(header.Sections().Items(i).Width());
        return w;
    }
};

TEST(StyledColumnListbox, RowOfFourPiecesUnderThreeSections) {
    ColumnBox b;
    b.box.SetHeaderControl(&b.header);
    b.box.SetColumns(3);  // sections 100, 100, 104 wide
    b.box.Items().Add(u"alpha\tbeta\t12,345\tomega");
    b.box.PaintItems();
    const auto ops = TextOps(b.rec);
    // Units are 5 wide: a blank s = 5.
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0]->text, u"alpha");
    EXPECT_EQ(ops[0]->clip.Left, 5);    // section left + s
    EXPECT_EQ(ops[0]->clip.Right, 95);  // width - 2s
    EXPECT_EQ(ops[1]->text, u"beta");
    EXPECT_EQ(ops[1]->clip.Left, 105);
    // The last section loses the scroll bar (104 - 17 = 87); the number ends
    // at 200 + 87 - 2s less the width of "M".
    EXPECT_EQ(ops[2]->kind, cop_text_out);
    EXPECT_EQ(ops[2]->text, u"12,345");
    // 277 is 200 + 87 - 2s. At 5 per character, 12,345 is 30 wide, so the number starts its width
    // plus one M before that right edge, at 242.
    EXPECT_EQ(ops[2]->x, 277 - 30 - 5);
    // The rest of the box below the row is filled in its colour.
    const TCanvasOp& fill = b.rec.ops.back();
    EXPECT_EQ(fill.kind, cop_fill_rect);
    // The fill runs from the bottom of the single row down to the box's 100, across the 300 client
    // width.
    EXPECT_EQ(fill.clip, (TRect{0, b.box.ItemHeight, 300, 100}));
    EXPECT_EQ(fill.state.brush.Color, b.box.Color);
}

// Without a header, and beyond the header's sections, a column starts at the
// item's left edge, wherever the box sits in its parent.
TEST(StyledColumnListbox, ColumnsWithoutAHeaderStartAtTheItemEdge) {
    TWinControl parent;
    ColumnBox b;
    b.box.SetParent(&parent);
    b.box.SetBounds(40, 10, 304, 100);
    b.box.Items().Add(u"a long name");
    b.box.PaintItems();
    auto ops = TextOps(b.rec);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0]->clip.Left, 5);
    // The left edge is the item edge plus s; the right end is 300, less 17 for the scroll bar,
    // less 2s.
    EXPECT_EQ(ops[0]->clip.Right, 5 + 300 - 17 - 10);
    EXPECT_EQ(b.box.GetColumnSize(0), (std::pair<int32_t, int32_t>{0, 283}));

    b.box.SetHeaderControl(&b.header);
    b.box.SetColumns(1);
    // Column 1 lies beyond the single section, so the span is the same as with no header at all.
    EXPECT_EQ(b.box.GetColumnSize(1, 0), (std::pair<int32_t, int32_t>{0, 283}));
}

TEST(StyledColumnListbox, SizeTheColumnsAuto) {
    struct Case {
        int32_t width, sections;
        std::vector<int32_t> want;
    };
    // Box widths are outer widths, and the client width is 4 less. In several rows the last
    // section takes what remains up to the outer width, as 33, 33 and 38 make 104.
    const Case cases[] = {
        {304, 1, {300}},
        {304, 2, {200, 100}},
        {304, 3, {100, 100, 104}},              // the last reaches the full width
        {304, 5, {100, 50, 50, 50, 54}},
        {104, 3, {33, 33, 38}},
    };
    for (const Case& c : cases) {
        ColumnBox b;
        b.box.SetBounds(0, 0, c.width, 100);
        b.box.SetHeaderControl(&b.header);
        b.box.SetColumns(c.sections);
        EXPECT_EQ(b.Widths(), c.want) << c.width << " " << c.sections;
    }
}

TEST(StyledColumnListbox, HeadersDefinedColumnsCountedAndSetsSwitched) {
    ColumnBox b;
    b.box.SetColumns(-3);  // no header yet: only the count
    EXPECT_EQ(b.box.Columns(), 0);
    TObject not_a_header;
    // The property only takes a header control: any other object is refused, while the header is
    // accepted when passed as a plain TObject pointer.
    EXPECT_FALSE(b.box.Properties().Set(u"HeaderControl", TPropValue(&not_a_header)));
    EXPECT_TRUE(b.box.Properties().Set(u"HeaderControl", TPropValue(static_cast<TObject*>(&b.header))));
    EXPECT_EQ(b.box.HeaderControl(), &b.header);
    b.box.SetColumns(-1);
    EXPECT_EQ(b.box.Columns(), 0);
    EXPECT_EQ(b.header.Sections().Count(), 0);

    b.box.DefineHeaders({{u"word", 20}, {u"freq", 30}, {u"texts", 50}}, false);
    // The given 20, 30 and 50 come out three times as large, 60, 90 and 150, filling the 300
    // client width.
    EXPECT_EQ(b.Widths(), (std::vector<int32_t>{60, 90, 150}));
    EXPECT_EQ(b.box.HeaderHeadings(), (std::vector<std::u16string>{u"word", u"freq", u"texts"}));
    EXPECT_EQ(b.header.Sections().Items(2).Text, u"texts");
    EXPECT_FALSE(b.box.Autosizing_Columns);
    b.header.DragSectionEdge(0, 80);  // the last one reaches the edge
    // The first edge moves to 80, the middle section keeps 90, and the last takes the rest up to
    // the outer 304.
    EXPECT_EQ(b.Widths(), (std::vector<int32_t>{80, 90, 304 - 170}));

    TArrayOfStringLists sets;
    for (const char16_t* line : {u"a\t1", u"b\t2"}) {
        sets.push_back(std::make_unique<TStringList>());
        sets.back()->Add(line);
    }
    sets.push_back(nullptr);
    const int32_t redraws = b.box.RedrawCount();
    b.box.SetStringData(&sets, 2, 1);
    EXPECT_EQ(b.box.RedrawCount(), redraws + 1);  // one update
    EXPECT_EQ(b.box.Columns(), 2);
    ASSERT_EQ(b.box.Items().Count(), 1);
    EXPECT_EQ(b.box.Items()[0], u"b\t2");
    b.box.SetCurrentStringSet(3);  // the number of sets: nothing changes
    EXPECT_EQ(b.box.CurrentStringSet(), 1);
    EXPECT_EQ(b.box.Items()[0], u"b\t2");
    b.box.SetCurrentStringSet(0);
    EXPECT_EQ(b.box.Items()[0], u"a\t1");
    b.box.SetStringData(&sets, 2, 2);  // a missing list: empty
    EXPECT_EQ(b.box.Items().Count(), 0);
    // An index past the end empties the box here, whereas SetCurrentStringSet ignored the
    // out-of-range 3 and kept the current set.
    b.box.SetStringData(&sets, 2, 7);
    EXPECT_EQ(b.box.Items().Count(), 0);
}

TEST(StyledColumnListbox, HeaderClicksPassFalseThenTrueAndDrawTheTriangle) {
    ColumnBox b;
    b.box.SetHeaderControl(&b.header);
    b.box.SetColumns(3);
    std::vector<bool> passed;
    bool answer = false;
    b.box.OnSortTheColumn = [&](TObject* sender, int32_t column, bool ascending) {
        EXPECT_EQ(sender, &b.box);
        EXPECT_EQ(column, 1);
        passed.push_back(ascending);
        return answer;
    };
    b.header.ClickSection(1);  // not sorted: nothing changes
    EXPECT_EQ(b.box.CurrentSortColumn(), -1);
    answer = true;
    // The refused first click left the column unsorted, so this click again asks for false. Once
    // that is accepted, the third click asks for the opposite.
    b.header.ClickSection(1);
    b.header.ClickSection(1);
    EXPECT_EQ(passed, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(b.box.CurrentSortColumn(), 1);

    // Flag 1 is false again: the triangle points down. "a" is 5 x 11, so
    // h = 6, at (200 - 10, 20 - 9).
    b.header.PaintSections();
    std::vector<const TCanvasOp*> polygons;
    for (const TCanvasOp& op : b.rec.ops)
        if (op.kind == cop_polygon) polygons.push_back(&op);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0]->points, (std::vector<TPoint>{{188, 11}, {192, 11}, {190, 17}}));
    EXPECT_EQ(polygons[0]->state.pen.Color, 255);
    const auto texts = TextOps(b.rec);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1]->text, u"1");
    // The heading 1, 5 wide, is centred in the section from 100 to 200: 100 + 95 / 2 = 147.
    EXPECT_EQ(texts[1]->x, 100 + (100 - 5) / 2);
}

TEST(StyledListbox, PathsShortenedNumbersRightAligned) {
    TStyledListboxOwnerDrawnFixed box;
    TRecordingPainter rec;
    box.Canvas().SetPainter(&rec);
    box.SetBounds(0, 0, 124, 60);  // client 120: 24 units
    EXPECT_EQ(box.ItemHeight, 13);  // 11 x 5 div 4
    box.Items().Add(u"C:\\corpora\\english\\novels\\long name.txt");
    box.Items().Add(u"12,345");
    box.Items().Add(u"abc");
    box.ItemIndex = 2;
    box.PaintItems();
    const auto ops = TextOps(rec);
    ASSERT_EQ(ops.size(), 3u);
    // The path is shortened with an ellipsis in the middle, keeping the drive at the front and the
    // whole file name at the end.
    EXPECT_EQ(ops[0]->text.substr(0, 3), u"C:\\");
    EXPECT_NE(ops[0]->text.find(u"..."), std::u16string::npos);
    EXPECT_EQ(ops[0]->text.substr(ops[0]->text.size() - 13), u"long name.txt");
    // 12,345 is right-aligned: it starts at 120, less its width of 30 and one M.
    EXPECT_EQ(ops[1]->x, 120 - 30 - 5);
    EXPECT_EQ(ops[2]->x, 0);
    EXPECT_EQ(ops[2]->state.font_color, box.fSelectionTextColour);
    EXPECT_EQ(ops[2]->state.brush.Color, box.fSelectionColour);
}

TEST(StyledListbox, ClassKindsAndStyle) {
    TStyledColumnListbox box;
    EXPECT_TRUE(IsKindOf(&box, u"TCustomListBox"));
    EXPECT_TRUE(IsKindOf(&box, u"TStyledListbox"));
    EXPECT_EQ(box.ClassName(), u"TStyledColumnListbox");
    EXPECT_EQ(box.Style, lbOwnerDrawFixed);
    TMyAdvTreeView tree;
    EXPECT_TRUE(IsKindOf(&tree, u"TAdvTreeView"));
    TContainBox contain;
    EXPECT_TRUE(IsKindOf(&contain, u"TCustomControl"));
}

TEST(MyAdvTreeView, AllStringsNumberTheLeavesInNodeOrder) {
    TAdvTreeView tree;
    tree.Columns = {u"word", u"freq"};
    const int32_t top = tree.AddNode(-1, {u"THE", u"10"});
    tree.AddNode(top, {u"the", u"7"});
    tree.AddNode(top, {u"The", u"3"});
    tree.AddNode(-1, {u"OF", u"4"});
    TMyAdvTreeView view;
    std::vector<int32_t> columns;
    std::u16string text;
    view.AllStringsOfTreeview(tree, text,
                              [&](TObject* sender, int32_t column, const TAdvTreeViewVirtualNode&,
                                  TAdvTreeViewNodeTextMode mode, std::u16string& cell) {
                                  EXPECT_EQ(sender, &view);
                                  EXPECT_EQ(mode, tmDrawing);
                                  columns.push_back(column);
                                  if (column == 1) cell += u"!";
                              });
    // Column names make the first line. Each node gives a line starting with a number column,
    // blank for the node with children and counting the others 1, 2, 3 in node order. The
    // callback's change to each cell appears in the text.
    EXPECT_EQ(text, u"word\tfreq\r\n \tTHE\t10!\r\n1\tthe\t7!\r\n2\tThe\t3!\r\n3\tOF\t4!\r\n");
    // The callback runs once per node cell, four nodes by two columns, and not for the heading
    // line.
    EXPECT_EQ(columns.size(), 8u);
}

}  // namespace
}  // namespace cv
