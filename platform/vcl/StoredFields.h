// Field types of records that are stored whole: the length-prefixed 8-bit
// short string, the one-byte Boolean, and zero-terminated UTF-16 texts in
// fixed arrays.
//
// A stored record may be damaged. Every reader here is bounded by the field's
// capacity (a length byte above it is taken as the capacity, a missing
// terminator as a full array) and never changes the stored bytes, so a record
// read and written back keeps every byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace cv {

#pragma pack(push, 1)

// A length byte followed by up to N 8-bit characters (N + 1 bytes).
template <size_t N>
struct TShortString {
    static_assert(N >= 1 && N <= 255);

    uint8_t length = 0;
    char chars[N] = {};

    // The length byte, clamped to the capacity.
    size_t Length() const { return std::min<size_t>(length, N); }
    std::string_view View() const { return std::string_view(chars, Length()); }
    std::string Str() const { return std::string(View()); }
    // The text cut to N characters; the bytes after it are cleared.
    void Assign(std::string_view s) {
        const size_t n = std::min(s.size(), N);
        length = static_cast<uint8_t>(n);
        std::memset(chars, 0, N);
        std::memcpy(chars, s.data(), n);
    }
    // Compares the text (as its length byte gives it), not the bytes after it.
    bool operator==(std::string_view s) const { return View() == s; }
};

// A Boolean stored as one byte: 0 False, 1 True. Any nonzero byte reads as True
// and is kept as it is until the field is assigned.
struct TStoredBoolean {
    uint8_t value = 0;

    constexpr TStoredBoolean() = default;
    constexpr TStoredBoolean(bool b) : value(b ? 1 : 0) {}
    constexpr operator bool() const { return value != 0; }
};

#pragma pack(pop)

static_assert(sizeof(TShortString<40>) == 41);
static_assert(sizeof(TStoredBoolean) == 1);

// The text of a zero-terminated UTF-16 array: up to its first zero unit, or all
// N units when the terminator is missing.
template <size_t N>
std::u16string FixedWideToString(const char16_t (&a)[N]) {
    std::u16string s(N, u'\0');
    std::memcpy(s.data(), a, sizeof a);  // the array may sit unaligned in a packed record
    s.resize(s.find(u'\0') == std::u16string::npos ? N : s.find(u'\0'));
    return s;
}

// Clears the whole array and copies at most N - 1 units of s into it, so that
// it stays zero-terminated.
template <size_t N>
void StringToFixedWide(char16_t (&a)[N], std::u16string_view s) {
    char16_t units[N] = {};
    std::memcpy(units, s.data(), std::min(s.size(), N - 1) * sizeof(char16_t));
    std::memcpy(a, units, sizeof a);
}

}  // namespace cv
