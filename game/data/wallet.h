#pragma once
// Money, diamonds, the best distance and the levels stay inside their ranges wherever they are read
// or written: a saved value at the int limits (a damaged or edited save) must not overflow a sum, a
// price formula or a "level + 1".
#include <string>

namespace framework {
class SettingComponent;
}

namespace Quellar {

class Wallet {
 public:
  /// Upgrade levels (Force, Drag, Oil, OffLine). The shipped prices reach their cap of 2,000,000,000
  /// near level 100, so no player comes near this, and every shipped formula stays inside the formula
  /// language's number range up to it (the OffLine price overflows it from level 356).
  static constexpr int kMaxUpgradeLevel = 300;
  /// The player level, a Level-table id: far past the table, and "level + n" can not overflow.
  static constexpr int kMaxPlayerLevel = 1000000;

  /// Gives the settings store the range of every balance and level; called once the store is there.
  static void KeepInRange(framework::SettingComponent& settings);
  /// balance + amount, kept inside [0, the largest int].
  static int Add(int balance, long long amount);
  /// A price as the whole amount charged: truncated toward zero, never below 0 (NaN too) nor above the
  /// largest int.
  static int Charge(float price);
};

}  // namespace Quellar
