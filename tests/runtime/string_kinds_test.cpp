/*
 * Checks the platform's string helpers against Windows-style character rules:
 * GetStringTypeExNT2000 classes for wide and 8-bit text, locale-dependent upper and lower casing
 * in place, conversion to and from code pages, fixed 255-unit copies that never split a character,
 * and word-level case tests, searches and title casing. Tests that depend on the process default
 * code page or locale first create a Defaults guard. The guard sets those values and writes the
 * saved ones back when the test ends, so one test's settings do not reach the next. Small helpers
 * turn results into hex or UTF-8 text so that failures print readably.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CharTypes.h"
#include "platform/win/CodePages.h"
#include "platform/win/LastError.h"
#include "platform/win/Locale.h"
#include "runtime/strings/my_string_functions.h"

using namespace cv;
using namespace std::string_literals;

namespace {

// Windows locale identifiers. They choose the casing rules and, through each locale, the 8-bit
// code page used for byte text; the case names below show tr-TR reading through 1254 and ru-RU
// through 1251.
constexpr LCID kEnUS = 0x0409;
constexpr LCID kTrTR = 0x041F;
constexpr LCID kRuRU = 0x0419;
constexpr LCID kElGR = 0x0408;
constexpr LCID kJaJP = 0x0411;
constexpr LCID kKoKR = 0x0412;
// Used below to show that such a locale falls back to the process default code page.
constexpr LCID kHiIN = 0x0439;  // no 8-bit code page

// Sets the process default code page and locale for one test and puts the
// old ones back.
class Defaults {
public:
    // The current page and locale are read in the initialiser list, before anything is changed. If
    // SetACP refuses the requested page, the test fails but the destructor still writes back the
    // saved values.
    explicit Defaults(UINT code_page = 1252, LCID locale = kEnUS)
        : saved_page_(GetACP()), saved_locale_(GetUserDefaultLCID()) {
        EXPECT_TRUE(SetACP(code_page));
        SetDefaultLCID(locale);
    }
    ~Defaults() {
        SetACP(saved_page_);
        SetDefaultLCID(saved_locale_);
    }
    // Copying is deleted because a copy would restore the saved settings a second time, possibly
    // after a later guard had changed them.
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

private:
    // Read at construction and written back by the destructor.
    UINT saved_page_;
    LCID saved_locale_;
};

// Writes each byte as two upper-case hex digits and a space, so "\x82\xA0" becomes "82 A0 ".
// Comparing these strings makes a failed byte comparison print something readable. Taking each
// byte as unsigned char keeps bytes above 0x7F from indexing digits with a negative value.
std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

// Wide results are compared through UTF-8 so that gtest prints a failure as text rather than as
// code units.
std::string Utf8(std::u16string_view s) { return UTF8Encode(s); }

// The code-page forms, on whole strings.
std::string FromWide(UINT code_page, std::u16string_view text) {
    // The explicit length is passed, so embedded zeros are converted too and no terminator is
    // needed; the same holds for ToWide.
    return ConvertedFromWideString(code_page, text.data(), static_cast<int32_t>(text.size()));
}
std::u16string ToWide(UINT code_page, std::string_view bytes) {
    return ConvertedToWideString(code_page, bytes.data(), static_cast<int32_t>(bytes.size()));
}

// Classifies wide text under en-US; the true argument selects char16_t input. The array gets two
// spare entries past the count and is then cut back to one entry per unit. BufferEnds shows that
// the spares are never written, so the resize only drops untouched zeros.
std::vector<uint16_t> WideKinds(std::u16string_view text, DWORD info_type = CT_CTYPE1) {
    std::vector<uint16_t> kinds(text.size() + 2, 0);
    EXPECT_TRUE(GetStringTypeExNT2000(true, kEnUS, info_type, text.data(),
                                      static_cast<int32_t>(text.size()), kinds));
    kinds.resize(text.size());
    return kinds;
}

// The 8-bit form, with false selecting byte input. Here the locale matters, unlike in the wide
// form, because its code page decides which characters the bytes stand for.
std::vector<uint16_t> AnsiKinds(LCID locale, std::string_view bytes) {
    std::vector<uint16_t> kinds(bytes.size() + 2, 0);
    EXPECT_TRUE(GetStringTypeExNT2000(false, locale, CT_CTYPE1, bytes.data(),
                                      static_cast<int32_t>(bytes.size()), kinds));
    kinds.resize(bytes.size());
    return kinds;
}

using Kinds = std::vector<uint16_t>;

}  // namespace

// ---------------------------------------------------------------------------
// Character kinds

TEST(StringKinds, Ctype1OfCharactersOfManyScripts) {
    // Each wanted value is an OR of the CT_CTYPE1 bits. For 'A', 0x381 is defined 0x200, alpha
    // 0x100, hex digit 0x80 and upper 0x01. 'z' gives 0x302: defined, alpha and lower, with no
    // hex-digit bit. An unassigned code point gets 0, so not even the defined bit is set.
    const struct {
        const char* what;
        std::u16string text;
        Kinds want;
    } cases[] = {
        {"ASCII upper, lower, hex letters", u"AzFa", {0x381, 0x302, 0x381, 0x382}},
        {"digit", u"7", {0x284}},
        {"space, tab, CR, LF", u" \t\r\n", {0x248, 0x268, 0x228, 0x228}},
        {"controls: NUL, BEL, DEL, NEL", u"\0\a\x7F\x85"s, {0x220, 0x220, 0x220, 0x228}},
        {"apostrophe and hyphen keep their punctuation class", u"'-", {0x210, 0x210}},
        {"Latin-1: e acute, sharp s, pound, no-break space", u"\u00E9\u00DF\u00A3\u00A0",
         {0x302, 0x302, 0x210, 0x248}},
        {"Greek", u"\u03A9\u03C2", {0x301, 0x302}},
        {"Cyrillic", u"\u0416\u0436", {0x301, 0x302}},
        {"Arabic letter, Arabic-Indic digit, tatweel", u"\u0628\u0661\u0640",
         {0x300, 0x204, 0x300}},
        {"CJK ideograph, hiragana", u"\u4E2D\u3042", {0x300, 0x300}},
        {"combining marks count as alpha", u"e\u0301\u093F", {0x382, 0x300, 0x300}},
        {"zero-width joiner is only defined", u"\u200D", {0x200}},
        {"surrogate pair: both units get the letter's class", u"a\U0001D400b",
         {0x382, 0x301, 0x301, 0x382}},
        {"unassigned", u"\u0378", {0}},
    };
    // Each case's name goes into its failure message, so a failing script can be seen without
    // counting entries.
    for (const auto& c : cases) EXPECT_EQ(WideKinds(c.text), c.want) << c.what;
}

TEST(StringKinds, BidirectionalAndTextProcessingClasses) {
    // CT_CTYPE2 gives each unit one bidirectional class. The combining acute has no direction of
    // its own and gets C2_NOTAPPLICABLE.
    EXPECT_EQ(WideKinds(u"A\u0628 1\u0661,+$\u0301", CT_CTYPE2),
              (Kinds{C2_LEFTTORIGHT, C2_RIGHTTOLEFT, C2_WHITESPACE, C2_EUROPENUMBER,
                     C2_ARABICNUMBER, C2_COMMONSEPARATOR, C2_EUROPESEPARATOR,
                     C2_EUROPETERMINATOR, C2_NOTAPPLICABLE}));
    // CT_CTYPE3 flags are combined. The emoji is one character stored as two units; both units
    // carry its symbol and fullwidth flags, and each also carries its own surrogate-half flag.
    EXPECT_EQ(WideKinds(u"A\u0301\u4E2D\uFF71\U0001F600", CT_CTYPE3),
              (Kinds{C3_HALFWIDTH | C3_ALPHA, C3_NONSPACING | C3_DIACRITIC | C3_ALPHA,
                     C3_IDEOGRAPH | C3_FULLWIDTH | C3_ALPHA, C3_KATAKANA | C3_HALFWIDTH | C3_ALPHA,
                     C3_SYMBOL | C3_FULLWIDTH | C3_HIGHSURROGATE,
                     C3_SYMBOL | C3_FULLWIDTH | C3_LOWSURROGATE}));
}

// The locale picks the code page used to read the bytes. A multibyte character passes its class to
// every byte it spans, so the result still has exactly one entry per byte.
TEST(StringKinds, EightBitTextThroughTheLocalesCodePage) {
    // Shift-JIS: 'a', hiragana A (two bytes, both get its class), halfwidth katakana A.
    EXPECT_EQ(AnsiKinds(kJaJP, "a\x82\xA0\xB1"), (Kinds{0x382, 0x300, 0x300, 0x300}));
    // 1251: Cyrillic capital and small A.
    EXPECT_EQ(AnsiKinds(kRuRU, "\xC0\xE0"), (Kinds{0x301, 0x302}));
    // 1252: the euro sign and a C1 control; 1255: a byte the page leaves
    // undefined is read as U+FFFD.
    EXPECT_EQ(AnsiKinds(kEnUS, "\x80\x81"), (Kinds{0x210, 0x220}));
    EXPECT_EQ(AnsiKinds(0x040D, "\xFF"), (Kinds{0x210}));
}

TEST(StringKinds, BufferEnds) {
    // Only the count entries are written: the two entries after them stay.
    const std::u16string text = u"\xDC00xy\xD800";  // lone trail first, lone lead last
    // The array is pre-filled with 0xBEEF so that any write past the count would show. A lone
    // surrogate at either end gets 0x200, the defined bit and nothing else.
    std::vector<uint16_t> kinds(text.size() + 2, 0xBEEF);
    ASSERT_TRUE(GetStringTypeExNT2000(true, kEnUS, CT_CTYPE1, text.data(), 4, kinds));
    EXPECT_EQ(kinds, (Kinds{0x200, 0x302, 0x302, 0x200, 0xBEEF, 0xBEEF}));

    const std::string bytes = "Ab";
    std::vector<uint16_t> ansi(bytes.size() + 2, 0xBEEF);
    ASSERT_TRUE(GetStringTypeExNT2000(false, kEnUS, CT_CTYPE1, bytes.data(), 2, ansi));
    EXPECT_EQ(ansi, (Kinds{0x381, 0x382, 0xBEEF, 0xBEEF}));

    // An empty buffer classifies nothing and succeeds.
    std::vector<uint16_t> two(2, 0xBEEF);
    // A null source is accepted here because the count is zero; the null-source case in the next
    // test fails because its count is 3.
    EXPECT_TRUE(GetStringTypeExNT2000(true, kEnUS, CT_CTYPE1, nullptr, 0, two));
    EXPECT_TRUE(GetStringTypeExNT2000(false, kEnUS, CT_CTYPE1, "", 0, two));
    EXPECT_EQ(two, (Kinds{0xBEEF, 0xBEEF}));
}

// Every bad call is made while the table is built, and all of them use the same array. The check
// after the loop therefore proves that none of the refused calls wrote an entry.
TEST(StringKinds, RefusesBadArgumentsWithoutWriting) {
    const std::u16string text = u"abc";
    std::vector<uint16_t> kinds(5, 0xBEEF);
    const struct {
        const char* what;
        bool ok;
        DWORD error;
    } cases[] = {
        {"kind array shorter than the count",
         GetStringTypeExNT2000(true, kEnUS, CT_CTYPE1, text.data(), 3,
                               std::span<uint16_t>(kinds.data(), 2)),
         ERROR_INSUFFICIENT_BUFFER},
        {"negative count", GetStringTypeExNT2000(true, kEnUS, CT_CTYPE1, text.data(), -1, kinds),
         ERROR_INVALID_PARAMETER},
        {"null source", GetStringTypeExNT2000(false, kEnUS, CT_CTYPE1, nullptr, 3, kinds),
         ERROR_INVALID_PARAMETER},
        {"unknown info type", GetStringTypeExNT2000(true, kEnUS, 8, text.data(), 3, kinds),
         ERROR_INVALID_FLAGS},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.ok) << c.what;
    }
    EXPECT_EQ(kinds, Kinds(5, 0xBEEF));
    // The error codes are checked again outside the table because GetLastError holds only the most
    // recent failure. Clearing it first proves that the short-buffer call sets the code itself and
    // is not just leaving an older value in place.
    SetLastError(0);
    GetStringTypeExNT2000(true, kEnUS, CT_CTYPE1, text.data(), 3,
                          std::span<uint16_t>(kinds.data(), 2));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // No clearing is needed here, because a code different from the one just set proves that this
    // call wrote it.
    GetStringTypeExNT2000(true, kEnUS, 8, text.data(), 3, kinds);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

// ---------------------------------------------------------------------------
// Case mapping

TEST(StringKinds, WideCaseMappingByLocale) {
    // The cases cover the Turkish dotted and dotless i, the Greek final sigma chosen at the end of
    // a word, a surrogate pair mapped as one character, and an embedded zero. The zero case shows
    // that the mapping treats the buffer as zero-terminated and leaves everything after the zero
    // alone.
    const struct {
        const char* what;
        LCID locale;
        bool upper;
        std::u16string text, want;
    } cases[] = {
        {"en-US upper i", kEnUS, true, u"istanbul", u"ISTANBUL"},
        {"tr-TR upper i is dotted", kTrTR, true, u"istanbul", u"\u0130STANBUL"},
        {"en-US lower I", kEnUS, false, u"ISPARTA", u"isparta"},
        {"tr-TR lower I is dotless", kTrTR, false, u"ISPARTA", u"\u0131sparta"},
        {"final sigma at a word's end", kEnUS, false, u"\u039F\u0394\u039F\u03A3 \u03A3\u0391",
         u"\u03BF\u03B4\u03BF\u03C2 \u03C3\u03B1"},
        {"sharp s keeps the length", kEnUS, true, u"stra\u00DFe", u"STRA\u00DFE"},
        {"a pair maps as one character", kEnUS, true, u"x\U00010428", u"X\U00010400"},
        {"first and last unit", kEnUS, true, u"abc d", u"ABC D"},
        {"ASCII round the letters", kEnUS, true, u"@az[`AZ{ 09", u"@AZ[`AZ{ 09"},
        {"ASCII round the letters lowered", kEnUS, false, u"@az[`AZ{ 09", u"@az[`az{ 09"},
        {"tr-TR ASCII without i", kTrTR, true, u"ankara", u"ANKARA"},
        {"tr-TR ASCII without I", kTrTR, false, u"ANKARA", u"ankara"},
        {"ASCII then a letter beyond it", kEnUS, true, u"caf\u00E9", u"CAF\u00C9"},
        {"only as far as a zero", kEnUS, true, std::u16string(u"ab\0cd", 5), std::u16string(u"AB\0cd", 5)},
    };
    for (const auto& c : cases) {
        // Working on a copy keeps the case table unchanged. std::u16string keeps a terminator
        // after its data, and that terminator gives the in-place mapping its end.
        std::u16string buffer = c.text;
        char16_t* p = buffer.data();
        // The mapping returns the pointer it was given. It also never changes the length, which is
        // why sharp s stays one unit instead of becoming SS.
        if (c.upper)
            EXPECT_EQ(WinUpperCased(c.locale, p, true), p) << c.what;
        else
            EXPECT_EQ(WinLowerCased(c.locale, p, true), p) << c.what;
        EXPECT_EQ(Utf8(buffer), Utf8(c.want)) << c.what;
    }
}

TEST(StringKinds, EightBitCaseMappingByLocale) {
    // The locale supplies the code page: 1252 for en-US and 1254 for tr-TR, with 1251, 1253, 932
    // and 949 as the case names show. A byte maps only to a byte the same page holds, so sharp s
    // and the micro sign stay unchanged. In Shift-JIS a trail byte is never cased even when it
    // equals an ASCII letter, and a lead byte left alone at the end is kept as it is.
    const struct {
        const char* what;
        LCID locale;
        bool upper;
        std::string text, want;
    } cases[] = {
        {"1252 e acute", kEnUS, true, "caf\xE9", "CAF\xC9"},
        {"1252 y diaeresis to a byte of its own", kEnUS, true, "\xFF", "\x9F"},
        {"1252 sharp s stays", kEnUS, true, "\xDF", "\xDF"},
        {"1252 micro sign: capital mu is not in the page", kEnUS, true, "\xB5", "\xB5"},
        {"en-US i", kEnUS, true, "i", "I"},
        {"1254 tr-TR i is dotted", kTrTR, true, "i", "\xDD"},
        {"1254 tr-TR I is dotless", kTrTR, false, "I", "\xFD"},
        {"1251 Cyrillic", kRuRU, true, "\xE0\xE1", "\xC0\xC1"},
        {"1253 final sigma", kElGR, false, "\xCF\xC4\xCF\xD3 \xD3\xC1",
         "\xEF\xE4\xEF\xF2 \xF3\xE1"},
        {"1253 sigma as the last byte, and alone", kElGR, false, "\xCF\xD3 \xD3",
         "\xEF\xF2 \xF3"},
        {"932 fullwidth a", kJaJP, true, "a\x82\x81", "A\x82\x60"},
        {"932 Greek alpha", kJaJP, false, "\x83\x9F", "\x83\xBF"},
        {"932 trail byte that looks like 'a' is no letter", kJaJP, true, "\x83\x61" "a",
         "\x83\x61" "A"},
        {"932 lead byte at the end stays", kJaJP, true, "a\x82", "A\x82"},
        {"949 ASCII", kKoKR, true, "abc", "ABC"},
    };
    for (const auto& c : cases) {
        std::string buffer = c.text;
        char* p = buffer.data();
        if (c.upper)
            EXPECT_EQ(WinUpperCased(c.locale, p, false), p) << c.what;
        else
            EXPECT_EQ(WinLowerCased(c.locale, p, false), p) << c.what;
        // Bytes are compared as hex so that a failure shows which byte differs.
        EXPECT_EQ(Hex(buffer), Hex(c.want)) << c.what;
    }
}

// Long 8-bit texts, mapped blocks at a time where a block is ASCII, give what
// mapping each byte alone gives, in the pages whose ASCII letters map plainly
// and in those where they do not (Turkish i and I).
TEST(StringKinds, EightBitCaseMappingOfLongTextsByteByByte) {
    std::string text;
    // A fixed-seed linear congruential generator builds 3000 bytes, so every run sees the same
    // text. About 3 in 100 are 0x80 to 0xFF, and the rest are 1 to 0x7F; none is zero, since a
    // zero would end the mapping early.
    uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t r = (seed >> 16) % 100;
        // mostly ASCII runs, so that whole blocks are ASCII, sometimes a byte above 0x7F
        text += static_cast<char>(r < 3 ? 0x80 + (seed >> 8) % 0x80 : 1 + (seed >> 8) % 0x7F);
    }
    // The fixed tail adds both cases of the ASCII letters and the characters just outside the
    // letter ranges ('@', '[', '`', '{'), where an off-by-one range test would show.
    text += "The LORD is my shepherd; I shall not want. @[`{ AZaz";
    for (const LCID locale : {kEnUS, kTrTR, kRuRU, kElGR}) {
        for (const bool upper : {true, false}) {
            std::string whole = text;
            std::string byte_by_byte;
            for (const char c : text) {
                // Each byte is mapped alone in a two-entry buffer whose zero ends the text. This
                // gives a reference result free of any block-at-a-time handling.
                char one[2] = {c, 0};
                if (upper) WinUpperCased(locale, one, false);
                else WinLowerCased(locale, one, false);
                byte_by_byte += one[0];
            }
            if (upper) WinUpperCased(locale, whole.data(), false);
            else WinLowerCased(locale, whole.data(), false);
            // The Greek text is still lowered as a whole, so that call runs, but a byte mapped
            // alone cannot see the neighbour that picks the sigma form.
            if (locale == kElGR && !upper) continue;  // sigmas look at their neighbours
            EXPECT_EQ(Hex(whole), Hex(byte_by_byte)) << std::hex << locale << (upper ? " upper" : " lower");
        }
    }
}

TEST(StringKinds, CaseMappingStopsAtTheTerminator) {
    // Capitalise upper-cases every letter before the embedded zero, not only the first one, and
    // leaves everything after the zero alone. An empty text, whose first unit is zero, comes back
    // unchanged, and null pointers are returned as null.
    std::u16string wide = u"abc\0xyz"s;
    Capitalise(kEnUS, wide.data(), true);
    EXPECT_EQ(wide, u"ABC\0xyz"s);

    std::string bytes = "abc d\0xyz"s;
    Capitalise(kEnUS, bytes.data(), false);
    EXPECT_EQ(bytes, "ABC D\0xyz"s);

    std::u16string empty = u"\0a"s;
    EXPECT_EQ(WinLowerCased(kEnUS, empty.data(), true), empty.data());
    EXPECT_EQ(empty, u"\0a"s);

    EXPECT_EQ(WinUpperCased(kEnUS, nullptr, true), nullptr);
    EXPECT_EQ(WinLowerCased(kEnUS, nullptr, false), nullptr);
    Capitalise(kEnUS, nullptr, false);
}

// ---------------------------------------------------------------------------
// Code-page conversion

TEST(StringKinds, RoundTripsThroughEachCodePage) {
    // Each page gets text it holds, which must come back unchanged through the wide form, plus one
    // character it cannot hold.
    const struct {
        UINT code_page;
        std::u16string held;      // text the page holds
        std::u16string foreign;   // one character it cannot hold
    } cases[] = {
        {874, u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22 abc", u"\u4E2D"},
        {932, u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8\uFF71", u"\u0E01"},
        {936, u"\u4E2D\u6587\u7B80\u4F53", u"\u0E01"},
        {949, u"\uD55C\uAD6D\uC5B4", u"\u0E01"},
        {950, u"\u4E2D\u6587\u7E41\u9AD4", u"\u0E01"},
        {1250, u"\u0141\u00F3d\u017A \u017Dlu\u0165ou\u010Dk\u00FD", u"\u4E2D"},
        {1251, u"\u041F\u0440\u0438\u0432\u0435\u0442", u"\u4E2D"},
        {1252, u"caf\u00E9 \u20AC\u201C\u201D", u"\u4E2D"},
        {1253, u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC", u"\u4E2D"},
        {1254, u"\u0130stanbul \u011F\u00FC\u015F", u"\u4E2D"},
        {1255, u"\u05E2\u05D1\u05E8\u05D9\u05EA", u"\u4E2D"},
        {1256, u"\u0639\u0631\u0628\u064A", u"\u4E2D"},
        {1257, u"\u0105\u010D\u0119\u0117\u012F\u0161\u0173\u016B\u017E", u"\u4E2D"},
        // Vietnamese: base letters with combining tone marks; a precomposed
        // letter with a tone is not in the page.
        {1258, u"Vi\u00EA\u0323t", u"\u1EBF"},
    };
    for (const auto& c : cases) {
        const std::string bytes = FromWide(c.code_page, c.held);
        // An empty result would mean the conversion failed, and the round trip after it would then
        // prove nothing.
        ASSERT_FALSE(bytes.empty()) << c.code_page;
        EXPECT_EQ(Utf8(ToWide(c.code_page, bytes)), Utf8(c.held)) << c.code_page;
        // Characters the page cannot hold become '?', one for a pair.
        EXPECT_EQ(FromWide(c.code_page, u"a" + c.foreign + u"\U0001F600b"), "a??b")
            << c.code_page;
    }
}

TEST(StringKinds, DoubleByteAndUtf8OutputIsSizedToFit) {
    // Three units need six bytes in Shift-JIS.
    EXPECT_EQ(Hex(FromWide(932, u"\u65E5\u672C\u8A9E")),
              Hex("\x93\xFA\x96\x7B\x8C\xEA"));
    EXPECT_EQ(FromWide(CP_UTF8, u"\u00E9\u4E2D\U0001F600"),
              "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8(ConvertedToWideString(CP_UTF8, "\xC3\xA9\xE4\xB8\xAD", 5)),
              Utf8(u"\u00E9\u4E2D"));
}

TEST(StringKinds, ConversionByLocaleAndByDefaultCodePage) {
    // The two-argument forms take a locale and read through its page. The forms given no page use
    // the process default, set to 1252 here, where 0x80 is the euro sign.
    const Defaults defaults(1252);
    EXPECT_EQ(Utf8(ConvertedToWideString(kRuRU, "\xCF\xF0\xE8")), Utf8(u"\u041F\u0440\u0438"));
    EXPECT_EQ(Hex(ConvertedFromWideString(kJaJP, u"\u65E5\u672C")), Hex("\x93\xFA\x96\x7B"));
    EXPECT_EQ(Utf8(ConvertedToWideString("\x80")), Utf8(u"\u20AC"));
    EXPECT_EQ(ConvertedFromWideString(u"\u20AC"), "\x80");
    // CP_ACP also stands for the default page.
    EXPECT_EQ(FromWide(CP_ACP, u"\u00E9"), "\xE9");
    // A locale written only in Unicode converts through the default code page.
    EXPECT_EQ(ConvertedFromWideString(kHiIN, u"\u00E9"), "\xE9");
    EXPECT_EQ(Utf8(ConvertedToWideString(kHiIN, "\xE9")), Utf8(u"\u00E9"));
    // An explicit length takes embedded zeros; invalid bytes become U+FFFD.
    EXPECT_EQ(ConvertedToWideString(1252, "a\0b", 3), u"a\0b"s);
    EXPECT_EQ(ConvertedToWideString(1255, "\xFF", 1), u"\uFFFD");
}

TEST(StringKinds, NullEmptyOrFailedConversionsGiveEmptyResults) {
    // Each failure gives an empty result rather than an error: null input, a negative or zero
    // length, or a code page number such as 12345 that the conversion does not know.
    EXPECT_EQ(ConvertedToWideString(kEnUS, nullptr), u"");
    EXPECT_EQ(ConvertedToWideString(nullptr), u"");
    EXPECT_EQ(ConvertedToWideString(1252, nullptr, 5), u"");
    EXPECT_EQ(ConvertedToWideString(1252, "abc", -1), u"");
    EXPECT_EQ(ConvertedToWideString(1252, "abc", 0), u"");
    EXPECT_EQ(ConvertedToWideString(12345, "abc", 3), u"");
    EXPECT_EQ(ConvertedFromWideString(kEnUS, static_cast<const char16_t*>(nullptr)), "");
    EXPECT_EQ(ConvertedFromWideString(1252, nullptr, 3), "");
    EXPECT_EQ(ConvertedFromWideString(1252, u"abc", -1), "");
    EXPECT_EQ(ConvertedFromWideString(1252, u"abc", 0), "");
    EXPECT_EQ(ConvertedFromWideString(12345, u"abc", 3), "");
    EXPECT_EQ(ConvertedFromWideString(u""), "");
}

// ---------------------------------------------------------------------------
// Fixed-size copies

namespace {

template <typename Copy>
size_t LengthOf(const Copy& copy) {
    // Counts the entries before the first zero. The count is capped at the array size, so an
    // unterminated copy still gets a length.
    size_t n = 0;
    while (n < copy.size() && copy[n] != 0) ++n;
    return n;
}

// Every entry from n on is zero.
template <typename Copy>
bool ZeroFrom(const Copy& copy, size_t n) {
    // Used to check that the copy is zero-filled after the text, not just terminated.
    for (size_t i = n; i < copy.size(); ++i)
        if (copy[i] != 0) return false;
    return true;
}

}  // namespace

TEST(StringKinds, CopiesAreCutAt255WithoutSplittingACharacter) {
    // Each copy holds at most 255 units, with zeros after the text. When the limit falls inside a
    // character, that whole character is left out and the copy comes out shorter.
    const Defaults defaults(1252);
    const std::u16string a253(253, u'a'), a254(254, u'a');
    const std::string b253(253, 'a'), b254(254, 'a');
    const std::u16string pair = u"\U0001F600";

    {
        // 300 units are cut to exactly 255, and the rest of the array is zero.
        const TCopyW copy = GetCopyOfWideSTringEncodedASUnicode(std::u16string(300, u'x'), kEnUS);
        EXPECT_EQ(LengthOf(copy), 255u);
        EXPECT_TRUE(ZeroFrom(copy, 255));
    }
    {
        const TCopyW copy = GetCopyOfWideSTringEncodedASUnicode(a254 + pair, kEnUS);
        EXPECT_EQ(LengthOf(copy), 254u) << "the pair does not fit: left out whole";
        EXPECT_TRUE(ZeroFrom(copy, 254));
    }
    {
        // After 253 units the pair takes entries 253 and 254 and fits exactly; the 'z' after it is
        // cut.
        const TCopyW copy = GetCopyOfWideSTringEncodedASUnicode(a253 + pair + u"z", kEnUS);
        EXPECT_EQ(LengthOf(copy), 255u);
        EXPECT_EQ(std::u16string_view(copy.data() + 253, 2), pair);
    }
    {
        // Shift-JIS hiragana A takes bytes 254 and 255: it does not fit.
        const TCopyA copy = GetCopyOfAnsiEncodedAsAnsi(b254 + "\x82\xA0", kJaJP);
        EXPECT_EQ(LengthOf(copy), 254u);
        EXPECT_TRUE(ZeroFrom(copy, 254));
        // Starting at byte 253, the two Shift-JIS bytes fill entries 253 and 254, so they fit and
        // the trailing 'z' is cut.
        const TCopyA fits = GetCopyOfAnsiEncodedAsAnsi(b253 + "\x82\xA0" "z", kJaJP);
        EXPECT_EQ(Hex(std::string_view(fits.data() + 253, 2)), Hex("\x82\xA0"));
        EXPECT_TRUE(ZeroFrom(fits, 255));
        // A single-byte page cuts anywhere.
        EXPECT_EQ(LengthOf(GetCopyOfAnsiEncodedAsAnsi(b254 + "\x82\xA0", kEnUS)), 255u);
    }
    {
        const TCopyA copy = GetCopyOfWideSTringEncodedAsAnsi(a254 + u"\u3042", kJaJP);
        EXPECT_EQ(LengthOf(copy), 254u);
        EXPECT_TRUE(ZeroFrom(copy, 254));
        // Converting to 1251 takes one byte per character, so 256 characters are cut to 255. The
        // first byte is 0xCF, the page's byte for that capital letter, as the conversion test
        // below also reads it.
        const TCopyA cyrillic = GetCopyOfWideSTringEncodedAsAnsi(u"\u041F" + a254 + u"b", kRuRU);
        EXPECT_EQ(LengthOf(cyrillic), 255u);
        EXPECT_EQ(static_cast<uint8_t>(cyrillic[0]), 0xCF);
    }
    {
        // Converting to wide makes the text shorter: the two Shift-JIS bytes become one unit at
        // entry 254. That fills all 255 entries, and "xyz" is left out.
        const TCopyW copy = GetCopyOfAnsiEncodedAsUnicode(b254 + "\x82\xA0" "xyz", kJaJP);
        EXPECT_EQ(LengthOf(copy), 255u);
        EXPECT_EQ(copy[254], u'\u3042');
        EXPECT_TRUE(ZeroFrom(copy, 255));
    }
    {
        // A UTF-8 default page: neither the bytes nor the units of a
        // four-byte character are split.
        const Defaults utf8(CP_UTF8);
        const std::string emoji = "\xF0\x9F\x98\x80";
        // 253 bytes plus a 4-byte sequence would need 257. 254 units plus its two-unit pair would
        // need 256. 253 units converted to UTF-8 plus 4 bytes would also need 257. Each copy
        // therefore drops the character whole; kHiIN has no page of its own, so the UTF-8 default
        // applies.
        EXPECT_EQ(LengthOf(GetCopyOfAnsiEncodedAsAnsi(b253 + emoji, kHiIN)), 253u);
        EXPECT_EQ(LengthOf(GetCopyOfAnsiEncodedAsUnicode(b254 + emoji, kHiIN)), 254u);
        EXPECT_EQ(LengthOf(GetCopyOfWideSTringEncodedAsAnsi(a253 + pair, kHiIN)), 253u);
    }
    {
        // Empty inputs give copies that are zero throughout.
        EXPECT_TRUE(ZeroFrom(GetCopyOfWideSTringEncodedASUnicode(u"", kEnUS), 0));
        EXPECT_TRUE(ZeroFrom(GetCopyOfAnsiEncodedAsAnsi("", kEnUS), 0));
        EXPECT_TRUE(ZeroFrom(GetCopyOfAnsiEncodedAsUnicode("", kEnUS), 0));
        EXPECT_TRUE(ZeroFrom(GetCopyOfWideSTringEncodedAsAnsi(u"", kEnUS), 0));
    }
}

TEST(StringKinds, EachCopyIsItsOwn) {
    // Two copies made one after the other each keep their own text, so the result is not a single
    // shared buffer that the next call overwrites.
    const TCopyW first = GetCopyOfWideSTringEncodedASUnicode(u"first", kEnUS);
    const TCopyW second = GetCopyOfWideSTringEncodedASUnicode(u"second", kEnUS);
    EXPECT_EQ(std::u16string(first.data()), u"first");
    EXPECT_EQ(std::u16string(second.data()), u"second");
}

// ---------------------------------------------------------------------------
// Single characters and precomposition

TEST(StringKinds, CharactersFromCardinals) {
    // Values up to 65535 map to one unit. Anything larger, including a real code point such as
    // 0x1F600, gives '?' rather than a surrogate pair.
    EXPECT_EQ(WideCharFromCardinal(65), u'A');
    EXPECT_EQ(WideCharFromCardinal(65535), u'\uFFFF');
    EXPECT_EQ(WideCharFromCardinal(65536), u'?');
    EXPECT_EQ(WideCharFromCardinal(0xFFFFFFFFu), u'?');
    EXPECT_EQ(WideStringFromCardinal(0x4E2D), u"\u4E2D");
    EXPECT_EQ(WideStringFromCardinal(0x1F600), u"?");
}

TEST(StringKinds, EnsurePrecomposed) {
    // Canonical composition joins a base letter and a following combining mark into one
    // precomposed unit, and joins Hangul jamo into a syllable. Text that is already precomposed is
    // unchanged.
    const struct {
        std::u16string text, want;
    } cases[] = {
        {u"", u""},
        {u"cafe\u0301", u"caf\u00E9"},
        {u"A\u030A", u"\u00C5"},
        {u"\u1100\u1161", u"\uAC00"},
        {u"already \u00E9", u"already \u00E9"},
        // A composition exclusion decomposes, and the result is longer.
        {u"\u0958", u"\u0915\u093C"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(EnsurePrecomposed(c.text)), Utf8(c.want));
}

// ---------------------------------------------------------------------------
// Tests on strings

TEST(StringKinds, CategoryTests) {
    // IsAllUppercase looks only at letters, so digits and spaces pass and the empty string is
    // true. FirstLetterIsCapitalised judges the very first character, so a leading space gives
    // false. NextWordCapitalised starts at the given position, passes over punctuation and blanks,
    // stops at a digit, and is false for position 0 and for a position past the end.
    const struct {
        const char* what;
        bool got, want;
    } cases[] = {
        {"IsAllUppercase empty", IsAllUppercase(u""), true},
        {"IsAllUppercase with digits", IsAllUppercase(u"ABC 123"), true},
        {"IsAllUppercase one lower", IsAllUppercase(u"ABc"), false},
        {"IsAllUppercase Greek", IsAllUppercase(u"\u0391\u0392\u0393"), true},
        {"IsAllUppercase lower beyond the BMP", IsAllUppercase(u"A\U00010428"), false},
        {"FirstLetterIsCapitalised", FirstLetterIsCapitalised(u"\u00C9lan"), true},
        {"FirstLetterIsCapitalised lower", FirstLetterIsCapitalised(u"abc"), false},
        {"FirstLetterIsCapitalised space first", FirstLetterIsCapitalised(u" Abc"), false},
        {"FirstLetterIsCapitalised empty", FirstLetterIsCapitalised(u""), false},
        {"FirstLetterIsCapitalised pair", FirstLetterIsCapitalised(u"\U00010400"), true},
        {"NextWordCapitalised skips comma and space", NextWordCapitalised(u"one, Two", 4), true},
        {"NextWordCapitalised lower word", NextWordCapitalised(u"one, two", 4), false},
        {"NextWordCapitalised stops at a digit", NextWordCapitalised(u"a, 3B", 2), false},
        {"NextWordCapitalised last character", NextWordCapitalised(u"x!!A", 2), true},
        {"NextWordCapitalised position 0", NextWordCapitalised(u"Abc", 0), false},
        {"NextWordCapitalised past the end", NextWordCapitalised(u"Abc", 4), false},
        {"ContainsAlphanumCharacter digit", ContainsAlphanumCharacter(u".5"), true},
        {"ContainsAlphanumCharacter ideograph", ContainsAlphanumCharacter(u"\u4E2D"), true},
        {"ContainsAlphanumCharacter punctuation", ContainsAlphanumCharacter(u"...!"), false},
        {"ContainsAlphanumCharacter empty", ContainsAlphanumCharacter(u""), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(StringKinds, FirstCharIsLowerCase) {
    // The scan from the start passes over punctuation, marks, modifier letters and other letters,
    // and returns the first lower-case unit it reaches. An upper-case or title-case letter, a
    // currency sign or any kind of number ends the scan with 0. For a letter beyond the BMP the
    // lead surrogate is what comes back.
    const struct {
        std::u16string text;
        char16_t want;
    } cases[] = {
        {u"...and", u'a'},
        {u"3 apples", 0},
        {u"", 0},
        {u"Apple", 0},
        {u"\u01C5a", 0},      // title case stops the scan
        {u"$x", 0},           // currency sign
        {u"\u2167x", 0},      // letter number
        {u"\u00BDx", 0},      // other number
        {u"\u02B0a", u'a'},   // modifier letter passed over
        {u"\u4E2Da", u'a'},   // other letter passed over
        {u"\u00AB\u00E9\u00BB", u'\u00E9'},
        {u"\u0301b", u'b'},   // mark passed over
        {u"\U00010428", u'\xD801'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(FirstCharIsLowerCase(c.text)), static_cast<int>(c.want))
            << Utf8(c.text);
}

// ---------------------------------------------------------------------------
// Case-insensitive search and case of output

TEST(StringKinds, CaseInsensitivePositions) {
    const Defaults defaults(1252, kEnUS);
    // Positions start at 1, with 0 meaning not found: "Cat" starts at 5 in "The Cat". An empty
    // pattern, or one longer than the text, gives 0.
    EXPECT_EQ(CaseInsensitivePos(u"cat", u"The Cat"), 5);
    EXPECT_EQ(CaseInsensitivePos(u"CAT", u"the dog"), 0);
    EXPECT_EQ(CaseInsensitivePos(u"", u"abc"), 0);
    EXPECT_EQ(CaseInsensitivePos(u"abcd", u"abc"), 0);
    // Upper-casing keeps lengths, so a position after a sharp s is still
    // the position in the text.
    EXPECT_EQ(CaseInsensitivePos(u"ss", u"stra\u00DFe ss"), 8);
    // The Uppered form expects its pattern already upper-cased, so a lower-case pattern finds
    // nothing.
    EXPECT_EQ(CaseInsensitiveUpperedPos(u"CAT", u"the cat"), 5);
    EXPECT_EQ(CaseInsensitiveUpperedPos(u"cat", u"the cat"), 0);
}

TEST(StringKinds, CaseFollowsTheDefaultLocale) {
    const Defaults turkish(1254, kTrTR);
    // With tr-TR as the default, upper-case i is the dotted capital, so "i" matches the second
    // character and not the plain I.
    EXPECT_EQ(CaseInsensitivePos(u"i", u"I\u0130"), 2);
    EXPECT_EQ(Utf8(OutputConvertedStr(upper_case_output, u"istanbul")), Utf8(u"\u0130STANBUL"));
    EXPECT_EQ(Utf8(TitleCasedString(u"izmir ISPARTA", false)), Utf8(u"\u0130zmir Isparta"));
}

TEST(StringKinds, TitleCasedString) {
    const Defaults defaults(1252, kEnUS);
    // Only blanks start a word, so the letter after '(' or after an apostrophe or hyphen stays
    // lower. A word that begins with a digit keeps its letters lower, and every letter after the
    // first is lowered. With first_only set, only the first word is capitalised.
    const struct {
        std::u16string text;
        bool first_only;
        std::u16string want;
    } cases[] = {
        {u"the CAT sat", false, u"The Cat Sat"},
        {u"(hello) world", false, u"(hello) World"},
        {u"the cat", true, u"The cat"},
        {u"a b", false, u"A B"},
        {u"", false, u""},
        {u"  lead\ttab", false, u"  Lead\tTab"},
        {u"o'NEIL-SMITH x2y", false, u"O'neil-smith X2y"},
        {u"3rd ROW", false, u"3rd Row"},
        {u"end ", false, u"End "},
        {u"\U00010428x \U00010428", false, u"\U00010400x \U00010400"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(TitleCasedString(c.text, c.first_only)), Utf8(c.want)) << Utf8(c.text);
}

TEST(StringKinds, OutputConvertedStr) {
    const Defaults defaults(1252, kEnUS);
    const std::u16string s = u"the CAT";
    EXPECT_EQ(OutputConvertedStr(upper_case_output, s), u"THE CAT");
    EXPECT_EQ(OutputConvertedStr(title_case_output, s), u"The Cat");
    EXPECT_EQ(OutputConvertedStr(lower_case_output, s), u"the cat");
    EXPECT_EQ(OutputConvertedStr(as_it_comes_output, s), s);
    // as_it_comes and an out-of-range value, 9, both return the text unchanged.
    EXPECT_EQ(OutputConvertedStr(static_cast<TOutput_results_case>(9), s), s);
}
