/*
 * Checks the calendar type that counts ticks from the start of year 1 and tags each value with a
 * kind: UTC, local or unspecified. The tests go from fields to ticks, then through local
 * conversion, the round-trip text and the packed 64-bit form, each time going back to the starting
 * value. Results for local values depend on the process time zone, so those tests hold a
 * ScopedTimeZone for their whole body. Bad fields, ticks and format strings raise ArgumentError,
 * while unreadable text raises FormatError.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/Errors.h"

using namespace engine;

namespace {

// Sets TZ for one test (POSIX rules, so no zone database is needed).
class ScopedTimeZone {
 public:
  // Copies the old value into a string before setenv, because the pointer from getenv may not
  // survive the change. The C library rereads TZ on tzset, so the call has to follow the
  // assignment.
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
      had_ = true;
      old_ = old;
    }
    setenv("TZ", tz, 1);
    tzset();
  }
  // A variable that was not set before is removed, not set to an empty string, since the C library
  // treats the two differently.
  ~ScopedTimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Tells a TZ that was unset from one that was set but empty.
  bool had_ = false;
  std::string old_;
};

constexpr int64_t kHour = 3600 * DateTime::kTicksPerSecond;
// Central European rules: +1 in winter, +2 from the last Sunday of March.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST(DateTimeTest, CalendarFieldsMapToTicksSinceYearOne) {
  EXPECT_EQ(DateTime(1, 1, 1).Ticks(), 0);
  EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::kUnixEpochTicks);
  // 730,119 days lie between the two dates, times 86,400 seconds and 10,000,000 ticks.
  EXPECT_EQ(DateTime(2000, 1, 1).Ticks(), 630'822'816'000'000'000);
  DateTime leap(2024, 2, 29, 23, 59, 58);
  EXPECT_EQ(leap.Year(), 2024);
  EXPECT_EQ(leap.Month(), 2);
  EXPECT_EQ(leap.Day(), 29);
  EXPECT_EQ(leap.Hour(), 23);
  EXPECT_EQ(leap.Minute(), 59);
  EXPECT_EQ(leap.Second(), 58);
  // The constructor stops at whole seconds, so the last tick of year 9999 is reached by adding one
  // tick less than a second. One tick more must throw, as checked below.
  EXPECT_EQ((DateTime(9999, 12, 31, 23, 59, 59) + TimeSpan(DateTime::kTicksPerSecond - 1)).Ticks(),
            DateTime::kMaxTicks);
  EXPECT_THROW(DateTime(2023, 2, 29), ArgumentError);
  EXPECT_THROW(DateTime(2023, 1, 1, 24), ArgumentError);
  EXPECT_THROW(DateTime(-1), ArgumentError);
  EXPECT_THROW(DateTime(DateTime::kMaxTicks) + TimeSpan(1), ArgumentError);
}

TEST(DateTimeTest, UtcNowFollowsTheSystemClock) {
  int64_t before = static_cast<int64_t>(std::time(nullptr));
  DateTime now = DateTime::UtcNow();
  // Whole-number division drops the fraction of a second, which makes the value comparable with
  // std::time. The earlier reading is the lower bound, and five seconds allow for a slow machine.
  int64_t seconds = (now.Ticks() - DateTime::kUnixEpochTicks) / DateTime::kTicksPerSecond;
  EXPECT_EQ(now.Kind(), DateTimeKind::Utc);
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, before + 5);
}

// The offset comes from the date being converted, not from today: noon UTC becomes 13:00 in
// January and 14:00 in July.
TEST(DateTimeTest, LocalConversionsUseTheOffsetOfThatDate) {
  ScopedTimeZone tz(kCentralEurope);
  DateTime winter(2024, 1, 15, 12, 0, 0, DateTimeKind::Utc);
  DateTime summer(2024, 7, 15, 12, 0, 0, DateTimeKind::Utc);
  EXPECT_EQ(winter.ToLocalTime().Hour(), 13);
  EXPECT_EQ(summer.ToLocalTime().Hour(), 14);
  EXPECT_EQ(summer.ToLocalTime().Kind(), DateTimeKind::Local);
  EXPECT_EQ(summer.ToLocalTime().ToUniversalTime(), summer);
  EXPECT_EQ(summer.ToLocalTime().UtcOffset(), TimeSpan(2 * kHour));
  // Unspecified reads as local for ToUniversalTime and as UTC for ToLocalTime.
  DateTime wall(2024, 7, 15, 12);
  // The same wall time of 12:00 moves either way by the two summer hours: 10:00 when read as
  // local, 14:00 when read as UTC.
  EXPECT_EQ(wall.ToUniversalTime().Hour(), 10);
  EXPECT_EQ(wall.ToLocalTime().Hour(), 14);
  EXPECT_TRUE(summer.SameInstant(summer.ToLocalTime()));
}

TEST(DateTimeTest, RoundTripTextCarriesTheKind) {
  ScopedTimeZone tz(kCentralEurope);
  // Seven decimals are written, so 1,234,567 ticks appear unchanged as the fraction.
  DateTime utc = DateTime(2024, 3, 5, 14, 7, 9, DateTimeKind::Utc) + TimeSpan(1234567);
  EXPECT_EQ(utc.ToString("O"), "2024-03-05T14:07:09.1234567Z");
  EXPECT_EQ(DateTime(2024, 3, 5, 14, 7, 9).ToString(), "2024-03-05T14:07:09.0000000");
  EXPECT_EQ(DateTime(2024, 7, 1, 8, 0, 0, DateTimeKind::Local).ToString("o"), "2024-07-01T08:00:00.0000000+02:00");
  EXPECT_EQ(DateTime(2024, 1, 1, 8, 0, 0, DateTimeKind::Local).ToString(), "2024-01-01T08:00:00.0000000+01:00");
  EXPECT_EQ(DateTime(1, 1, 1).ToString(), "0001-01-01T00:00:00.0000000");

  for (const DateTime& d : {utc, DateTime(2024, 3, 5, 14, 7, 9), DateTime(2024, 7, 1, 8, 0, 0, DateTimeKind::Local),
                            DateTime(DateTime::kMaxTicks, DateTimeKind::Utc)}) {
    EXPECT_EQ(DateTime::ParseExact(d.ToString()), d) << d.ToString();
  }
  // An offset other than this machine's converts to local time.
  DateTime fromTokyo = DateTime::ParseExact("2024-07-01T18:00:00.0000000+09:00");
  EXPECT_EQ(fromTokyo.Kind(), DateTimeKind::Local);
  // 18:00 at +09:00 is 09:00 UTC, which is 11:00 under the summer offset of +2.
  EXPECT_EQ(fromTokyo.Hour(), 11);
  EXPECT_THROW(utc.ToString("yyyy"), ArgumentError);
}

// Impossible dates and hours inside the text must also surface as FormatError, although the
// constructor reports the same values as ArgumentError.
TEST(DateTimeTest, ParseRejectsEverythingButTheExactForm) {
  const char* bad[] = {
      "",
      "2024-03-05T14:07:09Z",               // no fraction
      "2024-03-05T14:07:09.123Z",           // short fraction
      "2024-03-05 14:07:09.0000000Z",       // blank for T
      "2024-02-30T00:00:00.0000000Z",       // no such day
      "2024-03-05T24:00:00.0000000Z",       // hour 24
      "2024-03-05T14:07:09.0000000+15:00",  // offset beyond 14 h
      "2024-03-05T14:07:09.0000000+03:60",
      "2024-03-05T14:07:09.0000000+0300",
      "2024-03-05T14:07:09.0000000z",
      "2024-03-05T14:07:09.0000000Z ",
      "0001-01-01T00:00:00.0000000+01:00",  // before the start of time in UTC
      "2O24-03-05T14:07:09.0000000Z",
  };
  for (const char* text : bad) EXPECT_THROW(DateTime::ParseExact(text), FormatError) << text;
}

TEST(DateTimeTest, PackedFormKeepsKindAndInstant) {
  ScopedTimeZone tz("XYZ-3");  // UTC+3 all year
  DateTime utc(2024, 3, 5, 14, 7, 9, DateTimeKind::Utc);
  // Bit 62 marks UTC and the lower 62 bits hold the ticks. An unspecified value sets neither flag
  // bit, so it packs to its plain ticks.
  EXPECT_EQ(utc.ToBinary(), utc.Ticks() | (int64_t{1} << 62));
  DateTime wall(2024, 3, 5, 14, 7, 9);
  EXPECT_EQ(wall.ToBinary(), wall.Ticks());
  DateTime local(2024, 3, 5, 17, 7, 9, DateTimeKind::Local);
  // Local packs the UTC ticks of the same instant with bit 63.
  EXPECT_LT(local.ToBinary(), 0);
  // Masking off the two flag bits leaves 14:07:09 UTC, three hours before the local 17:07:09.
  EXPECT_EQ(local.ToBinary() & ((int64_t{1} << 62) - 1), utc.Ticks());
  // 01:00 local on the first day is two hours before tick 0 in UTC at this offset, so the packed
  // form has to bring back even an instant below zero.
  for (const DateTime& d : {utc, wall, local, DateTime(1, 1, 1, 1, 0, 0, DateTimeKind::Local),
                            DateTime(DateTime::kMaxTicks, DateTimeKind::Utc)}) {
    EXPECT_EQ(DateTime::FromBinary(d.ToBinary()), d) << d.ToString();
  }
  // Ticks past 9999-12-31.
  EXPECT_THROW(DateTime::FromBinary(DateTime::kMaxTicks + 1), ArgumentError);
  // The largest value 62 bits can hold is still beyond the last valid tick, and it carries no kind
  // flag.
  EXPECT_THROW(DateTime::FromBinary((int64_t{1} << 62) - 1), ArgumentError);
}

}  // namespace
