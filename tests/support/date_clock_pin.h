#pragma once
// Every test runs on a pinned date clock (installed before each test by the test main), so no test
// reads the wall clock or the machine's time zone. A test that cares about the date or the hour pins
// its own and moves it.
#include "engine/core/date_clock.h"

namespace quellar_test {

/// What every test starts at: a weekday morning, outside the evening bonus window.
inline constexpr engine::LocalDateTime kDaytime{2026, 3, 10, 10, 0, 0};

/// Installs a new pinned date clock as the game's clock and returns it (valid until the next pin).
engine::PinnedDateClock& PinDateClock(const engine::LocalDateTime& local = kDaytime);

}  // namespace quellar_test
