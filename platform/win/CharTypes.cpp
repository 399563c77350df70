#include "platform/win/CharTypes.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/win/CodePagesInternal.h"
#include "platform/win/LastError.h"
#include "platform/win/Locale.h"

namespace cv {

static_assert(std::endian::native == std::endian::little, "units are read four to a word");

namespace {

constexpr uint32_t GcMask(int8_t gc) { return U_MASK(gc); }

// Punctuation, symbols and the other numbers (superscripts, fractions,
// circled digits), which are no word material either.
constexpr uint32_t kPunctOrSymbol =
    GcMask(U_CONNECTOR_PUNCTUATION) | GcMask(U_DASH_PUNCTUATION) | GcMask(U_START_PUNCTUATION) |
    GcMask(U_END_PUNCTUATION) | GcMask(U_INITIAL_PUNCTUATION) | GcMask(U_FINAL_PUNCTUATION) |
    GcMask(U_OTHER_PUNCTUATION) | GcMask(U_MATH_SYMBOL) | GcMask(U_CURRENCY_SYMBOL) |
    GcMask(U_MODIFIER_SYMBOL) | GcMask(U_OTHER_SYMBOL) | GcMask(U_OTHER_NUMBER);
constexpr uint32_t kMarks =
    GcMask(U_NON_SPACING_MARK) | GcMask(U_COMBINING_SPACING_MARK) | GcMask(U_ENCLOSING_MARK);

bool IsAsciiHexDigit(UChar32 c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

uint16_t Classify1(UChar32 c) {
    const int8_t gc = u_charType(c);
    if (gc == U_UNASSIGNED) return 0;
    const uint32_t m = GcMask(gc);
    uint16_t kind = C1_DEFINED;
    if (u_isUUppercase(c) || gc == U_TITLECASE_LETTER) kind |= C1_UPPER;
    if (u_isULowercase(c)) kind |= C1_LOWER;
    if (gc == U_DECIMAL_DIGIT_NUMBER) kind |= C1_DIGIT;
    if (u_isUWhiteSpace(c)) kind |= C1_SPACE;
    if (m & kPunctOrSymbol) kind |= C1_PUNCT;
    if (gc == U_CONTROL_CHAR) kind |= C1_CNTRL;
    if (gc == U_SPACE_SEPARATOR || c == '\t') kind |= C1_BLANK;
    if (IsAsciiHexDigit(c)) kind |= C1_XDIGIT;
    if (u_isUAlphabetic(c) || (m & kMarks)) kind |= C1_ALPHA;
    return kind;
}

uint16_t Classify2(UChar32 c) {
    const int8_t gc = u_charType(c);
    if (gc == U_UNASSIGNED || gc == U_SURROGATE) return C2_NOTAPPLICABLE;
    switch (u_charDirection(c)) {
        case U_LEFT_TO_RIGHT: return C2_LEFTTORIGHT;
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC: return C2_RIGHTTOLEFT;
        case U_EUROPEAN_NUMBER: return C2_EUROPENUMBER;
        case U_EUROPEAN_NUMBER_SEPARATOR: return C2_EUROPESEPARATOR;
        case U_EUROPEAN_NUMBER_TERMINATOR: return C2_EUROPETERMINATOR;
        case U_ARABIC_NUMBER: return C2_ARABICNUMBER;
        case U_COMMON_NUMBER_SEPARATOR: return C2_COMMONSEPARATOR;
        case U_BLOCK_SEPARATOR: return C2_BLOCKSEPARATOR;
        case U_SEGMENT_SEPARATOR: return C2_SEGMENTSEPARATOR;
        case U_WHITE_SPACE_NEUTRAL: return C2_WHITESPACE;
        case U_OTHER_NEUTRAL: return C2_OTHERNEUTRAL;
        default: return C2_NOTAPPLICABLE;  // NSM, BN, embeddings, overrides, isolates
    }
}

// Used with a kana script but not with Han: the script itself, or a
// shared character such as the prolonged sound mark.
bool IsKana(UChar32 c, UScriptCode kana) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode own = uscript_getScript(c, &status);
    if (own == kana) return true;
    if (own != USCRIPT_COMMON && own != USCRIPT_INHERITED) return false;
    return uscript_hasScript(c, kana) && !uscript_hasScript(c, USCRIPT_HAN);
}

bool IsVowelMark(UChar32 c, uint32_t gc_mask) {
    if ((gc_mask & (GcMask(U_NON_SPACING_MARK) | GcMask(U_COMBINING_SPACING_MARK))) == 0)
        return false;
    if ((c >= 0x05B0 && c <= 0x05BB) || c == 0x05C7) return true;  // Hebrew points
    if (c >= 0x064B && c <= 0x0650) return true;  // Arabic tanween and short vowels
    return u_getIntPropertyValue(c, UCHAR_INDIC_SYLLABIC_CATEGORY) ==
           U_INSC_VOWEL_DEPENDENT;
}

uint16_t Classify3(UChar32 c) {
    const int8_t gc = u_charType(c);
    if (gc == U_UNASSIGNED) return 0;
    if (gc == U_SURROGATE) return U16_IS_SURROGATE_LEAD(c) ? C3_HIGHSURROGATE : C3_LOWSURROGATE;
    const uint32_t m = GcMask(gc);
    uint16_t kind = 0;
    if (m & (GcMask(U_NON_SPACING_MARK) | GcMask(U_ENCLOSING_MARK))) kind |= C3_NONSPACING;
    if (u_hasBinaryProperty(c, UCHAR_DIACRITIC)) kind |= C3_DIACRITIC;
    if (IsVowelMark(c, m)) kind |= C3_VOWELMARK;
    if (m & kPunctOrSymbol) kind |= C3_SYMBOL;
    if (IsKana(c, USCRIPT_KATAKANA)) kind |= C3_KATAKANA;
    if (IsKana(c, USCRIPT_HIRAGANA)) kind |= C3_HIRAGANA;
    switch (u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH)) {
        case U_EA_HALFWIDTH:
        case U_EA_NARROW: kind |= C3_HALFWIDTH; break;
        case U_EA_FULLWIDTH:
        case U_EA_WIDE: kind |= C3_FULLWIDTH; break;
        default: break;
    }
    if (u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC)) kind |= C3_IDEOGRAPH;
    if (c == 0x0640) kind |= C3_KASHIDA;
    if (u_hasBinaryProperty(c, UCHAR_HYPHEN) || c == 0x0640 || c == 0x00AA || c == 0x00BA ||
        c == '=')
        kind |= C3_LEXICAL;
    if (u_isUAlphabetic(c) || (m & kMarks)) kind |= C3_ALPHA;
    return kind;
}

// Per class, one table of 64K entries per Unicode plane, each built on first
// use: the BMP table serves every UTF-16 unit (surrogates get their lone
// class), the others the code points of surrogate pairs.
constexpr int kPlanes = 17;
constexpr int kClasses = 3;  // CT_CTYPE1, CT_CTYPE2, CT_CTYPE3

using Classifier = uint16_t (*)(UChar32);
constexpr Classifier kClassifiers[kClasses] = {Classify1, Classify2, Classify3};

std::atomic<const uint16_t*> g_planes[kClasses][kPlanes];
std::once_flag g_plane_once[kClasses][kPlanes];
std::unique_ptr<uint16_t[]> g_plane_storage[kClasses][kPlanes];

[[gnu::noinline]] const uint16_t* BuildPlane(int kind, int plane) {
    std::call_once(g_plane_once[kind][plane], [kind, plane] {
        auto table = std::make_unique<uint16_t[]>(0x10000);
        const UChar32 base = plane << 16;
        for (UChar32 c = 0; c < 0x10000; ++c) table[c] = kClassifiers[kind](base + c);
        g_plane_storage[kind][plane] = std::move(table);
        g_planes[kind][plane].store(g_plane_storage[kind][plane].get(),
                                    std::memory_order_release);
    });
    return g_planes[kind][plane].load(std::memory_order_acquire);
}

[[gnu::always_inline]] inline const uint16_t* Plane(int kind, int plane) {
    const uint16_t* table = g_planes[kind][plane].load(std::memory_order_acquire);
    return table != nullptr ? table : BuildPlane(kind, plane);
}

int KindIndex(DWORD info_type) {
    switch (info_type) {
        case CT_CTYPE1: return 0;
        case CT_CTYPE2: return 1;
        default: return 2;
    }
}

[[gnu::always_inline]] inline uint16_t OfCodePoint(int kind, UChar32 c) {
    return Plane(kind, c >> 16)[c & 0xFFFF];
}

// The classes of the two units of a surrogate pair: the code point's class,
// for CT_CTYPE3 with each unit's own surrogate bit.
template <int kKind>
uint16_t LeadClass(UChar32 c) {
    return OfCodePoint(kKind, c) | (kKind == 2 ? C3_HIGHSURROGATE : 0);
}
template <int kKind>
uint16_t TrailClass(UChar32 c) {
    return OfCodePoint(kKind, c) | (kKind == 2 ? C3_LOWSURROGATE : 0);
}

// Gives each unit of a surrogate pair in text[begin, end) its pair class;
// lone surrogates keep the class the table gave them. A pair may straddle
// begin or end: a trail unit at begin looks back at its lead.
template <int kKind>
void FixPairs(const char16_t* text, size_t count, size_t begin, size_t end, uint16_t* out) {
    size_t i = begin;
    if (U16_IS_TRAIL(text[i]) && i > 0 && U16_IS_LEAD(text[i - 1])) {
        out[i] = TrailClass<kKind>(U16_GET_SUPPLEMENTARY(text[i - 1], text[i]));
        ++i;
    }
    for (; i < end; ++i) {
        const char16_t c = text[i];
        if (!U16_IS_LEAD(c) || i + 1 >= count || !U16_IS_TRAIL(text[i + 1])) continue;
        const UChar32 cp = U16_GET_SUPPLEMENTARY(c, text[i + 1]);
        out[i] = LeadClass<kKind>(cp);
        out[i + 1] = TrailClass<kKind>(cp);  // may be the next block's first unit
        ++i;
    }
}

// Table look-ups four units (one 64-bit word) at a time, in blocks of 16
// words; the words of a block that hold a surrogate are fixed up after.
// A unit is a surrogate when (unit & 0xF800) ^ 0xD800 is zero, and the
// usual has-a-zero-lane test finds such a lane among four.
template <int kKind>
void Fill(const char16_t* text, size_t count, uint16_t* out) {
    const uint16_t* table = kKind == 0 ? CharType1Table() : Plane(kKind, 0);
    constexpr size_t kBlock = 64;
    constexpr uint64_t kLanes = 0x0001000100010001ull;
    constexpr uint64_t kHighBits = 0x8000800080008000ull;
    for (size_t begin = 0; begin < count; begin += kBlock) {
        const size_t end = std::min(count, begin + kBlock);
        uint32_t marked = 0;  // bit k: word k of the block holds a surrogate
        size_t i = begin;
        unsigned word = 0;
        for (; i + 4 <= end; i += 4, ++word) {
            uint64_t units;
            std::memcpy(&units, text + i, sizeof units);
            const uint64_t y = (units & (0xF800 * kLanes)) ^ (0xD800 * kLanes);
            marked |= static_cast<uint32_t>(((y - kLanes) & ~y & kHighBits) != 0) << word;
            out[i] = table[text[i]];
            out[i + 1] = table[text[i + 1]];
            out[i + 2] = table[text[i + 2]];
            out[i + 3] = table[text[i + 3]];
        }
        for (; i < end; ++i) {  // the last few units of the text
            const char16_t c = text[i];
            out[i] = table[c];
            if ((c & 0xF800) == 0xD800) marked |= uint32_t{1} << word;
        }
        // Marked words in order; a pair's trail unit in the block after is
        // overwritten by that block's look-ups, which then fix it again.
        while (marked != 0) {
            const size_t first = begin + 4 * static_cast<size_t>(std::countr_zero(marked));
            FixPairs<kKind>(text, count, first, std::min(end, first + 4), out);
            marked &= marked - 1;
        }
    }
}

void FillType(DWORD info_type, const char16_t* text, size_t count, uint16_t* out) {
    switch (info_type) {
        case CT_CTYPE1: Fill<0>(text, count, out); break;
        case CT_CTYPE2: Fill<1>(text, count, out); break;
        default: Fill<2>(text, count, out); break;
    }
}

const uint16_t* TableOf(DWORD info_type) { return Plane(KindIndex(info_type), 0); }

bool ValidInfoType(DWORD info_type) {
    return info_type == CT_CTYPE1 || info_type == CT_CTYPE2 || info_type == CT_CTYPE3;
}

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

}  // namespace

namespace char_types {

std::atomic<const uint16_t*> g_ctype1{nullptr};

const uint16_t* BuildCharType1Table() {
    const uint16_t* table = BuildPlane(0, 0);
    g_ctype1.store(table, std::memory_order_release);
    return table;
}

}  // namespace char_types

uint16_t CodePointType1(char32_t c) { return c <= 0x10FFFF ? OfCodePoint(0, c) : 0; }
uint16_t CodePointType2(char32_t c) { return c <= 0x10FFFF ? OfCodePoint(1, c) : 0; }
uint16_t CodePointType3(char32_t c) { return c <= 0x10FFFF ? OfCodePoint(2, c) : 0; }

void FillCharType1(const char16_t* text, size_t count, uint16_t* out) {
    Fill<0>(text, count, out);
}

namespace {

// Units [begin, end) of a text whose zero units become spaces, a unit at a
// time: the reference way's classes, surrogate pairs fixed up after. A pair
// may straddle begin or end (see FixPairs).
void FillClearingNulsUnitByUnit(char16_t* text, size_t count, size_t begin, size_t end, uint16_t* out,
                                const uint16_t* table) {
    bool surrogate = false;
    for (size_t i = begin; i < end; ++i) {
        char16_t c = text[i];
        if (c == 0) text[i] = c = u' ';
        out[i] = table[c];
        surrogate |= (c & 0xF800) == 0xD800;
    }
    if (surrogate) FixPairs<0>(text, count, begin, end, out);
}

}  // namespace

// Blocks of 16 ASCII units are checked together and classed through their
// bytes; a zero among them is rare and made a space in the block. Any other
// block goes a unit at a time. A surrogate is never ASCII, so a pair that
// straddles two blocks lies in blocks that both go the unit-by-unit way.
void FillCharType1ClearingNuls(char16_t* text, size_t count, uint16_t* out) {
    const uint16_t* table = CharType1Table();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i beyond_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i space = _mm_set1_epi16(' ');
    for (; i + 16 <= count; i += 16) {
        auto* at = reinterpret_cast<__m128i*>(text + i);
        __m128i a = _mm_loadu_si128(at);
        __m128i b = _mm_loadu_si128(at + 1);
        const __m128i high = _mm_and_si128(_mm_or_si128(a, b), beyond_ascii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, zero)) != 0xFFFF) {
            FillClearingNulsUnitByUnit(text, count, i, i + 16, out, table);
            continue;
        }
        const __m128i zeros_a = _mm_cmpeq_epi16(a, zero);
        const __m128i zeros_b = _mm_cmpeq_epi16(b, zero);
        if (_mm_movemask_epi8(_mm_or_si128(zeros_a, zeros_b)) != 0) [[unlikely]] {
            a = _mm_or_si128(_mm_andnot_si128(zeros_a, a), _mm_and_si128(zeros_a, space));
            b = _mm_or_si128(_mm_andnot_si128(zeros_b, b), _mm_and_si128(zeros_b, space));
            _mm_storeu_si128(at, a);
            _mm_storeu_si128(at + 1, b);
        }
        alignas(16) uint8_t bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_packus_epi16(a, b));
        for (int k = 0; k < 16; ++k) out[i + static_cast<size_t>(k)] = table[bytes[k]];
    }
#endif
    FillClearingNulsUnitByUnit(text, count, i, count, out, table);
}

bool GetStringTypeW(DWORD info_type, const char16_t* text, int32_t count, uint16_t* out) {
    if (!ValidInfoType(info_type)) return Fail(ERROR_INVALID_FLAGS);
    if (text == nullptr || out == nullptr || count < -1) return Fail(ERROR_INVALID_PARAMETER);
    size_t n = static_cast<size_t>(count);
    if (count == -1) {
        n = 0;
        while (text[n] != 0) ++n;
        ++n;
    }
    FillType(info_type, text, n, out);
    return true;
}

bool GetStringTypeA(LCID locale, DWORD info_type, const char* text, int32_t count,
                    uint16_t* out) {
    if (!ValidInfoType(info_type)) return Fail(ERROR_INVALID_FLAGS);
    if (text == nullptr || out == nullptr || count < -1) return Fail(ERROR_INVALID_PARAMETER);
    const size_t n = count == -1 ? std::strlen(text) + 1 : static_cast<size_t>(count);
    if (n == 0) return true;
    if (n > static_cast<size_t>(INT32_MAX)) return Fail(ERROR_INVALID_PARAMETER);
    UINT code_page = AnsiCodePageOfLCID(locale);
    if (code_page == 0) code_page = AnsiCodePageOfLCID(GetUserDefaultLCID());
    if (code_page == 0) code_page = 1252;

    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    if (const code_pages::SingleByteTable* t = code_pages::SingleByteTableOf(code_page)) {
        // Every byte is one BMP character.
        // Long texts first take the page's 256 kinds into a small table;
        // short ones look each byte up through both tables.
        const uint16_t* table = TableOf(info_type);
        if (n < 1024) {
            for (size_t i = 0; i < n; ++i) out[i] = table[t->to_unicode[bytes[i]]];
            return true;
        }
        uint16_t kinds[256];
        for (size_t b = 0; b < 256; ++b) kinds[b] = table[t->to_unicode[b]];
        for (size_t i = 0; i < n; ++i) out[i] = kinds[bytes[i]];
        return true;
    }
    std::u16string wide;
    std::vector<int32_t> offsets;
    if (!code_pages::DecodeWithOffsets(code_page, text, static_cast<int32_t>(n), wide, offsets))
        return Fail(ERROR_INVALID_PARAMETER);
    std::vector<uint16_t> kinds(wide.size());
    FillType(info_type, wide.data(), wide.size(), kinds.data());
    // Each character's class covers the bytes from its own offset up to the
    // next character's; the second unit of a pair adds nothing.
    std::fill(out, out + n, uint16_t{0});
    size_t j = 0;
    while (j < wide.size()) {
        const int32_t start = offsets[j];
        size_t next = j + 1;
        while (next < wide.size() && (offsets[next] == start || offsets[next] < 0)) ++next;
        const size_t stop = next < wide.size() ? static_cast<size_t>(offsets[next]) : n;
        if (start >= 0)
            for (size_t b = static_cast<size_t>(start); b < stop && b < n; ++b) out[b] = kinds[j];
        j = next;
    }
    return true;
}

}  // namespace cv
