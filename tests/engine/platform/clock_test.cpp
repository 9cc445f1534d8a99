/*
 * Pins down the calendar arithmetic (day numbers, field splitting, eight-digit dates) and the
 * process-wide clock that reports UTC and local time. Calendar tests call pure functions, while
 * clock tests first fix an instant and an offset and then compare the local readings with
 * hand-worked fields. Because the clock state and the TZ variable are shared by the whole process,
 * the fixtures save them before a test and put them back afterwards.
 */
#include "engine/platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace eng {
namespace {

// Also used for values on the local scale, where local wall-clock fields are counted as if they
// were UTC. Weekday and day of the year are not passed, as they follow from the date.
int64_t utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return millisFromDateTime({y, mo, d, h, mi, s, ms});
}

// Every test leaves the process clock as it found it.
class ClockTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so the state is saved before the body
  // and restored by the destructor, even when an ASSERT ends the body early.
  ScopedClockOverride restore_;
};

TEST(Calendar, LeapYears) {
  struct Case {
    int year;
    bool leap;
  } cases[] = {{1900, false}, {2000, true}, {2023, false}, {2024, true},
               {2100, false}, {2400, true}, {1600, true},  {1970, false}};
  for (auto c : cases) {
    EXPECT_EQ(isLeapYear(c.year), c.leap) << c.year;
    // 1900 divides by 100 but not by 400 and gets 28 days; 2000 divides by 400 and gets 29.
    EXPECT_EQ(daysInMonth(c.year, 2), c.leap ? 29 : 28) << c.year;
  }
  EXPECT_EQ(daysInMonth(2023, 4), 30);
  EXPECT_EQ(daysInMonth(2023, 12), 31);
  // A month outside the calendar gives 0 days, so a caller can reject it without a separate range
  // check.
  EXPECT_EQ(daysInMonth(2023, 13), 0);
}

TEST(Calendar, KnownDayNumbers) {
  EXPECT_EQ(daysFromCivil({1970, 1, 1}), 0);
  EXPECT_EQ(daysFromCivil({1969, 12, 31}), -1);
  // Thirty years of 365 days make 10950, the leap days from 1972 to 1996 add 7, and January and
  // February 2000 add 31 + 29, which gives 11017.
  EXPECT_EQ(daysFromCivil({2000, 3, 1}), 11017);
  EXPECT_EQ(daysFromCivil({2024, 2, 29}), 19782);
  EXPECT_EQ(daysFromCivil({2038, 1, 19}), 24855);
  EXPECT_EQ(daysFromCivil({1900, 3, 1}) - daysFromCivil({1900, 2, 28}), 1);
  EXPECT_EQ(daysFromCivil({2000, 3, 1}) - daysFromCivil({2000, 2, 28}), 2);
}

TEST(Calendar, DayNumbersRoundTripAndStayConsecutive) {
  // 800,000 days are about 2190 years, so the walk starts before year 1 and ends past the year
  // 4000. Checking both the inverse and the step from the previous day rules out a mapping that is
  // reversible but skips or repeats dates.
  CivilDate prev = civilFromDays(-800'000);
  for (int64_t n = -800'000 + 1; n <= 800'000; ++n) {
    CivilDate d = civilFromDays(n);
    ASSERT_EQ(daysFromCivil(d), n);
    bool nextDay = d.year == prev.year && d.month == prev.month && d.day == prev.day + 1;
    // A month may end only on the day that daysInMonth names, so the two calculations must agree
    // on every month length in the range.
    bool nextMonth = d.day == 1 && prev.day == daysInMonth(prev.year, prev.month) &&
                     ((d.year == prev.year && d.month == prev.month + 1) ||
                      (d.year == prev.year + 1 && d.month == 1 && prev.month == 12));
    ASSERT_TRUE(nextDay || nextMonth) << formatYyyyMmDd(prev) << " -> " << formatYyyyMmDd(d);
    prev = d;
  }
}

TEST(Calendar, BreaksMillisIntoFields) {
  LocalDateTime t = dateTimeFromMillis(utc(2024, 12, 31, 23, 59, 59, 999));
  // The last two fields are the weekday, counted from Sunday as 0, and the day of the year,
  // counted from 1.
  EXPECT_EQ(t, (LocalDateTime{2024, 12, 31, 23, 59, 59, 999, 2, 366}));  // Tuesday, leap year
  t = dateTimeFromMillis(utc(2025, 1, 1));
  EXPECT_EQ(t, (LocalDateTime{2025, 1, 1, 0, 0, 0, 0, 3, 1}));
  // Before 1970 the fields still count forward from midnight.
  t = dateTimeFromMillis(-1);
  // Needs division that rounds down: -1 divided by the milliseconds of a day truncates to 0 in
  // C++, which would land on 1 January 1970 instead of the day before.
  EXPECT_EQ(t, (LocalDateTime{1969, 12, 31, 23, 59, 59, 999, 3, 365}));
  EXPECT_EQ(dateTimeFromMillis(utc(2023, 3, 5)).weekday, 0);   // Sunday
  EXPECT_EQ(dateTimeFromMillis(utc(2023, 3, 11)).weekday, 6);  // Saturday
}

TEST(YyyyMmDd, ParsesOnlyRealDatesInExactFormat) {
  // Accepted text is exactly eight digits naming a real day from year 1 on. Rows such as
  // "+2024022" and " 2024022" have the right length but would slip through a number parser that
  // takes signs or leading blanks.
  struct Case {
    const char* text;
    std::optional<CivilDate> want;
  } cases[] = {
      {"20240229", CivilDate{2024, 2, 29}},
      {"20000229", CivilDate{2000, 2, 29}},
      {"19991231", CivilDate{1999, 12, 31}},
      {"00010101", CivilDate{1, 1, 1}},
      {"99991231", CivilDate{9999, 12, 31}},
      {"20230229", std::nullopt},  // not a leap year
      {"19000229", std::nullopt},  // century, not a leap year
      {"20240230", std::nullopt},
      {"20240431", std::nullopt},
      {"20241301", std::nullopt},
      {"20240001", std::nullopt},
      {"20240100", std::nullopt},
      {"00000101", std::nullopt},
      {"2024229", std::nullopt},
      {"202402290", std::nullopt},
      {"2024-2-1", std::nullopt},
      {" 2024022", std::nullopt},
      {"2024022 ", std::nullopt},
      {"+2024022", std::nullopt},
      {"2024022a", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseYyyyMmDd(c.text), c.want) << '"' << c.text << '"';
}

TEST(YyyyMmDd, FormatsWithPaddingAndRoundTripsEveryDay) {
  EXPECT_EQ(formatYyyyMmDd({2024, 3, 5}), "20240305");
  EXPECT_EQ(formatYyyyMmDd({5, 1, 9}), "00050109");
  // The three years hold 365 + 366 + 365 days and include the leap day of 2000.
  for (int64_t n = daysFromCivil({1999, 1, 1}); n <= daysFromCivil({2001, 12, 31}); ++n) {
    CivilDate d = civilFromDays(n);
    ASSERT_EQ(parseYyyyMmDd(formatYyyyMmDd(d)), d) << n;
  }
}

TEST_F(ClockTest, LocalReadingsFollowTheFixedZone) {
  Clock::setFixedUtcMillis(utc(2024, 3, 1, 15, 30, 0, 250));  // a Friday
  Clock::setUtcOffsetMinutes(480);
  // 15:30 plus 480 minutes is 23:30 on the same day. Day 61 is 31 + 29 + 1, since 2024 is a leap
  // year.
  EXPECT_EQ(Clock::localNow(), (LocalDateTime{2024, 3, 1, 23, 30, 0, 250, 5, 61}));
  Clock::setUtcOffsetMinutes(-300);
  EXPECT_EQ(Clock::localNow(), (LocalDateTime{2024, 3, 1, 10, 30, 0, 250, 5, 61}));
  // 15:30 plus 8:30 is exactly 24:00, which must read as 00:00 of the next day, with weekday and
  // day of the year moving along.
  Clock::setUtcOffsetMinutes(510);  // the local date is already Saturday
  EXPECT_EQ(Clock::localNow(), (LocalDateTime{2024, 3, 2, 0, 0, 0, 250, 6, 62}));
  EXPECT_EQ(Clock::localToday(), (CivilDate{2024, 3, 2}));
  // UTC readings ignore the zone.
  EXPECT_EQ(Clock::utcNowMillis(), utc(2024, 3, 1, 15, 30, 0, 250));
  EXPECT_EQ(Clock::utcNowSeconds(), utc(2024, 3, 1, 15, 30, 0) / 1000);
}

TEST_F(ClockTest, DayCountTurnsAtLocalMidnightNotUtcMidnight) {
  Clock::setUtcOffsetMinutes(480);
  // 2024-05-10 23:59:59.999 local is 15:59:59.999 UTC.
  Clock::setFixedUtcMillis(utc(2024, 5, 10, 15, 59, 59, 999));
  int64_t day = Clock::localDaysSince1970();
  EXPECT_EQ(day, daysFromCivil({2024, 5, 10}));
  // Local midnight is given on the local scale, so it equals the plain day boundary of 10 May. The
  // true UTC instant of that midnight would be 16:00 on 9 May.
  EXPECT_EQ(Clock::localMidnightMillis(), utc(2024, 5, 10));
  int64_t utcDay = Clock::utcNowMillis() / kMillisPerDay;

  Clock::advance(1);
  EXPECT_EQ(Clock::localDaysSince1970(), day + 1);
  EXPECT_EQ(Clock::localMidnightMillis(), utc(2024, 5, 11));
  EXPECT_EQ(Clock::localMidnightMillis(), Clock::localMillisSince1970());
  EXPECT_EQ(Clock::utcNowMillis() / kMillisPerDay, utcDay);  // still the same UTC day

  // West of Greenwich the local day turns after the UTC one.
  Clock::setUtcOffsetMinutes(-600);
  // Ten hours behind UTC, 09:59:59.999 on the 11th is still 23:59:59.999 on the 10th, so one more
  // millisecond turns the local day.
  Clock::setFixedUtcMillis(utc(2024, 5, 11, 9, 59, 59, 999));
  EXPECT_EQ(Clock::localDaysSince1970(), daysFromCivil({2024, 5, 10}));
  Clock::advance(1);
  EXPECT_EQ(Clock::localDaysSince1970(), daysFromCivil({2024, 5, 11}));
}

TEST_F(ClockTest, SecondsAndMillisOnTheLocalScaleTruncate) {
  Clock::setUtcOffsetMinutes(480);
  Clock::setFixedUtcMillis(utc(2024, 1, 2, 3, 4, 5, 999));
  int64_t local = utc(2024, 1, 2, 11, 4, 5, 999);
  EXPECT_EQ(Clock::localMillisSince1970(), local);
  EXPECT_EQ(Clock::localSecondsSince1970(), local / 1000);  // the .999 is dropped
  // The double keeps the fraction that the integer reading drops.
  EXPECT_DOUBLE_EQ(Clock::localSecondsSince1970Double(), static_cast<double>(local) / 1000.0);
  EXPECT_EQ(Clock::localSecondsSince1970() - Clock::utcNowSeconds(), 8 * 3600);
}

TEST_F(ClockTest, AdvanceFixesARunningClock) {
  Clock::useSystemTime();
  EXPECT_FALSE(Clock::isFixed());
  int64_t before = Clock::utcNowMillis();
  // Advancing a running clock stops it at the current time plus the step, so later readings no
  // longer move by themselves.
  Clock::advance(60'000);
  EXPECT_TRUE(Clock::isFixed());
  int64_t fixed = Clock::utcNowMillis();
  // Not an equality, because real time may pass between reading the clock and advancing it.
  EXPECT_GE(fixed, before + 60'000);
  EXPECT_EQ(Clock::utcNowMillis(), fixed);  // frozen
  Clock::advance(-5);
  EXPECT_EQ(Clock::utcNowMillis(), fixed - 5);
}

TEST_F(ClockTest, ScopedOverrideRestoresTimeAndZone) {
  Clock::setFixedUtcMillis(1000);
  Clock::setUtcOffsetMinutes(60);
  {
    ScopedClockOverride inner(utc(2030, 6, 1), 480);
    EXPECT_EQ(Clock::utcNowMillis(), utc(2030, 6, 1));
    EXPECT_EQ(Clock::fixedUtcOffsetMinutes(), 480);
    // Switching modes inside the scope must not matter: the destructor brings back the saved
    // instant and offset, whatever state it finds.
    Clock::useSystemTime();
    Clock::useSystemTimeZone();
  }
  EXPECT_EQ(Clock::utcNowMillis(), 1000);
  EXPECT_EQ(Clock::fixedUtcOffsetMinutes(), 60);
  {
    // Built without arguments, the override still saves the state, so the clock is fixed again
    // after the scope.
    ScopedClockOverride inner;
    Clock::useSystemTime();
  }
  EXPECT_TRUE(Clock::isFixed());
}

// The system zone path goes through the C library with real zone rules.
class SystemZoneTest : public ClockTest {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // The value is copied because a later setenv may invalidate the pointer from getenv. The
    // optional keeps an unset TZ apart from an empty one.
    if (tz) savedTz_ = tz;
  }
  // Runs before the fixture's destructor, so the environment is back in place when the clock
  // override is restored.
  void TearDown() override {
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    Clock::useSystemTimeZone();
  }
  void useZone(const char* tz) {
    // TZ is changed before the clock is told to use the system zone, so that call already meets
    // the new rule.
    setenv("TZ", tz, 1);
    Clock::useSystemTimeZone();
  }
  std::optional<std::string> savedTz_;
};

TEST_F(SystemZoneTest, FollowsDaylightSavingChanges) {
  // A rule string needs no zone database: US Eastern, spring forward 2nd Sunday of March.
  useZone("EST5EDT,M3.2.0,M11.1.0");
  int64_t jump = utc(2024, 3, 10, 7);  // 02:00 EST becomes 03:00 EDT
  // In a TZ rule a positive number means west of Greenwich, so EST5 is -300 minutes here. One
  // millisecond later daylight saving makes it -240.
  EXPECT_EQ(Clock::utcOffsetMinutesAt(jump - 1), -300);
  EXPECT_EQ(Clock::utcOffsetMinutesAt(jump), -240);
  Clock::setFixedUtcMillis(jump - 1);
  EXPECT_EQ(Clock::localNow().hour, 1);
  EXPECT_EQ(Clock::localNow().minute, 59);
  Clock::advance(1);
  // The local hour 2 does not exist on this day: 01:59 is followed by 03:00.
  EXPECT_EQ(Clock::localNow().hour, 3);
  EXPECT_EQ(Clock::localNow().minute, 0);
  EXPECT_EQ(Clock::localMillisSince1970(), utc(2024, 3, 10, 3));
}

TEST_F(SystemZoneTest, HalfHourZoneAndUtc) {
  useZone("IST-5:30");
  Clock::setFixedUtcMillis(utc(2024, 7, 1, 18, 30));
  EXPECT_EQ(Clock::utcOffsetMinutesAt(Clock::utcNowMillis()), 330);
  // 18:30 plus 5:30 reaches midnight, so the date is 2 July: 182 days up to the end of June in a
  // leap year, plus 2.
  EXPECT_EQ(Clock::localNow(), (LocalDateTime{2024, 7, 2, 0, 0, 0, 0, 2, 184}));
  useZone("UTC0");
  EXPECT_EQ(Clock::localMillisSince1970(), Clock::utcNowMillis());
}

TEST_F(SystemZoneTest, AFixedOffsetOverridesTheSystemZone) {
  useZone("EST5EDT,M3.2.0,M11.1.0");
  Clock::setUtcOffsetMinutes(480);
  Clock::setFixedUtcMillis(utc(2024, 3, 10, 7));
  // 07:00 UTC plus the fixed eight hours is 15. Under the zone rule the same instant is 03:00, as
  // the next reading shows once the fixed offset is dropped.
  EXPECT_EQ(Clock::localNow().hour, 15);
  Clock::useSystemTimeZone();
  EXPECT_EQ(Clock::localNow().hour, 3);
}

}  // namespace
}  // namespace eng
