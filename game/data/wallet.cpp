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
  long long sum = static_cast<long long>(balance) + amount;
  if (sum < 0) return 0;
  return sum > kIntMax ? kIntMax : static_cast<int>(sum);
}

int Wallet::Charge(float price) {
  if (!(price > 0.0f)) return 0;  // also NaN
  if (price >= 2147483648.0f) return kIntMax;
  return static_cast<int>(price);
}

}  // namespace Quellar
