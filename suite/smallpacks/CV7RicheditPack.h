// The rich-edit pack's text tests that the corpus tools call.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/WinTypes.h"

namespace cv {

// Whether the text holds a digit: a character of the digit class (C1_DIGIT),
// decimal digits of every script: "3rd" and "1990" do, "x²" does not.
bool ContainsADigitW(std::u16string_view text);
// The same for 8-bit text in code_page: an ASCII digit answers at once,
// other bytes are classed as the characters they stand for.
bool ContainsADigitA(std::string_view text, UINT code_page);

// The zero-based position of the first of the count values that is greater
// than value, scanning from the first; -1 when none is. A linear scan, not a
// binary search: the values may ascend only within stretches (the section
// starts of several texts), and the first greater one is wanted.
int32_t ScanForIntBigger(int32_t value, const int32_t* values, int32_t count);

}  // namespace cv
