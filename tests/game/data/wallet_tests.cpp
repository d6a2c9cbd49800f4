// The wallet: every add clamped, every spend only when covered, each change saved at once.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "framework/setting/setting_component.h"
#include "game/data/wallet.h"
#include "game/shell/constant.h"
#include "tests/framework/setting/temp_dir.h"

using Quellar::Wallet;
using S = Quellar::Constant::Setting;

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();

class WalletTest : public ::testing::Test {
 protected:
  WalletTest() { store.SetFilePath(path); }
  /// What a fresh store reads back from the file.
  int Saved(const char* key) {
    framework::SettingComponent r;
    r.SetFilePath(path);
    EXPECT_TRUE(r.Load());
    return r.GetInt(key, -1);
  }
  // A folder of its own per case: ctest runs cases side by side, and other runs may share /tmp.
  TempDir dir;
  std::string path = dir.File("wallet.json");
  framework::SettingComponent store;
};

TEST_F(WalletTest, AddsAreClampedAndSavedForMoneyAndDiamonds) {
  struct Case {
    const char* key;
    int balance;
    long long amount;
    int expected;
  } cases[] = {
      {S::GameMoney, 100, 250, 350},
      {S::GameMoney, kIntMax - 100, 250, kIntMax},  // the debug window's +100000 near the limit
      {S::GameMoney, 100, -250, 0},
      {S::GameDiamond, 0, 10000, 10000},
      {S::GameDiamond, kIntMax, 1, kIntMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.balance) + " + " + std::to_string(c.amount));
    store.SetInt(c.key, c.balance);
    Wallet wallet(store);
    int after = std::string(c.key) == S::GameMoney ? wallet.AddMoney(c.amount) : wallet.AddDiamonds(c.amount);
    EXPECT_EQ(after, c.expected);
    EXPECT_EQ(store.GetInt(c.key, -1), c.expected);
    EXPECT_EQ(Saved(c.key), c.expected);
  }
}

TEST_F(WalletTest, SpendingTakesOnlyWhatTheBalanceCovers) {
  struct Case {
    int balance;
    int price;
    std::optional<int> expected;
  } cases[] = {{500, 200, 300}, {500, 500, 0}, {500, 501, std::nullopt}, {500, -50, 500}, {0, kIntMax, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.balance) + " - " + std::to_string(c.price));
    for (const char* key : {S::GameMoney, S::GameDiamond}) {
      store.SetInt(key, c.balance);
      Wallet wallet(store);
      std::optional<int> left = std::string(key) == S::GameMoney ? wallet.SpendMoney(c.price) : wallet.SpendDiamonds(c.price);
      EXPECT_EQ(left, c.expected) << key;
      EXPECT_EQ(store.GetInt(key, -1), c.expected.value_or(c.balance)) << key;
      if (c.expected) {
        EXPECT_EQ(Saved(key), *c.expected) << key;
      }
    }
  }
}

}  // namespace
