// Inside the platform layer: the code-page tables and decoders that the
// character-type and locale services share with CodePages.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace cv::code_pages {

// The real code page a code page (or pseudo page) stands for; 0 when it is
// not supported.
UINT Resolve(UINT code_page);

inline constexpr uint16_t kNoByte = 0xFFFF;

// The conversion tables of a single-byte code page.
struct SingleByteTable {
    char16_t to_unicode[256];  // U+FFFD for bytes the page does not define
    bool invalid[256];         // the bytes the page does not define
    bool any_invalid;
    // For each UTF-16 unit (64K entries): the byte that encodes it exactly,
    // or kNoByte.
    const uint16_t* from_unicode;
};

// The tables of a resolved single-byte code page, built once; null for
// other code pages.
const SingleByteTable* SingleByteTableOf(UINT resolved_code_page);

// Decodes 8-bit text of a resolved multi-byte ICU code page (932, 936, 949,
// 950) in one go, with, for each UTF-16 unit, the offset of the first
// byte of the character it came from. False when the page is not such a
// page or the conversion fails.
bool DecodeWithOffsets(UINT resolved_code_page, const char* src, int32_t length,
                       std::u16string& text, std::vector<int32_t>& offsets);

}  // namespace cv::code_pages
