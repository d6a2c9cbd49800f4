#pragma once
// The autoplay bot on a scenario's game.
#include <functional>
#include <memory>

#include "game/run/autoplay_bot.h"
#include "tests/scenario/harness.h"

namespace Quellar::testing {

/// Hooks the autoplay bot into the scenario's frame loop to play `runs` runs (-1: until the game
/// stops), quietly (no line per run); `tune` changes its other options first (profile, seed,
/// upgrades). The app keeps it; the returned pointer is for its records.
inline std::shared_ptr<AutoplayBot> InstallBot(Scenario& s, int runs,
                                               const std::function<void(AutoplayBot::Options&)>& tune = {}) {
  AutoplayBot::Options options;
  options.maxRuns = runs;
  options.report = false;
  if (tune) tune(options);
  return AutoplayBot::Install(s.App(), std::move(options));
}

}  // namespace Quellar::testing
