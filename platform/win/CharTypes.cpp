#include "platform/win/CharTypes.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/CodePagesInternal.h"
#include "platform/win/LastError.h"
#include "platform/win/Locale.h"

namespace cv {

namespace {

constexpr uint32_t kMask(int8_t gc) { return U_MASK(gc); }

// Punctuation, symbols and the other numbers (superscripts, fractions,
// circled digits), which are no word material either.
constexpr uint32_t kPunctOrSymbol =
    kMask(U_CONNECTOR_PUNCTUATION) | kMask(U_DASH_PUNCTUATION) | kMask(U_START_PUNCTUATION) |
    kMask(U_END_PUNCTUATION) | kMask(U_INITIAL_PUNCTUATION) | kMask(U_FINAL_PUNCTUATION) |
    kMask(U_OTHER_PUNCTUATION) | kMask(U_MATH_SYMBOL) | kMask(U_CURRENCY_SYMBOL) |
    kMask(U_MODIFIER_SYMBOL) | kMask(U_OTHER_SYMBOL) | kMask(U_OTHER_NUMBER);
constexpr uint32_t kMarks =
    kMask(U_NON_SPACING_MARK) | kMask(U_COMBINING_SPACING_MARK) | kMask(U_ENCLOSING_MARK);

bool IsAsciiHexDigit(UChar32 c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

uint16_t Classify1(UChar32 c) {
    const int8_t gc = u_charType(c);
    if (gc == U_UNASSIGNED) return 0;
    const uint32_t m = kMask(gc);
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
    if ((gc_mask & (kMask(U_NON_SPACING_MARK) | kMask(U_COMBINING_SPACING_MARK))) == 0)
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
    const uint32_t m = kMask(gc);
    uint16_t kind = 0;
    if (m & (kMask(U_NON_SPACING_MARK) | kMask(U_ENCLOSING_MARK))) kind |= C3_NONSPACING;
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

// One table per class for the 64K UTF-16 units, built on first use.
uint16_t g_table1[0x10000];
uint16_t g_table2[0x10000];
uint16_t g_table3[0x10000];
std::once_flag g_once1, g_once2, g_once3;

void Build(uint16_t* table, uint16_t (*classify)(UChar32)) {
    for (UChar32 c = 0; c < 0x10000; ++c) table[c] = classify(c);
}

const uint16_t* Table2() {
    std::call_once(g_once2, [] { Build(g_table2, Classify2); });
    return g_table2;
}

const uint16_t* Table3() {
    std::call_once(g_once3, [] { Build(g_table3, Classify3); });
    return g_table3;
}

// Gives each unit of a surrogate pair in text[begin, end) the class of its
// code point; lone surrogates keep the class the table gave them. Pairs may
// straddle begin or end: each unit looks at its own neighbour.
template <typename PairClass>
void FixPairs(const char16_t* text, size_t count, size_t begin, size_t end, uint16_t* out,
              PairClass pair_class) {
    for (size_t i = begin; i < end; ++i) {
        const char16_t c = text[i];
        if (!U16_IS_SURROGATE(c)) continue;
        if (U16_IS_SURROGATE_LEAD(c)) {
            if (i + 1 < count && U16_IS_TRAIL(text[i + 1]))
                out[i] = pair_class(U16_GET_SUPPLEMENTARY(c, text[i + 1]), c);
        } else if (i > 0 && U16_IS_LEAD(text[i - 1])) {
            out[i] = pair_class(U16_GET_SUPPLEMENTARY(text[i - 1], c), c);
        }
    }
}

// Table look-ups in blocks; a block that holds a surrogate is fixed up after.
template <typename PairClass>
void Fill(const uint16_t* table, const char16_t* text, size_t count, uint16_t* out,
          PairClass pair_class) {
    constexpr size_t kBlock = 512;
    for (size_t begin = 0; begin < count; begin += kBlock) {
        const size_t end = std::min(count, begin + kBlock);
        unsigned surrogates = 0;
        for (size_t i = begin; i < end; ++i) {
            const char16_t c = text[i];
            out[i] = table[c];
            surrogates |= (c & 0xF800) == 0xD800;
        }
        if (surrogates != 0) FixPairs(text, count, begin, end, out, pair_class);
    }
}

// The class of a supplementary code point, remembering the last one asked
// for (both units of a pair ask in turn).
template <uint16_t (*kClassify)(UChar32)>
uint16_t Cached(UChar32 c) {
    thread_local UChar32 last = -1;
    thread_local uint16_t last_class = 0;
    if (c != last) {
        last_class = kClassify(c);
        last = c;
    }
    return last_class;
}

uint16_t PairClass1(UChar32 c, char16_t) { return Cached<Classify1>(c); }
uint16_t PairClass2(UChar32 c, char16_t) { return Cached<Classify2>(c); }
uint16_t PairClass3(UChar32 c, char16_t unit) {
    return Cached<Classify3>(c) |
           (U16_IS_SURROGATE_LEAD(unit) ? C3_HIGHSURROGATE : C3_LOWSURROGATE);
}

void FillType(DWORD info_type, const char16_t* text, size_t count, uint16_t* out) {
    switch (info_type) {
        case CT_CTYPE1: Fill(CharType1Table(), text, count, out, PairClass1); break;
        case CT_CTYPE2: Fill(Table2(), text, count, out, PairClass2); break;
        default: Fill(Table3(), text, count, out, PairClass3); break;
    }
}

const uint16_t* TableOf(DWORD info_type) {
    switch (info_type) {
        case CT_CTYPE1: return CharType1Table();
        case CT_CTYPE2: return Table2();
        default: return Table3();
    }
}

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
    std::call_once(g_once1, [] {
        Build(g_table1, Classify1);
        g_ctype1.store(g_table1, std::memory_order_release);
    });
    return g_table1;
}

}  // namespace char_types

uint16_t CodePointType1(char32_t c) {
    if (c < 0x10000) return CharType1(static_cast<char16_t>(c));
    return c <= 0x10FFFF ? Classify1(static_cast<UChar32>(c)) : 0;
}

uint16_t CodePointType2(char32_t c) {
    if (c < 0x10000) return Table2()[c];
    return c <= 0x10FFFF ? Classify2(static_cast<UChar32>(c)) : 0;
}

uint16_t CodePointType3(char32_t c) {
    if (c < 0x10000) return Table3()[c];
    return c <= 0x10FFFF ? Classify3(static_cast<UChar32>(c)) : 0;
}

void FillCharType1(const char16_t* text, size_t count, uint16_t* out) {
    Fill(CharType1Table(), text, count, out, PairClass1);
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
        const uint16_t* table = TableOf(info_type);
        for (size_t i = 0; i < n; ++i) out[i] = table[t->to_unicode[bytes[i]]];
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
