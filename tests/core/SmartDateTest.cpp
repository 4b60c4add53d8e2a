// The smart date rules on fixed dates, and the date and time texts the date
// editors read and write.

#include "core/SmartDate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "feed/TestSupport.h"
#include "../support/CaseNames.h"

namespace core {
namespace {
using test_support::operator<<;

using feed::DateTime;
using feed::test::CaseName;

// Rule numbers as the preferences lists give them.
constexpr int kSunday = 0, kMonday = 1, kWednesday = 3, kFriday = 5, kSaturday = 6;
// Time rules number the full hours one above the hour, so At(0) is rule 1 for midnight and At(9)
// is rule 10 for nine o'clock; SmartDate reads them back as the hour of the found date.
constexpr int At(int hour) { return hour + 1; }  // the time rule of a full hour

// Renders an optional date-time as fixed "YYYY-MM-DD hh:mm:ss" text, or "none" when empty, so each
// case compares one string and a failure prints both dates readably; 32 bytes leaves room beyond
// the 19 characters of an in-range date.
std::string Text(const std::optional<DateTime>& d) {
    if (!d) return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d->Year, d->Month, d->Day, d->Hour,
                  d->Minute, d->Second);
    return text;
}

// One table row: the moment the rule is applied at, the rule as {date rule, X, time rule}, and the
// name that CaseName turns into the test's name.
struct SmartDateCase {
    std::string name;
    DateTime now;
    TSmartDateRule rule;
    std::string expected;  // "none" when the rule gives no date
};

class SmartDateTest : public testing::TestWithParam<SmartDateCase> {};

// Compares rendered texts instead of DateTime values, so a wrong result shows as a readable date
// next to the expected one.
TEST_P(SmartDateTest, GivesTheDateOfTheRule) {
    const SmartDateCase& c = GetParam();
    EXPECT_EQ(Text(SmartDate(c.rule, c.now)), c.expected);
}

// 1 June 2026 is a Monday; February to April 2026 have four Saturdays each, May five.
INSTANTIATE_TEST_SUITE_P(
    Rules, SmartDateTest,
    testing::Values(
        // Today and tomorrow never move on.
        SmartDateCase{"TodayAtCurrentTime", {2026, 6, 3, 13, 14, 15}, {kDateToday, 1, kTimeCurrent},
                      "2026-06-03 13:14:15"},
        SmartDateCase{"TodayAtAnHourAlreadyGone", {2026, 6, 3, 13, 0, 0}, {kDateToday, 1, At(9)},
                      "2026-06-03 09:00:00"},
        SmartDateCase{"TomorrowOverTheYearEnd", {2026, 12, 31, 13, 14, 15}, {kDateTomorrow, 1, kTimeCurrent},
                      "2027-01-01 13:14:15"},
        SmartDateCase{"MidnightIsTheFirstHour", {2026, 6, 3, 13, 0, 0}, {kDateTomorrow, 1, At(0)},
                      "2026-06-04 00:00:00"},
        SmartDateCase{"ElevenPmIsTheLastHour", {2026, 6, 3, 13, 0, 0}, {kDateToday, 1, At(23)},
                      "2026-06-03 23:00:00"},

        // Weekdays, seen from Wednesday 3 June 2026 at 10:00.
        SmartDateCase{"SameWeekdayLaterToday", {2026, 6, 3, 10, 0, 0}, {kDateWeekday + kWednesday, 1, At(11)},
                      "2026-06-03 11:00:00"},
        SmartDateCase{"SameWeekdayTimeGoneIsNextWeek", {2026, 6, 3, 10, 0, 0},
                      {kDateWeekday + kWednesday, 1, At(9)}, "2026-06-10 09:00:00"},
        SmartDateCase{"SameWeekdayAtTheVeryTime", {2026, 6, 3, 9, 0, 0}, {kDateWeekday + kWednesday, 1, At(9)},
                      "2026-06-03 09:00:00"},
        SmartDateCase{"SameWeekdayAtCurrentTimeIsToday", {2026, 6, 3, 10, 0, 0},
                      {kDateWeekday + kWednesday, 1, kTimeCurrent}, "2026-06-03 10:00:00"},
        SmartDateCase{"LaterWeekdayThisWeek", {2026, 6, 3, 10, 0, 0}, {kDateWeekday + kFriday, 1, At(9)},
                      "2026-06-05 09:00:00"},
        SmartDateCase{"SaturdayThisWeek", {2026, 6, 3, 10, 0, 0}, {kDateWeekday + kSaturday, 1, At(9)},
                      "2026-06-06 09:00:00"},
        SmartDateCase{"SundayNextWeek", {2026, 6, 3, 10, 0, 0}, {kDateWeekday + kSunday, 1, At(9)},
                      "2026-06-07 09:00:00"},
        SmartDateCase{"EarlierWeekdayNextWeek", {2026, 6, 3, 10, 0, 0}, {kDateWeekday + kMonday, 1, At(9)},
                      "2026-06-08 09:00:00"},
        SmartDateCase{"WeekdayOverTheYearEnd", {2026, 12, 30, 10, 0, 0}, {kDateWeekday + kMonday, 1, At(9)},
                      "2027-01-04 09:00:00"},

        // First and last weekday of the month.
        SmartDateCase{"FirstMondayTimeGoneIsNextMonth", {2026, 6, 1, 10, 0, 0},
                      {kDateFirstWeekday + kMonday, 1, At(9)}, "2026-07-06 09:00:00"},
        SmartDateCase{"FirstMondayLaterToday", {2026, 6, 1, 10, 0, 0}, {kDateFirstWeekday + kMonday, 1, At(11)},
                      "2026-06-01 11:00:00"},
        SmartDateCase{"FirstMondayAtCurrentTimeIsToday", {2026, 6, 1, 10, 0, 0},
                      {kDateFirstWeekday + kMonday, 1, kTimeCurrent}, "2026-06-01 10:00:00"},
        SmartDateCase{"FirstMondayAlreadyPast", {2026, 6, 15, 8, 0, 0}, {kDateFirstWeekday + kMonday, 1, At(9)},
                      "2026-07-06 09:00:00"},
        SmartDateCase{"FirstSaturdayStillAhead", {2026, 8, 1, 8, 0, 0}, {kDateFirstWeekday + kSaturday, 1, At(9)},
                      "2026-08-01 09:00:00"},
        SmartDateCase{"LastSundayStillAhead", {2026, 6, 10, 8, 0, 0}, {kDateLastWeekday + kSunday, 1, At(9)},
                      "2026-06-28 09:00:00"},
        SmartDateCase{"LastSundayTimeGoneIsNextMonth", {2026, 6, 28, 20, 0, 0}, {kDateLastWeekday + kSunday, 1, At(9)},
                      "2026-07-26 09:00:00"},
        SmartDateCase{"LastFridayOverTheYearEnd", {2026, 12, 28, 8, 0, 0}, {kDateLastWeekday + kFriday, 1, At(9)},
                      "2027-01-29 09:00:00"},

        // The X-th weekday.
        SmartDateCase{"SecondSaturday", {2026, 6, 1, 8, 0, 0}, {kDateXthWeekday + kSaturday, 2, At(9)},
                      "2026-06-13 09:00:00"},
        SmartDateCase{"FifthSaturdayInTheNextMonthThatHasFive", {2026, 2, 10, 8, 0, 0},
                      {kDateXthWeekday + kSaturday, 5, At(9)}, "2026-05-30 09:00:00"},
        SmartDateCase{"FifthSaturdayGoneWaitsForTheNextMonthWithFive", {2026, 5, 30, 12, 0, 0},
                      {kDateXthWeekday + kSaturday, 5, At(9)}, "2026-08-29 09:00:00"},
        SmartDateCase{"XAboveFiveCountsAsFive", {2026, 2, 10, 8, 0, 0}, {kDateXthWeekday + kSaturday, 9, At(9)},
                      "2026-05-30 09:00:00"},
        SmartDateCase{"XBelowOneCountsAsOne", {2026, 2, 1, 8, 0, 0}, {kDateXthWeekday + kSaturday, 0, At(9)},
                      "2026-02-07 09:00:00"},

        // First and last day of the month.
        SmartDateCase{"FirstDayLaterToday", {2026, 6, 1, 8, 0, 0}, {kDateFirstDay, 1, At(9)}, "2026-06-01 09:00:00"},
        SmartDateCase{"FirstDayOfNextYear", {2026, 12, 1, 10, 0, 0}, {kDateFirstDay, 1, At(9)},
                      "2027-01-01 09:00:00"},
        SmartDateCase{"LastDayTimeGoneIsLastDayOfNextMonth", {2026, 4, 30, 23, 30, 0}, {kDateLastDay, 1, At(23)},
                      "2026-05-31 23:00:00"},
        SmartDateCase{"LastDayOfALeapFebruary", {2028, 1, 31, 23, 30, 0}, {kDateLastDay, 1, At(23)},
                      "2028-02-29 23:00:00"},
        SmartDateCase{"LastDayOfAShortFebruary", {2027, 2, 3, 10, 0, 0}, {kDateLastDay, 1, At(9)},
                      "2027-02-28 09:00:00"},

        // The X-th day.
        SmartDateCase{"DayLaterThisMonth", {2026, 6, 15, 10, 0, 0}, {kDateXthDay, 20, At(9)}, "2026-06-20 09:00:00"},
        SmartDateCase{"DayPastIsNextMonth", {2026, 6, 15, 10, 0, 0}, {kDateXthDay, 10, At(9)},
                      "2026-07-10 09:00:00"},
        SmartDateCase{"DayTodayLaterToday", {2026, 6, 15, 10, 0, 0}, {kDateXthDay, 15, At(11)},
                      "2026-06-15 11:00:00"},
        SmartDateCase{"DayTodayTimeGoneIsStillToday", {2026, 6, 15, 10, 0, 0}, {kDateXthDay, 15, At(9)},
                      "2026-06-15 09:00:00"},
        SmartDateCase{"DayTodayAtCurrentTimeIsToday", {2026, 6, 15, 10, 0, 0}, {kDateXthDay, 15, kTimeCurrent},
                      "2026-06-15 10:00:00"},
        SmartDateCase{"ThirtyFirstOfAThirtyDayMonthIsNextMonth", {2026, 4, 10, 10, 0, 0}, {kDateXthDay, 31, At(9)},
                      "2026-05-31 09:00:00"},
        SmartDateCase{"ThirtyFirstSkipsFebruary", {2026, 2, 1, 12, 0, 0}, {kDateXthDay, 31, At(9)},
                      "2026-03-31 09:00:00"},
        SmartDateCase{"DayOverTheYearEnd", {2026, 12, 20, 10, 0, 0}, {kDateXthDay, 5, At(9)},
                      "2027-01-05 09:00:00"},
        SmartDateCase{"TwentyNinthOfALeapFebruary", {2028, 2, 10, 10, 0, 0}, {kDateXthDay, 29, At(9)},
                      "2028-02-29 09:00:00"},
        SmartDateCase{"TwentyNinthOutsideLeapYearsIsMarch", {2027, 2, 10, 10, 0, 0}, {kDateXthDay, 29, At(9)},
                      "2027-03-29 09:00:00"},
        SmartDateCase{"DayAboveThirtyOneCountsAsThirtyOne", {2026, 6, 15, 10, 0, 0}, {kDateXthDay, 45, At(9)},
                      "2026-07-31 09:00:00"},
        SmartDateCase{"DayBelowOneCountsAsOne", {2026, 6, 15, 10, 0, 0}, {kDateXthDay, -3, At(9)},
                      "2026-07-01 09:00:00"},

        // Rule numbers outside the lists give no date.
        SmartDateCase{"DateRuleTooHigh", {2026, 6, 15, 10, 0, 0}, {kLastDateRule + 1, 1, At(9)}, "none"},
        SmartDateCase{"DateRuleNegative", {2026, 6, 15, 10, 0, 0}, {-1, 1, At(9)}, "none"},
        SmartDateCase{"TimeRuleTooHigh", {2026, 6, 15, 10, 0, 0}, {kDateToday, 1, kLastTimeRule + 1}, "none"},
        SmartDateCase{"TimeRuleNegative", {2026, 6, 15, 10, 0, 0}, {kDateToday, 1, -1}, "none"}),
    CaseName<SmartDateCase>);

// Every rule with every X gives a date after the search, on every day of a
// leap year and the year after (no search runs out).
TEST(SmartDateSweepTest, EveryRuleFindsADateOnEveryDay) {
    // Tries each date rule with X values at the edges of the clamps (1, 4, 5, 29, 30, 31) on 731
    // moments, always at noon with a nine o'clock time rule, so any rule that would land on a time
    // already gone today has to move on.
    for (int date = 0; date <= kLastDateRule; ++date)
        for (int x : {1, 4, 5, 29, 30, 31})
            for (long long day = 0; day < 731; ++day) {
                // Month and day walk independently so each month meets many days; for example day
                // 400 gives 400 % 365 = 35, 35 / 31 = 1, month 2, day 1 + 400 % 28 = 9, year 2028
                // + 1, so 2029-02-09 12:00; days stay within 1..28 so every built date exists.
                const int month = 1 + static_cast<int>(day % 365) / 31 % 12;
                const DateTime now{2028 + static_cast<int>(day / 365), month, 1 + static_cast<int>(day % 28), 12, 0, 0};
                // A missing result means the rule's search gave up, which ASSERT stops on at once
                // so the trace names the rule, X and date.
                const std::optional<DateTime> found = SmartDate({date, x, At(9)}, now);
                ASSERT_TRUE(found) << "rule " << date << " x " << x << " on " << Text(now);
                // The X-th day rule keeps today even when the hour has gone
                // (DayTodayTimeGoneIsStillToday), so it is only required to fall after midnight of
                // today, which 09:00 today does.
                if (date == kDateXthDay) {
                    EXPECT_TRUE(IsLater(*found, {now.Year, now.Month, now.Day, 0, 0, 0})) << "x " << x << " on " << Text(now);
                } else if (date != kDateToday) {
                    EXPECT_TRUE(IsLater(*found, now)) << "rule " << date << " on " << Text(now);
                }
            }
}

// Only today or tomorrow combined with the current-time rule count as unset; X plays no part
// (tomorrow with X 7 is still unset), and kDateWeekday plus 0 is the Sunday rule, which is set
// even at the current time.
TEST(SmartDateRuleSetTest, OnlyTodayOrTomorrowAtCurrentTimeIsUnset) {
    struct Case {
        const char* name;
        TSmartDateRule rule;
        bool set;
    };
    const Case cases[] = {
        {"TodayCurrentTime", {kDateToday, 1, kTimeCurrent}, false},
        {"TomorrowCurrentTime", {kDateTomorrow, 7, kTimeCurrent}, false},
        {"TodayAtMidnight", {kDateToday, 1, At(0)}, true},
        {"TomorrowAtNine", {kDateTomorrow, 1, At(9)}, true},
        {"SundayCurrentTime", {kDateWeekday, 1, kTimeCurrent}, true},
        {"XDayCurrentTime", {kDateXthDay, 1, kTimeCurrent}, true},
    };
    // SCOPED_TRACE tags each failure with the row's name, since the rows share one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SmartDateRuleSet(c.rule), c.set);
    }
}

// ---- Date and time texts ---------------------------------------------------------

TEST(ReadPubDateTest, ReadsTheDateTextForms) {
    // Fixes the local zone for this test's scope; ReadPubDate gives local time, so a GMT 10:20:30
    // in June reads as 12:20:30 and 23:00 at -0500 (04:00 GMT next day) as 06:00 on the 4th.
    feed::test::ScopedTimeZone zone(feed::test::kBerlin);
    struct Case {
        const char* name;
        const char* text;
        std::string expected;
    };
    // Texts without a zone are taken as local and without a time as midnight; blanks around are
    // ignored, and empty, word-only or impossible dates such as 31 June give no date rather than a
    // rolled-over one.
    const Case cases[] = {
        {"WrittenForm", "Wed, 3 Jun 2026 10:20:30 +0200", "2026-06-03 10:20:30"},
        {"WinterOffset", "Tue, 3 Feb 2026 10:20:30 +0100", "2026-02-03 10:20:30"},
        {"OtherZoneKeepsItsInstant", "Wed, 3 Jun 2026 10:20:30 GMT", "2026-06-03 12:20:30"},
        {"OffsetWestKeepsItsInstant", "Wed, 3 Jun 2026 23:00:00 -0500", "2026-06-04 06:00:00"},
        {"NoZoneIsLocal", "3 Jun 2026 10:20:30", "2026-06-03 10:20:30"},
        {"NoTimeIsMidnight", "Jun 3 2026", "2026-06-03 00:00:00"},
        {"TwoDigitYear", "3-Jun-26", "2026-06-03 00:00:00"},
        {"BlanksAround", "  Wed, 3 Jun 2026 10:20:30 +0200 ", "2026-06-03 10:20:30"},
        {"Empty", "", "none"},
        {"Blank", "   ", "none"},
        {"NoDate", "soon", "none"},
        {"NoSuchDay", "31 Jun 2026", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(ReadPubDate(c.text)), c.expected);
    }
}

// Reading back what FormatRfc822Date writes must give the same fields; one winter and one summer
// date test both offsets of the New York zone.
TEST(ReadPubDateTest, ReadsBackWhatTheFormatterWrites) {
    feed::test::ScopedTimeZone zone(feed::test::kNewYork);
    for (const DateTime& d : {DateTime{2026, 1, 15, 8, 5, 0}, DateTime{2026, 7, 15, 23, 59, 59}}) {
        SCOPED_TRACE(Text(d));
        EXPECT_EQ(ReadPubDate(feed::FormatRfc822Date(d)), d);
    }
}

// IsLater is strict and compares year first, then month, day, hour, minute and second, so a later
// year wins even with a smaller month and day, and a date is never later than itself.
TEST(IsLaterTest, ComparesFieldByField) {
    const DateTime base{2026, 6, 3, 10, 20, 30};
    EXPECT_FALSE(IsLater(base, base));
    EXPECT_TRUE(IsLater({2026, 6, 3, 10, 20, 31}, base));
    EXPECT_TRUE(IsLater({2027, 1, 1, 0, 0, 0}, base));
    EXPECT_FALSE(IsLater({2026, 5, 31, 23, 59, 59}, base));
    EXPECT_TRUE(IsLater(base, DateTime{}));  // the zero date-time of unreadable dates
}

// A row for ReadTimeOfDay; expected is nullopt where the text must be rejected.
struct TimeCase {
    std::string name;
    std::string text;
    std::optional<TTimeOfDay> expected;
};

class ReadTimeOfDayTest : public testing::TestWithParam<TimeCase> {};

TEST_P(ReadTimeOfDayTest, ReadsTheTime) {
    const TimeCase& c = GetParam();
    EXPECT_EQ(ReadTimeOfDay(c.text), c.expected);
}

// Twelve-hour texts take AM/PM in either case, with dots or as one letter, and turn 12 AM into
// hour 0 and 12 PM into 12; texts without a marker are read as 24-hour; an hour 0 or 13 with a
// marker, fields past their range, a lone number, three-digit fields, a fourth part, a trailing
// colon or text after the marker are all rejected.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadTimeOfDayTest,
    testing::Values(TimeCase{"LongForm", "9:05:07 AM", TTimeOfDay{9, 5, 7}},
                    TimeCase{"Afternoon", "9:05:07 PM", TTimeOfDay{21, 5, 7}},
                    TimeCase{"Midnight", "12:00:00 AM", TTimeOfDay{0, 0, 0}},
                    TimeCase{"Noon", "12:00:00 PM", TTimeOfDay{12, 0, 0}},
                    TimeCase{"LowerCaseAndDots", "11:30 p.m.", TTimeOfDay{23, 30, 0}},
                    TimeCase{"ShortMarker", "7:15p", TTimeOfDay{19, 15, 0}},
                    TimeCase{"HourWithMarker", "9 am", TTimeOfDay{9, 0, 0}},
                    TimeCase{"TwentyFourHours", "21:05:07", TTimeOfDay{21, 5, 7}},
                    TimeCase{"TwentyFourHoursNoSeconds", "0:05", TTimeOfDay{0, 5, 0}},
                    TimeCase{"BlanksAround", "  9:05:07 AM  ", TTimeOfDay{9, 5, 7}},
                    TimeCase{"Empty", "", std::nullopt},
                    TimeCase{"Blank", "  ", std::nullopt},
                    TimeCase{"Word", "noon", std::nullopt},
                    TimeCase{"LoneNumber", "21", std::nullopt},
                    TimeCase{"HourTooHigh", "24:00:00", std::nullopt},
                    TimeCase{"MinuteTooHigh", "9:60:00", std::nullopt},
                    TimeCase{"SecondTooHigh", "9:05:60", std::nullopt},
                    TimeCase{"ZeroHourWithMarker", "0:05:00 AM", std::nullopt},
                    TimeCase{"ThirteenWithMarker", "13:05:00 PM", std::nullopt},
                    TimeCase{"ThreeDigits", "100:05", std::nullopt},
                    TimeCase{"FourParts", "9:05:07:01", std::nullopt},
                    TimeCase{"TrailingColon", "9:05:", std::nullopt},
                    TimeCase{"Garbage", "9:05:07 AMX", std::nullopt}),
    CaseName<TimeCase>);

// LongTimeText writes the hour without a leading zero on a twelve-hour clock, minutes and seconds
// as two digits, then AM or PM.
TEST(LongTimeTextTest, WritesTwelveHoursWithMarker) {
    EXPECT_EQ(LongTimeText({0, 0, 0}), "12:00:00 AM");
    EXPECT_EQ(LongTimeText({9, 5, 7}), "9:05:07 AM");
    EXPECT_EQ(LongTimeText({12, 30, 0}), "12:30:00 PM");
    EXPECT_EQ(LongTimeText({23, 59, 59}), "11:59:59 PM");
    // Every hour of the day must read back unchanged, which covers the 12 AM and 12 PM turns in
    // both directions.
    for (int hour = 0; hour < 24; ++hour) {
        SCOPED_TRACE(hour);
        EXPECT_EQ(ReadTimeOfDay(LongTimeText({hour, 1, 2})), (TTimeOfDay{hour, 1, 2}));
    }
}

}  // namespace
}  // namespace core
