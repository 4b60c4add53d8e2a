/*
 * Table-driven tests for the date helpers. They cover formatting local fields as RFC 822 text,
 * reading free-form feed dates into a clock time and an optional offset, normalising any date text
 * to one RFC 822 form, converting Atom and ISO dates, and mapping instants to local time. Each
 * parameterised suite pairs a case table with a TEST_P that sets the case's time zone before
 * calling, so every expected offset is the one the zone's rules give at that date. The normalising
 * and Atom tests pass their output back through NormalizeRfc822Date to check that it comes back
 * unchanged.
 */
#include "feed/text/Dates.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include "../support/CaseNames.h"

namespace feed {
namespace {
using test_support::operator<<;

using test::CaseName;
using test::ScopedClock;
using test::ScopedTimeZone;
using test::kUtc;
using test::kPlusTwo;
using test::kHelsinki;
using test::kBerlin;
using test::kNewYork;
using test::kIndia;
using test::kMeanTimeEast;
using test::kMeanTimeWest;


// One formatting case: the zone to run under, the local fields in year, month, day, hour, minute,
// second order, and the exact text FormatRfc822Date must return.
struct FormatCase {
    const char* name;
    const char* zone;
    DateTime local;
    const char* expected;
};

// The Berlin pair shows the offset follows the date (+0100 in January, +0200 in July), and the
// 1900 case shows the weekday is worked out even far from today. The last case passes second 60,
// and the expected text shows it carries through minute, hour, day and year: 31 Dec 2004 23:59:60
// prints as Sat, 1 Jan 2005 00:00:00.
const FormatCase kFormatCases[] = {
    {"UtcWithPlusForZero", kUtc, {2026, 12, 9, 16, 9, 9}, "Wed, 9 Dec 2026 16:09:09 +0000"},
    {"WinterOffset", kBerlin, {2026, 1, 15, 8, 5, 3}, "Thu, 15 Jan 2026 08:05:03 +0100"},
    {"SummerOffset", kBerlin, {2026, 7, 1, 12, 0, 0}, "Wed, 1 Jul 2026 12:00:00 +0200"},
    {"WestOfUtc", kNewYork, {2004, 6, 1, 10, 0, 0}, "Tue, 1 Jun 2004 10:00:00 -0400"},
    {"HalfHourOffsetOnLeapDay", kIndia, {2020, 2, 29, 23, 59, 59}, "Sat, 29 Feb 2020 23:59:59 +0530"},
    {"DayNameFarFromToday", kUtc, {1900, 1, 1, 0, 0, 0}, "Mon, 1 Jan 1900 00:00:00 +0000"},
    {"FieldsOutOfRangeCarryOver", kUtc, {2004, 12, 31, 23, 59, 60}, "Sat, 1 Jan 2005 00:00:00 +0000"},
};

// A failing case prints its name rather than its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class DatesFormatTest : public testing::TestWithParam<FormatCase> {};

// The zone is set before formatting because the printed offset comes from it; the same fields
// under kBerlin and kUtc would give different texts.
TEST_P(DatesFormatTest, WritesDayNameAndOffsetOfThatDate) {
    const FormatCase& c = GetParam();
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(FormatRfc822Date(c.local), c.expected);
}

// The fourth argument gives each generated test a readable name built from the case, instead of a
// numeric index.
INSTANTIATE_TEST_SUITE_P(Dates, DatesFormatTest, testing::ValuesIn(kFormatCases),
                         CaseName<FormatCase>);


// An empty clock means ReadInternetDate must return nothing. An empty zoneMinutes means the text
// carried no zone the reader knows. Otherwise it holds minutes east of UTC: +0530 gives 330,
// -05:00 gives -300 and PDT gives -420.
struct ReadCase {
    const char* name;
    const char* text;
    std::optional<DateTime> clock;  // nothing: the text is no date
    std::optional<int> zoneMinutes;
};

// The table fixes these rules. Two-digit years 79 and 04 land in 20xx and 80 in 19xx. A leading
// day name is skipped, short or full, but a comma after it gives no date. An unknown zone word
// such as CEST leaves the offset empty while the date still reads, and words after a known zone
// are ignored. A day the month lacks, hour 24, minute 60, a bare number after the date, a
// three-digit year and an ISO date give nothing. The asctime layout reads only with a four-digit
// year last, optionally after a US zone.
const ReadCase kReadCases[] = {
    {"Rfc822WithGmt", "Tue 01 Jun 2004 10:00:00 GMT", DateTime{2004, 6, 1, 10, 0, 0}, 0},
    {"FullDayNameMonthFirst", "tuesday Jun 01 2004 10:00", DateTime{2004, 6, 1, 10, 0, 0}, {}},
    {"HyphensAndShortYear", "01-Jun-04", DateTime{2004, 6, 1, 0, 0, 0}, {}},
    {"ShortYear79IsThisCentury", "1 JAN 79", DateTime{2079, 1, 1, 0, 0, 0}, {}},
    {"ShortYear80IsLastCentury", "1 jan 80 23:59:59", DateTime{1980, 1, 1, 23, 59, 59}, {}},
    {"FullMonthNameOneDigitTime", "5 September 2021 7:08", DateTime{2021, 9, 5, 7, 8, 0}, {}},
    {"RunsOfBlanks", "  Tue   01  Jun   2004   10:00:00   UT ", DateTime{2004, 6, 1, 10, 0, 0}, 0},
    {"PositiveOffset", "01 Jun 2004 10:00:00 +0530", DateTime{2004, 6, 1, 10, 0, 0}, 330},
    {"NegativeOffsetWithColon", "01 Jun 2004 10:00 -05:00", DateTime{2004, 6, 1, 10, 0, 0}, -300},
    {"OffsetAfterGmt", "01 Jun 2004 10:00:00 GMT+0200", DateTime{2004, 6, 1, 10, 0, 0}, 120},
    {"Zulu", "01 Jun 2004 10:00:00 Z", DateTime{2004, 6, 1, 10, 0, 0}, 0},
    {"UsSummerZone", "01 Jun 2004 10:00:00 PDT", DateTime{2004, 6, 1, 10, 0, 0}, -7 * 60},
    {"UsWinterZone", "01 Jan 2004 10:00:00 cst", DateTime{2004, 1, 1, 10, 0, 0}, -6 * 60},
    {"ZoneWithoutTime", "01 Jun 2004 EST", DateTime{2004, 6, 1, 0, 0, 0}, -5 * 60},
    {"UnknownZoneIgnored", "01 Jun 2004 10:00:00 CEST", DateTime{2004, 6, 1, 10, 0, 0}, {}},
    {"TrailingWordsIgnored", "01 Jun 2004 10:00:00 GMT (UTC)", DateTime{2004, 6, 1, 10, 0, 0}, 0},
    {"LeapDay", "29 Feb 2004", DateTime{2004, 2, 29, 0, 0, 0}, {}},
    {"NoLeapDay", "29 Feb 2003", {}, {}},
    {"DayPastMonthEnd", "31 Apr 2004", {}, {}},
    {"DayZero", "0 Jun 2004", {}, {}},
    {"Hour24", "01 Jun 2004 24:00", {}, {}},
    {"Minute60", "01 Jun 2004 10:60", {}, {}},
    {"GarbledTime", "01 Jun 2004 10:00:00123", {}, {}},
    {"NumberThatIsNoTime", "01 Jun 2004 10", {}, {}},
    {"ThreeDigitYear", "01 Jun 204", {}, {}},
    {"NoYear", "Tue 01 Jun", {}, {}},
    {"UnknownMonth", "01 Foo 2004", {}, {}},
    {"CommaLeftInPlace", "Tue, 01 Jun 2004", {}, {}},
    {"IsoDate", "2004-06-01", {}, {}},
    {"Asctime", "Sun Jan  4 16:29:06 2004", DateTime{2004, 1, 4, 16, 29, 6}, {}},
    {"AsctimeWithZoneBeforeYear", "Sun Jan  4 16:29:06 PST 2004", DateTime{2004, 1, 4, 16, 29, 6}, -8 * 60},
    {"AsctimeWithoutYearIsNoDate", "Sun Jan  4 16:29:06", {}, {}},
    {"AsctimeWithShortYearIsNoDate", "Sun Jan  4 16:29:06 04", {}, {}},
    {"Empty", "", {}, {}},
};

// A failing case prints its name rather than its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class DatesReadTest : public testing::TestWithParam<ReadCase> {};

// No zone or clock is set here, since the expected results depend only on the text.
TEST_P(DatesReadTest, ReadsClockAndZone) {
    const ReadCase& c = GetParam();
    const std::optional<InternetDate> date = ReadInternetDate(c.text);
    // ASSERT ends the case on a mismatch, so *c.clock below is reached only when both sides hold a
    // value.
    ASSERT_EQ(date.has_value(), c.clock.has_value());
    if (!date)
        return;
    EXPECT_EQ(date->Clock, *c.clock);
    // Compares optionals, so a text without a known zone must give an empty ZoneMinutes, not 0.
    EXPECT_EQ(date->ZoneMinutes, c.zoneMinutes);
}

INSTANTIATE_TEST_SUITE_P(Dates, DatesReadTest, testing::ValuesIn(kReadCases), CaseName<ReadCase>);


// expected is the full date text under zone. For input that reads as no date, it is the input with
// leading and trailing blanks and control bytes removed, while bytes of 0x80 and above are kept.
struct NormalizeCase {
    const char* name;
    const char* zone;
    std::string text;
    std::string expected;
};

// A zoned text becomes the same instant in the local zone (10:00 GMT under kPlusTwo prints 12:00
// +0200). The weekday is recomputed (Mon, 01 Jun 2004 becomes Tue). The repeated Berlin hour is
// told apart by the instant: 00:30 and 01:30 GMT on 25 Oct 2026 both print 02:30, once with +0200
// and once with +0100. An ISO date before 1900 or an out-of-range ISO hour comes back as written.
// Leading words are skipped, and digits stuck to the seconds are dropped.
const NormalizeCase kNormalizeCases[] = {
    // A zone keeps the instant; no zone keeps the clock time.
    {"GmtKeepsInstant", kPlusTwo, "Tue, 01 Jun 2004 10:00:00 GMT", "Tue, 1 Jun 2004 12:00:00 +0200"},
    {"NoZoneKeepsClock", kPlusTwo, "Tue, 01 Jun 2004 10:00:00", "Tue, 1 Jun 2004 10:00:00 +0200"},
    {"OffsetCrossesMonth", kUtc, "Mon, 31 May 2004 23:30:00 -0100", "Tue, 1 Jun 2004 00:30:00 +0000"},
    {"UsZoneName", kUtc, "Tue, 01 Jun 2004 10:00:00 EDT", "Tue, 1 Jun 2004 14:00:00 +0000"},
    {"WrongDayNameReplaced", kUtc, "Mon, 01 Jun 2004", "Tue, 1 Jun 2004 00:00:00 +0000"},
    {"BlanksAroundShortDate", kUtc, "  01-Jun-04 ", "Tue, 1 Jun 2004 00:00:00 +0000"},
    // The offset is the one in force at the date, whatever today's is.
    {"SummerDateSummerOffset", kHelsinki, "Thu, 01 Jul 2004 10:00:00 GMT", "Thu, 1 Jul 2004 13:00:00 +0300"},
    {"WinterDateWinterOffset", kHelsinki, "Thu, 01 Jan 2004 10:00:00 GMT", "Thu, 1 Jan 2004 12:00:00 +0200"},
    {"SummerClockKept", kHelsinki, "01 Jul 2004 10:00:00", "Thu, 1 Jul 2004 10:00:00 +0300"},
    {"RepeatedHourEarlier", kBerlin, "25 Oct 2026 00:30:00 GMT", "Sun, 25 Oct 2026 02:30:00 +0200"},
    {"RepeatedHourLater", kBerlin, "25 Oct 2026 01:30:00 GMT", "Sun, 25 Oct 2026 02:30:00 +0100"},
    // ISO forms.
    {"IsoDateOnly", kPlusTwo, "2004-06-01", "Tue, 1 Jun 2004 00:00:00 +0200"},
    {"IsoBlankTime", kPlusTwo, "2004-06-01 10:00", "Tue, 1 Jun 2004 10:00:00 +0200"},
    {"IsoZulu", kPlusTwo, "2004-06-01T10:00:00.250Z", "Tue, 1 Jun 2004 12:00:00 +0200"},
    {"IsoOffset", kPlusTwo, "2004-06-01T10:00:00+02:00", "Tue, 1 Jun 2004 10:00:00 +0200"},
    {"IsoCompactOffset", kPlusTwo, "2004-06-01T10:00:00-0130", "Tue, 1 Jun 2004 13:30:00 +0200"},
    {"IsoBefore1900", kUtc, "1899-12-30", "1899-12-30"},
    {"IsoInvalidHour", kUtc, "2004-06-01T25:00", "2004-06-01T25:00"},
    // Words in front of the date, and digits stuck to the seconds.
    {"LeadingWords", kUtc, "Published: 01 Jun 2004 10:00 GMT", "Tue, 1 Jun 2004 10:00:00 +0000"},
    {"DigitsAfterSeconds", kUtc, "01 Jun 2004 10:00:00123", "Tue, 1 Jun 2004 10:00:00 +0000"},
    // Texts that are no date come back trimmed.
    {"Word", kUtc, "soon", "soon"},
    {"Empty", kUtc, "", ""},
    {"OnlyBlanks", kUtc, " \t\r\n ", ""},
    {"ControlCharactersTrimmed", kUtc, std::string("\x01 later\r\n"), "later"},
    {"UpperHalfBytesKept", kUtc, "\xC3\xA9t\xC3\xA9 ", "\xC3\xA9t\xC3\xA9"},
    {"DayOutOfRange", kUtc, "Mon, 32 Jan 2004", "Mon, 32 Jan 2004"},
    {"ClockWithoutDate", kUtc, "12:30:45", "12:30:45"},
    {"ThreeCharacters", kUtc, "n/a", "n/a"},
    // asctime, read or kept, never another instant.
    {"Asctime", kPlusTwo, "Sun Jan  4 16:29:06 2004", "Sun, 4 Jan 2004 16:29:06 +0200"},
    {"AsctimeWithoutYearKept", kPlusTwo, "Sun Jan  4 16:29:06", "Sun Jan  4 16:29:06"},
    // Offsets with seconds (local mean time): the instant stays, and so does the text once written.
    {"MeanTimeEastKeepsInstant", kMeanTimeEast, "Wed, 01 Jan 1890 12:00:00 GMT", "Wed, 1 Jan 1890 17:53:00 +0553"},
    {"MeanTimeWestKeepsInstant", kMeanTimeWest, "Wed, 01 Jan 1890 12:00:00 GMT", "Wed, 1 Jan 1890 11:43:00 -0017"},
    {"MeanTimeClockKept", kMeanTimeEast, "01 Jan 1890 12:00:00", "Wed, 1 Jan 1890 12:00:00 +0553"},
    {"MeanTimeOwnOffsetKept", kMeanTimeEast, "Wed, 1 Jan 1890 17:53:00 +0553", "Wed, 1 Jan 1890 17:53:00 +0553"},
    // A clock time the zone skips becomes the instant it stands for.
    {"SkippedHourBecomesSummerTime", kBerlin, "29 Mar 2026 02:30:00", "Sun, 29 Mar 2026 03:30:00 +0200"},
};

// A failing case prints its name rather than its bytes.
void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.name; }

class DatesNormalizeTest : public testing::TestWithParam<NormalizeCase> {};

// The zone is set once for both calls, so the second normalisation reads the printed offset under
// the same rules that wrote it.
TEST_P(DatesNormalizeTest, GivesDateTextOrTrimmedInput) {
    const NormalizeCase& c = GetParam();
    ScopedTimeZone zone(c.zone);
    const std::string once = NormalizeRfc822Date(c.text);
    EXPECT_EQ(once, c.expected);
    // A normalised text is its own normal form.
    EXPECT_EQ(NormalizeRfc822Date(once), once);
}

INSTANTIATE_TEST_SUITE_P(Dates, DatesNormalizeTest, testing::ValuesIn(kNormalizeCases),
                         CaseName<NormalizeCase>);


// The moment the Atom tests pin Now() to, so no expectation can depend on when the suite runs.
const DateTime kFixedNow{2026, 12, 9, 16, 9, 9};

struct AtomCase {
    const char* name;
    const char* zone;
    const char* text;
    const char* expected;
};

// Fractions of any length are dropped, T and Z may be lower case, and seconds may be absent. A
// partial date is filled with month 1, day 1 and local midnight, so 2004 gives Thu, 1 Jan 2004
// 00:00:00. Offsets with or without a colon are honoured: 10:00 at -0500 is 15:00 UTC, printed as
// 17:00 +0200. Each field must have two digits, so 2004-6-1 stays as written, as do month 13 and
// 29 Feb 2003.
const AtomCase kAtomCases[] = {
    {"Zulu", kPlusTwo, "2004-06-01T10:00:00Z", "Tue, 1 Jun 2004 12:00:00 +0200"},
    {"OffsetHonoured", kPlusTwo, "2004-06-01T10:00:00+02:00", "Tue, 1 Jun 2004 10:00:00 +0200"},
    {"CompactNegativeOffset", kPlusTwo, "2004-06-01T10:00:00-0500", "Tue, 1 Jun 2004 17:00:00 +0200"},
    {"FractionBeforeOffset", kPlusTwo, "2004-06-01T10:00:00.123-01:00", "Tue, 1 Jun 2004 13:00:00 +0200"},
    {"LongFractionZulu", kPlusTwo, "2004-06-01T10:00:00.123456789Z", "Tue, 1 Jun 2004 12:00:00 +0200"},
    {"LowerCaseTAndZ", kPlusTwo, "2004-06-01t10:00:00z", "Tue, 1 Jun 2004 12:00:00 +0200"},
    {"NoSeconds", kPlusTwo, "2004-06-01T10:30Z", "Tue, 1 Jun 2004 12:30:00 +0200"},
    {"BlanksAround", kPlusTwo, "  2004-06-01T10:30Z\r\n", "Tue, 1 Jun 2004 12:30:00 +0200"},
    // Without a zone the clock time stays, east and west of UTC.
    {"NoZoneKeepsClockEast", kPlusTwo, "2004-06-01T10:00:00", "Tue, 1 Jun 2004 10:00:00 +0200"},
    {"NoZoneKeepsClockHalfHour", kIndia, "2004-06-01T10:00", "Tue, 1 Jun 2004 10:00:00 +0530"},
    {"NoZoneKeepsClockWest", kNewYork, "2004-01-01T10:00:00", "Thu, 1 Jan 2004 10:00:00 -0500"},
    {"NoZoneKeepsClockInSummer", kHelsinki, "2004-07-01T10:00:00", "Thu, 1 Jul 2004 10:00:00 +0300"},
    {"DateOnlyIsLocalMidnightEast", kPlusTwo, "2004-06-01", "Tue, 1 Jun 2004 00:00:00 +0200"},
    {"DateOnlyIsLocalMidnightWest", kNewYork, "2004-06-01", "Tue, 1 Jun 2004 00:00:00 -0400"},
    {"YearAndMonth", kPlusTwo, "2004-06", "Tue, 1 Jun 2004 00:00:00 +0200"},
    {"YearAlone", kPlusTwo, "2004", "Thu, 1 Jan 2004 00:00:00 +0200"},
    {"CrossesNewYear", kNewYork, "2005-01-01T02:00:00Z", "Fri, 31 Dec 2004 21:00:00 -0500"},
    {"SummerOffsetOfThatDate", kHelsinki, "2004-07-01T10:00:00Z", "Thu, 1 Jul 2004 13:00:00 +0300"},
    {"WinterOffsetOfThatDate", kHelsinki, "2004-01-01T10:00:00Z", "Thu, 1 Jan 2004 12:00:00 +0200"},
    {"Before1900", kUtc, "1850-06-01T10:00:00Z", "Sat, 1 Jun 1850 10:00:00 +0000"},
    // Other forms a feed may hold.
    {"Rfc822", kPlusTwo, "Tue, 01 Jun 2004 10:00:00 GMT", "Tue, 1 Jun 2004 12:00:00 +0200"},
    {"Asctime", kPlusTwo, "Sun Jan  4 16:29:06 2004", "Sun, 4 Jan 2004 16:29:06 +0200"},
    // What cannot be read stays as written (trimmed), never the current time.
    {"Empty", kUtc, "", ""},
    {"Words", kUtc, " yesterday afternoon ", "yesterday afternoon"},
    {"MonthOutOfRange", kUtc, "2004-13-01T10:00:00Z", "2004-13-01T10:00:00Z"},
    {"NoSuchDay", kUtc, "2003-02-29", "2003-02-29"},
    {"HourOutOfRange", kUtc, "2004-06-01T25:00:00Z", "2004-06-01T25:00:00Z"},
    {"HourNotANumber", kUtc, "2004-06-01Txx:00:00Z", "2004-06-01Txx:00:00Z"},
    {"SecondsNotANumber", kPlusTwo, "2004-06-01T10:00:xxZ", "2004-06-01T10:00:xxZ"},
    {"ShortFields", kUtc, "2004-6-1", "2004-6-1"},
};

// A failing case prints its name rather than its bytes.
void PrintTo(const AtomCase& c, std::ostream* os) { *os << c.name; }

class DatesAtomTest : public testing::TestWithParam<AtomCase> {};

// The zone and the fixed clock are both set before converting, and they hold through the
// normalising check below.
TEST_P(DatesAtomTest, ConvertsInstantToLocalText) {
    const AtomCase& c = GetParam();
    ScopedTimeZone zone(c.zone);
    ScopedClock clock(kFixedNow);
    const std::string once = AtomDateToRfc822(c.text);
    EXPECT_EQ(once, c.expected);
    // What the conversion wrote reads back as itself.
    EXPECT_EQ(NormalizeRfc822Date(once), once);
}

INSTANTIATE_TEST_SUITE_P(Dates, DatesAtomTest, testing::ValuesIn(kAtomCases), CaseName<AtomCase>);


// Checks LocalFromInstant and LocalOffsetAt against each other: the local fields of an instant
// under the zone, then the offset in force at those fields, in seconds east of UTC. BeforeEpoch
// shows a negative time_t works: -86400 is 1969-12-31 00:00 UTC, which is 05:30 in India.
TEST(DatesLocalTest, InstantAndOffsetFollowTheZoneRules) {
    struct Case {
        const char* name;
        const char* zone;
        std::time_t instant;
        DateTime local;
        long offset;
    };
    const Case cases[] = {
        {"Epoch", kUtc, 0, {1970, 1, 1, 0, 0, 0}, 0},
        {"Summer", kHelsinki, 1088676000, {2004, 7, 1, 13, 0, 0}, 3 * 3600},   // 2004-07-01 10:00 UTC
        {"Winter", kHelsinki, 1072951200, {2004, 1, 1, 12, 0, 0}, 2 * 3600},   // 2004-01-01 10:00 UTC
        {"West", kNewYork, 1072951200, {2004, 1, 1, 5, 0, 0}, -5 * 3600},
        {"BeforeEpoch", kIndia, -86400, {1969, 12, 31, 5, 30, 0}, 5 * 3600 + 30 * 60},
    };
    for (const Case& c : cases) {
        // The loop runs inside one test, so the trace adds the case name to any failure.
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each iteration sets its own case's zone before both calls.
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(LocalFromInstant(c.instant), c.local);
        EXPECT_EQ(LocalOffsetAt(c.local), c.offset);
    }
}

// Now() must return the fixed moment on repeated calls while the ScopedClock lives. Once the inner
// block ends, the real clock must answer again, checked loosely by a year after 2000.
TEST(DatesClockTest, FixedClockAnswersUntilRestored) {
    const DateTime fixed{1999, 12, 31, 23, 59, 59};
    {
        ScopedClock clock(fixed);
        EXPECT_EQ(Now(), fixed);
        EXPECT_EQ(Now(), fixed);
    }
    // The real clock again: it is past the fixed moment.
    EXPECT_GT(Now().Year, 2000);
}

}  // namespace
}  // namespace feed
