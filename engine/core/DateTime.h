// DateTime: an instant as 100-nanosecond ticks since 0001-01-01 00:00:00 plus
// a kind (unspecified, UTC, local). Local conversions use the C library's
// time zone (TZ). Two stored forms: the 64-bit packed form (ToBinary) and the
// "O" round-trip text "2024-03-05T14:07:09.1234567Z" (ISO 8601, seven
// fractional digits, "Z" for UTC, "+hh:mm" for local, nothing for unspecified).
#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>
#include <string>
#include <string_view>

namespace engine {

enum class DateTimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

// A signed span of 100-nanosecond ticks.
using TimeSpan = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

class DateTime {
 public:
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
  // 9999-12-31 23:59:59.9999999, the last representable tick.
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
  // 1970-01-01 00:00:00, the C library's epoch.
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  // 0001-01-01 00:00:00, unspecified kind.
  constexpr DateTime() = default;
  // ArgumentError unless 0 <= ticks <= kMaxTicks.
  explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
  // Calendar date and time of day; ArgumentError for fields out of range.
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
           DateTimeKind kind = DateTimeKind::Unspecified);

  static DateTime UtcNow();
  static DateTime Now();  // local time

  int64_t Ticks() const { return ticks_; }
  DateTimeKind Kind() const { return kind_; }
  int Year() const;
  int Month() const;   // 1..12
  int Day() const;     // 1..31
  int Hour() const { return static_cast<int>(ticks_ / (3600 * kTicksPerSecond) % 24); }
  int Minute() const { return static_cast<int>(ticks_ / (60 * kTicksPerSecond) % 60); }
  int Second() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }

  // UTC form; a local or unspecified date is read as local time.
  DateTime ToUniversalTime() const;
  // Local form; a UTC or unspecified date is read as UTC. Results beyond the
  // representable range stick to its ends.
  DateTime ToLocalTime() const;
  // Offset of local time from UTC at this date: zero for UTC, the local
  // offset otherwise (unspecified read as local).
  TimeSpan UtcOffset() const;

  // Packed form: bits 0-61 ticks, bit 62 UTC, bit 63 local (the ticks then
  // those of the same instant in UTC).
  int64_t ToBinary() const;
  // ArgumentError when the ticks fall outside the representable range.
  static DateTime FromBinary(int64_t packed);

  // Text in `format`; only "O"/"o" (round trip) exists. ArgumentError otherwise.
  std::string ToString(std::string_view format = "O") const;
  // Parses the exact "O" form: "Z" gives UTC, an offset gives local time
  // (converted to this machine's zone), none gives unspecified. FormatError
  // for anything else; ArgumentError for an unknown format.
  static DateTime ParseExact(std::string_view text, std::string_view format = "O");

  // Same instant on the UTC time line (kinds converted first).
  bool SameInstant(const DateTime& o) const { return ToUniversalTime().ticks_ == o.ToUniversalTime().ticks_; }

  // Arithmetic on ticks, kind kept; ArgumentError when leaving the range.
  DateTime operator+(TimeSpan span) const;
  DateTime operator-(TimeSpan span) const { return *this + (-span); }
  // Difference of the ticks as they stand (kinds are not converted).
  TimeSpan operator-(const DateTime& o) const { return TimeSpan(ticks_ - o.ticks_); }
  // Same ticks and same kind.
  bool operator==(const DateTime&) const = default;

 private:
  int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace engine
