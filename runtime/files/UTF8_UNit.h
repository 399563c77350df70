// UTF-8 checks: the mark EF BB BF, character counts, and well-formedness of
// single sequences, of whole texts and of texts read in pieces.
//
// Well-formed here is the strict form: no overlong sequences (C0, C1, E0 80-9F,
// F0 80-8F), no encoded surrogates (ED A0-BF), nothing above U+10FFFF (F4 90
// and up, F5-FF), and every lead byte followed by exactly the continuation
// bytes (80-BF) it announces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/strings/WinGenOk.h"

namespace cv {

// The number of continuation bytes a lead byte announces: 00-BF 0, C0-DF 1,
// E0-EF 2, F0-F7 3, F8-FB 4, FC-FF 5.
extern const std::array<uint8_t, 256> TrailingBytesForUTF8;

// The three mark bytes, as 8-bit text in code page 65001 (CP_UTF8).
std::string UTF8SignatureAsUTF8String();

// The three bytes are the mark.
bool IsUTF8Signature(TThreeBytes bytes);
// p is zero-terminated 8-bit text: false for null; else whether it begins
// with the mark. Never reads past the terminator.
bool IsUTF8SignatureA(const char* p);
// p is zero-terminated UTF-16 text: false for null or fewer than 2 units;
// else whether the first three bytes of the buffer (unit 0 low and high
// byte, unit 1 low byte) are the mark.
bool IsUTF8SignatureW(const char16_t* p);

// The number of characters of s counted by lead bytes alone (continuation
// bytes are not looked at): each lead byte 00-7F, 110xxxxx, 1110xxxx,
// 11110xxx, 111110xx or 1111110x counts one and skips its sequence. The byte
// length when a byte of 80 or more that is no lead byte stands at a lead
// position, or when the last sequence runs past the end. A count, not a
// check: IsWellFormedUTF8 tells whether s is UTF-8.
int64_t UTF8LengthInChars(std::string_view s);

// Whether the first n bytes of s are one well-formed sequence: n is 1 to 4,
// n is the length the lead byte announces, and the bytes are well-formed
// (so ED A0 80, an encoded surrogate, is not). False when s is shorter than n.
bool IsValidUTF8Sequence(std::string_view s, int32_t n);

// Whether s is UTF-8: true when the whole of s is well-formed; all_single
// tells whether no sequence of two or more bytes was met before the walk
// ended (true for 7-bit text). So false: a malformed or cut-off sequence
// somewhere; true with all_single false: UTF-8 with at least one
// multi-byte character; true with all_single true: 7-bit text.
// MyYieldProcess is called once per 64 KiB looked at.
bool CheckedUTF(std::string_view s, bool& all_single);

// Whether the n bytes at p are well-formed UTF-8 throughout; *multibyte (when
// given) tells whether a sequence of two or more bytes occurred.
bool IsWellFormedUTF8(const uint8_t* p, size_t n, bool* multibyte = nullptr);

// UTF-16 of the n bytes at p when they are well-formed UTF-8 throughout:
// writes at most n units to dst and answers their number; answers -1 at the
// first malformed or cut-off sequence (dst then holds a partial result).
int64_t DecodeWellFormedUTF8(const uint8_t* p, size_t n, char16_t* dst);

// The well-formedness check of a text that comes in pieces: a sequence may
// be split between two pieces.
class TUTF8Validator {
public:
    // Checks the next n bytes; false once anything fed is malformed (later
    // calls then do nothing and answer false).
    bool Feed(const uint8_t* p, size_t n);
    // Everything fed is well-formed and no sequence is left unfinished.
    bool Finish() const { return !failed_ && pending_ == 0; }
    bool Failed() const { return failed_; }
    // A sequence of two or more bytes occurred.
    bool Multibyte() const { return multibyte_; }

private:
    uint8_t carry_[4] = {};
    size_t pending_ = 0;  // bytes of an unfinished sequence in carry_
    bool failed_ = false;
    bool multibyte_ = false;
};

}  // namespace cv
