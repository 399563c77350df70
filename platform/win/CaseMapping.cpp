#include "platform/win/CaseMapping.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/win/LastError.h"
#include "platform/win/Locale.h"

namespace cv {

static_assert(std::endian::native == std::endian::little, "units are read four to a word");

namespace {

constexpr char16_t kCapitalIWithDot = 0x0130;
constexpr char16_t kSmallDotlessI = 0x0131;
constexpr char16_t kCapitalSigma = 0x03A3;
constexpr char16_t kSmallFinalSigma = 0x03C2;
constexpr char16_t kSmallSigma = 0x03C3;

bool IsTurkic(LCID locale) {
    if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT)
        locale = GetUserDefaultLCID();
    const LCID primary = locale & 0x03FF;
    return primary == 0x1F || primary == 0x2C;  // Turkish, Azeri
}

// Simple mappings of the BMP units, common and Turkic; a unit whose mapping
// lies beyond the BMP (or a surrogate unit) maps to itself.
struct CaseTables {
    char16_t upper[0x10000];
    char16_t lower[0x10000];
    char16_t turkic_upper[0x10000];
    char16_t turkic_lower[0x10000];
};
CaseTables g_tables;
std::once_flag g_tables_once;

void BuildTables() {
    for (UChar32 c = 0; c < 0x10000; ++c) {
        const UChar32 upper = u_toupper(c);
        const UChar32 lower = u_tolower(c);
        g_tables.upper[c] = static_cast<char16_t>(upper < 0x10000 ? upper : c);
        g_tables.lower[c] = static_cast<char16_t>(lower < 0x10000 ? lower : c);
    }
    std::memcpy(g_tables.turkic_upper, g_tables.upper, sizeof g_tables.upper);
    std::memcpy(g_tables.turkic_lower, g_tables.lower, sizeof g_tables.lower);
    g_tables.turkic_upper['i'] = kCapitalIWithDot;
    g_tables.turkic_lower['I'] = kSmallDotlessI;
}

const char16_t* TableOf(bool upper, bool turkic) {
    // Checked before call_once, whose every call reaches thread-local state.
    static std::atomic<bool> built{false};
    if (!built.load(std::memory_order_acquire)) {
        std::call_once(g_tables_once, BuildTables);
        built.store(true, std::memory_order_release);
    }
    if (turkic) return upper ? g_tables.turkic_upper : g_tables.turkic_lower;
    return upper ? g_tables.upper : g_tables.lower;
}

// Unicode's Final_Sigma condition for the sigma at text[i]: a cased letter
// before it and none after it, case-ignorable characters skipped both ways.
bool IsFinalSigma(const char16_t* text, size_t n, size_t i) {
    size_t j = i;
    bool cased_before = false;
    while (j > 0) {
        UChar32 c;
        U16_PREV(text, 0, j, c);
        if (u_hasBinaryProperty(c, UCHAR_CASE_IGNORABLE)) continue;
        cased_before = u_hasBinaryProperty(c, UCHAR_CASED);
        break;
    }
    if (!cased_before) return false;
    j = i + 1;
    while (j < n) {
        UChar32 c;
        U16_NEXT(text, j, n, c);
        if (u_hasBinaryProperty(c, UCHAR_CASE_IGNORABLE)) continue;
        return !u_hasBinaryProperty(c, UCHAR_CASED);
    }
    return true;
}

// Maps the unit at src[i] (with its trail unit, for a pair) into dst;
// answers the index of the next unit.
template <bool kUpper>
size_t MapOne(const char16_t* table, const char16_t* src, char16_t* dst, size_t n, size_t i) {
    const char16_t c = src[i];
    if (!U16_IS_SURROGATE(c)) {
        if (!kUpper && c == kCapitalSigma)
            dst[i] = IsFinalSigma(src, n, i) ? kSmallFinalSigma : kSmallSigma;
        else
            dst[i] = table[c];
        return i + 1;
    }
    if (U16_IS_SURROGATE_LEAD(c) && i + 1 < n && U16_IS_TRAIL(src[i + 1])) {
        const UChar32 cp = U16_GET_SUPPLEMENTARY(c, src[i + 1]);
        UChar32 mapped = kUpper ? u_toupper(cp) : u_tolower(cp);
        if (mapped < 0x10000) mapped = cp;
        dst[i] = U16_LEAD(mapped);
        dst[i + 1] = U16_TRAIL(mapped);
        return i + 2;
    }
    dst[i] = c;  // a lone surrogate
    return i + 1;
}

// Maps n units of src into dst, which may be src itself: four units at a
// time through the table, unless one of them is a surrogate or (lowering)
// a capital sigma, which need their neighbours. A lane equal to a value v
// is found as a zero lane of units ^ v, with the usual has-a-zero-lane test.
template <bool kUpper>
void MapCase(const char16_t* table, const char16_t* src, char16_t* dst, size_t n) {
    constexpr uint64_t kLanes = 0x0001000100010001ull;
    constexpr uint64_t kHighBits = 0x8000800080008000ull;
    size_t i = 0;
    while (i + 4 <= n) {
        uint64_t units;
        std::memcpy(&units, src + i, sizeof units);
        const uint64_t surrogates = (units & (0xF800 * kLanes)) ^ (0xD800 * kLanes);
        uint64_t special = (surrogates - kLanes) & ~surrogates;
        if constexpr (!kUpper) {
            const uint64_t sigmas = units ^ (kCapitalSigma * kLanes);
            special |= (sigmas - kLanes) & ~sigmas;
        }
        if ((special & kHighBits) == 0) {
            const char16_t mapped[4] = {table[src[i]], table[src[i + 1]], table[src[i + 2]],
                                        table[src[i + 3]]};
            std::memcpy(dst + i, mapped, sizeof mapped);
            i += 4;
            continue;
        }
        const size_t stop = i + 4;
        while (i < stop) i = MapOne<kUpper>(table, src, dst, n, i);
    }
    while (i < n) i = MapOne<kUpper>(table, src, dst, n, i);
}

void Map(bool upper, LCID locale, const char16_t* src, char16_t* dst, size_t n) {
    const char16_t* table = TableOf(upper, IsTurkic(locale));
    if (upper)
        MapCase<true>(table, src, dst, n);
    else
        MapCase<false>(table, src, dst, n);
}

// A code point's mapping, kept when it would leave or enter the BMP.
char32_t Keep(char32_t c, UChar32 mapped) {
    return ((c < 0x10000) == (mapped < 0x10000)) ? static_cast<char32_t>(mapped) : c;
}

bool ValidCodePoint(char32_t c) { return c <= 0x10FFFF; }

int32_t Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

}  // namespace

int32_t LCMapStringW(LCID locale, DWORD flags, const char16_t* src, int32_t src_len,
                     char16_t* dst, int32_t dst_len) {
    const DWORD casing = flags & ~LCMAP_LINGUISTIC_CASING;
    if (casing != LCMAP_LOWERCASE && casing != LCMAP_UPPERCASE) return Fail(ERROR_INVALID_FLAGS);
    if (src == nullptr || src_len == 0 || src_len < -1 || dst_len < 0 ||
        (dst == nullptr && dst_len > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    size_t n = static_cast<size_t>(src_len);
    if (src_len == -1) {
        n = 0;
        while (src[n] != 0) ++n;
        ++n;
        if (n > static_cast<size_t>(INT32_MAX)) return Fail(ERROR_INVALID_PARAMETER);
    }
    if (dst_len == 0) return static_cast<int32_t>(n);
    if (static_cast<size_t>(dst_len) < n) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (dst != src && dst < src + n && src < dst + n) return Fail(ERROR_INVALID_PARAMETER);
    Map(casing == LCMAP_UPPERCASE, locale, src, dst, n);
    return static_cast<int32_t>(n);
}

std::u16string UpperCase(std::u16string_view text, LCID locale) {
    std::u16string result(text.size(), u'\0');
    Map(true, locale, text.data(), result.data(), text.size());
    return result;
}

std::u16string LowerCase(std::u16string_view text, LCID locale) {
    std::u16string result(text.size(), u'\0');
    Map(false, locale, text.data(), result.data(), text.size());
    return result;
}

char32_t UpperCaseChar(char32_t c, LCID locale) {
    if (!ValidCodePoint(c)) return c;
    if (c == 'i' && IsTurkic(locale)) return kCapitalIWithDot;
    return Keep(c, u_toupper(static_cast<UChar32>(c)));
}

char32_t LowerCaseChar(char32_t c, LCID locale) {
    if (!ValidCodePoint(c)) return c;
    if (c == 'I' && IsTurkic(locale)) return kSmallDotlessI;
    return Keep(c, u_tolower(static_cast<UChar32>(c)));
}

char32_t TitleCaseChar(char32_t c, LCID locale) {
    if (!ValidCodePoint(c)) return c;
    if (c == 'i' && IsTurkic(locale)) return kCapitalIWithDot;
    return Keep(c, u_totitle(static_cast<UChar32>(c)));
}

uint32_t CharUpperBuffW(char16_t* text, uint32_t length, LCID locale) {
    if (text == nullptr) return 0;
    Map(true, locale, text, text, length);
    return length;
}

uint32_t CharLowerBuffW(char16_t* text, uint32_t length, LCID locale) {
    if (text == nullptr) return 0;
    Map(false, locale, text, text, length);
    return length;
}

}  // namespace cv
