/*
 * Checks the cairo-backed canvas. Shapes, hatched fills and clipping are drawn into an in-memory
 * image and read back pixel by pixel through ToBitmap. Text metrics are checked against
 * themselves, against a fresh metrics object and across a printer's scale. The strike-out test
 * bypasses the canvas and drives TCairoPainter with a single text operation on a cairo context of
 * its own, so that it can set the scale. A new TCairoImage reads white wherever nothing was drawn.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <vector>

#include "platform/vcl/CairoCanvas.h"

using namespace cv;

namespace {
// Pixels read back as alpha, red, green, blue from the high byte down, while the canvas takes
// colours with red in the low byte; so the pen's 0xFF0000 reads back as kBlue.
constexpr uint32_t kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
}

TEST(CairoCanvas, ShapesFillWithTheBrushAndOutlineWithThePen) {
    TCairoImage image(20, 20);
    TCanvas& canvas = image.Canvas();
    canvas.Pen() = {0xFF0000, 1, psSolid};  // blue
    canvas.Brush() = {0x0000FF, bsSolid};   // red
    // The outline covers columns and rows 2 to 9: the right and bottom coordinates are excluded,
    // as the checks at x 9 and 10 show. The inside is filled with the red brush.
    canvas.Rectangle(2, 2, 10, 10);
    // With a clear pen the polygon is drawn by the brush alone.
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
    // A horizontal hatch colours rows 0 and 8 but leaves row 4 as background, so the brush does
    // not fill the space between its lines.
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
    // The clip keeps x below 5, so the first fill covers only the left half. After RemoveClipRect
    // the second fill reaches the full width in rows 8 and 9.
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
    // Mixes an e followed by a combining accent with a precomposed accented e, so the extents are
    // checked over a combining mark as well as over plain letters.
    const std::u16string text = u"Wide text e\u0301 \u00E9";
    const auto n = static_cast<int32_t>(text.size());
    std::vector<int32_t> extents(text.size());
    metrics.PartialExtents(font, text.data(), n, extents.data());
    // The extents must never decrease, and the last must match the whole text's width within 2
    // pixels.
    for (size_t i = 1; i < extents.size(); ++i) EXPECT_GE(extents[i], extents[i - 1]) << i;
    const int32_t width = metrics.TextWidth(font, text.data(), n);
    EXPECT_GT(width, 50);
    EXPECT_NEAR(extents.back(), width, 2);
    EXPECT_EQ(metrics.TextWidth(font, text.data(), 0), 0);
    EXPECT_GE(metrics.TextHeight(font), 12);
    const int32_t regular = metrics.TextWidth(font, u"WWWW", 4);
    font.SetStyle({fsBold});
    EXPECT_GT(metrics.TextWidth(font, u"WWWW", 4), regular);
    // A negative size is refused with EInvalidGraphic when the image is made.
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
    // One object measures every case twice. In the second round each answer may come from what
    // earlier measurements left behind, and it must still match a fresh object's answer.
    TCairoMetrics warmed;
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            TFont font;
            font.SetName(c.name);
            font.SetHeight(c.height);
            font.SetStyle(c.style);
            TCairoMetrics fresh;
            const auto n = static_cast<int32_t>(c.text.size());
            // A width remembered under too little of the font, such as missing the style or part
            // of the height, would give another case's answer here.
            EXPECT_EQ(warmed.TextWidth(font, c.text.data(), n), fresh.TextWidth(font, c.text.data(), n))
                << round << " " << c.height;
            EXPECT_EQ(warmed.TextHeight(font), fresh.TextHeight(font)) << round << " " << c.height;
        }
}

// A word drawn struck out differs from the plain word only inside the word's
// own box, and there in whole rows of pixels across its middle, whether the
// context draws in pixels or, as a printer's does, in scaled-down dots.
TEST(CairoCanvas, StruckOutTextIsStruckAcrossItsMiddleAtAnyScale) {
    constexpr int32_t kWidth = 160, kHeight = 60, kLeft = 20, kTop = 20, kSize = 20;
    // Draws HHHH at the given scale. Position and font height are divided by the scale, so on the
    // device the word always starts at (20, 20) and is 20 pixels high: at 96/600 the op holds 125
    // for each, and 125 × 0.16 is 20 again.
    auto render = [&](double scale, TFontStyles style) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        cairo_t* cr = cairo_create(s);
        // Paints the surface white first, since a new cairo image surface starts with every pixel
        // zero.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_scale(cr, scale, scale);
        TCairoPainter painter(cr);
        TCanvasOp op;
        op.kind = cop_text_out;
        op.x = static_cast<int32_t>(std::lround(kLeft / scale));
        op.y = static_cast<int32_t>(std::lround(kTop / scale));
        op.text = u"HHHH";
        op.state.font_name = u"DejaVu Sans";
        op.state.font_height = -static_cast<int32_t>(std::lround(kSize / scale));
        op.state.font_style = style;
        // A transparent background leaves only the glyphs and the strike line to change pixels, so
        // the two renders can differ only where the line is.
        op.state.bk_mode = TRANSPARENT;
        painter.Paint(op);
        TBitmap b(kWidth, kHeight);
        EXPECT_TRUE(painter.ReadPixels({0, 0, kWidth, kHeight}, b));
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        return b;
    };
    TCairoMetrics metrics;
    TFont font;
    font.SetName(u"DejaVu Sans");
    font.SetHeight(-kSize);
    const int32_t text_width = metrics.TextWidth(font, u"HHHH", 4);
    for (const double scale : {1.0, 96.0 / 600.0}) {
        const TBitmap plain = render(scale, {});
        const TBitmap struck = render(scale, {fsStrikeOut});
        int32_t outside = 0, first_row = kHeight, last_row = -1;
        for (int32_t y = 0; y < kHeight; ++y) {
            int32_t changed = 0;
            for (int32_t x = 0; x < kWidth; ++x) {
                if (plain.Pixel(x, y) == struck.Pixel(x, y)) continue;
                // The box allows one pixel either side of the measured width and four rows below
                // the nominal size, for pixels that spill over.
                const bool inside = x >= kLeft - 1 && x <= kLeft + text_width + 1 && y >= kTop && y < kTop + kSize + 4;
                if (!inside) ++outside;
                ++changed;
            }
            // a row of the line crosses most of the word
            if (changed > text_width / 2) {
                // Rows where more than half the word's width changed count as the line's rows; the
                // first and last such rows bound the line.
                first_row = std::min(first_row, y);
                last_row = std::max(last_row, y);
            }
        }
        EXPECT_EQ(outside, 0) << "scale " << scale;
        ASSERT_GE(last_row, first_row) << "scale " << scale << ": no line across the word";
        // across the middle of the capitals, not at their top or foot
        EXPECT_GT(first_row, kTop + kSize / 4) << "scale " << scale;
        // Together with the previous check, the line must start below the top quarter of the
        // capitals (first row past 25) and end above their foot (last row before 40).
        EXPECT_LT(last_row, kTop + kSize) << "scale " << scale;
    }
}

// A text measures in proportion to its size, unrounded by hinting: what fits
// a column on the screen fits it scaled to a printer's dots.
TEST(CairoCanvas, WidthsScaleWithTheFontSize) {
    // Heights are scaled by 600/96, that is 6.25, and rounded: -11 becomes -69. The ratio actually
    // used is therefore 69/11, about 6.27, and the bounds below are computed with it rather than
    // with 6.25.
    constexpr double kRatio = 600.0 / 96.0;
    TCairoMetrics metrics;
    for (const int32_t height : {-11, -13, -16})
        for (const std::u16string text : {u"100.00", u"50.00", u"dispersion", u"1594-1674", u"lemmas"}) {
            TFont font;
            font.SetName(u"DejaVu Sans");
            font.SetHeight(height);
            const auto n = static_cast<int32_t>(text.size());
            const int32_t screen = metrics.TextWidth(font, text.data(), n);
            const auto scaled = static_cast<int32_t>(std::lround(height * kRatio));
            const double ratio = double(scaled) / height;
            font.SetHeight(scaled);
            const int32_t printed = metrics.TextWidth(font, text.data(), n);
            // The printed width may be at most the screen width times the ratio, rounded up. It
            // must be at least one pixel less than that times the ratio, rounded down, which
            // allows for the screen width having been rounded to whole pixels.
            EXPECT_LE(printed, std::ceil(screen * ratio)) << "height " << height << " " << UTF8Encode(text);
            EXPECT_GE(printed, std::floor((screen - 1) * ratio)) << "height " << height << " " << UTF8Encode(text);
        }
}
