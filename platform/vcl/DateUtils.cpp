/*
 * Works with TDateTime values: a double counting days from day 0, with the fraction as time of
 * day. It converts such values to and from calendar parts, formats them with format strings, and
 * parses date and time text. Integer day arithmetic goes through the civil-date helpers, keyed to
 * 1970-01-01, and kUnixEpochDate shifts between the two day counts. Every decoder first rounds a
 * value to whole milliseconds through ToStamp. The current moment comes from g_now when it is set,
 * else from the local system clock. That choice also fills in the missing or two-digit years of
 * parsed dates.
 */
#include "platform/vcl/DateUtils.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <string_view>

#include "platform/vcl/SysUtils.h"

namespace cv {

namespace {

// 24 × 60 × 60 × 1000.
constexpr int64_t kMSecsPerDay = 86'400'000;
constexpr int64_t kUnixEpochDate = 25569;  // 1970-01-01 as TDateTime
constexpr double kMaxDays = 3'000'000;     // beyond 9999-12-31 either way

// Null means the system clock. Set by SetNowFunction and read by Now, Date, Time and date parsing.
TNowFunction g_now = nullptr;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Moves January and February to the end of the previous year, so each year starts in March and
    // the leap day falls last.
    y -= m <= 2;
    // Floor division by 400 for negative years too: y = -1 gives era -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since 1 March of that year. The month term gives 0 for March and 31 for April: (153 +
    // 2) / 5 = 31.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Traced for 1970-01-01: y = 1969, era 4, yoe 369, doy 306, doe 135080. 4 × 146097 + 135080 =
    // 719468, so the result is 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    // Splits days into 400-year eras of 146097 days, flooring for dates before the era start.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Year of the era, with the 4-, 100- and 400-year leap days taken out before dividing by 365.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next civil year, undoing the shift in DaysFromCivil.
    y = yoe + era * 400 + (m <= 2);
}

// A TDateTime split into whole days (TDateTime's integer part) and
// milliseconds of the day, rounded to the millisecond.
struct Stamp {
    bool ok = false;
    int64_t days = 0;
    int64_t msec = 0;
};

Stamp ToStamp(TDateTime dt) {
    Stamp s;
    // NaN, infinity and values beyond kMaxDays leave ok false, so every decoder yields zeros.
    if (!std::isfinite(dt) || std::fabs(dt) > kMaxDays) return s;
    // Rounding happens before splitting, so a time just short of midnight can roll into the next
    // day.
    const int64_t ms = static_cast<int64_t>(std::nearbyint(dt * static_cast<double>(kMSecsPerDay)));
    s.ok = true;
    s.days = ms / kMSecsPerDay;
    // Division truncates toward zero and the time is taken from the magnitude. For example, -1.25
    // gives days -1 and msec 21,600,000, which is 06:00.
    s.msec = (ms < 0 ? -ms : ms) % kMSecsPerDay;
    return s;
}

struct Parts {
    uint16_t year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
    int dow = 0;
};

// Decodes every field once per format call. An undecodable value gives zeros, with dow 0.
Parts Decode(TDateTime dt) {
    Parts p;
    uint16_t y, m, d, h, n, s, ms;
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, n, s, ms);
    p.year = y; p.month = m; p.day = d;
    p.hour = h; p.min = n; p.sec = s; p.msec = ms;
    p.dow = DayOfWeek(dt);
    return p;
}

TDateTime SystemNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Milliseconds since the epoch modulo 1000. This is negative before 1970, which is why it is
    // clamped below.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    TDateTime date = 0, time = 0;
    TryEncodeDate(static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
                  static_cast<uint16_t>(tm.tm_mday), date);
    TryEncodeTime(static_cast<uint16_t>(tm.tm_hour), static_cast<uint16_t>(tm.tm_min),
                  static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec),
                  static_cast<uint16_t>(ms < 0 ? 0 : ms), time);
    // When an encode fails, its part stays 0.
    return date + time;
}

char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Case-insensitive (ASCII) prefix test.
bool StartsWithText(std::u16string_view s, size_t pos, std::u16string_view prefix) {
    // An empty prefix never matches. pos must not exceed s.size().
    if (prefix.empty() || s.size() - pos < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (AsciiUpper(s[pos + i]) != AsciiUpper(prefix[i])) return false;
    return true;
}

void AppendNumber(std::u16string& out, unsigned value, int minDigits) {
    std::u16string s = IntToStr(value);
    // Zero-pads to minDigits but never shortens: 2024 with 2 digits stays "2024".
    if (static_cast<int>(s.size()) < minDigits) out.append(static_cast<size_t>(minDigits) - s.size(), u'0');
    out += s;
}

// ---------------------------------------------------------------------------
// FormatDateTime

class DateTimeWriter {
public:
    DateTimeWriter(TDateTime dt, const TFormatSettings& fs) : fs_(fs), p_(Decode(dt)) {}

    std::u16string Write(std::u16string_view fmt) {
        // An empty format behaves like "c".
        Append(fmt.empty() ? std::u16string_view(u"c") : fmt, 0);
        return std::move(out_);
    }

private:
    // Level 0 is the caller's format. Named formats such as "ddddd", "t" or "c" expand at most two
    // levels deep, so a settings format that names itself stops expanding.
    static constexpr int kMaxNesting = 2;  // formats named inside formats

    void Nested(std::u16string_view fmt, int level) {
        if (level < kMaxNesting) Append(fmt, level + 1);
    }

    bool TimeIsZero() const { return p_.hour == 0 && p_.min == 0 && p_.sec == 0 && p_.msec == 0; }

    // Whether an am/pm marker follows before the next h, outside quotes.
    static bool TwelveHour(std::u16string_view fmt, size_t i) {
        char16_t quote = 0;
        for (; i < fmt.size(); ++i) {
            const char16_t c = fmt[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'a' || c == u'A') {
                return StartsWithText(fmt, i, u"am/pm") || StartsWithText(fmt, i, u"a/p") ||
                       StartsWithText(fmt, i, u"ampm");
            } else if (c == u'h' || c == u'H') {
                return false;
            }
        }
        return false;
    }

    void Append(std::u16string_view fmt, int level) {
        // Only letters update lastToken, so in "hh:mm" the m still follows H and means minutes,
        // while in "mm/dd" it means month.
        char16_t lastToken = u' ';
        size_t i = 0;
        while (i < fmt.size()) {
            const char16_t starter = fmt[i];
            char16_t token = AsciiUpper(starter);
            if (IsAsciiLetter(starter)) {
                if (token == u'M' && lastToken == u'H') token = u'N';
                lastToken = token;
            }
            size_t count = 1;
            ++i;
            // Takes the run of the exact same character. "yY" is therefore two runs of 1, not one
            // run of 2.
            auto takeCount = [&] {
                while (i < fmt.size() && fmt[i] == starter) {
                    ++i;
                    ++count;
                }
            };
            switch (token) {
                case u'Y':
                    takeCount();
                    // y or yy prints the last two digits (5 gives "05"); three or more y print at
                    // least four digits.
                    if (count <= 2) AppendNumber(out_, p_.year % 100u, 2);
                    else AppendNumber(out_, p_.year, 4);
                    break;
                case u'M':
                    takeCount();
                    // m and mm print the number. mmm prints the short name and longer runs print
                    // the long name. Month 0 prints no name.
                    if (count <= 2) AppendNumber(out_, p_.month, static_cast<int>(count));
                    else if (p_.month >= 1) out_ += (count == 3 ? fs_.ShortMonthNames : fs_.LongMonthNames)[p_.month - 1];
                    break;
                case u'D':
                    takeCount();
                    if (count <= 2) AppendNumber(out_, p_.day, static_cast<int>(count));
                    else if (count <= 4) {
                        // dow counts 1 for Sunday, as DayOfWeek returns it. A dow of 0 prints
                        // nothing.
                        if (p_.dow >= 1) out_ += (count == 3 ? fs_.ShortDayNames : fs_.LongDayNames)[p_.dow - 1];
                    } else {
                        // ddddd expands ShortDateFormat; six or more d expand LongDateFormat.
                        Nested(count == 5 ? fs_.ShortDateFormat : fs_.LongDateFormat, level);
                    }
                    break;
                case u'H': {
                    takeCount();
                    unsigned h = p_.hour;
                    if (TwelveHour(fmt, i)) {
                        // In 12-hour mode, 0 and 12 both show as 12, and 13 shows as 1.
                        h %= 12;
                        if (h == 0) h = 12;
                    }
                    AppendNumber(out_, h, count >= 2 ? 2 : 1);
                    break;
                }
                case u'N':
                    takeCount();
                    AppendNumber(out_, p_.min, count >= 2 ? 2 : 1);
                    break;
                case u'S':
                    takeCount();
                    AppendNumber(out_, p_.sec, count >= 2 ? 2 : 1);
                    break;
                case u'Z':
                    takeCount();
                    // z prints at least one digit and zzz or more print three. zz counts as z, so
                    // 5 ms gives "5".
                    AppendNumber(out_, p_.msec, count >= 3 ? 3 : 1);
                    break;
                case u'T':
                    takeCount();
                    // t expands ShortTimeFormat; tt or more expand LongTimeFormat.
                    Nested(count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat, level);
                    break;
                case u'C':
                    takeCount();
                    Nested(fs_.ShortDateFormat, level);
                    // Midnight omits the time part entirely.
                    if (!TimeIsZero()) {
                        out_.push_back(u' ');
                        Nested(fs_.LongTimeFormat, level);
                    }
                    break;
                case u'A': {
                    // at is the position of the 'a' itself, since i has already moved past it.
                    const size_t at = i - 1;
                    const bool pm = p_.hour >= 12;
                    if (StartsWithText(fmt, at, u"am/pm")) {
                        // Copies the format's own letters, keeping their case: "AM/PM" at 14:00
                        // gives "PM".
                        out_.append(fmt.substr(pm ? at + 3 : at, 2));
                        i = at + 5;
                    } else if (StartsWithText(fmt, at, u"a/p")) {
                        out_.push_back(fmt[pm ? at + 2 : at]);
                        i = at + 3;
                    } else if (StartsWithText(fmt, at, u"ampm")) {
                        out_ += pm ? fs_.TimePMString : fs_.TimeAMString;
                        i = at + 4;
                    } else {
                        // An 'a' that starts no marker is copied literally.
                        out_.push_back(starter);
                    }
                    break;
                }
                case u'/':
                    // A separator of 0 means none is written.
                    if (fs_.DateSeparator != 0) out_.push_back(fs_.DateSeparator);
                    break;
                case u':':
                    if (fs_.TimeSeparator != 0) out_.push_back(fs_.TimeSeparator);
                    break;
                case u'\'':
                case u'"': {
                    // Quoted text is copied without its quotes. An unclosed quote runs to the end
                    // of the format.
                    const size_t end = fmt.find(starter, i);
                    const size_t stop = end == std::u16string_view::npos ? fmt.size() : end;
                    out_.append(fmt.substr(i, stop - i));
                    i = end == std::u16string_view::npos ? fmt.size() : end + 1;
                    break;
                }
                default:
                    // Other characters, including letters without a meaning here, are copied as
                    // they are.
                    out_.push_back(starter);
                    break;
            }
        }
    }

    const TFormatSettings& fs_;
    Parts p_;
    std::u16string out_;
};

// ---------------------------------------------------------------------------
// Parsing

class Scanner {
public:
    explicit Scanner(std::u16string_view s) : s_(s) {}

    // Only the space character counts as a blank. Every primitive skips blanks first, so "1 / 2 /
    // 2024" parses.
    void Blanks() {
        while (pos_ < s_.size() && s_[pos_] == u' ') ++pos_;
    }
    bool AtEnd() {
        Blanks();
        return pos_ == s_.size();
    }
    // Up to four digits.
    bool Number(int& value, int& length) {
        Blanks();
        const size_t start = pos_;
        value = 0;
        // At most four digits are read. "12345" yields 1234 and leaves the 5, which then fails the
        // end or separator check.
        while (pos_ < s_.size() && pos_ - start < 4 && s_[pos_] >= u'0' && s_[pos_] <= u'9')
            value = value * 10 + (s_[pos_++] - u'0');
        // The length lets the caller tell a two-digit year from a four-digit one.
        length = static_cast<int>(pos_ - start);
        return length > 0;
    }
    bool Char(char16_t c) {
        Blanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool Text(std::u16string_view t) {
        Blanks();
        // Case-insensitive. An empty settings string never matches.
        if (!StartsWithText(s_, pos_, t)) return false;
        pos_ += t.size();
        return true;
    }

private:
    std::u16string_view s_;
    size_t pos_ = 0;
};

enum DateOrder { doMDY, doDMY, doYMD };

// The first Y, M or D letter decides the order: "dd/mm/yyyy" gives DMY and "yyyy-mm-dd" gives YMD.
// A format with none of these letters gives MDY.
DateOrder GetDateOrder(const std::u16string& fmt) {
    for (char16_t c : fmt) {
        switch (AsciiUpper(c)) {
            case u'Y': return doYMD;
            case u'M': return doMDY;
            case u'D': return doDMY;
            default: break;
        }
    }
    return doMDY;
}

// Goes through Now, so SetNowFunction also controls parsed years.
uint16_t CurrentYear() {
    uint16_t y, m, d;
    DecodeDate(Now(), y, m, d);
    return y;
}

bool ScanDate(Scanner& sc, const TFormatSettings& fs, TDateTime& value) {
    int n1, n2, n3, l1, l2, l3;
    // At least two numbers joined by the date separator are required.
    if (!sc.Number(n1, l1) || !sc.Char(fs.DateSeparator) || !sc.Number(n2, l2)) return false;
    const DateOrder order = GetDateOrder(fs.ShortDateFormat);
    int y, m, d, yearLength;
    if (sc.Char(fs.DateSeparator)) {
        if (!sc.Number(n3, l3)) return false;
        switch (order) {
            case doMDY: y = n3; yearLength = l3; m = n1; d = n2; break;
            case doDMY: y = n3; yearLength = l3; m = n2; d = n1; break;
            default:    y = n1; yearLength = l1; m = n2; d = n3; break;
        }
        // One- or two-digit years, traced with current year 2024 and window 50: base is 1974, "30"
        // becomes 1930, which is below base, so it becomes 2030, and "75" becomes 1975. A window
        // of 0 gives 20yy.
        if (yearLength <= 2) {
            const int base = CurrentYear() - fs.TwoDigitYearCenturyWindow;
            y += base / 100 * 100;
            if (fs.TwoDigitYearCenturyWindow > 0 && y < base) y += 100;
        }
    } else {
        // Two numbers take the current year. A YMD format reads them as month, then day.
        y = CurrentYear();
        if (order == doDMY) { d = n1; m = n2; }
        else { m = n1; d = n2; }
    }
    // Month or day 0 is refused later, by TryEncodeDate.
    if (y < 1 || y > 9999 || m > 12 || d > 31) return false;
    return TryEncodeDate(static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d), value);
}

bool ScanTime(Scanner& sc, const TFormatSettings& fs, TDateTime& value) {
    // Returns the hour offset for the marker, or -1 when there is none. The settings strings are
    // tried before the literals AM and PM.
    auto amPm = [&]() -> int {
        if (sc.Text(fs.TimeAMString) || sc.Text(u"AM")) return 0;
        if (sc.Text(fs.TimePMString) || sc.Text(u"PM")) return 12;
        return -1;
    };
    // The marker may come before the time ("PM 3") or after it ("3 PM").
    int baseHour = amPm();
    int hour, min = 0, sec = 0, msec = 0, length;
    // An hour alone is accepted: "3 PM" gives 15:00.
    if (!sc.Number(hour, length)) return false;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(min, length)) return false;
        if (sc.Char(fs.TimeSeparator)) {
            if (!sc.Number(sec, length)) return false;
            // The digits after the decimal separator are read as a whole number, so "12:30:15.5"
            // gives 5 ms, not 500.
            if (sc.Char(fs.DecimalSeparator) && !sc.Number(msec, length)) return false;
        }
    }
    if (baseHour < 0) baseHour = amPm();
    if (baseHour >= 0) {
        // With a marker the hour must be 1 to 12. 12 AM maps to 0 and 12 PM to 12.
        if (hour == 0 || hour > 12) return false;
        if (hour == 12) hour = 0;
        hour += baseHour;
    }
    if (hour > 23 || min > 59 || sec > 59 || msec > 999) return false;
    return TryEncodeTime(static_cast<uint16_t>(hour), static_cast<uint16_t>(min), static_cast<uint16_t>(sec),
                         static_cast<uint16_t>(msec), value);
}

[[noreturn]] void ThrowNotValid(const std::u16string& s, const char16_t* what) {
    // For example: 'abc' is not a valid date.
    throw EConvertError(u"'" + s + u"' is not a valid " + what);
}

}  // namespace

TDateTime Now() { return g_now ? g_now() : SystemNow(); }

// Decoding and re-encoding drops the time of day. A clock value out of range gives 0.
TDateTime Date() {
    uint16_t y, m, d;
    DecodeDate(Now(), y, m, d);
    TDateTime v = 0;
    TryEncodeDate(y, m, d, v);
    return v;
}

// Keeps only the time of day, so the result is in [0, 1).
TDateTime Time() {
    uint16_t h, n, s, ms;
    DecodeTime(Now(), h, n, s, ms);
    TDateTime v = 0;
    TryEncodeTime(h, n, s, ms, v);
    return v;
}

void SetNowFunction(TNowFunction f) { g_now = f; }

// Gregorian rule: 1900 is not a leap year and 2000 is.
bool IsLeapYear(uint16_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

uint16_t DaysInAMonth(uint16_t year, uint16_t month) {
    static const uint16_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An invalid month gives 0, which makes every day fail in TryEncodeDate.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime& value) {
    if (year < 1 || year > 9999 || day < 1 || day > DaysInAMonth(year, month)) return false;
    // For example, 1970-01-01 gives 0 + 25569.
    value = static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochDate);
    return true;
}

TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day) {
    TDateTime v;
    if (!TryEncodeDate(year, month, day, v)) throw EConvertError(u"Invalid argument to date encode");
    return v;
}

bool TryEncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec, TDateTime& value) {
    if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) return false;
    // For example, 12:00:00.000 is 43,200,000 ms, which gives 0.5.
    const int64_t ms = ((hour * 60 + min) * 60 + sec) * int64_t{1000} + msec;
    value = static_cast<double>(ms) / static_cast<double>(kMSecsPerDay);
    return true;
}

TDateTime EncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec) {
    TDateTime v;
    if (!TryEncodeTime(hour, min, sec, msec, v)) throw EConvertError(u"Invalid argument to time encode");
    return v;
}

void DecodeDate(TDateTime dt, uint16_t& year, uint16_t& month, uint16_t& day) {
    // Zeros stand for an undecodable value, including years outside 1 to 9999.
    year = month = day = 0;
    const Stamp s = ToStamp(dt);
    if (!s.ok) return;
    int64_t y, m, d;
    // Shifts from TDateTime days to days since 1970 for CivilFromDays.
    CivilFromDays(s.days - kUnixEpochDate, y, m, d);
    if (y < 1 || y > 9999) return;
    year = static_cast<uint16_t>(y);
    month = static_cast<uint16_t>(m);
    day = static_cast<uint16_t>(d);
}

void DecodeTime(TDateTime dt, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec) {
    hour = min = sec = msec = 0;
    const Stamp s = ToStamp(dt);
    if (!s.ok) return;
    hour = static_cast<uint16_t>(s.msec / 3'600'000);
    min = static_cast<uint16_t>(s.msec / 60'000 % 60);
    sec = static_cast<uint16_t>(s.msec / 1000 % 60);
    msec = static_cast<uint16_t>(s.msec % 1000);
}

int DayOfWeek(TDateTime dt) {
    const Stamp s = ToStamp(dt);
    if (!s.ok) return 0;
    // Day 0 (1899-12-30) was a Saturday.
    return static_cast<int>(((s.days + 6) % 7 + 7) % 7) + 1;
}

std::u16string FormatDateTime(const std::u16string& fmt, TDateTime dt) {
    // Uses the default settings returned by FormatSettings().
    return FormatDateTime(fmt, dt, FormatSettings());
}

std::u16string FormatDateTime(const std::u16string& fmt, TDateTime dt, const TFormatSettings& fs) {
    return DateTimeWriter(dt, fs).Write(fmt);
}

std::u16string DateTimeToStr(TDateTime dt) { return DateTimeToStr(dt, FormatSettings()); }
std::u16string DateTimeToStr(TDateTime dt, const TFormatSettings& fs) { return FormatDateTime(u"c", dt, fs); }
std::u16string DateToStr(TDateTime dt) { return DateToStr(dt, FormatSettings()); }
// ddddd, the short date format.
std::u16string DateToStr(TDateTime dt, const TFormatSettings& fs) { return FormatDateTime(u"ddddd", dt, fs); }
std::u16string TimeToStr(TDateTime dt) { return TimeToStr(dt, FormatSettings()); }
// tt, the long time format.
std::u16string TimeToStr(TDateTime dt, const TFormatSettings& fs) { return FormatDateTime(u"tt", dt, fs); }

bool TryStrToDate(const std::u16string& s, TDateTime& value, const TFormatSettings& fs) {
    Scanner sc(s);
    TDateTime v;
    // The whole text must be used, apart from trailing spaces. value is untouched on failure.
    if (!ScanDate(sc, fs, v) || !sc.AtEnd()) return false;
    value = v;
    return true;
}

bool TryStrToDate(const std::u16string& s, TDateTime& value) { return TryStrToDate(s, value, FormatSettings()); }

TDateTime StrToDate(const std::u16string& s, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToDate(s, v, fs)) ThrowNotValid(s, u"date");
    return v;
}

TDateTime StrToDate(const std::u16string& s) { return StrToDate(s, FormatSettings()); }

bool TryStrToTime(const std::u16string& s, TDateTime& value, const TFormatSettings& fs) {
    Scanner sc(s);
    TDateTime v;
    if (!ScanTime(sc, fs, v) || !sc.AtEnd()) return false;
    value = v;
    return true;
}

bool TryStrToTime(const std::u16string& s, TDateTime& value) { return TryStrToTime(s, value, FormatSettings()); }

TDateTime StrToTime(const std::u16string& s, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToTime(s, v, fs)) ThrowNotValid(s, u"time");
    return v;
}

TDateTime StrToTime(const std::u16string& s) { return StrToTime(s, FormatSettings()); }

bool TryStrToDateTime(const std::u16string& s, TDateTime& value, const TFormatSettings& fs) {
    Scanner sc(s);
    TDateTime date, time = 0;
    // A date alone, or a date followed by a time.
    if (ScanDate(sc, fs, date) && (sc.AtEnd() || (ScanTime(sc, fs, time) && sc.AtEnd()))) {
        // For a negative date the time is subtracted, matching ToStamp's reading of the fraction:
        // date -1 with 06:00 gives -1.25.
        value = date >= 0 ? date + time : date - time;
        return true;
    }
    // Otherwise the text is tried again from its start as a time alone, giving a value on day 0.
    return TryStrToTime(s, value, fs);
}

bool TryStrToDateTime(const std::u16string& s, TDateTime& value) {
    return TryStrToDateTime(s, value, FormatSettings());
}

TDateTime StrToDateTime(const std::u16string& s, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToDateTime(s, v, fs)) ThrowNotValid(s, u"date and time");
    return v;
}

TDateTime StrToDateTime(const std::u16string& s) { return StrToDateTime(s, FormatSettings()); }

}  // namespace cv
