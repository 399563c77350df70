// Named colours of the platform: the HTML/CSS colour names (the platform's
// "clWeb" colours, named here without that prefix) and the colour array that
// colour pickers share.
//
// Colours are 0x00BBGGRR (red in the low byte). Values of 0x80000000 and
// above (negative as TColor) name system colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace cv {

// The platform's value for no colour.
inline constexpr TColor clNone = 0x1FFFFFFF;
// Two of the platform's standard colours that are not web colours.
inline constexpr TColor clMoneyGreen = 0xC0DCC0;  // red C0, green DC, blue C0
inline constexpr TColor clMedGray = 0xA4A0A0;     // red A0, green A0, blue A4
// The system's button-face colour.
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);

// A colour given as 0xRRGGBB (the order of HTML) in the platform's form.
constexpr TColor ColorFromRGB(uint32_t rgb) {
    return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

struct TWebNamedColor {
    TColor Value;
    const char16_t* Name;  // CamelCase, without the "clWeb" prefix
};

// The 140 colour names of HTML and CSS, in alphabetical order, each once:
// the "Gray" spellings only (no "Grey" twins). Two pairs share a value: Aqua
// and Cyan, Fuchsia and Magenta; the first of each comes first.
inline constexpr int32_t WebNamedColorsCount = 140;
extern const std::array<TWebNamedColor, WebNamedColorsCount> WebNamedColors;

// One entry of a colour array.
struct TColorArrayItem {
    TColor Value = 0;
    std::u16string Name;
};
using TColorArray = std::vector<TColorArrayItem>;

}  // namespace cv
