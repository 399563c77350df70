/*
 * Turns numbers into text and back under a TFormatSettings: Format's %-specifiers, FormatFloat
 * pictures, FloatToStr/FloatToStrF, IntToStr/IntToHex and the StrToInt and StrToFloat families.
 * Every float output starts in ToDecimal, which rounds a double to a decimal digit string with an
 * exponent; GeneralText, ExponentText, FloatToText and FormatSection only lay those digits out.
 * Format runs a Formatter that reads each specifier, takes the matching argument and dispatches to
 * UnsignedText or FloatToText. Parsing goes through ParseInteger and ParseFloat, which the Try,
 * throwing and Def variants wrap. Overloads without settings read the shared FormatSettings(),
 * which LocaleFormatSettings also copies from.
 */
#include "platform/vcl/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include "platform/vcl/SysUtils.h"
#include "platform/win/Locale.h"

namespace cv {

namespace {

// Eighteen significant digits, so to_chars is asked for 17 digits after the point in scientific
// form. It is also the cap on precision and decimals in FloatToText, and the widest integer part
// FormatSection lays out before falling back to general text.
constexpr int kMaxDigits = 18;       // significant digits a double is read to
// Precision used for general text by FloatToStr, by an empty FormatFloat picture and by the
// fallbacks.
constexpr int kGeneralPrecision = 15;
// A larger width, precision or '*' argument in Format throws the invalid-format error rather than
// padding to an unbounded width.
constexpr int kMaxFormatNumber = 1'000'000;  // largest width/precision/index Format accepts

// Widens each byte to one UTF-16 unit, so it only suits ASCII text such as the digit strings built
// here.
std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Format lowers the type letter with this, so "%D" and "%d" are the same specifier.
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// ---------------------------------------------------------------------------
// Decimal digits of a double

// |value| = 0.digits x 10^exponent; no trailing zeros; empty digits is zero.
struct Decimal {
    bool negative = false;
    // Power of ten for a point placed before the first digit: 123.4 is digits "1234" with exponent
    // 3, and 0.005 is digits "5" with exponent -2.
    int exponent = 0;
    std::string digits;
};

// Rounds half away from zero to at most `precision` significant digits and at
// most `decimals` digits after the point, starting from the value's
// correctly rounded 18 significant digits.
Decimal ToDecimal(double value, int precision, int decimals) {
    // The result starts as zero (no digits, exponent 0, not negative); a zero input, -0.0
    // included, returns it unchanged.
    Decimal r;
    if (value == 0) return r;
    r.negative = value < 0;
    char buf[48];
    // Scientific form with 17 digits after the point gives 18 correctly rounded significant
    // digits, e.g. 123.456 → "1.23456000000000000e+02". The exponent always carries a sign, which
    // the parsing below skips at e+1.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                             kMaxDigits - 1);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e = text.find('e');
    std::string d;
    // Collects the 18 mantissa digits, dropping the point.
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.push_back(text[i]);
    int exp10 = 0;
    std::from_chars(text.data() + e + 2, text.data() + text.size(), exp10);
    if (text[e + 1] == '-') exp10 = -exp10;
    // Scientific d.ddd×10^e equals 0.dddd×10^(e+1), which is Decimal's form.
    r.exponent = exp10 + 1;

    // Keeps at most `precision` significant digits, and no digits beyond `decimals` places after
    // the point. E.g. 123.456 with precision 18 and decimals 2 has exponent 3, so keep is 5 and
    // rounding gives "12346", that is 123.46.
    const long keep = std::min<long>(precision, static_cast<long>(r.exponent) + decimals);
    // The first kept digit would lie past the last allowed decimal place, so the value is zero.
    // E.g. 0.004 with one decimal has exponent -2 and keep -1.
    if (keep < 0) {
        r.exponent = 0;
        return r;
    }
    if (static_cast<size_t>(keep) < d.size()) {
        // Rounding looks only at the first dropped digit. With keep 0 that is the leading digit,
        // so 0.06 with one decimal (exponent -1) becomes "1" at exponent 0, that is 0.1.
        const bool up = d[static_cast<size_t>(keep)] >= '5';
        d.resize(static_cast<size_t>(keep));
        if (up) {
            // The carry turns trailing nines into zeros. When every digit was a nine, the number
            // gains a digit and its exponent rises by one: 0.999 rounded to two decimals becomes
            // 1.
            size_t i = d.size();
            while (i > 0 && d[i - 1] == '9') d[--i] = '0';
            if (i == 0) {
                d.insert(d.begin(), '1');
                ++r.exponent;
            } else {
                ++d[i - 1];
            }
        }
    }
    while (!d.empty() && d.back() == '0') d.pop_back();
    // No digits left means zero, and resetting the exponent gives zero a single form.
    if (d.empty()) r.exponent = 0;
    r.digits = std::move(d);
    return r;
}

// Integer digits of a Decimal (at least "0").
std::string IntegerDigits(const Decimal& d) {
    // Zero, or a value below 1 (exponent 0 or less), has no integer digits.
    if (d.exponent <= 0 || d.digits.empty()) return "0";
    std::string s = d.digits.substr(0, std::min<size_t>(d.digits.size(), static_cast<size_t>(d.exponent)));
    // Pads with zeros when the digits end before the point: digits "12" with exponent 4 give
    // "1200".
    s.append(static_cast<size_t>(d.exponent) - s.size(), '0');
    return s;
}

// The digits after the point, without trailing zeros.
std::string FractionDigits(const Decimal& d) {
    std::string s;
    if (!d.digits.empty()) {
        // For a value below 0.1, zeros fill the places before the first digit: digits "5" with
        // exponent -2 give "005".
        if (d.exponent < 0) {
            s.assign(static_cast<size_t>(-d.exponent), '0');
            s += d.digits;
        } else if (static_cast<size_t>(d.exponent) < d.digits.size()) {
            // Otherwise the fraction is the digits past the first `exponent` ones: "123456" at
            // exponent 3 gives "456". It is empty when every digit lies before the point.
            s = d.digits.substr(static_cast<size_t>(d.exponent));
        }
    }
    return s;
}

// Adds a separator after each digit that still has a multiple of three digits to follow: "1234567"
// becomes 1,234,567. A separator of 0 turns grouping off.
void AppendGrouped(std::u16string& out, const std::string& digits, char16_t separator) {
    for (size_t i = 0; i < digits.size(); ++i) {
        out.push_back(static_cast<char16_t>(digits[i]));
        const size_t left = digits.size() - 1 - i;
        if (separator != 0 && left > 0 && left % 3 == 0) out.push_back(separator);
    }
}

// Pads the exponent's magnitude with leading zeros to minDigits: -5 with minDigits 3 gives "-005".
// A positive exponent gets '+' only when forcePlus is set.
void AppendExponent(std::u16string& out, int exponent, bool forcePlus, int minDigits) {
    if (exponent < 0) out.push_back(u'-');
    else if (forcePlus) out.push_back(u'+');
    std::string e = std::to_string(std::abs(exponent));
    if (static_cast<int>(e.size()) < minDigits) e.insert(0, static_cast<size_t>(minDigits) - e.size(), '0');
    out += Ascii(e);
}

// Callers only pass values that are not finite, so any value that is not NaN is an infinity, and
// its sign picks the text.
std::u16string SpecialText(double value) {
    if (std::isnan(value)) return u"NAN";
    return value > 0 ? u"INF" : u"-INF";
}

// Uses plain notation while the exponent is in -3..precision, that is from 0.0001 up to
// `precision` integer digits. Otherwise it writes one digit, the rest after the separator, then
// "E" and the exponent. E.g. 1.5e20 at precision 15 has digits "15" and exponent 21, giving
// "1.5E20" with expDigits 0.
std::u16string GeneralText(double value, int precision, int expDigits, const TFormatSettings& fs) {
    const Decimal d = ToDecimal(value, precision, 9999);
    // Only an exact zero has no digits here, since decimals of 9999 never cut the value off.
    if (d.digits.empty()) return u"0";
    std::u16string out;
    if (d.negative) out.push_back(u'-');
    if (d.exponent >= -3 && d.exponent <= precision) {
        out += Ascii(IntegerDigits(d));
        const std::string frac = FractionDigits(d);
        if (!frac.empty()) {
            out.push_back(fs.DecimalSeparator);
            out += Ascii(frac);
        }
    } else {
        out.push_back(static_cast<char16_t>(d.digits[0]));
        if (d.digits.size() > 1) {
            out.push_back(fs.DecimalSeparator);
            out += Ascii(std::string_view(d.digits).substr(1));
        }
        out.push_back(u'E');
        // The mantissa has its point after one digit, so the printed exponent is one less than
        // Decimal's.
        AppendExponent(out, d.exponent - 1, false, expDigits);
    }
    return out;
}

// Always writes exactly `precision` mantissa digits, zero-padded, and a signed exponent. E.g.
// 1234.5 at precision 4 with expDigits 3 rounds to "1235" and prints "1.235E+003"; zero prints all
// zeros with exponent +0.
std::u16string ExponentText(double value, int precision, int expDigits, const TFormatSettings& fs) {
    const Decimal d = ToDecimal(value, precision, 9999);
    std::string m = d.digits;
    // FloatToText clamps precision to at least 1, so m[0] below exists.
    m.resize(static_cast<size_t>(precision), '0');
    std::u16string out;
    if (d.negative) out.push_back(u'-');
    out.push_back(static_cast<char16_t>(m[0]));
    if (m.size() > 1) {
        out.push_back(fs.DecimalSeparator);
        out += Ascii(std::string_view(m).substr(1));
    }
    out.push_back(u'E');
    AppendExponent(out, d.digits.empty() ? 0 : d.exponent - 1, true, expDigits);
    return out;
}

// Fills the pattern that CurrencyFormat (positive) or NegCurrFormat (negative) selects, putting
// CurrencyString for S and the amount for N. An index outside the table uses the table's first
// pattern. E.g. NegCurrFormat 1 with "$" and "12.50" gives "-$12.50".
std::u16string CurrencyText(bool negative, const std::u16string& amount, const TFormatSettings& fs) {
    // S = currency string, N = amount
    static const char16_t* const kPositive[] = {u"SN", u"NS", u"S N", u"N S"};
    static const char16_t* const kNegative[] = {
        u"(SN)", u"-SN", u"S-N", u"SN-", u"(NS)", u"-NS", u"N-S", u"NS-",
        u"-N S", u"-S N", u"N S-", u"S N-", u"S -N", u"N- S", u"(S N)", u"(N S)"};
    const char16_t* pattern = negative ? kNegative[fs.NegCurrFormat < 16 ? fs.NegCurrFormat : 0]
                                       : kPositive[fs.CurrencyFormat < 4 ? fs.CurrencyFormat : 0];
    std::u16string out;
    for (const char16_t* p = pattern; *p; ++p) {
        if (*p == u'S') out += fs.CurrencyString;
        else if (*p == u'N') out += amount;
        else out.push_back(*p);
    }
    return out;
}

// Shared by FloatToStr, FloatToStrF and Format's float types. For general and exponent formats,
// `digits` is the least number of exponent digits (0..4). For fixed, number and currency it is the
// exact count of decimals (0..18), padded with zeros.
std::u16string FloatToText(double value, TFloatFormat format, int precision, int digits,
                           const TFormatSettings& fs) {
    if (!std::isfinite(value)) return SpecialText(value);
    // Raises 0 or a negative precision to 1, so ToDecimal always keeps at least one digit.
    precision = std::clamp(precision, 1, kMaxDigits);
    switch (format) {
        case ffGeneral:
            return GeneralText(value, precision, std::clamp(digits, 0, 4), fs);
        case ffExponent:
            return ExponentText(value, precision, std::clamp(digits, 0, 4), fs);
        case ffFixed:
        case ffNumber:
        case ffCurrency:
            break;
    }
    digits = std::clamp(digits, 0, kMaxDigits);
    // Both limits apply: with precision 18 and digits 2, 1234.567 rounds to "123457" at exponent
    // 4, which prints as 1234.57.
    const Decimal d = ToDecimal(value, precision, digits);
    // When the integer part needs more digits than precision allows, general text is used instead.
    // E.g. 1e20 as fixed with precision 18 has exponent 21 and prints "1E20".
    if (d.exponent > precision) return GeneralText(value, precision, 0, fs);
    std::u16string amount;
    // Only ffFixed leaves out thousand separators; number and currency formats group the integer
    // digits.
    const char16_t group = format == ffFixed ? char16_t(0) : fs.ThousandSeparator;
    AppendGrouped(amount, IntegerDigits(d), group);
    if (digits > 0) {
        amount.push_back(fs.DecimalSeparator);
        std::string frac = FractionDigits(d);
        // Pads the fraction to exactly `digits` places: 1.5 with 2 digits gives "1.50".
        frac.resize(static_cast<size_t>(digits), '0');
        amount += Ascii(frac);
    }
    // The currency pattern places the sign itself, so the amount carries none.
    if (format == ffCurrency) return CurrencyText(d.negative, amount, fs);
    return d.negative ? u"-" + amount : amount;
}

// ---------------------------------------------------------------------------
// FormatFloat

struct Picture {
    int intCount = 0;      // placeholders before the decimal point
    // For "#,##0" the '0' is at index 3 of the 4 integer placeholders; every integer place from it
    // onward is printed even when zero.
    int firstIntZero = -1; // index among them of the first '0'
    int fracCount = 0;     // placeholders after it
    // Counts fractional placeholders up to and including the last '0': "0.0#0#" gives 3, so three
    // decimals are always printed.
    int minFrac = 0;       // position of the last '0' after it
    // Any ',' before the exponent turns on grouping by threes, wherever it stands.
    bool thousands = false;
    // Set once an E+ or E- has been read. The digits are then laid out as mantissa and exponent,
    // without grouping.
    bool scientific = false;
};

// Calls visit(kind, pos, len) for each element of a section. Kinds: '0'/'#'
// placeholder, '.' first decimal point, ',' separator, 'E' exponent (len
// covers "E+00"), 'q' quoted text (pos/len are the inside), 'x' other
// character ('.' after the first is dropped).
template <class Visit>
void ScanSection(std::u16string_view s, Visit visit) {
    // After the exponent, any later '0', '#', '.', ',' and further E's are reported as plain text.
    bool sawPoint = false, sawExponent = false;
    size_t i = 0;
    while (i < s.size()) {
        const char16_t c = s[i];
        if (c == u'\'' || c == u'"') {
            // A quote with no closing partner runs to the end of the section.
            const size_t end = s.find(c, i + 1);
            const size_t stop = end == std::u16string_view::npos ? s.size() : end;
            visit(u'q', i + 1, stop - i - 1);
            i = end == std::u16string_view::npos ? s.size() : end + 1;
            continue;
        }
        if (!sawExponent && (c == u'0' || c == u'#')) {
            visit(c, i, 1);
        } else if (!sawExponent && c == u'.') {
            if (!sawPoint) visit(u'.', i, 1);
            sawPoint = true;
        } else if (!sawExponent && c == u',') {
            visit(u',', i, 1);
        } else if (!sawExponent && (c == u'E' || c == u'e') && i + 1 < s.size() &&
                   (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            // Counts up to four '0' after the sign as the exponent's minimum digits. "E+" alone
            // gives len 2 and minimum 0.
            size_t j = i + 2;
            while (j < s.size() && j - (i + 2) < 4 && s[j] == u'0') ++j;
            visit(u'E', i, j - i);
            sawExponent = true;
            i = j;
            continue;
        } else {
            visit(u'x', i, 1);
        }
        ++i;
    }
}

// Lays out one FormatFloat section in two passes over the same elements. The first pass measures
// the picture; the rounded digits are then produced; the second pass writes them into the
// placeholders. `minus` asks for a leading '-' on a negative value.
std::u16string FormatSection(std::u16string_view section, double value, bool minus,
                             const TFormatSettings& fs) {
    Picture pic;
    bool afterPoint = false;
    ScanSection(section, [&](char16_t kind, size_t, size_t) {
        if (kind == u'0' || kind == u'#') {
            if (afterPoint) {
                ++pic.fracCount;
                if (kind == u'0') pic.minFrac = pic.fracCount;
            } else {
                if (kind == u'0' && pic.firstIntZero < 0) pic.firstIntZero = pic.intCount;
                ++pic.intCount;
            }
        } else if (kind == u'.') {
            afterPoint = true;
        } else if (kind == u',') {
            pic.thousands = true;
        } else if (kind == u'E') {
            pic.scientific = true;
        }
    });
    // Counts the integer places that must be printed, from the first '0' to the last placeholder.
    // "#,##0" gives 1, so 0.4 prints "0" rather than nothing.
    const int minInt = pic.firstIntZero < 0 ? 0 : pic.intCount - pic.firstIntZero;

    std::string intDigits, fracDigits;
    int exponent = 0;
    bool negative = value < 0;
    if (pic.scientific) {
        // Keeps as many significant digits as there are placeholders: "0.00E+00" with 1234.5 keeps
        // "123" (precision 3).
        const int precision = std::clamp(pic.intCount + pic.fracCount, 1, kMaxDigits);
        const Decimal d = ToDecimal(value, precision, 9999);
        const size_t n = static_cast<size_t>(pic.intCount);
        if (d.digits.empty()) {
            // Zero prints at least one '0' before the point when the picture has integer
            // placeholders, with exponent 0.
            if (n > 0) intDigits.assign(static_cast<size_t>(std::max(minInt, 1)), '0');
        } else {
            // The first intCount digits go before the point and the rest after, and the exponent
            // makes up the difference. For 1234.5 with "0.00E+00" that is 4 − 1 = 3, giving
            // "1.23E+03".
            intDigits = d.digits.substr(0, std::min(n, d.digits.size()));
            intDigits.resize(n, '0');
            if (d.digits.size() > n) fracDigits = d.digits.substr(n);
            exponent = d.exponent - static_cast<int>(n);
        }
    } else {
        // Rounds to fracCount decimals with all 18 significant digits available.
        const Decimal d = ToDecimal(value, kMaxDigits, pic.fracCount);
        // More than 18 integer digits cannot be laid out, so general text with 15 digits is used
        // instead.
        if (d.exponent > kMaxDigits) return GeneralText(value, kGeneralPrecision, 0, fs);
        // Takes the sign from the rounded Decimal; in scientific form it comes from the value
        // itself.
        negative = d.negative;
        // Values below 1 get no integer digits, so "#.##" prints 0.5 as ".5", while minInt makes
        // "0.##" print "0.5".
        if (d.exponent > 0) intDigits = IntegerDigits(d);
        fracDigits = FractionDigits(d);
    }
    if (static_cast<int>(intDigits.size()) < minInt)
        intDigits.insert(0, static_cast<size_t>(minInt) - intDigits.size(), '0');
    // Pads the fraction with zeros up to the places that end at the last '0'.
    if (static_cast<int>(fracDigits.size()) < pic.minFrac) fracDigits.resize(static_cast<size_t>(pic.minFrac), '0');

    // Scientific output is never grouped.
    const char16_t group = (pic.thousands && !pic.scientific) ? fs.ThousandSeparator : char16_t(0);
    std::u16string out;
    // The sign goes before everything in the section, literal text included.
    if (minus && negative) out.push_back(u'-');
    const size_t len = intDigits.size();
    // Writes integer digit p, then a group separator when a multiple of three digits follows it,
    // as AppendGrouped does.
    auto putInt = [&](size_t p) {
        out.push_back(static_cast<char16_t>(intDigits[p]));
        const size_t left = len - 1 - p;
        if (group != 0 && left > 0 && left % 3 == 0) out.push_back(group);
    };
    int intSeen = 0, fracSeen = 0;
    bool pointSeen = false;
    ScanSection(section, [&](char16_t kind, size_t pos, size_t n) {
        switch (kind) {
            case u'0':
            case u'#':
                if (pointSeen) {
                    if (static_cast<size_t>(fracSeen) < fracDigits.size())
                        out.push_back(static_cast<char16_t>(fracDigits[static_cast<size_t>(fracSeen)]));
                    ++fracSeen;
                } else {
                    // Digits beyond the placeholders go in front of the first one.
                    const long at = static_cast<long>(len) - pic.intCount + intSeen;
                    // E.g. with "12345" and "#0", `at` is 3 at the first placeholder, so digits
                    // 0..2 go out first and then digit 3; the second placeholder writes digit 4.
                    // With fewer digits than placeholders, `at` is negative for the leading ones,
                    // and they write nothing.
                    if (intSeen == 0)
                        for (long p = 0; p < at; ++p) putInt(static_cast<size_t>(p));
                    if (at >= 0) putInt(static_cast<size_t>(at));
                    ++intSeen;
                }
                break;
            case u'.':
                // With no integer placeholders, all the integer digits are written at the point.
                if (pic.intCount == 0)
                    for (size_t p = 0; p < len; ++p) putInt(p);
                pointSeen = true;
                // The separator appears only when there are decimals to show, so "0.##" prints 2
                // as "2".
                if (!fracDigits.empty()) out.push_back(fs.DecimalSeparator);
                break;
            case u',':
                // putInt handles grouping, so the commas themselves print nothing.
                break;
            case u'E':
                // Keeps the letter's case as written. Only "E+" forces a '+', and n − 2 is the
                // count of zeros after the sign.
                out.push_back(section[pos]);
                AppendExponent(out, exponent, section[pos + 1] == u'+', static_cast<int>(n) - 2);
                break;
            case u'q':
                out.append(section.substr(pos, n));
                break;
            default:
                out.push_back(section[pos]);
                break;
        }
    });
    return out;
}

// ---------------------------------------------------------------------------
// Integers

std::u16string UnsignedText(uint64_t v, int base, int minDigits) {
    // 24 chars hold any uint64 in base 10 (at most 20 digits) or in base 16.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v, base);
    std::u16string out;
    const int n = static_cast<int>(res.ptr - buf);
    // Pads with leading zeros up to minDigits; the copy below uppercases hex letters, so 255 in
    // base 16 gives "FF".
    if (minDigits > n) out.assign(static_cast<size_t>(minDigits - n), u'0');
    for (const char* p = buf; p < res.ptr; ++p)
        out.push_back(static_cast<char16_t>(*p >= 'a' ? *p - 32 : *p));
    return out;
}

// Reads optional leading spaces, a sign, an optional '$' or 0x/0X hex prefix, then digits up to
// the end. Anything after the digits, trailing spaces included, fails. `wide` selects the 64-bit
// range, otherwise the 32-bit range.
bool ParseInteger(std::u16string_view s, bool wide, int64_t& value) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && s[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    bool hex = false;
    if (i < n && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // An empty or all-blank string fails, and so does a sign or prefix with no digits after it.
    if (i >= n) return false;
    const uint64_t base = hex ? 16 : 10;
    uint64_t limit;
    // Hex takes the full unsigned width, so "$FFFFFFFF" is accepted in 32-bit mode and reads as
    // -1. Decimal allows one more on the negative side, to reach -2147483648 or the 64-bit
    // minimum.
    if (hex) limit = wide ? std::numeric_limits<uint64_t>::max() : 0xFFFFFFFFu;
    else if (wide) limit = negative ? (uint64_t{1} << 63) : (uint64_t{1} << 63) - 1;
    else limit = negative ? (uint64_t{1} << 31) : (uint64_t{1} << 31) - 1;
    uint64_t v = 0;
    for (; i < n; ++i) {
        const char16_t c = s[i];
        uint64_t digit;
        if (IsDigit(c)) digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else return false;
        // Rejects a digit that would push v past limit. v*base+digit ≤ limit holds exactly when v
        // ≤ (limit−digit)/base, so the product never wraps.
        if (v > (limit - digit) / base) return false;
        v = v * base + digit;
    }
    // Negation wraps in unsigned arithmetic; for -2147483648 the cast below turns the negated 2^31
    // into that value.
    if (negative) v = 0 - v;
    // In 32-bit mode only the low 32 bits count, and they are sign-extended into the int64.
    value = wide ? static_cast<int64_t>(v) : static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

[[noreturn]] void ThrowNotInteger(std::u16string_view s) {
    throw EConvertError(u"'" + std::u16string(s) + u"' is not a valid integer value");
}

// Accepts blanks, a sign, digits with at most one decimalSeparator, an optional exponent with its
// own sign and at least one digit, then only blanks. The text is rebuilt with '.' for
// std::from_chars, which does not take a '+' sign, so a '+' is skipped and only '-' is copied.
bool ParseFloat(std::u16string_view s, char16_t decimalSeparator, double& value) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && s[i] == u' ') ++i;
    std::string text;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        if (s[i] == u'-') text.push_back('-');
        ++i;
    }
    // Integer digits from the first significant one, or zeros after the point
    // before it: the decimal magnitude, to tell overflow from underflow.
    int digits = 0, intDigits = 0, leadingZeros = 0;
    bool point = false, significant = false;
    for (; i < n; ++i) {
        const char16_t c = s[i];
        if (IsDigit(c)) {
            text.push_back(static_cast<char>(c));
            ++digits;
            if (c != u'0') significant = true;
            if (!point) {
                if (significant) ++intDigits;
            } else if (!significant) {
                ++leadingZeros;
            }
        } else if (c == decimalSeparator && !point) {
            text.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    // Text with no digit at all fails, such as "." or "-"; "5." and ".5" both read.
    if (digits == 0) return false;
    long exponent = 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        text.push_back('e');
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) {
            expNegative = s[i] == u'-';
            if (expNegative) text.push_back('-');
            ++i;
        }
        const size_t start = i;
        for (; i < n && IsDigit(s[i]); ++i) {
            text.push_back(static_cast<char>(s[i]));
            // The exponent stops growing once it passes a million, so a long run of digits cannot
            // overflow long; such an exponent is far outside the double range anyway.
            if (exponent < 1'000'000) exponent = exponent * 10 + (s[i] - u'0');
        }
        if (i == start) return false;
        if (expNegative) exponent = -exponent;
    }
    while (i < n && s[i] == u' ') ++i;
    // Any other character left over, a thousand separator for instance, fails the parse.
    if (i != n) return false;

    double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Either side of the double range: underflow reads as zero.
        long magnitude = (intDigits > 0 ? intDigits : -leadingZeros) + exponent;
        if (magnitude > 0) return false;
        // Underflow keeps the sign of the input as a signed zero.
        v = text[0] == '-' ? -0.0 : 0.0;
    } else if (res.ec != std::errc() || res.ptr != text.data() + text.size()) {
        return false;
    }
    value = v;
    return true;
}

// ---------------------------------------------------------------------------
// Format

class Formatter {
public:
    // Holds references to the format and the settings, so it must not outlive them. FormatArgs
    // builds one and calls Run once, and Run moves the result out.
    Formatter(const std::u16string& fmt, const TVarRec* args, size_t count, const TFormatSettings& fs)
        : fmt_(fmt), args_(args), count_(count), fs_(fs) {}

    // Copies the text up to each '%' and hands the rest to Specifier, which advances i_ past the
    // specifier.
    std::u16string Run() {
        const size_t n = fmt_.size();
        while (i_ < n) {
            const size_t pct = fmt_.find(u'%', i_);
            if (pct == std::u16string::npos) {
                out_.append(fmt_, i_, std::u16string::npos);
                break;
            }
            out_.append(fmt_, i_, pct - i_);
            i_ = pct + 1;
            Specifier();
        }
        return std::move(out_);
    }

private:
    [[noreturn]] void Invalid() const {
        throw EConvertError(u"Format '" + fmt_ + u"' invalid or incompatible with argument");
    }

    // Arguments are taken in order from arg_. Running past the last one throws rather than reading
    // beyond args.
    const TVarRec& NextArg() {
        if (arg_ >= count_) throw EConvertError(u"No argument for format '" + fmt_ + u"'");
        return args_[arg_++];
    }

    static bool IsInteger(const TVarRec& a) {
        return a.VType == TVarRec::vtInteger || a.VType == TVarRec::vtInt64 || a.VType == TVarRec::vtUInt64;
    }

    // The integer's bits as unsigned: 32 of them for vtInteger, 64 otherwise.
    static uint64_t Bits(const TVarRec& a) {
        if (a.VType == TVarRec::vtUInt64) return a.VUInt;
        if (a.VType == TVarRec::vtInteger) return static_cast<uint32_t>(a.VInt);
        return static_cast<uint64_t>(a.VInt);
    }

    // Digits or '*'; a negative '*' argument reads as -1 (not given).
    bool Number(long& value) {
        // A '*' takes the next argument, which must be an integer; a value above kMaxFormatNumber
        // is invalid.
        if (i_ < fmt_.size() && fmt_[i_] == u'*') {
            ++i_;
            const TVarRec& a = NextArg();
            if (!IsInteger(a)) Invalid();
            const bool negative = a.VType != TVarRec::vtUInt64 && a.VInt < 0;
            if (!negative && Bits(a) > static_cast<uint64_t>(kMaxFormatNumber)) Invalid();
            value = negative ? -1 : static_cast<long>(Bits(a));
            return true;
        }
        if (i_ >= fmt_.size() || !IsDigit(fmt_[i_])) return false;
        value = 0;
        while (i_ < fmt_.size() && IsDigit(fmt_[i_])) {
            value = value * 10 + (fmt_[i_++] - u'0');
            // Checked after each digit, so a long run of digits fails before long can overflow.
            if (value > kMaxFormatNumber) Invalid();
        }
        return true;
    }

    // The grammar is "%%", or [index ':'] ['-'] [width] ['.' precision] type, where index, width
    // and precision may each be '*'. E.g. "%1:-8.3f" takes argument 1 and left-justifies it in 8
    // columns with 3 decimals.
    void Specifier() {
        const size_t n = fmt_.size();
        if (i_ >= n) Invalid();
        if (fmt_[i_] == u'%') {
            out_.push_back(u'%');
            ++i_;
            return;
        }
        long num = 0;
        bool have = Number(num);
        // A number followed by ':' is an index. Later specifiers continue from the argument after
        // it, so "%1:s %s" uses arguments 1 and 2.
        if (have && i_ < n && fmt_[i_] == u':') {
            // A negative '*' index throws.
            if (num < 0) Invalid();
            arg_ = static_cast<size_t>(num);
            ++i_;
            have = false;
        }
        bool left = false;
        // A '-' may only follow an index or the '%', so the width is read again after it.
        if (!have) {
            if (i_ < n && fmt_[i_] == u'-') {
                left = true;
                ++i_;
            }
            have = Number(num);
        }
        const long width = have ? num : -1;
        long prec = -1;
        if (i_ < n && fmt_[i_] == u'.') {
            ++i_;
            // A '.' with no number after it means precision 0.
            if (!Number(prec)) prec = 0;
        }
        // A format that ends inside a specifier throws.
        if (i_ >= n) Invalid();
        const char16_t type = AsciiLower(fmt_[i_++]);
        const std::u16string text = Convert(type, NextArg(), static_cast<int>(prec));
        // Width only pads; longer text is never cut. A width of -1 from a negative '*' pads
        // nothing.
        const size_t pad = width > 0 && static_cast<size_t>(width) > text.size() ? static_cast<size_t>(width) - text.size() : 0;
        if (!left) out_.append(pad, u' ');
        out_ += text;
        if (left) out_.append(pad, u' ');
    }

    std::u16string Convert(char16_t type, const TVarRec& a, int prec) const {
        switch (type) {
            case u'd': {
                if (!IsInteger(a)) Invalid();
                // The magnitude comes from unsigned negation, so the most negative int64 prints.
                // Precision is the least digit count, with zeros after the '-': -5 with "%.3d"
                // gives "-005".
                const bool negative = a.VType != TVarRec::vtUInt64 && a.VInt < 0;
                const uint64_t magnitude = a.VType == TVarRec::vtUInt64 ? a.VUInt
                                           : negative ? 0 - static_cast<uint64_t>(a.VInt)
                                                      : static_cast<uint64_t>(a.VInt);
                std::u16string s = UnsignedText(magnitude, 10, prec);
                return negative ? u"-" + s : s;
            }
            case u'u':
            case u'x': {
                if (!IsInteger(a)) Invalid();
                // vtInteger uses its low 32 bits, so %x of -1 gives "FFFFFFFF"; vtInt64 uses all
                // 64.
                return UnsignedText(Bits(a), type == u'u' ? 10 : 16, prec);
            }
            case u's': {
                std::u16string s;
                if (a.VType == TVarRec::vtUnicodeString) s.assign(a.VString);
                else if (a.VType == TVarRec::vtWideChar) s.assign(1, a.VChar);
                else Invalid();
                // For strings, precision is the maximum length.
                if (prec >= 0 && s.size() > static_cast<size_t>(prec)) s.resize(static_cast<size_t>(prec));
                return s;
            }
            case u'e':
            case u'f':
            case u'g':
            case u'n':
            case u'm': {
                if (a.VType != TVarRec::vtExtended) Invalid();
                const double v = a.VExtended;
                switch (type) {
                    // Defaults without a precision: e and g use 15 significant digits with a
                    // three-digit exponent, f and n use 2 decimals, and m uses CurrencyDecimals.
                    case u'e': return FloatToText(v, ffExponent, prec < 0 ? 15 : prec, 3, fs_);
                    case u'f': return FloatToText(v, ffFixed, kMaxDigits, prec < 0 ? 2 : prec, fs_);
                    case u'g': return FloatToText(v, ffGeneral, prec < 0 ? 15 : prec, 3, fs_);
                    case u'n': return FloatToText(v, ffNumber, kMaxDigits, prec < 0 ? 2 : prec, fs_);
                    default:
                        return FloatToText(v, ffCurrency, kMaxDigits, prec < 0 ? fs_.CurrencyDecimals : prec, fs_);
                }
            }
            default:
                Invalid();
        }
    }

    const std::u16string& fmt_;
    const TVarRec* args_;
    size_t count_;
    const TFormatSettings& fs_;
    size_t i_ = 0;
    size_t arg_ = 0;
    std::u16string out_;
};

// Builds fixed settings that do not depend on the system: English names, '.' as decimal point,
// month-first dates and a two-digit-year window of 50.
TFormatSettings MakeInvariant() {
    TFormatSettings fs;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    fs.DateSeparator = u'/';
    fs.TimeSeparator = u':';
    fs.ListSeparator = u',';
    fs.CurrencyString = u"\u00a4";
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 1;
    fs.CurrencyDecimals = 2;
    fs.ShortDateFormat = u"MM/dd/yyyy";
    fs.LongDateFormat = u"dddd, dd MMMM yyyy";
    fs.ShortTimeFormat = u"hh:nn";
    fs.LongTimeFormat = u"hh:nn:ss";
    fs.TimeAMString = u"AM";
    fs.TimePMString = u"PM";
    static const char16_t* const kMonths[12] = {u"January", u"February", u"March",     u"April",
                                                u"May",     u"June",     u"July",      u"August",
                                                u"September", u"October", u"November", u"December"};
    static const char16_t* const kDays[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                             u"Thursday", u"Friday", u"Saturday"};
    for (int i = 0; i < 12; ++i) {
        fs.LongMonthNames[i] = kMonths[i];
        // Short names are the first three letters of the long ones; index 0 of the day names is
        // Sunday.
        fs.ShortMonthNames[i] = fs.LongMonthNames[i].substr(0, 3);
    }
    for (int i = 0; i < 7; ++i) {
        fs.LongDayNames[i] = kDays[i];
        fs.ShortDayNames[i] = fs.LongDayNames[i].substr(0, 3);
    }
    fs.TwoDigitYearCenturyWindow = 50;
    return fs;
}

}  // namespace

TFormatSettings InvariantFormatSettings() { return MakeInvariant(); }

// Process-wide defaults used by every overload without a TFormatSettings. They are built once on
// the first call; a static local is initialized once even with several threads. They are returned
// by reference, so a caller's change is seen by all later calls.
TFormatSettings& FormatSettings() {
    static TFormatSettings settings = [] {
        TFormatSettings fs = MakeInvariant();
        fs.CurrencyString = u"$";
        // Day-first dates. Specifiers are case-insensitive, so "mm" here is the month.
        fs.ShortDateFormat = u"dd/mm/yyyy";
        fs.LongDateFormat = u"dd mmmm yyyy";
        fs.ShortTimeFormat = u"hh:nn";
        fs.LongTimeFormat = u"hh:nn:ss";
        return fs;
    }();
    return settings;
}

// Starts from the current defaults and replaces only the decimal and thousand separators with
// ICU's for the locale; dates, names and currency stay as in FormatSettings. An lcid of 0, an
// empty locale name or an ICU failure returns the defaults unchanged.
TFormatSettings LocaleFormatSettings(uint32_t lcid) {
    TFormatSettings fs = FormatSettings();
    const std::string name = lcid == 0 ? std::string() : LocaleNameOfLCID(lcid);
    if (name.empty()) return fs;
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icu::Locale(name.c_str()), status);
    if (U_FAILURE(status)) return fs;
    const auto single_unit = [&](icu::DecimalFormatSymbols::ENumberFormatSymbol which, char16_t& into) {
        const icu::UnicodeString& sym = symbols.getConstSymbol(which);
        // A symbol longer than one UTF-16 unit cannot fit a char16_t separator, so the default is
        // kept.
        if (sym.length() == 1) into = sym.charAt(0);
    };
    single_unit(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, fs.DecimalSeparator);
    single_unit(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, fs.ThousandSeparator);
    return fs;
}

std::u16string Format(const std::u16string& fmt, std::initializer_list<TVarRec> args) {
    return FormatArgs(fmt, args.begin(), args.size(), FormatSettings());
}

std::u16string Format(const std::u16string& fmt, std::initializer_list<TVarRec> args,
                      const TFormatSettings& fs) {
    return FormatArgs(fmt, args.begin(), args.size(), fs);
}

// All Format overloads come here; count is the number of TVarRec entries at args.
std::u16string FormatArgs(const std::u16string& fmt, const TVarRec* args, size_t count,
                          const TFormatSettings& fs) {
    return Formatter(fmt, args, count, fs).Run();
}

std::u16string FormatFloat(const std::u16string& picture, double value) {
    return FormatFloat(picture, value, FormatSettings());
}

// Splits the picture into up to three ';'-separated sections outside quotes: positive, negative,
// zero. The negative section prints no '-' of its own; without one, the first section is used with
// a leading '-'. E.g. "0.00;(0.00);nil" prints -2 as "(2.00)" and 0 as "nil".
std::u16string FormatFloat(const std::u16string& picture, double value, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return SpecialText(value);
    if (picture.empty()) return GeneralText(value, kGeneralPrecision, 0, fs);
    std::vector<std::u16string_view> sections;
    {
        const std::u16string_view p(picture);
        size_t start = 0;
        char16_t quote = 0;
        // Stops after two sections; the rest of the picture, with any further ';', becomes the
        // last section.
        for (size_t i = 0; i < p.size() && sections.size() < 2; ++i) {
            if (quote) {
                if (p[i] == quote) quote = 0;
            } else if (p[i] == u'\'' || p[i] == u'"') {
                quote = p[i];
            } else if (p[i] == u';') {
                sections.push_back(p.substr(start, i - start));
                start = i + 1;
            }
        }
        std::u16string_view last = p.substr(start);
        if (sections.size() == 2) {
            // A third ';' ends the zero section.
            char16_t q = 0;
            for (size_t i = 0; i < last.size(); ++i) {
                if (q) {
                    if (last[i] == q) q = 0;
                } else if (last[i] == u'\'' || last[i] == u'"') {
                    q = last[i];
                } else if (last[i] == u';') {
                    last = last.substr(0, i);
                    break;
                }
            }
        }
        sections.push_back(last);
    }
    std::u16string_view section = sections[0];
    bool minus = false;
    // The zero section is chosen by the exact value, not the rounded one: 0.001 with "0;-0;zero"
    // prints "0" from the first section.
    if (value == 0) {
        if (sections.size() > 2 && !sections[2].empty()) section = sections[2];
    } else if (value < 0) {
        if (sections.size() > 1 && !sections[1].empty()) section = sections[1];
        else minus = true;
    }
    // An empty chosen section, as with the picture ";x" for a positive value, falls back to
    // general text.
    if (section.empty()) return GeneralText(value, kGeneralPrecision, 0, fs);
    return FormatSection(section, value, minus, fs);
}

std::u16string FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

std::u16string FloatToStr(double value, const TFormatSettings& fs) {
    // Uses 15 significant digits, in plain notation from 0.0001 up to 15 integer digits: 1.0/3
    // gives "0.333333333333333".
    return FloatToText(value, ffGeneral, kGeneralPrecision, 0, fs);
}

std::u16string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    return FloatToText(value, format, precision, digits, FormatSettings());
}

std::u16string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                           const TFormatSettings& fs) {
    return FloatToText(value, format, precision, digits, fs);
}

std::u16string IntToStr(int64_t value) {
    // Negating in unsigned form keeps the most negative int64 printable.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::u16string s = UnsignedText(magnitude, 10, 0);
    return value < 0 ? u"-" + s : s;
}

std::u16string IntToHex(int64_t value, int digits) {
    // A negative value shows its 64-bit two's complement, so -1 gives sixteen F's. digits is a
    // minimum width, capped at 64.
    return UnsignedText(static_cast<uint64_t>(value), 16, std::min(digits, 64));
}

bool TryStrToInt(std::u16string_view s, int32_t& value) {
    int64_t v;
    if (!ParseInteger(s, false, v)) return false;
    // ParseInteger in 32-bit mode already returns a value that fits int32.
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(std::u16string_view s) {
    int32_t v;
    // Throws EConvertError that quotes the text.
    if (!TryStrToInt(s, v)) ThrowNotInteger(s);
    return v;
}

int32_t StrToIntDef(std::u16string_view s, int32_t def) {
    int32_t v;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(std::u16string_view s, int64_t& value) { return ParseInteger(s, true, value); }

int64_t StrToInt64(std::u16string_view s) {
    int64_t v;
    if (!TryStrToInt64(s, v)) ThrowNotInteger(s);
    return v;
}

int64_t StrToInt64Def(std::u16string_view s, int64_t def) {
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

bool TryStrToFloat(const std::u16string& s, double& value, const TFormatSettings& fs) {
    // Only the settings' DecimalSeparator is recognised; a thousand separator makes the parse
    // fail.
    return ParseFloat(s, fs.DecimalSeparator, value);
}

bool TryStrToFloat(const std::u16string& s, double& value) {
    return TryStrToFloat(s, value, FormatSettings());
}

double StrToFloat(const std::u16string& s, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(s, v, fs)) throw EConvertError(u"'" + s + u"' is not a valid floating point value");
    return v;
}

double StrToFloat(const std::u16string& s) { return StrToFloat(s, FormatSettings()); }

double StrToFloatDef(const std::u16string& s, double def, const TFormatSettings& fs) {
    double v;
    return TryStrToFloat(s, v, fs) ? v : def;
}

double StrToFloatDef(const std::u16string& s, double def) { return StrToFloatDef(s, def, FormatSettings()); }

}  // namespace cv
