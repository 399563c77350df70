#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/CairoCanvas.h"

using namespace cv;

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
}

TEST(CairoCanvas, ShapesFillWithTheBrushAndOutlineWithThePen) {
    TCairoImage image(20, 20);
    TCanvas& canvas = image.Canvas();
    canvas.Pen() = {0xFF0000, 1, psSolid};  // blue
    canvas.Brush() = {0x0000FF, bsSolid};   // red
    canvas.Rectangle(2, 2, 10, 10);
    canvas.Pen().Style = psClear;
    canvas.Polygon({{12, 12}, {18, 12}, {18, 18}, {12, 18}});
    const TBitmap b = image.ToBitmap();
    EXPECT_EQ(b.Pixel(2, 2), kBlue);   // the outline's first pixel
    EXPECT_EQ(b.Pixel(9, 5), kBlue);   // its last column, inside the rect
    EXPECT_EQ(b.Pixel(10, 5), kWhite);  // right edge excluded
    EXPECT_EQ(b.Pixel(5, 5), kRed);
    EXPECT_EQ(b.Pixel(15, 15), kRed);
    EXPECT_EQ(b.Pixel(1, 1), kWhite);
}

TEST(CairoCanvas, HatchedBrushLeavesTheBackgroundBetweenItsLines) {
    TCairoImage image(16, 16);
    TCanvas& canvas = image.Canvas();
    canvas.Brush() = {0x0000FF, bsHorizontal};
    canvas.FillRect({0, 0, 16, 16});
    const TBitmap b = image.ToBitmap();
    EXPECT_EQ(b.Pixel(5, 0), kRed);
    EXPECT_EQ(b.Pixel(5, 8), kRed);
    EXPECT_EQ(b.Pixel(5, 4), kWhite);
}

TEST(CairoCanvas, ClipRectLimitsLaterDrawing) {
    TCairoImage image(10, 10);
    TCanvas& canvas = image.Canvas();
    canvas.Brush().Color = 0x0000FF;
    canvas.SetClipRect({0, 0, 5, 10});
    canvas.FillRect({0, 0, 10, 10});
    canvas.RemoveClipRect();
    canvas.Brush().Color = 0xFF0000;
    canvas.FillRect({0, 8, 10, 10});
    const TBitmap b = image.ToBitmap();
    EXPECT_EQ(b.Pixel(4, 4), kRed);
    EXPECT_EQ(b.Pixel(5, 4), kWhite);
    EXPECT_EQ(b.Pixel(9, 9), kBlue);
}

TEST(CairoCanvas, MetricsAgreeWithThemselves) {
    TCairoMetrics metrics;
    TFont font;
    font.SetName(u"DejaVu Sans");
    font.SetHeight(-12);
    const std::u16string text = u"Wide text e\u0301 \u00E9";
    const auto n = static_cast<int32_t>(text.size());
    std::vector<int32_t> extents(text.size());
    metrics.PartialExtents(font, text.data(), n, extents.data());
    for (size_t i = 1; i < extents.size(); ++i) EXPECT_GE(extents[i], extents[i - 1]) << i;
    const int32_t width = metrics.TextWidth(font, text.data(), n);
    EXPECT_GT(width, 50);
    EXPECT_NEAR(extents.back(), width, 2);
    EXPECT_EQ(metrics.TextWidth(font, text.data(), 0), 0);
    EXPECT_GE(metrics.TextHeight(font), 12);
    const int32_t regular = metrics.TextWidth(font, u"WWWW", 4);
    font.SetStyle({fsBold});
    EXPECT_GT(metrics.TextWidth(font, u"WWWW", 4), regular);
    EXPECT_THROW(TCairoImage(-1, 5), EInvalidGraphic);
}

TEST(CairoCanvas, RemeasuredTextsFollowTheirFonts) {
    // Every (font, text) pair measured on one warmed metrics object answers
    // what a fresh object measures, whatever was measured before it.
    struct Case {
        const char16_t* name;
        int32_t height;
        TFontStyles style;
        std::u16string text;
    };
    const Case cases[] = {
        {u"DejaVu Sans", -12, {}, u"WWWW"},        {u"DejaVu Sans", -12, {fsBold}, u"WWWW"},
        {u"DejaVu Sans", -24, {}, u"WWWW"},        {u"DejaVu Serif", -12, {}, u"WWWW"},
        {u"DejaVu Sans", -12, {}, u"WWW"},         {u"DejaVu Sans", -12, {fsItalic}, u"iiii"},
        {u"DejaVu Sans", 65548, {}, u"WWWW"},      // a height differing only above 16 bits
    };
    TCairoMetrics warmed;
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            TFont font;
            font.SetName(c.name);
            font.SetHeight(c.height);
            font.SetStyle(c.style);
            TCairoMetrics fresh;
            const auto n = static_cast<int32_t>(c.text.size());
            EXPECT_EQ(warmed.TextWidth(font, c.text.data(), n), fresh.TextWidth(font, c.text.data(), n))
                << round << " " << c.height;
            EXPECT_EQ(warmed.TextHeight(font), fresh.TextHeight(font)) << round << " " << c.height;
        }
}
