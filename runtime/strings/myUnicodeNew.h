// Owned zero-terminated text buffers, the 81-unit search-word field of the
// stored settings records, the character-number forms of user input, and
// measuring text on a device context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/vcl/TextMeasure.h"
#include "runtime/identity/basic_types.h"

namespace cv {

// 81 UTF-16 units (162 bytes) inside the stored settings records: at most 80
// characters, a zero unit, and zeros after it.
using search_word_type32 = eightywidechar;
static_assert(sizeof(search_word_type32) == 162);

// ---- owned buffers ----
// Allocated here and freed only with the matching Delete routine. A failed
// allocation throws std::bad_alloc.

// A new buffer holding the first n units of `source` (which must hold that
// many) and a zero unit; a new empty text (a zero unit alone) when source is
// null or n <= 0.
uint8_t* CheckedNewLenPAnsichar(const uint8_t* source, int32_t n);
char16_t* CheckedNewLenPchar(const char16_t* source, int32_t n);
// A new copy of a zero-terminated text; null for null.
uint8_t* MyNewPAnsichar(const uint8_t* s);
char16_t* MyNewPChar(const char16_t* s);
// Frees an owned buffer (null is allowed).
void DeletePAnsichar(uint8_t* p);
void DeletePWideChar(char16_t* p);

struct TPAnsicharDeleter {
    void operator()(uint8_t* p) const { DeletePAnsichar(p); }
};
struct TPWideCharDeleter {
    void operator()(char16_t* p) const { DeletePWideChar(p); }
};
using TOwnedPAnsichar = std::unique_ptr<uint8_t[], TPAnsicharDeleter>;
using TOwnedPWideChar = std::unique_ptr<char16_t[], TPWideCharDeleter>;

// ---- strings ----

// The first 1-based position at or after `start` (positions before 1 count as
// 1) where s has c; 0 when there is none.
int32_t StrScanIndex(const std::u16string& s, char16_t c, int32_t start);
// s with every tab replaced by n spaces (removed when n <= 0).
std::u16string ExpandTabbedWideString(const std::u16string& s, int32_t n);

// Clears all 162 bytes, then copies at most the first 80 units of s; a lead
// surrogate whose partner would be cut off is left out too.
void StringToSearch_word_type32(const std::u16string& s, search_word_type32& field);
// The text up to the first zero unit (all 81 units when there is none).
std::u16string Search_word_type32ToString(const search_word_type32& field);

// ---- character-number forms ----

// The texts of the forms "{CHR(" number ")}" and "#" digits.
inline constexpr std::u16string_view chr_form_opening = u"{CHR(";
inline constexpr std::u16string_view chr_form_closing = u")}";
inline constexpr std::u16string_view chr_form_hash = u"#";

// True for code 27, the number wildcard of a parsed search word.
bool IsHashSymbol(char16_t c);
// True for '#' and '{', the first characters of a character-number form.
bool IsHashOrBrace(char16_t c);

// Replaces the character-number forms of s by the characters they name and
// returns the last code put in, or -1 when none was.
//
// First the braced forms: while s holds "{CHR(" (in any letter case) and
// ")}" and the text between the first of each converts as an integer
// (decimal, or hexadecimal after "$"), the form becomes its character; the
// first form that does not convert, or a ")}" before the "{CHR(", ends this.
// Then the hash forms: each "#" followed by decimal digits that convert
// becomes its character; a "#" whose digits do not convert stays, and the
// search goes on after it.
//
// A code converts when it names a character: 1 to 0x10FFFF, not a surrogate.
// A code above 0xFFFF becomes a surrogate pair. Yields to the host once per
// pass of each phase (including the pass that ends it).
int32_t MyFormatValidNumberStr(std::u16string& s);

// ---- buffers and measuring ----

// Writes c into the first size div 2 units (size in bytes); nothing when size < 2.
void FillWChar(char16_t* buffer, uint32_t size, char16_t c);

// The extent of `count` units of text on the device context; 0 x 0 when
// count <= 0 or the measuring fails.
void GetTextExtentW(HDC dc, const char16_t* text, int32_t count, TSize& size);

// The whole extent, the partial extents (`extents`, when not null, holds
// count entries) and how many units fit within `max_extent`. False when the
// measuring fails.
using TGetTextExtentExPointWFunc = bool (*)(HDC dc, const char16_t* text, int32_t count,
                                            TSize& size, int32_t* extents, int32_t& fit,
                                            int32_t max_extent);
// Set to the platform's measuring at start-up, cleared at shut-down.
extern TGetTextExtentExPointWFunc MyGetTextExtentExPointW;

void myUnicodeNew_initialization();
void myUnicodeNew_finalization();

}  // namespace cv
