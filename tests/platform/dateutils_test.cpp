/*
 * Checks the date and time routines: day-number encoding and decoding, calendar helpers, format
 * specifiers, parsing driven by settings, and a replaceable clock. A TDateTime is a double whose
 * integer part counts days from 1899-12-30 and whose fraction, measured away from zero for earlier
 * days, is the time of day. Helpers in the anonymous namespace build values, render them as
 * fixed-width text for comparison, and expect conversion errors with exact messages. Tests that
 * depend on the current date install a fixed clock through a scoped object, so the system clock is
 * restored when each test ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <utility>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/SysUtils.h"

using namespace cv;

namespace {

// Converts UTF-16 text to UTF-8 so it can appear in gtest failure output.
std::string U8(std::u16string_view s) { return UTF8Encode(s); }

struct Ymd {
    uint16_t y, m, d;
};

Ymd DateOf(TDateTime dt) {
    Ymd r{};
    DecodeDate(dt, r.y, r.m, r.d);
    return r;
}

// Renders a value as yyyy-mm-dd hh:nn:ss.zzz so results compare as plain strings. A value outside
// the calendar decodes to zeros and shows as 0000-00-00 00:00:00.000.
std::string Show(TDateTime dt) {
    uint16_t y, m, d, h, n, s, ms;
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, n, s, ms);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u", y, m, d, h, n, s, ms);
    return buf;
}

TDateTime At(uint16_t y, uint16_t m, uint16_t d, uint16_t h = 0, uint16_t n = 0, uint16_t s = 0,
             uint16_t ms = 0) {
    // Adds the day number and the day fraction, which gives the intended moment for every date the
    // tests pass, all of them after 1899-12-30.
    return EncodeDate(y, m, d) + EncodeTime(h, n, s, ms);
}

// 2025-06-15 10:30 for everything that asks for the current date.
TDateTime FixedNow() { return At(2025, 6, 15, 10, 30); }

// Installs FixedNow for its lifetime. Passing nullptr in the destructor restores the real clock,
// as the Now test confirms once its scope ends.
class FixedClock {
public:
    FixedClock() { SetNowFunction(&FixedNow); }
    ~FixedClock() { SetNowFunction(nullptr); }
};

// Passes only if f throws EConvertError with exactly this message. Any other exception type
// propagates and fails the test.
template <class F>
void ExpectConvertError(F f, const std::u16string& message) {
    try {
        f();
        ADD_FAILURE() << "no exception, expected " << U8(message);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

}  // namespace

// Day 0 is 1899-12-30, so 1899-12-31 is day 1 and 1900-01-01 is day 2. The calendar runs back to
// year 1 at -693593 and forward to 9999-12-31.
TEST(EncodeDate, KnownDayNumbers) {
    struct Case {
        uint16_t y, m, d;
        double want;
    };
    const Case cases[] = {
        {1899, 12, 30, 0},      {1899, 12, 29, -1},     {1900, 1, 1, 2},         {1970, 1, 1, 25569},
        {2000, 1, 1, 36526},    {2024, 2, 29, 45351},   {1, 1, 1, -693593},      {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.want) << c.y << "-" << c.m << "-" << c.d;
}

// 1900 is not a leap year because it is a century not divisible by 400. Years 0 and 10000 fall
// outside 1..9999, and months or days that are zero or past the month's end are refused.
TEST(EncodeDate, RejectsInvalidDates) {
    const Ymd cases[] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1},    {10000, 1, 1},
                         {2000, 13, 1}, {2000, 0, 1},  {2000, 1, 0}, {2000, 4, 31}};
    for (const auto& c : cases) {
        TDateTime v;
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, v)) << c.y << "-" << c.m << "-" << c.d;
        // The throwing form uses one fixed message whichever field is bad.
        ExpectConvertError([&] { EncodeDate(c.y, c.m, c.d); }, u"Invalid argument to date encode");
    }
}

TEST(EncodeDate, DaysAreConsecutiveAndDecodeBack) {
    // Years 4, 100 and 400 test the leap rules, and 1 and 9999 test the range ends. Every day of
    // each year must follow the previous day by one and decode back to itself.
    for (uint16_t year : {1, 4, 100, 400, 1582, 1899, 1900, 2000, 2024, 9999}) {
        TDateTime expected = EncodeDate(year, 1, 1);
        // Checks that the day numbers continue across the year boundary.
        if (year > 1) {
            EXPECT_EQ(EncodeDate(year - 1, 12, 31) + 1, expected) << year;
        }
        for (uint16_t m = 1; m <= 12; ++m) {
            for (uint16_t d = 1; d <= DaysInAMonth(year, m); ++d) {
                ASSERT_EQ(EncodeDate(year, m, d), expected) << year << "-" << m << "-" << d;
                // 18:00 that day; before 1899-12-30 the time counts away from zero.
                const Ymd back = DateOf(expected >= 0 ? expected + 0.75 : expected - 0.75);
                ASSERT_TRUE(back.y == year && back.m == m && back.d == d) << year << "-" << m << "-" << d;
                expected += 1;
            }
        }
    }
}

// A time is the fraction of the 86,400,000 milliseconds in a day, so 12:00 is 0.5 and one
// millisecond is 1/86400000.
TEST(EncodeTime, FractionOfDayAndLimits) {
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_EQ(EncodeTime(0, 0, 0, 1), 1.0 / 86400000);
    EXPECT_EQ(EncodeTime(23, 59, 59, 999), 86399999.0 / 86400000);
    // Each field set just past its maximum is rejected.
    const uint16_t bad[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}};
    for (const auto& t : bad) {
        TDateTime v;
        EXPECT_FALSE(TryEncodeTime(t[0], t[1], t[2], t[3], v));
        ExpectConvertError([&] { EncodeTime(t[0], t[1], t[2], t[3]); }, u"Invalid argument to time encode");
    }
}

// For -1.25 the day is -1, which is 1899-12-29, and 0.25 gives 06:00. For -0.25 the integer part
// is 0, giving 1899-12-30. Decoding rounds to the millisecond, so 45351.9999999999 carries into
// the next day. Values before year 1, beyond 9999, or NaN decode to zeros.
TEST(Decode, NegativeValuesRoundingAndOutOfRange) {
    const std::pair<double, const char*> cases[] = {
        {0.5, "1899-12-30 12:00:00.000"},
        {-1.25, "1899-12-29 06:00:00.000"},  // integer part is the day, |fraction| the time
        {-0.25, "1899-12-30 06:00:00.000"},
        {45351 + 86399999.0 / 86400000, "2024-02-29 23:59:59.999"},
        {45351.9999999999, "2024-03-01 00:00:00.000"},  // rounds to the next day
        {-693594, "0000-00-00 00:00:00.000"},           // before year 1
        {1e9, "0000-00-00 00:00:00.000"},
        {std::numeric_limits<double>::quiet_NaN(), "0000-00-00 00:00:00.000"},
    };
    for (const auto& [dt, want] : cases) EXPECT_EQ(Show(dt), want) << dt;
}

TEST(Calendar, DayOfWeekLeapYearsAndMonthLengths) {
    // Days run from 1 for Sunday to 7 for Saturday. Day 0 was a Saturday, and -1.5 truncates to
    // day -1, a Friday, which gives 6.
    const std::pair<double, int> days[] = {
        {0, 7}, {1, 1}, {EncodeDate(2024, 7, 4), 5}, {-1.5, 6}, {EncodeDate(1, 1, 1), 2}, {EncodeDate(9999, 12, 31), 6}};
    for (const auto& [dt, want] : days) EXPECT_EQ(DayOfWeek(dt), want) << dt;

    const std::pair<uint16_t, bool> leap[] = {{1900, false}, {2000, true}, {2024, true}, {2023, false}, {2100, false}, {4, true}};
    for (const auto& [year, want] : leap) EXPECT_EQ(IsLeapYear(year), want) << year;

    // An invalid month has zero days.
    const uint16_t months[][3] = {{2024, 2, 29}, {2023, 2, 28}, {2023, 4, 30}, {2023, 12, 31}, {2023, 13, 0}, {2023, 0, 0}};
    for (const auto& c : months) EXPECT_EQ(DaysInAMonth(c[0], c[1]), c[2]) << c[0] << "-" << c[1];
}

TEST(FormatDateTime, Specifiers) {
    // The cases show that specifiers ignore case and that a single y gives two digits while yyy
    // gives four. Five m's print the long month name, z and zz print unpadded milliseconds, and
    // zzz pads them to three digits. An m right after an h, even across quoted text, means
    // minutes. Quoted text is copied as is, c or an empty format gives the short date plus the
    // long time, and letters with no meaning pass through unchanged.
    const TDateTime dt = At(2024, 3, 5, 14, 7, 9, 45);  // a Tuesday
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"yyyy-mm-dd", u"2024-03-05"},
        {u"YYYY-MM-DD", u"2024-03-05"},
        {u"d/m/yy", u"5/3/24"},
        {u"y yyy", u"24 2024"},
        {u"ddd dddd", u"Tue Tuesday"},
        {u"mmm mmmm mmmmm", u"Mar March March"},
        {u"hh:nn:ss.zzz", u"14:07:09.045"},
        {u"h:n:s.z zz", u"14:7:9.45 45"},
        {u"hh:mm", u"14:07"},          // m after h is the minute
        {u"HH:MM", u"14:07"},
        {u"h 'h' m", u"14 h 7"},        // quoted text between keeps it the minute
        {u"hh yyyy mm", u"14 2024 03"},  // another letter between: the month again
        {u"'Date:' yyyy", u"Date: 2024"},
        {u"\"mm\" m", u"mm 3"},
        {u"c", u"05/03/2024 14:07:09"},
        {u"", u"05/03/2024 14:07:09"},
        {u"ddddd", u"05/03/2024"},
        {u"dddddd", u"05 March 2024"},
        {u"t|tt", u"14:07|14:07:09"},
        {u"[a] x-w", u"[a] x-w"},
    };
    // The default settings order the date day first and use '/' and ':' as separators.
    const TFormatSettings fs = FormatSettings();
    for (const auto& [fmt, want] : cases) EXPECT_EQ(FormatDateTime(fmt, dt, fs), want) << U8(fmt);
}

TEST(FormatDateTime, TwelveHourClock) {
    struct Case {
        uint16_t hour;
        const char16_t* want[5];
    };
    // Any am/pm marker switches h to the 12-hour clock. am/pm and a/p copy the case written in the
    // format, while ampm prints the settings' AM and PM strings.
    const char16_t* formats[5] = {u"h:nn am/pm", u"hh AM/PM", u"h a/p", u"h ampm", u"h Am/Pm"};
    const Case cases[] = {
        {0, {u"12:05 am", u"12 AM", u"12 a", u"12 AM", u"12 Am"}},
        {9, {u"9:05 am", u"09 AM", u"9 a", u"9 AM", u"9 Am"}},
        {12, {u"12:05 pm", u"12 PM", u"12 p", u"12 PM", u"12 Pm"}},
        {23, {u"11:05 pm", u"11 PM", u"11 p", u"11 PM", u"11 Pm"}},
    };
    const TFormatSettings fs = FormatSettings();
    for (const auto& c : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(FormatDateTime(formats[i], EncodeTime(c.hour, 5, 0, 0), fs), c.want[i])
                << U8(formats[i]) << " at " << c.hour;
    // A quoted am/pm is text and leaves the 24-hour clock.
    EXPECT_EQ(FormatDateTime(u"hh 'am/pm'", EncodeTime(14, 0, 0, 0), fs), u"14 am/pm");
}

TEST(FormatDateTime, SettingsDriveSeparatorsNamesAndDefaults) {
    const TDateTime dt = At(2024, 3, 5, 14, 7, 9);
    TFormatSettings fs = FormatSettings();
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u'.';
    fs.TimePMString = u"nachm.";
    fs.LongMonthNames[2] = u"M\u00e4rz";
    // A '/' in the format prints DateSeparator and a ':' prints TimeSeparator. LongMonthNames is
    // zero-based, so index 2 is March.
    EXPECT_EQ(FormatDateTime(u"yyyy/mm/dd hh:nn", dt, fs), u"2024-03-05 14.07");
    EXPECT_EQ(FormatDateTime(u"h ampm, d mmmm", dt, fs), u"2 nachm., 5 M\u00e4rz");

    // The invariant settings put the month first.
    EXPECT_EQ(FormatDateTime(u"c", dt, InvariantFormatSettings()), u"03/05/2024 14:07:09");
    // yyyy zero-pads year 99 to four digits.
    EXPECT_EQ(FormatDateTime(u"yyyy yy", EncodeDate(99, 1, 1), fs), u"0099 99");

    // Formats that name themselves stop instead of recursing for ever.
    fs.ShortDateFormat = u"c";
    EXPECT_NO_THROW(FormatDateTime(u"c", dt, fs));
}

TEST(DateTimeToStr, OmitsMidnightAndUsesProcessDefaults) {
    // The time part is omitted only at exact midnight. One millisecond keeps it, shown as 00:00:00
    // because the long time format has no milliseconds.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), u"05/03/2024");
    EXPECT_EQ(DateTimeToStr(At(2024, 3, 5, 0, 0, 0, 1)), u"05/03/2024 00:00:00");
    EXPECT_EQ(DateTimeToStr(At(2024, 3, 5, 14, 7, 9)), u"05/03/2024 14:07:09");
    EXPECT_EQ(DateToStr(At(2024, 3, 5, 14, 7, 9)), u"05/03/2024");
    EXPECT_EQ(TimeToStr(At(2024, 3, 5, 14, 7, 9)), u"14:07:09");
    EXPECT_EQ(DateTimeToStr(-1.25), u"29/12/1899 06:00:00");
}

TEST(StrToDate, FieldOrderFromShortDateFormat) {
    // The field order comes from ShortDateFormat and the separator from DateSeparator, and spaces
    // around fields are allowed. A missing year takes the current year from the fixed clock, 2025,
    // and a four-digit year is used exactly as written.
    FixedClock clock;
    TFormatSettings dmy = FormatSettings();
    TFormatSettings mdy = InvariantFormatSettings();
    TFormatSettings ymd = FormatSettings();
    ymd.ShortDateFormat = u"yyyy-mm-dd";
    ymd.DateSeparator = u'-';
    struct Case {
        const TFormatSettings* fs;
        const char16_t* text;
        Ymd want;
    };
    const Case cases[] = {
        {&dmy, u"05/03/2024", {2024, 3, 5}},
        {&dmy, u"5/3/2024", {2024, 3, 5}},
        {&dmy, u" 5 / 3 / 2024 ", {2024, 3, 5}},
        {&dmy, u"5/3", {2025, 3, 5}},  // current year
        {&dmy, u"29/2/2024", {2024, 2, 29}},
        {&dmy, u"1/1/0024", {24, 1, 1}},  // four digits: taken as written
        {&mdy, u"3/5/2024", {2024, 3, 5}},
        {&mdy, u"3/5", {2025, 3, 5}},
        {&ymd, u"2024-03-05", {2024, 3, 5}},
        {&ymd, u"3-5", {2025, 3, 5}},
    };
    for (const auto& c : cases) {
        // Starting from -1 makes a success that never wrote v show up as a wrong date.
        TDateTime v = -1;
        ASSERT_TRUE(TryStrToDate(c.text, v, *c.fs)) << U8(c.text);
        const Ymd got = DateOf(v);
        EXPECT_TRUE(got.y == c.want.y && got.m == c.want.m && got.d == c.want.d) << U8(c.text) << " -> " << Show(v);
        // A parsed date has no time fraction.
        EXPECT_EQ(v, std::floor(v)) << U8(c.text);
    }
}

TEST(StrToDate, TwoDigitYearsFollowTheCenturyWindow) {
    // A nonzero window places a two-digit year in the hundred years that start at the current year
    // minus the window. With 2025 and 50 that span is 1975 to 2074, and with 10 it is 2015 to
    // 2114. Window 0 keeps the current century, so 80 gives 2080.
    FixedClock clock;  // 2025
    TFormatSettings fs = FormatSettings();
    const std::tuple<uint16_t, const char16_t*, uint16_t> cases[] = {
        {50, u"1/1/30", 2030}, {50, u"1/1/74", 2074}, {50, u"1/1/75", 1975}, {50, u"1/1/99", 1999},
        {50, u"1/1/5", 2005},  {0, u"1/1/80", 2080},  {0, u"1/1/30", 2030},  {10, u"1/1/14", 2114},
        {10, u"1/1/15", 2015},
    };
    for (const auto& [window, text, year] : cases) {
        fs.TwoDigitYearCenturyWindow = window;
        EXPECT_EQ(DateOf(StrToDate(text, fs)).y, year) << U8(text) << " window " << window;
    }
}

TEST(StrToDate, RejectsMalformedAndImpossibleDates) {
    FixedClock clock;
    // Also rejected are the wrong separator, trailing text, an empty or trailing field, day zero,
    // a five-digit year, and a time after the date.
    const char16_t* cases[] = {u"",          u"abc",       u"31/02/2024", u"29/2/2023", u"5-3-2024",
                               u"5/3/2024x", u"32/1/2024", u"5/13/2024",  u"5//2024",   u"5/3/",
                               u"0/3/2024",  u"5/3/12345", u"05/03/2024 10:00"};
    for (const char16_t* text : cases) {
        TDateTime v;
        // Without settings, the process defaults with day-first order apply.
        EXPECT_FALSE(TryStrToDate(text, v)) << U8(text);
    }
    ExpectConvertError([] { StrToDate(u"abc"); }, u"'abc' is not a valid date");
}

TEST(StrToTime, AcceptedForms) {
    // Digits after the decimal point count whole milliseconds, so .5 means 5 ms and not half a
    // second. A lone hour is accepted, and an AM or PM marker may come before or after the time,
    // in any case, with or without a space.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"14:07", "14:07:00.000"},
        {u"14:07:09", "14:07:09.000"},
        {u"14:07:09.045", "14:07:09.045"},
        {u"14:07:09.5", "14:07:09.005"},  // a count of milliseconds
        {u"9", "09:00:00.000"},
        {u" 9:30 ", "09:30:00.000"},
        {u"2:07 PM", "14:07:00.000"},
        {u"2:07pm", "14:07:00.000"},
        {u"12:00 AM", "00:00:00.000"},
        {u"12:00 pm", "12:00:00.000"},
        {u"AM 9:30", "09:30:00.000"},
        {u"PM 1:15", "13:15:00.000"},
    };
    for (const auto& [text, want] : cases) {
        TDateTime v = -1;
        ASSERT_TRUE(TryStrToTime(text, v)) << U8(text);
        EXPECT_EQ(Show(v).substr(11), want) << U8(text);
        // The result is a pure time in the range [0, 1) with no day part.
        EXPECT_LT(v, 1.0) << U8(text);
        EXPECT_GE(v, 0.0) << U8(text);
    }
}

TEST(StrToTime, RejectedForms) {
    // In 12-hour form the hour must be 1 to 12, so 13 PM and 0 AM fail. Minutes and seconds stop
    // at 59 and milliseconds at 999. '.' is not the default separator, and a second marker counts
    // as trailing text.
    const char16_t* cases[] = {u"",          u"abc",      u"25:00",     u"24:00",        u"13:00 PM",
                               u"0:00 AM",   u"14:60",    u"14:07:60",  u"14:07:",       u"14:07 XM",
                               u"14.07",     u"9:30 AM PM", u"14:07:09.1000"};
    for (const char16_t* text : cases) {
        TDateTime v;
        EXPECT_FALSE(TryStrToTime(text, v)) << U8(text);
    }
    ExpectConvertError([] { StrToTime(u"abc"); }, u"'abc' is not a valid time");
}

TEST(StrToTime, SeparatorsAndMarkersFromSettings) {
    TFormatSettings fs = FormatSettings();
    fs.TimeSeparator = u'.';
    fs.DecimalSeparator = u',';
    fs.TimePMString = u"nachm.";
    EXPECT_EQ(Show(StrToTime(u"2.07 nachm.", fs)).substr(11), "14:07:00.000");
    EXPECT_EQ(Show(StrToTime(u"14.07.09,045", fs)).substr(11), "14:07:09.045");
    // The settings replace the default separators, so ':' no longer parses.
    EXPECT_THROW(StrToTime(u"14:07", fs), EConvertError);
}

TEST(StrToDateTime, DateWithOptionalTimeOrTimeAlone) {
    FixedClock clock;
    // A date may stand alone or with a time, and a time alone lands on day 0. 1899-12-29 06:00 is
    // -1.25 because for days before day 0 the time counts away from zero.
    const std::pair<const char16_t*, double> cases[] = {
        {u"05/03/2024 14:07:09", At(2024, 3, 5, 14, 7, 9)},
        {u"05/03/2024 2:07 PM", At(2024, 3, 5, 14, 7)},
        {u"05/03/2024", EncodeDate(2024, 3, 5)},
        {u"14:07", EncodeTime(14, 7, 0, 0)},
        {u"29/12/1899 06:00", -1.25},  // negative day: the time counts away from zero
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(StrToDateTime(text), want) << U8(text);

    // A bad time after a valid date fails the whole parse, and so does an impossible date with a
    // valid time.
    for (const char16_t* text : {u"", u"05/03/2024 25:00", u"05/03/2024 x", u"31/02/2024 10:00"}) {
        TDateTime v;
        EXPECT_FALSE(TryStrToDateTime(text, v)) << U8(text);
    }
    ExpectConvertError([] { StrToDateTime(u"abc"); }, u"'abc' is not a valid date and time");
}

TEST(Now, UsesInstalledClockUntilReset) {
    {
        FixedClock clock;
        // Date is the integer part of the fixed Now and Time is its fraction.
        EXPECT_EQ(Now(), At(2025, 6, 15, 10, 30));
        EXPECT_EQ(Date(), EncodeDate(2025, 6, 15));
        EXPECT_EQ(Time(), EncodeTime(10, 30, 0, 0));
    }
    // With the real clock back, only loose bounds can be checked.
    const TDateTime now = Now();
    EXPECT_GT(now, EncodeDate(2024, 1, 1));
    EXPECT_LT(now, EncodeDate(2200, 1, 1));
    EXPECT_EQ(Date(), std::floor(Date()));
    EXPECT_LT(Time(), 1.0);
}
