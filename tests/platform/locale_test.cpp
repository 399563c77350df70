/*
 * Tests the locale layer: names and 8-bit code pages for locale identifiers, the process default
 * that the default pseudo identifiers follow, and CompareStringW and CompareStringA under various
 * flags, lengths and invalid arguments. It also tests use from another thread and sort keys whose
 * byte order must match the comparison result. DefaultLocale switches the default for one scope
 * and restores it, so later tests still see the 0x0409 default they expect.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/win/LastError.h"
#include "platform/win/Locale.h"

using namespace cv;

namespace {

// Sets the process default locale for one test and puts back the old one.
class DefaultLocale {
public:
    // The current default is saved before the switch so the destructor can put it back, even when
    // an assertion ends the test early.
    explicit DefaultLocale(LCID locale) : saved_(GetUserDefaultLCID()) { SetDefaultLCID(locale); }
    ~DefaultLocale() { SetDefaultLCID(saved_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    LCID saved_;
};

// The result with the two texts swapped.
int32_t Mirrored(int32_t result) { return result == 0 ? 0 : 4 - result; }

}  // namespace

TEST(Locale, NamesOfLocaleIdentifiers) {
    struct Case { LCID id; const char* name; };
    const Case cases[] = {
        {0x0409, "en_US"}, {0x0809, "en_GB"}, {0x0407, "de_DE"}, {0x040C, "fr_FR"},
        {0x041F, "tr_TR"}, {0x0419, "ru_RU"}, {0x0411, "ja_JP"}, {0x0804, "zh_CN"},
        {0x0404, "zh_TW"}, {0x0C04, "zh_HK"}, {0x1004, "zh_SG"}, {0x0412, "ko_KR"},
        {0x041E, "th_TH"}, {0x0415, "pl_PL"}, {0x0408, "el_GR"}, {0x040D, "he_IL"},
        {0x0401, "ar_SA"}, {0x042A, "vi_VN"}, {0x0425, "et_EE"}, {0x042C, "az_Latn_AZ"},
        {0x082C, "az_Cyrl_AZ"}, {0x041D, "sv_SE"}, {0x0C0A, "es_ES"},
        // Sort orders keep their collation.
        {0x040A, "es_ES@collation=traditional"}, {0x10407, "de_DE@collation=phonebook"},
        // Unknown sublanguage or sort order: the language's default sublanguage.
        {0x4C07, "de_DE"}, {0x7409, "en_US"}, {0x50407, "de_DE"}, {0x10411, "ja_JP"},
        // A language-only identifier names the language.
        {0x0007, "de"},
        // The defaults, the invariant locale and identifiers that are no locale.
        {LOCALE_USER_DEFAULT, "en_US"}, {LOCALE_SYSTEM_DEFAULT, "en_US"},
        {LOCALE_INVARIANT, ""}, {0x047F, ""}, {0x0000, ""}, {0x0C00, ""}, {0x00FF, ""},
        {0x0123, ""}, {0x100409, ""}, {0xFFFFFFFF, ""},
    };
    // std::hex prints the failing identifier in hex, as the table is written.
    for (const auto& c : cases) EXPECT_EQ(LocaleNameOfLCID(c.id), c.name) << std::hex << c.id;
}

TEST(Locale, AnsiCodePages) {
    struct Case { LCID id; uint32_t code_page; };
    const Case cases[] = {
        {0x041E, 874},  {0x0411, 932},  {0x0804, 936},  {0x1004, 936},  {0x0004, 936},
        {0x0404, 950},  {0x0C04, 950},  {0x1404, 950},  {0x7C04, 950},  {0x0412, 949},
        {0x0415, 1250}, {0x0405, 1250}, {0x041B, 1250}, {0x040E, 1250}, {0x0424, 1250},
        {0x041A, 1250}, {0x0418, 1250}, {0x041C, 1250}, {0x141A, 1250}, {0x081A, 1250},
        {0x0419, 1251}, {0x0422, 1251}, {0x0423, 1251}, {0x0402, 1251}, {0x042F, 1251},
        {0x0C1A, 1251}, {0x201A, 1251}, {0x043F, 1251}, {0x0440, 1251}, {0x0444, 1251},
        {0x0450, 1251}, {0x082C, 1251}, {0x0843, 1251},
        {0x0409, 1252}, {0x0407, 1252}, {0x040C, 1252}, {0x041D, 1252},
        {0x0408, 1253}, {0x041F, 1254}, {0x042C, 1254}, {0x0443, 1254}, {0x040D, 1255},
        {0x0401, 1256}, {0x0429, 1256}, {0x0420, 1256}, {0x0425, 1257}, {0x0426, 1257},
        {0x0427, 1257}, {0x042A, 1258},
        // Written only in Unicode: no 8-bit code page.
        {0x0439, 0}, {0x0449, 0}, {0x0437, 0}, {0x042B, 0}, {0x0850, 0},
        // Invariant, unknown and the defaults.
        {LOCALE_INVARIANT, 1252}, {0x00FF, 1252}, {0x0000, 1252}, {0x100419, 1252},
        {LOCALE_USER_DEFAULT, 1252}, {LOCALE_SYSTEM_DEFAULT, 1252},
    };
    // Unknown, invariant and default identifiers all expect 1252, while locales written only in
    // Unicode expect 0.
    for (const auto& c : cases)
        EXPECT_EQ(AnsiCodePageOfLCID(c.id), c.code_page) << std::hex << c.id;
}

TEST(Locale, DefaultLocaleStandsForTheDefaultIdentifiers) {
    // The test relies on 0x0409 being the default at the start and again at the end, so every test
    // that changes the default must restore it.
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
    {
        DefaultLocale russian(0x0419);
        EXPECT_EQ(GetUserDefaultLCID(), 0x0419u);
        EXPECT_EQ(GetSystemDefaultLCID(), 0x0419u);
        EXPECT_EQ(LocaleNameOfLCID(LOCALE_USER_DEFAULT), "ru_RU");
        EXPECT_EQ(LocaleNameOfLCID(LOCALE_SYSTEM_DEFAULT), "ru_RU");
        EXPECT_EQ(AnsiCodePageOfLCID(LOCALE_USER_DEFAULT), 1251u);
        SetDefaultLCID(LOCALE_USER_DEFAULT);  // ignored
        EXPECT_EQ(GetUserDefaultLCID(), 0x0419u);
        // Comparison follows the default: Windows-1251 bytes and Russian order.
        EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORENONSPACE, "\xE5", -1, "\xB8", -1),
                  CSTR_EQUAL);
        // A locale without an 8-bit code page reads bytes in the default's.
        EXPECT_EQ(CompareStringA(0x0439, NORM_IGNORENONSPACE, "\xE5", -1, "\xB8", -1), CSTR_EQUAL);
    }
    {
        DefaultLocale swedish(0x041D);
        EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"ö", -1, u"z", -1), CSTR_GREATER_THAN);
    }
    // Once the Swedish scope ends, the default is back and "ö" sorts before "z" again.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"ö", -1, u"z", -1), CSTR_LESS_THAN);
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
}

TEST(Locale, CompareStringW) {
    struct Case { LCID id; DWORD flags; const char16_t* a; const char16_t* b; int32_t expected; };
    constexpr DWORD kCase = NORM_IGNORECASE;
    constexpr DWORD kAccents = NORM_IGNORENONSPACE;
    constexpr DWORD kSymbols = NORM_IGNORESYMBOLS;
    const Case cases[] = {
        // Case is significant unless ignored; lower case sorts first.
        {0x0409, 0, u"abc", u"ABC", CSTR_LESS_THAN},
        {0x0409, kCase, u"abc", u"ABC", CSTR_EQUAL},
        {0x0409, 0, u"abc", u"abc", CSTR_EQUAL},
        {0x0409, 0, u"abc", u"abd", CSTR_LESS_THAN},
        {0x0409, kCase, u"abc", u"ABD", CSTR_LESS_THAN},
        {0x0409, 0, u"", u"a", CSTR_LESS_THAN},
        {0x0409, 0, u"", u"", CSTR_EQUAL},
        // Accents count unless ignored; ignoring them keeps case.
        {0x0409, kCase, u"résumé", u"RESUME", CSTR_GREATER_THAN},
        {0x0409, kAccents, u"résumé", u"resume", CSTR_EQUAL},
        {0x0409, kAccents, u"résumé", u"Resume", CSTR_LESS_THAN},
        {0x0409, kAccents | kCase, u"Résumé", u"resume", CSTR_EQUAL},
        // Composed and decomposed forms are the same text.
        {0x0409, 0, u"e\u0301", u"\u00E9", CSTR_EQUAL},
        {0x0409, 0, u"a\u0302\u0323", u"a\u0323\u0302", CSTR_EQUAL},
        // Punctuation, spaces, symbols and currency signs count unless ignored.
        {0x0409, 0, u"co-op", u"coop", CSTR_LESS_THAN},
        {0x0409, kSymbols, u"co-op", u"coop", CSTR_EQUAL},
        {0x0409, kSymbols, u"a b.c", u"abc", CSTR_EQUAL},
        {0x0409, kSymbols, u"a+b", u"ab", CSTR_EQUAL},
        {0x0409, kSymbols, u"$5", u"5", CSTR_EQUAL},
        {0x0409, kSymbols, u"abc", u"ABC", CSTR_LESS_THAN},
        {0x0409, kSymbols | kCase, u"a-bc", u"ABC", CSTR_EQUAL},
        // Language-specific orders.
        {0x041D, 0, u"ö", u"z", CSTR_GREATER_THAN},
        {0x041D, 0, u"å", u"z", CSTR_GREATER_THAN},
        {0x0407, 0, u"ö", u"z", CSTR_LESS_THAN},
        {0x0407, 0, u"ö", u"o", CSTR_GREATER_THAN},
        {0x0407, 0, u"ö", u"p", CSTR_LESS_THAN},
        {0x0C0A, 0, u"chico", u"cuna", CSTR_LESS_THAN},
        {0x040A, 0, u"chico", u"cuna", CSTR_GREATER_THAN},  // traditional: ch after c
        // Turkish dotted and dotless i.
        {0x041F, kCase, u"I", u"ı", CSTR_EQUAL},
        {0x041F, kCase, u"I", u"i", CSTR_LESS_THAN},
        {0x041F, kCase, u"İ", u"i", CSTR_EQUAL},
        {0x0409, kCase, u"I", u"i", CSTR_EQUAL},
        // Other flags are ignored.
        {0x0409, SORT_STRINGSORT | NORM_IGNOREWIDTH, u"abc", u"ABC", CSTR_LESS_THAN},
        // The root order for the invariant locale and unknown identifiers.
        {LOCALE_INVARIANT, kCase, u"abc", u"ABC", CSTR_EQUAL},
        {0x00FF, 0, u"b", u"a", CSTR_GREATER_THAN},
    };
    // Twice, so that cached collators are reused across interleaved flag sets.
    for (int pass = 0; pass < 2; ++pass) {
        // Each case is checked three ways: as given, swapped (expecting the mirrored result), and
        // with explicit lengths instead of -1, which means the text ends at its zero.
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.id << " flags " << c.flags << " case "
                                            << (&c - cases));
            EXPECT_EQ(CompareStringW(c.id, c.flags, c.a, -1, c.b, -1), c.expected);
            EXPECT_EQ(CompareStringW(c.id, c.flags, c.b, -1, c.a, -1), Mirrored(c.expected));
            // Lengths are counted in UTF-16 code units, as the explicit-length form expects.
            const auto la = static_cast<int32_t>(std::u16string(c.a).size());
            const auto lb = static_cast<int32_t>(std::u16string(c.b).size());
            EXPECT_EQ(CompareStringW(c.id, c.flags, c.a, la, c.b, lb), c.expected);
        }
    }
}

TEST(Locale, CompareStringWLengthsAndArguments) {
    struct Case {
        const char16_t* a;
        int32_t a_len;
        const char16_t* b;
        int32_t b_len;
        int32_t expected;
    };
    // This array has no terminating zero, so it is only used with the explicit length 3.
    static const char16_t kEmbeddedZero[] = {u'a', 0, u'b'};
    const Case cases[] = {
        {u"abcdef", 3, u"abc", -1, CSTR_EQUAL},
        {u"abc", -1, u"abcdef", 6, CSTR_LESS_THAN},
        {u"abcdef", 0, u"", -1, CSTR_EQUAL},
        {nullptr, 0, u"", -1, CSTR_EQUAL},
        {nullptr, 0, u"a", 1, CSTR_LESS_THAN},
        {nullptr, 0, nullptr, 0, CSTR_EQUAL},
        // Embedded zero characters within an explicit length are ignorable.
        {kEmbeddedZero, 3, u"ab", -1, CSTR_EQUAL},
        {kEmbeddedZero, 3, u"abc", -1, CSTR_LESS_THAN},
        // Invalid arguments.
        {nullptr, -1, u"a", -1, 0},
        {nullptr, 1, u"a", -1, 0},
        {u"a", -2, u"a", -1, 0},
        {u"a", INT32_MIN, u"a", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(CompareStringW(0x0409, 0, c.a, c.a_len, c.b, c.b_len), c.expected);
        // The swapped call must give the mirrored result, and a failing call must fail in both
        // orders.
        EXPECT_EQ(CompareStringW(0x0409, 0, c.b, c.b_len, c.a, c.a_len), Mirrored(c.expected));
    }
}

TEST(Locale, CompareStringA) {
    struct Case { LCID id; DWORD flags; const char* a; const char* b; int32_t expected; };
    const Case cases[] = {
        // Windows-1252: E9 é, C9 É.
        {0x0409, 0, "\xE9", "e", CSTR_GREATER_THAN},
        {0x0409, NORM_IGNORENONSPACE, "\xE9", "e", CSTR_EQUAL},
        {0x0409, NORM_IGNORECASE, "\xC9", "\xE9", CSTR_EQUAL},
        {0x0409, 0, "abc", "ABC", CSTR_LESS_THAN},
        // Windows-1251: C0 А, E0 а, E1 б, E5 е, B8 ё. Read as Windows-1252 the
        // same bytes are à, á, å and a spacing cedilla.
        {0x0419, NORM_IGNORECASE, "\xC0", "\xE0", CSTR_EQUAL},
        {0x0419, 0, "\xE0", "\xE1", CSTR_LESS_THAN},
        {0x0419, 0, "\xE5", "\xB8", CSTR_LESS_THAN},
        {0x0419, NORM_IGNORENONSPACE, "\xE5", "\xB8", CSTR_EQUAL},
        {0x0409, NORM_IGNORENONSPACE, "\xE5", "\xB8", CSTR_GREATER_THAN},
        // Windows-1254 under Turkish: DD İ, FD ı, 49 I.
        {0x041F, NORM_IGNORECASE, "I", "\xFD", CSTR_EQUAL},
        {0x041F, NORM_IGNORECASE, "\xDD", "i", CSTR_EQUAL},
        // Code page 932: 82 A0 あ, 82 A2 い.
        {0x0411, 0, "\x82\xA0", "\x82\xA2", CSTR_LESS_THAN},
        // Invalid bytes decode to a replacement character and still count.
        {0x0411, 0, "a\x81\xFF", "a", CSTR_GREATER_THAN},
        {0x0411, 0, "a\x82", "a\x82", CSTR_EQUAL},
        {0x0804, 0, "a\xFF", "a", CSTR_GREATER_THAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << " flags " << c.flags << " case "
                                        << (&c - cases));
        EXPECT_EQ(CompareStringA(c.id, c.flags, c.a, -1, c.b, -1), c.expected);
        EXPECT_EQ(CompareStringA(c.id, c.flags, c.b, -1, c.a, -1), Mirrored(c.expected));
        // std::string stops at the first zero byte, so the length is the byte count, matching the
        // -1 form.
        const auto la = static_cast<int32_t>(std::string(c.a).size());
        const auto lb = static_cast<int32_t>(std::string(c.b).size());
        EXPECT_EQ(CompareStringA(c.id, c.flags, c.a, la, c.b, lb), c.expected);
    }
}

TEST(Locale, CompareStringALengthsAndArguments) {
    EXPECT_EQ(CompareStringA(0x0409, 0, "abcdef", 3, "abc", -1), CSTR_EQUAL);
    EXPECT_EQ(CompareStringA(0x0409, 0, "abc", -1, "abcdef", 6), CSTR_LESS_THAN);
    EXPECT_EQ(CompareStringA(0x0409, 0, nullptr, 0, "", -1), CSTR_EQUAL);
    EXPECT_EQ(CompareStringA(0x0409, 0, "a", -1, nullptr, 0), CSTR_GREATER_THAN);
    // A null pointer with length -1, a null pointer with a positive length, and a length of -5 are
    // all invalid and give 0.
    EXPECT_EQ(CompareStringA(0x0409, 0, nullptr, -1, "a", -1), 0);
    EXPECT_EQ(CompareStringA(0x0409, 0, "a", -1, nullptr, 2), 0);
    EXPECT_EQ(CompareStringA(0x0409, 0, "a", -5, "a", -1), 0);
}

TEST(Locale, CompareStringALongTexts) {
    // Longer than any inline buffer: the difference is at the very end.
    const std::string base(5000, 'x');
    const std::string a = base + "\xE9";  // é
    const std::string b = base + "f";
    EXPECT_EQ(CompareStringA(0x0409, 0, a.c_str(), -1, b.c_str(), -1), CSTR_LESS_THAN);
    // Both lengths are a.size(), which equals the size of base + "e". With accents ignored, the
    // final é matches e.
    EXPECT_EQ(CompareStringA(0x0409, NORM_IGNORENONSPACE, a.data(),
                             static_cast<int32_t>(a.size()), (base + "e").data(),
                             static_cast<int32_t>(a.size())),
              CSTR_EQUAL);
    // Limiting a to base.size() cuts off its last byte, so only the equal "x" run is compared.
    EXPECT_EQ(CompareStringA(0x0409, 0, a.data(), static_cast<int32_t>(base.size()), base.c_str(),
                             -1),
              CSTR_EQUAL);
}

TEST(Locale, ComparesOnOtherThreads) {
    int32_t results[3] = {};
    // The worker writes results and the main thread reads them only after join, which orders the
    // writes before the reads.
    std::thread worker([&] {
        results[0] = CompareStringW(0x041D, 0, u"ö", -1, u"z", -1);
        results[1] = CompareStringW(0x0409, NORM_IGNORECASE, u"abc", -1, u"ABC", -1);
        results[2] = CompareStringA(0x0419, NORM_IGNORECASE, "\xC0", -1, "\xE0", -1);
    });
    worker.join();
    EXPECT_EQ(results[0], CSTR_GREATER_THAN);
    EXPECT_EQ(results[1], CSTR_EQUAL);
    EXPECT_EQ(results[2], CSTR_EQUAL);
}

namespace {

// The first call, with no buffer and size 0, returns the size the key needs. The second fills a
// buffer of exactly that size and must report the same count.
std::string SortKeyOf(cv::LCID locale, cv::DWORD flags, const std::u16string& text) {
    const int32_t n = cv::GetSortKeyW(locale, flags, text.c_str(), -1, nullptr, 0);
    std::string key(static_cast<size_t>(n), '\0');
    EXPECT_EQ(cv::GetSortKeyW(locale, flags, text.c_str(), -1, reinterpret_cast<uint8_t*>(key.data()), n), n);
    return key;
}

}  // namespace

TEST(LocaleSortKeys, ByteOrderIsTheComparisonOrder) {
    const std::vector<std::u16string> words = {u"apple", u"Apple", u"\u00e9clair", u"eclair", u"co-op", u"coop",
                                               u"", u"zebra", u"\u00c5ngstr\u00f6m", u"angst"};
    for (const cv::LCID locale : {cv::LCID{0x0409}, cv::LCID{0x041D}})
        for (const cv::DWORD flags : {cv::DWORD{0}, cv::DWORD{cv::NORM_IGNORECASE}})
            for (const auto& a : words)
                for (const auto& b : words) {
                    // std::string::compare orders char as unsigned bytes, so this is the plain
                    // byte order of the two keys.
                    const int c = SortKeyOf(locale, flags, a).compare(SortKeyOf(locale, flags, b));
                    // Subtracting 2 maps less, equal and greater (1, 2, 3) to -1, 0 and 1. (c > 0)
                    // - (c < 0) reduces the byte comparison to the same three values.
                    const int expected = cv::CompareStringW(locale, flags, a.c_str(), -1, b.c_str(), -1) - 2;
                    EXPECT_EQ((c > 0) - (c < 0), expected) << locale << " " << flags;
                }
}

TEST(LocaleSortKeys, BadArgumentsAnswerZero) {
    uint8_t buf[2];
    // A null text with a nonzero length is an invalid parameter.
    EXPECT_EQ(cv::GetSortKeyW(0x0409, 0, nullptr, 3, nullptr, 0), 0);
    EXPECT_EQ(cv::GetLastError(), cv::ERROR_INVALID_PARAMETER);
    // A null buffer with a nonzero size is turned down with 0.
    EXPECT_EQ(cv::GetSortKeyW(0x0409, 0, u"abc", -1, nullptr, 5), 0);
    // A two-byte buffer cannot hold the key for "abcdef", so the call returns 0 and sets the
    // insufficient-buffer error.
    EXPECT_EQ(cv::GetSortKeyW(0x0409, 0, u"abcdef", -1, buf, 2), 0);
    EXPECT_EQ(cv::GetLastError(), cv::ERROR_INSUFFICIENT_BUFFER);
}
