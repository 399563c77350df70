/*
 * Checks the graphics layer against a predictable text measurer and a painter that records every
 * call. TFixedCanvasMetrics derives glyph widths from the font. TCanvas measures text through the
 * metrics and hands out a device handle that the GDI-style measuring functions resolve back to
 * that canvas. A TRecordingPainter or a TMetafile receives each drawing call along with a snapshot
 * of pen, brush, font, background mode and alignment. The tests read the recorded ops by index, so
 * the order of canvas calls decides what each index holds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/Graphics.h"

using namespace cv;

// Size and Height express the same setting in points and pixels. A negative height is the
// character height at 96 pixels per inch, rounded: 8 points is 10.67 pixels, stored as -11, and 12
// points is 12 * 96 / 72 = 16, stored as -16. Size 0 maps to height 0. Setting a positive height
// of 20 reads back as a size of -15.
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

// Widths follow the font's pixel height: the default 11-pixel font is 5 units wide, bold adds one,
// and a 1-pixel font still gets width 1. At size 12 each of a, b and c is 8 wide, giving 24.
// SetWidthOf overrides one character, and PartialExtents writes the running total after each
// character, so a, M, a give 8, 28 and 36.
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

// The handle measures with whatever font the canvas holds at the time of the call, so the size and
// style set later apply to it. Empty text still reports the line height. GetTextExtentExPointW
// reports how many characters fit within the given extent: at 9 units each, two fit in 20.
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

// Destroying the canvas unregisters its handle, so measuring through the old handle returns false.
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

// The FillRect with a clear brush records no op. TextOut records a transparent background but
// leaves the canvas's own mode opaque. SetTextAlign returns the previous alignment. ExtTextOut
// keeps the clip rectangle only when ETO_CLIPPED is set. DrawText returns the text height and
// records the shortened string with an ellipsis, which at 5 units per character fits the 30-unit
// width.
TEST(Canvas, PainterGetsEachOperationWithTheCanvasState) {
    TFixedCanvasMetrics metrics;
    TRecordingPainter painter;
    TCanvas canvas(metrics, &painter);
    canvas.Brush().Color = 0x00FF00;
    canvas.FillRect({1, 2, 30, 40});
    canvas.Brush().Style = bsClear;
    canvas.FillRect({1, 2, 30, 40});  // a clear brush paints nothing
    canvas.Font().SetColor(0x0000FF);
    canvas.Font().SetStyle({fsItalic});
    canvas.TextOut(5, 6, u"ab");
    EXPECT_EQ(canvas.BkMode(), OPAQUE);  // TextOut's mode was its own
    EXPECT_EQ(canvas.SetTextAlign(TA_RIGHT), TA_LEFT);
    const TRect clip{0, 0, 50, 20};
    canvas.ExtTextOut(40, 3, ETO_CLIPPED | ETO_RTLREADING, &clip, u"cd");
    canvas.ExtTextOut(40, 3, 0, &clip, u"ef");  // unclipped: no clip rect kept
    EXPECT_EQ(canvas.DrawText(u"abcdefgh", {0, 0, 30, 11}, DT_END_ELLIPSIS), 11);

    ASSERT_EQ(painter.ops.size(), 5u);
    EXPECT_EQ(painter.ops[0].kind, cop_fill_rect);
    EXPECT_EQ(painter.ops[0].clip, (TRect{1, 2, 30, 40}));
    EXPECT_EQ(painter.ops[0].state.brush.Color, 0x00FF00);
    EXPECT_EQ(painter.ops[1].kind, cop_text_out);
    EXPECT_EQ(painter.ops[1].state.bk_mode, TRANSPARENT);
    EXPECT_EQ(painter.ops[1].state.font_color, 0x0000FF);
    EXPECT_EQ(painter.ops[1].state.font_style, TFontStyles{fsItalic});
    EXPECT_EQ(painter.ops[2].clip, clip);
    EXPECT_EQ(painter.ops[2].state.text_align, TA_RIGHT);
    EXPECT_EQ(painter.ops[2].options, ETO_CLIPPED | ETO_RTLREADING);
    EXPECT_EQ(painter.ops[3].clip, TRect{});
    EXPECT_EQ(painter.ops[4].kind, cop_draw_text);
    EXPECT_EQ(painter.ops[4].text, u"abc...");
}

// Positions are UTF-16 indices. The second half of a surrogate pair, a combining accent, and the
// character after a zero-width joiner each continue the previous character. Both ends of the
// string count as boundaries.
TEST(Canvas, CharacterBoundaries) {
    const std::u16string text = u"a\U0001F600e\u0301\u200Dx";
    std::vector<bool> got;
    for (size_t i = 0; i <= text.size(); ++i) got.push_back(IsCharacterBoundary(text, i));
    EXPECT_EQ(got, (std::vector<bool>{true, true, false, true, false, false, false, true}));
}

// Shapes record their bounding rectangle in clip and their vertices in points. Each LineTo records
// one segment that starts at the current pen position, then moves that position. SetClipRect and
// RemoveClipRect record cop_clip_rect with options 1 and 0. An empty polygon and a FrameRect with
// a clear brush record nothing, which leaves nine ops.
TEST(Canvas, ShapesCarryTheirGeometryPenAndBrush) {
    TFixedCanvasMetrics metrics;
    TRecordingPainter painter;
    TCanvas canvas(metrics, &painter);
    canvas.Pen() = {0x0000FF, 2, psDash};
    canvas.Brush() = {0x00FF00, bsDiagCross};
    canvas.Rectangle(1, 2, 10, 20);
    canvas.Ellipse({5, 5, 15, 9});
    canvas.Polygon({{47, 10}, {53, 10}, {50, 14}});
    canvas.MoveTo(3, 4);
    canvas.LineTo(8, 4);
    canvas.LineTo(8, 9);
    canvas.FrameRect({0, 0, 4, 4});
    canvas.SetClipRect({2, 2, 6, 6});
    canvas.RemoveClipRect();
    canvas.Polygon({});  // nothing
    canvas.Brush().Style = bsClear;
    canvas.FrameRect({0, 0, 4, 4});  // nothing with a clear brush
    canvas.Rectangle(0, 0, 1, 1);    // the outline still drawn

    ASSERT_EQ(painter.ops.size(), 9u);
    const auto& r = painter.ops[0];
    EXPECT_EQ(r.kind, cop_rectangle);
    EXPECT_EQ(r.clip, (TRect{1, 2, 10, 20}));
    EXPECT_EQ(r.state.pen, (TPen{0x0000FF, 2, psDash}));
    EXPECT_EQ(r.state.brush, (TBrush{0x00FF00, bsDiagCross}));
    EXPECT_EQ(painter.ops[1].kind, cop_ellipse);
    EXPECT_EQ(painter.ops[2].points, (std::vector<TPoint>{{47, 10}, {53, 10}, {50, 14}}));
    EXPECT_EQ(painter.ops[3].points, (std::vector<TPoint>{{3, 4}, {8, 4}}));
    EXPECT_EQ(painter.ops[4].points, (std::vector<TPoint>{{8, 4}, {8, 9}}));
    EXPECT_EQ(canvas.PenPos(), (TPoint{8, 9}));
    EXPECT_EQ(painter.ops[5].kind, cop_frame_rect);
    EXPECT_EQ(painter.ops[6].kind, cop_clip_rect);
    EXPECT_EQ(painter.ops[6].options, 1u);
    EXPECT_EQ(painter.ops[7].options, 0u);
    EXPECT_FALSE(canvas.HasClipRect());
    EXPECT_EQ(painter.ops[8].state.brush.Style, bsClear);
}

// Draw records the destination as the position plus the bitmap's size, and it keeps its own copy
// of the bitmap. CopyToBitmap returns false on a recording painter but still sizes the target to
// the requested rectangle. SetSize refuses a negative side or one above kMaxSide with
// EInvalidGraphic.
TEST(Canvas, BitmapsAreCopiedInAndSizedOnCopyOut) {
    TFixedCanvasMetrics metrics;
    TRecordingPainter painter;
    TCanvas canvas(metrics, &painter);
    TBitmap bitmap(2, 1);
    bitmap.SetPixel(1, 0, PixelOfColor(0x0000FF));
    EXPECT_EQ(bitmap.Pixel(1, 0), 0xFFFF0000u);  // red
    EXPECT_EQ(bitmap.Pixel(2, 0), 0u);           // outside
    canvas.Draw(5, 6, bitmap);
    bitmap.SetPixel(0, 0, 1);  // the operation kept its own copy
    ASSERT_EQ(painter.ops.size(), 1u);
    EXPECT_EQ(painter.ops[0].clip, (TRect{5, 6, 7, 7}));
    EXPECT_EQ(painter.ops[0].bitmap->Pixel(0, 0), 0u);

    TBitmap copy;
    EXPECT_FALSE(canvas.CopyToBitmap({1, 1, 4, 3}, copy));  // a recording keeps no pixels
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.Height(), 2);
    EXPECT_THROW(copy.SetSize(-1, 2), EInvalidGraphic);
    EXPECT_THROW(copy.SetSize(TBitmap::kMaxSide + 1, 1), EInvalidGraphic);
    EXPECT_EQ(copy.Width(), 3);  // unchanged after a refused size
}

// PlayOn maps the metafile's logical 100 by 50 onto the 200 by 100 target and shifts it right by
// 100. The rectangle 10,10,50,40 therefore lands at 120,20,200,80, text at x 20 moves to 140, and
// pen width and font height double as well. An empty metafile replays no ops.
TEST(Metafile, ReplaysScaledOntoAnyPainter) {
    TFixedCanvasMetrics metrics;
    TMetafile metafile(100, 50);
    {
        TCanvas canvas(metrics, &metafile);
        canvas.Font().SetHeight(-10);
        canvas.Pen().Width = 1;
        canvas.Rectangle(10, 10, 50, 40);
        canvas.MoveTo(0, 0);
        canvas.LineTo(100, 50);
        canvas.TextOut(20, 20, u"x");
    }
    TRecordingPainter target;
    metafile.PlayOn(target, {100, 0, 300, 100});  // twice as large, moved right
    ASSERT_EQ(target.ops.size(), 3u);
    EXPECT_EQ(target.ops[0].clip, (TRect{120, 20, 200, 80}));
    EXPECT_EQ(target.ops[0].state.pen.Width, 2);
    EXPECT_EQ(target.ops[1].points, (std::vector<TPoint>{{100, 0}, {300, 100}}));
    EXPECT_EQ(target.ops[2].x, 140);
    EXPECT_EQ(target.ops[2].state.font_height, -20);
    EXPECT_EQ(target.ops[2].clip, TRect{});  // unclipped text stays unclipped

    TRecordingPainter none;
    TMetafile empty;
    empty.PlayOn(none, {0, 0, 10, 10});
    EXPECT_TRUE(none.ops.empty());
}
