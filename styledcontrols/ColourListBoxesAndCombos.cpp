#include "styledcontrols/ColourListBoxesAndCombos.h"

#include <algorithm>
#include <cstdio>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/styles/colour_utils.h"

namespace cv {

const TColorArray& TColourArrayUser::ArrayInUse() const {
    return fUsesSharedArray ? MyColourArray : fOwnArray;
}

TColor TColourArrayUser::GetAColour(int32_t i) const {
    const TColorArray& a = ArrayInUse();
    return i >= 0 && i < static_cast<int32_t>(a.size()) ? a[static_cast<size_t>(i)].Value : 0;
}

std::u16string TColourArrayUser::ColourName(int32_t i) const {
    const TColorArray& a = ArrayInUse();
    return i >= 0 && i < static_cast<int32_t>(a.size()) ? a[static_cast<size_t>(i)].Name
                                                          : std::u16string();
}

int32_t TColourArrayUser::IndexOfColour(TColor colour) const {
    const TColorArray& a = ArrayInUse();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Value == colour) return static_cast<int32_t>(i);
    return -1;
}

void TColourArrayUser::SetUseSharedArray(bool use) {
    if (use == fUsesSharedArray) return;
    fUsesSharedArray = use;
    if (!use) fOwnArray = MyColourArray;
}

void TColourArrayUser::SortArray(int32_t sort_type) {
    SortColorArray(fUsesSharedArray ? MyColourArray : fOwnArray, sort_type, false);
}

std::u16string ColourItemText(int32_t index, const TColorArrayItem& entry,
                              TShowHexOrDescriptionSet show) {
    std::u16string text;
    char buf[32];
    if (show.Contains(ts_index)) {
        std::snprintf(buf, sizeof buf, "%.3d", index + 1);
        text = AsciiToString(buf);
    }
    if (show.Contains(ts_hex)) {
        if (!text.empty()) text += u' ';
        std::snprintf(buf, sizeof buf, "%.8x", static_cast<uint32_t>(entry.Value));
        text += AsciiToString(buf);
    }
    if (show.Contains(ts_description)) {
        if (!text.empty()) text += u' ';
        text += entry.Name;
    }
    return text;
}

namespace {

constexpr int32_t kHlsMax = 240;
constexpr int32_t kRgbMax = 255;

struct THls {
    int32_t h, l, s;
};

THls RgbToHls(int32_t r, int32_t g, int32_t b) {
    const int32_t hi = std::max({r, g, b}), lo = std::min({r, g, b});
    THls c{0, ((hi + lo) * kHlsMax + kRgbMax) / (2 * kRgbMax), 0};
    if (hi == lo) return c;  // grey: no hue
    const int32_t d = hi - lo;
    c.s = c.l <= kHlsMax / 2 ? (d * kHlsMax + (hi + lo) / 2) / (hi + lo)
                             : (d * kHlsMax + (2 * kRgbMax - hi - lo) / 2) /
                                   (2 * kRgbMax - hi - lo);
    const int32_t rd = ((hi - r) * (kHlsMax / 6) + d / 2) / d;
    const int32_t gd = ((hi - g) * (kHlsMax / 6) + d / 2) / d;
    const int32_t bd = ((hi - b) * (kHlsMax / 6) + d / 2) / d;
    if (r == hi)
        c.h = bd - gd;
    else if (g == hi)
        c.h = kHlsMax / 3 + rd - bd;
    else
        c.h = 2 * kHlsMax / 3 + gd - rd;
    if (c.h < 0) c.h += kHlsMax;
    if (c.h > kHlsMax) c.h -= kHlsMax;
    return c;
}

int32_t HueToRgb(int32_t n1, int32_t n2, int32_t hue) {
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2) return n2;
    if (hue < 2 * kHlsMax / 3)
        return n1 + ((n2 - n1) * (2 * kHlsMax / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

TColor HlsToRgb(const THls& c) {
    int32_t r, g, b;
    if (c.s == 0) {
        r = g = b = (c.l * kRgbMax + kHlsMax / 2) / kHlsMax;
    } else {
        const int32_t m2 = c.l <= kHlsMax / 2 ? (c.l * (kHlsMax + c.s) + kHlsMax / 2) / kHlsMax
                                               : c.l + c.s - (c.l * c.s + kHlsMax / 2) / kHlsMax;
        const int32_t m1 = 2 * c.l - m2;
        auto channel = [&](int32_t hue) {
            return std::clamp((HueToRgb(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax, 0,
                              kRgbMax);
        };
        r = channel(c.h + kHlsMax / 3);
        g = channel(c.h);
        b = channel(c.h - kHlsMax / 3);
    }
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

}  // namespace

TColor GetHighLightColor(TColor colour, int32_t luminance) {
    const uint32_t c = static_cast<uint32_t>(colour);
    THls hls = RgbToHls(static_cast<int32_t>(c & 0xFF), static_cast<int32_t>((c >> 8) & 0xFF),
                        static_cast<int32_t>((c >> 16) & 0xFF));
    hls.l = hls.l + luminance <= kHlsMax ? hls.l + luminance : std::max(0, hls.l - luminance);
    return HlsToRgb(hls);
}

TColor SwatchFrameColour(TColor colour, bool selected) {
    const uint32_t c = static_cast<uint32_t>(colour);
    if ((c & 0xFF) > 192 || ((c >> 8) & 0xFF) > 192 || ((c >> 16) & 0xFF) > 192) return clBlack;
    return selected ? clWhite : colour;
}

TPoint LabelPlacement(TLabelPosition position, const TRect& control, int32_t lw, int32_t lh,
                      int32_t w, int32_t m) {
    const int32_t L = control.Left, T = control.Top;
    const int32_t W = control.Right - control.Left, H = control.Bottom - control.Top;
    // Integer halves truncate toward zero: the half of the magnitude.
    const int32_t middle_top = T + (H - lh) / 2;
    const int32_t centre_left = L + (W - lw) / 2;
    switch (position) {
        case lpLeftTop: return {L - w - m, T};
        case lpLeftCenter: return {L - w - m, middle_top};
        case lpLeftBottom: return {L - w - m, T + H - lh};
        case lpTopLeft: return {L, T - lh - m};
        case lpBottomLeft: return {L, T + H + m};
        case lpLeftTopLeft: return {L - m, T};
        case lpLeftCenterLeft: return {L - m, middle_top};
        case lpLeftBottomLeft: return {L - m, T + H - lh};
        case lpTopCenter: return {centre_left, T - lh - m};
        case lpBottomCenter: return {centre_left, T + H + m};
    }
    return {L, T};
}

}  // namespace cv
