#pragma once
// The one place every date-dependent rule reads the time from, so tests can fix both the
// instant and the time zone. Two scales are in use:
//  - UTC: milliseconds since 1970-01-01 00:00 UTC (Unix time);
//  - local: the local wall-clock reading counted from 1970-01-01 00:00 *local*, i.e. UTC plus
//    the zone's offset at that instant. Day counts, stored "seconds" and midnights of the
//    game's timers live on this scale.
// Readings may be taken from any thread; the test controls are for the main thread.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

constexpr int64_t kMillisPerSecond = 1000;
constexpr int64_t kMillisPerDay = 86'400'000;

// A date of the proleptic Gregorian calendar; month 1..12, day 1..31.
struct CivilDate {
  int year = 1970;
  int month = 1;
  int day = 1;
  auto operator<=>(const CivilDate&) const = default;
};

struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 4;    // 0 = Sunday .. 6 = Saturday
  int dayOfYear = 1;  // 1..366
  CivilDate date() const { return {year, month, day}; }
  bool operator==(const LocalDateTime&) const = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);  // 0 for a month outside 1..12
// Whole days from 1970-01-01 to the date (negative before it).
int64_t daysFromCivil(const CivilDate& date);
CivilDate civilFromDays(int64_t days);

// Breaks a reading on the local scale (or any "as if UTC" scale) into its fields.
LocalDateTime dateTimeFromMillis(int64_t millisSince1970);
// The inverse for whole fields (millisecond included; weekday and dayOfYear are ignored).
int64_t millisFromDateTime(const LocalDateTime& t);

// "yyyyMMdd", the year padded to four digits.
std::string formatYyyyMmDd(const CivilDate& date);
// Exactly eight ASCII digits naming a real date (year 0001..9999); anything else is nullopt.
std::optional<CivilDate> parseYyyyMmDd(std::string_view text);

class Clock {
 public:
  // --- readings ---
  static int64_t utcNowMillis();
  static int64_t utcNowSeconds();  // truncated toward zero
  // Minutes east of UTC of the local zone at the given instant (480 for UTC+8).
  static int utcOffsetMinutesAt(int64_t utcMillis);
  static int64_t localMillisFromUtc(int64_t utcMillis);

  static int64_t localMillisSince1970();
  static int64_t localSecondsSince1970();  // truncated toward zero
  static int64_t localDaysSince1970();     // truncated toward zero
  static double localSecondsSince1970Double();
  static LocalDateTime localNow();
  static CivilDate localToday();
  // Today's 00:00 on the local scale.
  static int64_t localMidnightMillis();

  // --- test controls ---
  // Freezes the clock at the instant; it moves only through advance() from then on.
  static void setFixedUtcMillis(int64_t utcMillis);
  // Moves a fixed clock; a running clock is first fixed at the present instant.
  static void advance(int64_t millis);
  static void useSystemTime();
  static bool isFixed();
  // A constant zone without daylight saving; the default is the system's zone.
  static void setUtcOffsetMinutes(int minutes);
  // Back to the system zone; also re-reads TZ, so a test may change it before calling.
  static void useSystemTimeZone();
  static std::optional<int> fixedUtcOffsetMinutes();
};

// Sets the clock for a scope and restores the previous state (time and zone) after it.
class ScopedClockOverride {
 public:
  ScopedClockOverride();  // changes nothing yet; call the Clock controls freely
  explicit ScopedClockOverride(int64_t utcMillis, std::optional<int> utcOffsetMinutes = {});
  ~ScopedClockOverride();
  ScopedClockOverride(const ScopedClockOverride&) = delete;
  ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

 private:
  std::optional<int64_t> savedUtc_;
  std::optional<int> savedOffset_;
};

}  // namespace eng
