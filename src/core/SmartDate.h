#pragma once
// The date rules behind the "Smart Date" buttons, and the date and time texts
// the date editors read and write. Plain calendar arithmetic on local dates.

#include <optional>
#include <string>
#include <string_view>

#include "feed/text/Dates.h"

namespace core {

// Date rules, numbered as in the preferences lists. A weekday rule adds the
// weekday to its first number, Sunday being 0.
enum SmartDateRule : int {
    kDateToday = 0,
    kDateTomorrow = 1,
    kDateWeekday = 2,         // 2..8: the next such weekday
    kDateFirstWeekday = 9,    // 9..15: the first such weekday of the month
    kDateLastWeekday = 16,    // 16..22: the last such weekday of the month
    kDateXthWeekday = 23,     // 23..29: the X-th such weekday of the month
    kDateFirstDay = 30,
    kDateLastDay = 31,
    kDateXthDay = 32,
};
inline constexpr int kLastDateRule = kDateXthDay;

// Time rules: 0 is the time of the press, 1..24 the full hours 0..23.
inline constexpr int kTimeCurrent = 0;
inline constexpr int kLastTimeRule = 24;

// The range of X that a rule can use; a value outside it counts as the nearest end.
inline constexpr int kMostWeekdaysInMonth = 5;
inline constexpr int kMostDaysInMonth = 31;

struct TSmartDateRule {
    int Date = kDateToday;
    int DateX = 1;
    int Time = kTimeCurrent;
};

// False for "Today" or "Tomorrow" at "Current Time", the rule a new feed starts
// with; a feed's own rule that is not set gives way to the rule for all feeds.
bool SmartDateRuleSet(const TSmartDateRule& rule);

// The date and time a rule gives when applied at `now`, or nothing for a date
// or time rule number outside the lists.
//
// A rule whose date turns out to be today at a time earlier than now moves on
// (a week for the weekday rules, a month for the rules of the month). With
// "Current Time" the rule's time is now itself, which is never earlier than
// now, so the day of the press still counts.
//
// X below 1 counts as 1; above 5 for the X-th weekday, or above 31 for the
// X-th day, it counts as 5 or 31. "X Day of the month" with a day that this
// month lacks (the 31st of a 30-day month, the 29th of February outside leap
// years) takes the next month that has it; "X Saturday" with X = 5 likewise.
std::optional<feed::DateTime> SmartDate(const TSmartDateRule& rule, const feed::DateTime& now);

// The local date and time a publication date text stands for, or nothing when
// it cannot be read (an empty text included). Commas count as blanks; a text
// with a zone keeps its instant and is turned into local time.
std::optional<feed::DateTime> ReadPubDate(std::string_view text);

// True when `a` lies after `b`.
bool IsLater(const feed::DateTime& a, const feed::DateTime& b);

struct TTimeOfDay {
    int Hour = 0;  // 0..23
    int Minute = 0;
    int Second = 0;
    bool operator==(const TTimeOfDay&) const = default;
};

// Reads '9:05:00 PM', '9:05 pm', '21:05:00', '9 AM' and the like (blanks
// around the parts allowed); nothing for an empty text or one that is no time
// of day (an hour of 0 or above 12 with AM or PM, a minute above 59, ...).
std::optional<TTimeOfDay> ReadTimeOfDay(std::string_view text);

// The long time form of the date editors: '9:05:00 AM', '12:00:00 PM'.
std::string LongTimeText(const TTimeOfDay& time);

}  // namespace core
