/*
 * Fills the printer settings record: header and footer fields, the page and the printable area in
 * millimetres and printer dots computed from margins in the user's units, and date place holders
 * in templates. SetPrinterSizesToMargins relies on the helpers in the unnamed namespace for unit
 * conversion and rounding. The other routines each work on their own.
 */
#include "suite/runtimepack2/Printutilities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/MathUtils.h"

namespace cv {

namespace {

constexpr double kMMPerInch = 25.4;
constexpr double kCMPerInch = 2.54;

// At most 80 characters, never ending on the first half of a surrogate pair.
std::u16string_view FieldText(const std::u16string& text) {
    std::u16string_view v(text);
    if (v.size() > 80) {
        v = v.substr(0, 80);
        if (v.back() >= 0xD800 && v.back() <= 0xDBFF) v.remove_suffix(1);
    }
    return v;
}

// Inches times 25.4, centimetres times 10, otherwise printer dots divided by dpi times 25.4; for
// example 450 dots at 600 dpi give 19.05 mm.
double MarginInMM(float margin, TPrint_measurement_units units, int32_t dpi) {
    double m = margin;
    if (!std::isfinite(m) || m < 0) return 0;
    switch (units) {
        case pmu_inches:
            return m * kMMPerInch;
        case pmu_centimetres:
            return m * 10.0;
        default:
            return m / dpi * kMMPerInch;
    }
}

// Example: 210 mm at 600 dpi is 210 / 25.4 * 600 = 4960.6, rounded to 4961 dots.
int32_t MMToDots(int32_t mm, int32_t dpi) { return RoundToInt(mm / kMMPerInch * dpi); }

TRect RectToDots(const TRect& r, int32_t dpi) {
    return {MMToDots(r.Left, dpi), MMToDots(r.Top, dpi), MMToDots(r.Right, dpi),
            MMToDots(r.Bottom, dpi)};
}

void ReplaceAll(std::u16string& s, std::u16string_view what, const std::u16string& by) {
    size_t at = 0;
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again and the loop ends.
    while ((at = s.find(what, at)) != std::u16string::npos) {
        s.replace(at, what.size(), by);
        at += by.size();
    }
}

}  // namespace

void SetHeader(const std::u16string& text, TCVPrinter_rec& rec) {
    StringToFixedWide(rec.Header, FieldText(text));
}

void SetFooter(const std::u16string& text, TCVPrinter_rec& rec) {
    StringToFixedWide(rec.Footer, FieldText(text));
}

void SetPrinterSizesToMargins(float left, float top, float right, float bottom,
                              TPrint_measurement_units units, TCVPrinter_rec& rec) {
    // Any value past printer dots is taken as centimetres.
    if (units > pmu_print_dots) units = pmu_centimetres;
    rec.LeftMargin = left;
    rec.TopMargin = top;
    rec.RightMargin = right;
    rec.BottomMargin = bottom;
    rec.units = units;
    // The defaults are put into the record itself, so they stay after the call.
    if (rec.current_papersize.MMwidth <= 0 || rec.current_papersize.MMheight <= 0)
        rec.current_papersize = kDefaultPaperSize;
    if (rec.DotsPerInch <= 0) rec.DotsPerInch = kDefaultPrinterDotsPerInch;
    if (rec.ScreenPixelsPerPolegada <= 0) rec.ScreenPixelsPerPolegada = kDefaultScreenPixelsPerInch;
    const int32_t dpi = rec.DotsPerInch;

    int32_t width = rec.current_papersize.MMwidth;
    int32_t height = rec.current_papersize.MMheight;
    // The sheet is turned when its shape disagrees with the orientation: A4 (210 by 297) in
    // landscape becomes 297 by 210.
    if ((rec.orientation == landscape) != (width > height)) std::swap(width, height);
    rec.print_area_MM = {0, 0, width, height};

    TRect inner;
    // Left and top are capped at the page size and right and bottom are kept at least at left and
    // top, so the area never inverts. Example: A4 portrait with 2 cm margins gives 20, 20, 190,
    // 277.
    inner.Left = std::min(width, RoundToInt(MarginInMM(left, units, dpi)));
    inner.Top = std::min(height, RoundToInt(MarginInMM(top, units, dpi)));
    inner.Right = std::max(inner.Left, width - RoundToInt(MarginInMM(right, units, dpi)));
    inner.Bottom = std::max(inner.Top, height - RoundToInt(MarginInMM(bottom, units, dpi)));
    rec.print_to_area_MM = inner;

    // The dot rectangles come from the millimetre rectangles after rounding, so a fraction of a
    // millimetre in a margin is lost.
    rec.print_area_in_print_dots = RectToDots(rec.print_area_MM, dpi);
    rec.print_to_area = RectToDots(inner, dpi);
    rec.PrinterPrint_to_Width = rec.print_to_area.Right - rec.print_to_area.Left;
    rec.PrinterPrint_to_height = rec.print_to_area.Bottom - rec.print_to_area.Top;
    // Example: 600 dpi over a 96-pixel screen gives 6.25.
    rec.PrintToScreenRatio =
        static_cast<float>(static_cast<double>(dpi) / rec.ScreenPixelsPerPolegada);
}

void InvertTheRect(TRect& rect) {
    std::swap(rect.Left, rect.Top);
    std::swap(rect.Right, rect.Bottom);
}

std::u16string FormattedWithDateStr(const std::u16string& template_text) {
    return FormattedWithDateStr(template_text, Now());
}

std::u16string FormattedWithDateStr(const std::u16string& template_text, double when) {
    // Without '<' no place holder can be present, so the template comes back unchanged and the
    // format settings are not read.
    if (template_text.find(u'<') == std::u16string::npos) return template_text;
    const TFormatSettings& fs = FormatSettings();
    std::u16string s = template_text;
    ReplaceAll(s, u"<long date>", FormatDateTime(fs.LongDateFormat, when));
    ReplaceAll(s, u"<date>", FormatDateTime(fs.ShortDateFormat, when));
    ReplaceAll(s, u"<time>", FormatDateTime(fs.ShortTimeFormat, when));
    ReplaceAll(s, u"<year>", FormatDateTime(u"yyyy", when));
    return s;
}

float DefaultMarginForUnits(TPrint_measurement_units units) {
    switch (units) {
        case pmu_inches:
            return 0.75f;
        case pmu_centimetres:
            return 2.0f;
        case pmu_print_dots:
            return 450.0f;
    }
    // Reached only for values outside the three listed units.
    return 2.0f;
}

int32_t PixelWidth(TPrint_measurement_units units, int32_t dots_per_inch, double width) {
    // The test !(width > 0) also rejects NaN.
    if (dots_per_inch < 1 || !(width > 0)) return 0;
    double pixels = width;
    // Printer dots and any other unit pass through unchanged. Example: 2 cm at 96 dpi is 2 / 2.54
    // * 96 = 75.59, rounded to 76.
    if (units == pmu_inches)
        pixels = width * dots_per_inch;
    else if (units == pmu_centimetres)
        pixels = width / kCMPerInch * dots_per_inch;
    return std::max(0, RoundToInt(pixels));
}

}  // namespace cv
