#include "grid/CVGridInterface.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/recording_grid.h"

namespace cv {
namespace {

TEST(GridInterfaceTest, ANewGridShowsNoListAndNeedsNothing) {
    testing_support::RecordingGrid grid;
    EXPECT_FALSE(grid.NeedsRepaint);
    EXPECT_EQ(grid.ListType, lt_none_in_use);
    EXPECT_EQ(grid.GridKind, grid_none);
    EXPECT_FALSE(grid.ShowRuler);
    const TRulerPlotWordCloudColoursRec zero{};
    EXPECT_EQ(std::memcmp(&grid.RulerPlotWordCloudFeatures, &zero, sizeof zero), 0);
    for (const auto& rec : grid.WordHandlingColourDetails)
        for (TColor c : rec.colourset.colours) EXPECT_EQ(c, 0);
}

TEST(GridInterfaceTest, RestylingNamesEveryPart) {
    EXPECT_EQ(kAllGridStyleParts, clNone);
}

}  // namespace
}  // namespace cv
