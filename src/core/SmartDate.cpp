#include "core/SmartDate.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>

namespace core {
namespace {

// Calendar arithmetic on day numbers (days since 1 January 1970, proleptic Gregorian).

constexpr long long FloorDiv(long long a, long long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

constexpr long long DayNumber(long long year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const long long era = FloorDiv(year, 400);
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct Date {
    int Year;
    int Month;
    int Day;
};

constexpr Date DateOfDayNumber(long long days) {
    days += 719468;
    const long long era = FloorDiv(days, 146097);
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

// 0 = Sunday; 1 January 1970 was a Thursday.
constexpr int Weekday(long long days) {
    return static_cast<int>(days + 4 - FloorDiv(days + 4, 7) * 7);
}

constexpr bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int DaysInMonth(int year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

struct YearMonth {
    int Year;
    int Month;

    YearMonth Next(int count = 1) const {
        const int index = Month - 1 + count;
        return {Year + index / 12, index % 12 + 1};
    }
    int Days() const { return DaysInMonth(Year, Month); }
    long long First() const { return DayNumber(Year, Month, 1); }
    long long Last() const { return DayNumber(Year, Month, Days()); }
};

// Every month search ends within a year: each weekday falls five times in at
// least four months of any twelve, and every day number up to 31 exists in
// January.
constexpr int kMonthsSearched = 13;

long long FirstWeekdayOf(YearMonth month, int weekday) {
    const long long first = month.First();
    return first + (weekday - Weekday(first) + 7) % 7;
}

long long LastWeekdayOf(YearMonth month, int weekday) {
    const long long last = month.Last();
    return last - (Weekday(last) - weekday + 7) % 7;
}

// The X-th weekday, counted from the 1st of `month`; a month with fewer of
// them hands the count to the next one.
std::optional<long long> XthWeekdayFrom(YearMonth month, int weekday, int x) {
    for (int i = 0; i < kMonthsSearched; ++i, month = month.Next()) {
        const long long day = FirstWeekdayOf(month, weekday) + 7LL * (x - 1);
        if (day <= month.Last())
            return day;
    }
    return std::nullopt;
}

// Day X of the first month from `month` on that has one.
std::optional<long long> XthDayFrom(YearMonth month, int x) {
    for (int i = 0; i < kMonthsSearched; ++i, month = month.Next())
        if (x <= month.Days())
            return DayNumber(month.Year, month.Month, x);
    return std::nullopt;
}

int SecondOfDay(int hour, int minute, int second) {
    return hour * 3600 + minute * 60 + second;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SmartDateRuleSet(const TSmartDateRule& rule) {
    return !((rule.Date == kDateToday || rule.Date == kDateTomorrow) && rule.Time == kTimeCurrent);
}

std::optional<feed::DateTime> SmartDate(const TSmartDateRule& rule, const feed::DateTime& now) {
    if (rule.Date < 0 || rule.Date > kLastDateRule || rule.Time < 0 || rule.Time > kLastTimeRule)
        return std::nullopt;

    const TTimeOfDay time = rule.Time == kTimeCurrent ? TTimeOfDay{now.Hour, now.Minute, now.Second}
                                                      : TTimeOfDay{rule.Time - 1, 0, 0};
    const long long today = DayNumber(now.Year, now.Month, now.Day);
    const bool timeGone =
        SecondOfDay(now.Hour, now.Minute, now.Second) > SecondOfDay(time.Hour, time.Minute, time.Second);
    // A date found is no good when it lies before today, or is today with the time already gone.
    const auto gone = [&](long long day) { return day < today || (day == today && timeGone); };

    const int r = rule.Date;
    const int weekday = (r - kDateWeekday) % 7;
    const YearMonth thisMonth{now.Year, now.Month};

    // The rules of the month: the date of a month, tried for this month and,
    // when already gone, for the next.
    std::optional<long long> (*ofMonth)(YearMonth, int, int) = nullptr;
    if (r >= kDateFirstWeekday && r < kDateLastWeekday) {
        ofMonth = [](YearMonth m, int w, int) -> std::optional<long long> { return FirstWeekdayOf(m, w); };
    } else if (r >= kDateLastWeekday && r < kDateXthWeekday) {
        ofMonth = [](YearMonth m, int w, int) -> std::optional<long long> { return LastWeekdayOf(m, w); };
    } else if (r >= kDateXthWeekday && r < kDateFirstDay) {
        ofMonth = [](YearMonth m, int w, int x) { return XthWeekdayFrom(m, w, x); };
    } else if (r == kDateFirstDay) {
        ofMonth = [](YearMonth m, int, int) -> std::optional<long long> { return m.First(); };
    } else if (r == kDateLastDay) {
        ofMonth = [](YearMonth m, int, int) -> std::optional<long long> { return m.Last(); };
    } else if (r == kDateXthDay) {
        ofMonth = [](YearMonth m, int, int x) { return XthDayFrom(m, x); };
    }

    std::optional<long long> day;
    if (r == kDateToday) {
        day = today;
    } else if (r == kDateTomorrow) {
        day = today + 1;
    } else if (r < kDateFirstWeekday) {
        day = today + (weekday - Weekday(today) + 7) % 7;
        if (gone(*day))
            *day += 7;
    } else {
        const int mostX = r == kDateXthDay ? kMostDaysInMonth : kMostWeekdaysInMonth;
        const int x = std::clamp(rule.DateX, 1, mostX);
        day = ofMonth(thisMonth, weekday, x);
        // The X-th day counts from today on, whatever the hour; the other
        // rules of the month move on once their day and hour have passed.
        const bool passed = day && (r == kDateXthDay ? *day < today : gone(*day));
        if (passed)
            day = ofMonth(thisMonth.Next(), weekday, x);
    }
    if (!day)
        return std::nullopt;

    const Date date = DateOfDayNumber(*day);
    return feed::DateTime{date.Year, date.Month, date.Day, time.Hour, time.Minute, time.Second};
}

std::optional<feed::DateTime> ReadPubDate(std::string_view text) {
    std::optional<feed::InternetDate> read;
    if (text.find(',') == std::string_view::npos) {
        read = feed::ReadInternetDate(text);
    } else {
        std::string blanks(text);
        std::replace(blanks.begin(), blanks.end(), ',', ' ');
        read = feed::ReadInternetDate(blanks);
    }
    if (!read)
        return std::nullopt;
    if (!read->ZoneMinutes)
        return read->Clock;
    const feed::DateTime& c = read->Clock;
    const long long instant = DayNumber(c.Year, c.Month, c.Day) * 86400 +
                              SecondOfDay(c.Hour, c.Minute, c.Second) -
                              static_cast<long long>(*read->ZoneMinutes) * 60;
    return feed::LocalFromInstant(static_cast<std::time_t>(instant));
}

bool IsLater(const feed::DateTime& a, const feed::DateTime& b) {
    const auto key = [](const feed::DateTime& d) {
        return std::tie(d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second);
    };
    return key(a) > key(b);
}

std::optional<TTimeOfDay> ReadTimeOfDay(std::string_view text) {
    std::size_t pos = 0;
    const auto skipBlanks = [&] {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
    };
    // One or two digits.
    const auto number = [&]() -> std::optional<int> {
        int value = 0;
        int digits = 0;
        while (pos < text.size() && IsDigit(text[pos]) && digits < 3) {
            value = value * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits < 1 || digits > 2)
            return std::nullopt;
        return value;
    };

    skipBlanks();
    int parts[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        const std::optional<int> value = number();
        if (!value)
            return std::nullopt;
        parts[count++] = *value;
        skipBlanks();
        if (count == 3 || pos >= text.size() || text[pos] != ':')
            break;
        ++pos;
        skipBlanks();
    }

    // 'AM', 'PM', 'A', 'P', with or without dots, any case.
    int half = -1;  // -1 none, 0 AM, 1 PM
    if (pos < text.size()) {
        const char first = Lower(text[pos]);
        if (first != 'a' && first != 'p')
            return std::nullopt;
        half = first == 'p' ? 1 : 0;
        ++pos;
        if (pos < text.size() && text[pos] == '.')
            ++pos;
        if (pos < text.size() && Lower(text[pos]) == 'm') {
            ++pos;
            if (pos < text.size() && text[pos] == '.')
                ++pos;
        }
        skipBlanks();
        if (pos < text.size())
            return std::nullopt;
    }

    TTimeOfDay time{parts[0], parts[1], parts[2]};
    if (time.Minute > 59 || time.Second > 59)
        return std::nullopt;
    if (half < 0) {
        if (time.Hour > 23 || count < 2)
            return std::nullopt;  // a lone number is no time without AM or PM
    } else {
        if (time.Hour < 1 || time.Hour > 12)
            return std::nullopt;
        time.Hour = time.Hour % 12 + (half == 1 ? 12 : 0);
    }
    return time;
}

std::string LongTimeText(const TTimeOfDay& time) {
    const int hour = time.Hour % 12 == 0 ? 12 : time.Hour % 12;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour, time.Minute, time.Second,
                  time.Hour < 12 ? "AM" : "PM");
    return text;
}

}  // namespace core
