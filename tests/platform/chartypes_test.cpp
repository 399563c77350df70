/*
 * Checks the character classification routines against the classes each character should have:
 * CodePointType1/2/3 for one code point, CharType1 for one UTF-16 unit, FillCharType1 and
 * FillCharType1ClearingNuls for whole texts, and GetStringTypeW and GetStringTypeA at the API
 * level. Expected CT_CTYPE1 values are built from the C1_ flags. ReferenceType1 derives per-unit
 * expectations from CodePointType1 by walking code points with ICU's U16_NEXT, so the bulk and API
 * paths are measured against the single-code-point routine. The tests also cover surrogate pairs
 * at many positions, argument errors, zero-terminated counts, 8-bit text through a locale's code
 * page, and concurrent first use of the tables.
 */
#include <gtest/gtest.h>

#include <unicode/utf16.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/win/CharTypes.h"
#include "platform/win/LastError.h"
#include "platform/win/Locale.h"

using namespace cv;

namespace {

// Expected CT_CTYPE1 masks for the cases below. Every nonzero class carries C1_DEFINED, as the
// invariant test requires, so a result of 0 alone marks an unassigned, noncharacter or
// out-of-range code point.
constexpr uint16_t kUpperLetter = C1_UPPER | C1_ALPHA | C1_DEFINED;         // 0x301
constexpr uint16_t kLowerLetter = C1_LOWER | C1_ALPHA | C1_DEFINED;         // 0x302
// Only ASCII letters and digits may carry C1_XDIGIT (the invariant test enforces c < 0x80), which
// is why fullwidth A expects plain kUpperLetter.
constexpr uint16_t kUpperHex = kUpperLetter | C1_XDIGIT;                    // 0x381
constexpr uint16_t kLowerHex = kLowerLetter | C1_XDIGIT;                    // 0x382
constexpr uint16_t kLetter = C1_ALPHA | C1_DEFINED;                         // 0x300
constexpr uint16_t kDigit = C1_DIGIT | C1_DEFINED;                          // 0x204
constexpr uint16_t kHexDigit = kDigit | C1_XDIGIT;                          // 0x284
constexpr uint16_t kPunct = C1_PUNCT | C1_DEFINED;                          // 0x210
constexpr uint16_t kControl = C1_CNTRL | C1_DEFINED;                        // 0x220
constexpr uint16_t kSpaceBlank = C1_SPACE | C1_BLANK | C1_DEFINED;          // 0x248
constexpr uint16_t kSpaceControl = C1_SPACE | C1_CNTRL | C1_DEFINED;        // 0x228

// The class of each unit of a text, through GetStringTypeW.
std::vector<uint16_t> TypesOf(DWORD info_type, std::u16string_view text) {
    // Each slot starts as 0xDEAD, so an entry the call leaves unwritten shows up as a mismatch
    // instead of passing as a plausible class.
    std::vector<uint16_t> out(text.size(), 0xDEAD);
    // EXPECT rather than ASSERT because gtest's ASSERT_* macros return void and cannot be used in
    // a function that returns a value; a failed call is still recorded and the vector is returned.
    EXPECT_TRUE(GetStringTypeW(info_type, text.data(), static_cast<int32_t>(text.size()),
                               out.data()));
    return out;
}

// The CT_CTYPE1 classes of a text code point by code point: what both
// units of every pair must get.
std::vector<uint16_t> ReferenceType1(std::u16string_view text) {
    // No fill value is needed, because the loop below writes every index.
    std::vector<uint16_t> out(text.size());
    size_t i = 0;
    // U16_NEXT moves i past one code point: one unit for a BMP character or a lone surrogate, two
    // for a well-formed pair, so the inner loop gives one or two slots the same class. Example:
    // for u"a" + lead + trail of U+10400, the second pass has start = 1 and i becomes 3, and
    // out[1] and out[2] both get CodePointType1(0x10400). A lone surrogate comes back as its own
    // value, which the cases classify as C1_DEFINED only.
    while (i < text.size()) {
        const size_t start = i;
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        for (size_t k = start; k < i; ++k) out[k] = CodePointType1(static_cast<char32_t>(c));
    }
    return out;
}

}  // namespace

TEST(CharTypes, Type1OfCharacters) {
    struct Case { char32_t c; uint16_t kind; const char* what; };
    const Case cases[] = {
        {U'A', kUpperHex, "A"},
        {U'F', kUpperHex, "F"},
        {U'G', kUpperLetter, "G"},
        {U'Z', kUpperLetter, "Z"},
        {U'a', kLowerHex, "a"},
        {U'z', kLowerLetter, "z"},
        {U'0', kHexDigit, "0"},
        {U'9', kHexDigit, "9"},
        {U' ', kSpaceBlank, "space"},
        {U'\t', kSpaceControl | C1_BLANK, "tab"},
        {U'\n', kSpaceControl, "line feed"},
        {U'\r', kSpaceControl, "carriage return"},
        {U'!', kPunct, "!"},
        {U'-', kPunct, "hyphen-minus"},
        {U'_', kPunct, "low line (Pc)"},
        {U'\'', kPunct, "apostrophe"},
        {U'+', kPunct, "plus (Sm)"},
        {U'$', kPunct, "dollar (Sc)"},
        {U'^', kPunct, "circumflex (Sk)"},
        {0x0000, kControl, "U+0000"},
        {0x001F, kControl, "U+001F"},
        {0x007F, kControl, "DEL"},
        {0x0085, kSpaceControl, "next line"},
        {0x00A0, kSpaceBlank, "no-break space"},
        {0x00AD, C1_DEFINED, "soft hyphen (Cf)"},
        {0x00AA, kLowerLetter, "feminine ordinal (Other_Lowercase)"},
        {0x00B2, kPunct, "superscript two (No)"},
        {0x00BD, kPunct, "one half (No)"},
        {0x00C9, kUpperLetter, "E acute"},
        {0x00E9, kLowerLetter, "e acute"},
        {0x00DF, kLowerLetter, "sharp s"},
        {0x00D7, kPunct, "multiplication sign"},
        {0x01C5, kUpperLetter, "Dz with caron (Lt)"},
        {0x03A9, kUpperLetter, "Greek Omega"},
        {0x03C2, kLowerLetter, "Greek final sigma"},
        {0x0416, kUpperLetter, "Cyrillic Zhe"},
        {0x0436, kLowerLetter, "Cyrillic zhe"},
        {0x0301, kLetter, "combining acute (Mn)"},
        {0x0903, kLetter, "Devanagari visarga (Mc)"},
        {0x20DD, kLetter, "combining enclosing circle (Me)"},
        {0x05D0, kLetter, "Hebrew alef"},
        {0x0628, kLetter, "Arabic beh"},
        {0x0640, kLetter, "Arabic tatweel (Lm)"},
        {0x0661, kDigit, "Arabic-Indic one"},
        {0x0967, kDigit, "Devanagari one"},
        {0x4E2D, kLetter, "CJK ideograph"},
        {0x3042, kLetter, "Hiragana a"},
        {0x2162, kUpperLetter, "Roman numeral three (Nl, Other_Uppercase)"},
        {0x2028, C1_SPACE | C1_DEFINED, "line separator"},
        {0x3000, kSpaceBlank, "ideographic space"},
        {0x200D, C1_DEFINED, "zero-width joiner (Cf)"},
        {0xFF21, kUpperLetter, "fullwidth A (not a hex digit)"},
        {0xFF10, kDigit, "fullwidth 0 (not a hex digit)"},
        {0xE000, C1_DEFINED, "private use"},
        {0x0378, 0, "unassigned"},
        {0xFFFE, 0, "noncharacter"},
        {0xFFFD, kPunct, "replacement character"},
        {0xD800, C1_DEFINED, "lone high surrogate unit"},
        {0xDFFF, C1_DEFINED, "lone low surrogate unit"},
        {0x10400, kUpperLetter, "Deseret capital long I"},
        {0x10428, kLowerLetter, "Deseret small long I"},
        {0x1D7CE, kDigit, "mathematical bold zero"},
        {0x1F600, kPunct, "emoji (So)"},
        {0x20000, kLetter, "CJK extension B ideograph"},
        {0xE0001, C1_DEFINED, "language tag (Cf)"},
        {0x10FFFF, 0, "noncharacter"},
        {0x110000, 0, "beyond Unicode"},
    };
    // Every case goes through CodePointType1. BMP values are also checked through CharType1 and a
    // one-unit GetStringTypeW call, supplementary ones as a two-unit pair through GetStringTypeW,
    // and 0x110000 only through CodePointType1 because it has no UTF-16 form.
    for (const auto& c : cases) {
        EXPECT_EQ(CodePointType1(c.c), c.kind) << c.what;
        if (c.c < 0x10000) {
            const char16_t unit = static_cast<char16_t>(c.c);
            EXPECT_EQ(CharType1(unit), c.kind) << c.what;
            // The 0xDEAD preset shows whether GetStringTypeW wrote the slot at all.
            uint16_t kind = 0xDEAD;
            EXPECT_TRUE(GetStringTypeW(CT_CTYPE1, &unit, 1, &kind));
            EXPECT_EQ(kind, c.kind) << c.what;
        } else if (c.c <= 0x10FFFF) {
            // Both units of the pair get the code point's class.
            const char16_t pair[2] = {U16_LEAD(c.c), U16_TRAIL(c.c)};
            uint16_t kinds[2] = {0xDEAD, 0xDEAD};
            EXPECT_TRUE(GetStringTypeW(CT_CTYPE1, pair, 2, kinds));
            EXPECT_EQ(kinds[0], c.kind) << c.what;
            EXPECT_EQ(kinds[1], c.kind) << c.what;
        }
    }
}

TEST(CharTypes, Type1TableKeepsItsInvariants) {
    // implies(kind, has, then, not_then) holds when kind has none of the bits in has, or when it
    // has every bit of then and none of not_then. A zero then or not_then makes that side
    // trivially true. Example: implies(kind, C1_BLANK, C1_SPACE, 0) fails only for a unit that is
    // blank but not space.
    auto implies = [](uint16_t kind, uint16_t has, uint16_t then, uint16_t not_then) {
        return (kind & has) == 0 || ((kind & then) == then && (kind & not_then) == 0);
    };
    // Covers all 65536 unit values, surrogates included, so every entry of the single-unit table
    // is checked.
    for (uint32_t c = 0; c < 0x10000; ++c) {
        const uint16_t kind = CharType1(static_cast<char16_t>(c));
        // The rules for each unit: no bits above the low ten, any nonzero class includes
        // C1_DEFINED, blank implies space, cased letters are not digits, digits are not alpha,
        // punct or space, letters are not space or control, and C1_XDIGIT only below 0x80.
        const bool ok = (kind & ~0x3FF) == 0 && (kind == 0 || (kind & C1_DEFINED)) &&
                        implies(kind, C1_BLANK, C1_SPACE, 0) &&
                        implies(kind, C1_UPPER | C1_LOWER, 0, C1_DIGIT) &&
                        implies(kind, C1_DIGIT, 0, C1_ALPHA | C1_PUNCT | C1_SPACE) &&
                        implies(kind, C1_ALPHA, 0, C1_SPACE | C1_CNTRL) &&
                        ((kind & C1_XDIGIT) == 0 || c < 0x80);
        // Reports each offending unit in hex instead of stopping at the first one, so a bad range
        // is visible in a single run.
        if (!ok) ADD_FAILURE() << std::hex << "U+" << c << " has " << kind;
    }
}

TEST(CharTypes, SurrogatePairsGetTheirCodePointsClassEverywhere) {
    // Pairs placed across the bulk routine's block edges, lone and reversed
    // surrogates, at the very start and end of the text.
    std::u16string text(2000, u'x');
    const char16_t deseret_hi = U16_LEAD(0x10400), deseret_lo = U16_TRAIL(0x10400);
    const char16_t digit_hi = U16_LEAD(0x1D7CE), digit_lo = U16_TRAIL(0x1D7CE);
    // The pairs at 1023 and 1535 straddle indices 1024 and 1536, so a routine that works in
    // fixed-size pieces must carry a lead unit over a piece boundary. The pair at 0 tests the very
    // start of the text.
    for (size_t at : {size_t{0}, size_t{510}, size_t{1023}, size_t{1535}}) {
        text[at] = deseret_hi;
        text[at + 1] = deseret_lo;
    }
    // This overwrites the trail unit written at 511, so the lead at 510 becomes a lone high half
    // followed by the hex digit '7'.
    text[511] = u'7';
    text[700] = digit_hi;
    text[701] = digit_lo;
    text[900] = deseret_hi;   // lone high
    text[1100] = deseret_lo;  // lone low
    text[1300] = deseret_lo;  // reversed pair: two lone units
    text[1301] = deseret_hi;
    text[1998] = digit_hi;
    text[1999] = digit_lo;
    // The expectations come from the code-point walk, so they don't depend on how FillCharType1
    // splits the text.
    const std::vector<uint16_t> expected = ReferenceType1(text);
    // These spot checks pin the reference itself, so an error shared by ReferenceType1 and the
    // code under test would still be caught. Index 1999, the last unit of the text, is the trail
    // of the bold-zero pair and must get kDigit.
    EXPECT_EQ(expected[0], kUpperLetter);
    EXPECT_EQ(expected[1], kUpperLetter);
    EXPECT_EQ(expected[900], C1_DEFINED);
    EXPECT_EQ(expected[1300], C1_DEFINED);
    EXPECT_EQ(expected[1999], kDigit);

    // The 0xDEAD preset catches any unit that FillCharType1 skips.
    std::vector<uint16_t> bulk(text.size(), 0xDEAD);
    FillCharType1(text.data(), text.size(), bulk.data());
    EXPECT_EQ(bulk, expected);
    // The API entry point must agree with the bulk routine unit for unit on the same text.
    EXPECT_EQ(TypesOf(CT_CTYPE1, text), expected);

    // A pair at every place of short texts: word edges and the last units.
    for (size_t n = 2; n <= 12; ++n) {
        // For each length from 2 to 12, a pair is placed at every start from 0 to n-2 among '7's,
        // whose class differs from the pair's. Example with n = 3: at = 0 expects {upper, upper,
        // digit} and at = 1 expects {digit, upper, upper}.
        for (size_t at = 0; at + 1 < n; ++at) {
            std::u16string small(n, u'7');
            small[at] = deseret_hi;
            small[at + 1] = deseret_lo;
            std::vector<uint16_t> kinds(n, 0xDEAD);
            FillCharType1(small.data(), n, kinds.data());
            EXPECT_EQ(kinds, ReferenceType1(small)) << n << " " << at;
        }
    }

    // A text that ends in the high half of a pair: the half is lone.
    const char16_t cut[] = {u'a', deseret_hi};
    // Both entries are left uninitialized, so the routine has to write them.
    uint16_t kinds[2];
    // A count of 2 ends on the lead unit, so no trail lies within the text and the lead must be
    // classed as lone.
    FillCharType1(cut, 2, kinds);
    EXPECT_EQ(kinds[1], C1_DEFINED);
}

// The one-pass kinds with zeros made spaces against the reference way
// (zeros replaced, then FillCharType1): texts of ASCII runs, zeros, other
// BMP characters, pairs and lone halves, every length up to a few blocks and
// every alignment of a pair against the 16-unit blocks.
TEST(CharTypes, KindsClearingZerosAsTheReferenceWayGivesThem) {
    // A NUL fragment is built with std::u16string(1, u'\0') because constructing from the literal
    // would stop at the NUL and give an empty string. The first four fragments are plain ASCII.
    const std::u16string fragments[] = {u"a", u"The ", u"Z9", u", ", std::u16string(1, u'\0'), u"\u00E9", u"\u0416",
                                     u"\t", u"\xD801\xDC00", u"\xD801", u"\xDC28", u"\u65E5", u"\x7F", u"\x80"};
    constexpr size_t kFragments = sizeof fragments / sizeof fragments[0];
    // A fixed-seed linear congruential step, wrapping in uint32_t, makes every run build the same
    // 400 texts. next() returns the state's upper 16 bits.
    uint32_t state = 2024;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    // check compares the single call with the two-step way. FillCharType1ClearingNuls must turn
    // each NUL into a space in place and write exactly the classes FillCharType1 gives for the
    // spaced copy. Both output vectors have one extra slot holding 0xBEEF, which must survive, to
    // catch a write past the count.
    auto check = [](const std::u16string& text, const char* what) {
        std::u16string reference = text;
        for (char16_t& c : reference)
            if (c == 0) c = u' ';
        std::vector<uint16_t> expected(text.size() + 1, 0xBEEF);
        FillCharType1(reference.data(), reference.size(), expected.data());
        std::u16string fused = text;
        std::vector<uint16_t> kinds(text.size() + 1, 0xBEEF);
        FillCharType1ClearingNuls(fused.data(), fused.size(), kinds.data());
        EXPECT_EQ(fused, reference) << what;
        EXPECT_EQ(kinds, expected) << what << ": nothing past the count either";
    };
    for (int round = 0; round < 400; ++round) {
        std::u16string text;
        // Target length 0 to 89. The last fragment appended may run past it by a few units. Two
        // picks in three (next() % 3 nonzero) come from the four ASCII fragments, and the rest
        // from the whole list.
        const size_t want = next() % 90;
        // Mostly ASCII, as most texts are.
        while (text.size() < want) text += next() % 3 ? fragments[next() % 4] : fragments[next() % kFragments];
        check(text, "random text");
    }
    // A pair, a zero and a lone half at every place of a text of three blocks.
    for (const std::u16string& odd : {std::u16string(u"\xD835\xDC00"), std::u16string(1, u'\0'),
                                      std::u16string(u"\xDC00"), std::u16string(u"\u00E0")}) {
        // Every start position in a 48-unit text, including those where the two-unit pair crosses
        // index 16 or 32. The bound at + odd.size() <= 48 keeps the whole insert inside the text.
        for (size_t at = 0; at + odd.size() <= 48; ++at) {
            std::u16string text(48, u'x');
            text.replace(at, odd.size(), odd);
            check(text, "one odd unit");
        }
    }
    // With an empty text, both vectors hold just the 0xBEEF slot, so neither routine may write
    // anything.
    check(u"", "empty");
}

TEST(CharTypes, Type2Classes) {
    struct Case { char32_t c; uint16_t kind; };
    const Case cases[] = {
        {U'A', C2_LEFTTORIGHT},      {0x00E9, C2_LEFTTORIGHT},    {0x05D0, C2_RIGHTTOLEFT},
        {0x0627, C2_RIGHTTOLEFT},    {U'1', C2_EUROPENUMBER},     {U'+', C2_EUROPESEPARATOR},
        {U'$', C2_EUROPETERMINATOR}, {0x0661, C2_ARABICNUMBER},   {U',', C2_COMMONSEPARATOR},
        {U'\n', C2_BLOCKSEPARATOR},  {U'\t', C2_SEGMENTSEPARATOR}, {U' ', C2_WHITESPACE},
        {U'!', C2_OTHERNEUTRAL},     {0x0301, C2_NOTAPPLICABLE},  {0x202A, C2_NOTAPPLICABLE},
        {0x0378, C2_NOTAPPLICABLE},  {0x10400, C2_LEFTTORIGHT},   {0x10800, C2_RIGHTTOLEFT},
    };
    // CT_CTYPE2 gives a direction class. Each case is checked through CodePointType2 and through
    // GetStringTypeW over its one or two units, and both units of a pair must carry the pair's
    // class.
    for (const auto& c : cases) {
        EXPECT_EQ(CodePointType2(c.c), c.kind) << std::hex << static_cast<uint32_t>(c.c);
        std::u16string text;
        if (c.c < 0x10000) {
            text = std::u16string(1, static_cast<char16_t>(c.c));
        } else {
            // Brace initialization from the two surrogate halves gives a two-unit string.
            text = {U16_LEAD(c.c), U16_TRAIL(c.c)};
        }
        for (uint16_t kind : TypesOf(CT_CTYPE2, text))
            EXPECT_EQ(kind, c.kind) << std::hex << static_cast<uint32_t>(c.c);
    }
    // A lone surrogate has no direction.
    EXPECT_EQ(TypesOf(CT_CTYPE2, u"\xD801"), std::vector<uint16_t>{C2_NOTAPPLICABLE});
}

TEST(CharTypes, Type3Classes) {
    struct Case { char32_t c; uint16_t mask; uint16_t kind; const char* what; };
    // A mask of kAll checks the whole class. Narrower masks check only the named bits and leave
    // that character's other C3 bits free. Example: hyphen-minus is checked only for C3_LEXICAL
    // and C3_SYMBOL.
    constexpr uint16_t kAll = 0xFFFF;
    constexpr uint16_t kKana = C3_KATAKANA | C3_HIRAGANA;
    constexpr uint16_t kWidth = C3_HALFWIDTH | C3_FULLWIDTH;
    const Case cases[] = {
        {U'A', kAll, C3_ALPHA | C3_HALFWIDTH, "A"},
        {U'!', kAll, C3_SYMBOL | C3_HALFWIDTH, "!"},
        {U'-', C3_LEXICAL | C3_SYMBOL, C3_LEXICAL | C3_SYMBOL, "hyphen-minus"},
        {U'=', C3_LEXICAL, C3_LEXICAL, "equals"},
        {U'1', kAll, C3_HALFWIDTH, "digit"},
        {0x0301, kAll & ~kWidth, C3_NONSPACING | C3_DIACRITIC | C3_ALPHA, "combining acute"},
        {0x4E2D, kAll, C3_IDEOGRAPH | C3_FULLWIDTH | C3_ALPHA, "CJK ideograph"},
        {0x3042, kAll, C3_HIRAGANA | C3_FULLWIDTH | C3_ALPHA, "Hiragana a"},
        {0x30A2, kAll, C3_KATAKANA | C3_FULLWIDTH | C3_ALPHA, "Katakana a"},
        {0xFF71, kAll, C3_KATAKANA | C3_HALFWIDTH | C3_ALPHA, "halfwidth Katakana a"},
        {0x30FC, kKana, kKana, "prolonged sound mark"},
        {0x3001, kKana, 0, "ideographic comma"},
        {0xFF21, kWidth, C3_FULLWIDTH, "fullwidth A"},
        {0x0640, C3_KASHIDA | C3_LEXICAL | C3_ALPHA, C3_KASHIDA | C3_LEXICAL | C3_ALPHA,
         "tatweel"},
        {0x064E, C3_NONSPACING | C3_VOWELMARK, C3_NONSPACING | C3_VOWELMARK, "Arabic fatha"},
        {0x05B8, C3_NONSPACING | C3_VOWELMARK, C3_NONSPACING | C3_VOWELMARK, "Hebrew qamats"},
        {0x093F, C3_NONSPACING | C3_VOWELMARK | C3_ALPHA, C3_VOWELMARK | C3_ALPHA,
         "Devanagari vowel sign i (Mc)"},
        {0x0E31, C3_NONSPACING | C3_VOWELMARK, C3_NONSPACING | C3_VOWELMARK,
         "Thai mai han-akat"},
        {0x0E30, C3_VOWELMARK, 0, "Thai sara a (a letter)"},
        {0x0378, kAll, 0, "unassigned"},
    };
    for (const auto& c : cases) {
        // The bits inside the mask must equal kind exactly, and bits outside it are ignored.
        // Example: the ideographic comma, under kKana, must have neither kana bit.
        EXPECT_EQ(CodePointType3(c.c) & c.mask, c.kind) << c.what;
        // Supplementary code points are checked through the API only in the pair check below,
        // where each unit also carries a surrogate bit.
        if (c.c < 0x10000) {
            const std::u16string text(1, static_cast<char16_t>(c.c));
            EXPECT_EQ(TypesOf(CT_CTYPE3, text)[0] & c.mask, c.kind) << c.what;
        }
    }
    // The units of a pair: the code point's class with their own surrogate bit.
    const std::u16string pair = {U16_LEAD(0x10400), U16_TRAIL(0x10400)};
    // The expectation is built from CodePointType3's own answer, with C3_HIGHSURROGATE added for
    // the lead unit and C3_LOWSURROGATE for the trail.
    const uint16_t deseret = CodePointType3(0x10400);
    EXPECT_TRUE(deseret & C3_ALPHA);
    EXPECT_EQ(TypesOf(CT_CTYPE3, pair),
              (std::vector<uint16_t>{static_cast<uint16_t>(deseret | C3_HIGHSURROGATE),
                                     static_cast<uint16_t>(deseret | C3_LOWSURROGATE)}));
    // With a space between them the halves are both lone: each gets only its surrogate bit, and
    // the space between gets C3_HALFWIDTH alone.
    EXPECT_EQ(TypesOf(CT_CTYPE3, u"\xD801 \xDC00"),
              (std::vector<uint16_t>{C3_HIGHSURROGATE, C3_HALFWIDTH,
                                     C3_LOWSURROGATE}));
}

TEST(CharTypes, ZeroTerminatedTextsIncludeTheTerminator) {
    const char16_t text[] = u"a1";
    uint16_t out[4] = {0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD};
    // A count of -1 means the text runs up to its NUL, and the NUL is classified too. "a1"
    // therefore fills three entries, the NUL gets kControl, and out[3] must stay 0xDEAD.
    EXPECT_TRUE(GetStringTypeW(CT_CTYPE1, text, -1, out));
    EXPECT_EQ(out[0], kLowerHex);
    EXPECT_EQ(out[1], kHexDigit);
    EXPECT_EQ(out[2], kControl);
    EXPECT_EQ(out[3], 0xDEAD);
}

TEST(CharTypes, BadArgumentsFail) {
    const char16_t text[] = u"abc";
    uint16_t out[4] = {};
    struct Case {
        DWORD info_type;
        const char16_t* text;
        int32_t count;
        uint16_t* out;
        DWORD error;
    };
    // The API must reject an info_type of 0, two CT_ flags together, or the value 8 with
    // ERROR_INVALID_FLAGS, and a null text, a null output or a count below -1 with
    // ERROR_INVALID_PARAMETER.
    const Case cases[] = {
        {0, text, 3, out, ERROR_INVALID_FLAGS},
        {CT_CTYPE1 | CT_CTYPE2, text, 3, out, ERROR_INVALID_FLAGS},
        {8, text, 3, out, ERROR_INVALID_FLAGS},
        {CT_CTYPE1, nullptr, 3, out, ERROR_INVALID_PARAMETER},
        {CT_CTYPE1, text, 3, nullptr, ERROR_INVALID_PARAMETER},
        {CT_CTYPE1, text, -2, out, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        // The error is reset before each call, so the check sees what this call set and not a
        // value left over from an earlier one.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(GetStringTypeW(c.info_type, c.text, c.count, c.out));
        EXPECT_EQ(GetLastError(), c.error);
        SetLastError(ERROR_SUCCESS);
        // The 8-bit entry point must reject the same arguments with the same error codes.
        EXPECT_FALSE(GetStringTypeA(0x0409, c.info_type, reinterpret_cast<const char*>(c.text),
                                    c.count, c.out));
        EXPECT_EQ(GetLastError(), c.error);
    }
    // An empty text is classified without writing anything.
    out[0] = 0xDEAD;
    // A count of 0 succeeds, and the 0xDEAD preset shows that nothing was written.
    EXPECT_TRUE(GetStringTypeW(CT_CTYPE1, text, 0, out));
    EXPECT_EQ(out[0], 0xDEAD);
}

TEST(CharTypes, EightBitTextThroughTheLocalesCodePage) {
    // One expected class per input byte. In the double-byte pages, both bytes of a character share
    // its class, as the case comments describe.
    struct Case { LCID locale; DWORD info_type; std::string bytes; std::vector<uint16_t> kinds; };
    const Case cases[] = {
        // 1252: e acute, and 0x81 (U+0081, a control).
        {0x0409, CT_CTYPE1, "Ab1 \xE9\x81", {kUpperHex, kLowerHex, kHexDigit, kSpaceBlank,
                                             kLowerLetter, kControl}},
        // 1251: Cyrillic A and ya.
        {0x0419, CT_CTYPE1, "\xC0\xFF", {kUpperLetter, kLowerLetter}},
        // 1253: 0xD2 is not defined: U+FFFD.
        {0x0408, CT_CTYPE1, "\xD9\xD2", {kUpperLetter, kPunct}},
        // Hindi has no 8-bit code page: the default locale's (1252).
        {0x0439, CT_CTYPE1, "\xE9", {kLowerLetter}},
        // 932: both bytes of a double-byte character get its class; a lead
        // byte with a bad trail byte is U+FFFD and the trail byte stays itself.
        {0x0411, CT_CTYPE1, "a\x82\xA0\x83\x41" "1\x81 ",
         {kLowerHex, kLetter, kLetter, kLetter, kLetter, kHexDigit, kPunct, kSpaceBlank}},
        {0x0411, CT_CTYPE3, "\x82\xA0\xB1",
         {C3_HIRAGANA | C3_FULLWIDTH | C3_ALPHA, C3_HIRAGANA | C3_FULLWIDTH | C3_ALPHA,
          C3_KATAKANA | C3_HALFWIDTH | C3_ALPHA}},
        // 936, 949, 950: an ideograph, a Hangul syllable, an ideograph; a
        // lead byte at the very end is U+FFFD.
        {0x0804, CT_CTYPE1, "\xD6\xD0x\xD6", {kLetter, kLetter, kLowerLetter, kPunct}},
        {0x0412, CT_CTYPE1, "\xC7\xD1.", {kLetter, kLetter, kPunct}},
        {0x0404, CT_CTYPE2, "\xA4\xA4" "1", {C2_LEFTTORIGHT, C2_LEFTTORIGHT, C2_EUROPENUMBER}},
    };
    for (const auto& c : cases) {
        // Sized to the byte count and preset to 0xDEAD, so a byte left unclassified fails the
        // vector comparison.
        std::vector<uint16_t> out(c.bytes.size(), 0xDEAD);
        EXPECT_TRUE(GetStringTypeA(c.locale, c.info_type, c.bytes.data(),
                                   static_cast<int32_t>(c.bytes.size()), out.data()));
        EXPECT_EQ(out, c.kinds) << std::hex << c.locale << " " << c.bytes;
    }
    // Zero-terminated: the terminator is classified too.
    uint16_t out[3] = {0xDEAD, 0xDEAD, 0xDEAD};
    // The user default locale's page must classify 0xE9 as a lowercase letter, as page 1252 does
    // in the first case, and count -1 adds the NUL as kControl with out[2] untouched.
    EXPECT_TRUE(GetStringTypeA(LOCALE_USER_DEFAULT, CT_CTYPE1, "\xE9", -1, out));
    EXPECT_EQ(out[0], kLowerLetter);
    EXPECT_EQ(out[1], kControl);
    EXPECT_EQ(out[2], 0xDEAD);
}

TEST(CharTypes, LongEightBitTextsGetTheKindsOfEachByteAlone) {
    // Long texts go through a table of the page's 256 kinds: every byte value,
    // in every 8-bit page tried, gets what it gets alone.
    std::string text;
    // Each pass k is a permutation of all 256 byte values, because (b * 7 + k) & 0xFF is
    // one-to-one when 7 is odd. Example: b = 1 gives 7 for k = 0 and 8 for k = 1. Nine passes give
    // 2304 bytes, each value at nine different positions.
    for (int k = 0; k < 9; ++k)
        for (int b = 0; b < 256; ++b) text.push_back(static_cast<char>((b * 7 + k) & 0xFF));
    // These are the locales whose pages the earlier case comments name as 1252, 1251 and 1253.
    for (const LCID locale : {0x0409u, 0x0419u, 0x0408u}) {
        for (const DWORD info_type : {CT_CTYPE1, CT_CTYPE2, CT_CTYPE3}) {
            std::vector<uint16_t> whole(text.size());
            ASSERT_TRUE(GetStringTypeA(locale, info_type, text.data(), static_cast<int32_t>(text.size()),
                                       whole.data()));
            for (size_t i = 0; i < text.size(); ++i) {
                uint16_t alone = 0;
                // One byte at a time gives the per-byte answer. ASSERT stops at the first mismatch
                // so a wrong table doesn't flood the output with thousands of failures.
                ASSERT_TRUE(GetStringTypeA(locale, info_type, &text[i], 1, &alone));
                ASSERT_EQ(whole[i], alone) << std::hex << locale << " " << info_type << " byte " << i;
            }
        }
    }
}

TEST(CharTypes, TablesBuiltOnceUnderConcurrentFirstUse) {
    // Run alone (as CTest runs each test), this is the first use of the tables.
    const std::u16string text = u"Wörter, Zahlen 123 und \xD801\xDC00 Zeichen!";
    // One presized vector per thread, so the eight threads write into separate storage with no
    // locking.
    std::vector<std::vector<uint16_t>> results(8, std::vector<uint16_t>(text.size()));
    std::vector<std::thread> threads;
    for (size_t k = 0; k < results.size(); ++k) {
        threads.emplace_back([&, k] {
            auto& result = results[k];
            // Even-numbered threads call FillCharType1 and odd-numbered ones call GetStringTypeW,
            // so both entry points race on first use.
            if (k % 2 == 0)
                FillCharType1(text.data(), text.size(), result.data());
            else
                GetStringTypeW(CT_CTYPE1, text.data(), static_cast<int32_t>(text.size()),
                               result.data());
        });
    }
    // All threads are joined before any result is read.
    for (auto& t : threads) t.join();
    // The reference is computed after the joins, so it takes no part in the race.
    const std::vector<uint16_t> expected = ReferenceType1(text);
    EXPECT_EQ(expected[0], kUpperLetter);
    for (const auto& result : results) EXPECT_EQ(result, expected);
}
