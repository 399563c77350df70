#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/Graphics.h"

using namespace cv;

TEST(Font, SizeAndHeightFollowEachOther) {
    TFont font;
    EXPECT_EQ(font.Size(), 8);
    EXPECT_EQ(font.Height(), -11);
    struct {
        int32_t points, height;
    } const cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {72, -96}, {0, 0}};
    for (const auto& c : cases) {
        font.SetSize(c.points);
        EXPECT_EQ(font.Height(), c.height) << c.points;
        EXPECT_EQ(font.Size(), c.points) << c.points;
    }
    font.SetHeight(20);  // a positive height is the cell height: same pixels
    EXPECT_EQ(font.PixelHeight(), 20);
    EXPECT_EQ(font.Size(), -15);
}

TEST(FixedCanvasMetrics, WidthsFollowTheFont) {
    TFixedCanvasMetrics metrics;
    TFont font;
    EXPECT_EQ(metrics.UnitWidth(font), 5);
    EXPECT_EQ(metrics.TextHeight(font), 11);
    font.SetStyle({fsBold});
    EXPECT_EQ(metrics.UnitWidth(font), 6);
    font.SetStyle({});
    font.SetHeight(-1);
    EXPECT_EQ(metrics.UnitWidth(font), 1);  // never 0 wide
    font.SetSize(12);
    EXPECT_EQ(metrics.TextWidth(font, u"abc", 3), 24);
    metrics.SetWidthOf(u'M', 20);
    std::vector<int32_t> extents(3);
    metrics.PartialExtents(font, u"aMa", 3, extents.data());
    EXPECT_EQ(extents, (std::vector<int32_t>{8, 28, 36}));
}

TEST(Canvas, MeasuresInItsCurrentFontThroughItsHandle) {
    TFixedCanvasMetrics metrics;
    TCanvas canvas(metrics);
    const HDC dc = canvas.Handle();
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(canvas.TextExtent(u"abcd"), (TSize{20, 11}));
    EXPECT_EQ(canvas.TextExtent(u""), (TSize{0, 11}));

    canvas.Font().SetSize(12);
    canvas.Font().SetStyle({fsBold});
    EXPECT_EQ(canvas.TextWidth(u"abcd"), 36);
    EXPECT_EQ(canvas.TextHeight(u"abcd"), 16);
    TSize size;
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"ab", 2, &size));
    EXPECT_EQ(size, (TSize{18, 16}));

    int32_t fit = -1;
    ASSERT_TRUE(GetTextExtentExPointW(dc, u"abcd", 4, 20, &fit, nullptr, &size));
    EXPECT_EQ(fit, 2);
}

TEST(Canvas, HandleEndsWithTheCanvas) {
    TFixedCanvasMetrics metrics;
    HDC dc;
    {
        TCanvas canvas(metrics);
        dc = canvas.Handle();
        EXPECT_NE(FindTextMeasurer(dc), nullptr);
    }
    EXPECT_EQ(FindTextMeasurer(dc), nullptr);
    TSize size{7, 7};
    EXPECT_FALSE(GetTextExtentPoint32W(dc, u"a", 1, &size));
}
