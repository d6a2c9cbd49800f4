// The dialogs' own rules, without a running game: the shop's six-hour wait and countdown, the login
// gifts by day, a task slot's progress and claim state, the unlock dialog's model name, argument words.
#include <gtest/gtest.h>

#include <string>

#include "framework/localization/localization_component.h"
#include "game/dialogs/challenge_dialog_from.h"
#include "game/dialogs/dialog_support.h"
#include "game/dialogs/day_login_dialog_from.h"
#include "game/dialogs/shop_dialog_from.h"
#include "game/dialogs/unlock_car_dialog_from.h"
#include "game/shell/constant.h"
#include "game/shell/date_time.h"
#include "game/shell/game_entry.h"

using namespace Quellar;

namespace {
constexpr long long H = 3600, M = 60;
}

TEST(ShopRules, CountdownCountsDownFromSixHoursToZero) {
  struct Case {
    long long elapsed;
    const char* text;
  } cases[] = {
      {0, "05:59:59"},           {1, "05:59:58"},  // 1.5 s after the claim, in whole seconds
      {5 * H + 30 * M, "00:29:59"},                // 5 h 30 min 0.5 s
      {6 * H - 1, "00:00:00"},                     // the last second before the six hours
      {6 * H, "00:00:00"},       {9 * H, "00:00:00"},
      {-H, "06:59:59"},          // a claim time in the future shows more than six hours
      {-90, "06:01:29"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShopDialogFrom::CountdownText(c.elapsed), c.text) << c.elapsed;
}

TEST(ShopRules, GiftIsReadyOnlyStrictlyAfterSixHours) {
  EXPECT_FALSE(ShopDialogFrom::IsReady(6 * H - 1));
  EXPECT_FALSE(ShopDialogFrom::IsReady(6 * H));
  EXPECT_TRUE(ShopDialogFrom::IsReady(6 * H + 1));
  EXPECT_FALSE(ShopDialogFrom::IsReady(-5 * H));
}

TEST(ShopRules, ElapsedTimeFromTheSavedText) {
  long long claimed = 0;
  ASSERT_TRUE(ParseDateTime("2026-03-01 08:00:00", claimed));
  auto e = ShopDialogFrom::Elapsed("2026-03-01 08:00:00", claimed + 90);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(*e, 90);
  EXPECT_EQ(ShopDialogFrom::Elapsed(FormatDateTime(claimed + 3 * H), claimed).value(), -3 * H);
  // Never claimed, or a damaged text: no elapsed time (the gift is ready).
  EXPECT_FALSE(ShopDialogFrom::Elapsed("", claimed).has_value());
  EXPECT_FALSE(ShopDialogFrom::Elapsed("yesterday", claimed).has_value());
}

TEST(DayLoginRules, GiftsByDay) {
  struct Case {
    int day, diamonds, car;
  } cases[] = {{1, 50, 0}, {2, 0, 10086}, {3, 100, 0}, {4, 0, 10091}, {5, 0, 10096},
               {6, 0, 10096}, {0, 0, 10096}, {-3, 0, 10096}};
  for (const auto& c : cases) {
    auto gift = DayLoginDialogFrom::GiftOf(c.day);
    EXPECT_EQ(gift.diamonds, c.diamonds) << "day " << c.day;
    EXPECT_EQ(gift.carId, c.car) << "day " << c.day;
  }
}

TEST(ChallengeRules, SlotViewCapsProgressAndOffersTheClaimOnce) {
  struct Case {
    int counter, count;
    bool claimed;
    int progress;
    float fill;
    bool claimable;
  } cases[] = {
      {0, 3, false, 0, 0.0f, false},
      {2, 4, false, 2, 0.5f, false},
      {3, 3, false, 3, 1.0f, true},
      {7, 5, false, 5, 1.0f, true},  // above the target: shows the target and a full bar
      {7, 5, true, 5, 1.0f, false},  // claimed stays claimed for the day
      {0, 0, false, 0, 1.0f, true},  // a target of zero does not divide by it
  };
  for (const auto& c : cases) {
    auto v = ChallengeDialogFrom::ViewOf(c.counter, c.count, c.claimed);
    EXPECT_EQ(v.progress, c.progress) << c.counter << "/" << c.count;
    EXPECT_FLOAT_EQ(v.fill, c.fill) << c.counter << "/" << c.count;
    EXPECT_EQ(v.claimable, c.claimable) << c.counter << "/" << c.count;
    EXPECT_EQ(v.claimed, c.claimed);
  }
}

TEST(UnlockRules, ModelIsTheAnnouncedCarsOwnPaint) {
  // Distance cars sit anywhere on their page (10004 is page 1's fourth); the login gifts open theirs.
  struct Case {
    int car;
    const char* model;
  } cases[] = {{10001, "Color1_1"}, {10004, "Color1_4"}, {10005, "Color1_5"}, {10006, "Color2_1"},
               {10013, "Color3_3"}, {10086, "Color18_1"}, {10091, "Color19_1"}, {10096, "Color20_1"},
               {10100, "Color20_5"}};
  for (const auto& c : cases) EXPECT_EQ(UnlockCarDialogFrom::ModelNameOf(c.car), c.model) << c.car;
}

TEST(DialogText, ArgumentWordsInTheCurrentLanguage) {
  framework::LocalizationComponent localization;
  localization.AddRawString("Arg.claim", "领取");
  localization.AddRawString("Arg.DayUnlock4", "第4天解锁");
  localization.AddRawString("Arg.MUnlock", "{0}米解锁");
  GameEntryTestAccess::SetLocalization(&localization);
  EXPECT_EQ(DialogSupport::ArgText("claim"), "领取");
  EXPECT_EQ(DialogSupport::ArgText("4th DAY UNLOCK"), "第4天解锁");
  EXPECT_EQ(DialogSupport::ArgText("3000M UNLOCK"), "3000米解锁");
  EXPECT_EQ(DialogSupport::ArgText("Triple"), "Triple") << "a word without an entry stays as it is";
  GameEntryTestAccess::SetLocalization(nullptr);
  EXPECT_EQ(DialogSupport::ArgText("claim"), "claim");
}
