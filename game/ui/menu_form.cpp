/*
 * Runs the form that serves both as the ready screen and as the display of a run. OnOpen receives
 * the ready procedure and keeps it; OnUpdate compares it with the current procedure in each frame
 * and switches the widgets when the answer changes. The same comparison decides whether a touch on
 * the start area launches a run or steers the car. Totals, levels and ownership are read from the
 * settings, while flags and counters shared with other screens go through data nodes. The target
 * row drLevel scales the distance bar and may be null, so its users check it first.
 */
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
#include "engine/ui/pointer_event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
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
#include "game/data/data_table_extension.h"
#include "game/data/sound_extension.h"
#include "game/native/sdk_component.h"
#include "game/run/game_events.h"
#include "game/shell/constant.h"
#include "game/shell/date_time.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/ui_extension.h"
#include "game/ui/ui_parse.h"

namespace Quellar {

using engine::Log;
using S = Constant::Setting;

namespace {

constexpr int kGarageMusicId = 1;
constexpr float kSteerNeedleFactor = 0.3f;

// Both helpers dereference at once, so the two components must exist before a method of the form
// runs. Procedure() and Scene(), in contrast, are checked for null where they are used.
framework::SettingComponent& Settings() { return *GameEntry::Setting(); }
framework::DataNodeComponent& Nodes() { return *GameEntry::DataNode(); }

}  // namespace

// ---------------------------------------------------------------- helpers

bool MenuForm::OnReadyScreen() const {
  // Compares addresses as ProcedureBase pointers, the type the component returns. Once OnClose has
  // cleared m_ProcedureMenu the answer is false, whichever procedure runs.
  auto* procedures = GameEntry::Procedure();
  return m_ProcedureMenu && procedures &&
         procedures->CurrentProcedure() == static_cast<framework::ProcedureBase*>(m_ProcedureMenu);
}

void MenuForm::PlaceMarker(const std::string& objName, float distance) {
  if (!drLevel) return;
  engine::GameObject* marker = GetObj(objName);
  auto* bar = GetObj("Progress2")->GetComponent<engine::RectTransform>();
  float width = bar ? bar->Size().x : 0.0f;
  // Maps the distance to an x offset from the bar's middle: with a width of 400 and a target of
  // 1000, 250 gives 0.25 * 400 - 200 = -100, and 1000 gives the right end at 200. The ratio is not
  // clamped here, so callers pass a distance no greater than the target. A target of 0 puts the
  // marker at the right end instead of dividing by zero.
  float ratio = drLevel->Exp() > 0 ? distance / static_cast<float>(drLevel->Exp()) : 1.0f;
  engine::Vector3 p = marker->GetTransform().LocalPosition();
  marker->GetTransform().SetLocalPosition({ratio * width - width / 2.0f, p.y, p.z});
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
  // The text shows the real distance, but marker and fill stop at the target: at 1200 of 1000 the
  // text reads 1200 and the bar is just full.
  float d = std::min(static_cast<float>(dis), target);
  PlaceMarker("CurrentS", d);
  UpdateFillAmount("Progress2", target > 0.0f ? d / target : 1.0f);
}

void MenuForm::UpdataMixDis(int dis) {
  UpdataText("FurthessText", {dis});
  const int level = Settings().GetInt(S::GameLevel, S::GameLevelDefault);
  int passed = 0;
  // Walks up from the saved level until a target lies above the distance. With saved level 3, a
  // distance of 1200 and targets of 500, 1000 and 1500 for levels 4 to 6, it stops at n = 3 with
  // passed = 2 and drLevel on level 6. A distance equal to a target counts as passed.
  for (int n = 1;; ++n) {
    const DRLevel* row = DataTableExtension::FindRow<DRLevel>(level + n);
    if (!row) {
      // Past the last level: keep the highest target for the display.
      Log::Warning("Level DataTable not found id = {0}.", level + n);
      passed = n - 1;
      // With no row right after the saved level there is no target at all, and the early return
      // below then leaves markers and scenes as they are. When rows run out later, drLevel keeps
      // the last one found.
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
    // The stored count is one more than the levels passed: a single level stores 2.
    Nodes().SetInt(S::LevelUpCount, passed + 1);
    GameEntry::SDK()->SetPlayerLevel(drLevel->Id());
    // One ground scene for each full 500 of the new target, up to the loop size: a target of 1700
    // asks for Ground1 to Ground3, one below 500 for none. Scenes already loaded or loading are
    // skipped, so a later level-up requests only the new ones.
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
  // Sets the flag when the best distance ends 1 to 99 short of the target: for 1000 that is 901 to
  // 999, while 900 leaves exactly 100 and does not count. The flag is only raised here, not
  // cleared.
  if (left > 0 && left < 100) Nodes().SetBool(S::FreeUpgrade, true);
}

void MenuForm::UpdataLevelDis(int dis) { UpdataText("Max", {dis}); }

void MenuForm::UpdateOil() {
  engine::GameObject* gauge = GetObj("OilUi2");
  for (auto* authored : gauge->GetComponents<engine::TweenAnimation>()) authored->CreateTween();
  // A gauge without a tween leaves here, before the colour changes, so it does not turn red
  // either.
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
  // Each call covers 30% of the angle still left, so the needle slows as it nears the target: from
  // 0 toward 10 it stands at 3, then 5.1, then 6.57. How fast it moves therefore depends on how
  // often this is called.
  t.SetLocalEulerAngles({e.x, e.y, engine::math::LerpAngle(e.z, angle, kSteerNeedleFactor)});
}

void MenuForm::UpdateLupai(const std::string& text) {
  engine::GameObject* sign = GetObj("Lupai");
  auto* label = sign->GetComponentInChildren<engine::Text>(true);
  if (!label) throw engine::NullReferenceException("The road sign 'Lupai' has no text.");
  label->SetText(text);
}

void MenuForm::PlayEffect(const char* state, const int* gold) {
  // A coin the car still touches after its reward is taken pays (the counter shows it), but the run's
  // display it would rise from has gone.
  if (ScreenNow(OnReadyScreen()) != 0) return;
  // Takes the first free slot and returns. If all three are still playing, the loop ends and this
  // pickup shows no effect; nothing is queued. A null `gold` plays the animation without touching
  // the amount texts.
  for (int i = 1; i <= 3; ++i) {
    std::string slot = "Texiao" + std::to_string(i);
    engine::GameObject* effect = GetObj(slot);
    auto* animator = effect->GetComponent<engine::Animator>();
    if (!animator) throw engine::NullReferenceException("The effect slot '" + slot + "' has no animator.");
    // A slot still playing (normalized time below 1) is busy.
    if (effect->ActiveInHierarchy() && animator->GetCurrentAnimatorStateInfo(0).normalizedTime < 1.0f) continue;
    PlayAnimator(slot, state);
    if (gold) {
      std::string textName = "GoldmoveText" + std::to_string(i);
      UpdataText(textName, {*gold});
      // The amount's drop shadow under it, when the layout has one, reads the same.
      engine::GameObject* shadow = effect->FindChild("GoldmoveShadow" + std::to_string(i));
      engine::GameObject* amount = GetObj(textName);
      auto* shadowText = shadow ? shadow->GetComponent<engine::Text>() : nullptr;
      auto* amountText = amount ? amount->GetComponent<engine::Text>() : nullptr;
      // Copies the finished label instead of formatting the number again, so both read the same
      // whatever text the layout wraps around the amount.
      if (shadowText && amountText) shadowText->SetText(amountText->GetText());
    }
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
    // Integer division finds the first car of the group: for 10008 it is 10001 + 5 * (7 / 5) =
    // 10006. The other four cars count only once that first one is owned, while the first itself
    // needs nothing before it.
    int first = 10001 + 5 * ((id - 10001) / 5);
    if (id != first && !owned(first)) continue;
    // The comparison is strict: with 100 diamonds, a car priced at 99 lights the badge and one at
    // 100 does not.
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
    // The badge needs more than 21600 seconds since the last claim. With no saved time, or one
    // that cannot be parsed, it keeps the state it had.
    if (ParseDateTime(freeTime, taken)) GetObj("ClaimG")->SetActive(NowUnixSeconds() - taken > 6 * 3600);
    else Log::Warning("The saved free diamond time '{0}' is not a date and time.", freeTime);
  }

  UpdateButton();

  // Task badge: a finished task whose reward is not yet claimed.
  GetObj("ChallengeG")->SetActive(false);
  // The loop below only switches the badge on, so it must be off beforehand; one finished slot out
  // of three is enough.
  const auto* tasks = GameEntry::DataTable()->GetDataTable<DRChallenge>();
  for (int slot = 1; slot <= 3; ++slot) {
    int id = Settings().GetInt(S::Task(slot), 0);
    if (id == 0) continue;
    const DRChallenge* row = tasks ? tasks->GetDataRow(id) : nullptr;
    if (!row) {
      Log::Warning("Task {0} of slot {1} has no row in the Challenge table.", id, slot);
      continue;
    }
    // Progress is stored by challenge type and the claim by slot, so two slots holding the same
    // type read the same progress but are claimed separately.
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
  // A drag that yields direction 0 does not count as steering, so the hint stays up; the event
  // below is fired all the same.
  if (dir != 0.0f && !m_Steered) {
    m_Steered = true;
    if (engine::GameObject* hint = gameObjects().Find("SteerText")) hint->SetActive(false);
  }
  GameEntry::Event()->Fire(this, std::make_shared<UserUpSpeedEventArgs>(dir));
}

void MenuForm::OnRectButtonUp(const engine::PointerEventData&) {
  if (OnReadyScreen()) return;
  // Letting go sends direction 0, which tells listeners that the last drag direction no longer
  // holds.
  GameEntry::Event()->Fire(this, std::make_shared<UserUpSpeedEventArgs>(0.0f));
}

void MenuForm::OnCarButtonClick() {
  // The node reads as false while it is unset, so the button does nothing until other code allows
  // it.
  if (!Nodes().GetBool(S::CanShowBuy, false)) return;
  // At guide step 4 the guide's own dialog is closed before the garage opens. The default of -100
  // can't equal 4, so a missing node skips this.
  if (Nodes().GetInt(S::GuideId, -100) == 4) {
    int serialId = Nodes().GetInt(S::GuideDialogId, -100);
    if (GameEntry::UI()->HasUIForm(serialId)) GameEntry::UI()->CloseUIForm(serialId);
  }
  UIExtension::OpenUIForm(GameEntry::UI(), UIFormId::BuyForm);
  // The stop comes before the garage music starts, so it cannot silence that music too.
  GameEntry::Sound()->StopAllLoadedSounds();
  SoundExtension::PlayMusic(GameEntry::Sound(), kGarageMusicId);
}

void MenuForm::OpenWithThis(UIFormId id) {
  if (!Nodes().GetBool(S::CanShowBuy, false)) return;
  // The any holds exactly a MenuForm*, so the opened dialog must cast to that type; a cast to a
  // base class pointer would fail.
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
    // ReceiveMessage carries only a string, so the touch position reaches the handlers through
    // these listeners. They capture `this` and must not be called after the form is gone.
    trigger->onPointerDown.AddListener([this](engine::PointerEventData& e) { OnRectButtonDown(e); });
    trigger->onDrag.AddListener([this](engine::PointerEventData& e) { OnRectButtonDrag(e); });
    trigger->onPointerUp.AddListener([this](engine::PointerEventData& e) { OnRectButtonUp(e); });
  } else {
    Log::Error("Widget 'RectButton' of form '{0}' is not in its widget table: the start area does nothing.",
               GetGameObject()->Name());
  }
  SpringUpgradeTogglesBack();
  // Differs from every result of ScreenNow, so the first ShowScreen always sets the widgets.
  m_Screen = -1;
  GetGameObject()->SetActive(false);
}

void MenuForm::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  // The pointer form of any_cast gives null instead of throwing when the data is empty or of
  // another type. Both that and a null procedure hide the form and leave the rest of the opening
  // undone.
  auto* procedure = std::any_cast<ProcedureReady*>(&userData);
  if (!procedure || !*procedure) {
    GetGameObject()->SetActive(false);
    return;
  }
  m_ProcedureMenu = *procedure;

  // Comes before the saved level is read below, because it may raise that level: if it goes from 3
  // to 5 here, the next target is level 6 and not 4.
  UpdataMixDis(Settings().GetInt(S::GameMAXDis, 0));
  UpdataMoney(Settings().GetInt(S::GameMoney, 0), 0, false);

  int nextLevel = Settings().GetInt(S::GameLevel, S::GameLevelDefault) + 1;
  drLevel = DataTableExtension::FindRow<DRLevel>(nextLevel);
  if (drLevel) UpdataLevelDis(drLevel->Exp());
  else Log::Warning("Level DataTable not found id = {0}.", nextLevel);

  for (int i = 0; i < 4; ++i) ShowUpgradeTexts(i);

  if (drLevel) {
    PlaceMarker("FurtheseS", static_cast<float>(Settings().GetInt(S::GameMAXDis, 0)));
    UpdataText("Point", {drLevel->Exp()});
  }
  UpdataText("Zuanshinum", {Settings().GetInt(S::GameDiamond, 0)});

  if (auto* animator = GetGameObject()->GetComponent<engine::Animator>()) animator->Play("FormIn", 0, 0.0f);

  // Evening bonus: once a calendar day, at the first open from 19:00 to 23:59.
  std::string today = TodayShortDate();
  int hour = LocalHourNow();
  // A later open on the same day finds today's date saved and goes on to hide the banner, leaving
  // the count in the node as it is.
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

bool MenuForm::ReadyScreenSettled() const {
  if (!OnReadyScreen() || !GetGameObject()->ActiveInHierarchy()) return false;
  auto* animator = GetGameObject()->GetComponent<engine::Animator>();
  // Without a running animator there is no entrance to wait for, so the screen counts as settled.
  // The same holds for any state other than FormIn.
  if (!animator || !animator->Enabled()) return true;
  engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
  return !state.IsName("FormIn") || state.normalizedTime >= 1.0f;
}

const engine::RectTransform* MenuForm::ShownEveningBanner() const {
  engine::GameObject* banner = GetObj("Huodong");
  // Tests the whole parent chain, so a hidden form gives null even if the banner itself is
  // switched on.
  return banner->ActiveInHierarchy() ? banner->GetComponent<engine::RectTransform>() : nullptr;
}

void MenuForm::OnClose(bool isShutdown, const std::any& userData) {
  // Once this is null, OnUpdate does no more than its base call and OnResume returns at once.
  m_ProcedureMenu = nullptr;
  UGuiForm::OnClose(isShutdown, userData);
}

void MenuForm::OnResume() {
  if (!m_ProcedureMenu || !OnReadyScreen()) return;
  // The garage may have changed the chosen car and the diamonds while this form was paused, so the
  // car is shown anew and Flush reads the saved values again.
  m_ProcedureMenu->ChangeCar();
  UGuiForm::OnResume();
  Flush();
}

int MenuForm::ScreenNow(bool ready) const {
  // Once its reward is taken the run's display has nothing left to say: its distance is back at 0 and
  // its gauge full, and it would show so until the camera is back at the start.
  const GameBase* run = ready ? nullptr : ProcedureMain::CurrentRun();
  // A missing run counts as not over, so between leaving the ready screen and the run's creation
  // the result is 0, the run's display.
  const bool runOver = run && run->GameOver();
  return ready ? 1 : runOver ? 2 : 0;
}

void MenuForm::ShowScreen(bool ready) {
  int screen = ScreenNow(ready);
  // OnUpdate calls this in every frame; without the early return, the reset at the end would hold
  // the distance at 0 throughout the run.
  if (screen == m_Screen) return;
  m_Screen = screen;
  if (engine::GameObject* g = gameObjects().Find("ReadyUI")) g->SetActive(ready);
  if (engine::GameObject* g = gameObjects().Find("RunUI")) g->SetActive(screen == 0);
  // A pickup's "+500" is part of the run's display: one still rising goes with it.
  if (screen != 0)
    for (int i = 1; i <= 3; ++i)
      if (engine::GameObject* g = gameObjects().Find("Texiao" + std::to_string(i))) g->SetActive(false);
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
  UpdateSteerHint(ready);
}

void MenuForm::UpdateSteerHint(bool ready) {
  // One steering hint, when steering starts to matter: from the first landing on the road until the
  // player steers. A new player's steering guide opens there and says the same, so the line waits
  // while that guide is up or on its way.
  engine::GameObject* hint = gameObjects().Find("SteerText");
  if (!hint) return;
  const GameBase* run = ready ? nullptr : ProcedureMain::CurrentRun();
  bool show = run && !run->GameOver() && run->Landed() && !m_Steered;
  if (show) {
    framework::UIComponent* ui = GameEntry::UI();
    const int guide = run->GuideDialogId();
    // The loading check covers the time between the request for the guide and its appearance, when
    // HasUIForm alone would let the hint flash up.
    show = !(ui && (ui->HasUIForm(guide) || ui->IsLoadingUIForm(guide)));
  }
  if (hint->ActiveSelf() != show) hint->SetActive(show);
}

void MenuForm::OnReveal() {
  UGuiForm::OnReveal();
  // A dialog that covered the form may have spent or granted something, so badges and amounts are
  // read again.
  Flush();
}

bool MenuForm::ReceiveMessage(const std::string& method, const std::string& argument) {
  // Parsed for every message, though only the four upgrade toggles use it. The names compared
  // below must match those in the layout; one not listed goes to the base class, whose result
  // tells whether it was handled.
  const bool on = ParseBoolArgument(argument);
  if (method == "OnAddForceButtonClick") OnAddForceButtonClick(on);
  else if (method == "OnDragButtonClick") OnDragButtonClick(on);
  else if (method == "OnAddOilButtonClick") OnAddOilButtonClick(on);
  else if (method == "OnAddOffLineButtonClick") OnAddOffLineButtonClick(on);
  else if (method == "OnCarButtonClick") OnCarButtonClick();
  else if (method == "OnSettingClick") OnSettingClick();
  else if (method == "OnShopClick") OnShopClick();
  else if (method == "OnChallengeClick") OnChallengeClick();
  else if (method == "OnChangeCar") OnChangeCar();
  else return UGuiForm::ReceiveMessage(method, argument);
  return true;
}

}  // namespace Quellar
