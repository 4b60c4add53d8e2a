#pragma once
// Calendar arithmetic on the proleptic Gregorian calendar, for any year: day
// numbers (days since 1 January 1970), month lengths and weekdays. No time
// zones here; Dates.h turns local times into instants and back.

#include "feed/text/Dates.h"

namespace feed::calendar {

// a / b rounded towards minus infinity.
constexpr long long FloorDiv(long long a, long long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days from 1970-01-01 to the given date; the month must be 1..12, the day may
// run over or under its month and simply counts on.
constexpr long long DaysFromCivil(long long year, int month, long long day) {
    year -= month <= 2 ? 1 : 0;
    const long long era = FloorDiv(year, 400);
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    long long Year;
    int Month;  // 1..12
    int Day;    // 1..31
};

// The date of a day number.
constexpr CivilDate CivilFromDays(long long days) {
    days += 719468;
    const long long era = FloorDiv(days, 146097);
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The weekday of a day number, 0 being Sunday (1 January 1970 was a Thursday).
constexpr int WeekdayOfDays(long long days) {
    return static_cast<int>(days + 4 - FloorDiv(days + 4, 7) * 7);
}

constexpr bool IsLeapYear(long long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The days of a month 1..12.
constexpr int DaysInMonth(long long year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Seconds since 1970-01-01 00:00:00 of a date and time read as if it were UTC.
// Fields out of their range carry over, as mktime would do.
constexpr long long SerialSeconds(const DateTime& d) {
    const long long monthIndex = static_cast<long long>(d.Month) - 1;
    const long long year = d.Year + FloorDiv(monthIndex, 12);
    const int month = static_cast<int>(monthIndex - FloorDiv(monthIndex, 12) * 12) + 1;
    return DaysFromCivil(year, month, d.Day) * 86400 + static_cast<long long>(d.Hour) * 3600 +
           static_cast<long long>(d.Minute) * 60 + d.Second;
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(WeekdayOfDays(DaysFromCivil(2026, 12, 13)) == 0);  // a Sunday
static_assert(CivilFromDays(DaysFromCivil(2000, 2, 29)).Day == 29);

}  // namespace feed::calendar
