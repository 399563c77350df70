/*
 * Implements the owned text buffers, the tab and search-word helpers, the conversion of
 * character-number forms, and text measuring. Every owned buffer comes from NewCopy, which
 * allocates one unit more than the text and zero-terminates it, so the Delete routines can free
 * any of them with delete[]. MyFormatValidNumberStr reads each form's number with CodeOf and
 * builds the character with CharacterOf, and it does all braced forms before any hash form.
 * MyGetTextExtentExPointW stays null until myUnicodeNew_initialization points it at the platform
 * measuring, and myUnicodeNew_finalization clears it again, so it can be called only between the
 * two.
 */
#include "runtime/strings/myUnicodeNew.h"

#include <algorithm>
#include <cstring>

#include "platform/vcl/Format.h"
#include "platform/vcl/StoredFields.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"

namespace cv {

TGetTextExtentExPointWFunc MyGetTextExtentExPointW = nullptr;

namespace {

template <class T>
T* NewCopy(const T* source, size_t n) {
    // Allocates n + 1 units so the terminator always fits; with n = 0 the source is never read,
    // which is why the empty-text cases can pass null.
    T* p = new T[n + 1];
    if (n) std::memcpy(p, source, n * sizeof(T));
    p[n] = T(0);
    return p;
}

// Counts units up to the first zero; s must be non-null and zero-terminated, which MyNewPAnsichar
// and MyNewPChar check before calling.
template <class T>
size_t Len(const T* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// The code of a character-number form, when it names a character.
bool CodeOf(const std::u16string& number, int32_t& code) {
    int32_t v;
    if (!TryStrToInt(number, v)) return false;
    // Rejects zero, negatives, codes past the last code point and the surrogate range, so every
    // accepted code can be written as valid UTF-16.
    if (v <= 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    code = v;
    return true;
}

std::u16string CharacterOf(int32_t code) {
    if (code <= 0xFFFF) return std::u16string(1, static_cast<char16_t>(code));
    // Example: 0x1F600 gives c = 0xF600; its high ten bits 0x3D give the lead 0xD83D and its low
    // ten bits 0x200 give the trail 0xDE00.
    const auto c = static_cast<uint32_t>(code) - 0x10000;
    return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

// The first position of `pattern` (upper-case ASCII) in s, ignoring the case
// of ASCII letters; npos when there is none.
size_t FindAsciiUpper(const std::u16string& s, std::u16string_view pattern) {
    // Adding 32 turns an ASCII capital into its small letter, so "{chr(" matches "{CHR("; pattern
    // units that are not capitals must match exactly.
    const auto same = [](char16_t a, char16_t p) {
        return a == p || (p >= u'A' && p <= u'Z' && a == p + 32);
    };
    const auto it = std::search(s.begin(), s.end(), pattern.begin(), pattern.end(), same);
    return it == s.end() ? std::u16string::npos : static_cast<size_t>(it - s.begin());
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool PlatformTextExtentExPoint(HDC dc, const char16_t* text, int32_t count, TSize& size,
                               int32_t* extents, int32_t& fit, int32_t max_extent) {
    // Forwards to the platform call, which takes its arguments in a different order: max_extent
    // before the fit count, and the extents before the size.
    return GetTextExtentExPointW(dc, text, count, max_extent, &fit, extents, &size);
}

}  // namespace

// ---- owned buffers ----

uint8_t* CheckedNewLenPAnsichar(const uint8_t* source, int32_t n) {
    // Both empty-text cases give a one-unit zero buffer rather than null, so the result is always
    // text that can be read and freed.
    return source && n > 0 ? NewCopy(source, static_cast<size_t>(n)) : NewCopy<uint8_t>(nullptr, 0);
}

char16_t* CheckedNewLenPchar(const char16_t* source, int32_t n) {
    return source && n > 0 ? NewCopy(source, static_cast<size_t>(n)) : NewCopy<char16_t>(nullptr, 0);
}

uint8_t* MyNewPAnsichar(const uint8_t* s) { return s ? NewCopy(s, Len(s)) : nullptr; }

char16_t* MyNewPChar(const char16_t* s) { return s ? NewCopy(s, Len(s)) : nullptr; }

void DeletePAnsichar(uint8_t* p) { delete[] p; }

void DeletePWideChar(char16_t* p) { delete[] p; }

// ---- strings ----

int32_t StrScanIndex(const std::u16string& s, char16_t c, int32_t start) {
    // Converts the 1-based start to a 0-based index: start 3 gives index 2, and any start below 2
    // gives 0.
    const size_t from = start > 1 ? static_cast<size_t>(start) - 1 : 0;
    if (from >= s.size()) return 0;
    const size_t at = s.find(c, from);
    // Adds 1 back, so c at index 4 is reported as position 5.
    return at == std::u16string::npos ? 0 : static_cast<int32_t>(at + 1);
}

std::u16string ExpandTabbedWideString(const std::u16string& s, int32_t n) {
    // A negative count becomes 0, so tabs are then dropped rather than expanded.
    const size_t spaces = n > 0 ? static_cast<size_t>(n) : 0;
    std::u16string out;
    out.reserve(s.size());
    for (const char16_t c : s) {
        if (c == u'\t')
            out.append(spaces, u' ');
        else
            out.push_back(c);
    }
    return out;
}

void StringToSearch_word_type32(const std::u16string& s, search_word_type32& field) {
    // kMax leaves the last unit of the field for the zero terminator.
    constexpr size_t kMax = std::size(search_word_type32{}) - 1;
    size_t n = std::min(s.size(), kMax);
    // When the cut at kMax falls between a lead surrogate and its trail, n drops by one so that no
    // unpaired half is stored.
    if (n == kMax && n < s.size() && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF &&
        s[n] >= 0xDC00 && s[n] <= 0xDFFF)
        --n;  // keep the pair whole by leaving it out
    StringToFixedWide(field, std::u16string_view(s.data(), n));
}

std::u16string Search_word_type32ToString(const search_word_type32& field) {
    return FixedWideToString(field);
}

// ---- character-number forms ----

bool IsHashSymbol(char16_t c) { return c == 27; }

bool IsHashOrBrace(char16_t c) { return c == u'#' || c == u'{'; }

int32_t MyFormatValidNumberStr(std::u16string& s) {
    // Stays -1 when nothing is replaced; each replacement overwrites it, so a hash form replaced
    // later wins over any braced one.
    int32_t last = -1;
    // Braced forms, each time from the start of the text.
    for (;;) {
        MyYieldProcess();
        // Each pass searches from the start again, because a replacement shifts every later index.
        const size_t p = FindAsciiUpper(s, chr_form_opening);
        // q is the first ")}" anywhere in s, not the first after p, so a ")}" earlier in the text
        // makes q < digits and ends the phase.
        const size_t q = s.find(chr_form_closing);
        if (p == std::u16string::npos || q == std::u16string::npos) break;
        const size_t digits = p + chr_form_opening.size();
        if (q < digits) break;
        int32_t code;
        if (!CodeOf(s.substr(digits, q - digits), code)) break;
        // For "x{CHR(65)}y": p = 1, digits = 6, q = 8, and the nine units from p become "A",
        // giving "xAy".
        s.replace(p, q + chr_form_closing.size() - p, CharacterOf(code));
        last = code;
    }
    // Hash forms, from the first "#" not yet passed over.
    for (size_t from = 0;;) {
        MyYieldProcess();
        const size_t q = s.find(chr_form_hash, from);
        if (q == std::u16string::npos) break;
        size_t end = q + 1;
        while (end < s.size() && IsDigit(s[end])) ++end;
        int32_t code;
        // end > q + 1 requires at least one digit, so a lone "#" is passed over.
        if (end > q + 1 && CodeOf(s.substr(q + 1, end - q - 1), code)) {
            s.replace(q, end - q, CharacterOf(code));
            last = code;
        } else {
            from = q + 1;
        }
    }
    return last;
}

// ---- buffers and measuring ----

void FillWChar(char16_t* buffer, uint32_t size, char16_t c) {
    // size counts bytes, so size / 2 units are filled; an odd byte count leaves the last byte
    // alone.
    if (!buffer || size < 2) return;
    std::fill(buffer, buffer + size / 2, c);
}

void GetTextExtentW(HDC dc, const char16_t* text, int32_t count, TSize& size) {
    // count is checked first, so the platform call never runs for an empty or negative count; a
    // failed call also resets size.
    if (count <= 0 || !GetTextExtentPoint32W(dc, text, count, &size)) size = TSize{};
}

void myUnicodeNew_initialization() { MyGetTextExtentExPointW = &PlatformTextExtentExPoint; }

void myUnicodeNew_finalization() {
    MyGetTextExtentExPointW = nullptr;
    if (keeping_log) AddToLogFile(u"quit myUnicodeNew, ", false);
}

}  // namespace cv
