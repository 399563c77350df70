// Delphi-style number formatting and parsing: Format, FormatFloat, FloatToStrF,
// IntToStr/IntToHex and the StrTo* conversions, driven by TFormatSettings.
//
// Choices where Delphi's behaviour is loose or platform-dependent:
// - A double is first taken to its 18 significant digits (correctly rounded,
//   as Delphi's Extended-based conversion sees it) and then rounded half away
//   from zero to the requested digits: Format("%.2f", 0.125) = "0.13",
//   Format("%.0n", 1234567.5) = "1,234,568", but Format("%.2f", 2.675) = "2.67"
//   because 2.675 is stored as 2.67499999...
// - General format (ffGeneral, FloatToStr, %g) is fixed-point when the value's
//   integer digits fit the precision and the value is >= 0.0001 (what Delphi
//   does; its documentation says 0.00001). The scientific form is "d.dddE-x":
//   no '+', the exponent padded to `digits` (FloatToStr: 0 -> "1E-5";
//   Format %g: 3 -> "1E-005", "1.2E008").
// - Fixed formats (ffFixed, ffNumber, ffCurrency, FormatFloat) whose value has
//   more integer digits than the precision fall back to the general format.
// - A negative value that rounds to zero keeps its sign and, in FormatFloat, its
//   negative section: FormatFloat("0.0", -0.04) = "-0.0". Zero itself (also
//   -0.0) is unsigned.
// - NaN and infinities are "NAN", "INF" and "-INF" in every conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace cv {

struct TFormatSettings {
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = u',';  // 0: no grouping
    char16_t DateSeparator = u'/';
    char16_t TimeSeparator = u':';
    char16_t ListSeparator = u',';
    std::u16string CurrencyString;
    uint8_t CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    uint8_t NegCurrFormat = 1;   // Windows' 0..15 patterns; 1 is "-$1"
    uint8_t CurrencyDecimals = 2;
    std::u16string ShortDateFormat, LongDateFormat, ShortTimeFormat, LongTimeFormat;
    std::u16string TimeAMString, TimePMString;
    std::u16string ShortMonthNames[12], LongMonthNames[12];
    std::u16string ShortDayNames[7], LongDayNames[7];  // [0] is Sunday
    uint16_t TwoDigitYearCenturyWindow = 50;
};

// Fixed English settings: '.', ',', '/', ':', "MM/dd/yyyy", "hh:nn:ss".
TFormatSettings InvariantFormatSettings();
// The process default, used by the overloads without settings. English with
// "dd/mm/yyyy", "dd mmmm yyyy", "hh:nn", "hh:nn:ss" and currency "$".
TFormatSettings& FormatSettings();
// The process default's settings with the decimal and thousands separators
// of a locale (by its Windows locale identifier) as ICU gives them; a
// separator that is not one UTF-16 unit, and an unknown locale (0
// included), keep the default's.
TFormatSettings LocaleFormatSettings(uint32_t lcid);

// One Format argument. Strings are held by view: the argument must outlive
// the call, which a temporary in the argument list does.
struct TVarRec {
    enum Type : uint8_t { vtInteger, vtInt64, vtUInt64, vtExtended, vtWideChar, vtUnicodeString };

    Type VType;
    union {
        int64_t VInt;      // vtInteger (32-bit value), vtInt64
        uint64_t VUInt;    // vtUInt64
        double VExtended;  // vtExtended
        char16_t VChar;    // vtWideChar
    };
    std::u16string_view VString;  // vtUnicodeString

    TVarRec(int v) : VType(vtInteger), VInt(v) {}
    TVarRec(long v) : VType(vtInt64), VInt(v) {}
    TVarRec(long long v) : VType(vtInt64), VInt(v) {}
    TVarRec(unsigned int v) : VType(vtUInt64), VUInt(v) {}
    TVarRec(unsigned long v) : VType(vtUInt64), VUInt(v) {}
    TVarRec(unsigned long long v) : VType(vtUInt64), VUInt(v) {}
    TVarRec(double v) : VType(vtExtended), VExtended(v) {}
    TVarRec(float v) : VType(vtExtended), VExtended(v) {}
    TVarRec(char16_t c) : VType(vtWideChar), VChar(c) {}
    TVarRec(char c) : VType(vtWideChar), VChar(static_cast<unsigned char>(c)) {}
    TVarRec(const char16_t* s)
        : VType(vtUnicodeString), VInt(0), VString(s ? std::u16string_view(s) : std::u16string_view()) {}
    TVarRec(const std::u16string& s) : VType(vtUnicodeString), VInt(0), VString(s) {}
    TVarRec(std::u16string_view s) : VType(vtUnicodeString), VInt(0), VString(s) {}
    // No Format type takes a Boolean; stops bool (and stray pointers) from
    // turning silently into integers.
    TVarRec(bool) = delete;
};

// "%" [index ":"] ["-"] [width] ["." prec] type, with index, width and prec
// also "*" (taken from the next argument, which must be an integer).
//   d  integer; prec = minimum digits, zero-padded after the sign
//   u  unsigned (a negative int is taken as 32-bit, a 64-bit one as 64-bit)
//   x  upper-case hexadecimal, same width rule as u; prec = minimum digits
//   s  string or character; prec = maximum characters
//   f, n  fixed, n with thousands separators; prec = decimals (default 2)
//   e  "d.ddd...E+ddd"; prec = significant digits (default 15)
//   g  general; prec = significant digits (default 15)
//   m  currency; prec = decimals (default CurrencyDecimals)
//   %% a percent sign. The type letter is case-insensitive.
// A type that does not fit its argument, an unknown type or a malformed
// specifier raises EConvertError "Format '<fmt>' invalid or incompatible with
// argument"; a missing argument "No argument for format '<fmt>'".
std::u16string Format(const std::u16string& fmt, std::initializer_list<TVarRec> args);
std::u16string Format(const std::u16string& fmt, std::initializer_list<TVarRec> args,
                      const TFormatSettings& fs);
// The same over an argument array built at run time.
std::u16string FormatArgs(const std::u16string& fmt, const TVarRec* args, size_t count,
                          const TFormatSettings& fs);

enum TFloatFormat : uint8_t { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Pictures: 0 and # digit placeholders, '.' (the first one) the decimal point,
// ',' anywhere asks for thousands separators, E+ E- e+ e- followed by up to
// four 0s for scientific notation, '...' and "..." literal text, and up to
// three sections "positive;negative;zero". An empty picture gives FloatToStr.
std::u16string FormatFloat(const std::u16string& picture, double value);
std::u16string FormatFloat(const std::u16string& picture, double value, const TFormatSettings& fs);

// General format with 15 significant digits.
std::u16string FloatToStr(double value);
std::u16string FloatToStr(double value, const TFormatSettings& fs);
// precision: significant digits (1..18); digits: decimals for ffFixed,
// ffNumber and ffCurrency (0..18), minimum exponent digits for ffGeneral and
// ffExponent (0..4).
std::u16string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::u16string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                           const TFormatSettings& fs);

std::u16string IntToStr(int64_t value);
// Upper case, zero-padded to at least `digits`; a negative value shows all
// 16 digits of its two's complement.
std::u16string IntToHex(int64_t value, int digits);

// Leading blanks, an optional sign, then decimal digits or "$"/"0x" and hex
// digits; nothing may follow. Hexadecimal may use the full unsigned range
// ("$FFFFFFFF" is -1). Errors: EConvertError "'<s>' is not a valid integer value".
int32_t StrToInt(std::u16string_view s);
bool TryStrToInt(std::u16string_view s, int32_t& value);
int32_t StrToIntDef(std::u16string_view s, int32_t def);
int64_t StrToInt64(std::u16string_view s);
bool TryStrToInt64(std::u16string_view s, int64_t& value);
int64_t StrToInt64Def(std::u16string_view s, int64_t def);

// Blanks around, optional sign, digits with the settings' decimal separator,
// optional exponent. No thousands separators. A value too small for a double
// is 0; one too large is an error: EConvertError "'<s>' is not a valid
// floating point value".
double StrToFloat(const std::u16string& s);
double StrToFloat(const std::u16string& s, const TFormatSettings& fs);
bool TryStrToFloat(const std::u16string& s, double& value);
bool TryStrToFloat(const std::u16string& s, double& value, const TFormatSettings& fs);
double StrToFloatDef(const std::u16string& s, double def);
double StrToFloatDef(const std::u16string& s, double def, const TFormatSettings& fs);

}  // namespace cv
