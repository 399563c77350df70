// Locales by their Windows locale identifier (LCID), which stored records
// keep: the ICU locale, the 8-bit code page and locale-aware comparison
// through a cached ICU collator.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

namespace cv {

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_INVARIANT = 0x007F;

// Comparison flags.
enum : DWORD {
    NORM_IGNORECASE = 0x00000001,
    NORM_IGNORENONSPACE = 0x00000002,
    NORM_IGNORESYMBOLS = 0x00000004,
    SORT_STRINGSORT = 0x00001000,
    NORM_IGNOREKANATYPE = 0x00010000,
    NORM_IGNOREWIDTH = 0x00020000,
};

// Results of CompareStringW / CompareStringA; 0 means failure.
enum : int32_t { CSTR_LESS_THAN = 1, CSTR_EQUAL = 2, CSTR_GREATER_THAN = 3 };

// The ICU locale name of a locale identifier ("en_US"); "" (the root locale)
// when the identifier is unknown.
std::string LocaleNameOfLCID(LCID locale);

// The 8-bit code page of a locale; 1252 when unknown.
uint32_t AnsiCodePageOfLCID(LCID locale);

// Locale-aware comparison of two texts; a length of -1 means zero-terminated.
int32_t CompareStringW(LCID locale, DWORD flags, const char16_t* a, int32_t a_len,
                       const char16_t* b, int32_t b_len);
// The same for 8-bit texts in the locale's code page.
int32_t CompareStringA(LCID locale, DWORD flags, const char* a, int32_t a_len, const char* b,
                       int32_t b_len);

}  // namespace cv
