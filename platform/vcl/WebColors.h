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

// The orders of the colour-array sort. Ties keep their order.
enum TColorArraySortType : int32_t {
    cst_value = 0,      // by the value 0x00BBGGRR
    cst_name = 1,       // by name, ASCII letters without case (CompareTextAscii)
    cst_luminance = 2,  // dark to light: 299 R + 587 G + 114 B
    cst_hue = 3,        // by hue (0..359, greys first), then luminance
};

// Sorts the whole array in place in the given order, or its reverse. A sort
// type outside the ones above leaves the array as it is. System colours and
// clNone are taken by their low three bytes.
void SortColorArray(TColorArray& colors, int32_t sort_type, bool reversed = false);
// The colour's luminance as the sort weighs it: 0 (black) to 255000 (white).
int32_t ColorLuminance(TColor color);

}  // namespace cv
