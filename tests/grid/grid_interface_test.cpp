#include "grid/CVAdvStringGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "tests/support/recording_grid.h"

namespace cv {
namespace {

TEST(GridInterfaceTest, ANewGridShowsNoListAndNeedsNothing) {
    testing_support::RecordingGrid grid;
    EXPECT_FALSE(grid.NeedsRepaint);
    EXPECT_EQ(grid.ListType, lt_none_in_use);
    EXPECT_EQ(grid.GridKind, grid_none);
    EXPECT_FALSE(grid.ShowRuler);
    EXPECT_TRUE(std::all_of(std::begin(grid.RulerPlotWordCloudFeatures),
                            std::end(grid.RulerPlotWordCloudFeatures), [](uint8_t b) { return b == 0; }));
    for (const auto& rec : grid.WordHandlingColours)
        for (TColor c : rec.colourset.colours) EXPECT_EQ(c, 0);
}

TEST(GridInterfaceTest, RestylingNamesEveryPart) {
    EXPECT_EQ(kAllGridStyleParts, 0x1FFFFFFFu);
}

}  // namespace
}  // namespace cv
