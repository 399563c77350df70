// Colours of numbered search categories: five colour sets in turn.
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"
#include "runtime/identity/my_types_mini.h"

namespace cv {

// The four colours of category n, by n mod 5; a negative n takes the set of
// remainder 4.
TMyCanvasColourRec SearchFoundColoursFromNumber(int32_t n);
// The same with both typefaces bold.
TMyCanvasColourRecAndTypeface SearchFoundColoursAndFontStyleFromNumber(int32_t n);
// The text colour of category n, by n mod 5: the base text colour of
// GlobalTMSStyle for remainder 0 and for a negative n, else FF0000, 006400,
// 8B0000, D30094.
TColor TextColourFromNumber(int32_t n);

}  // namespace cv
