// Character kinds, case mapping and code-page conversion of text buffers.
//
// The locale services behind plain calls: the CT_CTYPE1/2/3 kinds of a
// buffer, in-place upper- and lower-casing of zero-terminated 8-bit and
// UTF-16 buffers by locale, 8-bit <-> UTF-16 conversion through a code page
// or a locale's code page, fixed-size zero-terminated copies, Unicode
// category tests, case-insensitive search and title casing. Positions are
// 1-based and counted in UTF-16 code units.
//
// The kinds are the platform's (platform/win/CharTypes.h documents how they
// come from the Unicode character database); this module adds nothing to
// them: the in-word characters allowed by the text settings are given their
// letter or digit class later, by the search kernel.
//
// The code page of a locale is its 8-bit ("ANSI") code page
// (AnsiCodePageOfLCID); a locale written only in Unicode has none and uses
// the process default code page (CP_ACP, GetACP), as a code page of 0 does
// wherever a code page is asked for.
//
// Case mapping keeps every text's length, unit for unit (and, in 8-bit
// buffers, byte for byte): each character takes its simple one-to-one
// mapping under the locale (Turkish and Azeri dotted and dotless i), so that
// a kind array stays aligned and positions found in a mapped text are
// positions in the original. A character whose mapping the buffer's code
// page cannot hold in the same number of bytes is left as it is.
//
// Every routine may run on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"
#include "runtime/records/file_result_display_records.h"

namespace cv {

// ---------------------------------------------------------------------------
// Character kinds

// Fills kinds[0, count) with the kind of each of the count characters of
// source, as the platform defines it for info_type (CT_CTYPE1, CT_CTYPE2 or
// CT_CTYPE3): source holds count UTF-16 units when wide is True, else count
// bytes of 8-bit text in the code page of locale (both bytes of a
// double-byte character get the character's kind; a locale without a code
// page reads with the default locale's, as GetStringTypeA does). Both units
// of a surrogate pair get the kind of the character they encode. The kinds
// come from tables, one look-up a unit (an 8-bit text in a double-byte code
// page is decoded first).
// Nothing beyond kinds[count - 1] is written, so the two zero entries that
// follow a text's last kind stay as they are. A count of 0 answers True and
// writes nothing (source may then be null). Answers False, writing nothing,
// when info_type is none of the three (last error ERROR_INVALID_FLAGS),
// count is negative or source null (ERROR_INVALID_PARAMETER), or kinds
// holds fewer than count entries (ERROR_INSUFFICIENT_BUFFER).
bool GetStringTypeExNT2000(bool wide, LCID locale, DWORD info_type, const void* source,
                           int32_t count, std::span<uint16_t> kinds);

// ---------------------------------------------------------------------------
// In-place case mapping of a zero-terminated buffer
//
// The text is the characters before the first zero (UTF-16 units when wide
// is True, else bytes in the code page of locale); it is mapped in place and
// nothing from the terminator on is touched. An empty text stays empty; a
// null buffer is left alone (and returned). The routines never allocate
// once the tables of a code page and locale are built (on first use).

// Upper case; answers buffer.
void* WinUpperCased(LCID locale, void* buffer, bool wide);
char16_t* WinUpperCased(LCID locale, char16_t* buffer);
char* WinUpperCased(LCID locale, char* buffer);

// Lower case; answers buffer. Greek capital sigma becomes final sigma at the
// end of a word, in UTF-16 and in single-byte Greek text (1253).
void* WinLowerCased(LCID locale, void* buffer, bool wide);
char16_t* WinLowerCased(LCID locale, char16_t* buffer);
char* WinLowerCased(LCID locale, char* buffer);

// Upper case of the whole text (not only its first letter).
void Capitalise(LCID locale, void* buffer, bool wide);

// ---------------------------------------------------------------------------
// Code-page conversion
//
// Invalid bytes decode to U+FFFD; a character that the code page cannot
// hold becomes '?' (one '?' for a surrogate pair). The output is sized to
// fit whatever the code page needs, double-byte pages and UTF-8 included,
// and holds exactly what was produced. A null or empty text, a negative
// length, an unsupported code page or a failed conversion give an empty
// result; no conversion throws.
//
// Locale identifiers and code pages are both plain numbers, so the forms
// are told apart by their arguments alone: a locale form takes a
// zero-terminated text, a code-page form a text and its length.

// 8-bit zero-terminated text in the code page of locale -> UTF-16.
std::u16string ConvertedToWideString(LCID locale, const char* text);
// length bytes of 8-bit text in code_page (0: the process default) -> UTF-16.
std::u16string ConvertedToWideString(UINT code_page, const char* text, int32_t length);
// 8-bit zero-terminated text in the process default code page -> UTF-16.
std::u16string ConvertedToWideString(const char* text);

// Zero-terminated UTF-16 text -> 8-bit text in the code page of locale.
std::string ConvertedFromWideString(LCID locale, const char16_t* text);
// length units of UTF-16 text -> 8-bit text in code_page (0: the process
// default).
std::string ConvertedFromWideString(UINT code_page, const char16_t* text, int32_t length);
// UTF-16 text -> 8-bit text in the process default code page.
std::string ConvertedFromWideString(std::u16string_view text);

// ---------------------------------------------------------------------------
// Fixed-size zero-terminated copies
//
// Each call returns a new copy of its own: 256 entries holding at most 255
// characters of the text (as many as fit without cutting a surrogate pair,
// a double-byte character or a UTF-8 sequence in two), zero to the end.
// The text is read up to its end, embedded zeros included; a reader of the
// copy stops at the first zero.
inline constexpr size_t kCopyBufferLength = 256;
using TCopyA = std::array<char, kCopyBufferLength>;
using TCopyW = std::array<char16_t, kCopyBufferLength>;

// 8-bit text converted to UTF-16 through the code page of locale.
TCopyW GetCopyOfAnsiEncodedAsUnicode(std::string_view text, LCID locale);
// 8-bit text unchanged; the code page of locale tells where its characters
// end.
TCopyA GetCopyOfAnsiEncodedAsAnsi(std::string_view text, LCID locale);
// UTF-16 text unchanged (the locale is not needed).
TCopyW GetCopyOfWideSTringEncodedASUnicode(std::u16string_view text, LCID locale);
// UTF-16 text converted to 8-bit text through the code page of locale, at
// most 255 bytes.
TCopyA GetCopyOfWideSTringEncodedAsAnsi(std::u16string_view text, LCID locale);

// ---------------------------------------------------------------------------
// Single characters and precomposition

// The UTF-16 unit with value code when code is below 0x10000, else '?'.
char16_t WideCharFromCardinal(uint32_t code);
// A one-character string of the same.
std::u16string WideStringFromCardinal(uint32_t code);

// The text with its combining sequences composed into precomposed
// characters (Unicode canonical composition, NFC). Throws Exception only
// when the normaliser reports an invalid argument, which a well-formed
// string view never is.
std::u16string EnsurePrecomposed(std::u16string_view s);

// ---------------------------------------------------------------------------
// Tests on strings, by Unicode general category (a surrogate pair is one
// character)

// True when no character is a lower-case letter (Ll); True for "".
bool IsAllUppercase(std::u16string_view s);
// s is not empty and its first character is an upper-case letter (Lu).
bool FirstLetterIsCapitalised(std::u16string_view s);
// From position from, passes over characters that are neither letters nor
// decimal digits while the position is below the length; then True when the
// character there is an upper-case letter. False for a position outside s.
bool NextWordCapitalised(std::u16string_view s, int32_t from);
// The first lower-case letter (Ll) of s, or 0 when an upper- or title-case
// letter (Lu, Lt), a number (Nd, Nl, No) or a currency sign (Sc) comes
// first or s has none; all other characters are passed over. A lower-case
// letter beyond the BMP answers its first (lead) unit.
char16_t FirstCharIsLowerCase(std::u16string_view s);
// Some character is a letter (L*) or a decimal digit (Nd).
bool ContainsAlphanumCharacter(std::u16string_view s);

// ---------------------------------------------------------------------------
// Case-insensitive search and case of output. Upper- and lower-casing here
// are those of the process default locale.

// The position of sought in s, both upper-cased; 0 when absent or when
// sought is empty.
int32_t CaseInsensitivePos(std::u16string_view sought, std::u16string_view s);
// The same, sought being upper-cased already.
int32_t CaseInsensitiveUpperedPos(std::u16string_view sought, std::u16string_view s);

// s lower-cased, with the first letter of each word upper-cased: a letter at
// the start or right after a character with a code of 32 or below; a letter
// after anything else (a bracket, a quote, a hyphen, a digit) stays
// lower-case. With first_only only the first such letter is upper-cased.
std::u16string TitleCasedString(std::u16string_view s, bool first_only);

// s in upper, title (TitleCasedString(s, False)) or lower case, or unchanged
// for as_it_comes_output (and for a value outside the enumeration).
std::u16string OutputConvertedStr(TOutput_results_case output_case, std::u16string_view s);

}  // namespace cv
