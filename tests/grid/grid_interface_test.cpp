#include "grid/CVAdvStringGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace cv {
namespace {

// The least grid: answers from fields the test sets.
class StubGrid : public TCVAdvStringGrid {
public:
    bool AllColoursMatchStyle(TTMSStyle style, TColor colour) const override {
        return style == shown_style && colour == shown_colour;
    }
    void SetStyleAndAppColor(bool, uint32_t colour_mask) override { last_mask = colour_mask; }
    bool GridDataHasIndex() const override { return has_index; }
    void Refresh() override { ++refreshes; }

    TTMSStyle shown_style = tmsStyle0;
    TColor shown_colour = 0;
    uint32_t last_mask = 0;
    bool has_index = false;
    int refreshes = 0;
};

TEST(GridInterfaceTest, ANewGridShowsNoListAndNeedsNothing) {
    StubGrid grid;
    EXPECT_FALSE(grid.NeedsRepaint);
    EXPECT_EQ(grid.ListType, lt_none_in_use);
    EXPECT_EQ(grid.GridKind, grid_none);
    EXPECT_FALSE(grid.ShowRuler);
    EXPECT_TRUE(std::all_of(std::begin(grid.RulerPlotWordCloudFeatures),
                            std::end(grid.RulerPlotWordCloudFeatures), [](uint8_t b) { return b == 0; }));
    for (const auto& rec : grid.WordHandlingColours)
        for (TColor c : rec.colourset.colours) EXPECT_EQ(c, 0);
}

TEST(GridInterfaceTest, ServicesAreReachedThroughTheInterface) {
    StubGrid stub;
    stub.shown_style = tmsStyle3;
    stub.shown_colour = 0x00FFEEDD;
    stub.has_index = true;
    TCVAdvStringGrid& grid = stub;

    struct Case {
        TTMSStyle style;
        TColor colour;
        bool matches;
    };
    const Case cases[] = {
        {tmsStyle3, 0x00FFEEDD, true},
        {tmsStyle3, 0x00FFEEDE, false},
        {tmsStyle4, 0x00FFEEDD, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.AllColoursMatchStyle(c.style, c.colour), c.matches) << int(c.style) << " " << c.colour;

    grid.SetStyleAndAppColor(true, kAllGridStyleParts);
    EXPECT_EQ(stub.last_mask, 0x1FFFFFFFu);
    EXPECT_TRUE(grid.GridDataHasIndex());
    grid.Refresh();
    EXPECT_EQ(stub.refreshes, 1);
}

}  // namespace
}  // namespace cv
