// Code pages: 8-bit text <-> UTF-16 (MultiByteToWideChar / WideCharToMultiByte)
// and the process default 8-bit code page.
//
// Supported code pages:
//   single-byte  437, 850 (DOS), 874 (Thai), 1250-1258 (Windows)
//   double-byte  932 (Japanese), 936 (Simplified Chinese, GBK),
//                949 (Korean), 950 (Traditional Chinese, Big5)
//   Unicode      65001 (UTF-8), 1200 (UTF-16LE), 1201 (UTF-16BE)
// plus the pseudo pages CP_ACP / CP_THREAD_ACP (the process default, GetACP)
// and CP_OEMCP (437).
//
// Mappings are ICU's tables for the Windows code pages, except that the DOS
// pages map bytes 0x00-0x1F and 0x7F to the C0 controls as Windows does
// (ICU swaps 0x1A, 0x1C and 0x7F there). Single-byte pages convert through
// tables built once per page on first use (256 entries to UTF-16, one entry
// per UTF-16 unit back); UTF-8 and UTF-16 by direct code; double-byte pages
// through ICU converters made once per thread and page.
//
// Decoding: a byte or byte sequence the page does not define decodes to
// U+FFFD, one per unusable sequence (never ICU's U+001A); with
// MB_ERR_INVALID_CHARS it makes the call fail instead. UTF-8 replaces each
// maximal ill-formed subsequence by one U+FFFD (surrogates and overlong forms
// are ill-formed). UTF-16 byte pages pass code units through unchanged (lone
// surrogates included); only an odd last byte is invalid.
//
// Encoding: a character that the page cannot hold exactly becomes the
// default character ('?' unless the caller gives another) and sets
// *used_default; there are no best-fit substitutions (every call behaves as
// with WC_NO_BEST_FIT_CHARS). One default character stands for a whole
// surrogate pair; a lone surrogate also takes one. UTF-8 encodes a lone
// surrogate as U+FFFD (or fails with WC_ERR_INVALID_CHARS).
//
// Errors: a function that fails answers 0 and sets the thread's last error
// (LastError.h): ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS,
// ERROR_INSUFFICIENT_BUFFER or ERROR_NO_UNICODE_TRANSLATION.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinTypes.h"

namespace cv {

enum : UINT {
    CP_ACP = 0,         // the process default 8-bit code page (GetACP)
    CP_OEMCP = 1,       // the DOS code page (GetOEMCP)
    CP_THREAD_ACP = 3,  // the same as CP_ACP here
    CP_UTF16LE = 1200,
    CP_UTF16BE = 1201,
    CP_UTF8 = 65001,
};

// MultiByteToWideChar flags. MB_PRECOMPOSED is the default and changes
// nothing; MB_COMPOSITE and MB_USEGLYPHCHARS are not supported (the call
// fails with ERROR_INVALID_FLAGS). The Unicode pages accept only
// MB_ERR_INVALID_CHARS.
enum : DWORD {
    MB_PRECOMPOSED = 0x01,
    MB_COMPOSITE = 0x02,
    MB_USEGLYPHCHARS = 0x04,
    MB_ERR_INVALID_CHARS = 0x08,
};

// WideCharToMultiByte flags. WC_NO_BEST_FIT_CHARS is accepted and is how
// every call behaves; WC_ERR_INVALID_CHARS is accepted for the Unicode pages
// only; the composite-check family is not supported (ERROR_INVALID_FLAGS).
enum : DWORD {
    WC_DISCARDNS = 0x0010,
    WC_SEPCHARS = 0x0020,
    WC_DEFAULTCHAR = 0x0040,
    WC_ERR_INVALID_CHARS = 0x0080,
    WC_COMPOSITECHECK = 0x0200,
    WC_NO_BEST_FIT_CHARS = 0x0400,
};

// The process default 8-bit code page that CP_ACP stands for; 1252 until
// set. SetACP accepts any supported 8-bit code page and UTF-8, and answers
// false, changing nothing, for the UTF-16 pages, the pseudo pages and
// unsupported pages.
UINT GetACP();
bool SetACP(UINT code_page);
// The code page CP_OEMCP stands for: 437.
UINT GetOEMCP();

// Whether a code page (not a pseudo page) is supported.
bool IsValidCodePage(UINT code_page);

// 8-bit text -> UTF-16. src_len is in bytes; -1 means zero-terminated, and
// then the terminator is converted and counted too. With dst_len 0 answers
// the number of UTF-16 units needed (dst may be null); otherwise writes them
// and answers their number, or 0 with ERROR_INSUFFICIENT_BUFFER when dst_len
// is too small (dst then holds a partial result). Fails (0) with
// ERROR_INVALID_PARAMETER for a null src, src_len 0 or below -1, a negative
// dst_len, a null dst with dst_len > 0, src and dst at the same address, or
// an unsupported code page.
int32_t MultiByteToWideChar(UINT code_page, DWORD flags, const char* src, int32_t src_len,
                            char16_t* dst, int32_t dst_len);

// UTF-16 -> 8-bit text, the same conventions with lengths swapped. default_char,
// when not null, points to the single byte to use for characters the page
// cannot hold; used_default, when not null, is set to whether that happened
// (in size queries too). Both must be null for the Unicode pages
// (ERROR_INVALID_PARAMETER otherwise).
int32_t WideCharToMultiByte(UINT code_page, DWORD flags, const char16_t* src, int32_t src_len,
                            char* dst, int32_t dst_len, const char* default_char,
                            bool* used_default);

// Convenience forms for whole texts of any length. Invalid bytes become
// U+FFFD and unmappable characters '?'; *used_default (when given) tells
// whether any character was replaced, for UTF-8 whether a lone surrogate
// was. An unsupported code page throws EConvertError.
std::u16string AnsiToString(std::string_view bytes, UINT code_page);
std::string StringToAnsi(std::u16string_view text, UINT code_page,
                         bool* used_default = nullptr);

// The checked form, for text that is to be matched or compared as 8-bit
// text: the bytes when every character converts exactly (no default
// character, and the bytes decode back to the text), otherwise nothing. An
// empty text converts exactly. An unsupported code page throws
// EConvertError.
std::optional<std::string> StringToAnsiExactly(std::u16string_view text, UINT code_page);
// The one byte a character converts to exactly, or nothing (also for a
// character of more than one byte).
std::optional<uint8_t> ByteOfCharacter(char16_t c, UINT code_page);

// Whether a code page (pseudo pages resolved) holds every character in one
// byte: the single-byte pages. False for UTF-8, UTF-16, the double-byte
// pages and unsupported pages.
bool IsSingleByteCodePage(UINT code_page);

// Decodes length bytes of 8-bit text in code_page (any supported page, pseudo
// pages resolved) as AnsiToString does, and gives, for each UTF-16 unit of
// the result, the offset of the first byte of the character it came from
// (both units of a surrogate pair get the same offset), plus one last entry
// holding length, so that offsets has text.size() + 1 entries and the bytes
// of unit u are [offsets[u], offsets[next unit with another offset]).
// False, with both outputs empty, for an unsupported page or a negative
// length.
bool MultiByteToWideCharWithOffsets(UINT code_page, const char* src, int32_t length,
                                    std::u16string& text, std::vector<int32_t>& offsets);

}  // namespace cv
