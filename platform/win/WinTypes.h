// Basic types of the platform interfaces the system was written against.
#pragma once

#include <cstdint>

namespace cv {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LCID = uint32_t;
using LANGID = uint16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Handles are pointer-sized and never truncated to 32 bits.
using HANDLE = std::uintptr_t;
using HWND = std::uintptr_t;
using HMODULE = std::uintptr_t;
using HINSTANCE = HMODULE;

// A colour: 0x00BBGGRR, or a negative system-colour code (0xFF0000nn).
using TColor = int32_t;

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};
static_assert(sizeof(TPoint) == 8);

struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};
static_assert(sizeof(TRect) == 16);

}  // namespace cv
