#include "platform/vcl/Graphics.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace cv {

namespace {

// a * b / c rounded half away from zero, kept within 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    const int64_t p = int64_t{a} * b;
    const int64_t q = (std::llabs(p) + c / 2) / c;
    const int64_t r = p < 0 ? -q : q;
    return static_cast<int32_t>(std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min() + 1,
                                                    std::numeric_limits<int32_t>::max()));
}

char32_t CodePointAt(std::u16string_view text, size_t pos) {
    UChar32 c;
    const size_t len = text.size();
    U16_GET(text.data(), 0, pos, len, c);
    return static_cast<char32_t>(c);
}

bool IsMark(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
}

}  // namespace

bool IsCharacterBoundary(std::u16string_view text, size_t pos) {
    if (pos == 0 || pos >= text.size()) return true;
    if (U16_IS_TRAIL(text[pos]) && U16_IS_LEAD(text[pos - 1])) return false;
    if (text[pos] == u'\u200D' || text[pos - 1] == u'\u200D') return false;
    return !IsMark(CodePointAt(text, pos));
}

// ---------------------------------------------------------------------------
// TFont

int32_t TFont::Size() const { return -MulDiv(height_, 72, PixelsPerInch); }

void TFont::SetSize(int32_t points) { height_ = -MulDiv(points, PixelsPerInch, 72); }

int32_t TFont::PixelHeight() const {
    return height_ == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                           : std::abs(height_);
}

// ---------------------------------------------------------------------------
// TFixedCanvasMetrics

int32_t TFixedCanvasMetrics::UnitWidth(const TFont& font) const {
    const int32_t base = std::max(1, font.PixelHeight() / 2);
    return font.Style().Contains(fsBold) && base < std::numeric_limits<int32_t>::max() ? base + 1
                                                                                        : base;
}

TFixedTextMeasurer& TFixedCanvasMetrics::For(const TFont& font) {
    measurer_.SetUnitWidth(UnitWidth(font));
    measurer_.SetHeight(font.PixelHeight());
    return measurer_;
}

int32_t TFixedCanvasMetrics::TextWidth(const TFont& font, const char16_t* text, int32_t count) {
    return For(font).TextWidth(text, count);
}

int32_t TFixedCanvasMetrics::TextHeight(const TFont& font) { return font.PixelHeight(); }

void TFixedCanvasMetrics::PartialExtents(const TFont& font, const char16_t* text, int32_t count,
                                         int32_t* extents) {
    For(font).PartialExtents(text, count, extents);
}

// ---------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas(TCanvasMetrics& metrics, TCanvasPainter* painter)
    : metrics_(metrics), painter_(painter) {}

uint32_t TCanvas::SetTextAlign(uint32_t align) { return std::exchange(text_align_, align); }

int32_t TCanvas::SetBkMode(int32_t mode) { return std::exchange(bk_mode_, mode); }

void TCanvas::Emit(TCanvasOp op) {
    if (painter_ == nullptr) return;
    op.state = {font_.Color(), font_.Style(), brush_, text_align_, bk_mode_};
    painter_->Paint(op);
}

void TCanvas::FillRect(const TRect& rect) {
    if (brush_.Style == bsClear) return;
    Emit({cop_fill_rect, 0, 0, rect, 0, {}, {}});
}

void TCanvas::TextOut(int32_t x, int32_t y, std::u16string_view text) {
    const int32_t mode = SetBkMode(brush_.Style == bsClear ? TRANSPARENT : OPAQUE);
    ExtTextOut(x, y, 0, nullptr, text);
    bk_mode_ = mode;
}

void TCanvas::ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* clip,
                         std::u16string_view text) {
    TCanvasOp op{cop_text_out, x, y, {}, options, std::u16string(text), {}};
    if (clip != nullptr && (options & ETO_CLIPPED) != 0) op.clip = *clip;
    Emit(std::move(op));
}

int32_t TCanvas::DrawText(std::u16string_view text, const TRect& rect, uint32_t format) {
    Emit({cop_draw_text, rect.Left, rect.Top, rect, format,
          EllipsisForm(text, rect.Right - rect.Left, format), {}});
    return metrics_.TextHeight(font_);
}

std::u16string TCanvas::EllipsisForm(std::u16string_view text, int32_t width, uint32_t format) {
    std::u16string shown(text);
    if ((format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) == 0 || TextWidth(text) <= width)
        return shown;
    // The part kept at the end: the last path part for a path ellipsis.
    size_t tail = text.size();
    if ((format & DT_PATH_ELLIPSIS) != 0) {
        const size_t slash = text.find_last_of(u"\\/");
        if (slash != std::u16string_view::npos) tail = slash;
    }
    size_t head = tail;
    for (;;) {
        shown.assign(text.substr(0, head));
        shown += u"...";
        shown += text.substr(tail);
        if (head == 0 || TextWidth(shown) <= width) break;
        do --head;
        while (head > 0 && !IsCharacterBoundary(text, head));
    }
    if (TextWidth(shown) > width && tail < text.size())
        return EllipsisForm(text.substr(tail), width, DT_END_ELLIPSIS);
    return shown;
}

TSize TCanvas::TextExtent(std::u16string_view text) {
    TSize size;
    const int32_t count = static_cast<int32_t>(
        std::min<size_t>(text.size(), std::numeric_limits<int32_t>::max()));
    GetTextExtentPoint32W(Handle(), text.data() ? text.data() : u"", count, &size);
    return size;
}

int32_t TCanvas::TextWidth(std::u16string_view text) { return TextExtent(text).cx; }

int32_t TCanvas::TextHeight(std::u16string_view text) { return TextExtent(text).cy; }

int32_t TCanvas::Measurer::TextWidth(const char16_t* text, int32_t count) {
    return canvas_.metrics_.TextWidth(canvas_.font_, text, count);
}

int32_t TCanvas::Measurer::TextHeight(const char16_t*, int32_t) {
    return canvas_.metrics_.TextHeight(canvas_.font_);
}

void TCanvas::Measurer::PartialExtents(const char16_t* text, int32_t count, int32_t* extents) {
    canvas_.metrics_.PartialExtents(canvas_.font_, text, count, extents);
}

}  // namespace cv
