/*
 * Checks the display helpers that shorten, mark, chunk and spell out text, and measures strings
 * through a canvas with fixed font metrics. The measuring fixture builds a TCanvas over
 * TFixedCanvasMetrics, so widths follow from character counts, and each test measures through a
 * device context taken from that canvas. Changing the canvas font changes later measurements made
 * through the same handle. The other tests call the string helpers directly from tables of cases,
 * and Show turns UTF-16 into UTF-8 so failure messages print readably.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/records/tool_settings_records.h"
#include "runtime/strings/my_string_functions.h"

using namespace cv;

namespace {

// Converts only for gtest failure output, so a wrong result prints as text instead of raw UTF-16
// units.
std::string Show(std::u16string_view s) { return UTF8Encode(std::u16string(s)); }

// One code point held in two UTF-16 code units; the cases use it to check that no helper splits
// the pair.
const std::u16string kSmile = u"\U0001F600";  // a surrogate pair

}  // namespace

// ---------------------------------------------------------------------------
// Measuring, against the deterministic metrics: the default font is 5 pixels a
// unit and 11 pixels a line.

class DisplayMeasuring : public ::testing::Test {
protected:
    // Declared before canvas so it is constructed first, since members are built in declaration
    // order and canvas takes it in its initializer.
    TFixedCanvasMetrics metrics;
    TCanvas canvas{metrics};
};

TEST_F(DisplayMeasuring, SizeOfAString) {
    const HDC dc = canvas.Handle();
    // Each character is five pixels wide, so three give 15, while the height is the line height of
    // 11 even for the empty string.
    EXPECT_EQ(TextSizeOfString(dc, u"abc"), (TSize{15, 11}));
    EXPECT_EQ(TextSizeOfString(dc, u"a"), (TSize{5, 11}));
    EXPECT_EQ(TextSizeOfString(dc, u""), (TSize{0, 11}));
    EXPECT_EQ(TextWidthOfWideString(dc, u""), 0);
    EXPECT_EQ(TextWidthOfWideString(dc, u"abcd"), 20);
    canvas.Font().SetSize(12);  // the context measures in the canvas's current font
    // After the change the expected figures rise to 8 pixels a character and 16 a line, measured
    // through the handle taken before the change.
    EXPECT_EQ(TextSizeOfString(dc, u"abc"), (TSize{24, 16}));
}

TEST_F(DisplayMeasuring, AFailedMeasureIsZero) {
    // A null context gives a zero size, not the line height that the empty string gets on a live
    // context.
    EXPECT_EQ(TextSizeOfString(0, u"abc"), (TSize{0, 0}));
    EXPECT_EQ(TextWidthOfWideString(0, u"abc"), 0);
    // The canvas this handle comes from is destroyed at the closing brace below, so the last
    // measure must give the same zero size as a null context.
    HDC gone;
    {
        TCanvas other(metrics);
        gone = other.Handle();
    }
    EXPECT_EQ(TextSizeOfString(gone, u"abc"), (TSize{0, 0}));
}

// Short display forms measured against a column 20 pixels wide (four units).
TEST_F(DisplayMeasuring, ShortFormsAgainstAColumn) {
    const HDC dc = canvas.Handle();
    constexpr int32_t kColumn = 20;
    struct Case {
        std::u16string s;
        int32_t n;
        std::u16string shown;
        bool fits;
    } const cases[] = {
        {u"", 3, u"", true},                        // empty
        {u"a", 3, u"a", true},                      // one character
        {u"abc", 3, u"abc", true},                  // at most n: unchanged
        {u"abcdef", 3, u"abc\u2026", true},         // shortened with the ellipsis: fits
        {u"abcdef", 4, u"abcd\u2026", false},       // shortened but still too wide
        {u"a", 0, u"\u2026", true},                 // one character cut away
    };
    for (const Case& c : cases) {
        // With the ellipsis one unit wide, abc plus the ellipsis measures 20 and fits, while abcd
        // plus the ellipsis measures 25 and does not; the ellipsis is added only when characters
        // were cut.
        const std::u16string shown = FirstXCharactersOfString(c.s, c.n, true);
        EXPECT_EQ(shown, c.shown) << Show(c.s) << " " << c.n;
        EXPECT_EQ(TextWidthOfWideString(dc, shown) <= kColumn, c.fits) << Show(c.s) << " " << c.n;
    }
}

// ---------------------------------------------------------------------------
// Short and decorated forms

TEST(DisplayStrings, FirstXCharacters) {
    struct Case {
        std::u16string s;
        int32_t n;
        bool ellipsis;
        std::u16string expected;
    } const cases[] = {
        {u"abcdef", 3, true, u"abc\u2026"},
        {u"abc", 3, true, u"abc"},
        {u"abcdef", 0, false, u""},
        {u"abcdef", 3, false, u"abc"},
        {u"abcdef", -2, false, u""},
        {u"", 0, true, u""},
        // a surrogate pair is never cut in two
        {u"a" + kSmile + u"b", 2, true, u"a\u2026"},
        {u"a" + kSmile + u"b", 3, false, u"a" + kSmile},
    };
    // n counts UTF-16 code units. In a, pair, b a limit of 2 would fall between the pair's two
    // units, so the whole pair is dropped and only a comes before the ellipsis, while 3 keeps the
    // pair; n of zero or less gives an empty result.
    for (const Case& c : cases)
        EXPECT_EQ(FirstXCharactersOfString(c.s, c.n, c.ellipsis), c.expected)
            << Show(c.s) << " " << c.n << " " << c.ellipsis;
}

TEST(DisplayStrings, ShorteningNeverChangesTheInput) {
    std::u16string s = u"a long caption";
    // The input is a non-const string kept beside a saved copy, so a change made to it by either
    // helper would fail the equality checks.
    const std::u16string copy = s;
    const std::u16string shown = FirstXCharactersOfString(s, 6, true);
    EXPECT_EQ(shown, u"a long\u2026");
    EXPECT_EQ(s, copy);
    const std::u16string marked = StringWithACheckMarkAtEnd(s);
    EXPECT_EQ(s, copy);
    EXPECT_NE(marked, s);
}

TEST(DisplayStrings, InterspersedWithSpaces) {
    // Each character, a surrogate pair counting as one, is followed by one space, so the result
    // ends in a space.
    EXPECT_EQ(InterspersedWithSpaces(u"abc"), u"a b c ");
    EXPECT_EQ(InterspersedWithSpaces(u""), u"");
    EXPECT_EQ(InterspersedWithSpaces(u"x" + kSmile), u"x " + kSmile + u" ");
}

TEST(DisplayStrings, CheckMarkIsAddedOnce) {
    // A string that already ends with the mark, or starts with it as in the last case, comes back
    // unchanged; an empty string becomes just the space and the mark.
    const std::u16string once = StringWithACheckMarkAtEnd(u"Bold");
    EXPECT_EQ(once, u"Bold \u2713");
    EXPECT_EQ(StringWithACheckMarkAtEnd(once), once);
    EXPECT_EQ(StringWithACheckMarkAtEnd(u""), u" \u2713");
    EXPECT_EQ(StringWithACheckMarkAtEnd(u"\u2713 done"), u"\u2713 done");
}

TEST(DisplayStrings, NCharacterChunks) {
    struct Case {
        std::u16string s, prefix, mark;
        int32_t n;
        std::u16string expected;
    } const cases[] = {
        {u"aa bb cc dd", u"> ", u" ", 4, u"> aa bb \r\n> cc dd"},
        {u"aa bb cc dd", u"", u" ", 2, u"aa \r\nbb \r\ncc \r\ndd"},
        {u"aa bb cc dd", u"", u" ", 0, u"aa \r\nbb \r\ncc \r\ndd"},
        {u"aa bb cc dd", u"> ", u" ", 50, u"> aa bb cc dd"},  // no break far enough
        {u"abcdefghij", u"", u" ", 3, u"abcdefghij"},         // no break mark at all
        {u"aaaa bb", u"", u" ", 2, u"aaaa \r\nbb"},           // a long stretch stays whole
        {u"aa bb ", u"", u" ", 1, u"aa \r\nbb \r\n"},         // a final break mark
        {u"", u"> ", u" ", 4, u"> "},
        {u"aa bb", u"", u"", 1, u"aa bb"},                    // an empty mark breaks nothing
        // a two-character mark: the line ends with its first character
        {u"aa, bb, cc", u"", u", ", 3, u"aa, bb,\r\n cc"},
    };
    // Each line begins with prefix and breaks after a mark's first character once the text before
    // that mark reaches n characters. With n 4 in the first case, the mark after aa comes after 2
    // characters, which is too soon, and the mark after aa bb comes after 5, so the line breaks
    // there; cc dd is then too short to break again.
    for (const Case& c : cases)
        EXPECT_EQ(StringInNCharacterChunks(c.s, c.prefix, c.mark, c.n), c.expected)
            << Show(c.s) << " n=" << c.n;
}

// ---------------------------------------------------------------------------
// Readable forms and words

TEST(DisplayStrings, ReadableForm) {
    // The second argument is a limit: each character whose code is below it is written as
    // {CHR(code)} in decimal. With 98, the a at 97 is written out and the b at 98 is not, and a
    // limit of zero or less leaves control characters as they are.
    EXPECT_EQ(CVFormattedWorkStringToReadableString(u"a\tb", 32), u"a{CHR(9)}b");
    EXPECT_EQ(CVFormattedWorkStringToReadableString(u"", 32), u"");
    EXPECT_EQ(CVFormattedWorkStringToReadableString(u"\r\n", 32), u"{CHR(13)}{CHR(10)}");
    EXPECT_EQ(CVFormattedWorkStringToReadableString(u"ab", 98), u"{CHR(97)}b");
    const std::u16string controls = u"x\t\r\n\x10y";
    EXPECT_EQ(CVFormattedWorkStringToReadableString(controls, 0), controls);
    EXPECT_EQ(CVFormattedWorkStringToReadableString(controls, -5), controls);
    // a pair is one character, written by its code point
    EXPECT_EQ(CVFormattedWorkStringToReadableString(kSmile, 0x20000), u"{CHR(128512)}");
}

TEST(DisplayStrings, ReadableFormRoundTrips) {
    const std::u16string texts[] = {u"a\tb", u"\r\n", u"x\x10y", u"plain", u"", u"1\t2\t3",
                                    u"z" + kSmile};
    for (const std::u16string& s : texts) {
        // Each sample is written with limit 32 and must read back unchanged; the last check reads
        // a code above the 16-bit range back into the two-unit pair.
        EXPECT_EQ(CVFormattedReadableStringToWorkString(CVFormattedWorkStringToReadableString(s, 32)), s)
            << Show(s);
    }
    EXPECT_EQ(CVFormattedReadableStringToWorkString(CVFormattedWorkStringToReadableString(kSmile, 0x20000)),
              kSmile);
}

TEST(DisplayStrings, YesOrNo) {
    EXPECT_EQ(YesorNo(true), u"Yes");
    EXPECT_EQ(YesorNo(false), u"No");
}

// Only settings with do_it set are listed, each as its name and its threshold with three decimals
// and comma-grouped thousands, joined by commas without spaces. Dice comes before Log likelihood
// although it was switched on second, and a threshold on a setting left off is ignored.
TEST(DisplayStrings, RelationshipRequirements) {
    TConcgramMutualChecks checks;
    EXPECT_EQ(RelationshipRequirements(checks), u"");
    checks.proc_settings[MI_log_likelihood].do_it = true;
    checks.proc_settings[MI_log_likelihood].threshold = 1234.5f;
    checks.proc_settings[MI_Dice].do_it = true;
    checks.proc_settings[MI_Dice].threshold = 0.5f;
    checks.proc_settings[MI_T_Score].threshold = 2.0f;  // not switched on
    EXPECT_EQ(RelationshipRequirements(checks), u"Dice coefficient 0.500,Log likelihood 1,234.500");
    TConcgramMutualChecks all;
    for (auto& setting : all.proc_settings) setting.do_it = true;
    EXPECT_EQ(RelationshipRequirements(all),
              u"Dice coefficient 0.000,Specific Mutual Information 0.000,MI3 0.000,Z Score 0.000,"
              u"Log likelihood 0.000,T Score 0.000,Log ratio 0.000");
}
