/*
 * Keeps money and diamonds in the settings store and holds no balance of its own, so two Wallets
 * on the same store see the same numbers. The public calls pick the key; AddTo and SpendFrom do
 * the work, and a spend that is covered goes through AddTo as a negative amount, so one place
 * writes and saves.
 */
#include "game/data/wallet.h"

#include <cmath>
#include <limits>

#include "framework/setting/setting_component.h"
#include "game/shell/constant.h"

namespace Quellar {

namespace {
constexpr int kIntMax = std::numeric_limits<int>::max();
}

void Wallet::KeepInRange(framework::SettingComponent& settings) {
  using S = Constant::Setting;
  for (const char* balance : {S::GameMoney, S::GameDiamond, S::GameMAXDis}) settings.SetIntRange(balance, 0, kIntMax);
  settings.SetIntRange(S::GameLevel, 1, kMaxPlayerLevel);
  for (const char* upgrade : {S::ForceLevel, S::DragLevel, S::OilLevel, S::OffLineLevel})
    settings.SetIntRange(upgrade, 0, kMaxUpgradeLevel);
}

int Wallet::Add(int balance, long long amount) {
  // Summed in 64 bits so the clamp sees the true result: 2147483647 + 1 is 2147483648 here and
  // comes back as 2147483647, where an int sum would overflow.
  long long sum = static_cast<long long>(balance) + amount;
  if (sum < 0) return 0;
  return sum > kIntMax ? kIntMax : static_cast<int>(sum);
}

int Wallet::Money() const { return m_Settings.GetInt(Constant::Setting::GameMoney, 0); }

int Wallet::Diamonds() const { return m_Settings.GetInt(Constant::Setting::GameDiamond, 0); }

int Wallet::AddMoney(long long amount) { return AddTo(Constant::Setting::GameMoney, amount); }

int Wallet::AddDiamonds(long long amount) { return AddTo(Constant::Setting::GameDiamond, amount); }

std::optional<int> Wallet::SpendMoney(int price) { return SpendFrom(Constant::Setting::GameMoney, price); }

std::optional<int> Wallet::SpendDiamonds(int price) { return SpendFrom(Constant::Setting::GameDiamond, price); }

int Wallet::AddTo(const char* key, long long amount) {
  int total = Add(m_Settings.GetInt(key, 0), amount);
  m_Settings.SetInt(key, total);
  m_Settings.Save();
  return total;
}

std::optional<int> Wallet::SpendFrom(const char* key, int price) {
  int balance = m_Settings.GetInt(key, 0);
  long long p = price < 0 ? 0 : price;
  if (balance < p) return std::nullopt;
  return AddTo(key, -p);
}

int Wallet::Charge(float price) {
  // Written as a negated test because a comparison with NaN is false.
  if (!(price > 0.0f)) return 0;  // also NaN
  // This is 2 to the power 31, the first float past the int range; casting it or more to int would
  // be undefined. Below it, 12.9 becomes 12.
  if (price >= 2147483648.0f) return kIntMax;
  return static_cast<int>(price);
}

}  // namespace Quellar
