/*
 * Checks the helpers that turn numbers into text and back: formatting with decimals and
 * separators, short forms of large numbers and byte sizes, ordinals, p-values, zero padding,
 * reading digits, brackets and character-code lists, and the compact "1-3,5" list form in both
 * directions. Tests that depend on the user's separators or month names use the UserFormats
 * fixture. It saves the global UserDefaultFormatSettings in SetUp and restores it in TearDown, so
 * one test's locale cannot leak into the next. Table tests print their input when a case fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/my_string_functions.h"

using namespace cv;

namespace {

// Converts to UTF-8 so that failure messages can stream the text.
std::string U8(const std::u16string& s) { return UTF8Encode(s); }

// Runs a test under given user default format settings, restoring them after.
class UserFormats : public ::testing::Test {
protected:
    // Copies the global settings before each test so that TearDown can put them back even when an
    // assertion ends the test early.
    void SetUp() override { saved_ = UserDefaultFormatSettings; }
    void TearDown() override { UserDefaultFormatSettings = saved_; }

    // Starts from fresh FormatSettings and sets only the two separators, leaving every other field
    // at its default.
    static void UseEnglish() {
        UserDefaultFormatSettings = FormatSettings();
        UserDefaultFormatSettings.DecimalSeparator = u'.';
        UserDefaultFormatSettings.ThousandSeparator = u',';
    }
    // Besides comma decimals and dot thousands, sets German short month names so that month lists
    // can be checked in a second language.
    static void UseGerman() {
        UserDefaultFormatSettings = FormatSettings();
        UserDefaultFormatSettings.DecimalSeparator = u',';
        UserDefaultFormatSettings.ThousandSeparator = u'.';
        const char16_t* months[12] = {u"Jan", u"Feb", u"M\u00e4r", u"Apr", u"Mai", u"Jun",
                                      u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};
        for (int m = 0; m < 12; ++m) UserDefaultFormatSettings.ShortMonthNames[m] = months[m];
    }

private:
    TFormatSettings saved_;
};

}  // namespace

// ---- formatting ----

using FormattedWithDecimalsTest = UserFormats;

TEST_F(FormattedWithDecimalsTest, ThousandsDecimalsAndPercentUnderTwoSettings) {
    // english and german are the expected texts under UseEnglish and UseGerman for the same value
    // and options.
    struct Case {
        float value;
        int32_t decimals;
        bool thousands, percent;
        const char16_t* english;
        const char16_t* german;
    };
    const Case cases[] = {
        {1234.5f, 2, true, false, u"1,234.50", u"1.234,50"},
        {1234.5f, 2, true, true, u"1,234.50%", u"1.234,50%"},  // not multiplied
        {1234.5f, 2, false, false, u"1234.50", u"1234,50"},
        {1234567.0f, 1, true, false, u"1,234,567.0", u"1.234.567,0"},
        {-9876.25f, 3, true, false, u"-9,876.250", u"-9.876,250"},
        {0.25f, 1, true, true, u"0.3%", u"0,3%"},
        {12.0f, 0, true, false, u"12", u"12"},
        {1234.4f, 0, true, false, u"1,234", u"1.234"},
        {12.5f, -3, false, false, u"13", u"13"},  // negative decimals: none
        {1.5f, 40, false, false, u"1.500000000000000000", u"1,500000000000000000"},  // held at 18
    };
    // Each case is formatted twice, with the global settings switched between the two calls.
    // Percent appends a sign without scaling, and halves round up: 0.25 to one decimal gives 0.3,
    // and 12.5 to none gives 13. Negative decimals count as zero, and more than 18 are held at 18.
    for (const Case& c : cases) {
        UseEnglish();
        EXPECT_EQ(FormattedWithDecimals(c.value, c.decimals, c.thousands, c.percent), c.english)
            << c.value << " " << c.decimals;
        UseGerman();
        EXPECT_EQ(FormattedWithDecimals(c.value, c.decimals, c.thousands, c.percent), c.german)
            << c.value << " " << c.decimals;
    }
}

TEST(NumberFormats, EasiestRepresentationOfLargeNumbers) {
    // Values above 1000 are divided down by thousands with the suffixes K, M and G, and larger
    // values carry Yikes, which both 2e12 and 2e15 show as 2.0Yikes. Exactly 1000 and negative
    // values are not divided and only get thousands separators, 999999 rounds to 1,000.0K, and
    // infinity and NaN print as INF and NAN.
    const std::pair<float, const char16_t*> cases[] = {
        {999.0f, u"999"},
        {1000.0f, u"1,000"},  // not above 1000: no division
        {1001.0f, u"1.0K"},
        {1500.0f, u"1.5K"},
        {999999.0f, u"1,000.0K"},
        {12345678.0f, u"12.3M"},
        {3.4e9f, u"3.4G"},
        {2e12f, u"2.0Yikes"},
        {2e15f, u"2.0Yikes"},
        {-5000.0f, u"-5,000"},
        {std::numeric_limits<float>::infinity(), u"INF"},  // no endless division
        {std::numeric_limits<float>::quiet_NaN(), u"NAN"},
    };
    for (const auto& [value, want] : cases)
        EXPECT_EQ(EasiestNRepresentationOfLargeNumber(value), want) << value;
}

TEST(NumberFormats, ByteSizes) {
    // Up to 1048576 the size is shown in bytes, above that in Kb, above 8388608 in Mb and above
    // 8589934592 in Gb, each with whole division by 1024: 1048577 gives 1024Kb and 8388609 gives
    // 8Mb.
    const std::pair<int64_t, const char16_t*> cases[] = {
        {512, u"512bytes"},
        {-5, u"-5bytes"},
        {1048576, u"1048576bytes"},
        {1048577, u"1024Kb"},
        {8388608, u"8192Kb"},
        {8388609, u"8Mb"},
        {8589934592, u"8192Mb"},
        {8589934593, u"8Gb"},
        {int64_t{9} << 40, u"9216Gb"},
    };
    for (const auto& [size, want] : cases) EXPECT_EQ(ValueToByteStr(size), want) << size;
}

TEST(NumberFormats, OrdinalsGiveThToTheTeens) {
    // The suffix follows the last digit, except that 11, 12 and 13 take th, also as the last two
    // digits of 111 or 1011; 0 and the negative numbers shown take th.
    const std::pair<int32_t, const char16_t*> cases[] = {
        {1, u"1st"},     {2, u"2nd"},     {3, u"3rd"},     {4, u"4th"},     {0, u"0th"},
        {11, u"11th"},   {12, u"12th"},   {13, u"13th"},   {14, u"14th"},   {21, u"21st"},
        {22, u"22nd"},   {23, u"23rd"},   {101, u"101st"}, {111, u"111th"}, {112, u"112th"},
        {113, u"113th"}, {1011, u"1011th"}, {1021, u"1021st"}, {-1, u"-1th"}, {-22, u"-22th"},
    };
    // OrdinalFormatOf returns a format string with %d in place of the number, which Format then
    // fills.
    for (const auto& [n, want] : cases) EXPECT_EQ(Format(OrdinalFormatOf(n), {n}), want) << n;
    EXPECT_EQ(OrdinalFormatOf(22), u"%dnd");
}

using PValueTest = UserFormats;

TEST_F(PValueTest, SnapsToRoundValuesAndDropsTrailingZeros) {
    UseEnglish();
    const std::pair<double, const char16_t*> cases[] = {
        {0.05, u"0.05"},
        {0.0499999, u"0.05"},
        {0.050004, u"0.05"},
        {0.0500051, u"0.0500051"},  // beyond 1/10000 of the candidate
        {0.1, u"0.1"},
        {0.001, u"0.001"},
        {0.00099999, u"0.001"},
        {1e-10, u"0.0000000001"},
        {0.5, u"0.5"},
        {0.0234, u"0.0234"},
        {1.0, u"1"},
        {0.0, u"0"},
    };
    for (const auto& [p, want] : cases) EXPECT_EQ(PValueStr(p), want) << p;
    UseGerman();
    EXPECT_EQ(PValueStr(0.05), u"0,05");
    EXPECT_EQ(PValueStr(1.0), u"1");
}

// Pads with zeros on the left up to the width, counting a minus sign as a character placed after
// the zeros; a longer number, or a width of zero or less, leaves the number as it is.
TEST(NumberFormats, LeftZeros) {
    EXPECT_EQ(WithLeftZeros(3, 7), u"007");
    EXPECT_EQ(WithLeftZeros(4, -5), u"00-5");
    EXPECT_EQ(WithLeftZeros(2, 12345), u"12345");
    EXPECT_EQ(WithLeftZeros(0, 5), u"5");
    EXPECT_EQ(WithLeftZeros(-3, 5), u"5");
}

// ---- reading numbers out of strings ----

TEST(NumbersInStrings, DigitsOnlyAndTheNumberTest) {
    // DigitsOnlyOf drops commas, dots and percent signs but keeps a minus sign and a dollar form
    // with its hex letters; letters with no dollar are dropped, so "abc" gives the empty text.
    const std::pair<const char16_t*, const char16_t*> digits[] = {
        {u"-15", u"-15"}, {u"$1F", u"$1F"}, {u"1,234", u"1234"}, {u"abc", u""},
        {u"12.5%", u"125"}, {u"", u""},
    };
    for (const auto& [s, want] : digits) EXPECT_EQ(DigitsOnlyOf(s), want) << U8(s);

    // IsANumberOrDigitsText accepts the empty text, grouping commas, a trailing percent, a leading
    // plus, a dollar hex form and non-ASCII digits, and rejects embedded letters and spaces.
    const std::pair<const char16_t*, bool> numbers[] = {
        {u"12.5%", true}, {u"-1.5", false}, {u"-15", true}, {u"", true},
        {u"1,234.5", true}, {u"\u0661\u0662", true},  // Arabic-Indic digits
        {u"12a", false}, {u"$FF", true}, {u"1 000", false}, {u"+7", true},
    };
    for (const auto& [s, want] : numbers) EXPECT_EQ(IsANumberOrDigitsText(s), want) << U8(s);
}

TEST(NumbersInStrings, PositionsAndBrackets) {
    // The start is one-based and 0 is treated as 1. The result is the one-based position of the
    // first ASCII digit at or after the start, or -1 when there is none or the start is past the
    // end.
    EXPECT_EQ(PositionOfNumberInString(u"ab3c4", 1), 3);
    EXPECT_EQ(PositionOfNumberInString(u"ab3c4", 0), 3);
    EXPECT_EQ(PositionOfNumberInString(u"ab3c4", 4), 5);
    EXPECT_EQ(PositionOfNumberInString(u"ab3c4", 5), 5);
    EXPECT_EQ(PositionOfNumberInString(u"ab3c4", 6), -1);
    EXPECT_EQ(PositionOfNumberInString(u"abc", 1), -1);
    EXPECT_EQ(PositionOfNumberInString(u"", 1), -1);
    EXPECT_EQ(PositionOfNumberInString(u"a\u0663", 1), -1);  // ASCII digits only

    // Only the first bracket pair is read, and no bracket at all gives 0. Empty or non-numeric
    // content, a bracket at the very end, and a number too large each throw EConvertError.
    EXPECT_EQ(IntegerInsideSquareBrackets(u"no bracket"), 0);
    EXPECT_EQ(IntegerInsideSquareBrackets(u"word[12]"), 12);
    EXPECT_EQ(IntegerInsideSquareBrackets(u"[7]x[9]"), 7);
    EXPECT_EQ(IntegerInsideSquareBrackets(u"[12"), 1);  // the last character is never read
    for (const char16_t* bad : {u"[]", u"[a]", u"x[", u"[99999999999]"})
        EXPECT_THROW(IntegerInsideSquareBrackets(bad), EConvertError) << U8(bad);

    // An x prefix or an H suffix marks hexadecimal and becomes a $ prefix, which StrToInt reads as
    // hex. Letters are upper-cased in every form, and "263a" with no marker gets no $.
    EXPECT_EQ(BracedNumberStrToDigitalformat(u"x263a"), u"$263A");
    EXPECT_EQ(BracedNumberStrToDigitalformat(u"263AH"), u"$263A");
    EXPECT_EQ(BracedNumberStrToDigitalformat(u"263a"), u"263A");
    EXPECT_EQ(BracedNumberStrToDigitalformat(u""), u"");
    EXPECT_EQ(StrToInt(BracedNumberStrToDigitalformat(u"x263a")), 0x263A);
}

TEST(CharacterCodes, DecimalAndHexadecimalForms) {
    // Each UTF-16 code unit becomes its decimal value plus a comma, so "ab" gives "97,98,", and a
    // supplementary character round-trips as its two units. Reading back skips empty or unreadable
    // pieces and values that fit no code unit, such as 70000 and -1.
    EXPECT_EQ(PwdToNumStr(u"ab"), u"97,98,");
    const std::u16string text = u"P\u00e4ss w\u00f6rd \u20ac\U0001D11E,";
    EXPECT_EQ(FromNumStr(PwdToNumStr(text)), text);
    EXPECT_EQ(FromNumStr(u"97,98"), u"a");       // the last piece has no comma
    EXPECT_EQ(FromNumStr(u"97,,x,98,"), u"ab");  // empty and unreadable pieces skipped
    EXPECT_EQ(FromNumStr(u"70000,65,-1,"), u"A");  // no code unit: skipped
    EXPECT_EQ(FromNumStr(u""), u"");

    // The hex form writes each unit in upper case with at least two digits and a comma, as "\n"
    // gives "0A". Reading back skips a bad group and ignores a trailing piece that has no comma.
    EXPECT_EQ(ToHexNumStr(u"ab"), u"61,62,");
    EXPECT_EQ(ToHexNumStr(u"\n\u20ac"), u"0A,20AC,");
    EXPECT_EQ(FromHexNumStr(ToHexNumStr(u"Latin-1 \u00e9")), u"Latin-1 \u00e9");
    EXPECT_EQ(FromHexNumStr(u"61,zz,62,6"), u"ab");  // bad group skipped, short tail ignored
}

// ---- lists of numbers in human form ----

TEST(HumanNumberLists, Abbreviated) {
    // lines are added in order to a TStringList, and want is the abbreviated text expected from
    // it.
    struct Case {
        std::initializer_list<const char16_t*> lines;
        const char16_t* want;
    };
    const Case cases[] = {
        {{u"1", u"2", u"3", u"5", u"7", u"8"}, u"1-3,5,7,8"},
        {{u"1", u"2", u"4"}, u"1,2,4"},
        {{u"4"}, u"4"},
        {{}, u""},
        {{u"1", u"2", u"3"}, u"1-3"},
        {{u"1", u"2"}, u"1,2"},
        {{u"3", u"4", u"5", u"6", u"10", u"11", u"12"}, u"3-6,10-12"},
        {{u"x", u"5", u"6", u"7", u"9"}, u"5-7,9"},
        {{u"1", u"2", u"3", u"x"}, u"1-3"},  // a run left open by a last non-number is closed
        {{u"1", u"2", u"x", u"3", u"8"}, u"1-3,8"},
        {{u"5", u"5"}, u"5,5"},
    };
    // Three or more consecutive numbers collapse to first-last and two stay separated by a comma.
    // A non-number line is skipped without breaking a run, so 1,2,x,3,8 gives 1-3,8, and equal
    // neighbours are not merged.
    for (const Case& c : cases) {
        auto list = std::make_unique<TStringList>();
        for (const char16_t* s : c.lines) list->Add(s);
        EXPECT_EQ(HumanAbbreviatedNumberListString(*list), c.want) << U8(list->CommaText());
    }
    // The vector overload adds the offset to each value before abbreviating, so 0,1,2,4 with 1
    // gives 1-3,5.
    EXPECT_EQ(HumanAbbreviatedNumberListString(std::vector<int32_t>{0, 1, 2, 4}, 1), u"1-3,5");
    EXPECT_EQ(HumanAbbreviatedNumberListString(std::vector<int32_t>{}, 1), u"");
}

TEST(HumanNumberLists, ExpandedAndRead) {
    // Expansion lists each range in full. A reversed, unfinished or overflowing range gives
    // nothing, a leading dash starts from 0, spaces and empty pieces are ignored, and repeats are
    // kept.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"3-7,9", u"3,4,5,6,7,9"},
        {u"2-4,9", u"2,3,4,9"},
        {u"5-3", u""},
        {u"1-3,5", u"1,2,3,5"},
        {u"-3", u"0,1,2,3"},
        {u"3 - 5", u"3,4,5"},
        {u"1,,2", u"1,2"},
        {u"", u""},
        {u"7", u"7"},
        {u"5-", u""},
        {u"1-99999999999", u""},
        {u"1-3,1-3", u"1,2,3,1,2,3"},
    };
    for (const auto& [s, want] : cases)
        EXPECT_EQ(HumanAbbreviatedNumberListStringExpanded(s), want) << U8(s);

    // The vector starts with 42 to show that the output replaces its content instead of appending
    // to it. The offset is subtracted, so 3-5,9 with 1 gives 2,3,4,8.
    std::vector<int32_t> numbers{42};
    HumanAbbreviatedNumberListStringAsIntegers(u"3-5,9", 1, numbers);
    EXPECT_EQ(numbers, (std::vector<int32_t>{2, 3, 4, 8}));
    HumanAbbreviatedNumberListStringAsIntegers(u"", 0, numbers);
    EXPECT_TRUE(numbers.empty());

    // A slip of the keyboard does not fill the memory.
    EXPECT_THROW(HumanAbbreviatedNumberListStringExpanded(u"1-2000000000"), EConvertError);
    EXPECT_THROW(HumanAbbreviatedNumberListStringAsIntegers(u"1-2000000000", 0, numbers),
                 EConvertError);

    // The index is one-based across the expanded list: 2 gives 2 and 4 gives 9. An index past the
    // end gives the last number and 0 gives the first; for 4-2000000000, index 3 counts 4, 5, 6.
    EXPECT_EQ(ANumberInHumanString(u"1-3,9", 4), u"9");
    EXPECT_EQ(ANumberInHumanString(u"1-3,9", 7), u"9");
    EXPECT_EQ(ANumberInHumanString(u"1-3,9", 2), u"2");
    EXPECT_EQ(ANumberInHumanString(u"1-3,9", 0), u"1");
    EXPECT_EQ(ANumberInHumanString(u" 5 ", 1), u"5");
    EXPECT_EQ(ANumberInHumanString(u"", 1), u"");
    EXPECT_EQ(ANumberInHumanString(u"4-2000000000", 3), u"6");  // nothing expanded
}

using HumanMonthsTest = UserFormats;

// Each month number is replaced by the short month name from the current settings only where it
// first appears, so a repeated 01 stays numeric.
TEST_F(HumanMonthsTest, FirstOccurrenceOfEachMonthNamed) {
    UseEnglish();
    EXPECT_EQ(HumanAbbreviatedNumberListStringToMonths(u"01-03"), u"Jan-Mar");
    EXPECT_EQ(HumanAbbreviatedNumberListStringToMonths(u"01,01"), u"Jan,01");
    EXPECT_EQ(HumanAbbreviatedNumberListStringToMonths(u"11,12"), u"Nov,Dec");
    UseGerman();
    EXPECT_EQ(HumanAbbreviatedNumberListStringToMonths(u"03-05"), u"M\u00e4r-Mai");
}

TEST(HumanNumberLists, RangesOfFlags) {
    // With zero_based false, numbers are read as one-based, so 1 marks index 0.
    struct Case {
        const char16_t* s;
        bool zero_based;
        std::vector<bool> want;
    };
    const Case cases[] = {
        {u"-2, 4", false, {true, true, false, true, false, false}},
        {u"1-3", true, {false, true, true, true, false, false}},
        {u"1-3", false, {true, true, true, false, false, false}},
        {u"3-1", true, {false, false, false, false, false, false}},
        {u"5-", true, {false, false, false, false, false, false}},
        {u"2 - 3 ,x, 9", true, {false, false, true, true, false, true}},  // 9 held at the last
        {u"0", false, {true, false, false, false, false, false}},         // -1 held at 0
        {u"", true, {false, false, false, false, false, false}},
    };
    // The flags start all true, so the expectations also prove that every flag not named is
    // cleared. Without a zero base, -2,4 sets indices 0, 1 and 3. A reversed or unfinished range
    // sets nothing, and an empty vector stays empty.
    for (const Case& c : cases) {
        std::vector<bool> flags(6, true);
        ConvertStringToRangeOfBoolean(c.s, c.zero_based, flags);
        EXPECT_EQ(flags, c.want) << U8(c.s) << " zero based " << c.zero_based;
    }
    std::vector<bool> none;
    ConvertStringToRangeOfBoolean(u"1-3", true, none);
    EXPECT_TRUE(none.empty());
}
