/*
 * Checks how calendar dates become stored day numbers and back, how typed and patterned texts
 * become dates, how dates become timeline labels, and how the periods of a timeline are bounded
 * and counted. Impossible or out-of-range dates are expected to store as kNoDate, the stored form
 * of the cleared record. Unreadable stored values are expected to read back as today. The Dates
 * fixture installs FixedNow before each test and removes it afterwards, so every "today" answer is
 * 17 May 2024.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/vcl/DateUtils.h"
#include "runtime/records/dates_and_timeline_periods.h"

using namespace cv;

namespace {

// Sets each field directly, so the tests can also write dates no calendar has, such as month 13 or
// day 0.
TYearMonthDay YMD(int32_t y, int32_t m, int32_t d) {
    TYearMonthDay r;
    r.year = y;
    r.month = m;
    r.day = d;
    return r;
}

// Writes the raw fields without padding or clamping, so failure messages show exactly what was
// held.
std::string Show(const TYearMonthDay& d) {
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

// Compares through Show, so only year, month and day take part and a mismatch prints both dates.
void ExpectDate(const TYearMonthDay& actual, const TYearMonthDay& expected, const std::string& what) {
    EXPECT_EQ(Show(actual), Show(expected)) << what;
}

// Narrows each UTF-16 unit to one byte; the texts shown here are ASCII, which this keeps intact.
std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Today is 17 May 2024 (Julian day 2460447.5) during these tests.
TDateTime FixedNow() { return EncodeDate(2024, 5, 17) + 0.4; }
// The date FixedNow reports, which the conversions give back for values they cannot read.
const TYearMonthDay kToday = YMD(2024, 5, 17);
// The Julian day of today, which the unshifted conversion answers for dates it refuses.
constexpr double kTodayJulian = 2460447.5;

// What the cleared record (1 January -4001) stores as, and the no-date answer of every conversion
// below.
constexpr double kNoDate = 1903316.5;
// The stored value of 1 July 1850, where a typed year without month and day also lands.
constexpr double k1July1850 = 4040530.5;

class Dates : public ::testing::Test {
protected:
    // SetNowFunction replaces the clock the date code consults. TearDown clears it with nullptr,
    // so the fixed clock does not outlive the test.
    void SetUp() override { SetNowFunction(FixedNow); }
    void TearDown() override { SetNowFunction(nullptr); }
};

}  // namespace

TEST_F(Dates, ClearedRecordIsTheNoDateValue) {
    TYearMonthDay d = YMD(1999, 3, 7);
    ClearAYearMonthDayRec(d);
    ExpectDate(d, YMD(-4001, 1, 1), "cleared");
    ExpectDate(AClearYearMonthDayRec(), YMD(-4001, 1, 1), "cleared");
    EXPECT_EQ(kNoDateStoredValue, kNoDate);
    EXPECT_EQ(YearMonthDayToJulianAddingConst(d), kNoDate);
    ExpectDate(JulianDateToYearMonthDayRemovingConst(kNoDate), d, "no date back");
    for (bool abbreviated : {false, true})
        for (TTimeLinePlotbase basis : {tlpb_years, tlpb_months, tlpb_custom})
            EXPECT_EQ(JulianToStringRemovingConst(kNoDate, basis, abbreviated), u"??");
}

// Out-of-range month and day are clamped before storing: month 13 becomes December, day 99 becomes
// 31 and day 0 becomes 1. A day the month lacks, a year outside -4499 to 5499, or a year that
// would wrap stores kNoDate. Years are shifted by 4500 before the leap check, so -44 becomes 4456
// and 2000 becomes 6500, a century year that is no leap year. That is why 29 February 2000 is
// refused while 29 February 2024 (6524) is kept.
TEST_F(Dates, StoredValues) {
    struct Case { TYearMonthDay date; double stored; const char* why; };
    const Case cases[] = {
        {YMD(1850, 7, 1), k1July1850, "midnight ends in .5"},
        {YMD(1850, 3, 7), 4040414.5, ""},
        {YMD(-44, 3, 15), 3348654.5, "stored as 4456"},
        {YMD(1850, 13, 31), 4040713.5, "month 13 is December"},
        {YMD(1850, 12, 99), 4040713.5, "day above 31 is 31"},
        {YMD(1850, 7, 0), k1July1850, "day 0 is day 1"},
        {YMD(1850, -5, 1), YearMonthDayToJulianAddingConst(YMD(1850, 1, 1)), "month below 1 is January"},
        {YMD(5499, 12, 31), 5373483.5, "last storable day"},
        {YMD(1850, 2, 30), kNoDate, "impossible date"},
        {YMD(1850, 4, 31), kNoDate, "impossible date"},
        {YMD(2000, 2, 29), kNoDate, "6500 is no leap year"},
        {YMD(5500, 1, 1), kNoDate, "beyond the calendar"},
        {YMD(-4500, 12, 31), kNoDate, "before the calendar"},
        {YMD(61036, 1, 1), kNoDate, "would wrap as 16 bits"},
        {YMD(INT32_MAX, 1, 1), kNoDate, ""},
        {YMD(INT32_MIN, 1, 1), kNoDate, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(YearMonthDayToJulianAddingConst(c.date), c.stored) << Show(c.date) << " " << c.why;
}

// The round trips span from -4499, the earliest year accepted, to 5499, and cross year 0 and the
// leap day of 2024.
TEST_F(Dates, StoredValuesReadBack) {
    const TYearMonthDay dates[] = {YMD(-4499, 1, 1), YMD(-4001, 1, 1), YMD(-1000, 2, 28), YMD(-44, 3, 15),
                                   YMD(-1, 12, 31),  YMD(0, 6, 30),    YMD(1, 1, 1),      YMD(1850, 7, 1),
                                   YMD(1900, 2, 28), YMD(2024, 2, 29), YMD(5499, 12, 31)};
    for (const TYearMonthDay& d : dates)
        ExpectDate(JulianDateToYearMonthDayRemovingConst(YearMonthDayToJulianAddingConst(d)), d, "round trip");

    // Zero, NaN and values far outside the calendar read back as today, not as the cleared record.
    // A value 0.4 above a midnight stays on that day.
    struct Case { double stored; TYearMonthDay date; const char* why; };
    const Case cases[] = {
        {0, kToday, "0 is today"},
        {std::numeric_limits<double>::quiet_NaN(), kToday, "no number"},
        {1e12, kToday, "outside the calendar"},
        {k1July1850 - 0.5, YMD(1850, 6, 30), "noon of the day before"},
        {k1July1850 + 0.4, YMD(1850, 7, 1), "during the day"},
    };
    for (const Case& c : cases) ExpectDate(JulianDateToYearMonthDayRemovingConst(c.stored), c.date, c.why);
}

// The time of day is dropped when converting. Infinity, 1e9 and dates after 5499 or impossible in
// the shifted calendar give kNoDate.
TEST_F(Dates, DateTimesToStoredValuesAndBack) {
    struct Case { TDateTime dt; double stored; };
    const Case cases[] = {
        {EncodeDate(1850, 7, 1), k1July1850},
        {EncodeDate(1999, 3, 7) + 0.75, YearMonthDayToJulianAddingConst(YMD(1999, 3, 7))},  // the time is dropped
        {EncodeDate(1850, 7, 1) - 0.75, k1July1850},  // before 1899 the time counts away from zero
        {EncodeDate(5499, 12, 31), 5373483.5},
        {EncodeDate(5500, 1, 1), kNoDate},
        {EncodeDate(2000, 2, 29), kNoDate},
        {std::numeric_limits<double>::infinity(), kNoDate},
        {1e9, kNoDate},
    };
    for (const Case& c : cases) EXPECT_EQ(DateTimeToJulianAddingConst(c.dt), c.stored) << c.dt;

    // 6350 is 1850 plus the 4500-year shift the stored values carry. With the flag true the shift
    // is taken off and 1 July 1850 results; with false the encoded year is kept.
    const TDateTime shifted = EncodeDate(6350, 7, 1) + 0.25;
    ExpectDate(DateToYearMonthDay(shifted, true), YMD(1850, 7, 1), "shift removed");
    ExpectDate(DateToYearMonthDayRemovingConst(shifted), YMD(1850, 7, 1), "shift removed");
    ExpectDate(DateToYearMonthDay(shifted, false), YMD(6350, 7, 1), "shift kept");
    // Values outside the calendar and NaN give today, whichever flag is passed.
    ExpectDate(DateToYearMonthDay(-1e9, true), kToday, "outside the calendar");
    ExpectDate(DateToYearMonthDay(std::nan(""), false), kToday, "no number");
}

// This conversion works without the shift, so 1 January 2000 gives its ordinary Julian day
// 2451544.5. Month 13 with day 0 is clamped to 1 December, but a day the month lacks, year 0, year
// 10000 and year 65537 give today's Julian day.
TEST_F(Dates, UnshiftedJulianDays) {
    struct Case { TYearMonthDay date; double julian; };
    const Case cases[] = {
        {YMD(2000, 1, 1), 2451544.5},
        {YMD(2000, 13, 0), 2451879.5},  // clamped to 1 December
        {YMD(2000, 2, 30), kTodayJulian},
        {YMD(0, 1, 1), kTodayJulian},
        {YMD(10000, 1, 1), kTodayJulian},
        {YMD(65537, 1, 1), kTodayJulian},  // not taken as year 1
    };
    for (const Case& c : cases) EXPECT_EQ(YearMonthDayToJulianDateSemConvertir(c.date), c.julian) << Show(c.date);
}

// A typed date is either a year alone, read as 1 July, or year/month/day, with surrounding
// whitespace allowed. A lone year must be four characters long: "-440" and "0000" pass, "-44" and
// "185" do not, yet "-44/3/15" is accepted. Month 13 and day 40 clamp to 31 December. Year/month
// alone, extra parts, letters, angle brackets, five digits and dates outside the calendar give the
// cleared record.
TEST_F(Dates, TypedDates) {
    struct Case { std::u16string text; TYearMonthDay date; };
    const TYearMonthDay none = AClearYearMonthDayRec();
    const Case cases[] = {
        {u"1850", YMD(1850, 7, 1)},
        {u"  1850\t", YMD(1850, 7, 1)},
        {u"1850/3/7", YMD(1850, 3, 7)},
        {u"1850/13/40", YMD(1850, 12, 31)},
        {u"-440", YMD(-440, 7, 1)},
        {u"-44/3/15", YMD(-44, 3, 15)},
        {u"0000", YMD(0, 7, 1)},
        {u"5499", YMD(5499, 7, 1)},
        {u"1850/3", none},
        {u"185", none},
        {u"-44", none},
        {u"1850/2/30", none},
        {u"5500", none},
        {u"99999", none},
        {u"<1850>", none},
        {u"1850<", none},
        {u"<no date found>", none},
        {u"abcd", none},
        {u"1850/x/7", none},
        {u"1850/3/7/1", none},
        {u"", none},
    };
    for (const Case& c : cases) {
        // The parser returns a stored value, so each case is checked by reading it back. A refused
        // text stores kNoDate, which reads back as the cleared record.
        const double stored = UserStrDateAndTimeParsed(c.text);
        ExpectDate(JulianDateToYearMonthDayRemovingConst(stored), c.date, Utf8(c.text));
    }
    EXPECT_EQ(UserStrDateAndTimeParsed(u"1850"), k1July1850);
    EXPECT_EQ(UserStrDateAndTimeParsed(u"1850/2/30"), kNoDate);
}

// Each letter run in the pattern reads the characters at the same positions of the value. yyyy
// reads a year and yy gives 2023 from "23"; m, d, h and n read one digit and mm, dd, hh and nn
// two. Other pattern characters only take up positions. Fields left unread get month 1 and day 1.
// Hour 25 and minute 75 clamp to 23 and 59. If the value and the pattern differ in length, every
// field is 0.
TEST_F(Dates, DatesReadFromPatternedValues) {
    struct Case { std::u16string value, pattern; int32_t y, mo, d, h, mi; };
    const Case cases[] = {
        {u"20230405", u"yyyymmdd", 2023, 4, 5, 0, 0},
        {u"230405", u"yymmdd", 2023, 4, 5, 0, 0},
        {u"log 2023-04-05 13_07.txt", u"log yyyy-mm-dd hh_nn.txt", 2023, 4, 5, 13, 7},
        {u"202345", u"yyyymd", 2023, 4, 5, 0, 0},
        {u"2023xx05", u"yyyymmdd", 2023, 1, 5, 0, 0},     // no month: its lower bound
        {u"20231340", u"yyyymmdd", 2023, 12, 31, 0, 0},   // clamped
        {u"20230405", u"yyyymmmd", 2023, 1, 5, 0, 0},     // a run of 3 reads nothing
        {u"023", u"yyy", 0, 1, 1, 0, 0},
        {u"2575", u"hhnn", 0, 1, 1, 23, 59},
        {u"2023045", u"yyyymmdd", 0, 0, 0, 0, 0},  // lengths differ
    };
    for (const Case& c : cases) {
        const TYrMmDyHrMn r = DatefromUsersString(c.value, c.pattern);
        const std::string what = Utf8(c.value) + " / " + Utf8(c.pattern);
        EXPECT_EQ(r.year, c.y) << what;
        EXPECT_EQ(r.month, c.mo) << what;
        EXPECT_EQ(r.day, c.d) << what;
        EXPECT_EQ(r.hour, c.h) << what;
        EXPECT_EQ(r.minute, c.mi) << what;
    }
}

// Double letters write two padded digits and single letters write without padding. Runs the reader
// does not use (yyy, ddd, mmmm) write nothing, while every other character is copied.
TEST_F(Dates, DatesWrittenByPatterns) {
    TYrMmDyHrMn t;
    t.year = 2023;
    t.month = 4;
    t.day = 5;
    t.hour = 13;
    t.minute = 7;
    struct Case { std::u16string pattern, text; };
    const Case cases[] = {
        {u"yyyymmdd", u"20230405"},
        {u"yymmdd", u"230405"},
        {u"d/m/yyyy h:n", u"5/4/2023 13:7"},
        {u"Date: dd.mm.yyyy hh-nn", u"Date: 05.04.2023 13-07"},
        {u"yyy|ddd|mmmm", u"||"},
        {u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(StringFromTYrMmDyHrMn(t, c.pattern), c.text) << Utf8(c.pattern);

    // What a pattern writes, the same pattern reads back.
    for (const std::u16string pattern : {u"yymmdd", u"yyyymmddhhnn", u"dd-mm-yy"}) {
        // Only year, month and day are compared, since none of these patterns carries a time the
        // record could lose.
        const TYrMmDyHrMn back = DatefromUsersString(StringFromTYrMmDyHrMn(t, pattern), pattern);
        EXPECT_EQ(back.year, 2023) << Utf8(pattern);
        EXPECT_EQ(back.month, 4) << Utf8(pattern);
        EXPECT_EQ(back.day, 5) << Utf8(pattern);
    }
}

TEST_F(Dates, Labels) {
    struct Case { TYearMonthDay date; TTimeLinePlotbase basis; std::u16string full, abbreviated; };
    const Case cases[] = {
        {YMD(1999, 3, 7), tlpb_millennia, u"1999", u"1999"},
        {YMD(1999, 3, 7), tlpb_decades, u"1999", u"1999"},
        {YMD(1999, 3, 7), tlpb_years, u"1999", u"99"},
        {YMD(1999, 3, 7), tlpb_months, u"1999/Mar", u"Mar"},
        {YMD(1999, 3, 7), tlpb_weeks, u"1999/Mar/07", u"w"},
        {YMD(1999, 3, 7), tlpb_days, u"1999/Mar/07", u"7"},
        {YMD(1999, 3, 7), tlpb_hours, u"1999/Mar/07 00", u"0"},
        {YMD(1999, 3, 7), tlpb_custom, u"1999/Mar/07 00:00", u"99/Mar/07 00:00"},
        {YMD(1999, 3, 7), tlpb_unknown, u"1999/Mar/07 00:00", u"99/Mar/07 00:00"},
        {YMD(2005, 12, 1), tlpb_years, u"2005", u"05"},
        {YMD(-44, 3, 15), tlpb_months, u"-0044/Mar", u"Mar"},
        {YMD(-44, 3, 15), tlpb_centuries, u"-0044", u"-0044"},
        {YMD(-44, 3, 15), tlpb_years, u"-0044", u"-44"},
        {YMD(-2001, 3, 15), tlpb_datafield, u"-2001/Mar/15 00:00", u"-01/Mar/15 00:00"},
        {YMD(-4001, 1, 1), tlpb_years, u"-4001", u"-01"},
        {YMD(5, 1, 1), tlpb_years, u"0005", u"05"},
        {YMD(0, 1, 1), tlpb_decades, u"0000", u"0000"},
        {YMD(12345, 1, 1), tlpb_years, u"12345", u"45"},
        {YMD(1999, 2, 29), tlpb_months, u"1999/Feb", u"Feb"},
        {YMD(1999, 2, 30), tlpb_years, u"??", u"??"},
        {YMD(1999, 0, 1), tlpb_months, u"??", u"??"},
        {YMD(1999, 4, 0), tlpb_days, u"??", u"??"},
    };
    // Abbreviations keep only the finest part: a two-digit year with its sign, the month name, the
    // unpadded day, the hour, or "w" for weeks. Centuries and longer keep the full year, and
    // custom keeps a two-digit year in front of the rest.
    for (const Case& c : cases) {
        const std::string what = Show(c.date) + " basis " + std::to_string(c.basis);
        EXPECT_EQ(YearMonthDayAsString(c.date, c.basis), c.full) << what;
        EXPECT_EQ(AbbreviatedYearMonthDayAsString(c.date, c.basis), c.abbreviated) << what;
    }

    struct Pattern { TTimeLinePlotbase basis; std::u16string pattern; };
    const Pattern patterns[] = {
        {tlpb_millennia, u"yyyy"},         {tlpb_centuries, u"yyyy"},      {tlpb_decades, u"yyyy"},
        {tlpb_years, u"yyyy"},             {tlpb_months, u"yyyy/mmm"},     {tlpb_weeks, u"yyyy/mmm/dd"},
        {tlpb_days, u"yyyy/mmm/dd"},       {tlpb_hours, u"yyyy/mmm/dd hh"}, {tlpb_unknown, u"yyyy/mmm/dd hh:nn"},
        {tlpb_datafield, u"yyyy/mmm/dd hh:nn"}, {tlpb_spare, u"yyyy/mmm/dd hh:nn"},
    };
    // The pattern behind each full label; unknown, datafield and spare share the minutes pattern
    // with custom.
    for (const Pattern& p : patterns) EXPECT_EQ(TimeLineBasisFormatString(p.basis), p.pattern) << int(p.basis);
}

TEST_F(Dates, LabelsOfStoredValues) {
    EXPECT_EQ(JulianToStringRemovingConst(k1July1850, tlpb_months, false), u"1850/Jul");
    EXPECT_EQ(JulianToStringRemovingConst(k1July1850, tlpb_months, true), u"Jul");
    EXPECT_EQ(JulianToStringRemovingConst(3348654.5, tlpb_days, false), u"-0044/Mar/15");
    EXPECT_EQ(JulianToStringRemovingConst(0, tlpb_days, false), u"2024/May/17");  // today
    EXPECT_EQ(JulianToStringRemovingConst(kNoDate, tlpb_days, false), u"??");
}

// Centuries and millennia come from dividing the year toward zero, so -44 falls in 0 to 99 and
// -1500 in -1000 to -1. Month and week ends follow leap years: 2000 and -44 give February 29 days,
// 1900 and -100 give 28. Days, hours and unknown give the date itself. For month 13 the start
// keeps the month, while the end is today.
TEST_F(Dates, StartAndEndOfPeriods) {
    struct Case { TYearMonthDay date; TTimeLinePlotbase basis; TYearMonthDay start, end; };
    const Case cases[] = {
        {YMD(1999, 3, 7), tlpb_millennia, YMD(1000, 1, 1), YMD(1999, 12, 31)},
        {YMD(1999, 3, 7), tlpb_centuries, YMD(1900, 1, 1), YMD(1999, 12, 31)},
        {YMD(-44, 3, 15), tlpb_centuries, YMD(0, 1, 1), YMD(99, 12, 31)},  // divided toward zero
        {YMD(-1500, 3, 15), tlpb_millennia, YMD(-1000, 1, 1), YMD(-1, 12, 31)},
        {YMD(1901, 3, 7), tlpb_decades, YMD(1900, 1, 1), YMD(1909, 12, 31)},
        {YMD(1999, 3, 7), tlpb_years, YMD(1999, 1, 1), YMD(1999, 12, 31)},
        {YMD(1999, 2, 7), tlpb_months, YMD(1999, 2, 1), YMD(1999, 2, 28)},
        {YMD(2000, 2, 7), tlpb_weeks, YMD(2000, 2, 1), YMD(2000, 2, 29)},
        {YMD(1900, 2, 7), tlpb_months, YMD(1900, 2, 1), YMD(1900, 2, 28)},
        {YMD(1999, 4, 7), tlpb_months, YMD(1999, 4, 1), YMD(1999, 4, 30)},
        {YMD(-44, 2, 7), tlpb_months, YMD(-44, 2, 1), YMD(-44, 2, 29)},
        {YMD(-100, 2, 7), tlpb_months, YMD(-100, 2, 1), YMD(-100, 2, 28)},
        {YMD(1999, 13, 7), tlpb_months, YMD(1999, 13, 1), kToday},
        {YMD(1999, 3, 7), tlpb_days, YMD(1999, 3, 7), YMD(1999, 3, 7)},
        {YMD(1999, 3, 7), tlpb_hours, YMD(1999, 3, 7), YMD(1999, 3, 7)},
        {YMD(1999, 3, 7), tlpb_unknown, YMD(1999, 3, 7), YMD(1999, 3, 7)},
    };
    for (const Case& c : cases) {
        const std::string what = Show(c.date) + " basis " + std::to_string(c.basis);
        ExpectDate(StartOfPeriod(c.date, c.basis), c.start, "start " + what);
        ExpectDate(EndOfPeriod(c.date, c.basis), c.end, "end " + what);
    }
}

// In every row PeriodNumberFor is one less than PeriodsBetween, and swapping the dates changes
// neither. Decades from 1901 to 1950 count five and centuries from 1901 to 1999 count one. Hours
// and unknown always count one period.
TEST_F(Dates, PeriodCounts) {
    struct Case { TYearMonthDay from, to; TTimeLinePlotbase basis; int32_t between, number; };
    const Case cases[] = {
        {YMD(1901, 1, 1), YMD(1950, 1, 1), tlpb_decades, 5, 4},
        {YMD(1950, 1, 1), YMD(1901, 1, 1), tlpb_decades, 5, 4},
        {YMD(1901, 1, 1), YMD(1999, 1, 1), tlpb_centuries, 1, 0},
        {YMD(1901, 1, 1), YMD(2001, 1, 1), tlpb_centuries, 2, 1},
        {YMD(-44, 1, 1), YMD(1999, 1, 1), tlpb_millennia, 3, 2},
        // One date spans one period.
        {YMD(2000, 1, 1), YMD(2000, 1, 1), tlpb_years, 1, 0},
        // Years and months by the calendar, whatever the days between: the
        // first of a year or month starts its period, leap year or not.
        {YMD(2004, 1, 1), YMD(2005, 1, 1), tlpb_years, 2, 1},   // 366 days
        {YMD(2000, 1, 1), YMD(2001, 1, 1), tlpb_years, 2, 1},   // 365 days
        {YMD(2001, 1, 1), YMD(2002, 1, 1), tlpb_years, 2, 1},
        {YMD(-45, 1, 1), YMD(-44, 1, 1), tlpb_years, 2, 1},
        {YMD(2018, 1, 1), YMD(2020, 1, 1), tlpb_years, 3, 2},   // 730 days: 1.999 years
        {YMD(2018, 1, 1), YMD(2020, 12, 31), tlpb_years, 3, 2},
        {YMD(2018, 1, 1), YMD(2018, 3, 1), tlpb_months, 3, 2},  // 59 days: 1.94 months
        {YMD(2018, 1, 1), YMD(2018, 3, 2), tlpb_months, 3, 2},
        {YMD(2018, 1, 1), YMD(2018, 7, 1), tlpb_months, 7, 6},  // 181 days: 5.95 months
        {YMD(2018, 7, 1), YMD(2018, 1, 1), tlpb_months, 7, 6},
        {YMD(2017, 11, 1), YMD(2019, 2, 28), tlpb_months, 16, 15},
        {YMD(2000, 1, 1), YMD(2000, 3, 1), tlpb_months, 3, 2},
        // Weeks: four a month, days 1-7, 8-14, 15-21 and 22 to the end.
        {YMD(2000, 1, 1), YMD(2000, 3, 1), tlpb_weeks, 9, 8},
        {YMD(2000, 1, 1), YMD(2000, 1, 7), tlpb_weeks, 1, 0},
        {YMD(2000, 1, 1), YMD(2000, 1, 8), tlpb_weeks, 2, 1},
        {YMD(2000, 1, 1), YMD(2000, 1, 22), tlpb_weeks, 4, 3},
        {YMD(2000, 1, 1), YMD(2000, 1, 31), tlpb_weeks, 4, 3},
        {YMD(2000, 1, 1), YMD(2000, 2, 29), tlpb_weeks, 8, 7},
        // Days: the last day is a period of its own.
        {YMD(2000, 1, 1), YMD(2000, 3, 1), tlpb_days, 60, 59},
        {YMD(2000, 3, 1), YMD(2000, 1, 1), tlpb_days, 60, 59},
        {YMD(2000, 1, 1), YMD(2000, 3, 1), tlpb_hours, 1, 0},
        {YMD(2000, 1, 1), YMD(2000, 3, 1), tlpb_unknown, 1, 0},
    };
    for (const Case& c : cases) {
        const std::string what = Show(c.from) + " to " + Show(c.to) + " basis " + std::to_string(c.basis);
        EXPECT_EQ(PeriodsBetween(c.from, c.to, c.basis), c.between) << what;
        EXPECT_EQ(PeriodNumberFor(c.from, c.to, c.basis), c.number) << what;
    }
}

// JulianDateDetails takes a one-based period number and the timeline's basis, dates and period
// count. With days and a single period, the whole of January 1850 is one period, and its middle,
// start and end are all 16 January. A count of 0 gives the same.
TEST_F(Dates, PeriodsOfATimeline) {
    TTimeLineDataRec t;
    t.basis = tlpb_days;
    t.start_date = YearMonthDayToJulianAddingConst(YMD(1850, 1, 1));
    t.finish_date = YearMonthDayToJulianAddingConst(YMD(1850, 1, 31));
    t.periods = 1;
    TDateTimeDetailsRec r = JulianDateDetails(1, t);
    ExpectDate(r.period_mid, YMD(1850, 1, 16), "middle of the timeline");
    ExpectDate(r.period_start, YMD(1850, 1, 16), "start");
    ExpectDate(r.period_end, YMD(1850, 1, 16), "end");
    t.periods = 0;  // taken as one period
    ExpectDate(JulianDateDetails(1, t).period_mid, YMD(1850, 1, 16), "no periods");

    // Twelve monthly periods of 2000: period 2 is February, from the 1st to the 29th with the 15th
    // as its middle, and it labels "2000/Feb" or "Feb".
    t.basis = tlpb_months;
    t.start_date = YearMonthDayToJulianAddingConst(YMD(2000, 1, 1));
    t.finish_date = YearMonthDayToJulianAddingConst(YMD(2000, 12, 31));
    t.periods = 12;
    r = JulianDateDetails(2, t);
    ExpectDate(r.period_mid, YMD(2000, 2, 15), "month 2");
    ExpectDate(r.period_start, YMD(2000, 2, 1), "month 2 start");
    ExpectDate(r.period_end, YMD(2000, 2, 29), "month 2 end");
    EXPECT_EQ(JulianDateStrFromTimelineData(2, t, false), u"2000/Feb");
    EXPECT_EQ(JulianDateStrFromTimelineData(2, t, true), u"Feb");

    // With the same dates and basis years, the bounds are expected on the 15th of January and of
    // December 2000.
    t.basis = tlpb_years;
    r = JulianDateDetails(2, t);
    ExpectDate(r.period_start, YMD(2000, 1, 15), "years: from January");
    ExpectDate(r.period_end, YMD(2000, 12, 15), "years: to December");

    // Five decades from 1901 to 1950: the middle year of period 2 is 1916, while its bounds are
    // the calendar decade 1910 to 1919.
    t.basis = tlpb_decades;
    t.start_date = YearMonthDayToJulianAddingConst(YMD(1901, 1, 1));
    t.finish_date = YearMonthDayToJulianAddingConst(YMD(1950, 12, 31));
    t.periods = 5;
    r = JulianDateDetails(2, t);
    EXPECT_EQ(r.period_mid.year, 1916);
    EXPECT_EQ(r.period_start.year, 1910);
    EXPECT_EQ(r.period_end.year, 1919);

    // Two centuries from -250 to -51: period 1 has middle year -200, and its bounds are -200 and
    // -101 once the century is taken by dividing toward zero.
    t.basis = tlpb_centuries;
    t.start_date = YearMonthDayToJulianAddingConst(YMD(-250, 1, 1));
    t.finish_date = YearMonthDayToJulianAddingConst(YMD(-51, 12, 31));
    t.periods = 2;
    r = JulianDateDetails(1, t);
    EXPECT_EQ(r.period_mid.year, -200);
    EXPECT_EQ(r.period_start.year, -200);  // divided toward zero
    EXPECT_EQ(r.period_end.year, -101);
    EXPECT_EQ(JulianDateStrFromTimelineData(1, t, false), u"-0200");
}
