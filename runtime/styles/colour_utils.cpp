/*
 * Holds the suite's shared list of named colours and converts between colour values, names and
 * derived colours. colour_utils_initialization must run before MyColourArray is read, and
 * colour_utils_finalization releases it. Every lookup is a linear scan that returns the first
 * match, so a later entry with a repeated value or name is never found.
 */
#include "runtime/styles/colour_utils.h"

#include <algorithm>
#include <array>

#include "platform/vcl/SysUtils.h"

namespace cv {

TColorArray MyColourArray;

namespace {

// The suite's own colours, appended after the web colours.
const std::array<TWebNamedColor, 6> kSuiteColours = {{
    {0xE4F0F2, u"VLightOlive_TMS"},
    {0x7BEEFF, u"Yellow_TMS"},
    {0x8CC0B1, u"LightOlive"},
    {0xFDEADA, u"LightBlue_TMS"},
    {0xFADAC4, u"BlueX_TMS"},
    {0xFDF0D7, u"LightSkyBlue_TMS"},
}};

// Extracts one 8-bit channel: shift 0 is red, 8 is green and 16 is blue.
uint32_t Channel(TColor colour, int shift) {
    return (static_cast<uint32_t>(colour) >> shift) & 0xFF;
}

}  // namespace

bool IsOKBackgroundColour(TColor colour) { return colour != 0 && colour != clNone; }

std::u16string NameOfAMyColourArrayColour(TColor colour, const TColorArray& array) {
    for (const TColorArrayItem& item : array)
        if (item.Value == colour) return item.Name;
    return {};
}

TColor ColourOfAMyColourArrayName(std::u16string_view name, const TColorArray& array) {
    for (const TColorArrayItem& item : array)
        if (SameTextAscii(item.Name, name)) return item.Value;
    return clNone;
}

std::u16string WebColourToName(TColor colour) {
    for (const TWebNamedColor& web : WebNamedColors)
        if (web.Value == colour) return web.Name;
    return u"Black";
}

TColor NameToWebColour(std::u16string_view name) {
    for (const TWebNamedColor& web : WebNamedColors)
        if (SameTextAscii(web.Name, name)) return web.Value;
    return 0;
}

TColor GetContrastingTextColour(TColor background) {
    constexpr TColor kBlack = 0x000000, kWhite = 0xFFFFFF;
    if (background < 1) return kWhite;
    if (background == kWhite) return kBlack;
    // For 0x808080 every channel is 128, so the weighted luminance is 128; 1 - 128/255 is about
    // 0.498, which is below 0.5, so the result is black.
    const double luminance = 0.299 * Channel(background, 0) + 0.587 * Channel(background, 8) +
                             0.114 * Channel(background, 16);
    return 1.0 - luminance / 255.0 >= 0.5 ? kWhite : kBlack;
}

TColor MixColors(TColor a, TColor b, uint8_t weight) {
    uint32_t mixed = 0;
    for (int shift : {0, 8, 16}) {
        // Dividing by 256 rather than 255 makes full weight land one short: weight 255 on channels
        // of 255 and 0 gives 65025/256 = 254.
        const uint32_t channel =
            (weight * Channel(a, shift) + (255u - weight) * Channel(b, shift)) / 256u;
        mixed |= channel << shift;
    }
    return static_cast<TColor>(mixed);
}

void colour_utils_initialization() {
    MyColourArray.clear();
    MyColourArray.reserve(WebNamedColors.size() + kSuiteColours.size());
    for (const TWebNamedColor& web : WebNamedColors) {
        // Only the web colours are checked for a repeated value; the suite's colours below are
        // appended without that check.
        const bool known = std::any_of(MyColourArray.begin(), MyColourArray.end(),
                                       [&](const TColorArrayItem& item) {
                                           return item.Value == web.Value;
                                       });
        if (!known) MyColourArray.push_back({web.Value, web.Name});
    }
    for (const TWebNamedColor& own : kSuiteColours) MyColourArray.push_back({own.Value, own.Name});
}

void colour_utils_finalization() {
    MyColourArray.clear();
    // Calling shrink_to_fit after clear releases the storage reserved at start-up.
    MyColourArray.shrink_to_fit();
}

}  // namespace cv
