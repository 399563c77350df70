/*
 * Tests the locale-aware case mapping functions, and the LCMapStringW, CharUpperBuffW and
 * CharLowerBuffW functions that are checked to give the same results. A table of texts under
 * several locales is checked six ways. Every code point below 0x20000 is compared with ICU
 * wherever ICU's mapping keeps the length. Single characters are checked in upper, lower and title
 * case, and the default-locale test switches the process default through an RAII guard. The last
 * two tests cover LCMapStringW's size queries, terminators, in-place use and rejected arguments,
 * each with its last-error value.
 */
#include <gtest/gtest.h>

#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <string>

#include "platform/win/CaseMapping.h"
#include "platform/win/LastError.h"
#include "platform/win/Locale.h"

using namespace cv;

namespace {

constexpr LCID kEnglish = 0x0409;
constexpr LCID kTurkish = 0x041F;
constexpr LCID kAzeriLatin = 0x042C;
constexpr LCID kGreek = 0x0408;
constexpr LCID kLithuanian = 0x0427;

// Sets the process default locale for one test and puts back the old one.
class DefaultLocale {
public:
    // Reads the current user default before replacing it. The destructor restores it even when a
    // failed ASSERT leaves the test early, so later tests see the old default; copying is deleted
    // so the restore happens once.
    explicit DefaultLocale(LCID locale) : saved_(GetUserDefaultLCID()) { SetDefaultLCID(locale); }
    ~DefaultLocale() { SetDefaultLCID(saved_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    LCID saved_;
};

// Splits a supplementary code point into its two UTF-16 units, lead then trail; meaningful only
// for values from 0x10000 up.
std::u16string Pair(char32_t c) { return {U16_LEAD(c), U16_TRAIL(c)}; }

// ICU's full mapping of a text in the root locale.
std::u16string IcuFull(bool upper, const std::u16string& text) {
    // Room for 16 units is ample for the single code point passed in. If ICU ever needed more, the
    // failure would return an empty string whose length differs from the input, and that code
    // point would simply not be compared.
    char16_t out[16];
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale name selects ICU's root rules, so no language-specific rule such as the
    // Turkish i applies.
    const int32_t n = upper ? u_strToUpper(out, 16, text.data(), static_cast<int32_t>(text.size()),
                                           "", &status)
                            : u_strToLower(out, 16, text.data(), static_cast<int32_t>(text.size()),
                                           "", &status);
    if (U_FAILURE(status)) return {};
    return std::u16string(out, static_cast<size_t>(n));
}

std::u16string Map(LCID locale, DWORD flags, const std::u16string& text) {
    // The output has exactly the input's length, and the call must report that same count, since
    // these mappings are expected to keep the length.
    std::u16string out(text.size(), u'\0');
    const int32_t n = LCMapStringW(locale, flags, text.data(), static_cast<int32_t>(text.size()),
                                   out.data(), static_cast<int32_t>(out.size()));
    EXPECT_EQ(n, static_cast<int32_t>(text.size()));
    return out;
}

}  // namespace

TEST(CaseMapping, TextsUnderLocales) {
    struct Case { LCID locale; std::u16string text, upper, lower; const char* what; };
    // Covers Turkish and Azeri dotted and dotless i, sharp s and ligatures left unexpanded, and
    // Greek sigma taking its final form at a word's end and before a dot. It also covers
    // Lithuanian lowering without an added dot, surrogate pairs at indices 3–4 and 8–9, lone
    // surrogates left as they are, and an embedded zero that must not end the mapping.
    const Case cases[] = {
        {kEnglish, u"Hello, World! 42", u"HELLO, WORLD! 42", u"hello, world! 42", "ASCII"},
        {kEnglish, u"i I \u0131 \u0130", u"I I I \u0130", u"i i \u0131 i", "dotted and dotless i"},
        {kTurkish, u"i I \u0131 \u0130", u"\u0130 I I \u0130", u"i \u0131 \u0131 i",
         "Turkish i"},
        {kAzeriLatin, u"Bakir", u"BAK\u0130R", u"bakir", "Azeri i"},
        {kTurkish, u"\u0130STANBUL istanbul", u"\u0130STANBUL \u0130STANBUL",
         u"istanbul istanbul", "Turkish words"},
        {kEnglish, u"stra\u00DFe", u"STRA\u00DFE", u"stra\u00DFe", "sharp s keeps its length"},
        {kEnglish, u"\u0149 \uFB01x \u0390", u"\u0149 \uFB01X \u0390", u"\u0149 \uFB01x \u0390",
         "expanding mappings are not made"},
        {kEnglish, u"\u00C9t\u00E9 \u00C0 \u00D8re", u"\u00C9T\u00C9 \u00C0 \u00D8RE",
         u"\u00E9t\u00E9 \u00E0 \u00F8re", "Latin-1"},
        {kGreek, u"\u039F\u0394\u039F\u03A3", u"\u039F\u0394\u039F\u03A3",
         u"\u03BF\u03B4\u03BF\u03C2", "final sigma"},
        {kGreek, u"\u03A3\u0391\u03A3 \u03A3", u"\u03A3\u0391\u03A3 \u03A3",
         u"\u03C3\u03B1\u03C2 \u03C3", "sigma: initial, final, alone"},
        {kGreek, u"\u0391\u03A3.\u0392 \u0391\u03A3. \u0392",
         u"\u0391\u03A3.\u0392 \u0391\u03A3. \u0392",
         u"\u03B1\u03C3.\u03B2 \u03B1\u03C2. \u03B2", "sigma before a case-ignorable dot"},
        {kGreek, u"\u03AC\u03BB\u03C6\u03B1 \u03C2", u"\u0386\u039B\u03A6\u0391 \u03A3",
         u"\u03AC\u03BB\u03C6\u03B1 \u03C2", "Greek upper keeps accents"},
        {kEnglish, u"\u0416\u0436 \u0535\u0565", u"\u0416\u0416 \u0535\u0535",
         u"\u0436\u0436 \u0565\u0565", "Cyrillic and Armenian"},
        {kEnglish, u"\u01C4\u01C5\u01C6", u"\u01C4\u01C4\u01C4", u"\u01C6\u01C6\u01C6",
         "digraphs"},
        {kLithuanian, u"I\u0300 \u012E", u"I\u0300 \u012E", u"i\u0300 \u012F",
         "Lithuanian adds no dot"},
        {kEnglish, u"x" + Pair(0x10428) + u"y" + Pair(0x10400),
         u"X" + Pair(0x10400) + u"Y" + Pair(0x10400), u"x" + Pair(0x10428) + u"y" + Pair(0x10428),
         "Deseret"},
        {kEnglish, u"abc" + Pair(0x10428) + u"defg" + Pair(0x10400),
         u"ABC" + Pair(0x10400) + u"DEFG" + Pair(0x10400),
         u"abc" + Pair(0x10428) + u"defg" + Pair(0x10428), "pairs across groups of four"},
        {kGreek, u"\u039B\u039F\u0393\u039F\u03A3 \u039B\u039F\u0393\u039F\u03A3",
         u"\u039B\u039F\u0393\u039F\u03A3 \u039B\u039F\u0393\u039F\u03A3",
         u"\u03BB\u03BF\u03B3\u03BF\u03C2 \u03BB\u03BF\u03B3\u03BF\u03C2",
         "final sigmas inside groups of four"},
        {kEnglish, u"a\xD801" u"b\xDC00", u"A\xD801" u"B\xDC00", u"a\xD801" u"b\xDC00",
         "lone surrogates"},
        {kEnglish, std::u16string(u"A\0b", 3), std::u16string(u"A\0B", 3),
         std::u16string(u"a\0b", 3), "embedded zero"},
    };
    for (const auto& c : cases) {
        // Each case is checked six ways: the two string functions, LCMapStringW in each direction,
        // and the two in-place buffer functions.
        EXPECT_EQ(UpperCase(c.text, c.locale), c.upper) << c.what;
        EXPECT_EQ(LowerCase(c.text, c.locale), c.lower) << c.what;
        EXPECT_EQ(Map(c.locale, LCMAP_UPPERCASE, c.text), c.upper) << c.what;
        // Lower case is requested with linguistic casing added, a flag that
        // MapStringRejectsBadArguments shows is valid only alongside a case flag.
        EXPECT_EQ(Map(c.locale, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING, c.text), c.lower)
            << c.what;
        std::u16string in_place = c.text;
        // CharUpperBuffW returns the number of units it processed, here the whole text.
        EXPECT_EQ(CharUpperBuffW(in_place.data(), static_cast<uint32_t>(in_place.size()),
                                 c.locale),
                  in_place.size());
        EXPECT_EQ(in_place, c.upper) << c.what;
        in_place = c.text;
        CharLowerBuffW(in_place.data(), static_cast<uint32_t>(in_place.size()), c.locale);
        EXPECT_EQ(in_place, c.lower) << c.what;
    }
}

TEST(CaseMapping, AgreesWithIcuWhereItsMappingKeepsTheLength) {
    // Every code point of the BMP and plane 1, on its own: where ICU's full
    // mapping is one code point of the same length, ours is that mapping;
    // otherwise ours leaves it alone or takes the simple one-to-one mapping.
    int compared = 0;
    // Surrogate values are skipped because on their own they are not code points; the
    // lone-surrogate case covers them. 0x20000 less the 2048 surrogates leaves 129024 code points,
    // checked in both directions, so there are up to 258048 comparisons, of which more than 200000
    // must keep the length.
    for (char32_t c = 0; c < 0x20000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::u16string text = c < 0x10000 ? std::u16string(1, static_cast<char16_t>(c))
                                                : Pair(c);
        for (bool upper : {true, false}) {
            const std::u16string ours = upper ? UpperCase(text, kEnglish)
                                              : LowerCase(text, kEnglish);
            // Our mapping must never change the length, so a mismatch here stops the test at once.
            ASSERT_EQ(ours.size(), text.size());
            const std::u16string icu = IcuFull(upper, text);
            // Where ICU's full mapping changes the length, as with an expansion, nothing is
            // compared.
            if (icu.size() == text.size()) {
                ++compared;
                if (ours != icu) {
                    ADD_FAILURE() << std::hex << "U+" << static_cast<uint32_t>(c)
                                  << (upper ? " upper" : " lower");
                    // Stops at the first mismatch so that one wrong range does not report
                    // thousands of failures.
                    return;
                }
            }
        }
    }
    EXPECT_GT(compared, 200000);
}

TEST(CaseMapping, SingleCharacters) {
    struct Case { LCID locale; char32_t c, upper, lower, title; };
    // The title column differs from upper only for U+01C6, whose title form is U+01C5. Sharp s
    // stays itself in every case, and 0x110000, beyond Unicode, comes back unchanged.
    const Case cases[] = {
        {kEnglish, U'a', U'A', U'a', U'A'},
        {kEnglish, U'i', U'I', U'i', U'I'},
        {kTurkish, U'i', 0x0130, U'i', 0x0130},
        {kTurkish, U'I', U'I', 0x0131, U'I'},
        {kEnglish, 0x0130, 0x0130, U'i', 0x0130},
        {kEnglish, 0x01C6, 0x01C4, 0x01C6, 0x01C5},
        {kEnglish, 0x00DF, 0x00DF, 0x00DF, 0x00DF},
        {kEnglish, 0x03A3, 0x03A3, 0x03C3, 0x03A3},
        {kEnglish, 0x10428, 0x10400, 0x10428, 0x10400},
        {kEnglish, 0x1F600, 0x1F600, 0x1F600, 0x1F600},
        {kEnglish, 0x110000, 0x110000, 0x110000, 0x110000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpperCaseChar(c.c, c.locale), c.upper) << std::hex << static_cast<uint32_t>(c.c);
        EXPECT_EQ(LowerCaseChar(c.c, c.locale), c.lower) << std::hex << static_cast<uint32_t>(c.c);
        EXPECT_EQ(TitleCaseChar(c.c, c.locale), c.title) << std::hex << static_cast<uint32_t>(c.c);
    }
}

TEST(CaseMapping, DefaultLocaleChoosesTheRules) {
    EXPECT_EQ(UpperCase(u"i", LOCALE_USER_DEFAULT), u"I");
    // From here to the end of the test the default is Turkish. Both the user and the system
    // default follow it, while an explicit English identifier keeps the English rules.
    DefaultLocale turkish(kTurkish);
    EXPECT_EQ(UpperCase(u"i", LOCALE_USER_DEFAULT), u"\u0130");
    EXPECT_EQ(LowerCase(u"I", LOCALE_SYSTEM_DEFAULT), u"\u0131");
    EXPECT_EQ(UpperCase(u"i", kEnglish), u"I");
}

TEST(CaseMapping, MapStringSizesAndTerminators) {
    const char16_t text[] = u"abc";
    char16_t out[8];
    // Size queries: the length, with the terminator for -1.
    EXPECT_EQ(LCMapStringW(kEnglish, LCMAP_UPPERCASE, text, 3, nullptr, 0), 3);
    // With no output buffer and size 0, the call only reports the size needed: the length given,
    // or with -1 the length plus the terminator, which is 4 for abc.
    EXPECT_EQ(LCMapStringW(kEnglish, LCMAP_UPPERCASE, text, -1, nullptr, 0), 4);
    // -1 maps and counts the terminator.
    std::fill(std::begin(out), std::end(out), u'#');
    // The # filling shows how much was written: afterwards the fifth unit is still #, so exactly
    // four units, terminator included, were written.
    EXPECT_EQ(LCMapStringW(kEnglish, LCMAP_UPPERCASE, text, -1, out, 8), 4);
    EXPECT_EQ(std::u16string(out, 5), std::u16string(u"ABC\0#", 5));
    // Exactly big enough, then one short.
    EXPECT_EQ(LCMapStringW(kEnglish, LCMAP_UPPERCASE, text, 3, out, 3), 3);
    // The last error is reset first so the check below sees a value set by this call. A 3-unit
    // buffer is one short of the 4 needed with the terminator.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LCMapStringW(kEnglish, LCMAP_UPPERCASE, text, -1, out, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // In place.
    char16_t buffer[] = u"Mixed Case";
    // Source and destination may be the very same buffer.
    EXPECT_EQ(LCMapStringW(kEnglish, LCMAP_LOWERCASE, buffer, 10, buffer, 10), 10);
    EXPECT_EQ(std::u16string(buffer), u"mixed case");
    // Only part of a buffer.
    char16_t part[] = u"abcdef";
    // Only the three units asked for change; the rest of the buffer keeps its case.
    EXPECT_EQ(CharUpperBuffW(part, 3, kEnglish), 3u);
    EXPECT_EQ(std::u16string(part), u"ABCdef");
    // A null buffer maps nothing and returns 0.
    EXPECT_EQ(CharUpperBuffW(nullptr, 3, kEnglish), 0u);
}

TEST(CaseMapping, MapStringRejectsBadArguments) {
    char16_t text[] = u"abcdef";
    char16_t out[8];
    struct Case {
        DWORD flags;
        const char16_t* src;
        int32_t src_len;
        char16_t* dst;
        int32_t dst_len;
        DWORD error;
    };
    // The first four cases pass no case flag, both case flags, linguistic casing alone, or an
    // extra flag, and fail with ERROR_INVALID_FLAGS. The rest fail with ERROR_INVALID_PARAMETER: a
    // null source, a source length of zero or below -1, a negative output size, a null output with
    // a nonzero size, and an output that starts inside the source.
    const Case cases[] = {
        {0, text, 3, out, 8, ERROR_INVALID_FLAGS},
        {LCMAP_UPPERCASE | LCMAP_LOWERCASE, text, 3, out, 8, ERROR_INVALID_FLAGS},
        {LCMAP_LINGUISTIC_CASING, text, 3, out, 8, ERROR_INVALID_FLAGS},
        {LCMAP_UPPERCASE | 0x400 /* sort key */, text, 3, out, 8, ERROR_INVALID_FLAGS},
        {LCMAP_UPPERCASE, nullptr, 3, out, 8, ERROR_INVALID_PARAMETER},
        {LCMAP_UPPERCASE, text, 0, out, 8, ERROR_INVALID_PARAMETER},
        {LCMAP_UPPERCASE, text, -2, out, 8, ERROR_INVALID_PARAMETER},
        {LCMAP_UPPERCASE, text, 3, out, -1, ERROR_INVALID_PARAMETER},
        {LCMAP_UPPERCASE, text, 3, nullptr, 8, ERROR_INVALID_PARAMETER},
        {LCMAP_UPPERCASE, text, 4, text + 2, 4, ERROR_INVALID_PARAMETER},  // overlapping
    };
    for (const auto& c : cases) {
        // Reset before each call so that an error left by an earlier case cannot pass the check.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LCMapStringW(kEnglish, c.flags, c.src, c.src_len, c.dst, c.dst_len), 0);
        EXPECT_EQ(GetLastError(), c.error) << c.flags << " " << c.src_len << " " << c.dst_len;
    }
    // No rejected call wrote anything, not even the overlapping one whose output lies inside text.
    EXPECT_EQ(std::u16string(text), u"abcdef");
}
