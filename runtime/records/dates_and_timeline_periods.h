// Text dates and the periods of a timeline.
//
// Texts may be dated thousands of years before the common era while the
// platform's calendar takes years 1 to 9999 only. A text date is therefore
// stored as a float64 "stored text date": the Julian day number (the
// TDateTime plus 2415018.5, in the proleptic Gregorian calendar) of the date
// whose year is the real year plus 4500, so a date at midnight ends in .5.
// Real years -4499 to 5499 can be stored. The year -4001 (the cleared
// TYearMonthDay, stored as 1903316.5) means that a text has no date; a stored
// value of 0 reads back as today's date.
//
// Calendar dates are kept in TYearMonthDay (years may be zero or negative);
// timelines divide a span of dates into periods from millennia down to days.
// Conversions never raise: what cannot be converted gives the no-date value
// (to a stored value), today's date (to a calendar date) or "??" (labels).
// Month names come from the process's format settings (FormatSettings()).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/DateUtils.h"
#include "runtime/identity/basic_types.h"
#include "runtime/records/file_result_display_records.h"
#include "runtime/records/list_types.h"

namespace cv {

namespace dates_and_timeline_periods {
// Shown where a text has no date; a typed date holding it is no date.
inline constexpr std::u16string_view CVUnknown_date_str = u"<no date found>";
}  // namespace dates_and_timeline_periods

// The year of a text without a date.
inline constexpr int32_t kNoDateYear = -4001;
// What a stored text date adds to the real year.
inline constexpr int32_t kStoredDateYearShift = 4500;
// The Julian day number of TDateTime 0 (30 December 1899, midnight).
inline constexpr double kJulianDayOfDateTimeZero = 2415018.5;
// The stored value of the cleared record: 1 January of the year -4001.
inline constexpr double kNoDateStoredValue = 1903316.5;

// The start, middle and end of one period of a timeline.
struct TDateTimeDetailsRec {
    TYearMonthDay period_start;
    TYearMonthDay period_mid;
    TYearMonthDay period_end;
};

// ---- records ----

// Year -4001, month 1, day 1: no date.
void ClearAYearMonthDayRec(TYearMonthDay& rec);
TYearMonthDay AClearYearMonthDayRec();

// ---- to the stored value ----

// The stored value of a real date: month clamped to 1..12, day to 1..31. A
// date that does not exist (30 February; 29 February of a year whose shifted
// year is no leap year, such as 2000) or a year outside -4499..5499 gives
// kNoDateStoredValue.
double YearMonthDayToJulianAddingConst(const TYearMonthDay& date);
// The Julian day number of the date itself (no shift), month and day clamped
// as above; today's Julian day number when the date does not exist or its
// year is outside 1..9999.
double YearMonthDayToJulianDateSemConvertir(const TYearMonthDay& date);
// The stored value of the calendar date of a date-time (its time is
// dropped); kNoDateStoredValue when that date cannot be stored.
double DateTimeToJulianAddingConst(TDateTime dt);

// ---- from the stored value ----

// The real date of a stored value; 0 (and a value that is no date of the
// calendar) gives today's date.
TYearMonthDay JulianDateToYearMonthDayRemovingConst(double value);
// The calendar date of a date-time, with 4500 taken from its year when asked;
// today's date when the date-time is outside the calendar.
TYearMonthDay DateToYearMonthDay(TDateTime dt, bool remove_const);
TYearMonthDay DateToYearMonthDayRemovingConst(TDateTime dt);

// ---- parsing ----

// A date typed by a user, as a stored value. After trimming, the text must
// have at least 4 characters and hold neither "<" nor CVUnknown_date_str.
// A whole number is a year (1 July of it); otherwise year/month/day, three
// whole numbers separated by "/". Anything else gives kNoDateStoredValue.
double UserStrDateAndTimeParsed(const std::u16string& text);

// A date and time read from a value laid out like a pattern (a file name
// dated "yyyymmdd"). Value and pattern must have the same length, else all
// five fields are 0. Each run of d, h, m (month), n (minute) or y in the
// pattern reads the characters at the same places of the value: yy a number
// plus 2000, yyyy a number, d/h/m/n runs of 1 or 2 a number. A run that reads
// no number counts as -1. The fields are then clamped: day 1..31, hour
// 0..23, month 1..12, minute 0..59, year 0 or more.
TYrMmDyHrMn DatefromUsersString(const std::u16string& value, const std::u16string& pattern);

// The date written by a pattern: runs of d, h, m (month), n (minute) of
// length 1 as "%d", of length 2 as "%.2d"; yy the year's last two digits
// ("%.2d"), yyyy "%.4d"; runs of other lengths write nothing; every other
// character is copied.
std::u16string StringFromTYrMmDyHrMn(const TYrMmDyHrMn& date, const std::u16string& pattern);

// ---- labels ----

// The date pattern of a timeline basis: "yyyy" (millennia to years),
// "yyyy/mmm" (months), "yyyy/mmm/dd" (weeks, days), "yyyy/mmm/dd hh" (hours),
// "yyyy/mmm/dd hh:nn" (the others).
std::u16string TimeLineBasisFormatString(TTimeLinePlotbase basis);
// The year with "%5.4d", then the rest of the basis's pattern (month, day,
// time at 00:00), trimmed: " 1999" + "/Mar" -> "1999/Mar". "??" on failure.
std::u16string YearMonthDayAsString(const TYearMonthDay& date, TTimeLinePlotbase basis);
// The short label of a basis: "yyyy" (millennia, centuries, decades), "yy"
// (years), "mmm" (months), "w" (weeks, written as it is), "d" (days), "h"
// (hours), "yy/mmm/dd hh:nn" (the others). Four-digit years as
// YearMonthDayAsString writes them, two-digit years as the last two digits
// (with a minus sign before the common era). Trimmed; "??" on failure.
std::u16string AbbreviatedYearMonthDayAsString(const TYearMonthDay& date, TTimeLinePlotbase basis);
// The label of a stored value; "??" for no date and on failure.
std::u16string JulianToStringRemovingConst(double value, TTimeLinePlotbase basis, bool abbreviated);

// ---- periods ----

// The first and last day of the period that holds the date (years divided
// toward zero: the century of -44 starts in year 0). Bases below months
// (and tlpb_unknown) give the date itself. A month outside 1..12 gives
// today's date at the end of a month or week period.
TYearMonthDay StartOfPeriod(const TYearMonthDay& date, TTimeLinePlotbase basis);
TYearMonthDay EndOfPeriod(const TYearMonthDay& date, TTimeLinePlotbase basis);
// The number of periods a timeline from one date to the other spans, and the
// zero-based number of the period of `to` counted from `from` (the order of
// the two dates does not matter; `from` is taken as a period start). Periods
// go by the calendar: millennia, centuries and decades are the difference of
// the years divided by 1000, 100 or 10 (decades from 1901 to 1950: 5
// periods, 1950 in period 4); years the difference of the years; months 12 x
// the years' difference + the months' difference; weeks four to a month
// (days 1-7, 8-14, 15-21 and 22 to the month's end), 4 x the months'
// difference + the difference of the weeks within their months; days the
// difference in days. PeriodsBetween is the number of the period of `to` + 1
// for those bases, and 1 for the others (whose period number is 0).
int32_t PeriodsBetween(const TYearMonthDay& from, const TYearMonthDay& to, TTimeLinePlotbase basis);
int32_t PeriodNumberFor(const TYearMonthDay& from, const TYearMonthDay& to, TTimeLinePlotbase basis);

// The dates of period p (counted from 1) of a timeline, found from its middle.
TDateTimeDetailsRec JulianDateDetails(int32_t period, const TTimeLineDataStored& timeline);
// The label of the middle of period p.
std::u16string JulianDateStrFromTimelineData(int32_t period, const TTimeLineDataStored& timeline,
                                             bool abbreviated);

}  // namespace cv
