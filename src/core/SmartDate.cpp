#include "core/SmartDate.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>

#include "feed/text/Calendar.h"

namespace core {
namespace {

using feed::calendar::CivilDate;
using feed::calendar::CivilFromDays;
using feed::calendar::DaysFromCivil;
using feed::calendar::DaysInMonth;
using feed::calendar::WeekdayOfDays;

struct YearMonth {
    int Year;
    int Month;

    YearMonth Next(int count = 1) const {
        const int index = Month - 1 + count;
        return {Year + index / 12, index % 12 + 1};
    }
    int Days() const { return DaysInMonth(Year, Month); }
    long long First() const { return DaysFromCivil(Year, Month, 1); }
    long long Last() const { return DaysFromCivil(Year, Month, Days()); }
};

// Every month search ends within a year: each weekday falls five times in at
// least four months of any twelve, and every day number up to 31 exists in
// January.
constexpr int kMonthsSearched = 13;

long long FirstWeekdayOf(YearMonth month, int weekday) {
    const long long first = month.First();
    return first + (weekday - WeekdayOfDays(first) + 7) % 7;
}

long long LastWeekdayOf(YearMonth month, int weekday) {
    const long long last = month.Last();
    return last - (WeekdayOfDays(last) - weekday + 7) % 7;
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
            return DaysFromCivil(month.Year, month.Month, x);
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
    const long long today = DaysFromCivil(now.Year, now.Month, now.Day);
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
        day = today + (weekday - WeekdayOfDays(today) + 7) % 7;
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

    const CivilDate date = CivilFromDays(*day);
    return feed::DateTime{static_cast<int>(date.Year), date.Month, date.Day, time.Hour, time.Minute, time.Second};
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
    const long long instant =
        feed::calendar::SerialSeconds(read->Clock) - static_cast<long long>(*read->ZoneMinutes) * 60;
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
