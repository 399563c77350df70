/*
 * Tests code-page conversion: MultiByteToWideChar and WideCharToMultiByte, the
 * AnsiToString/StringToAnsi wrappers, StringToAnsiExactly, ByteOfCharacter,
 * MultiByteToWideCharWithOffsets, and the code-page queries GetACP, SetACP, IsValidCodePage and
 * IsSingleByteCodePage. Decode and Encode use the two-call pattern: a size query with no buffer,
 * then a conversion into a buffer of exactly that size, and both calls must agree. AnsiCodePage
 * switches the process default page for one scope and restores it, so tests that depend on CP_ACP
 * do not affect later tests. Cases cover round trips, default and replacement characters, strict
 * flags, terminators, short buffers, long texts and bad arguments.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePages.h"
#include "platform/win/LastError.h"

using namespace cv;

namespace {

// Sets the process default code page for one test and puts back the old one.
class AnsiCodePage {
public:
    // The current page is saved before switching. If SetACP fails, the failure is reported, and
    // the destructor still restores saved_.
    explicit AnsiCodePage(UINT code_page) : saved_(GetACP()) { EXPECT_TRUE(SetACP(code_page)); }
    ~AnsiCodePage() { SetACP(saved_); }
    // Copying is deleted so that exactly one object restores a given saved page.
    AnsiCodePage(const AnsiCodePage&) = delete;
    AnsiCodePage& operator=(const AnsiCodePage&) = delete;

private:
    // The process default page in effect before construction.
    UINT saved_;
};

// Each byte becomes two uppercase hex digits and a space, so failure messages show the raw bytes.
// Example: "\xE9" followed by 'a' gives "E9 61 ".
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

std::u16string Decode(UINT code_page, std::string_view bytes, DWORD flags = 0) {
    const int32_t len = static_cast<int32_t>(bytes.size());
    // A null output with length 0 asks only for the needed unit count.
    const int32_t needed = MultiByteToWideChar(code_page, flags, bytes.data(), len, nullptr, 0);
    // Filled with '#' so any unit the second call leaves unwritten stands out.
    std::u16string out(static_cast<size_t>(needed), u'#');
    const int32_t n = MultiByteToWideChar(code_page, flags, bytes.data(), len, out.data(), needed);
    // The write must produce exactly the count the size query promised.
    EXPECT_EQ(n, needed);
    return out;
}

std::string Encode(UINT code_page, std::u16string_view text, bool* used_default = nullptr,
                   const char* default_char = nullptr) {
    const int32_t len = static_cast<int32_t>(text.size());
    // The size query reports into a local flag and the real conversion into the caller's. They
    // must match, so both passes must treat unconvertible characters the same way. A null
    // default_char leaves the page's own default in use.
    bool used_in_query = false;
    const int32_t needed =
        WideCharToMultiByte(code_page, 0, text.data(), len, nullptr, 0, default_char,
                            used_default ? &used_in_query : nullptr);
    std::string out(static_cast<size_t>(needed), '#');
    const int32_t n = WideCharToMultiByte(code_page, 0, text.data(), len, out.data(), needed,
                                          default_char, used_default);
    EXPECT_EQ(n, needed);
    // The flags are compared only when the caller asked for one. With used_default null, both
    // calls pass null.
    if (used_default != nullptr) {
        EXPECT_EQ(*used_default, used_in_query);
    }
    return out;
}

}  // namespace

TEST(CodePages, RoundTripsThroughEachCodePage) {
    // A text the page can hold completely, plus one sample character and the expected first byte
    // of its encoding.
    struct Case { UINT code_page; std::u16string text; char16_t sample; uint8_t byte; };
    const Case cases[] = {
        {437, u"Gr\u00F6\u00DFe \u00BD \u2591", u'\u00E4', 0x84},
        {850, u"\u00D1and\u00FA \u00A9", u'\u00A9', 0xB8},
        {874, u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22", u'\u0E01', 0xA1},
        {1250, u"Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144", u'\u017C', 0xBF},
        {1251, u"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451", u'\u0416', 0xC6},
        {1252, u"Caf\u00E9 d\u00E9j\u00E0 vu \u20AC \u0081", u'\u20AC', 0x80},
        {1253, u"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", u'\u03A9', 0xD9},
        {1254, u"I\u011Fd\u0131r \u015Fehri \u0130stanbul", u'\u011F', 0xF0},
        {1255, u"\u05E9\u05DC\u05D5\u05DD", u'\u05E9', 0xF9},
        {1256, u"\u0645\u0631\u062D\u0628\u0627", u'\u0628', 0xC8},
        {1257, u"\u0104\u017Euolas \u0117jo", u'\u017E', 0xFE},
        {1258, u"\u0110\u00F4ng Vi\u00EA\u0323t", u'\u0110', 0xD0},
        {932, u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3001\uFF76\uFF80\uFF76\uFF85 abc",
         u'\u3042', 0x82},
        {936, u"\u4E2D\u6587\u7B80\u4F53 abc", u'\u4E2D', 0xD6},
        {949, u"\uD55C\uAD6D\uC5B4 abc", u'\uD55C', 0xC7},
        {950, u"\u4E2D\u6587\u7E41\u9AD4 abc", u'\u4E2D', 0xA4},
        {CP_UTF8, u"A\u00E9\u20AC\xD83D\xDE00", u'\u20AC', 0xE2},
        {CP_UTF16LE, u"A\u00E9\xD83D\xDE00", u'\u00E9', 0xE9},
        {CP_UTF16BE, u"A\u00E9\xD83D\xDE00", u'\u00E9', 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code_page);
        bool used = true;
        // used starts as true, so StringToAnsi must actively clear it.
        const std::string bytes = StringToAnsi(c.text, c.code_page, &used);
        EXPECT_FALSE(used);
        EXPECT_EQ(AnsiToString(bytes, c.code_page), c.text);
        EXPECT_EQ(Decode(c.code_page, bytes), c.text);
        if (c.code_page != CP_UTF8 && c.code_page < CP_UTF16LE) {
            EXPECT_EQ(Encode(c.code_page, c.text, &used), bytes);
            EXPECT_FALSE(used);
        }
        // A known byte (the first one) of a known character.
        const std::string sample = StringToAnsi(std::u16string(1, c.sample), c.code_page);
        ASSERT_FALSE(sample.empty());
        EXPECT_EQ(static_cast<uint8_t>(sample[0]), c.byte) << Hex(sample);
    }
    // The exact bytes of two characters in page 932, and the byte order of the UTF-16 pages. The
    // expected strings are built with an explicit length of 4 because their embedded NULs would
    // cut a plain literal short.
    EXPECT_EQ(StringToAnsi(u"\u3042\u65E5", 932), "\x82\xA0\x93\xFA");
    EXPECT_EQ(StringToAnsi(u"A\u00E9", CP_UTF16LE), std::string("A\0\xE9\0", 4));
    EXPECT_EQ(StringToAnsi(u"A\u00E9", CP_UTF16BE), std::string("\0A\0\xE9", 4));
}

TEST(CodePages, EveryDefinedByteOfASingleBytePageRoundTrips) {
    for (UINT code_page : {437u, 850u, 874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u,
                           1257u, 1258u}) {
        // All 256 byte values in order, so text[b] is the decoding of byte b.
        std::string all(256, '\0');
        for (int b = 0; b < 256; ++b) all[static_cast<size_t>(b)] = static_cast<char>(b);
        const std::u16string text = AnsiToString(all, code_page);
        // Exactly one unit per byte, including bytes the page leaves undefined, each of which
        // gives one U+FFFD.
        ASSERT_EQ(text.size(), 256u) << code_page;
        // The controls are themselves, also on the DOS pages.
        for (char16_t b : {0x00, 0x09, 0x0A, 0x1A, 0x1C, 0x1F, 0x7F}) EXPECT_EQ(text[b], b);
        // Printable ASCII maps to itself on every listed page.
        for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(text[static_cast<size_t>(b)], b);
        for (int b = 0; b < 256; ++b) {
            const char16_t c = text[static_cast<size_t>(b)];
            // Undefined bytes decode to U+FFFD and are not expected to round trip.
            if (c == 0xFFFD) continue;
            bool used = true;
            // Every other byte must encode back to itself, without the default character.
            const std::string back = StringToAnsi(std::u16string(1, c), code_page, &used);
            EXPECT_FALSE(used) << code_page << " byte " << b;
            EXPECT_EQ(back, std::string(1, static_cast<char>(b))) << code_page << " byte " << b;
        }
    }
}

TEST(CodePages, CharactersAPageCannotHoldBecomeTheDefaultCharacter) {
    struct Case { UINT code_page; std::u16string text; std::string bytes; };
    const Case cases[] = {
        {1252, u"a\u4E2Db", "a?b"},
        {1252, u"\u0416\u0100", "??"},   // no best fit: A with macron is no 'A'
        {1252, u"x\xD83D\xDE00y", "x?y"},  // one default character for a pair
        {1252, u"x\xD83Dy\xDE00", "x?y?"},  // lone surrogates
        {1251, u"\u00E9\u0416", "?\xC6"},
        {437, u"\u20AC", "?"},
        {874, u"\u00E9\u0E01", "?\xA1"},
        {932, u"\uD55C\u3042", "?\x82\xA0"},
        {936, u"\u3042\xD83D\xDE00", "\xA4\xA2?"},
        {949, u"\u0E01", "?"},
        {950, u"\xD83D", "?"},
    };
    for (const auto& c : cases) {
        bool used = false;
        // Compared as Hex strings so a mismatch prints bytes instead of unprintable characters.
        EXPECT_EQ(Hex(Encode(c.code_page, c.text, &used)), Hex(c.bytes)) << c.code_page;
        EXPECT_TRUE(used) << c.code_page;
        EXPECT_EQ(Hex(StringToAnsi(c.text, c.code_page, &used)), Hex(c.bytes)) << c.code_page;
        EXPECT_TRUE(used);
    }
    // The caller's default character.
    const char hash = '#';
    bool used = false;
    EXPECT_EQ(Encode(1252, u"a\u4E2D", &used, &hash), "a#");
    // In page 936, U+3042 encodes to A4 A2 as in the case above, and only the Thai character gets
    // '#'.
    EXPECT_EQ(Encode(936, u"a\u3042\u0E01", &used, &hash), "a\xA4\xA2#");
    EXPECT_TRUE(used);
    // Without used_default the conversion still succeeds.
    char out[4];
    // The call still succeeds and returns 1, writing '?' for the ideograph.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u4E2D", 1, out, 4, nullptr, nullptr), 1);
    EXPECT_EQ(out[0], '?');
}

TEST(CodePages, CheckedConversionAnswersNothingUnlessEveryCharacterIsExact) {
    struct Case { UINT code_page; std::u16string text; std::optional<std::string> bytes; };
    const Case cases[] = {
        {1252, u"caf\u00E9 a?", "caf\xE9 a?"},
        {1252, u"", ""},
        {1252, u"\u0434\u043E\u043C", std::nullopt},  // Cyrillic: no '?' for it
        {1252, u"\u0101", std::nullopt},                // no best fit 'a'
        {1252, u"x\xD83D\xDE00", std::nullopt},
        {1252, u"e\u0301", std::nullopt},               // no composing either
        {1251, u"\u0434\u043E\u043C", "\xE4\xEE\xEC"},
        {932, u"\u3042a", "\x82\xA0" "a"},
        {932, u"\uD55C", std::nullopt},
        {CP_UTF8, u"\u20AC", "\xE2\x82\xAC"},
        {CP_UTF8, u"a\xD800", std::nullopt},             // a lone surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code_page);
        const std::optional<std::string> bytes = StringToAnsiExactly(c.text, c.code_page);
        // On a mismatch, this prints the lossy StringToAnsi result, which shows which character
        // had no exact byte.
        ASSERT_EQ(bytes.has_value(), c.bytes.has_value()) << Hex(StringToAnsi(c.text, c.code_page));
        if (bytes) {
            EXPECT_EQ(Hex(*bytes), Hex(*c.bytes));
        }
    }
    // A page that IsValidCodePage rejects throws EConvertError instead of returning nullopt, as
    // StringToAnsi does further down.
    EXPECT_THROW(StringToAnsiExactly(u"a", 65000), EConvertError);

    // A byte of -1 means ByteOfCharacter must return nothing.
    struct CharCase { UINT code_page; char16_t c; int byte; };  // -1: none
    const CharCase chars[] = {
        {1252, u'?', '?'},       {1252, u'\u00E9', 0xE9}, {1252, u'\u0101', -1},
        {1252, u'\u3010', -1},  {1251, u'\u0416', 0xC6}, {1251, u'\u00E9', -1},
        {932, u'\u3042', -1},   // two bytes
        {932, u'\uFF76', 0xB6}, // half-width katakana: one byte
    };
    for (const auto& c : chars) {
        const std::optional<uint8_t> b = ByteOfCharacter(c.c, c.code_page);
        // The optional is turned into an int so "nothing" compares as -1. In page 932 a two-byte
        // character gives nothing, while a one-byte half-width katakana gives its byte.
        EXPECT_EQ(b ? int{*b} : -1, c.byte) << c.code_page << " U+" << std::hex << int{c.c};
    }
}

TEST(CodePages, InvalidBytesDecodeToTheReplacementCharacter) {
    struct Case { UINT code_page; std::string bytes; std::u16string text; };
    const Case cases[] = {
        {1253, "a\xD2z", u"a\uFFFDz"},
        {1255, "\xFF", u"\uFFFD"},
        {932, "\x81 a", u"\uFFFD a"},   // bad trail byte: the trail byte stays
        {932, "a\x82", u"a\uFFFD"},     // lead byte at the end
        {950, "\x82\xA0x", u"\uFFFDx"},  // a well-formed but unassigned pair: one U+FFFD
        {CP_UTF8, "\xC3", u"\uFFFD"},
        {CP_UTF8, "\xE2\x82" "x", u"\uFFFDx"},   // one U+FFFD for a cut sequence
        {CP_UTF8, "\xF0\x9F\x98" "A", u"\uFFFDA"},
        {CP_UTF8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {CP_UTF8, "\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
        {CP_UTF8, "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},  // overlong
        {CP_UTF8, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {CP_UTF8, "\x80\xBF", u"\uFFFD\uFFFD"},
        {CP_UTF8, "\xFF\xFE", u"\uFFFD\uFFFD"},
        {CP_UTF8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\xD83D\xDE00"},
        {CP_UTF8, "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {CP_UTF16LE, std::string("A\0B", 3), u"A\uFFFD"},
        {CP_UTF16BE, std::string("\xD8\x01", 2), u"\xD801"},  // units pass through
    };
    // The raw API and the AnsiToString wrapper must give the same lenient decoding.
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.code_page, c.bytes), c.text) << c.code_page << ": " << Hex(c.bytes);
        EXPECT_EQ(AnsiToString(c.bytes, c.code_page), c.text)
            << c.code_page << ": " << Hex(c.bytes);
        // A case counts as invalid input when its expected text contains U+FFFD. With
        // MB_ERR_INVALID_CHARS, such input must fail with ERROR_NO_UNICODE_TRANSLATION. The other
        // cases, including the lone UTF-16BE unit that passes through, must give the lenient
        // length.
        const bool replaced = c.text.find(u'\uFFFD') != std::u16string::npos;
        SetLastError(ERROR_SUCCESS);
        const int32_t strict =
            MultiByteToWideChar(c.code_page, MB_ERR_INVALID_CHARS, c.bytes.data(),
                                static_cast<int32_t>(c.bytes.size()), nullptr, 0);
        if (replaced) {
            EXPECT_EQ(strict, 0) << c.code_page << ": " << Hex(c.bytes);
            EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
        } else {
            EXPECT_EQ(strict, static_cast<int32_t>(c.text.size()));
        }
    }
}

TEST(CodePages, Utf8EncodesLoneSurrogatesAsReplacementCharacters) {
    // A lone surrogate, high or low, becomes EF BF BD, which is U+FFFD in UTF-8.
    EXPECT_EQ(Encode(CP_UTF8, u"a\xD800z"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(Encode(CP_UTF8, u"\xDC00"), "\xEF\xBF\xBD");
    bool used = false;
    // StringToAnsi reports this replacement through used, even though WideCharToMultiByte rejects
    // a used_default pointer with CP_UTF8, as BadArgumentsFail shows.
    EXPECT_EQ(StringToAnsi(u"\xD800", CP_UTF8, &used), "\xEF\xBF\xBD");
    EXPECT_TRUE(used);
    char out[8];
    SetLastError(ERROR_SUCCESS);
    // With WC_ERR_INVALID_CHARS, the same lone surrogate makes the call fail instead of being
    // replaced.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xD800", 2, out, 8, nullptr,
                                  nullptr),
              0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    // Valid text still converts: 'a' is one byte and U+00E9 is two, 3 in all.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\u00E9", 2, out, 8, nullptr,
                                  nullptr),
              3);
}

TEST(CodePages, SizesTerminatorsAndSmallBuffers) {
    struct Case { UINT code_page; std::string bytes; std::u16string text; };
    const Case cases[] = {
        {1252, "Caf\xE9", u"Caf\u00E9"},
        {932, "\x82\xA0\x82\xA2x", u"\u3042\u3044x"},
        {CP_UTF8, "\xE2\x82\xAC!", u"\u20AC!"},
        {CP_UTF16LE, std::string("a\0b\0", 4), u"ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code_page);
        const auto bytes_len = static_cast<int32_t>(c.bytes.size());
        const auto text_len = static_cast<int32_t>(c.text.size());
        // Size queries.
        EXPECT_EQ(MultiByteToWideChar(c.code_page, 0, c.bytes.data(), bytes_len, nullptr, 0),
                  text_len);
        EXPECT_EQ(WideCharToMultiByte(c.code_page, 0, c.text.data(), text_len, nullptr, 0,
                                      nullptr, nullptr),
                  bytes_len);
        // Zero-terminated sources convert and count the terminator.
        if (c.code_page != CP_UTF16LE) {
            // UTF-16LE is left out because c_str() on its bytes stops at the first zero byte,
            // which in "a\0b\0" is byte 1.
            std::vector<char16_t> wide(16, u'#');
            // With -1 both directions stop at the terminator and count it, so the results are one
            // larger: "Caf\xE9" gives 5 units.
            EXPECT_EQ(MultiByteToWideChar(c.code_page, 0, c.bytes.c_str(), -1, wide.data(), 16),
                      text_len + 1);
            // Reading back only up to the copied terminator ignores the '#' fill after it.
            EXPECT_EQ(std::u16string(wide.data()), c.text);
            std::vector<char> narrow(16, '#');
            EXPECT_EQ(WideCharToMultiByte(c.code_page, 0, c.text.c_str(), -1, narrow.data(), 16,
                                          nullptr, nullptr),
                      bytes_len + 1);
            EXPECT_EQ(std::string(narrow.data()), c.bytes);
        }
        // Exact buffers succeed; one unit or byte short fails.
        std::vector<char16_t> wide(c.text.size());
        // A buffer of exactly the needed size succeeds.
        EXPECT_EQ(MultiByteToWideChar(c.code_page, 0, c.bytes.data(), bytes_len, wide.data(),
                                      text_len),
                  text_len);
        SetLastError(ERROR_SUCCESS);
        // One unit short gives 0 with ERROR_INSUFFICIENT_BUFFER rather than a partial count.
        // Example: page 932's two kana and 'x' need 3 units, and a buffer of 2 fails.
        EXPECT_EQ(MultiByteToWideChar(c.code_page, 0, c.bytes.data(), bytes_len, wide.data(),
                                      text_len - 1),
                  0);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        std::vector<char> narrow(c.bytes.size());
        EXPECT_EQ(WideCharToMultiByte(c.code_page, 0, c.text.data(), text_len, narrow.data(),
                                      bytes_len, nullptr, nullptr),
                  bytes_len);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(WideCharToMultiByte(c.code_page, 0, c.text.data(), text_len, narrow.data(),
                                      bytes_len - 1, nullptr, nullptr),
                  0);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    }
}

TEST(CodePages, LongTextsInExactAndShortBuffers) {
    // Long enough for the straight loops, which hand over to the careful
    // ones near the end of the buffer.
    std::u16string western, japanese, any;
    // Each repetition of `any` holds one-, two-, three- and four-byte UTF-8 characters and a pair,
    // so unit and byte counts differ throughout.
    for (int i = 0; i < 200; ++i) {
        western += u"Caf\u00E9 na\u00EFve words, ";
        japanese += u"\u65E5\u672C\u8A9E\u306E\uFF76\uFF85 ab ";
        any += u"x\u00E9\u20AC\xD83D\xDE00 \u03BB\u03CC\u03B3\u03BF\u03C2 ";
    }
    struct Case { UINT code_page; std::u16string text; };
    // The three extra UTF-8 cases end in a two-byte sequence, a four-byte sequence or one byte, so
    // the last character fills the final slots of the exact buffer.
    const Case cases[] = {
        {1252, western}, {932, japanese}, {CP_UTF8, any}, {CP_UTF16BE, any},
        {CP_UTF8, any + u"\u00E9"}, {CP_UTF8, any + u"\xD83D\xDE00"}, {CP_UTF8, any + u"a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code_page);
        const std::string bytes = StringToAnsi(c.text, c.code_page);
        const auto text_len = static_cast<int32_t>(c.text.size());
        const auto bytes_len = static_cast<int32_t>(bytes.size());
        std::string narrow(bytes.size(), '#');
        EXPECT_EQ(WideCharToMultiByte(c.code_page, 0, c.text.data(), text_len, narrow.data(),
                                      bytes_len, nullptr, nullptr),
                  bytes_len);
        EXPECT_EQ(narrow, bytes);
        // One byte short must still fail when the shortfall is only at the very end.
        EXPECT_EQ(WideCharToMultiByte(c.code_page, 0, c.text.data(), text_len, narrow.data(),
                                      bytes_len - 1, nullptr, nullptr),
                  0);
        std::u16string wide(c.text.size(), u'#');
        EXPECT_EQ(MultiByteToWideChar(c.code_page, 0, bytes.data(), bytes_len, wide.data(),
                                      text_len),
                  text_len);
        EXPECT_EQ(wide, c.text);
        // The same holds when decoding into a buffer one unit short.
        EXPECT_EQ(MultiByteToWideChar(c.code_page, 0, bytes.data(), bytes_len, wide.data(),
                                      text_len - 1),
                  0);
        // A sequence cut at the very end of a long text.
        if (c.code_page == CP_UTF8) {
            // Appending the first two bytes of a three-byte sequence: the cut tail must decode to
            // exactly one U+FFFD after the long text.
            const std::string cut = bytes + "\xE2\x82";
            EXPECT_EQ(AnsiToString(cut, CP_UTF8), c.text + u"\uFFFD");
            std::u16string out(c.text.size() + 1, u'#');
            EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, cut.data(), static_cast<int32_t>(cut.size()),
                                          out.data(), text_len + 1),
                      text_len + 1);
            EXPECT_EQ(out, c.text + u"\uFFFD");
        }
    }
}

TEST(CodePages, LongDoubleByteTextsConvertInChunks) {
    // Longer than the converter's scratch buffers, in size queries too.
    std::u16string text;
    // 3000 repetitions of two ideographs and 'a' give 9000 units. In page 932 each ideograph takes
    // two bytes and 'a' one, so 3000 × 5 = 15000 bytes.
    for (int i = 0; i < 3000; ++i) text += u"\u65E5\u672Ca";
    const std::string bytes = StringToAnsi(text, 932);
    ASSERT_EQ(bytes.size(), 15000u);
    // A size query over the whole text, with no output buffer.
    EXPECT_EQ(WideCharToMultiByte(932, 0, text.data(), static_cast<int32_t>(text.size()), nullptr,
                                  0, nullptr, nullptr),
              15000);
    EXPECT_EQ(MultiByteToWideChar(932, 0, bytes.data(), 15000, nullptr, 0), 9000);
    EXPECT_EQ(AnsiToString(bytes, 932), text);
}

TEST(CodePages, BadArgumentsFail) {
    const char bytes[] = "abc";
    char16_t wide[8];
    char narrow[8];
    struct Case {
        UINT code_page;
        DWORD flags;
        const char* src;
        int32_t src_len;
        char16_t* dst;
        int32_t dst_len;
        DWORD error;
    };
    // Null source, a source length of 0 or -2, a destination length of -1, a null destination with
    // nonzero length, and the pages 42 and 1361 must fail with ERROR_INVALID_PARAMETER.
    // MB_COMPOSITE or MB_USEGLYPHCHARS on 1252, and MB_PRECOMPOSED with UTF-8, must fail with
    // ERROR_INVALID_FLAGS.
    const Case cases[] = {
        {1252, 0, nullptr, 3, wide, 8, ERROR_INVALID_PARAMETER},
        {1252, 0, bytes, 0, wide, 8, ERROR_INVALID_PARAMETER},
        {1252, 0, bytes, -2, wide, 8, ERROR_INVALID_PARAMETER},
        {1252, 0, bytes, 3, wide, -1, ERROR_INVALID_PARAMETER},
        {1252, 0, bytes, 3, nullptr, 8, ERROR_INVALID_PARAMETER},
        {42, 0, bytes, 3, wide, 8, ERROR_INVALID_PARAMETER},
        {1361, 0, bytes, 3, wide, 8, ERROR_INVALID_PARAMETER},
        {1252, MB_COMPOSITE, bytes, 3, wide, 8, ERROR_INVALID_FLAGS},
        {1252, MB_USEGLYPHCHARS, bytes, 3, wide, 8, ERROR_INVALID_FLAGS},
        {CP_UTF8, MB_PRECOMPOSED, bytes, 3, wide, 8, ERROR_INVALID_FLAGS},
    };
    for (const auto& c : cases) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(MultiByteToWideChar(c.code_page, c.flags, c.src, c.src_len, c.dst, c.dst_len), 0);
        EXPECT_EQ(GetLastError(), c.error) << c.code_page << " " << c.flags << " " << c.src_len;
    }
    // MB_PRECOMPOSED alone is accepted for a single-byte page.
    EXPECT_EQ(MultiByteToWideChar(1252, MB_PRECOMPOSED, bytes, 3, wide, 8), 3);
    // The same buffer for both sides.
    char same[8] = "abcdefg";
    // The source and destination overlap, which must be rejected.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, same, 2, reinterpret_cast<char16_t*>(same), 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    const char hash = '#';
    bool used = false;
    struct WideCase {
        UINT code_page;
        DWORD flags;
        const char* default_char;
        bool* used;
        DWORD error;
    };
    // WC_ERR_INVALID_CHARS on 1252, composite checks and WC_NO_BEST_FIT_CHARS with UTF-8 are flag
    // errors. A default character or used flag with UTF-8 or UTF-16, and page 7, are parameter
    // errors.
    const WideCase wide_cases[] = {
        {1252, WC_ERR_INVALID_CHARS, nullptr, nullptr, ERROR_INVALID_FLAGS},
        {1252, WC_COMPOSITECHECK, nullptr, nullptr, ERROR_INVALID_FLAGS},
        {1252, WC_COMPOSITECHECK | WC_DEFAULTCHAR, nullptr, nullptr, ERROR_INVALID_FLAGS},
        {CP_UTF8, WC_NO_BEST_FIT_CHARS, nullptr, nullptr, ERROR_INVALID_FLAGS},
        {CP_UTF8, 0, &hash, nullptr, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, nullptr, &used, ERROR_INVALID_PARAMETER},
        {CP_UTF16LE, 0, nullptr, &used, ERROR_INVALID_PARAMETER},
        {7, 0, nullptr, nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : wide_cases) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(WideCharToMultiByte(c.code_page, c.flags, u"abc", 3, narrow, 8, c.default_char,
                                      c.used),
                  0);
        EXPECT_EQ(GetLastError(), c.error) << c.code_page << " " << c.flags;
    }
    // WC_NO_BEST_FIT_CHARS on its own is accepted for 1252.
    EXPECT_EQ(WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, u"abc", 3, narrow, 8, nullptr,
                                  nullptr),
              3);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, nullptr, 3, narrow, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A zero-length source returns 0 here too.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", 0, narrow, 8, nullptr, nullptr), 0);

    // The wrappers throw EConvertError for a rejected page. Empty input gives empty output,
    // although the raw API returns 0 for a zero length.
    EXPECT_THROW(AnsiToString("abc", 42), EConvertError);
    EXPECT_THROW(StringToAnsi(u"abc", 65000), EConvertError);
    EXPECT_EQ(AnsiToString("", 1252), u"");
    EXPECT_EQ(StringToAnsi(u"", 932), "");
}

TEST(CodePages, ProcessDefaultCodePage) {
    // The expected defaults are ANSI 1252 and OEM 437, and CP_ACP and CP_OEMCP resolve through
    // them.
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    EXPECT_EQ(AnsiToString("\xC0", CP_ACP), u"\u00C0");
    EXPECT_EQ(AnsiToString("\x84", CP_OEMCP), u"\u00E4");
    {
        // Within this scope, both CP_ACP and CP_THREAD_ACP follow the new page in both directions.
        AnsiCodePage cyrillic(1251);
        EXPECT_EQ(GetACP(), 1251u);
        EXPECT_EQ(AnsiToString("\xC0", CP_ACP), u"\u0410");
        EXPECT_EQ(AnsiToString("\xC0", CP_THREAD_ACP), u"\u0410");
        EXPECT_EQ(StringToAnsi(u"\u0410", CP_ACP), "\xC0");
    }
    // The destructor has restored the default page.
    EXPECT_EQ(GetACP(), 1252u);
    // Each of these pages is refused as the default and reported as invalid.
    for (UINT bad : {0u, 1u, 3u, 42u, 1361u, 65000u}) {
        EXPECT_FALSE(SetACP(bad)) << bad;
        EXPECT_FALSE(IsValidCodePage(bad)) << bad;
    }
    // UTF-16LE is a valid page but cannot become the process default page.
    EXPECT_FALSE(SetACP(CP_UTF16LE));
    {
        // UTF-8 can become the default page, so CP_ACP then decodes multi-byte sequences.
        AnsiCodePage utf8(CP_UTF8);
        EXPECT_EQ(AnsiToString("\xC3\xA9", CP_ACP), u"\u00E9");
    }
    EXPECT_EQ(GetACP(), 1252u);
    // The UTF-16 pages 1200 and 1201 and UTF-8 are valid alongside the byte pages.
    for (UINT good : {437u, 850u, 874u, 932u, 936u, 949u, 950u, 1250u, 1258u, 1200u, 1201u,
                      65001u})
        EXPECT_TRUE(IsValidCodePage(good)) << good;
}

TEST(CodePages, SingleBytePages) {
    for (UINT page : {437u, 850u, 874u, 1250u, 1252u, 1258u})
        EXPECT_TRUE(IsSingleByteCodePage(page)) << page;
    for (UINT page : {932u, 936u, 949u, 950u, 65001u, 1200u, 1201u, 12345u})
        EXPECT_FALSE(IsSingleByteCodePage(page)) << page;
    // CP_ACP is resolved to the current default: single-byte for 1252, but not after switching to
    // UTF-8.
    EXPECT_TRUE(IsSingleByteCodePage(CP_ACP));
    // Lives until the end of the test, so the restore happens on exit.
    AnsiCodePage utf8(CP_UTF8);
    EXPECT_FALSE(IsSingleByteCodePage(CP_ACP));
}

TEST(CodePages, DecodingWithByteOffsets) {
    struct Case {
        UINT page;
        std::string bytes;
        std::u16string text;
        // offsets hold, for each output unit, the byte offset where its character starts, followed
        // by one final entry equal to the byte count. Example: in the UTF-8 case, 'a' is at 0,
        // U+00E9 at 1, both halves of the emoji at 3, 'z' at 7, and the final entry is 8. An empty
        // input gives just {0}.
        std::vector<int32_t> offsets;
    };
    const Case cases[] = {
        {1252, "a\xE9z", u"a\u00e9z", {0, 1, 2, 3}},
        {65001, "a\xC3\xA9\xF0\x9F\x98\x80z", u"a\u00e9\U0001F600z", {0, 1, 3, 3, 7, 8}},
        {65001, "a\xC3z", u"a\uFFFDz", {0, 1, 2, 3}},
        {932, "\x83\x41" "A", u"\u30a2A", {0, 2, 3}},
        {1200, std::string("a\0b\0", 4), u"ab", {0, 2, 4}},
        {1252, "", u"", {0}},
    };
    for (const Case& c : cases) {
        std::u16string text;
        std::vector<int32_t> offsets;
        ASSERT_TRUE(MultiByteToWideCharWithOffsets(c.page, c.bytes.data(),
                                                   static_cast<int32_t>(c.bytes.size()), text,
                                                   offsets))
            << c.page;
        EXPECT_EQ(text, c.text) << c.page;
        EXPECT_EQ(offsets, c.offsets) << c.page;
    }
    std::u16string text = u"x";
    // Both outputs start non-empty, to show that a failed call clears them.
    std::vector<int32_t> offsets{1};
    EXPECT_FALSE(MultiByteToWideCharWithOffsets(12345, "a", 1, text, offsets));
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(offsets.empty());
    // A source length of -1 is refused: the call returns false.
    EXPECT_FALSE(MultiByteToWideCharWithOffsets(1252, "a", -1, text, offsets));
}
