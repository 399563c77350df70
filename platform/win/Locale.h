// Locales by their Windows locale identifier (LCID), which stored records
// keep: the ICU locale, the 8-bit code page and locale-aware comparison
// through a cached ICU collator.
//
// Collators are cached per thread (thread_local): each thread that compares
// builds its own once per locale and flag set and then reuses them without
// locking; 8-bit texts decode through the code-page service (CodePages.h).
// The process default locale is a single atomic value shared by all threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The process default locale, which LOCALE_USER_DEFAULT and
// LOCALE_SYSTEM_DEFAULT stand for; 0x0409 (en_US) until set. Setting either
// of those two pseudo-identifiers as the default is ignored.
void SetDefaultLCID(LCID locale);
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();

// The ICU locale name of a locale identifier ("en_US"); "" (the root locale)
// for LOCALE_INVARIANT and when the identifier is unknown. An unknown
// sublanguage (or sort order) of a known language answers the language's
// default sublanguage (0x4C07 -> "de_DE"); a known sort order keeps its
// collation keyword (0x040A -> "es_ES@collation=traditional"). Chinese names
// follow the Windows form without a script (0x0404 -> "zh_TW").
std::string LocaleNameOfLCID(LCID locale);

// The platform's locale list: every specific locale (a language with its
// region, never a neutral language) that ICU carries data for and can name by
// an identifier, each once, in ascending order of identifier.
std::vector<LCID> SystemLocaleList();

enum : DWORD { LCID_INSTALLED = 0x1, LCID_SUPPORTED = 0x2 };
// Whether the locale is known (LCID_SUPPORTED) or has its data installed
// (LCID_INSTALLED). ICU ships the data of every locale it knows, so the two
// answers agree; pseudo-identifiers and neutral languages are neither.
bool IsValidLocale(LCID locale, DWORD flags);

// The 8-bit ("ANSI") code page of a locale, keyed by its primary language
// (and, for Chinese, Serbian/Bosnian, Azeri, Uzbek and Mongolian, by its
// sublanguage); 1252 when unknown and for LOCALE_INVARIANT; 0 for languages
// written only in Unicode (Hindi, Tamil, Georgian, Armenian...), which have
// no 8-bit code page.
uint32_t AnsiCodePageOfLCID(LCID locale);

// The DOS ("OEM") code page of a locale: 437 for US English, 850 for the
// other Western locales, the DOS page of the locale's script otherwise
// (852, 866, 737, 857, 862, 720, 775), the 8-bit page itself for Thai,
// the East Asian languages and Vietnamese, and 1 for languages written only
// in Unicode, as the platform answers them.
uint32_t OemCodePageOfLCID(LCID locale);

// Locale information codes answered by GetLocaleInfoW.
using LCTYPE = DWORD;
enum : LCTYPE {
    LOCALE_SLANGUAGE = 0x0002,                // the language's name in its own language
    LOCALE_IDEFAULTCODEPAGE = 0x000B,         // the DOS code page, in decimal
    LOCALE_SCURRENCY = 0x0014,                // the local currency symbol
    LOCALE_SENGLANGUAGE = 0x1001,             // the language's English name
    LOCALE_SENGCOUNTRY = 0x1002,              // the country's English name
    LOCALE_IDEFAULTANSICODEPAGE = 0x1004,     // the 8-bit code page, in decimal
};

// Writes the information into data (size units, a terminating zero included)
// and answers the number of units written; with size 0 answers the number
// needed. Answers 0 with the last error set when the locale is unknown
// (ERROR_INVALID_PARAMETER), the code is not one of the above
// (ERROR_INVALID_FLAGS) or the buffer is too small (ERROR_INSUFFICIENT_BUFFER).
// Names and symbols come from ICU and may differ in wording from another
// platform's.
int32_t GetLocaleInfoW(LCID locale, LCTYPE type, char16_t* data, int32_t size);

// Locale-aware comparison of two texts; a length of -1 means zero-terminated.
// Answers CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN, or 0 when a text
// is null with a non-zero length, a length is below -1, or no collator can
// be made. Flags: none -> case and accents significant; NORM_IGNORECASE ->
// case ignored; NORM_IGNORENONSPACE -> accents ignored (case still counts
// unless NORM_IGNORECASE is also given); NORM_IGNORESYMBOLS -> spaces,
// punctuation and symbols ignored. Hyphens and apostrophes always compare as
// symbols, i.e. every comparison is a SORT_STRINGSORT one; other flags are
// ignored. Embedded zero characters within an explicit length are compared
// as ignorable characters.
int32_t CompareStringW(LCID locale, DWORD flags, const char16_t* a, int32_t a_len,
                       const char16_t* b, int32_t b_len);
// The same for 8-bit texts in the locale's code page (lengths in bytes).
// Bytes that are invalid in the code page decode to U+FFFD (so they still
// count in the comparison) and never make it fail. A locale without an 8-bit code page
// decodes with the default locale's code page, and with 1252 when that has
// none either.
int32_t CompareStringA(LCID locale, DWORD flags, const char* a, int32_t a_len, const char* b,
                       int32_t b_len);

// The sort key of a text, as LCMapStringW with LCMAP_SORTKEY gives it: a
// zero-terminated byte string whose byte-wise order (memcmp, shorter first)
// is CompareStringW's order under the same locale and comparison flags;
// equal keys mean CSTR_EQUAL. dest_size counts bytes; answers the bytes
// written (the terminating zero included), or with dest_size 0 the bytes
// needed. Answers 0 with the last error set for a bad text, length or buffer
// (ERROR_INVALID_PARAMETER) or too small a buffer (ERROR_INSUFFICIENT_BUFFER).
int32_t GetSortKeyW(LCID locale, DWORD flags, const char16_t* src, int32_t src_len, uint8_t* dest,
                    int32_t dest_size);

}  // namespace cv
