// The main form's four upgrade cards (Force, Drag, Oil, OffLine): prices, purchases, the video offer
// of a free level, and which cards can be pressed.
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/exceptions.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "framework/datanode/data_node_component.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_component.h"
#include "game/data/config_component.h"
#include "game/data/wallet.h"
#include "game/effects/set_flow_tex_material.h"
#include "game/formula/calculator_utility.h"
#include "game/native/sdk_component.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/ui/menu_form.h"

namespace Quellar {

using S = Constant::Setting;

// One row per upgrade card: its saved level, price formula, native ids and widgets.
struct MenuForm::Upgrade {
  // Holds the stored level, which starts at 0 when the setting is absent. The card shows this
  // value plus one.
  const char* levelKey;
  const char* costKey;  // the price formula's name in errors
  // Pointer to the config getter for this card's price formula, so UpgradeCost can price any row
  // with the same call.
  const std::string& (ConfigComponent::*costFormula)() const;
  const char* placeId;
  int eventCode;
  const char* buyId;
  const char* ads;       // video badge
  const char* offer;     // offer mark
  // Besides showing the price, this widget is the starting point for finding the card's toggle,
  // its animator and its flow effect among the objects above it. Moving it out of the toggle in
  // the layout makes UpgradeButton throw.
  const char* needGold;  // cost text
  const char* level;     // level text
  const char* percent;   // percent text
  const char* particles;
  const char* bar;
  const char* line;
  // Called once the reward video reports back. Each row points to the handler that passes the same
  // row's index to VideoReward.
  void (MenuForm::*videoReward)();
};

namespace {

constexpr int kUpgradeSoundId = 20001;
constexpr int kNotEnoughSoundId = 20006;
constexpr float kShineSeconds = 1.0f;
constexpr float kDimmedLineAlpha = 0.4f;

// Returns a reference without checking the pointer, so the setting component must exist before
// code here runs.
framework::SettingComponent& Settings() { return *GameEntry::Setting(); }
framework::DataNodeComponent& Nodes() { return *GameEntry::DataNode(); }

// The nearest object at or above `from` carrying a T.
template <typename T>
T* NearestUp(engine::GameObject* from) {
  // The search begins with the object itself and then climbs parent by parent. A null start skips
  // the loop and gives null.
  for (engine::GameObject* g = from; g; g = g->Parent())
    if (auto* t = g->GetComponent<T>()) return t;
  return nullptr;
}

}  // namespace

// Row order is part of the contract: the click and video handlers pass fixed row numbers,
// PressUpgrade treats rows 0 and 2 specially, and ShowFreeUpgrade counts the same rows from 1.
// Reordering the rows means changing those too.
const MenuForm::Upgrade MenuForm::kUpgrades[4] = {
    {S::ForceLevel, "forceMoneyCalculator", &ConfigComponent::ForceMoneyCalculator, ADPlacement::FreeForce,
     AnalyticsEvent::ForceUpgrade, BuyId::Force, "StrengthAds", "StrengthG", "StrNeedGold", "StrengthText",
     "StrengthText2", "StrengthShengji", "StrengthBar", "StrengthLine", &MenuForm::OnForceVideoReward},
    {S::DragLevel, "dragMoneyCalculator", &ConfigComponent::DragMoneyCalculator, ADPlacement::FreeDrag,
     AnalyticsEvent::DragUpgrade, BuyId::Drag, "SpeedAds", "SpeedG", "SpeNeedGold", "SpeedText", "SpeedText2",
     "SpeedShengji", "SpeedBar", "SpeedLine", &MenuForm::OnDragVideoReward},
    {S::OilLevel, "oilMoneyCalculator", &ConfigComponent::OilMoneyCalculator, ADPlacement::FreeOil,
     AnalyticsEvent::OilUpgrade, BuyId::Oil, "BounceAds", "BounceG", "BouNeedGold", "BounceText", "BounceText2",
     "BounceShengji", "BounceBar", "BounceLine", &MenuForm::OnOilVideoReward},
    {S::OffLineLevel, "offLineMoneyCalculator", &ConfigComponent::OffLineMoneyCalculator, ADPlacement::FreeOffLine,
     AnalyticsEvent::OffLineUpgrade, BuyId::OffLine, "TimeAds", "TimeG", "TimNeedGold", "TimeText", "TimeText2",
     "TimeShengji", "TimeBar", "TimeLine", &MenuForm::OnOffLineVideoReward},
};

// Gives the price as an unrounded float for comparing with the balance. The integer that is shown
// and paid comes from passing it through Wallet::Charge.
float MenuForm::UpgradeCost(int index) const {
  const Upgrade& u = kUpgrades[index];
  return static_cast<float>(CalculatorUtility::Price(u.costKey, (GameEntry::Config()->*u.costFormula)()));
}

engine::Toggle* MenuForm::UpgradeButton(int index) const {
  auto* toggle = NearestUp<engine::Toggle>(GetObj(kUpgrades[index].needGold));
  if (!toggle) throw engine::NullReferenceException(std::string("The cost text '") + kUpgrades[index].needGold +
                                                    "' lies in no toggle.");
  return toggle;
}

// The cost text goes through the same Wallet::Charge as the payment in PressUpgrade, so both use
// one conversion. A stored level of 3 shows as level 4 and 130 percent (3 * 10 + 100).
void MenuForm::ShowUpgradeTexts(int index) {
  const Upgrade& u = kUpgrades[index];
  int level = Settings().GetInt(u.levelKey, 0);
  UpdataText(u.needGold, {Wallet::Charge(UpgradeCost(index))});
  UpdataText(u.level, {level + 1});
  UpdataText(u.percent, {level * 10 + 100});
}

void MenuForm::ShineUpgrade(int index) {
  const Upgrade& u = kUpgrades[index];
  PlayParticleSystem(u.particles);
  PlayUISound(kUpgradeSoundId);
  // The flow effects are optional and skipped when absent, whereas a missing widget or particle
  // system throws. The cost text's effect may sit on a parent, but the bar's must be on the bar
  // itself.
  if (auto* flow = NearestUp<SetFlowTexMaterial>(GetObj(u.needGold))) flow->OnWaitAnim(kShineSeconds);
  if (auto* flow = GetObj(u.bar)->GetComponent<SetFlowTexMaterial>()) flow->OnWaitAnim(kShineSeconds);
}

// Dims the direct children of "Lines" first and brightens the chosen line afterwards. In the other
// order the chosen line would be dimmed again with its siblings.
void MenuForm::HighlightLine(int index) {
  for (engine::GameObject* child : GetObj("Lines")->Children())
    if (auto* image = child->GetComponent<engine::Image>()) image->SetAlpha(kDimmedLineAlpha);
  if (auto* line = GetObj(kUpgrades[index].line)->GetComponent<engine::Image>()) line->SetAlpha(1.0f);
}

// The default of -100 stands for an unset node, so without a guide the first check already
// returns. The dialog may have been closed by other means, hence the HasUIForm test before closing
// it.
void MenuForm::CloseUpgradeGuide() {
  if (Nodes().GetInt(S::GuideId, -100) != 3) return;
  int serialId = Nodes().GetInt(S::GuideDialogId, -100);
  if (GameEntry::UI()->HasUIForm(serialId)) GameEntry::UI()->CloseUIForm(serialId);
}

void MenuForm::PressUpgrade(int index, bool isOn) {
  // Only the "on" notification counts as a press; reacting to "off" as well could handle one click
  // twice.
  if (!isOn) return;
  const Upgrade& u = kUpgrades[index];
  // An active video badge means the level is offered for free, so the press never reaches the
  // purchase below. The level is raised later by VideoReward, and no line is highlighted on this
  // path.
  if (GetObj(u.ads)->ActiveSelf()) {
    if (OnReadyScreen())
      GameEntry::SDK()->ShowAD(ADType::RewardVideo, u.placeId, engine::Weak(this), [this, index] {
        // Through a local copy: g++ 12 at -O0 miscompiles a call through a virtual member-function
        // pointer of this polymorphic class read straight from the table (UBSan reports a bad vptr);
        // clang and -O1 are fine.
        const auto reward = kUpgrades[index].videoReward;
        (this->*reward)();
      });
    return;
  }
  // The price is read once, before the level is raised, so the amount paid belongs to the level
  // the player saw when pressing.
  float cost = UpgradeCost(index);
  int money = Settings().GetInt(S::GameMoney, 0);
  if (cost <= static_cast<float>(money) && Settings().GetInt(u.levelKey, 0) < Wallet::kMaxUpgradeLevel) {
    // Row 2 sends its analytics event after the spending and the Buy report; the other rows send
    // it before the level changes. Keep the two calls apart if the order of events matters.
    const bool isOil = index == 2;
    const int paid = Wallet::Charge(cost);
    if (!isOil) GameEntry::SDK()->OnEvent(u.eventCode);
    Settings().SetInt(u.levelKey, Settings().GetInt(u.levelKey, 0) + 1);
    money = Wallet(Settings()).SpendMoney(paid).value_or(money);
    GameEntry::SDK()->Buy(u.buyId, paid);
    if (isOil) GameEntry::SDK()->OnEvent(u.eventCode);
    // Runs after the level has been written, because ShowUpgradeTexts reads the level back from
    // the settings.
    ShowUpgradeTexts(index);
    UpdataMoney(money, -paid, true);
    ShineUpgrade(index);
    if (index == 0) CloseUpgradeGuide();
    // The purchase lowers the balance that the four cards share, so another card may have become
    // too expensive and each one is tested again.
    UpdateButton();
  } else {
    // Reached both when money is short and when the level is at its maximum; the player gets the
    // same refusal animation and sound in either case.
    engine::GameObject* costText = GetObj(u.needGold);
    auto* animator = NearestUp<engine::Animator>(costText);
    if (!animator) throw engine::NullReferenceException("The upgrade button of '" + costText->Name() + "' has no animator.");
    animator->Play("NotGold", 0, 0.0f);
    PlayUISound(kNotEnoughSoundId);
  }
  HighlightLine(index);
}

// Grants the level without touching the balance. The settings are saved at once, a step that
// PressUpgrade does not take itself.
void MenuForm::VideoReward(int index) {
  const Upgrade& u = kUpgrades[index];
  GameEntry::SDK()->OnEvent(u.eventCode);
  Settings().SetInt(u.levelKey, Settings().GetInt(u.levelKey, 0) + 1);
  Settings().Save();
  ShowUpgradeTexts(index);
  ShineUpgrade(index);
  // Hiding the badge ends the offer: the next press is a normal purchase again, and
  // ShowFreeUpgrade, which refuses while a badge is active, can make a new one.
  HideObject(u.ads);
  HideObject(u.offer);
  ShowObject(u.needGold);
  if (index == 0) CloseUpgradeGuide();
  Flush();
}

void MenuForm::OnAddForceButtonClick(bool isOn) { PressUpgrade(0, isOn); }
void MenuForm::OnDragButtonClick(bool isOn) { PressUpgrade(1, isOn); }
void MenuForm::OnAddOilButtonClick(bool isOn) { PressUpgrade(2, isOn); }
void MenuForm::OnAddOffLineButtonClick(bool isOn) { PressUpgrade(3, isOn); }
void MenuForm::OnForceVideoReward() { VideoReward(0); }
void MenuForm::OnDragVideoReward() { VideoReward(1); }
void MenuForm::OnOilVideoReward() { VideoReward(2); }
void MenuForm::OnOffLineVideoReward() { VideoReward(3); }

void MenuForm::UpdateButton() {
  float money = static_cast<float>(Settings().GetInt(S::GameMoney, 0));
  for (int i = 0; i < 4; ++i) {
    // The same price and level test as in PressUpgrade, with the badge as an alternative, so a
    // player without enough money can still press a card that offers a video.
    bool can = (UpgradeCost(i) <= money && Settings().GetInt(kUpgrades[i].levelKey, 0) < Wallet::kMaxUpgradeLevel) ||
               GetObj(kUpgrades[i].ads)->ActiveSelf();
    UpgradeButton(i)->SetInteractable(can);
  }
}

// Does nothing while another offer is showing, so it never adds a second one. The index counts
// from 1: 1 is Force (row 0), 4 is OffLine (row 3), and values outside 1 to 4 make no offer.
void MenuForm::ShowFreeUpgrade(int index) {
  for (const Upgrade& u : kUpgrades)
    if (GetObj(u.ads)->ActiveSelf()) return;
  if (index < 1 || index > 4) return;
  const Upgrade& u = kUpgrades[index - 1];
  ShowObject(u.ads);
  ShowObject(u.offer);
  HideObject(u.needGold);
  // UpdateButton may have disabled this card for lack of money, which must not block a free level.
  UpgradeButton(index - 1)->SetInteractable(true);
}

// Swaps the badges back for prices but leaves the toggles' pressable state alone; UpdateButton has
// to run for that to follow the balance again.
void MenuForm::CleanFreeUp() {
  for (const Upgrade& u : kUpgrades) {
    HideObject(u.ads);
    HideObject(u.offer);
    ShowObject(u.needGold);
  }
}

void MenuForm::SpringUpgradeTogglesBack() {
  // Each press of an upgrade is one "on" notification: the toggle springs back at once.
  for (const Upgrade& u : kUpgrades) {
    // Uses Find rather than GetObj, so a card missing from the widget table is skipped instead of
    // throwing.
    engine::GameObject* costText = gameObjects().Find(u.needGold);
    if (auto* toggle = costText ? NearestUp<engine::Toggle>(costText) : nullptr)
      toggle->onValueChanged.AddListener([toggle](bool on) {
        // Resetting without a notification keeps the listeners from being called again with "off",
        // and leaves the toggle ready to report "on" at the next click.
        if (on) toggle->SetIsOnWithoutNotify(false);
      });
  }
}

}  // namespace Quellar
