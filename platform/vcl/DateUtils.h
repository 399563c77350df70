// Delphi-style dates and times: TDateTime arithmetic, FormatDateTime and the
// StrToDate/StrToTime family, driven by TFormatSettings.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Format.h"

namespace cv {

// Days since 1899-12-30; the fraction is the time of day. For a negative value
// the integer part is still the day and the fraction's absolute value the time
// (-1.25 is 1899-12-29 06:00). Values are read to the nearest millisecond.
using TDateTime = double;

// Local time from the system clock, or from the function installed below.
TDateTime Now();
TDateTime Date();  // Now() without the time
TDateTime Time();  // Now() without the date
using TNowFunction = TDateTime (*)();
// Makes Now, Date, Time and two-digit-year parsing use `f`; nullptr restores
// the system clock.
void SetNowFunction(TNowFunction f);

bool IsLeapYear(uint16_t year);
uint16_t DaysInAMonth(uint16_t year, uint16_t month);  // 0 for a month outside 1..12

// Years 1..9999. Errors: EConvertError "Invalid argument to date encode".
bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime& value);
TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day);
// hour < 24, min < 60, sec < 60, msec < 1000.
// Errors: EConvertError "Invalid argument to time encode".
bool TryEncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec, TDateTime& value);
TDateTime EncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec);
// A date outside years 1..9999 (or not finite) decodes as all zeros; so does
// the time of a value that is not finite.
void DecodeDate(TDateTime dt, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeTime(TDateTime dt, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec);
int DayOfWeek(TDateTime dt);  // 1 = Sunday .. 7 = Saturday; 0 for a value that is not finite

// Specifiers (case-insensitive, a run of one letter is one specifier):
//   c        ShortDateFormat, then " " and LongTimeFormat unless the time is 0
//   d dd     day; ddd dddd short/long day name; ddddd ShortDateFormat; dddddd LongDateFormat
//   m mm     month; mmm mmmm short/long month name. m or mm after h or hh
//            (with only non-letters between) is the minute.
//   yy yyyy  two- and four-digit year (y is yy, yyy is yyyy)
//   h hh n nn s ss   hour, minute, second; z zzz milliseconds
//   t tt     ShortTimeFormat, LongTimeFormat
//   am/pm a/p  12-hour clock for the h before it, written in the case given;
//   ampm     12-hour clock, TimeAMString/TimePMString
//   /  :     DateSeparator, TimeSeparator
//   '...' "..."  literal text; any other character is copied.
// An empty format is "c".
std::u16string FormatDateTime(const std::u16string& fmt, TDateTime dt);
std::u16string FormatDateTime(const std::u16string& fmt, TDateTime dt, const TFormatSettings& fs);
std::u16string DateTimeToStr(TDateTime dt);  // "c"
std::u16string DateTimeToStr(TDateTime dt, const TFormatSettings& fs);
std::u16string DateToStr(TDateTime dt);  // ShortDateFormat
std::u16string DateToStr(TDateTime dt, const TFormatSettings& fs);
std::u16string TimeToStr(TDateTime dt);  // LongTimeFormat
std::u16string TimeToStr(TDateTime dt, const TFormatSettings& fs);

// Dates: two or three numbers separated by DateSeparator, taken in the order
// d, m and y first appear in ShortDateFormat; with two numbers the year is the
// current one. A year of one or two digits is placed by
// TwoDigitYearCenturyWindow: 0 keeps it in the current century; otherwise it
// falls in the 100 years starting `window` years before the current year
// (window 50 in 2025: 75..99 are 1975..1999, 00..74 are 2000..2074).
// Blanks may surround numbers and separators.
// Times: h[:n[:s[.z]]] (TimeSeparator, DecimalSeparator; z is a count of
// milliseconds, so ".5" is 5 ms), with TimeAMString/TimePMString or AM/PM
// before or after; with one of them the hour must be 1..12.
// Date and time: a date, optionally followed by a time; or a time alone.
// Errors: EConvertError "'<s>' is not a valid date" / "... valid time" /
// "... valid date and time".
TDateTime StrToDate(const std::u16string& s);
TDateTime StrToDate(const std::u16string& s, const TFormatSettings& fs);
bool TryStrToDate(const std::u16string& s, TDateTime& value);
bool TryStrToDate(const std::u16string& s, TDateTime& value, const TFormatSettings& fs);
TDateTime StrToTime(const std::u16string& s);
TDateTime StrToTime(const std::u16string& s, const TFormatSettings& fs);
bool TryStrToTime(const std::u16string& s, TDateTime& value);
bool TryStrToTime(const std::u16string& s, TDateTime& value, const TFormatSettings& fs);
TDateTime StrToDateTime(const std::u16string& s);
TDateTime StrToDateTime(const std::u16string& s, const TFormatSettings& fs);
bool TryStrToDateTime(const std::u16string& s, TDateTime& value);
bool TryStrToDateTime(const std::u16string& s, TDateTime& value, const TFormatSettings& fs);

}  // namespace cv
