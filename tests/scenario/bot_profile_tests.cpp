// The autoplay bot's player profiles through the real game and its shipped content: a new player's
// first session follows the early rules of the economy, and the session seed decides the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/setting/setting_component.h"
#include "game/data/config_component.h"
#include "game/formula/calculator_utility.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "tests/scenario/autoplay.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;
using Quellar::testing::ScenarioOptions;
using Keys = Quellar::Constant::Setting;

namespace {

struct Session {
  std::vector<AutoplayBot::RunRecord> runs;
  AutoplayBot::Ledger ledger;
  std::string settingsFile;  ///< the save as written on disk at the end
  std::vector<std::string> errors;
  bool finished = false;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

ScenarioOptions Seeded(uint64_t seed) {
  ScenarioOptions o;
  o.seed = seed;
  return o;
}

// Plays `runs` runs on a booted game; the scenario stays open for the caller to look into.
Session Play(Scenario& s, uint64_t seed, const char* profile, int runs) {
  Session out;
  if (!s.Boot()) return out;
  auto player = InstallBot(s, runs, [&](AutoplayBot::Options& o) {
    o.seed = seed;
    o.profile = *AutoplayBot::FindProfile(profile);
  });
  out.finished = s.RunUntil([&] { return player->Finished(); }, 120.0 * runs);
  out.runs = player->Runs();
  out.ledger = player->MoneyLedger();
  out.errors = s.Errors();
  return out;
}

// A whole session on a fresh save, with the save as the closed game left it.
Session PlayClosed(uint64_t seed, const char* profile, int runs) {
  Scenario s(Seeded(seed));
  Session out = Play(s, seed, profile, runs);
  s.Shutdown();
  out.settingsFile = ReadFile(s.SaveDir() + "/settings.json");
  return out;
}

// What a session did, run by run, in one comparable text.
std::string Trace(const Session& session) {
  std::string t;
  for (const auto& r : session.runs) {
    t += std::to_string(r.distance) + "m " + std::to_string(r.coins) + "+" + std::to_string(r.reward) + " [";
    for (const std::string& b : r.bought) t += b + " ";
    t += "]\n";
  }
  return t;
}

// The list price of every level bought so far, from the shipped formulas.
long long ListPriceOfLevelsBought() {
  struct Kind {
    const char* key;
    const std::string& (ConfigComponent::*formula)() const;
  };
  const Kind kinds[] = {{Keys::ForceLevel, &ConfigComponent::ForceMoneyCalculator},
                        {Keys::DragLevel, &ConfigComponent::DragMoneyCalculator},
                        {Keys::OilLevel, &ConfigComponent::OilMoneyCalculator},
                        {Keys::OffLineLevel, &ConfigComponent::OffLineMoneyCalculator}};
  auto* settings = GameEntry::Setting();
  long long total = 0;
  for (const Kind& k : kinds) {
    int level = settings->GetInt(k.key, 0);
    for (int l = 0; l < level; ++l) {
      settings->SetInt(k.key, l);  // the formulas read the level the price was asked at
      total += static_cast<long long>(CalculatorUtility::Calculator((GameEntry::Config()->*k.formula)()));
    }
    settings->SetInt(k.key, level);
  }
  return total;
}

}  // namespace

// A new player's first twenty runs: level 2 within five runs, upgrades get bought, the level follows the
// best distance, the car stays on the road, and every coin the
// bot saw come and go is in the save (also after the game is closed and opened again), with purchases
// charged at their list prices.
TEST(BotProfiles, NewPlayerFirstSessionFollowsTheEarlyRules) {
  constexpr int kRuns = 20;
  Scenario s(Seeded(3));
  Session session = Play(s, 3, "new", kRuns);
  for (const std::string& e : session.errors) std::printf("  error: %s\n", e.c_str());
  ASSERT_TRUE(session.finished) << s.CurrentProcedureName() << " after " << session.runs.size() << " runs";
  ASSERT_EQ(session.runs.size(), static_cast<size_t>(kRuns));
  EXPECT_TRUE(session.errors.empty());

  int bought = 0, best = 0, firstLevel2 = 0;
  long long drive = 0, road = 0;
  for (const auto& r : session.runs) {
    bought += static_cast<int>(r.bought.size());
    best = std::max(best, r.distance);
    if (firstLevel2 == 0 && r.level >= 2) firstLevel2 = r.run;
    drive += r.driveFrames;
    road += r.roadFrames;
    EXPECT_GT(r.distance, 100) << "run " << r.run;
    EXPECT_GT(r.coins + r.reward, 0) << "run " << r.run;
  }
  EXPECT_GT(bought, 0);
  EXPECT_GT(s.SettingInt(Keys::ForceLevel) + s.SettingInt(Keys::DragLevel) + s.SettingInt(Keys::OilLevel) +
                s.SettingInt(Keys::OffLineLevel),
            0);
  // Level 2 within the first five runs.
  EXPECT_GE(firstLevel2, 1);
  EXPECT_LE(firstLevel2, 5);
  // The road holds a player who steers late and too much: most of the driving is on its surface
  // (about 15% before the road and the cars' steering were authored for it, near 90% now).
  ASSERT_GT(drive, 0);
  EXPECT_GT(static_cast<double>(road) / static_cast<double>(drive), 0.7) << road << " of " << drive << " frames";
  // Also once upgrades and speed pads make the car fast: no run of the session is driven mostly off
  // the road or ends on the car's side or roof.
  for (const auto& r : session.runs) {
    EXPECT_GE(r.roadFrames * 10, r.driveFrames * 8) << "run " << r.run << ": " << r.roadFrames << " of "
                                                   << r.driveFrames << " frames on the road";
    EXPECT_FALSE(r.endTilted) << "run " << r.run;
  }
  // The player level follows the best distance (the Level table: level 2 from 400 m, 3 from 1050 m, ...).
  int expectedLevel = 1;
  for (int exp : {400, 1050, 1850, 2800, 3900})
    if (best >= exp) ++expectedLevel;
  EXPECT_EQ(session.runs.back().level, expectedLevel);
  EXPECT_EQ(s.SettingInt(Keys::GameMAXDis), best);

  // Between two runs the wallet changes only by what the break paid and what was bought in it.
  for (size_t i = 1; i < session.runs.size(); ++i) {
    const auto& before = session.runs[i - 1];
    const auto& r = session.runs[i];
    EXPECT_EQ(r.moneyBefore, before.moneyAfter + r.other - r.spent) << "break before run " << r.run;
  }
  EXPECT_EQ(session.ledger.spent, ListPriceOfLevelsBought());
  EXPECT_EQ(session.ledger.Balance(), s.SettingInt(Keys::GameMoney));
  ASSERT_TRUE(s.Relaunch());
  ASSERT_TRUE(s.RunUntil([] { return GameEntry::Setting() != nullptr; }, 5.0));
  EXPECT_EQ(session.ledger.Balance(), s.SettingInt(Keys::GameMoney)) << "after closing and opening the game";
}

TEST(BotProfiles, TheSeedDecidesTheSession) {
  struct Case {
    const char* profile;
    uint64_t seedA, seedB;
    bool same;
  };
  const Case cases[] = {
      {"new", 3, 7, false},
      {"practised", 3, 7, false},
      {"new", 5, 5, true},
      {"perfect", 3, 3, true},  // the headless default, as ./play and the determinism check run it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " seeds " + std::to_string(c.seedA) + ", " + std::to_string(c.seedB));
    Session a = PlayClosed(c.seedA, c.profile, 3);
    Session b = PlayClosed(c.seedB, c.profile, 3);
    ASSERT_TRUE(a.finished && b.finished);
    if (c.same) {
      EXPECT_EQ(Trace(a), Trace(b));
      EXPECT_FALSE(a.settingsFile.empty());
      EXPECT_EQ(a.settingsFile, b.settingsFile) << "the same seed gives the same save";
    } else {
      EXPECT_NE(Trace(a), Trace(b)) << Trace(a);
      EXPECT_NE(a.settingsFile, b.settingsFile) << "two seeds, two saves";
    }
  }
}

// The bot's steering asks for a sideways speed, not a steering amount: the same correction gives the
// same drift at 20 m/s as at 90 (a fixed gain quadruples it on a speed pad and leaves the road), it
// never aims off the tarmac, and its limit keeps the drift within what the next decision can catch.
TEST(BotSteering, AsksForTheSameDriftAtAnySpeedAndStaysOnTheRoad) {
  constexpr float kHeading = 20.0f;  // the shipped cars' heading at full steering
  constexpr float kRad = 3.14159265f / 180.0f;
  auto drift = [&](float dir, float speed) { return speed * std::sin(dir * kHeading * kRad); };
  struct Case {
    float carX, targetX;
  } cases[] = {{0.0f, 4.0f}, {0.0f, -4.0f}, {3.0f, 0.0f}, {-2.0f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.carX) + " -> " + std::to_string(c.targetX));
    const float slow = drift(AutoplayBot::SteerTowards(c.carX, 0.0f, c.targetX, 20.0f, kHeading), 20.0f);
    const float fast = drift(AutoplayBot::SteerTowards(c.carX, 0.0f, c.targetX, 90.0f, kHeading), 90.0f);
    EXPECT_NEAR(slow, fast, 0.05f);
    EXPECT_GT(slow * (c.targetX - c.carX), 0.0f) << "towards the target";
  }
  // A target beyond the kerb is aimed at as one inside it.
  for (float speed : {20.0f, 60.0f})
    EXPECT_FLOAT_EQ(AutoplayBot::SteerTowards(0.0f, 0.0f, 30.0f, speed, kHeading),
                    AutoplayBot::SteerTowards(0.0f, 0.0f, 8.0f, speed, kHeading));
  // The limit: full steering when slow, then never more drift than about 7 m/s.
  EXPECT_FLOAT_EQ(AutoplayBot::SteerLimit(3.0f, kHeading), 1.0f);
  EXPECT_FLOAT_EQ(AutoplayBot::SteerLimit(40.0f, 0.0f), 1.0f);
  for (float speed : {25.0f, 45.0f, 90.0f, 140.0f}) {
    const float limit = AutoplayBot::SteerLimit(speed, kHeading);
    EXPECT_LT(limit, 1.0f) << speed;
    EXPECT_NEAR(drift(limit, speed), 7.0f, 0.01f) << speed;
  }
}
