#include "game/ui/menu_form.h"

#include <algorithm>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/exceptions.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/datanode/data_node_component.h"
#include "framework/datatable/data_table_component.h"
#include "framework/event/event_component.h"
#include "framework/procedure/procedure_component.h"
#include "framework/scene/scene_component.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_component.h"
#include "framework/ui/ui_component.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "game/data/asset_utility.h"
#include "game/data/config_component.h"
#include "game/data/data_rows.h"
#include "game/data/sound_extension.h"
#include "game/data/wallet.h"
#include "game/effects/set_flow_tex_material.h"
#include "game/formula/calculator_utility.h"
#include "game/native/sdk_component.h"
#include "game/run/game_events.h"
#include "game/shell/constant.h"
#include "game/shell/date_time.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/ui_extension.h"
#include "game/ui/ui_parse.h"

namespace Quellar {

using engine::Log;
using S = Constant::Setting;

// One row per upgrade button: its saved level, price formula, native ids and widgets.
struct MenuForm::Upgrade {
  const char* levelKey;
  const std::string& (ConfigComponent::*costFormula)() const;
  const char* placeId;
  int eventCode;
  const char* buyId;
  const char* ads;       // video badge
  const char* offer;     // offer mark
  const char* needGold;  // cost text
  const char* level;     // level text
  const char* percent;   // percent text
  const char* particles;
  const char* bar;
  const char* line;
  void (MenuForm::*videoReward)();
};

namespace {

constexpr int kUpgradeSoundId = 20001;
constexpr int kNotEnoughSoundId = 20006;
constexpr int kGarageMusicId = 1;
constexpr float kShineSeconds = 1.0f;
constexpr float kSteerNeedleFactor = 0.3f;
constexpr float kDimmedLineAlpha = 0.4f;

framework::SettingComponent& Settings() { return *GameEntry::Setting(); }
framework::DataNodeComponent& Nodes() { return *GameEntry::DataNode(); }

const DRLevel* LevelRowById(int id) {
  auto* tables = GameEntry::DataTable();
  const auto* table = tables ? tables->GetDataTable<DRLevel>() : nullptr;
  return table ? table->GetDataRow(id) : nullptr;
}

// The nearest object at or above `from` carrying a T.
template <typename T>
T* NearestUp(engine::GameObject* from) {
  for (engine::GameObject* g = from; g; g = g->Parent())
    if (auto* t = g->GetComponent<T>()) return t;
  return nullptr;
}

}  // namespace

const MenuForm::Upgrade MenuForm::kUpgrades[4] = {
    {S::ForceLevel, &ConfigComponent::ForceMoneyCalculator, ADPlacement::FreeForce, AnalyticsEvent::ForceUpgrade,
     BuyId::Force, "StrengthAds", "StrengthG", "StrNeedGold", "StrengthText", "StrengthText2", "StrengthShengji",
     "StrengthBar", "StrengthLine", &MenuForm::OnForceVideoReward},
    {S::DragLevel, &ConfigComponent::DragMoneyCalculator, ADPlacement::FreeDrag, AnalyticsEvent::DragUpgrade,
     BuyId::Drag, "SpeedAds", "SpeedG", "SpeNeedGold", "SpeedText", "SpeedText2", "SpeedShengji", "SpeedBar",
     "SpeedLine", &MenuForm::OnDragVideoReward},
    {S::OilLevel, &ConfigComponent::OilMoneyCalculator, ADPlacement::FreeOil, AnalyticsEvent::OilUpgrade,
     BuyId::Oil, "BounceAds", "BounceG", "BouNeedGold", "BounceText", "BounceText2", "BounceShengji", "BounceBar",
     "BounceLine", &MenuForm::OnOilVideoReward},
    {S::OffLineLevel, &ConfigComponent::OffLineMoneyCalculator, ADPlacement::FreeOffLine,
     AnalyticsEvent::OffLineUpgrade, BuyId::OffLine, "TimeAds", "TimeG", "TimNeedGold", "TimeText", "TimeText2",
     "TimeShengji", "TimeBar", "TimeLine", &MenuForm::OnOffLineVideoReward},
};

// ---------------------------------------------------------------- helpers

bool MenuForm::OnReadyScreen() const {
  auto* procedures = GameEntry::Procedure();
  return m_ProcedureMenu && procedures &&
         procedures->CurrentProcedure() == static_cast<framework::ProcedureBase*>(m_ProcedureMenu);
}

float MenuForm::UpgradeCost(int index) const {
  static const char* const kCostKeys[4] = {"forceMoneyCalculator", "dragMoneyCalculator", "oilMoneyCalculator",
                                           "offLineMoneyCalculator"};
  return static_cast<float>(
      CalculatorUtility::Price(kCostKeys[index], (GameEntry::Config()->*kUpgrades[index].costFormula)()));
}

engine::Toggle* MenuForm::UpgradeButton(int index) const {
  auto* toggle = NearestUp<engine::Toggle>(GetObj(kUpgrades[index].needGold));
  if (!toggle) throw engine::NullReferenceException(std::string("The cost text '") + kUpgrades[index].needGold +
                                                    "' lies in no toggle.");
  return toggle;
}

void MenuForm::PlaceMarker(const std::string& objName, float distance) {
  if (!drLevel) return;
  engine::GameObject* marker = GetObj(objName);
  auto* bar = GetObj("Progress2")->GetComponent<engine::RectTransform>();
  float width = bar ? bar->Size().x : 0.0f;
  float ratio = drLevel->Exp() > 0 ? distance / static_cast<float>(drLevel->Exp()) : 1.0f;
  engine::Vector3 p = marker->GetTransform().LocalPosition();
  marker->GetTransform().SetLocalPosition({ratio * width - width / 2.0f, p.y, p.z});
}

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
  if (auto* flow = NearestUp<SetFlowTexMaterial>(GetObj(u.needGold))) flow->OnWaitAnim(kShineSeconds);
  if (auto* flow = GetObj(u.bar)->GetComponent<SetFlowTexMaterial>()) flow->OnWaitAnim(kShineSeconds);
}

void MenuForm::HighlightLine(int index) {
  for (engine::GameObject* child : GetObj("Lines")->Children())
    if (auto* image = child->GetComponent<engine::Image>()) image->SetAlpha(kDimmedLineAlpha);
  if (auto* line = GetObj(kUpgrades[index].line)->GetComponent<engine::Image>()) line->SetAlpha(1.0f);
}

void MenuForm::CloseUpgradeGuide() {
  if (Nodes().GetInt(S::GuideId, -100) != 3) return;
  int serialId = Nodes().GetInt(S::GuideDialogId, -100);
  if (GameEntry::UI()->HasUIForm(serialId)) GameEntry::UI()->CloseUIForm(serialId);
}

// ---------------------------------------------------------------- upgrades

void MenuForm::PressUpgrade(int index, bool isOn) {
  if (!isOn) return;
  const Upgrade& u = kUpgrades[index];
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
  float cost = UpgradeCost(index);
  int money = Settings().GetInt(S::GameMoney, 0);
  if (cost <= static_cast<float>(money) && Settings().GetInt(u.levelKey, 0) < Wallet::kMaxUpgradeLevel) {
    const bool isOil = index == 2;
    const int paid = Wallet::Charge(cost);
    if (!isOil) GameEntry::SDK()->OnEvent(u.eventCode);
    Settings().SetInt(u.levelKey, Settings().GetInt(u.levelKey, 0) + 1);
    money = Wallet(Settings()).SpendMoney(paid).value_or(money);
    GameEntry::SDK()->Buy(u.buyId, paid);
    if (isOil) GameEntry::SDK()->OnEvent(u.eventCode);
    ShowUpgradeTexts(index);
    UpdataMoney(money, -paid, true);
    ShineUpgrade(index);
    if (index == 0) CloseUpgradeGuide();
    UpdateButton();
  } else {
    engine::GameObject* costText = GetObj(u.needGold);
    auto* animator = NearestUp<engine::Animator>(costText);
    if (!animator) throw engine::NullReferenceException("The upgrade button of '" + costText->Name() + "' has no animator.");
    animator->Play("NotGold", 0, 0.0f);
    PlayUISound(kNotEnoughSoundId);
  }
  HighlightLine(index);
}

void MenuForm::VideoReward(int index) {
  const Upgrade& u = kUpgrades[index];
  GameEntry::SDK()->OnEvent(u.eventCode);
  Settings().SetInt(u.levelKey, Settings().GetInt(u.levelKey, 0) + 1);
  Settings().Save();
  ShowUpgradeTexts(index);
  ShineUpgrade(index);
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
    bool can = (UpgradeCost(i) <= money && Settings().GetInt(kUpgrades[i].levelKey, 0) < Wallet::kMaxUpgradeLevel) ||
               GetObj(kUpgrades[i].ads)->ActiveSelf();
    UpgradeButton(i)->SetInteractable(can);
  }
}

void MenuForm::ShowFreeUpgrade(int index) {
  for (const Upgrade& u : kUpgrades)
    if (GetObj(u.ads)->ActiveSelf()) return;
  if (index < 1 || index > 4) return;
  const Upgrade& u = kUpgrades[index - 1];
  ShowObject(u.ads);
  ShowObject(u.offer);
  HideObject(u.needGold);
  UpgradeButton(index - 1)->SetInteractable(true);
}

void MenuForm::CleanFreeUp() {
  for (const Upgrade& u : kUpgrades) {
    HideObject(u.ads);
    HideObject(u.offer);
    ShowObject(u.needGold);
  }
}

// ---------------------------------------------------------------- display

void MenuForm::UpdataMoney(int money, int change, bool jumpNuber) {
  // A hidden form (paused under the garage) cannot run the roll: show the amount at once.
  if (jumpNuber && GetGameObject()->ActiveInHierarchy())
    StartRoutine(JumpNumber("Money", money - change, money, 1.0f));
  else
    UpdataText("Money", {money});
}

void MenuForm::UpdataDiamond(int diamond, int change, bool jumpNuber) {
  if (jumpNuber && GetGameObject()->ActiveInHierarchy())
    StartRoutine(JumpNumber("Zuanshinum", diamond - change, diamond, 1.0f));
  else
    UpdataText("Zuanshinum", {diamond});
}

void MenuForm::UpdataNowDis(int dis) {
  UpdataText("CurrentText", {dis});
  if (!drLevel) return;
  float target = static_cast<float>(drLevel->Exp());
  float d = std::min(static_cast<float>(dis), target);
  PlaceMarker("CurrentS", d);
  UpdateFillAmount("Progress2", target > 0.0f ? d / target : 1.0f);
}

void MenuForm::UpdataMixDis(int dis) {
  UpdataText("FurthessText", {dis});
  const int level = Settings().GetInt(S::GameLevel, S::GameLevelDefault);
  int passed = 0;
  for (int n = 1;; ++n) {
    const DRLevel* row = LevelRowById(level + n);
    if (!row) {
      // Past the last level: keep the highest target for the display.
      Log::Warning("Level DataTable not found id = {0}.", level + n);
      passed = n - 1;
      if (n == 1) drLevel = nullptr;
      break;
    }
    drLevel = row;
    if (dis < row->Exp()) {
      passed = n - 1;
      break;
    }
  }
  if (!drLevel) return;
  if (passed > 0) {
    Settings().SetInt(S::GameLevel, level + passed);
    Settings().Save();
    UpdataLevelDis(drLevel->Exp());
    engine::World* world = GetWorld();
    Nodes().SetInt(S::LevelUptime, world ? static_cast<int>(world->GetTime().time) : 0);
    Nodes().SetInt(S::LevelUpCount, passed + 1);
    GameEntry::SDK()->SetPlayerLevel(drLevel->Id());
    int segments = std::min(GameEntry::Config()->LoopMapSize(), drLevel->Exp() / 500);
    auto* scenes = GameEntry::Scene();
    for (int b = 1; scenes && b <= segments; ++b) {
      std::string asset = AssetUtility::GetSceneAsset("Ground" + std::to_string(b));
      if (!scenes->SceneIsLoaded(asset) && !scenes->SceneIsLoading(asset)) scenes->LoadScene(asset, 10, std::any(b));
    }
  }
  PlaceMarker("FurtheseS", std::min(static_cast<float>(dis), static_cast<float>(drLevel->Exp())));
  UpdataText("Point", {drLevel->Exp()});
  if (auto* fitter = GetObj("FurthessText")->GetComponent<engine::ContentSizeFitter>()) fitter->SetLayoutVertical();
  int left = drLevel->Exp() - dis;
  if (left > 0 && left < 100) Nodes().SetBool(S::FreeUpgrade, true);
}

void MenuForm::UpdataLevelDis(int dis) { UpdataText("Max", {dis}); }

void MenuForm::UpdateOil() {
  engine::GameObject* gauge = GetObj("OilUi2");
  for (auto* authored : gauge->GetComponents<engine::TweenAnimation>()) authored->CreateTween();
  if (engine::Tweens::Count(gauge) == 0) return;
  UpdateColor("OilUi2", {1.0f, 0.0f, 0.0f, 1.0f});
  // Called every frame while the fuel is low: restarting a running blink would freeze it at its start.
  if (!engine::Tweens::IsTweening(gauge)) RestartTweenObj("OilUi2");
}

void MenuForm::ShowPerfect() { PlayAnimator("Perfect", "Perfect"); }

void MenuForm::ShowArrow() { ShowObject("Disk"); }

void MenuForm::ChangeNoun(float angle) {
  engine::Transform& t = GetObj("Noun")->GetTransform();
  engine::Vector3 e = t.LocalEulerAngles();
  t.SetLocalEulerAngles({e.x, e.y, engine::math::LerpAngle(e.z, angle, kSteerNeedleFactor)});
}

void MenuForm::UpdateLupai(const std::string& text) {
  engine::GameObject* sign = GetObj("Lupai");
  auto* label = sign->GetComponentInChildren<engine::Text>(true);
  if (!label) throw engine::NullReferenceException("The road sign 'Lupai' has no text.");
  label->SetText(text);
}

void MenuForm::PlayEffect(const char* state, const int* gold) {
  for (int i = 1; i <= 3; ++i) {
    std::string slot = "Texiao" + std::to_string(i);
    engine::GameObject* effect = GetObj(slot);
    auto* animator = effect->GetComponent<engine::Animator>();
    if (!animator) throw engine::NullReferenceException("The effect slot '" + slot + "' has no animator.");
    // A slot still playing (normalized time below 1) is busy.
    if (effect->ActiveInHierarchy() && animator->GetCurrentAnimatorStateInfo(0).normalizedTime < 1.0f) continue;
    PlayAnimator(slot, state);
    if (gold) UpdataText("GoldmoveText" + std::to_string(i), {*gold});
    return;
  }
}

void MenuForm::PlayGoldAnimator(int gold) { PlayEffect("GoldMove", &gold); }
void MenuForm::PlayDiamondAnimator() { PlayEffect("DiamondMove", nullptr); }

void MenuForm::Flush() {
  // Car badge: an affordable or video car that is next in its group of five.
  const auto* cars = GameEntry::DataTable()->GetDataTable<DRCar>();
  const int diamonds = Settings().GetInt(S::GameDiamond, 0);
  auto owned = [](int id) { return Settings().GetInt(S::CarId(id), 0) != 0; };
  int videoReady = -1;  // asked once, only when a video car is a candidate
  bool carBadge = false;
  for (int id = 10001; id <= 10100 && !carBadge; ++id) {
    const DRCar* row = cars ? cars->GetDataRow(id) : nullptr;
    if (!row || owned(id)) continue;
    int first = 10001 + 5 * ((id - 10001) / 5);
    if (id != first && !owned(first)) continue;
    if (row->BuyType() == 1 && row->Diamond() < diamonds) carBadge = true;
    if (row->BuyType() == 3) {
      if (videoReady < 0) videoReady = GameEntry::SDK()->GetADStatus(ADType::RewardVideo) ? 1 : 0;
      if (videoReady == 1) carBadge = true;
    }
  }
  GetObj("CarG")->SetActive(carBadge);

  UpdataText("Zuanshinum", {diamonds});
  UpdataMoney(Settings().GetInt(S::GameMoney, 0), 0, false);

  // Shop badge: the free diamonds are back after six hours.
  std::string freeTime = Settings().GetString(S::GetFreeDiamondTime);
  if (!freeTime.empty()) {
    long long taken = 0;
    if (ParseDateTime(freeTime, taken)) GetObj("ClaimG")->SetActive(NowUnixSeconds() - taken > 6 * 3600);
    else Log::Warning("The saved free diamond time '{0}' is not a date and time.", freeTime);
  }

  UpdateButton();

  // Task badge: a finished task whose reward is not yet claimed.
  GetObj("ChallengeG")->SetActive(false);
  const auto* tasks = GameEntry::DataTable()->GetDataTable<DRChallenge>();
  for (int slot = 1; slot <= 3; ++slot) {
    int id = Settings().GetInt(S::Task(slot), 0);
    if (id == 0) continue;
    const DRChallenge* row = tasks ? tasks->GetDataRow(id) : nullptr;
    if (!row) {
      Log::Warning("Task {0} of slot {1} has no row in the Challenge table.", id, slot);
      continue;
    }
    if (Settings().GetInt(S::TaskFinishType(row->ChallengeType()), 0) >= row->Count() &&
        Settings().GetInt(S::FinishTask(slot), 0) == 0)
      GetObj("ChallengeG")->SetActive(true);
  }
}

// ---------------------------------------------------------------- input and navigation

void MenuForm::OnRectButtonDown(const engine::PointerEventData& eventData) {
  if (OnReadyScreen()) {
    m_ProcedureMenu->StartGame(0.0f);
    return;
  }
  startPoint = eventData.canvasPosition;
}

void MenuForm::OnRectButtonDrag(const engine::PointerEventData& eventData) {
  if (OnReadyScreen()) return;
  float dir = UserUpSpeedEventArgs::DirFromDrag(eventData.canvasPosition.x, startPoint.x);
  if (dir != 0.0f && !m_Steered) {
    m_Steered = true;
    if (engine::GameObject* hint = gameObjects().Find("SteerText")) hint->SetActive(false);
  }
  GameEntry::Event()->Fire(this, std::make_shared<UserUpSpeedEventArgs>(dir));
}

void MenuForm::OnRectButtonUp(const engine::PointerEventData&) {
  if (OnReadyScreen()) return;
  GameEntry::Event()->Fire(this, std::make_shared<UserUpSpeedEventArgs>(0.0f));
}

void MenuForm::OnCarButtonClick() {
  if (!Nodes().GetBool(S::CanShowBuy, false)) return;
  if (Nodes().GetInt(S::GuideId, -100) == 4) {
    int serialId = Nodes().GetInt(S::GuideDialogId, -100);
    if (GameEntry::UI()->HasUIForm(serialId)) GameEntry::UI()->CloseUIForm(serialId);
  }
  UIExtension::OpenUIForm(GameEntry::UI(), UIFormId::BuyForm);
  GameEntry::Sound()->StopAllLoadedSounds();
  SoundExtension::PlayMusic(GameEntry::Sound(), kGarageMusicId);
}

void MenuForm::OpenWithThis(UIFormId id) {
  if (!Nodes().GetBool(S::CanShowBuy, false)) return;
  UIExtension::OpenUIForm(GameEntry::UI(), id, std::any(this));
}

void MenuForm::OnSettingClick() { OpenWithThis(UIFormId::SettingDialogFrom); }
void MenuForm::OnShopClick() { OpenWithThis(UIFormId::ShopDialogFrom); }
void MenuForm::OnChallengeClick() { OpenWithThis(UIFormId::ChallengeDialogFrom); }

void MenuForm::OnChangeCar() {
  if (OnReadyScreen()) m_ProcedureMenu->ChangeCar();
}

// ---------------------------------------------------------------- hooks

void MenuForm::OnInit(const std::any& userData) {
  UGuiForm::OnInit(userData);
  // The start/steer area hands its pointer data to the handlers.
  if (engine::GameObject* area = gameObjects().Find("RectButton")) {
    auto* trigger = area->GetComponent<engine::EventTrigger>();
    if (!trigger) trigger = area->AddComponent<engine::EventTrigger>();
    trigger->onPointerDown.AddListener([this](engine::PointerEventData& e) { OnRectButtonDown(e); });
    trigger->onDrag.AddListener([this](engine::PointerEventData& e) { OnRectButtonDrag(e); });
    trigger->onPointerUp.AddListener([this](engine::PointerEventData& e) { OnRectButtonUp(e); });
  } else {
    Log::Error("Widget 'RectButton' of form '{0}' is not in its widget table: the start area does nothing.",
               GetGameObject()->Name());
  }
  // Each press of an upgrade is one "on" notification: the toggle springs back at once.
  for (const Upgrade& u : kUpgrades) {
    engine::GameObject* costText = gameObjects().Find(u.needGold);
    if (auto* toggle = costText ? NearestUp<engine::Toggle>(costText) : nullptr)
      toggle->onValueChanged.AddListener([toggle](bool on) {
        if (on) toggle->SetIsOnWithoutNotify(false);
      });
  }
  m_Screen = -1;
  GetGameObject()->SetActive(false);
}

void MenuForm::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  auto* procedure = std::any_cast<ProcedureReady*>(&userData);
  if (!procedure || !*procedure) {
    GetGameObject()->SetActive(false);
    return;
  }
  m_ProcedureMenu = *procedure;

  UpdataMixDis(Settings().GetInt(S::GameMAXDis, 0));
  UpdataMoney(Settings().GetInt(S::GameMoney, 0), 0, false);

  int nextLevel = Settings().GetInt(S::GameLevel, S::GameLevelDefault) + 1;
  drLevel = LevelRowById(nextLevel);
  if (drLevel) UpdataLevelDis(drLevel->Exp());
  else Log::Warning("Level DataTable not found id = {0}.", nextLevel);

  for (int i = 0; i < 4; ++i) UpdataText(kUpgrades[i].needGold, {Wallet::Charge(UpgradeCost(i))});
  for (int i = 0; i < 4; ++i) {
    int level = Settings().GetInt(kUpgrades[i].levelKey, 0);
    UpdataText(kUpgrades[i].level, {level + 1});
    UpdataText(kUpgrades[i].percent, {level * 10 + 100});
  }

  if (drLevel) {
    PlaceMarker("FurtheseS", static_cast<float>(Settings().GetInt(S::GameMAXDis, 0)));
    UpdataText("Point", {drLevel->Exp()});
  }
  UpdataText("Zuanshinum", {Settings().GetInt(S::GameDiamond, 0)});

  if (auto* animator = GetGameObject()->GetComponent<engine::Animator>()) animator->Play("FormIn", 0, 0.0f);

  // Evening bonus: once a calendar day, at the first open from 19:00 to 23:59.
  std::string today = TodayShortDate();
  int hour = LocalHourNow();
  if (Settings().GetString(S::TrebleDate) != today && hour > 18 && hour < 24) {
    Settings().SetString(S::TrebleDate, today);
    Nodes().SetInt(S::Trebletimes, 3);
    ShowEveningBanner(true);
    UpdataText("HuoDongCiShu", {3});
    return;
  }
  ShowEveningBanner(false);
}

void MenuForm::ShowEveningBanner(bool show) {
  GetObj("Huodong")->SetActive(show);
  GetObj("HuodongParticle")->SetActive(show);
}

const engine::RectTransform* MenuForm::ShownEveningBanner() const {
  engine::GameObject* banner = GetObj("Huodong");
  return banner->ActiveInHierarchy() ? banner->GetComponent<engine::RectTransform>() : nullptr;
}

void MenuForm::OnClose(bool isShutdown, const std::any& userData) {
  m_ProcedureMenu = nullptr;
  UGuiForm::OnClose(isShutdown, userData);
}

void MenuForm::OnResume() {
  if (!m_ProcedureMenu || !OnReadyScreen()) return;
  m_ProcedureMenu->ChangeCar();
  UGuiForm::OnResume();
  Flush();
}

void MenuForm::ShowScreen(bool ready) {
  int screen = ready ? 1 : 0;
  if (screen == m_Screen) return;
  m_Screen = screen;
  if (engine::GameObject* g = gameObjects().Find("ReadyUI")) g->SetActive(ready);
  if (engine::GameObject* g = gameObjects().Find("RunUI")) g->SetActive(!ready);
  if (engine::GameObject* hint = gameObjects().Find("SteerText")) hint->SetActive(!m_Steered);
  // Each screen's bar starts empty with the car at its start: a new run's not where the last run
  // left them, and a fresh save's first ready screen not at the layout's centre.
  UpdataNowDis(0);
}

void MenuForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  UGuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
  if (!m_ProcedureMenu) return;
  bool ready = OnReadyScreen();
  ShowScreen(ready);
  // The launch hint shows once the start-up notifications are over.
  if (engine::GameObject* tip = gameObjects().Find("StartTip")) {
    bool show = ready && m_ProcedureMenu->CanStart();
    if (tip->ActiveSelf() != show) tip->SetActive(show);
  }
}

void MenuForm::OnReveal() {
  UGuiForm::OnReveal();
  Flush();
}

bool MenuForm::ReceiveMessage(const std::string& method, const std::string& argument) {
  auto isOn = [&] { return argument == "True" || argument == "true" || argument == "1"; };
  if (method == "OnAddForceButtonClick") OnAddForceButtonClick(isOn());
  else if (method == "OnDragButtonClick") OnDragButtonClick(isOn());
  else if (method == "OnAddOilButtonClick") OnAddOilButtonClick(isOn());
  else if (method == "OnAddOffLineButtonClick") OnAddOffLineButtonClick(isOn());
  else if (method == "OnCarButtonClick") OnCarButtonClick();
  else if (method == "OnSettingClick") OnSettingClick();
  else if (method == "OnShopClick") OnShopClick();
  else if (method == "OnChallengeClick") OnChallengeClick();
  else if (method == "OnChangeCar") OnChangeCar();
  else return UGuiForm::ReceiveMessage(method, argument);
  return true;
}

}  // namespace Quellar
