/*
 * Checks two things about grids. A newly built recording grid starts with no list or grid kind, no
 * repaint pending, the ruler hidden, and all ruler and word colours zeroed. A tool window list
 * holding one grid page restyles that grid to the office style when its colours differ, then
 * leaves it alone once they match. The second test swaps the process-wide office and global styles
 * and sets them back at its end, so later tests see the saved ones.
 */
#include "grid/CVGridInterface.h"

#include <gtest/gtest.h>

#include <cstring>

#include "corpus/results/ToolPagesU.h"
#include "grid/CVAdvStringGrid.h"
#include "runtime/styles/MyTMSStyleBase.h"
#include "runtime/styles/TMS_utils.h"
#include "suite/tokenpool/TOKENPOOL7_colours.h"
#include "tests/support/recording_grid.h"

namespace cv {
namespace {

TEST(GridInterfaceTest, ANewGridShowsNoListAndNeedsNothing) {
    testing_support::RecordingGrid grid;
    EXPECT_FALSE(grid.NeedsRepaint);
    EXPECT_EQ(grid.ListType, lt_none_in_use);
    EXPECT_EQ(grid.GridKind, grid_none);
    EXPECT_FALSE(grid.ShowRuler);
    // A value-initialised record is the all-zero reference; memcmp checks the ruler colours byte
    // for byte.
    const TRulerPlotWordCloudColoursRec zero{};
    EXPECT_EQ(std::memcmp(&grid.RulerPlotWordCloudFeatures, &zero, sizeof zero), 0);
    for (const auto& rec : grid.WordHandlingColourDetails)
        for (TColor c : rec.colourset.colours) EXPECT_EQ(c, 0);
}

TEST(GridInterfaceTest, TheToolWindowListRestylesAGridWhoseColoursDoNotMatch) {
    const TTMSStyle saved_office = GetTMSOfficeStyle();
    const TTMSStyle saved_global = GlobalTMSStyle;
    const TTMSStyle style = tmsStyle3;
    const TColor background = GetABaseTMSBackgroundColour(style);
    SetTMSOfficeStyle(style);
    TCVAdvStringGrid grid;  // a new grid: the first style, no word colours
    // These preconditions make sure the restyle below has something to change; without them the
    // later expectations could pass with no work done.
    ASSERT_NE(grid.ComponentStyle(), style);
    ASSERT_FALSE(grid.AllColoursMatchStyle(style, background));
    TOneToolWindowList list;
    auto* page = new TToolWindowPage;
    page->Kind = tw_grid;
    page->Grid = &grid;
    list.Add(page);

    list.SetAllGridsToStyle(true);
    EXPECT_TRUE(grid.AllColoursMatchStyle(style, background));
    EXPECT_EQ(GlobalTMSStyle, style);
    EXPECT_EQ(grid.ComponentStyle(), style);
    EXPECT_EQ(grid.AppColor(), kAllGridStyleParts);
    EXPECT_EQ(grid.Color, background);
    EXPECT_EQ(grid.TMSGradFrom, GetABaseTMSGradientBackgroundLightColour(style));
    EXPECT_EQ(grid.TMSGradTo, GetABaseTMSGradientBackgroundDarkColour(style));
    TWordHandlingColourRecsArray expected;
    GetAllWordHandlingColourRecsOfStyle(style, expected);
    EXPECT_EQ(std::memcmp(grid.WordHandlingColourDetails, expected, sizeof expected), 0);

    // Once it matches, the grid is left alone.
    const int32_t invalidations = grid.InvalidationCount();
    // Color changes only after the match. The unchanged invalidation count and the surviving white
    // show the second call did no restyling.
    grid.Color = clWhite;
    list.SetAllGridsToStyle(true);
    EXPECT_EQ(grid.InvalidationCount(), invalidations);
    EXPECT_EQ(grid.Color, clWhite);

    SetTMSOfficeStyle(saved_office);
    GlobalTMSStyle = saved_global;
}

}  // namespace
}  // namespace cv
