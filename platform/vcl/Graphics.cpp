#include "platform/vcl/Graphics.h"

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

}  // namespace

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

TCanvas::TCanvas(TCanvasMetrics& metrics) : metrics_(metrics) {}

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
