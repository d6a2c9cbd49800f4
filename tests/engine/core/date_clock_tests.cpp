// The pinned date clock: calendar arithmetic without the machine's time zone, and the text form.
#include <gtest/gtest.h>

#include "engine/core/date_clock.h"

using engine::LocalDateTime;
using engine::PinnedDateClock;

// The unix value is the local time read as if it were UTC, less the offset in seconds. For
// example, 10:00 at +540 minutes is 01:00 UTC, so the result is 32400 lower; at -600 minutes it is
// 36000 higher.
TEST(DateClock, PinnedClockConvertsLocalTimeInItsOwnZone) {
  struct Case {
    LocalDateTime local;
    int offsetMinutes;
    int64_t unix;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0, 0},
      {{2026, 3, 10, 10, 0, 0}, 0, 1773136800},
      {{2026, 3, 10, 10, 0, 0}, 9 * 60, 1773136800 - 9 * 3600},   // east of Greenwich
      {{2026, 3, 10, 10, 0, 0}, -10 * 60, 1773136800 + 10 * 3600}, // west of it
      {{2028, 2, 29, 23, 59, 59}, 0, 1835481599},                  // leap day
      {{1969, 12, 31, 23, 0, 0}, 0, -3600},                        // before the epoch
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.local.ToString() + " offset " + std::to_string(c.offsetMinutes));
    PinnedDateClock clock(c.local, c.offsetMinutes);
    // The instant, the local reading and the conversion must agree, so an offset applied twice or
    // with the wrong sign shows up in one of the three.
    EXPECT_EQ(clock.NowUnixSeconds(), c.unix);
    EXPECT_EQ(clock.LocalNow(), c.local);
    EXPECT_EQ(clock.FromLocal(c.local), c.unix);
  }
}

TEST(DateClock, PinnedClockMovesOnlyWhenTold) {
  PinnedDateClock clock({2026, 12, 31, 23, 59, 30});
  EXPECT_EQ(clock.LocalNow().ToString(), "2026-12-31 23:59:30");
  // 23:59:30 plus 45 seconds is 15 seconds past midnight, which has to carry through minute, hour,
  // day, month and year at once.
  clock.Advance(45);
  EXPECT_EQ(clock.LocalNow().ToString(), "2027-01-01 00:00:15");
  clock.SetLocal({2026, 3, 10, 19, 0, 0});
  EXPECT_EQ(clock.LocalNow().hour, 19);
  clock.Advance(-3600);
  EXPECT_EQ(clock.LocalNow().ToString(), "2026-03-10 18:00:00");
}

TEST(DateClock, TextFormParsesOnlyRealDates) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"2026-03-10 10:00:00", true},  {"2028-02-29 12:00:00", true},  {"2027-02-29 12:00:00", false},
      {"2026-13-01 00:00:00", false}, {"2026-04-31 00:00:00", false}, {"2026-03-10 24:00:00", false},
      {"2026-03-10 10:00", false},    {"2026-03-10 10:00:00x", false}, {"yesterday", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto parsed = LocalDateTime::Parse(c.text);
    EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
    // A text that parses must print back unchanged, which also pins the zero padding.
    if (parsed) {
      EXPECT_EQ(parsed->ToString(), c.text);
    }
  }
}

// The test keeps its own reference to the installed clock, so advancing that one object is seen
// through Current() without installing it again.
TEST(DateClock, TheInstalledClockIsTheOneTheGameReads) {
  auto pinned = std::make_shared<PinnedDateClock>(LocalDateTime{2026, 7, 1, 8, 30, 0});
  engine::DateClock::SetCurrent(pinned);
  EXPECT_EQ(engine::DateClock::Current().LocalNow().ToString(), "2026-07-01 08:30:00");
  pinned->Advance(60);
  EXPECT_EQ(engine::DateClock::Current().LocalNow().minute, 31);
}
