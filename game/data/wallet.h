#pragma once
// Money, diamonds, the best distance and the levels stay inside their ranges wherever they are read
// or written: a saved value at the int limits (a damaged or edited save) must not overflow a sum, a
// price formula or a "level + 1".
#include <optional>
#include <string>

namespace framework {
class SettingComponent;
}

namespace Quellar {

/// The one way money and diamonds change: every add is clamped to [0, the largest int], every
/// spend only happens when the balance covers it, and each change is saved at once and answered
/// with the new balance (for the display that shows it).
class Wallet {
 public:
  explicit Wallet(framework::SettingComponent& settings) : m_Settings(settings) {}

  int Money() const;
  int Diamonds() const;
  /// Adds `amount` (clamped) and saves; the new balance.
  int AddMoney(long long amount);
  int AddDiamonds(long long amount);
  /// Takes `price` (a negative price is 0) when the balance covers it and saves; the new balance,
  /// or nothing (and nothing taken) when it does not.
  std::optional<int> SpendMoney(int price);
  std::optional<int> SpendDiamonds(int price);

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

 private:
  int AddTo(const char* key, long long amount);
  std::optional<int> SpendFrom(const char* key, int price);

  framework::SettingComponent& m_Settings;
};

}  // namespace Quellar
