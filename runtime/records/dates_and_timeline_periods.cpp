#include "runtime/records/dates_and_timeline_periods.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"

namespace cv {

namespace {

// The label answered when a date cannot be encoded or formatting raises.
constexpr std::u16string_view kFailedLabel = u"??";

// Years of the platform's calendar.
constexpr int64_t kFirstCalendarYear = 1;
// TryCalendarJulian refuses years outside this range before they are cast to 16 bits.
constexpr int64_t kLastCalendarYear = 9999;

// Bounds v to lo..hi; lo must not exceed hi.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

TYearMonthDay MakeDate(int32_t year, int32_t month, int32_t day) {
    TYearMonthDay d;
    d.year = year;
    d.month = month;
    d.day = day;
    return d;
}

// The calendar date of a date-time; false when it lies outside years 1..9999.
bool DecodeCalendarDate(TDateTime dt, TYearMonthDay& date) {
    uint16_t y, m, d;
    DecodeDate(dt, y, m, d);
    // A decoded year of 0 counts as failure and leaves date untouched, so a fallback the caller
    // set beforehand survives.
    if (y == 0) return false;
    date = MakeDate(y, m, d);
    return true;
}

TYearMonthDay Today() {
    // This literal stays when the current date cannot be decoded.
    TYearMonthDay date = MakeDate(1899, 12, 30);
    DecodeCalendarDate(Date(), date);
    return date;
}

// The Julian day number of a calendar date (month clamped to 1..12, day to
// 1..31); false when the calendar has no such date.
bool TryCalendarJulian(int64_t year, int32_t month, int32_t day, double& julian) {
    // The range check comes before the cast to uint16_t, where a year such as 70000 would wrap.
    if (year < kFirstCalendarYear || year > kLastCalendarYear) return false;
    TDateTime dt;
    // Month and day are clamped, but TryEncodeDate still refuses days the month lacks: month 13
    // with day 0 becomes 12/1, while 4/31 fails.
    if (!TryEncodeDate(static_cast<uint16_t>(year), static_cast<uint16_t>(Clamp(month, 1, 12)),
                       static_cast<uint16_t>(Clamp(day, 1, 31)), dt))
        return false;
    // The Julian day number is the date-time plus the fixed offset.
    julian = dt + kJulianDayOfDateTimeZero;
    return true;
}

// Days of a month of the proleptic Gregorian calendar, for any year; 0 for a
// month outside 1..12.
int32_t DaysOfMonth(int32_t year, int32_t month) {
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // Years divisible by 100 are leap years only when also divisible by 400, so February has 28
    // days in 1900 and 29 in 2000.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A year rounded toward zero to a multiple of `unit` (the start of its
// millennium, century or decade).
int32_t PeriodStartYear(int32_t year, int32_t unit) { return year / unit * unit; }
int32_t PeriodEndYear(int32_t year, int32_t unit) {
    // Division truncates toward zero. Year 1987 with unit 10 spans 1980..1989, while -1234 with
    // unit 100 gives -1200..-1101. The end is computed in 64 bits before narrowing.
    return static_cast<int32_t>(static_cast<int64_t>(year / unit) * unit + (unit - 1));
}

bool IsDateLetter(char16_t c) { return c == u'd' || c == u'h' || c == u'm' || c == u'n' || c == u'y'; }

// The four-digit year as the labels write it: at least four digits, a minus
// sign before the common era.
std::u16string FourDigitYear(int32_t year) { return Format(u"%5.4d", {year}); }

// The year's last two digits, after a minus sign before the common era.
std::u16string TwoDigitYear(int32_t year) {
    // The absolute value is taken in 64 bits so the smallest int32 cannot overflow; -2023 gives
    // "-23".
    const int32_t last_two = static_cast<int32_t>(std::llabs(static_cast<int64_t>(year)) % 100);
    return (year < 0 ? u"-" : u"") + Format(u"%.2d", {last_two});
}

// 2000 with the record's month and day at 00:00, as the labels format it.
bool LabelDate(const TYearMonthDay& date, TDateTime& dt) {
    // The range checks keep the uint16_t casts from wrapping. Year 2000 is a leap year, so
    // February 29 encodes.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return false;
    return TryEncodeDate(2000, static_cast<uint16_t>(date.month), static_cast<uint16_t>(date.day), dt);
}

double MiddleOfPeriod(int32_t period, const TTimeLineDataStored& timeline) {
    const uint32_t periods = timeline.periods;
    // A period count of 0 is treated as 1.
    const double n = periods < 1 ? 1.0 : static_cast<double>(periods);
    const double start = timeline.start_date;
    const double width = (timeline.finish_date - start) / n;
    // Periods are numbered from 1. Start 100, finish 200 and 4 periods give width 25, so the
    // middle of period 1 is 112.5.
    return start + (static_cast<double>(period) - 0.5) * width;
}

}  // namespace

// ---- records ----

void ClearAYearMonthDayRec(TYearMonthDay& rec) { rec = MakeDate(kNoDateYear, 1, 1); }

TYearMonthDay AClearYearMonthDayRec() { return MakeDate(kNoDateYear, 1, 1); }

// ---- to the stored value ----

double YearMonthDayToJulianAddingConst(const TYearMonthDay& date) {
    double julian;
    // The year shift is added in 64 bits. A shifted year outside 1..9999, or a date the month
    // lacks, gives kNoDateStoredValue.
    if (!TryCalendarJulian(static_cast<int64_t>(date.year) + kStoredDateYearShift, date.month, date.day, julian))
        return kNoDateStoredValue;
    return julian;
}

double YearMonthDayToJulianDateSemConvertir(const TYearMonthDay& date) {
    double julian;
    // On failure this answers today's value, with no year shift.
    if (!TryCalendarJulian(date.year, date.month, date.day, julian)) return Date() + kJulianDayOfDateTimeZero;
    return julian;
}

double DateTimeToJulianAddingConst(TDateTime dt) {
    TYearMonthDay date;
    // A date-time outside the calendar gives kNoDateStoredValue; otherwise its date is shifted
    // like any record.
    if (!DecodeCalendarDate(dt, date)) return kNoDateStoredValue;
    return YearMonthDayToJulianAddingConst(date);
}

// ---- from the stored value ----

TYearMonthDay JulianDateToYearMonthDayRemovingConst(double value) {
    // A stored 0 stands for today, unshifted.
    if (value == 0) return Today();
    // Removing the offset gives a date-time; its decoded year then has the shift taken off.
    return DateToYearMonthDay(value - kJulianDayOfDateTimeZero, true);
}

TYearMonthDay DateToYearMonthDay(TDateTime dt, bool remove_const) {
    TYearMonthDay date;
    // A date-time that cannot be decoded answers today, with no shift removed.
    if (!DecodeCalendarDate(dt, date)) return Today();
    if (remove_const) date.year -= kStoredDateYearShift;
    return date;
}

TYearMonthDay DateToYearMonthDayRemovingConst(TDateTime dt) { return DateToYearMonthDay(dt, true); }

// ---- parsing ----

double UserStrDateAndTimeParsed(const std::u16string& text) {
    const std::u16string s = Trim(text);
    // Text shorter than 4 characters, or text holding '<' or the unknown-date text, is no date.
    if (s.size() < 4 || s.find(u'<') != std::u16string::npos ||
        s.find(dates_and_timeline_periods::CVUnknown_date_str) != std::u16string::npos)
        return kNoDateStoredValue;

    int32_t year;
    // A bare integer is a year placed at July 1: "1850" gives 1850/7/1.
    if (TryStrToInt(s, year)) return YearMonthDayToJulianAddingConst(MakeDate(year, 7, 1));

    // Otherwise the text must be year/month/day with two slashes, as in "2001/3/15". A third slash
    // leaves a slash in the day part, which TryStrToInt refuses.
    const size_t first = s.find(u'/');
    if (first == std::u16string::npos) return kNoDateStoredValue;
    const size_t second = s.find(u'/', first + 1);
    if (second == std::u16string::npos) return kNoDateStoredValue;
    int32_t month, day;
    if (!TryStrToInt(s.substr(0, first), year) || !TryStrToInt(s.substr(first + 1, second - first - 1), month) ||
        !TryStrToInt(s.substr(second + 1), day))
        return kNoDateStoredValue;
    // Month and day are clamped, and dates the month lacks refused, inside TryCalendarJulian.
    return YearMonthDayToJulianAddingConst(MakeDate(year, month, day));
}

TYrMmDyHrMn DatefromUsersString(const std::u16string& value, const std::u16string& pattern) {
    TYrMmDyHrMn result;
    // A value whose length differs from the pattern's answers the record as constructed, without
    // clamping.
    if (value.size() != pattern.size()) return result;

    for (size_t i = 0; i < pattern.size();) {
        const char16_t letter = pattern[i];
        if (!IsDateLetter(letter)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < pattern.size() && pattern[end] == letter) ++end;
        const size_t run = end - i;
        int32_t number = -1;
        int32_t read;
        if (letter == u'y') {
            // Years accept runs of 2 or 4 digits. Two digits are placed in the 2000s, so "07"
            // gives 2007.
            if ((run == 2 || run == 4) && TryStrToInt(value.substr(i, run), read))
                number = run == 2 ? static_cast<int32_t>(static_cast<int64_t>(read) + 2000) : read;
        } else if (run <= 2 && TryStrToInt(value.substr(i, run), read)) {
            number = read;
        }
        // A field that cannot be read is stored as -1 and clamped later: day -1 becomes 1, year -1
        // becomes 0. Only 'y' reaches the default case.
        switch (letter) {
            case u'd': result.day = number; break;
            case u'h': result.hour = number; break;
            case u'm': result.month = number; break;
            case u'n': result.minute = number; break;
            default: result.year = number; break;
        }
        i = end;
    }
    // Fields are bounded only after all runs are read, so a later run of the same letter overrides
    // an earlier one.
    result.day = Clamp(result.day, 1, 31);
    result.hour = Clamp(result.hour, 0, 23);
    result.month = Clamp(result.month, 1, 12);
    result.minute = Clamp(result.minute, 0, 59);
    result.year = std::max(result.year, 0);
    return result;
}

std::u16string StringFromTYrMmDyHrMn(const TYrMmDyHrMn& date, const std::u16string& pattern) {
    std::u16string out;
    for (size_t i = 0; i < pattern.size();) {
        const char16_t letter = pattern[i];
        if (!IsDateLetter(letter)) {
            // A character that is not a date letter is copied as it stands.
            out += letter;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < pattern.size() && pattern[end] == letter) ++end;
        const size_t run = end - i;
        if (letter == u'y') {
            // Year runs of 2 write the last two digits and runs of 4 write at least four digits;
            // other run lengths write nothing.
            if (run == 2) out += Format(u"%.2d", {date.year % 100});
            else if (run == 4) out += Format(u"%.4d", {date.year});
        } else if (run == 1 || run == 2) {
            int32_t field = 0;
            switch (letter) {
                case u'd': field = date.day; break;
                case u'h': field = date.hour; break;
                case u'm': field = date.month; break;
                // The default case handles 'n', the minute.
                default: field = date.minute; break;
            }
            // One letter writes the number unpadded and two letters pad it to two digits, so day 5
            // gives "5" or "05"; longer runs write nothing.
            out += Format(run == 1 ? u"%d" : u"%.2d", {field});
        }
        i = end;
    }
    return out;
}

// ---- labels ----

std::u16string TimeLineBasisFormatString(TTimeLinePlotbase basis) {
    switch (basis) {
        case tlpb_millennia:
        case tlpb_centuries:
        case tlpb_decades:
        // Coarse bases show the year only; finer ones add the month name, then the day, hour and
        // minute.
        case tlpb_years: return u"yyyy";
        case tlpb_months: return u"yyyy/mmm";
        case tlpb_weeks:
        case tlpb_days: return u"yyyy/mmm/dd";
        case tlpb_hours: return u"yyyy/mmm/dd hh";
        default: return u"yyyy/mmm/dd hh:nn";
    }
}

std::u16string YearMonthDayAsString(const TYearMonthDay& date, TTimeLinePlotbase basis) {
    try {
        TDateTime dt;
        // Formatting uses year 2000 with the record's month and day, so a year outside the
        // platform calendar can still be labelled.
        if (!LabelDate(date, dt)) return std::u16string(kFailedLabel);
        std::u16string s = FourDigitYear(date.year);
        const std::u16string rest = FormatDateTime(TimeLineBasisFormatString(basis), dt, FormatSettings());
        // The formatted year 2000 fills the first 4 characters, and these are swapped for the
        // record's own year. Example on the months basis with year 1642: " 1642" plus the slash
        // and short month name, then trimmed.
        if (rest.size() > 4) s += rest.substr(4);
        return Trim(s);
    } catch (...) {
        return std::u16string(kFailedLabel);
    }
}

std::u16string AbbreviatedYearMonthDayAsString(const TYearMonthDay& date, TTimeLinePlotbase basis) {
    std::u16string pattern;
    // Every basis from millennia to hours gets a pattern of a single field; finer bases get the
    // full pattern with a two-digit year.
    switch (basis) {
        case tlpb_millennia:
        case tlpb_centuries:
        case tlpb_decades: pattern = u"yyyy"; break;
        case tlpb_years: pattern = u"yy"; break;
        case tlpb_months: pattern = u"mmm"; break;
        case tlpb_weeks: pattern = u"w"; break;
        case tlpb_days: pattern = u"d"; break;
        case tlpb_hours: pattern = u"h"; break;
        default: pattern = u"yy/mmm/dd hh:nn"; break;
    }
    try {
        TDateTime dt;
        if (!LabelDate(date, dt)) return std::u16string(kFailedLabel);
        // The year parts go in as quoted text; the rest is formatted from the date.
        std::u16string format;
        for (size_t i = 0; i < pattern.size();) {
            // Characters other than 'y' go to FormatDateTime as they stand.
            if (pattern[i] != u'y') {
                format += pattern[i++];
                continue;
            }
            size_t end = i;
            while (end < pattern.size() && pattern[end] == u'y') ++end;
            format += u'"';
            // Runs of one or two y give the two-digit form, longer runs four digits. Quoted, the
            // text is copied by FormatDateTime, so year 1987 on the years basis shows "87" instead
            // of 2000's digits.
            format += end - i <= 2 ? TwoDigitYear(date.year) : FourDigitYear(date.year);
            format += u'"';
            i = end;
        }
        return Trim(FormatDateTime(format, dt, FormatSettings()));
    } catch (...) {
        return std::u16string(kFailedLabel);
    }
}

std::u16string JulianToStringRemovingConst(double value, TTimeLinePlotbase basis, bool abbreviated) {
    try {
        const TYearMonthDay date = JulianDateToYearMonthDayRemovingConst(value);
        // A decoded year equal to kNoDateYear, with the shift already removed, gets the failure
        // label.
        if (date.year == kNoDateYear) return std::u16string(kFailedLabel);
        return abbreviated ? AbbreviatedYearMonthDayAsString(date, basis) : YearMonthDayAsString(date, basis);
    } catch (...) {
        return std::u16string(kFailedLabel);
    }
}

// ---- periods ----

TYearMonthDay StartOfPeriod(const TYearMonthDay& date, TTimeLinePlotbase basis) {
    switch (basis) {
        case tlpb_millennia: return MakeDate(PeriodStartYear(date.year, 1000), 1, 1);
        case tlpb_centuries: return MakeDate(PeriodStartYear(date.year, 100), 1, 1);
        case tlpb_decades: return MakeDate(PeriodStartYear(date.year, 10), 1, 1);
        case tlpb_years: return MakeDate(date.year, 1, 1);
        case tlpb_months:
        // Weeks start at the first of the month, like months.
        case tlpb_weeks: return MakeDate(date.year, date.month, 1);
        // Days and finer bases keep the date unchanged.
        default: return date;
    }
}

TYearMonthDay EndOfPeriod(const TYearMonthDay& date, TTimeLinePlotbase basis) {
    switch (basis) {
        case tlpb_millennia: return MakeDate(PeriodEndYear(date.year, 1000), 12, 31);
        case tlpb_centuries: return MakeDate(PeriodEndYear(date.year, 100), 12, 31);
        case tlpb_decades: return MakeDate(PeriodEndYear(date.year, 10), 12, 31);
        case tlpb_years: return MakeDate(date.year, 12, 31);
        case tlpb_months:
        case tlpb_weeks: {
            const int32_t last = DaysOfMonth(date.year, date.month);
            // A month outside 1..12 has no last day, so today is answered instead.
            return last == 0 ? Today() : MakeDate(date.year, date.month, last);
        }
        default: return date;
    }
}

namespace {

// Months from one date's month to the other's, by the calendar.
int64_t MonthsBetween(const TYearMonthDay& from, const TYearMonthDay& to) {
    // Example: from 2019/11 to 2020/2 gives 12 + (2 - 11) = 3; a from date after to gives a
    // negative count.
    return (static_cast<int64_t>(to.year) - from.year) * 12 + (static_cast<int64_t>(to.month) - from.month);
}

// The week of a date within its month: days 1-7, 8-14, 15-21, and 22 to the
// month's end (weeks 0 to 3).
int64_t WeekOfMonth(const TYearMonthDay& date) { return std::clamp<int64_t>((int64_t{date.day} - 1) / 7, 0, 3); }

}  // namespace

int32_t PeriodsBetween(const TYearMonthDay& from, const TYearMonthDay& to, TTimeLinePlotbase basis) {
    switch (basis) {
        case tlpb_millennia:
        case tlpb_centuries:
        case tlpb_decades:
        case tlpb_years:
        case tlpb_months:
        case tlpb_weeks:
        case tlpb_days:
            // From the period of one date through the period of the other.
            return static_cast<int32_t>(std::min<int64_t>(int64_t{PeriodNumberFor(from, to, basis)} + 1, INT32_MAX));
        // Hours and finer bases count as one period.
        default: return 1;
    }
}

int32_t PeriodNumberFor(const TYearMonthDay& from, const TYearMonthDay& to, TTimeLinePlotbase basis) {
    // Coarse bases divide the difference in years and do not count boundary crossings: 1999 to
    // 2001 gives 0 millennia.
    const int64_t years = std::llabs(static_cast<int64_t>(to.year) - from.year);
    int64_t n = 0;
    switch (basis) {
        case tlpb_millennia: n = years / 1000; break;
        case tlpb_centuries: n = years / 100; break;
        case tlpb_decades: n = years / 10; break;
        case tlpb_years: n = years; break;
        case tlpb_months: n = std::llabs(MonthsBetween(from, to)); break;
        // Four weeks per month, with day 22 onward as week 3: from 2020/1/1 to 2020/2/20 gives 1 *
        // 4 + 2 - 0 = 6.
        case tlpb_weeks: n = std::llabs(MonthsBetween(from, to) * 4 + WeekOfMonth(to) - WeekOfMonth(from)); break;
        case tlpb_days:
            n = static_cast<int64_t>(
                std::fabs(YearMonthDayToJulianAddingConst(to) - YearMonthDayToJulianAddingConst(from)));
            break;
        default: break;
    }
    // Capped at INT32_MAX before narrowing.
    return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

TDateTimeDetailsRec JulianDateDetails(int32_t period, const TTimeLineDataStored& timeline) {
    // Start, middle and end all begin as the decoded middle of the period; the cases below widen
    // start and end to the period's bounds.
    const TYearMonthDay mid = JulianDateToYearMonthDayRemovingConst(MiddleOfPeriod(period, timeline));
    TDateTimeDetailsRec r;
    r.period_start = r.period_mid = r.period_end = mid;
    int32_t unit = 0;
    switch (timeline.basis) {
        case tlpb_millennia: unit = 1000; break;
        case tlpb_centuries: unit = 100; break;
        case tlpb_decades: unit = 10; break;
        case tlpb_years:
            // Only the months change; the days stay those of the middle.
            r.period_start.month = 1;
            r.period_end.month = 12;
            break;
        case tlpb_months:
        case tlpb_weeks:
            // Weeks widen to the whole month, like months.
            r.period_start.day = 1;
            r.period_end.day = DaysOfMonth(r.period_end.year, r.period_end.month);
            break;
        default: break;
    }
    // Millennia, centuries and decades replace only the years: a middle in 1987 on the decades
    // basis gives 1980 to 1989, keeping the middle's month and day.
    if (unit != 0) {
        r.period_start.year = PeriodStartYear(mid.year, unit);
        r.period_end.year = PeriodEndYear(mid.year, unit);
    }
    return r;
}

std::u16string JulianDateStrFromTimelineData(int32_t period, const TTimeLineDataStored& timeline,
                                             bool abbreviated) {
    // A period's label is the label of its middle.
    return JulianToStringRemovingConst(MiddleOfPeriod(period, timeline), timeline.basis, abbreviated);
}

}  // namespace cv
