// The suite's list of named colours, colour names, and colour arithmetic.
// Colours are 0x00BBGGRR; values of 0x80000000 and above (negative as
// TColor) are system colours; clNone (0x1FFFFFFF) is no colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/WebColors.h"
#include "platform/win/WinTypes.h"

namespace cv {

// The named colours the suite offers and stored settings name: each web
// colour whose value is not yet in the list, under its web name (so of two
// names with one value only the first is kept: Aqua, not Cyan; Fuchsia, not
// Magenta), then the suite's own six colours. Built at start-up, emptied at
// shut-down; the colour pickers may sort it.
extern TColorArray MyColourArray;

// False for 0 (black) and for clNone, True for every other colour.
bool IsOKBackgroundColour(TColor colour);

// The name of the first entry of array with that value; "" when none.
std::u16string NameOfAMyColourArrayColour(TColor colour, const TColorArray& array);
// The value of the first entry of array with that name, compared without
// ASCII letter case; clNone when none.
TColor ColourOfAMyColourArrayName(std::u16string_view name, const TColorArray& array);

// The name of the first web colour with that value; "Black" when the value
// is not a web colour.
std::u16string WebColourToName(TColor colour);
// The value of the web colour with that name, compared without ASCII letter
// case ("darkseagreen", "GRAY"); 0 when the name is not a web colour.
TColor NameToWebColour(std::u16string_view name);

// Black or white, whichever reads better on background: white on black and
// on system colours (any value below 1), black on white; otherwise white
// when the darkness 1 - (0.299 R + 0.587 G + 0.114 B) / 255 is 0.5 or more.
TColor GetContrastingTextColour(TColor background);
// Per channel (weight * a + (255 - weight) * b) div 256.
TColor MixColors(TColor a, TColor b, uint8_t weight);

// Start-up: builds MyColourArray.
void colour_utils_initialization();
// Shut-down: empties MyColourArray.
void colour_utils_finalization();

}  // namespace cv
