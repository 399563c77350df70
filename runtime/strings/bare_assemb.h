// Low-level loops over text buffers: finding a text or a unit, case-insensitive
// finding with prepared case copies, replacing units in place, compacting,
// blanking, comparing, checksums and byte-order-mark tests.
//
// Every routine works on an address and an explicit count of units (bytes for
// 8-bit text, 16-bit code units for UTF-16 text), never allocates, and reads
// and writes nothing past the count; a buffer need not be zero-terminated.
// A null buffer or a count <= 0 makes a routine do nothing (finders return
// null, routines that return a new length return 0). The texts sought (`sub`,
// `upper`, `lower`) are zero-terminated.
//
// Routines that shorten a buffer write a zero unit after the new end when it
// lies within the count, and return the new length.
#pragma once

#include <cstdint>
#include <string_view>

namespace cv {

// ---- finding ----

// The first occurrence of `sub` within the first `count` units (it may end on
// the last one); null when there is none or `sub` is empty.
const uint8_t* FastStrPos(const uint8_t* text, const uint8_t* sub, int32_t count);
const char16_t* FastStrPosW(const char16_t* text, const char16_t* sub, int32_t count);

// Case-insensitive finding without case-mapping the buffer: `upper` and
// `lower` are the sought text upper- and lower-cased, of equal length m > 0,
// and a unit matches position k when it equals upper[k] or lower[k]. The
// first match within the first `count` units (it may end on the last one);
// null when there is none or the copies are empty or differ in length.
const uint8_t* FastStrIPos(const uint8_t* text, const uint8_t* upper, const uint8_t* lower,
                           int32_t count);
const char16_t* FastStrIPosW(const char16_t* text, const char16_t* upper, const char16_t* lower,
                             int32_t count);

// The first `c` among the first `count` units, or null.
const uint8_t* FastStrScan(const uint8_t* buffer, uint8_t c, int32_t count);
const char16_t* FastStrScanW(const char16_t* buffer, char16_t c, int32_t count);

// The index of the first `c` among units [from, to) of buffer, or to.
inline int32_t NextUnitIndex(const uint8_t* buffer, int32_t from, int32_t to, uint8_t c) {
    const uint8_t* hit = from < to ? FastStrScan(buffer + from, c, to - from) : nullptr;
    return hit != nullptr ? static_cast<int32_t>(hit - buffer) : to;
}
inline int32_t NextUnitIndex(const char16_t* buffer, int32_t from, int32_t to, char16_t c) {
    const char16_t* hit = from < to ? FastStrScanW(buffer + from, c, to - from) : nullptr;
    return hit != nullptr ? static_cast<int32_t>(hit - buffer) : to;
}

// The finders on writable buffers.
inline uint8_t* FastStrPos(uint8_t* text, const uint8_t* sub, int32_t count) {
    return const_cast<uint8_t*>(FastStrPos(static_cast<const uint8_t*>(text), sub, count));
}
inline char16_t* FastStrPosW(char16_t* text, const char16_t* sub, int32_t count) {
    return const_cast<char16_t*>(FastStrPosW(static_cast<const char16_t*>(text), sub, count));
}
inline uint8_t* FastStrIPos(uint8_t* text, const uint8_t* upper, const uint8_t* lower,
                            int32_t count) {
    return const_cast<uint8_t*>(
        FastStrIPos(static_cast<const uint8_t*>(text), upper, lower, count));
}
inline char16_t* FastStrIPosW(char16_t* text, const char16_t* upper, const char16_t* lower,
                              int32_t count) {
    return const_cast<char16_t*>(
        FastStrIPosW(static_cast<const char16_t*>(text), upper, lower, count));
}
inline uint8_t* FastStrScan(uint8_t* buffer, uint8_t c, int32_t count) {
    return const_cast<uint8_t*>(FastStrScan(static_cast<const uint8_t*>(buffer), c, count));
}
inline char16_t* FastStrScanW(char16_t* buffer, char16_t c, int32_t count) {
    return const_cast<char16_t*>(FastStrScanW(static_cast<const char16_t*>(buffer), c, count));
}

// ---- replacing in place (the length is kept) ----

// Every `c` becomes a space.
void ReplaceCharacterBySpace(uint8_t* buffer, uint8_t c, int32_t count);
void ReplaceCharacterBySpaceW(char16_t* buffer, char16_t c, int32_t count);
// Every unit below 32 becomes a space.
void ReplaceControlCharsBySpaceA(uint8_t* buffer, int32_t count);
void ReplaceControlCharsBySpaceW(char16_t* buffer, int32_t count);
// Every carriage return (13) becomes a space, and so does a line feed (10)
// right after it; a line feed on its own stays.
void ReplaceCarriageReturnsBySpaceA(uint8_t* buffer, int32_t count);
void ReplaceCarriageReturnsBySpaceW(char16_t* buffer, int32_t count);
// Every tab (9) becomes a space.
void ReplaceTabsBySpace(uint8_t* buffer, int32_t count);

// The first n units become spaces (nothing for n <= 0).
void BlankOutSomeBytesA(uint8_t* buffer, int32_t n);
void BlankOutSomeBytesW(char16_t* buffer, int32_t n);
// The first n units become zero (nothing for n <= 0).
void ZeroSomeBytesW(char16_t* buffer, int32_t n);

// Every non-overlapping occurrence of the `length` units at `find` becomes the
// `length` units at `replace` (neither needs a terminator). Returns the number
// of occurrences replaced; 0 when length <= 0, length > count or either text
// is null.
int32_t SearchAndReplaceFastW(char16_t* buffer, const char16_t* find, const char16_t* replace,
                              int32_t count, int32_t length);

// ASCII lower-case letters become upper-case; a byte above 'z' found at
// position k of `lower` (among the first n, n the shorter length of the two
// texts) becomes upper[k].
void CapitaliseABuffer(uint8_t* buffer, std::string_view lower, std::string_view upper,
                       int32_t count);

// Blanks out the words that do not start with a capital. A state "in a
// capitalised word" starts clear; a byte up to 32 clears it and an ASCII
// upper-case letter sets it. While it is clear an ASCII lower-case letter
// becomes a space, and a byte above 'z' becomes a space when `lower_set`
// holds it, else sets the state when `upper_set` holds it. While it is set
// nothing changes.
void CutLowercaseWords(uint8_t* buffer, std::string_view lower_set, std::string_view upper_set,
                       int32_t count);

// The `first` units followed by the `second` units become the second part
// followed by the first. Nothing when the first unit is zero or a length is
// not positive.
void Swap2Strings(char16_t* buffer, int32_t first, int32_t second);

// For every U+200D (zero width joiner) among the first `count` units the kind
// entry at the same index becomes 0x0200 (defined, no class), so that it does
// not split a word; for every U+200C (zero width non-joiner) it becomes 0x0300
// (defined, alpha), so that it counts as part of a word.
void SetZeroWidthJoinersToDefined(const char16_t* text, uint16_t* kinds, int32_t count);
void SetZeroWidthNonJoinersToDefinedAlpha(const char16_t* text, uint16_t* kinds, int32_t count);

// ---- compacting in place (returns the new length) ----

// Removes every line-feed byte; writes no terminator.
int32_t LengthConvertedToUnix(uint8_t* buffer, int32_t count);
// Every run of two or more CR LF pairs becomes one pair.
int32_t CutDoubleCRLFsW(char16_t* buffer, int32_t count);
// Every run of spaces becomes one space.
int32_t RemoveRedundantSpaceW(char16_t* buffer, int32_t count);
// Each `open` byte and everything up to and including the next `close` byte
// is removed; an `open` byte with no `close` after it is removed alone.
int32_t ClearBetweenChars(uint8_t* buffer, uint8_t open, uint8_t close, int32_t count);
// As `ClearBetweenChars`, but `close` is looked for only within `span` bytes
// after the `open` byte. With `remove` the stretch is removed; without it the
// stretch is overwritten with as many spaces (an `open` byte with no `close`
// within reach becomes a space too), so the length is kept.
int32_t CleanBetweenChars(uint8_t* buffer, uint8_t open, uint8_t close, int32_t count,
                          int32_t span, bool remove);

// ---- comparing and checksums ----

// 1 when the first `count` units of a and b are equal (also for count <= 0), else 0.
int32_t EqualContentsA(const uint8_t* a, const uint8_t* b, int32_t count);
int32_t EqualContentsW(const char16_t* a, const char16_t* b, int32_t count);
// For the first differing position k: count - k - 1, the number of units after
// it; 0 when there is no difference (or it is the last unit).
int32_t HowFarEqualContentsA(const uint8_t* a, const uint8_t* b, int32_t count);
int32_t HowFarEqualContentsW(const char16_t* a, const char16_t* b, int32_t count);

// The sum of the first n 16-bit units, modulo 65536.
uint16_t My2Checksum(const void* buffer, int32_t n);
// The sum of the first n div 4 32-bit words of n bytes, modulo 2^32.
uint32_t My4Checksum(const void* buffer, int32_t n);

// ---- byte-order marks (the address must hold at least two bytes) ----

// The address when its first 16-bit unit is 0xFEFF or 0xFFFE, else null.
const void* UnicodeSigned(const void* p);
// The address when its first 16-bit unit is 0xFFFE (big-endian order), else null.
const void* UnicodeByteReversed(const void* p);

}  // namespace cv
