#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"
#include "runtime/styles/colour_utils.h"
#include "styledcontrols/ColourListBoxesAndCombos.h"

namespace cv {
namespace {

TEST(ColourPickers, LabelPlacementForEveryPosition) {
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
    EXPECT_EQ(ColourItemText(0, lime, {ts_index, ts_hex}), u"001 0000ff00");
    EXPECT_EQ(ColourItemText(11, lime, {ts_index, ts_hex, ts_description}),
              u"012 0000ff00 Lime");
    EXPECT_EQ(ColourItemText(0, lime, {ts_description}), u"Lime");
    EXPECT_EQ(ColourItemText(0, lime, {}), u"");

    EXPECT_EQ(SwatchFrameColour(0x00C100, false), clBlack);  // green 193
    EXPECT_EQ(SwatchFrameColour(0xC0C0C0, false), 0xC0C0C0);
    EXPECT_EQ(SwatchFrameColour(0x400000, true), clWhite);

    // Dark colours get lighter, white gets darker; the hue stays.
    EXPECT_EQ(GetHighLightColor(0x000000, 19), 0x141414);
    EXPECT_EQ(GetHighLightColor(0xFFFFFF, 19), 0xEBEBEB);
    const TColor blue = GetHighLightColor(0x800000, 19);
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
    own.SortArray(cst_luminance);
    EXPECT_EQ(own.ColourName(0), u"Black");
    EXPECT_EQ(own.ColourName(2), u"White");
    EXPECT_EQ(shared.ColourName(0), u"White");
    EXPECT_EQ(MyColourArray[0].Name, u"White");

    // Sorting the shared array reorders it for every user of it.
    shared.SortArray(cst_luminance);
    EXPECT_EQ(MyColourArray[0].Name, u"Black");
    TColourArrayUser other;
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
    user.SetUseSharedArray(false);
    MyColourArray.pop_back();
    EXPECT_EQ(user.ColourCount(), 3);
    user.SetUseSharedArray(false);  // unchanged: the copy stays
    EXPECT_EQ(user.ColourCount(), 3);
    user.SetUseSharedArray(true);
    EXPECT_EQ(user.ColourCount(), 2);
    user.SetUseSharedArray(false);
    EXPECT_EQ(user.ColourCount(), 2);
}

}  // namespace
}  // namespace cv
