// Removing and replacing one unit in place, and finding an integer in an array.
// Same conventions as bare_assemb.h: an address and an explicit count, nothing
// read or written past the count, nothing allocated.
#pragma once

#include <cstdint>

namespace cv {

// Removes every `c` among the first `count` units, moving the rest down, and
// writes a zero unit after the new end when that lies within the count.
// Returns the new length.
int32_t RemoveCharA(uint8_t* buffer, uint8_t c, int32_t count);
int32_t RemoveCharW(char16_t* buffer, char16_t c, int32_t count);

// Every `c1` among the first `count` units becomes `c2`.
void ReplaceChar1ByChar2W(char16_t* buffer, char16_t c1, char16_t c2, int32_t count);

// The 1-based position of the first entry equal to `value` among the first
// `count` entries. When there is none, `value` itself is returned, so a caller
// must not read the result as a position unless it knows `value` is present.
int32_t ScanForInt(int32_t value, const int32_t* entries, int32_t count);

}  // namespace cv
