/*
 * Supplies the time readings and the calendar arithmetic beneath them. A reading starts from the
 * UTC instant, adds the zone's offset at that instant to reach the local scale, and is then
 * divided or broken into fields. Two process-wide atomics can replace the system's instant and its
 * zone independently, and ScopedClockOverride saves and restores both. The calendar functions
 * depend on neither.
 */
#include "engine/platform/clock.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <ctime>

namespace eng {
namespace {

// Sentinels keep each control in one atomic, so a reader never sees half a change.
constexpr int64_t kNotFixed = INT64_MIN;
constexpr int kSystemZone = INT_MIN;
std::atomic<int64_t> gFixedUtc{kNotFixed};
std::atomic<int> gFixedOffsetMinutes{kSystemZone};

// Rounds toward negative infinity, where plain division rounds toward zero. One millisecond before
// 1970 must fall on day -1: -1 / 86'400'000 is 0, and the correction makes it -1. b must not be 0.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t systemUtcMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t offsetSecondsAt(int64_t utcMillis) {
  int fixed = gFixedOffsetMinutes.load(std::memory_order_relaxed);
  if (fixed != kSystemZone) return int64_t{fixed} * 60;
  // tzset on every reading: a device may change zones while the game runs.
  tzset();
  // Floored so that -1 ms belongs to second -1 rather than to second 0, which matters if the zone
  // changes its offset there.
  std::time_t t = static_cast<std::time_t>(floorDiv(utcMillis, kMillisPerSecond));
  std::tm tm{};
  // An instant that cannot be broken down is treated as having no offset, so local time equals
  // UTC.
  if (!localtime_r(&t, &tm)) return 0;
  return tm.tm_gmtoff;
}

}  // namespace

bool isLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// Counts in 400-year eras starting on 1 March, so the leap day is the last day of a year.
int64_t daysFromCivil(const CivilDate& d) {
  // January and February belong to the March-based year that began the year before.
  int64_t y = d.year - (d.month <= 2 ? 1 : 0);
  int64_t era = floorDiv(y, 400);
  int64_t yoe = y - era * 400;
  int64_t mp = (d.month + 9) % 12;  // March = 0
  // (153 * mp + 2) / 5 is the number of days before month mp: 0 for March, 31 for April, 61 for
  // May.
  int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For 1970-01-01
  // itself era is 4, yoe 369 and doy 306, so doe is 135080 and the result is 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(int64_t days) {
  int64_t z = days + 719468;
  int64_t era = floorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term handles the era's final day: for
  // doe 146096 the sum is 146096 - 100 + 4 - 1 = 145999, which gives year 399; without it the
  // result would be 400, outside the era.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp 0..9 are March to December; 10 and 11 are January and February, which belong to the next
  // civil year, hence the + 1 below.
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

LocalDateTime dateTimeFromMillis(int64_t ms) {
  // Flooring keeps inDay within 0..86'399'999 for negative readings too: -1 becomes day -1 at
  // 23:59:59.999, that is 1969-12-31.
  int64_t days = floorDiv(ms, kMillisPerDay);
  int64_t inDay = ms - days * kMillisPerDay;
  CivilDate d = civilFromDays(days);
  LocalDateTime t;
  t.year = d.year;
  t.month = d.month;
  t.day = d.day;
  t.hour = static_cast<int>(inDay / 3'600'000);
  t.minute = static_cast<int>(inDay / 60'000 % 60);
  t.second = static_cast<int>(inDay / 1000 % 60);
  t.millisecond = static_cast<int>(inDay % 1000);
  // The floored remainder stays in 0..6 before 1970 as well: day -5 gives -1 + 7 = 6, a Saturday.
  t.weekday = static_cast<int>(days + 4 - floorDiv(days + 4, 7) * 7);  // 1970-01-01: Thursday
  t.dayOfYear = static_cast<int>(days - daysFromCivil({d.year, 1, 1}) + 1);
  return t;
}

// Time fields are not range-checked but simply summed, so hour 24 gives midnight of the next day.
int64_t millisFromDateTime(const LocalDateTime& t) {
  return daysFromCivil(t.date()) * kMillisPerDay + int64_t{t.hour} * 3'600'000 +
         int64_t{t.minute} * 60'000 + int64_t{t.second} * 1000 + t.millisecond;
}

std::string formatYyyyMmDd(const CivilDate& d) {
  return fmt::format("{:04d}{:02d}{:02d}", d.year, d.month, d.day);
}

std::optional<CivilDate> parseYyyyMmDd(std::string_view s) {
  if (s.size() != 8) return std::nullopt;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  auto num = [&](size_t from, size_t n) {
    int v = 0;
    for (size_t i = from; i < from + n; ++i) v = v * 10 + (s[i] - '0');
    return v;
  };
  CivilDate d{num(0, 4), num(4, 2), num(6, 2)};
  if (d.year < 1 || d.month < 1 || d.month > 12) return std::nullopt;
  // Needs a month already known to be valid and catches days the month lacks: "20230229" fails
  // because that February has 28.
  if (d.day < 1 || d.day > daysInMonth(d.year, d.month)) return std::nullopt;
  return d;
}

int64_t Clock::utcNowMillis() {
  // Loaded once, so the value tested against the sentinel is the value returned.
  int64_t fixed = gFixedUtc.load(std::memory_order_relaxed);
  return fixed != kNotFixed ? fixed : systemUtcMillis();
}

int64_t Clock::utcNowSeconds() {
  return utcNowMillis() / kMillisPerSecond;
}

int Clock::utcOffsetMinutesAt(int64_t utcMillis) {
  return static_cast<int>(offsetSecondsAt(utcMillis) / 60);
}

int64_t Clock::localMillisFromUtc(int64_t utcMillis) {
  return utcMillis + offsetSecondsAt(utcMillis) * kMillisPerSecond;
}

int64_t Clock::localMillisSince1970() {
  return localMillisFromUtc(utcNowMillis());
}
int64_t Clock::localSecondsSince1970() {
  return localMillisSince1970() / kMillisPerSecond;
}
int64_t Clock::localDaysSince1970() {
  return localMillisSince1970() / kMillisPerDay;
}
double Clock::localSecondsSince1970Double() {
  return static_cast<double>(localMillisSince1970()) / 1000.0;
}
LocalDateTime Clock::localNow() {
  return dateTimeFromMillis(localMillisSince1970());
}
CivilDate Clock::localToday() {
  return localNow().date();
}
int64_t Clock::localMidnightMillis() {
  // Floored so that the midnight is never later than the reading: -1 gives -86'400'000, not 0.
  return floorDiv(localMillisSince1970(), kMillisPerDay) * kMillisPerDay;
}

void Clock::setFixedUtcMillis(int64_t utcMillis) {
  gFixedUtc.store(utcMillis);
}
void Clock::advance(int64_t millis) {
  // utcNowMillis returns the fixed instant or the running one, so a single store covers both
  // cases. The read and the store are separate steps, so concurrent calls could lose an advance.
  gFixedUtc.store(utcNowMillis() + millis);
}
void Clock::useSystemTime() {
  gFixedUtc.store(kNotFixed);
}
bool Clock::isFixed() {
  return gFixedUtc.load() != kNotFixed;
}
void Clock::setUtcOffsetMinutes(int minutes) {
  gFixedOffsetMinutes.store(minutes);
}
void Clock::useSystemTimeZone() {
  gFixedOffsetMinutes.store(kSystemZone);
  tzset();
}
std::optional<int> Clock::fixedUtcOffsetMinutes() {
  int v = gFixedOffsetMinutes.load();
  if (v == kSystemZone) return std::nullopt;
  return v;
}

ScopedClockOverride::ScopedClockOverride() {
  // Left empty when the clock is running, so the destructor returns to system time instead of
  // freezing at the instant of construction.
  if (Clock::isFixed()) savedUtc_ = Clock::utcNowMillis();
  savedOffset_ = Clock::fixedUtcOffsetMinutes();
}

// Delegates first, so the old state is saved before anything changes. Without an offset the
// current zone stays in force.
ScopedClockOverride::ScopedClockOverride(int64_t utcMillis, std::optional<int> offset)
    : ScopedClockOverride() {
  Clock::setFixedUtcMillis(utcMillis);
  if (offset) Clock::setUtcOffsetMinutes(*offset);
}

// Restores what was in force at construction, so nested overrides must end in reverse order.
ScopedClockOverride::~ScopedClockOverride() {
  if (savedUtc_) {
    Clock::setFixedUtcMillis(*savedUtc_);
  } else {
    Clock::useSystemTime();
  }
  if (savedOffset_) {
    Clock::setUtcOffsetMinutes(*savedOffset_);
  } else {
    Clock::useSystemTimeZone();
  }
}

}  // namespace eng
