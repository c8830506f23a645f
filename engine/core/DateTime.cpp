/*
 * Converts dates between ticks, calendar fields, local and UTC time, a packed 64-bit number and
 * round-trip text. The tick count is the common form: calendar fields are computed from it on
 * demand, and the kind decides whether a zone offset is applied. Offsets come from the C library
 * through two helpers, one for UTC instants and one for local wall-clock times, which has to
 * search because the offset depends on the answer. Kind conversions clamp to the representable
 * range, while construction, arithmetic and unpacking throw.
 */
#include "engine/core/DateTime.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/core/Errors.h"

namespace engine {
namespace {

// The largest tick count, about 3.16e18, is below 2^62 (about 4.61e18), so the two kind bits never
// overlap the ticks.
constexpr int64_t kUtcBit = int64_t{1} << 62;
constexpr uint64_t kLocalBit = uint64_t{1} << 63;
constexpr int64_t kTicksMask = kUtcBit - 1;
constexpr int64_t kTicksCeiling = kUtcBit;  // wrap-around of negative local packs
constexpr int64_t kDaysTo1970 = 719'162;     // 0001-01-01 to 1970-01-01
constexpr int64_t kMaxOffsetMinutes = 14 * 60;

int64_t FloorDiv(int64_t a, int64_t b) {
  // C++ division truncates towards zero. One tick before 1970 is -1 / 10,000,000, which truncates
  // to second 0 but belongs to second -1.
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t ClampTicks(int64_t t) { return std::clamp<int64_t>(t, 0, DateTime::kMaxTicks); }

// Local offset in seconds at a UTC instant, from the C library's zone rules.
int64_t OffsetAtUtc(int64_t utcTicks) {
  tzset();  // pick up TZ changes (tests set it)
  time_t t = static_cast<time_t>(FloorDiv(utcTicks - DateTime::kUnixEpochTicks, DateTime::kTicksPerSecond));
  std::tm parts{};
  // When the C library cannot convert the instant, local time is treated as UTC.
  if (!localtime_r(&t, &parts)) return 0;
  return parts.tm_gmtoff;
}

// Local offset in seconds for a local wall-clock time. Two rounds settle it
// except inside a daylight-saving gap, where the earlier offset is kept.
int64_t OffsetAtLocal(int64_t localTicks) {
  int64_t first = OffsetAtUtc(localTicks);
  int64_t second = OffsetAtUtc(localTicks - first * DateTime::kTicksPerSecond);
  if (first == second) return first;
  // The second guess counts only if it reproduces itself. Say the offset goes from +1h to +2h at
  // 01:00 UTC. Local 01:30 guesses +2h, then +1h, and the check at 00:30 UTC confirms +1h. Local
  // 02:30, inside the gap, also guesses +2h then +1h, but the check at 01:30 UTC gives +2h, so the
  // first guess is returned.
  return OffsetAtUtc(localTicks - second * DateTime::kTicksPerSecond) == second ? second : first;
}

std::chrono::year_month_day Civil(int64_t ticks) {
  using namespace std::chrono;
  // The division drops the time of day; the subtraction moves the day count from year 1 to the
  // 1970 epoch that sys_days uses.
  return year_month_day{sys_days{days{ticks / DateTime::kTicksPerDay - kDaysTo1970}}};
}

bool IsRoundTripFormat(std::string_view format) { return format == "O" || format == "o"; }

[[noreturn]] void BadText(std::string_view text) {
  throw FormatError("String '" + std::string(text) +
                    "' is not a date and time of the form yyyy-MM-ddTHH:mm:ss.fffffff[Z|+hh:mm]");
}

// Reads `count` decimal digits at `pos`, or fails the parse.
int Digits(std::string_view text, size_t pos, size_t count) {
  // Does no bounds check: the caller must have made sure that pos + count lies within the text, as
  // ParseExact does with its length test.
  int value = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') BadText(text);
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
  if (ticks < 0 || ticks > kMaxTicks)
    throw ArgumentError("DateTime ticks " + std::to_string(ticks) + " lie outside 0001-01-01 .. 9999-12-31");
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : kind_(kind) {
  using namespace std::chrono;
  year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                     std::chrono::day{static_cast<unsigned>(day)}};
  // ymd.ok() knows month lengths and leap years, so it rejects dates such as 30 February.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || !ymd.ok())
    throw ArgumentError("Invalid calendar date " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                        std::to_string(day));
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    throw ArgumentError("Invalid time of day " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                        std::to_string(second));
  int64_t days = sys_days{ymd}.time_since_epoch().count() + kDaysTo1970;
  // The seconds of the day reach at most 86,399 and fit an int; the 64-bit kTicksPerSecond widens
  // the product. Midnight on 1970-01-01 gives 719,162 days, which is exactly kUnixEpochTicks.
  ticks_ = days * kTicksPerDay + ((hour * 60 + minute) * 60 + second) * kTicksPerSecond;
}

DateTime DateTime::UtcNow() {
  using namespace std::chrono;
  auto since = duration_cast<TimeSpan>(system_clock::now().time_since_epoch());
  return DateTime(ClampTicks(kUnixEpochTicks + since.count()), DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

int DateTime::Year() const { return static_cast<int>(Civil(ticks_).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(Civil(ticks_).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(Civil(ticks_).day())); }

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  // The clamp matters at the ends of the range: midnight on 0001-01-01 at +1h would be one hour
  // below zero, and the constructor would throw.
  return DateTime(ClampTicks(ticks_ - OffsetAtLocal(ticks_) * kTicksPerSecond), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
  if (kind_ == DateTimeKind::Local) return *this;
  return DateTime(ClampTicks(ticks_ + OffsetAtUtc(ticks_) * kTicksPerSecond), DateTimeKind::Local);
}

TimeSpan DateTime::UtcOffset() const {
  if (kind_ == DateTimeKind::Utc) return TimeSpan(0);
  return TimeSpan(OffsetAtLocal(ticks_) * kTicksPerSecond);
}

int64_t DateTime::ToBinary() const {
  switch (kind_) {
    case DateTimeKind::Utc:
      return ticks_ | kUtcBit;
    case DateTimeKind::Local: {
      // Subtracted without the clamp of ToUniversalTime, so that FromBinary can restore the exact
      // local ticks. At +1h, 00:30 on the first day becomes -18,000,000,000 and is stored as 2^62
      // minus that amount.
      int64_t utc = ticks_ - UtcOffset().count();
      if (utc < 0) utc += kTicksCeiling;  // keeps the bits 0-61 non-negative
      // Bit 63 is the sign bit, so it is set in unsigned arithmetic and a packed local date is a
      // negative number.
      return static_cast<int64_t>(static_cast<uint64_t>(utc) | kLocalBit);
    }
    case DateTimeKind::Unspecified:
      break;
  }
  return ticks_;
}

DateTime DateTime::FromBinary(int64_t packed) {
  int64_t ticks = packed & kTicksMask;
  if (static_cast<uint64_t>(packed) & kLocalBit) {
    // A local date near the start of time may have wrapped below zero in UTC.
    if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
    // Clamped for the lookup only; the ticks themselves may still be negative until the offset is
    // added.
    int64_t offset = OffsetAtUtc(std::clamp<int64_t>(ticks, 0, kMaxTicks)) * kTicksPerSecond;
    ticks += offset;
    // Happens when the zone now in force has a smaller offset than the one used for packing. 00:30
    // packed at +1h and read at offset zero is -30 minutes, which becomes 23:30 on the first day.
    if (ticks < 0) ticks += kTicksPerDay;
    if (ticks < 0 || ticks > kMaxTicks)
      throw ArgumentError("Packed date " + std::to_string(packed) + " lies outside the representable range");
    return DateTime(ticks, DateTimeKind::Local);
  }
  if (ticks > kMaxTicks)
    throw ArgumentError("Packed date " + std::to_string(packed) + " lies outside the representable range");
  return DateTime(ticks, (packed & kUtcBit) ? DateTimeKind::Utc : DateTimeKind::Unspecified);
}

std::string DateTime::ToString(std::string_view format) const {
  if (!IsRoundTripFormat(format)) throw ArgumentError("Unsupported date format \"" + std::string(format) + "\"");
  std::chrono::year_month_day ymd = Civil(ticks_);
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%07lld", static_cast<int>(ymd.year()),
                        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), Hour(), Minute(),
                        Second(), static_cast<long long>(ticks_ % kTicksPerSecond));
  std::string out(buf, static_cast<size_t>(n));
  if (kind_ == DateTimeKind::Utc) {
    out += 'Z';
  } else if (kind_ == DateTimeKind::Local) {
    int64_t minutes = UtcOffset().count() / (60 * kTicksPerSecond);
    char sign = minutes < 0 ? '-' : '+';
    // The sign is taken off before splitting, since -330 % 60 is -30 and would print a second
    // minus. -330 minutes becomes "-05:30".
    if (minutes < 0) minutes = -minutes;
    std::snprintf(buf, sizeof buf, "%c%02lld:%02lld", sign, static_cast<long long>(minutes / 60),
                  static_cast<long long>(minutes % 60));
    out += buf;
  }
  return out;
}

DateTime DateTime::ParseExact(std::string_view text, std::string_view format) {
  if (!IsRoundTripFormat(format)) throw ArgumentError("Unsupported date format \"" + std::string(format) + "\"");
  constexpr size_t kBody = 27;  // yyyy-MM-ddTHH:mm:ss.fffffff
  // The three lengths are no zone (27), "Z" (28) and "+hh:mm" (33). Checking them first keeps all
  // the fixed positions below within the text.
  if (text.size() != kBody && text.size() != kBody + 1 && text.size() != kBody + 6) BadText(text);
  const char* seps = "--T::.";
  const size_t sepPos[] = {4, 7, 10, 13, 16, 19};
  for (int i = 0; i < 6; ++i)
    if (text[sepPos[i]] != seps[i]) BadText(text);
  int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
  int fraction = Digits(text, 20, 7);
  int64_t wall;
  try {
    // The constructor checks the fields, and its ArgumentError is turned into a FormatError
    // because the fault lies in the text. The fraction is under one second, so it cannot push the
    // last valid second past kMaxTicks.
    wall = DateTime(year, month, day, hour, minute, second).ticks_ + fraction;
  } catch (const ArgumentError&) {
    BadText(text);
  }
  std::string_view zone = text.substr(kBody);
  if (zone.empty()) return DateTime(wall, DateTimeKind::Unspecified);
  int64_t offsetMinutes = 0;
  if (zone == "Z") {
    offsetMinutes = 0;
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    int hh = Digits(text, kBody + 1, 2), mm = Digits(text, kBody + 4, 2);
    offsetMinutes = hh * 60 + mm;
    // Offsets up to 14:00 pass; 14:01 does not.
    if (mm > 59 || offsetMinutes > kMaxOffsetMinutes) BadText(text);
    if (zone[0] == '-') offsetMinutes = -offsetMinutes;
  } else {
    BadText(text);
  }
  int64_t utc = wall - offsetMinutes * 60 * kTicksPerSecond;
  // Tested here because the constructor would report the same problem as an ArgumentError.
  if (utc < 0 || utc > kMaxTicks) BadText(text);
  DateTime instant(utc, DateTimeKind::Utc);
  // The offset in the text only fixes the instant and is not kept: 14:07 at +02:00 is 12:07 UTC,
  // then shown in this machine's zone.
  return zone == "Z" ? instant : instant.ToLocalTime();
}

DateTime DateTime::operator+(TimeSpan span) const {
  int64_t t;
  // A 64-bit overflow is caught before the range test, which a wrapped sum could otherwise pass.
  if (__builtin_add_overflow(ticks_, span.count(), &t) || t < 0 || t > kMaxTicks)
    throw ArgumentError("Date arithmetic leaves 0001-01-01 .. 9999-12-31");
  return DateTime(t, kind_);
}

}  // namespace engine
