// The column-layout dialog: the Layout page.
#include "grid/AdvStringGridColumnsU.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/vcl/Format.h"

namespace cv {

// ---- layout helpers ----

namespace {

double CentimetresPerInch() { return static_cast<double>(inch_to_cm); }

TFormatSettings WithSeparator(char16_t separator) {
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = separator;
    return fs;
}

}  // namespace

double WidthBoxValue(int16_t pixel_width96, TPrint_measurement_units units) {
    const double inches = std::abs(static_cast<double>(pixel_width96)) / kWidthDotsPerInch;
    return units == pmu_centimetres ? inches * CentimetresPerInch() : inches;
}

int16_t PixelWidth96FromBox(double value, TPrint_measurement_units units) {
    double w = value * kWidthDotsPerInch;
    if (units == pmu_centimetres) w /= CentimetresPerInch();
    if (!(w > 0)) return 0;  // negative, zero or not a number
    if (w >= 32767) return 32767;
    return static_cast<int16_t>(std::nearbyint(w));
}

double ConvertWidthBoxValue(double value, TPrint_measurement_units from, TPrint_measurement_units to) {
    if (from == pmu_inches && to == pmu_centimetres) return value * CentimetresPerInch();
    if (from == pmu_centimetres && to == pmu_inches) return value / CentimetresPerInch();
    return value;
}

std::vector<std::u16string> ThresholdItems(char16_t separator) {
    std::vector<std::u16string> items;
    items.reserve(15);
    items.push_back(std::u16string(u"-999999") + separator + u'0');
    items.push_back(std::u16string(u"0") + separator + u'0');
    for (int k = 0; k <= 12; ++k)
        items.push_back(std::u16string(u"0") + separator + std::u16string(static_cast<size_t>(k), u'0') + u'1');
    return items;
}

std::u16string ThresholdText(float minimum, char16_t separator) {
    return FloatToStrF(minimum, ffGeneral, 3, 4, WithSeparator(separator));
}

bool ReadThreshold(const std::u16string& text, char16_t separator, float& minimum) {
    double v = 0;
    if (!TryStrToFloat(text, v, WithSeparator(separator))) return false;
    if (!std::isfinite(v) || std::abs(v) > std::numeric_limits<float>::max()) return false;
    minimum = static_cast<float>(v);
    return true;
}

bool SameHeading(const TGrid_head32& a, const TGrid_head32& b) {
    return std::memcmp(&a.stored(), &b.stored(), sizeof(TGrid_head32Stored)) == 0 && a.hint == b.hint &&
           a.heading == b.heading;
}

bool SameHeadings(const TGrid_header_array& a, const TGrid_header_array& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameHeading(a[i], b[i])) return false;
    return true;
}

}  // namespace cv
