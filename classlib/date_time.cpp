/*
 * Converts between calendar dates and times, serial TDateTime values and packed MS-DOS date-times.
 * Dates are counted as Gregorian days from 1 January 0001 and shifted by kDateDelta, so that 30
 * December 1899 is zero; times are fractions of a day, kept to the millisecond. The Try forms
 * validate their input and report failure, and the plain forms throw EConvertError on the same
 * checks. The DOS conversions split the 32-bit value into fields and pass them through those same
 * checks.
 */
#include "classlib/date_time.h"

#include <cmath>
#include <ctime>

#include "classlib/sysutils.h"

namespace {
// Row 1 is the leap-year row, chosen by IsLeapYear.
const int kDaysInMonth[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                 {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
// Days from 1 January 0001 to 30 December 1899.
const int64_t kDateDelta = 693594;
const double kMsPerDay = 86400000.0;

// Gregorian days in the years before year. Example: for 1900, y = 1899, so 693135 + 474 - 18 + 4 =
// 693595, and 1 January 1900 is day 693596, which is serial 693596 - 693594 = 2.
int64_t DaysBeforeYear(int year) {
    int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}
}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    const int* days = kDaysInMonth[IsLeapYear(year) ? 1 : 0];
    // This rejects days a month does not have, such as 30 February, and 29 February outside leap
    // years.
    if (day < 1 || day > days[month - 1]) return false;
    int64_t n = DaysBeforeYear(year);
    for (int m = 1; m < month; ++m) n += days[m - 1];
    n += day;
    result = static_cast<double>(n - kDateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // Example: 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    result = ((hour * 3600000.0) + minute * 60000.0 + second * 1000.0 + msec) / kMsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime r = 0;
    if (!TryEncodeTime(hour, minute, second, msec, r)) throw EConvertError("Invalid argument to time encode");
    return r;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    // floor makes a value such as 2.75 belong to day 2. A day count of zero or less, meaning
    // before 1 January 0001, gives all zeros.
    int64_t n = static_cast<int64_t>(std::floor(dt)) + kDateDelta;   // days since 1 Jan 0001, 1-based
    if (n <= 0) {
        year = month = day = 0;
        return;
    }
    // A year has at most 366 days, so this guess never overshoots and the loop only moves forward.
    // Example: n = 693596 starts at 1896 and stops at 1900, leaving day 1 of January.
    int y = static_cast<int>(n / 366) + 1;   // never past the real year
    while (DaysBeforeYear(y + 1) < n) ++y;
    int64_t dayOfYear = n - DaysBeforeYear(y);
    const int* days = kDaysInMonth[IsLeapYear(y) ? 1 : 0];
    int m = 1;
    while (dayOfYear > days[m - 1]) dayOfYear -= days[m++ - 1];
    year = y;
    month = m;
    day = static_cast<int>(dayOfYear);
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec) {
    double frac = std::fabs(dt - std::floor(dt));
    int64_t ms = static_cast<int64_t>(std::llround(frac * kMsPerDay));
    // A fraction that rounds up to a full day becomes 23:59:59.999 rather than hour 24.
    if (ms >= 86400000) ms = 86399999;
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

TDateTime Now() {
    std::time_t t = std::time(nullptr);
    std::tm tmv{};
#if defined(_WIN32)
    localtime_s(&tmv, &t);
#else
    localtime_r(&t, &tmv);
#endif
    return EncodeDate(tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday) +
           EncodeTime(tmv.tm_hour, tmv.tm_min, tmv.tm_sec > 59 ? 59 : tmv.tm_sec, 0);
}

namespace {
struct TDosParts {
    int Year, Month, Day, Hour, Minute, Second;
};
TDosParts DosParts(uint32_t v) {
    // Seconds are stored halved and are doubled back here. The 5- and 6-bit fields can hold a
    // month of 0 or 13-15, an hour up to 31 and so on; these are rejected by the encoders, not
    // here.
    return {static_cast<int>(v >> 25) + 1980, static_cast<int>((v >> 21) & 0x0F), static_cast<int>((v >> 16) & 0x1F),
            static_cast<int>((v >> 11) & 0x1F), static_cast<int>((v >> 5) & 0x3F), static_cast<int>(v & 0x1F) * 2};
}
}  // namespace

// result is left untouched on failure. Example: 30 February 2021 fails in TryEncodeDate.
bool TryFileDateToDateTime(uint32_t v, TDateTime& result) {
    const TDosParts p = DosParts(v);
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(p.Year, p.Month, p.Day, date) || !TryEncodeTime(p.Hour, p.Minute, p.Second, 0, time))
        return false;
    result = date + time;
    return true;
}

TDateTime FileDateToDateTime(uint32_t v) {
    const TDosParts p = DosParts(v);
    return EncodeDate(p.Year, p.Month, p.Day) + EncodeTime(p.Hour, p.Minute, p.Second, 0);
}

uint32_t DateTimeToFileDate(TDateTime dt) {
    int year, month, day, hour, minute, second, msec;
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, minute, second, msec);
    // The zeros DecodeDate gives for days before 1 January 0001 also land here. The year 2107 is
    // 1980 plus 127, the most the 7-bit field holds.
    if (year < 1980) {
        year = 1980; month = 1; day = 1; hour = minute = second = 0;
    } else if (year > 2107) {
        year = 2107; month = 12; day = 31; hour = 23; minute = 59; second = 58;
    }
    // Halving the seconds drops odd seconds: 13 is stored as 6 and reads back as 12.
    return (static_cast<uint32_t>(year - 1980) << 25) | (static_cast<uint32_t>(month) << 21) |
           (static_cast<uint32_t>(day) << 16) | (static_cast<uint32_t>(hour) << 11) |
           (static_cast<uint32_t>(minute) << 5) | (static_cast<uint32_t>(second) / 2);
}
