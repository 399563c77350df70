/*
 * Exercises the Format family, the number-to-text and text-to-number conversions, and the format
 * settings through table-driven GoogleTest cases. Most tables go through CheckFormats, which
 * passes each pattern and argument list to FormatArgs and compares the result with an exact UTF-16
 * string. Failure messages print the pattern as UTF-8 through U8. Tests that change the
 * process-wide FormatSettings hold a SettingsGuard for their whole body. Error cases expect
 * EConvertError with one of two messages built from the pattern: one for a missing argument and
 * one for an incompatible argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"

using namespace cv;

namespace {

// Encodes to UTF-8 so that gtest failure messages can stream the text, because std::ostream has no
// overload for char16_t strings.
std::string U8(std::u16string_view s) { return UTF8Encode(s); }

// Restores the process-wide settings a test changes.
class SettingsGuard {
public:
    // Copies the whole settings record here, and the destructor assigns it back. A change made
    // through FormatSettings() is undone even when a fatal assertion returns from the test early.
    SettingsGuard() : saved_(FormatSettings()) {}
    ~SettingsGuard() { FormatSettings() = saved_; }

private:
    TFormatSettings saved_;
};

// One table row: the pattern, the arguments in order, and the exact text expected.
struct FormatCase {
    const char16_t* fmt;
    std::vector<TVarRec> args;
    const char16_t* want;
};

// Runs every case against the same settings. An exception from one case is recorded as a failure
// and the loop moves on, so one throwing pattern does not hide the results of the rows after it.
void CheckFormats(const std::vector<FormatCase>& cases, const TFormatSettings& fs) {
    for (const auto& c : cases) {
        std::u16string got;
        try {
            // The vector is passed as a pointer and a count, so a row with no arguments passes a
            // count of 0.
            got = FormatArgs(c.fmt, c.args.data(), c.args.size(), fs);
        } catch (const Exception& e) {
            ADD_FAILURE() << U8(c.fmt) << " threw " << e.what();
            continue;
        }
        EXPECT_EQ(got, c.want) << U8(c.fmt);
    }
}

// Inputs that are not finite. Every float letter and FloatToStr print them as NAN, INF or -INF.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// With %5.4d, the precision pads the digits with zeros to four before the sign is added, giving
// -0044, and the width of 5 adds nothing; %6.4d adds one space. Neither precision nor width ever
// truncates digits. %u reinterprets the int -44 as 32-bit unsigned, giving 2^32 - 44 = 4294967252,
// and the long long -44 as 64-bit, giving 2^64 - 44. %x follows the same width of the argument.
TEST(Format, Integers) {
    CheckFormats({
        {u"%d", {123}, u"123"},
        {u"%d", {-44}, u"-44"},
        {u"%5.4d", {-44}, u"-0044"},
        {u"%6.4d", {-44}, u" -0044"},
        {u"%.3d", {1234}, u"1234"},
        {u"%-6d|", {42}, u"42    |"},
        {u"%3d", {12345}, u"12345"},
        {u"%D", {7}, u"7"},
        {u"%d", {std::numeric_limits<long long>::min()}, u"-9223372036854775808"},
        {u"%d", {std::numeric_limits<unsigned long long>::max()}, u"18446744073709551615"},
        {u"%u", {-44}, u"4294967252"},
        {u"%u", {-44LL}, u"18446744073709551572"},
        {u"%.5u", {42u}, u"00042"},
        {u"%x", {255}, u"FF"},
        {u"%.4x", {255}, u"00FF"},
        {u"%x", {-1}, u"FFFFFFFF"},
        {u"%x", {-1LL}, u"FFFFFFFFFFFFFFFF"},
        {u"%X", {0xABCu}, u"ABC"},
        {u"%d/%d", {3, 4}, u"3/4"},
    }, InvariantFormatSettings());
}

// %.2s truncates to two characters, whereas a width only pads. A null char16_t pointer formats
// like an empty string. %% emits one percent sign without using an argument, and arguments left
// unused are not an error.
TEST(Format, StringsCharactersAndPercent) {
    CheckFormats({
        {u"%s", {u"abc"}, u"abc"},
        {u"Re%s", {u"port"}, u"Report"},
        {u"%.2s", {u"abc"}, u"ab"},
        {u"%5s|", {u"ab"}, u"   ab|"},
        {u"%-5s|", {u"ab"}, u"ab   |"},
        {u"%s%s", {u'x', 'y'}, u"xy"},
        {u"[%s]", {u""}, u"[]"},
        {u"[%s]", {static_cast<const char16_t*>(nullptr)}, u"[]"},
        {u"100%%", {}, u"100%"},
        {u"%%%d%%", {5}, u"%5%"},
        {u"no specifiers", {1}, u"no specifiers"},
    }, InvariantFormatSettings());
}

// In fixed form, 1e17 still prints all of its digits, while 1e20 falls back to the general form
// 1E20. In %0.n a dot with no digits means zero decimals, so 999.5 rounds to 1000 and then gains a
// separator. %.1e of 9.96 rounds to one significant digit and carries into the exponent, giving
// 1E+001.
TEST(Format, Floats) {
    // With %g, 123456789012345 fits in 15 significant digits and stays plain, but 1e15 needs 16
    // and switches to exponent form. Values below 0.0001 also switch. %g pads the exponent to
    // three digits and omits its plus sign, which gives 1.2E008.
    CheckFormats({
        // f: decimals, default 2, half away from zero on the decimal digits
        {u"%f", {1234.5678}, u"1234.57"},
        {u"%.0f", {2.5}, u"3"},
        {u"%.0f", {-2.5}, u"-3"},
        {u"%.2f", {0.125}, u"0.13"},
        {u"%.2f", {2.675}, u"2.67"},  // stored as 2.67499999...
        {u"%.1f", {0.05}, u"0.1"},
        {u"%.2f", {-0.001}, u"-0.00"},
        {u"%.3f", {0.0}, u"0.000"},
        {u"%1.3f", {3.14159}, u"3.142"},
        {u"%5.3f", {1.5}, u"1.500"},
        {u"%8.3f", {-1.5}, u"  -1.500"},
        {u"%f", {0.5f}, u"0.50"},
        {u"%f", {1e17}, u"100000000000000000.00"},
        {u"%.2f", {1e20}, u"1E20"},
        // n: as f with thousands separators
        {u"%n", {1234567.891}, u"1,234,567.89"},
        {u"%.0n", {1234.0}, u"1,234"},
        {u"%.0n", {1234567.5}, u"1,234,568"},
        {u"%0.n", {999.5}, u"1,000"},
        {u"%2.0n", {5.0}, u" 5"},
        {u"%.1n", {-1234.56}, u"-1,234.6"},
        {u"%.2n", {0.5}, u"0.50"},
        {u"%n", {999.999}, u"1,000.00"},
        {u"%.2n %%", {12.5}, u"12.50 %"},
        // e: significant digits, default 15; signed exponent of 3+ digits
        {u"%e", {1234.5}, u"1.23450000000000E+003"},
        {u"%.3e", {-0.000123456}, u"-1.23E-004"},
        {u"%.1e", {9.96}, u"1E+001"},
        {u"%e", {0.0}, u"0.00000000000000E+000"},
        // g: significant digits, default 15; shortest form
        {u"%g", {1234.5}, u"1234.5"},
        {u"%g", {2.0}, u"2"},
        {u"%g", {0.1 + 0.2}, u"0.3"},
        {u"%4.2g", {3.14159}, u" 3.1"},
        {u"%.2g", {123456789.123456789}, u"1.2E008"},
        {u"%g", {123456789012345.0}, u"123456789012345"},
        {u"%g", {1e15}, u"1E015"},
        {u"%g", {0.0001}, u"0.0001"},
        {u"%g", {0.00001}, u"1E-005"},
        {u"%g", {-1.5e-10}, u"-1.5E-010"},
        // not finite
        {u"%f", {kNaN}, u"NAN"},
        {u"%g", {kInf}, u"INF"},
        {u"%n", {-kInf}, u"-INF"},
    }, InvariantFormatSettings());
}

// A * takes the width or precision from the next argument before the value is read, so %*.*f uses
// 8, then 2, then 3.14159. An index n: sets the position, and later plain specifiers continue from
// n+1, so %1:s %s prints b and then c. In %*:s the index itself comes from an argument, and 1
// selects b.
TEST(Format, WidthPrecisionAndIndexFromArguments) {
    CheckFormats({
        {u"%*d", {5, 42}, u"   42"},
        {u"%-*d|", {4, 7}, u"7   |"},
        {u"%.*f", {1, 2.25}, u"2.3"},
        {u"%*.*f", {8, 2, 3.14159}, u"    3.14"},
        {u"%1:s %0:s", {u"a", u"b"}, u"b a"},
        {u"%1:s %s", {u"a", u"b", u"c"}, u"b c"},
        {u"%0:s%0:s%s", {u"x", u"y"}, u"xxy"},
        {u"%*:s", {1, u"b"}, u"b"},
    }, InvariantFormatSettings());
}

// Format builds its argument array from a braced list. Owned strings, views, temporaries, size_t,
// long, unsigned char and float all convert implicitly. The float 1.25 rounds half away from zero
// to 1.3.
TEST(Format, ArgumentTypesConvertImplicitly) {
    const std::u16string owned = u"own";
    const std::u16string_view view = u"view";
    const size_t size = 3;
    const long count = -2;
    const unsigned char small = 200;
    EXPECT_EQ(Format(u"%s %s %s %d %d %d %.1f", {owned, view, std::u16string(u"tmp"), size, count, small, 1.25f}),
              u"own view tmp 3 -2 200 1.3");
}

// Each row must throw EConvertError. A type mismatch, an unknown letter such as q or p, a trailing
// %, a width with no letter and a non-integer * argument give the invalid message. Running out of
// arguments, an index past the end, or a * that uses up the only argument gives the missing
// message.
TEST(Format, Errors) {
    struct Case {
        const char16_t* fmt;
        std::vector<TVarRec> args;
        bool missing;  // "No argument" rather than "invalid or incompatible"
    };
    const Case cases[] = {
        {u"%d", {1.5}, false},
        {u"%f", {1}, false},
        {u"%g", {1LL}, false},
        {u"%n", {2u}, false},
        {u"%s", {1}, false},
        {u"%s", {1.0}, false},
        {u"%d", {u"x"}, false},
        {u"%x", {u'x'}, false},
        {u"%q", {1}, false},
        {u"%p", {1}, false},
        {u"abc%", {}, false},
        {u"%5", {1}, false},
        {u"%*d", {1.5, 2}, false},
        {u"%d", {}, true},
        {u"%d %d", {1}, true},
        {u"%2:d", {1, 2}, true},
        {u"%*d", {5}, true},
    };
    for (const auto& c : cases) {
        // The expected message embeds the pattern exactly as written.
        const std::u16string want = c.missing
            ? u"No argument for format '" + std::u16string(c.fmt) + u"'"
            : u"Format '" + std::u16string(c.fmt) + u"' invalid or incompatible with argument";
        try {
            FormatArgs(c.fmt, c.args.data(), c.args.size(), InvariantFormatSettings());
            // Reached only if FormatArgs returned normally.
            ADD_FAILURE() << U8(c.fmt) << " did not throw";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), want) << U8(c.fmt);
        }
    }
}

// Every float letter takes its decimal separator from the settings passed in, and n and m also
// insert ThousandSeparator between groups. m prefixes CurrencyString under the invariant currency
// pattern.
TEST(Format, SeparatorsAndCurrencyComeFromSettings) {
    TFormatSettings fs = InvariantFormatSettings();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.CurrencyString = u"$";
    CheckFormats({
        {u"%n", {1234.5}, u"1.234,50"},
        {u"%f", {1234.5}, u"1234,50"},
        {u"%e", {1.5}, u"1,50000000000000E+000"},
        {u"%g", {0.5}, u"0,5"},
        {u"%m", {1234.5}, u"$1.234,50"},
    }, fs);
    // A zero ThousandSeparator turns grouping off, so no character is inserted between groups.
    fs.ThousandSeparator = 0;
    EXPECT_EQ(Format(u"%n", {1234567.0}, fs), u"1234567,00");
}

// CurrencyFormat places the symbol for positive amounts and NegCurrFormat for negative ones; only
// some negative patterns are sampled. CurrencyDecimals is the default number of decimals for %m,
// and an explicit precision overrides it. With 0 decimals, 2.5 rounds away from zero to $3, and
// %.1m gives $2.5.
TEST(Format, CurrencyPatterns) {
    TFormatSettings fs = InvariantFormatSettings();
    fs.CurrencyString = u"$";
    const std::pair<uint8_t, const char16_t*> positive[] = {
        {0, u"$1,234.50"}, {1, u"1,234.50$"}, {2, u"$ 1,234.50"}, {3, u"1,234.50 $"}};
    for (const auto& [pattern, want] : positive) {
        fs.CurrencyFormat = pattern;
        EXPECT_EQ(Format(u"%m", {1234.5}, fs), want) << int(pattern);
    }
    const std::pair<uint8_t, const char16_t*> negative[] = {
        {0, u"($1.50)"}, {1, u"-$1.50"}, {3, u"$1.50-"}, {5, u"-1.50$"}, {8, u"-1.50 $"}, {15, u"(1.50 $)"}};
    for (const auto& [pattern, want] : negative) {
        fs.NegCurrFormat = pattern;
        EXPECT_EQ(Format(u"%m", {-1.5}, fs), want) << int(pattern);
    }
    fs.CurrencyFormat = 0;
    fs.CurrencyDecimals = 0;
    EXPECT_EQ(Format(u"%m", {2.5}, fs), u"$3");
    EXPECT_EQ(Format(u"%.1m", {2.5}, fs), u"$2.5");
}

// The overloads without a settings argument read the mutable process default. Changing its
// DecimalSeparator therefore affects Format, FloatToStr, FloatToStrF, FormatFloat and StrToFloat
// alike. The first check records the default negative currency form, -$5.00.
TEST(Format, OverloadsWithoutSettingsUseProcessDefault) {
    SettingsGuard guard;
    EXPECT_EQ(Format(u"%m", {-5.0}), u"-$5.00");
    FormatSettings().DecimalSeparator = u',';
    EXPECT_EQ(Format(u"%.1f", {1.5}), u"1,5");
    EXPECT_EQ(FloatToStr(1.5), u"1,5");
    EXPECT_EQ(FloatToStrF(1.5, ffFixed, 15, 2), u"1,50");
    EXPECT_EQ(FormatFloat(u"0.0", 1.5), u"1,5");
    EXPECT_EQ(StrToFloat(u"2,5"), 2.5);
}

// 1/3 stops at fifteen threes and 2/3 rounds its last digit up to 7. Negative zero prints as 0.
// Unlike %g, FloatToStr writes the exponent without zero padding or a plus sign, as in 1E15 and
// 1E-5. The smallest subnormal prints its exact value rounded to 15 digits.
TEST(FloatToStr, GeneralFormatWith15Digits) {
    const std::pair<double, const char16_t*> cases[] = {
        {0.0, u"0"},
        {-0.0, u"0"},
        {1.5, u"1.5"},
        {-2.0, u"-2"},
        {100.0, u"100"},
        {0.1 + 0.2, u"0.3"},
        {1.0 / 3, u"0.333333333333333"},
        {2.0 / 3, u"0.666666666666667"},
        {123456789012345.0, u"123456789012345"},
        {1e15, u"1E15"},
        {1234567890123456.0, u"1.23456789012346E15"},
        {0.0001, u"0.0001"},
        {0.00001, u"1E-5"},
        {1.5e-7, u"1.5E-7"},
        {-1.25e-300, u"-1.25E-300"},
        {5e-324, u"4.94065645841247E-324"},
        {std::numeric_limits<double>::max(), u"1.79769313486232E308"},
        {kNaN, u"NAN"},
        {kInf, u"INF"},
        {-kInf, u"-INF"},
    };
    const TFormatSettings fs = InvariantFormatSettings();
    for (const auto& [value, want] : cases) EXPECT_EQ(FloatToStr(value, fs), want) << value;
}

// Precision is the number of significant digits. Digits is the number of decimals for fixed,
// number and currency, and the minimum exponent width for exponent and general. So ffExponent with
// 4 and 2 gives 1.235E+03, and with 0 it gives E+3. ffGeneral with precision 3 cannot show
// 1234.567 plainly and uses 1.23E3. The currency row uses the invariant settings' currency string.
TEST(FloatToStrF, EachFormat) {
    struct Case {
        double value;
        TFloatFormat format;
        int precision, digits;
        const char16_t* want;
    };
    const Case cases[] = {
        {1234.567, ffFixed, 15, 2, u"1234.57"},
        {0.5, ffFixed, 15, 0, u"1"},
        {-0.004, ffFixed, 15, 2, u"-0.00"},
        {1e16, ffFixed, 15, 2, u"1E16"},  // more integer digits than the precision
        {1234.567, ffNumber, 15, 1, u"1,234.6"},
        {1234.5, ffNumber, 15, 0, u"1,235"},
        {-999.5, ffNumber, 15, 0, u"-1,000"},
        {1234.567, ffExponent, 4, 2, u"1.235E+03"},
        {1234.567, ffExponent, 4, 0, u"1.235E+3"},
        {-0.000123, ffExponent, 3, 4, u"-1.23E-0004"},
        {1234.567, ffGeneral, 3, 0, u"1.23E3"},
        {1234.567, ffGeneral, 4, 2, u"1235"},
        {0.000123, ffGeneral, 15, 2, u"0.000123"},
        {0.0000123, ffGeneral, 15, 2, u"1.23E-05"},
        {1.5, ffCurrency, 15, 2, u"\u00a41.50"},
    };
    const TFormatSettings fs = InvariantFormatSettings();
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, fs), c.want)
            << c.value << " format " << int(c.format) << " " << c.precision << "," << c.digits;
}

// Each picture is applied to the four values in values[] order. An empty picture falls back to the
// general form. A # placeholder prints nothing for a zero digit, so #.## turns 0 into an empty
// string and 0.5 into .5. A second section formats negatives without adding a minus sign, an empty
// second section leaves negatives to the first, and a third section replaces zero. E+ always signs
// the exponent, while E- signs only negative exponents.
TEST(FormatFloat, PicturesOnTypicalValues) {
    // Columns: 1234, -1234, 0.5, 0.
    struct Case {
        const char16_t* picture;
        const char16_t* want[4];
    };
    const Case cases[] = {
        {u"", {u"1234", u"-1234", u"0.5", u"0"}},
        {u"0", {u"1234", u"-1234", u"1", u"0"}},
        {u"0.00", {u"1234.00", u"-1234.00", u"0.50", u"0.00"}},
        {u"#.##", {u"1234", u"-1234", u".5", u""}},
        {u"#,##0.00", {u"1,234.00", u"-1,234.00", u"0.50", u"0.00"}},
        {u"#,##0.00;(#,##0.00)", {u"1,234.00", u"(1,234.00)", u"0.50", u"0.00"}},
        {u"#,##0.00;;Zero", {u"1,234.00", u"-1,234.00", u"0.50", u"Zero"}},
        {u"0.000E+00", {u"1.234E+03", u"-1.234E+03", u"5.000E-01", u"0.000E+00"}},
        {u"#.###E-0", {u"1.234E3", u"-1.234E3", u"5E-1", u"0E0"}},
    };
    // Indexed in step with each row's want columns.
    const double values[4] = {1234, -1234, 0.5, 0};
    const TFormatSettings fs = InvariantFormatSettings();
    for (const auto& c : cases)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(FormatFloat(c.picture, values[i], fs), c.want[i]) << U8(c.picture) << " " << values[i];
}

// Quoted text in single or double quotes is copied literally, so a quoted # is not a placeholder.
// Unquoted letters, spaces and punctuation such as the parentheses and hyphen of the phone picture
// also pass through. Extra integer placeholders before E shift the mantissa, so 00.0E+0 shows 1234
// as 12.3E+2. The count of zeros after E sets the exponent width, as in E+0004.
TEST(FormatFloat, RoundingLiteralsAndSections) {
    const std::tuple<const char16_t*, double, const char16_t*> cases[] = {
        {u"#,##0.00", 1234.567, u"1,234.57"},
        {u"0", 2.5, u"3"},
        {u"0", -2.5, u"-3"},
        {u"#,##0", 1234567.5, u"1,234,568"},
        {u"#,##0", -999.5, u"-1,000"},
        {u"0.0", -0.04, u"-0.0"},          // rounds to zero, keeps the sign
        {u"0.0;(0.0)", -0.04, u"(0.0)"},   // ... and the negative section
        {u"00000", 42, u"00042"},
        {u"0.00#", 1.5, u"1.50"},
        {u"0.00#", 1.2346, u"1.235"},
        {u"0.###", 1.5, u"1.5"},
        {u".00", 12.5, u"12.50"},
        {u"'Total: '0", 5, u"Total: 5"},
        {u"\"#\"0", 5, u"#5"},
        {u"0 EUR", 5, u"5 EUR"},
        {u"(###) ###-####", 5551234567.0, u"(555) 123-4567"},
        {u"0;-0;'nil'", 0, u"nil"},
        {u"0;'minus '0", -3, u"minus 3"},
        {u"0.0E+0000", 12345, u"1.2E+0004"},
        {u"0.00E+00", 0.000123, u"1.23E-04"},
        {u"00.0E+0", 1234, u"12.3E+2"},
        {u"#,##0.00", 1e20, u"1E20"},
        {u"0.00", kNaN, u"NAN"},
        {u"0.00", -kInf, u"-INF"},
    };
    const TFormatSettings fs = InvariantFormatSettings();
    for (const auto& [picture, value, want] : cases)
        EXPECT_EQ(FormatFloat(picture, value, fs), want) << U8(picture) << " " << value;

    // The thousand separator is copied as given, even when it is a space.
    TFormatSettings european = fs;
    european.DecimalSeparator = u',';
    european.ThousandSeparator = u' ';
    EXPECT_EQ(FormatFloat(u"#,##0.00", 1234567.891, european), u"1 234 567,89");
}

// Includes the int64_t minimum, whose magnitude has no positive int64_t counterpart.
TEST(IntToStr, SignedRange) {
    EXPECT_EQ(IntToStr(0), u"0");
    EXPECT_EQ(IntToStr(-5), u"-5");
    EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), u"-9223372036854775808");
    EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::max()), u"9223372036854775807");
}

// The digit count is a minimum width and never truncates. A negative input prints as its 64-bit
// two's-complement pattern, so -1 gives sixteen Fs even when the requested width is 2.
TEST(IntToHex, PadsAndShowsTwosComplement) {
    EXPECT_EQ(IntToHex(255, 4), u"00FF");
    EXPECT_EQ(IntToHex(255, 0), u"FF");
    EXPECT_EQ(IntToHex(0, 0), u"0");
    EXPECT_EQ(IntToHex(0xABCDEF, 2), u"ABCDEF");
    EXPECT_EQ(IntToHex(-1, 2), u"FFFFFFFFFFFFFFFF");
}

// Accepted forms are an optional sign, leading zeros or spaces, and hexadecimal after $, 0x or 0X.
// Hex text is read as an unsigned 32-bit pattern, so $FFFFFFFF is -1 and $80000000 is the int32
// minimum; a sign may come before the $. Each text goes through both TryStrToInt and StrToInt.
TEST(StrToInt, AcceptedForms) {
    const std::pair<const char16_t*, int32_t> cases[] = {
        {u"0", 0},
        {u"123", 123},
        {u"-123", -123},
        {u"+7", 7},
        {u"007", 7},
        {u"  42", 42},
        {u"$1F", 31},
        {u"0x1f", 31},
        {u"0XFF", 255},
        {u"-$10", -16},
        {u"$FFFFFFFF", -1},
        {u"$80000000", std::numeric_limits<int32_t>::min()},
        {u"2147483647", 2147483647},
        {u"-2147483648", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& [text, want] : cases) {
        int32_t v = 0;
        EXPECT_TRUE(TryStrToInt(text, v)) << U8(text);
        EXPECT_EQ(v, want) << U8(text);
        EXPECT_EQ(StrToInt(text), want) << U8(text);
    }
}

// Trailing spaces, a leading tab, inner spaces, a fraction or exponent, a lone prefix or sign, and
// values outside int32 (decimal, or hex beyond eight digits) are all refused. StrToIntDef returns
// the fallback for each. StrToInt throws with the text quoted in its message.
TEST(StrToInt, RejectedForms) {
    const char16_t* cases[] = {u"",   u" ",  u"42 ", u"1.5", u"abc", u"2147483648", u"-2147483649", u"$",
                               u"0x", u"+",  u"-",   u"1e3", u"4 2", u"\t5",        u"$G",          u"$100000000"};
    for (const char16_t* text : cases) {
        int32_t v;
        EXPECT_FALSE(TryStrToInt(text, v)) << U8(text);
        EXPECT_EQ(StrToIntDef(text, -99), -99) << U8(text);
    }
    try {
        StrToInt(u"abc");
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'abc' is not a valid integer value");
    }
    EXPECT_EQ(StrToIntDef(u"5", -99), 5);
}

// The same rules at 64 bits: both decimal limits parse exactly, sixteen hex Fs give -1, and one
// past either limit or a seventeen-digit hex value fails.
TEST(StrToInt64, FullRange) {
    const std::pair<const char16_t*, int64_t> ok[] = {
        {u"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {u"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {u"$FFFFFFFFFFFFFFFF", -1},
        {u"2147483648", 2147483648LL},
    };
    for (const auto& [text, want] : ok) EXPECT_EQ(StrToInt64(text), want) << U8(text);
    for (const char16_t* text : {u"9223372036854775808", u"-9223372036854775809", u"$10000000000000000", u"x"}) {
        int64_t v;
        EXPECT_FALSE(TryStrToInt64(text, v)) << U8(text);
        EXPECT_EQ(StrToInt64Def(text, 7), 7) << U8(text);
    }
    EXPECT_THROW(StrToInt64(u"1.0"), EConvertError);
}

// Leading and trailing spaces, an optional sign, a dot with no digits on one side, and exponents
// are accepted. A very long digit string rounds to the nearest double, and an exponent that
// underflows gives 0 rather than failing.
TEST(StrToFloat, AcceptedForms) {
    const std::pair<const char16_t*, double> cases[] = {
        {u"1.5", 1.5},
        {u"-1.5", -1.5},
        {u" 2.5 ", 2.5},
        {u"+3", 3},
        {u"1e3", 1000},
        {u"1.5E-2", 0.015},
        {u".5", 0.5},
        {u"-.5", -0.5},
        {u"5.", 5},
        {u"0.1", 0.1},
        {u"00012.5000", 12.5},
        {u"123456789012345678901234567890", 1.2345678901234568e29},
        {u"1e-400", 0},
        {u"0.0001e-400", 0},
    };
    const TFormatSettings fs = InvariantFormatSettings();
    for (const auto& [text, want] : cases) {
        // Starts at -1 so that a successful call has to write the wanted value for the check to
        // pass.
        double v = -1;
        EXPECT_TRUE(TryStrToFloat(text, v, fs)) << U8(text);
        EXPECT_EQ(v, want) << U8(text);
    }
}

// Overflow such as 1e400 is refused even though underflow is accepted. The INF and NAN text that
// FloatToStr produces is not parsed back. A comma is refused while the settings use a dot, and so
// are grouping spaces and hex.
TEST(StrToFloat, RejectedForms) {
    const char16_t* cases[] = {u"",    u" ",   u"1,5", u"1.2.3", u"e5",  u"1e",   u"1e+", u"abc", u"1e400",
                               u"1 000", u".", u"-",   u"0x10",  u"INF", u"NAN",  u"1.5x"};
    const TFormatSettings fs = InvariantFormatSettings();
    for (const char16_t* text : cases) {
        double v;
        EXPECT_FALSE(TryStrToFloat(text, v, fs)) << U8(text);
        EXPECT_EQ(StrToFloatDef(text, -9.5, fs), -9.5) << U8(text);
    }
    try {
        StrToFloat(u"abc", fs);
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'abc' is not a valid floating point value");
    }
}

// Only the configured separator counts: once a comma is set, a dot is refused.
TEST(StrToFloat, DecimalSeparatorFromSettings) {
    TFormatSettings fs = InvariantFormatSettings();
    fs.DecimalSeparator = u',';
    EXPECT_EQ(StrToFloat(u"1,5", fs), 1.5);
    EXPECT_THROW(StrToFloat(u"1.5", fs), EConvertError);
}

// The invariant short date is month first, while the process default is day first. The name arrays
// start at index 0 with January and Sunday.
TEST(Settings, InvariantAndProcessDefault) {
    const TFormatSettings inv = InvariantFormatSettings();
    EXPECT_EQ(inv.ShortDateFormat, u"MM/dd/yyyy");
    EXPECT_EQ(inv.LongMonthNames[0], u"January");
    EXPECT_EQ(inv.ShortDayNames[0], u"Sun");
    EXPECT_EQ(FormatSettings().ShortDateFormat, u"dd/mm/yyyy");
    EXPECT_EQ(FormatSettings().LongDateFormat, u"dd mmmm yyyy");
}

namespace cv {
namespace {

// LocaleFormatSettings takes a numeric locale identifier and takes only the separators from it. An
// identifier of 0 or one it does not know yields the default separators. For every case, the short
// date format equals the process default.
TEST(FormatLocale, SeparatorsOfALocale) {
    struct Case {
        uint32_t lcid;
        char16_t decimal, thousands;
    };
    const Case cases[] = {
        {0x0409, u'.', u','},    // English (United States)
        {0x0407, u',', u'.'},    // German
        {0, u'.', u','},         // none: the defaults
        {0x7FFF, u'.', u','},    // unknown: the defaults
    };
    for (const Case& c : cases) {
        const TFormatSettings fs = LocaleFormatSettings(c.lcid);
        EXPECT_EQ(fs.DecimalSeparator, c.decimal) << std::hex << c.lcid;
        EXPECT_EQ(fs.ThousandSeparator, c.thousands) << std::hex << c.lcid;
        EXPECT_EQ(fs.ShortDateFormat, FormatSettings().ShortDateFormat);
    }
}

}  // namespace
}  // namespace cv
