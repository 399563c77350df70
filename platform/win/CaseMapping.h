// Locale case mapping (LCMapStringW with LCMAP_UPPERCASE / LCMAP_LOWERCASE,
// CharUpperBuffW / CharLowerBuffW) on ICU's case properties.
//
// A mapped text always has exactly the length of the original, unit for
// unit, so that a parallel array of character kinds stays aligned:
//   - Each code point takes its simple (one-to-one) case mapping from ICU
//     (u_toupper, u_tolower, u_totitle). Full mappings that change the
//     length are not made: U+00DF (sharp s), U+0149, the ligatures U+FB00-
//     U+FB06 and the like stay as they are in upper case, and U+0130 (I with
//     dot) lowers to plain 'i'.
//   - A supplementary character keeps its two units: it maps only when its
//     mapping is supplementary too (the Deseret U+10428 <-> U+10400 pairs
//     do). A BMP character whose mapping lies beyond the BMP stays as it is.
//     Lone surrogates stay as they are.
//   - Turkish and Azeri (primary languages 0x1F and 0x2C): 'i' uppers to
//     U+0130 and 'I' lowers to U+0131; U+0131 uppers to 'I' and U+0130
//     lowers to 'i' in every locale.
//   - Greek capital sigma lowers to final sigma U+03C2 at the end of a word
//     (Unicode's Final_Sigma condition: after a cased letter, and not before
//     one, case-ignorable characters skipped), else to U+03C3; in every
//     locale, as ICU does.
//   - No other locale changes anything: the Lithuanian rules only add or
//     remove U+0307, and ICU's Greek upper casing drops accents, which would
//     change the characters of a word; both are left out.
// The process default locale stands for LOCALE_USER_DEFAULT and
// LOCALE_SYSTEM_DEFAULT; any other identifier that is not Turkish or Azeri
// maps by the common rules. The BMP mappings come from 64K-entry tables
// (upper and lower, common and Turkic) built once, on first use, and are
// applied four units at a time wherever no surrogate or capital sigma needs
// its neighbours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

namespace cv {

enum : DWORD {
    LCMAP_LOWERCASE = 0x00000100,
    LCMAP_UPPERCASE = 0x00000200,
    // Accepted with either of the two: the mapping always follows the
    // locale's rules as described above.
    LCMAP_LINGUISTIC_CASING = 0x01000000,
};

// Maps src_len units of src (-1: zero-terminated, the terminator mapped and
// counted too) into dst. With dst_len 0 answers the number of units needed
// (dst may be null); otherwise answers the number written. dst may be src
// itself (in place), but may not overlap it otherwise. Answers 0 and sets
// the last error: ERROR_INVALID_FLAGS unless flags are exactly one of
// LCMAP_LOWERCASE or LCMAP_UPPERCASE, optionally with LCMAP_LINGUISTIC_CASING;
// ERROR_INVALID_PARAMETER for a null src, src_len 0 or below -1, a negative
// dst_len, a null dst with dst_len > 0 or partly overlapping buffers;
// ERROR_INSUFFICIENT_BUFFER when dst_len is too small.
int32_t LCMapStringW(LCID locale, DWORD flags, const char16_t* src, int32_t src_len,
                     char16_t* dst, int32_t dst_len);

// Whole texts.
std::u16string UpperCase(std::u16string_view text, LCID locale);
std::u16string LowerCase(std::u16string_view text, LCID locale);

// Single code points, without context (so capital sigma lowers to U+03C3).
// A mapping that would move a character into or out of the BMP is not made.
char32_t UpperCaseChar(char32_t c, LCID locale);
char32_t LowerCaseChar(char32_t c, LCID locale);
char32_t TitleCaseChar(char32_t c, LCID locale);

// In place; answer the number of units processed (length; 0 for a null
// text).
uint32_t CharUpperBuffW(char16_t* text, uint32_t length, LCID locale);
uint32_t CharLowerBuffW(char16_t* text, uint32_t length, LCID locale);

}  // namespace cv
