// The platform's colour identifiers ("clRed", "clWindow") and the colour text
// conversions built on them.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

namespace cv {

// The identifier of the colour ("clRed"), or "" when it has none.
std::u16string ColorToIdent(TColor colour);
// The colour of an identifier, compared without ASCII letter case; false for
// an unknown one.
bool IdentToColor(std::u16string_view ident, TColor& colour);
// The identifier, else "$" and eight hexadecimal digits ("$00123456").
std::u16string ColorToString(TColor colour);
// An identifier, else an integer (decimal, "$" or "0x" hexadecimal); false
// when the text is neither.
bool TryStringToColor(std::u16string_view text, TColor& colour);

}  // namespace cv
