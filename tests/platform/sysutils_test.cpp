/*
 * Checks the conversions between UTF-16 strings and UTF-8 bytes, an exception that gives its
 * message both as UTF-16 text and as UTF-8 bytes, and a case-insensitive comparison that folds
 * only ASCII letters. Most tests loop over a table of inputs and expected results.
 */
#include <gtest/gtest.h>

#include "platform/vcl/SysUtils.h"

using namespace cv;

TEST(Utf, RoundTripsBmpAndSupplementary) {
    // One character of each UTF-8 length: one, two and three bytes, and a supplementary character
    // that UTF-16 holds as a surrogate pair and UTF-8 as four bytes.
    const std::u16string s = u"a\u00e9\u4e2d\U0001F600z";
    EXPECT_EQ(UTF8Encode(s), "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80z");
    EXPECT_EQ(UTF8ToString(UTF8Encode(s)), s);
}

TEST(Utf, BadInputBecomesReplacementCharacter) {
    struct Case { std::string in; std::u16string out; };
    const Case cases[] = {
        {"\xff", u"\ufffd"},
        {"a\xc3", u"a\ufffd"},            // truncated sequence
        {"\xc0\x80", u"\ufffd\ufffd"},    // overlong NUL
        {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},  // encoded surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8ToString(c.in), c.out) << c.in;
    // A lone high surrogate has no UTF-8 form, so it is encoded as the replacement character.
    EXPECT_EQ(UTF8Encode(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

TEST(Exception, CarriesMessageInBothForms) {
    try {
        throw EReadError(u"file read error : caf\u00e9");
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"file read error : caf\u00e9");
        EXPECT_STREQ(e.what(), "file read error : caf\xc3\xa9");
    }
}

TEST(CompareTextAscii, FoldsOnlyAsciiLettersToUpperCase) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign;
    };
    const Case cases[] = {
        {u"Save", u"sAVE", 0},
        {u"", u"", 0},
        {u"Open", u"Save", -1},
        {u"open", u"Save", -1},
        {u"Save", u"Save as", -1},   // a prefix sorts first
        {u"Zap", u"", 1},
        {u"a", u"_x", -1},           // 'A' (65) before '_' (95): letters fold upwards
        {u"\u00e9", u"\u00c9", 1},   // letters beyond ASCII stay apart
    };
    for (const Case& c : cases) {
        const int r = CompareTextAscii(c.a, c.b);
        // Only the sign is compared, so any magnitude passes; the reversed call must give the
        // opposite sign.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << UTF8Encode(c.a) << " / " << UTF8Encode(c.b);
        const int back = CompareTextAscii(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}
