/*
 * Implements fonts, fixed-width text metrics, bitmaps, metafile playback and a canvas that records
 * drawing as TCanvasOp values. Each canvas call builds an op with Op, and Emit stamps it with the
 * current pen, brush, font and text state before handing it to the painter. Without a painter,
 * drawing does nothing. Text is measured through a TCanvasMetrics, and the character-boundary test
 * keeps shortened strings from splitting surrogate pairs, ZWJ sequences or combining marks.
 * TMetafile::PlayOn replays recorded ops scaled into a destination rectangle.
 */
#include "platform/vcl/Graphics.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/vcl/SysUtils.h"

namespace cv {

namespace {

// a * b / c rounded half away from zero, kept within 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    // The product is taken in 64 bits so it cannot overflow. Halving c before adding rounds
    // magnitudes half up: MulDiv(10, 72, 96) is (720 + 48) / 96 = 8. The lower clamp is min + 1 so
    // that callers can negate the result.
    const int64_t p = int64_t{a} * b;
    const int64_t q = (std::llabs(p) + c / 2) / c;
    const int64_t r = p < 0 ? -q : q;
    return static_cast<int32_t>(std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min() + 1,
                                                    std::numeric_limits<int32_t>::max()));
}

char32_t CodePointAt(std::u16string_view text, size_t pos) {
    UChar32 c;
    const size_t len = text.size();
    // U16_GET steps back to the lead unit when pos is on a trail surrogate, so this gives the
    // whole code point. An unpaired surrogate comes back as itself.
    U16_GET(text.data(), 0, pos, len, c);
    return static_cast<char32_t>(c);
}

bool IsMark(char32_t c) {
    // True for the Mn, Mc and Me general categories.
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
}

TCanvasOp Op(TCanvasOpKind kind, int32_t x, int32_t y, const TRect& clip, uint32_t options,
             std::u16string text = {}) {
    TCanvasOp op;
    op.kind = kind;
    op.x = x;
    op.y = y;
    op.clip = clip;
    op.options = options;
    op.text = std::move(text);
    return op;
}

}  // namespace

bool IsCharacterBoundary(std::u16string_view text, size_t pos) {
    // The start and the end of the text are always boundaries.
    if (pos == 0 || pos >= text.size()) return true;
    if (U16_IS_TRAIL(text[pos]) && U16_IS_LEAD(text[pos - 1])) return false;
    if (text[pos] == u'\u200D' || text[pos - 1] == u'\u200D') return false;
    return !IsMark(CodePointAt(text, pos));
}

// ---------------------------------------------------------------------------
// TFont

int32_t TFont::Size() const { return -MulDiv(height_, 72, PixelsPerInch); }

// Stored negative, in pixels. Setting 12 points at 96 ppi gives MulDiv(12, 96, 72) = 16, so
// height_ is -16, and Size gives back -MulDiv(-16, 72, 96) = 12.
void TFont::SetSize(int32_t points) { height_ = -MulDiv(points, PixelsPerInch, 72); }

int32_t TFont::PixelHeight() const {
    // std::abs of INT32_MIN would overflow, so that value maps to the maximum.
    return height_ == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                           : std::abs(height_);
}

// ---------------------------------------------------------------------------
// TFixedCanvasMetrics

int32_t TFixedCanvasMetrics::UnitWidth(const TFont& font) const {
    // Half the pixel height, at least 1, plus one for bold: a 16-pixel font gives 8, or 9 when
    // bold.
    const int32_t base = std::max(1, font.PixelHeight() / 2);
    return font.Style().Contains(fsBold) && base < std::numeric_limits<int32_t>::max() ? base + 1
                                                                                        : base;
}

TFixedTextMeasurer& TFixedCanvasMetrics::For(const TFont& font) {
    // The one measurer is reconfigured on every call, so the reference reflects only the last font
    // passed.
    measurer_.SetUnitWidth(UnitWidth(font));
    measurer_.SetHeight(font.PixelHeight());
    return measurer_;
}

int32_t TFixedCanvasMetrics::TextWidth(const TFont& font, const char16_t* text, int32_t count) {
    return For(font).TextWidth(text, count);
}

// The same for any text: the font's pixel height.
int32_t TFixedCanvasMetrics::TextHeight(const TFont& font) { return font.PixelHeight(); }

void TFixedCanvasMetrics::PartialExtents(const TFont& font, const char16_t* text, int32_t count,
                                         int32_t* extents) {
    For(font).PartialExtents(text, count, extents);
}

// ---------------------------------------------------------------------------
// TBitmap

void TBitmap::SetSize(int32_t width, int32_t height) {
    // Throws before anything changes. On success every pixel is reset to 0, even when the size is
    // unchanged.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        throw EInvalidGraphic(u"Invalid bitmap size");
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

uint32_t TBitmap::Pixel(int32_t x, int32_t y) const {
    // Outside the bitmap, reads give 0 and writes are ignored.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void TBitmap::SetPixel(int32_t x, int32_t y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = argb;
}

// ---------------------------------------------------------------------------
// TMetafile

void TMetafile::PlayOn(TCanvasPainter& painter, const TRect& dest) const {
    // A metafile without a positive size plays nothing. Otherwise sx and sy map its recorded
    // coordinates onto dest.
    if (width_ <= 0 || height_ <= 0) return;
    const double sx = double(dest.Right - dest.Left) / width_;
    const double sy = double(dest.Bottom - dest.Top) / height_;
    auto X = [&](int32_t x) { return static_cast<int32_t>(std::nearbyint(dest.Left + x * sx)); };
    auto Y = [&](int32_t y) { return static_cast<int32_t>(std::nearbyint(dest.Top + y * sy)); };
    // Each op is copied, so the recorded ops stay unscaled for later playback.
    for (TCanvasOp op : ops_) {
        op.x = X(op.x);
        op.y = Y(op.y);
        // A clip-removal op (options 0) and unclipped text (empty clip) must keep their empty
        // rectangle. Scaling would move it to dest's corner and turn it into a real clip.
        if (!(op.kind == cop_clip_rect && op.options == 0) &&
            !(op.kind == cop_text_out && op.clip == TRect{}))
            op.clip = {X(op.clip.Left), Y(op.clip.Top), X(op.clip.Right), Y(op.clip.Bottom)};
        for (TPoint& p : op.points) p = {X(p.X), Y(p.Y)};
        // The pen width is scaled by the vertical factor and kept at 1 or more. A width of 0 stays
        // 0.
        if (op.state.pen.Width > 0)
            op.state.pen.Width =
                std::max(1, static_cast<int32_t>(std::nearbyint(op.state.pen.Width * sy)));
        op.state.font_height = static_cast<int32_t>(std::nearbyint(op.state.font_height * sy));
        painter.Paint(op);
    }
}

void TMetafile::PlayOn(TCanvas& canvas, const TRect& dest) const {
    if (canvas.Painter() != nullptr) PlayOn(*canvas.Painter(), dest);
}

// ---------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas(TCanvasMetrics& metrics, TCanvasPainter* painter)
    : metrics_(metrics), painter_(painter) {}

uint32_t TCanvas::SetTextAlign(uint32_t align) { return std::exchange(text_align_, align); }

int32_t TCanvas::SetBkMode(int32_t mode) { return std::exchange(bk_mode_, mode); }

void TCanvas::Emit(TCanvasOp op) {
    // The state is recorded with each op, so a painter never needs to query the canvas.
    if (painter_ == nullptr) return;
    op.state = {font_.Color(), font_.Style(), brush_, text_align_, bk_mode_,
                pen_,          font_.Name(),  font_.Height()};
    painter_->Paint(op);
}

void TCanvas::FrameRect(const TRect& rect) {
    // The frame is drawn with the brush, so a clear brush draws nothing.
    if (brush_.Style == bsClear) return;
    Emit(Op(cop_frame_rect, 0, 0, rect, 0));
}

void TCanvas::Rectangle(const TRect& rect) { Emit(Op(cop_rectangle, 0, 0, rect, 0)); }

void TCanvas::Ellipse(const TRect& rect) { Emit(Op(cop_ellipse, 0, 0, rect, 0)); }

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.empty()) return;
    // The op's position is the first vertex, and an empty polygon is not emitted.
    TCanvasOp op = Op(cop_polygon, points[0].X, points[0].Y, {}, 0);
    op.points = points;
    Emit(std::move(op));
}

void TCanvas::LineTo(int32_t x, int32_t y) {
    TCanvasOp op = Op(cop_line, x, y, {}, 0);
    // Drawn from the current pen position, which then moves to the end point.
    op.points = {pen_pos_, TPoint{x, y}};
    pen_pos_ = {x, y};
    Emit(std::move(op));
}

void TCanvas::SetClipRect(const TRect& rect) {
    clip_ = rect;
    has_clip_ = true;
    // Options 1 sets a clip and 0 removes it, which is the distinction PlayOn relies on.
    Emit(Op(cop_clip_rect, 0, 0, rect, 1));
}

void TCanvas::RemoveClipRect() {
    clip_ = {};
    has_clip_ = false;
    Emit(Op(cop_clip_rect, 0, 0, {}, 0));
}

void TCanvas::Draw(int32_t x, int32_t y, const TBitmap& bitmap) {
    StretchDraw({x, y, x + bitmap.Width(), y + bitmap.Height()}, bitmap);
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& bitmap) {
    TCanvasOp op = Op(cop_draw_bitmap, rect.Left, rect.Top, rect, 0);
    // The bitmap is copied, so later changes to the caller's bitmap do not alter the recorded op.
    op.bitmap = std::make_shared<const TBitmap>(bitmap);
    Emit(std::move(op));
}

bool TCanvas::CopyToBitmap(const TRect& rect, TBitmap& bitmap) {
    // The bitmap is resized and zeroed even without a painter, with negative extents taken as 0.
    bitmap.SetSize(std::max(0, rect.Right - rect.Left), std::max(0, rect.Bottom - rect.Top));
    return painter_ != nullptr && painter_->ReadPixels(rect, bitmap);
}

void TCanvas::FillRect(const TRect& rect) {
    if (brush_.Style == bsClear) return;
    Emit(Op(cop_fill_rect, 0, 0, rect, 0));
}

void TCanvas::TextOut(int32_t x, int32_t y, std::u16string_view text) {
    // A clear brush makes the text background transparent for this call only. The previous mode is
    // restored afterwards.
    const int32_t mode = SetBkMode(brush_.Style == bsClear ? TRANSPARENT : OPAQUE);
    ExtTextOut(x, y, 0, nullptr, text);
    bk_mode_ = mode;
}

void TCanvas::ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* clip,
                         std::u16string_view text) {
    TCanvasOp op = Op(cop_text_out, x, y, {}, options, std::u16string(text));
    // The clip is kept only with ETO_CLIPPED. Otherwise it stays empty, which PlayOn treats as
    // unclipped.
    if (clip != nullptr && (options & ETO_CLIPPED) != 0) op.clip = *clip;
    Emit(std::move(op));
}

int32_t TCanvas::DrawText(std::u16string_view text, const TRect& rect, uint32_t format) {
    Emit(Op(cop_draw_text, rect.Left, rect.Top, rect, format,
             EllipsisForm(text, rect.Right - rect.Left, format)));
    // Answers one line height of the font, whatever the text is.
    return metrics_.TextHeight(font_);
}

std::u16string TCanvas::EllipsisForm(std::u16string_view text, int32_t width, uint32_t format) {
    std::u16string shown(text);
    if ((format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) == 0 || TextWidth(text) <= width)
        return shown;
    // The part kept at the end: the last path part for a path ellipsis.
    size_t tail = text.size();
    // For "C:\dir\file.txt" the tail starts at the last backslash, index 6, so "\file.txt" is
    // always kept and the head "C:\dir" shrinks.
    if ((format & DT_PATH_ELLIPSIS) != 0) {
        const size_t slash = text.find_last_of(u"\\/");
        if (slash != std::u16string_view::npos) tail = slash;
    }
    size_t head = tail;
    // Drops one character at a time, never inside one, until the text fits or the head is empty.
    for (;;) {
        shown.assign(text.substr(0, head));
        shown += u"...";
        shown += text.substr(tail);
        if (head == 0 || TextWidth(shown) <= width) break;
        do --head;
        while (head > 0 && !IsCharacterBoundary(text, head));
    }
    // Even "...\file.txt" is too wide, so the tail alone is shortened with an end ellipsis. That
    // call has tail equal to size and does not recurse again.
    if (TextWidth(shown) > width && tail < text.size())
        return EllipsisForm(text.substr(tail), width, DT_END_ELLIPSIS);
    return shown;
}

TSize TCanvas::TextExtent(std::u16string_view text) {
    TSize size;
    const int32_t count = static_cast<int32_t>(
        std::min<size_t>(text.size(), std::numeric_limits<int32_t>::max()));
    // The count is capped at the int32 range, and a null view passes u"" instead.
    GetTextExtentPoint32W(Handle(), text.data() ? text.data() : u"", count, &size);
    return size;
}

int32_t TCanvas::TextWidth(std::u16string_view text) { return TextExtent(text).cx; }

int32_t TCanvas::TextHeight(std::u16string_view text) { return TextExtent(text).cy; }

int32_t TCanvas::Measurer::TextWidth(const char16_t* text, int32_t count) {
    return canvas_.metrics_.TextWidth(canvas_.font_, text, count);
}

// The text is ignored: the height is the font's.
int32_t TCanvas::Measurer::TextHeight(const char16_t*, int32_t) {
    return canvas_.metrics_.TextHeight(canvas_.font_);
}

void TCanvas::Measurer::PartialExtents(const char16_t* text, int32_t count, int32_t* extents) {
    canvas_.metrics_.PartialExtents(canvas_.font_, text, count, extents);
}

}  // namespace cv
