/*
 * Tests colour picker helpers and controls: label placement beside a combo, item text, swatch
 * frame colours, GetHighLightColor, how TColourArrayUser shares the global MyColourArray or keeps
 * its own copy, and what TColourSharingListbox and TColourSharingCombo draw, caught by a
 * TRecordingPainter. The fixture saves and restores MyColourArray, because sorting or resizing the
 * shared array is seen by every user of it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"
#include "runtime/styles/colour_utils.h"
#include "styledcontrols/ColourListBoxesAndCombos.h"
#include "platform/vcl/ClassKinds.h"

namespace cv {
namespace {

TEST(ColourPickers, LabelPlacementForEveryPosition) {
    // Traced with label 40 x 13 and caption 38: lpLeftTop x is 100 - 38 - 4 = 58; lpLeftCenter y
    // is 50 + (21 - 13) / 2 = 54; lpLeftBottom y is 50 + 21 - 13 = 58; lpTopLeft y is 50 - 13 - 4
    // = 33; lpBottomLeft y is 50 + 21 + 4 = 75; the *Left forms use x = 100 - 4 = 96; lpTopCenter
    // x is 100 + (120 - 40) / 2 = 140.
    const TRect combo{100, 50, 220, 71};  // 120 x 21
    struct Case {
        TLabelPosition position;
        TPoint want;
    };
    // Label 40 x 13, caption 38 wide, margin 4.
    const Case cases[] = {
        {lpLeftTop, {58, 50}},      {lpLeftCenter, {58, 54}},     {lpLeftBottom, {58, 58}},
        {lpTopLeft, {100, 33}},     {lpBottomLeft, {100, 75}},    {lpLeftTopLeft, {96, 50}},
        {lpLeftCenterLeft, {96, 54}}, {lpLeftBottomLeft, {96, 58}}, {lpTopCenter, {140, 33}},
        {lpBottomCenter, {140, 75}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelPlacement(c.position, combo, 40, 13, 38, 4), c.want) << int(c.position);
    // A label wider (161) and taller (30) than the combo is centred on it.
    EXPECT_EQ(LabelPlacement(lpTopCenter, combo, 161, 13, 159, 4), (TPoint{80, 33}));
    EXPECT_EQ(LabelPlacement(lpLeftCenter, combo, 40, 30, 38, 4), (TPoint{58, 46}));
}

TEST(ColourPickers, ItemTextAndFrames) {
    const TColorArrayItem lime{0x0000FF00, u"Lime"};
    // Index 0 is shown as "001", so numbers are one-based with three digits, and the colour as 8
    // lower-case hex digits.
    EXPECT_EQ(ColourItemText(0, lime, {ts_index, ts_hex}), u"001 0000ff00");
    EXPECT_EQ(ColourItemText(11, lime, {ts_index, ts_hex, ts_description}),
              u"012 0000ff00 Lime");
    EXPECT_EQ(ColourItemText(0, lime, {ts_description}), u"Lime");
    EXPECT_EQ(ColourItemText(0, lime, {}), u"");

    // 0x00C100 gets a black frame, 0xC0C0C0 keeps its own colour, and a selected 0x400000 gets
    // white.
    EXPECT_EQ(SwatchFrameColour(0x00C100, false), clBlack);  // green 193
    EXPECT_EQ(SwatchFrameColour(0xC0C0C0, false), 0xC0C0C0);
    EXPECT_EQ(SwatchFrameColour(0x400000, true), clWhite);

    // Dark colours get lighter, white gets darker; the hue stays.
    EXPECT_EQ(GetHighLightColor(0x000000, 19), 0x141414);
    EXPECT_EQ(GetHighLightColor(0xFFFFFF, 19), 0xEBEBEB);
    const TColor blue = GetHighLightColor(0x800000, 19);
    // The blue channel sits in the top byte, as in 0x800000, and must rise while red and green
    // stay equal.
    EXPECT_GT((blue >> 16) & 0xFF, 0x80);
    EXPECT_EQ(blue & 0xFF, (blue >> 8) & 0xFF);
}

class ColourArrayUserTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = MyColourArray;
        MyColourArray = {{0xFFFFFF, u"White"}, {0x0000FF, u"Red"}, {0x000000, u"Black"}};
    }
    void TearDown() override { MyColourArray = saved_; }
    TColorArray saved_;
};

TEST_F(ColourArrayUserTest, SortingAnOwnCopyLeavesTheSharedArrayAlone) {
    TColourArrayUser own, shared;
    own.SetUseSharedArray(false);
    // By luminance the own copy becomes Black, Red, White.
    own.SortArray(cst_luminance);
    EXPECT_EQ(own.ColourName(0), u"Black");
    EXPECT_EQ(own.ColourName(2), u"White");
    EXPECT_EQ(shared.ColourName(0), u"White");
    EXPECT_EQ(MyColourArray[0].Name, u"White");

    // Sorting the shared array reorders it for every user of it.
    shared.SortArray(cst_luminance);
    EXPECT_EQ(MyColourArray[0].Name, u"Black");
    TColourArrayUser other;
    // A user created after the sort sees the shared array already reordered, with White at index
    // 2.
    EXPECT_EQ(other.GetAColour(2), 0xFFFFFF);

    // Indices outside the array in use, unknown colours.
    EXPECT_EQ(own.GetAColour(3), 0);
    EXPECT_EQ(own.GetAColour(-1), 0);
    EXPECT_EQ(own.ColourName(3), u"");
    EXPECT_EQ(own.IndexOfColour(0x123456), -1);
    EXPECT_EQ(own.IndexOfColour(0x0000FF), 1);
}

TEST_F(ColourArrayUserTest, LeavingTheSharedArrayTakesAFreshCopy) {
    TColourArrayUser user;
    // The copy is taken at this call, so the pop_back below does not reach it.
    user.SetUseSharedArray(false);
    MyColourArray.pop_back();
    EXPECT_EQ(user.ColourCount(), 3);
    user.SetUseSharedArray(false);  // unchanged: the copy stays
    EXPECT_EQ(user.ColourCount(), 3);
    // Back on the shared array, which now has 2 colours; leaving it again copies those 2.
    user.SetUseSharedArray(true);
    EXPECT_EQ(user.ColourCount(), 2);
    user.SetUseSharedArray(false);
    EXPECT_EQ(user.ColourCount(), 2);
}

TEST_F(ColourArrayUserTest, ListBoxItemTextMarkAndSwatch) {
    MyColourArray = {{0x00FF00, u"Lime"}, {0xFF0000, u"Blue"}, {0x0000FF, u"Red"}};
    TColourSharingListbox box;
    EXPECT_TRUE(IsKindOf(&box, u"TCustomListBox"));
    // Width 80 before any bounds are set.
    EXPECT_EQ(box.Width(), 80);
    TRecordingPainter rec;
    box.Canvas().SetPainter(&rec);
    box.SetBounds(0, 0, 204, 60);  // client 200
    box.SetShowText({ts_index, ts_hex});
    box.SetDefaultColour(0x00FF00);
    box.CreateWnd();
    EXPECT_EQ(box.Count(), 3);
    // Item 0 holds the default colour, so its mark is drawn in the ellipse found below.
    box.MyDrawItem(&box, 0, {0, 0, 200, 16}, {});
    const TCanvasOp* ellipse = nullptr;
    const TCanvasOp* text = nullptr;
    for (const TCanvasOp& op : rec.ops) {
        if (op.kind == cop_ellipse) ellipse = &op;
        if (op.kind == cop_text_out) text = &op;
    }
    ASSERT_NE(ellipse, nullptr);  // the default colour's mark
    EXPECT_EQ(ellipse->state.brush.Color, GetHighLightColor(0, 19));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, u"001 0000ff00");
    // Swatch from 6 to 6 + min(40, 200 / 4); text m = 5 to its right.
    EXPECT_EQ(text->x, 51);
    EXPECT_EQ(text->y, 2);
    EXPECT_EQ(text->state.brush.Style, bsClear);

    rec.ops.clear();
    // Item 1 is selected and is not the default colour; no mark is drawn for it.
    box.MyDrawItem(&box, 1, {0, 16, 200, 32}, {odSelected});
    for (const TCanvasOp& op : rec.ops) EXPECT_NE(op.kind, cop_ellipse);

    // The array in use shrinks under the box: items past its end are not
    // drawn, and a new count follows it.
    MyColourArray.resize(1);
    rec.ops.clear();
    box.MyDrawItem(&box, 2, {0, 32, 200, 48}, {});
    // Index 2 is past the one remaining colour, so nothing at all is drawn.
    EXPECT_TRUE(rec.ops.empty());
    box.SetUseSharedArray(false);
    EXPECT_EQ(box.Count(), 1);
    MyColourArray.push_back({0x123456, u"x"});
    box.CreateWnd();
    EXPECT_EQ(box.Count(), 1);  // its own copy
}

TEST_F(ColourArrayUserTest, ComboFramesAndLabel) {
    MyColourArray = {{0x00FF00, u"Lime"}, {0x000040, u"Dark"}};
    TWinControl parent;
    TColourSharingCombo combo;
    combo.SetParent(&parent);
    TRecordingPainter rec;
    combo.Canvas().SetPainter(&rec);
    combo.CreateWnd();
    EXPECT_EQ(combo.Items().Count(), 2);
    struct Case {
        int32_t index;
        bool selected;
        TColor frame;
    };
    // Lime gets a black frame; Dark gets white when selected and its own colour otherwise.
    for (const Case& c : {Case{0, false, clBlack}, Case{1, true, clWhite}, Case{1, false, 0x000040}}) {
        rec.ops.clear();
        TOwnerDrawState state;
        if (c.selected) state.Include(odSelected);
        combo.DrawItem(c.index, {0, 0, 100, 20}, state);
        const TCanvasOp* frame = nullptr;
        for (const TCanvasOp& op : rec.ops)
            if (op.kind == cop_frame_rect) frame = &op;
        ASSERT_NE(frame, nullptr);
        // The frame is the square 1..19 inside the 20-pixel-high item rectangle.
        EXPECT_EQ(frame->clip, (TRect{1, 1, 19, 19}));
        EXPECT_EQ(frame->state.brush.Color, c.frame) << c.index << c.selected;
    }
    rec.ops.clear();
    combo.DrawItem(2, {0, 0, 100, 20}, {});
    // Index 2 is past the two items, so nothing is drawn.
    EXPECT_TRUE(rec.ops.empty());

    combo.Font.SetHeight(-13);  // a 13-pixel label
    combo.SetBounds(100, 50, 120, 21);
    combo.SetLabelPosition(lpLeftCenter);
    combo.SetLabelCaption(u"Colour");
    ASSERT_NE(combo.Label(), nullptr);
    // The label sits on the combo's parent, not on the combo.
    EXPECT_EQ(combo.Label()->Parent(), &parent);
    EXPECT_EQ(combo.Label()->Height(), 13);
    // Centred on the combo: 50 + (21 - 13) / 2 = 54.
    EXPECT_EQ(combo.Label()->Top(), 54);
    EXPECT_EQ(combo.Label()->Left(), 100 - combo.Label()->Width() - 4);
    EXPECT_EQ(combo.GetLabelCaption(), u"Colour");
    // By name: a position outside the enumeration is refused.
    EXPECT_FALSE(combo.Properties().Set(u"LabelPosition", TPropValue(int64_t{10})));
    EXPECT_TRUE(combo.Properties().Set(u"LabelPosition", TPropValue(int64_t{lpTopLeft})));
    // Above the combo: 50 - 13 - 4 = 33.
    EXPECT_EQ(combo.Label()->Top(), 50 - 13 - 4);
    combo.SetSelected(0x000040);
    EXPECT_EQ(combo.SelectedColourName(), u"Dark");
    combo.SetSelected(0x777777);
    // A colour not in the list clears the selection, and GetSelected then gives 0.
    EXPECT_EQ(combo.ItemIndex, -1);
    EXPECT_EQ(combo.GetSelected(), 0);
}

}  // namespace
}  // namespace cv
