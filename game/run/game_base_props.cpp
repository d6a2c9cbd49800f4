// The run controller's reactions: prop contacts (one effect per prop kind), boosts, steering, the
// road sign's frame events, game over and the run's reward.
#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween_system.h"
#include "framework/event/event_component.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_component.h"
#include "game/data/config_component.h"
#include "game/data/wallet.h"
#include "game/dialogs/get_money_dialog_params.h"
#include "game/formula/calculator_utility.h"
#include "game/native/sdk_component.h"
#include "game/run/camera_script.h"
#include "game/run/car.h"
#include "game/run/game_base.h"
#include "game/run/game_base_internal.h"
#include "game/run/game_events.h"
#include "game/run/prop.h"
#include "game/run/run_hud.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/ui/ui_extension.h"

namespace Quellar {

using engine::Log;
using engine::Vector3;
using engine::Vector4;
using Keys = Constant::Setting;
using namespace run_detail;

namespace {

/// What each prop kind does; a kind not listed does nothing.
struct PropEffect {
  PropKind kind;
  // A member function pointer, so OnEventProp can call the effect on whichever controller received
  // the event.
  void (GameBase::*apply)(const PropContact&);
};

}  // namespace

void GameBase::OnUserUpSpeed(engine::Component*, const framework::GameEventArgs& e) {
  // The direction is held until the next such event, and SteerPhase applies it every frame. The
  // clamp bounds the steering input and, with it, the indicator's angle of at most 120 degrees.
  if (const auto* ne = dynamic_cast<const UserUpSpeedEventArgs*>(&e)) nowDir = std::clamp(ne->Dir(), -1.0f, 1.0f);
}

// ---------------------------------------------------------------- props and boosts

void GameBase::OnEventProp(engine::Component* sender, const framework::GameEventArgs& e) {
  // Cars and other obstacles share one handler, which tells them apart again by the contact's
  // typeId. Each kind may stand here only once: the loop below does not stop at the first match,
  // so a repeated row would apply its effect twice.
  static constexpr PropEffect kEffects[] = {
      {PropKind::Invincibility, &GameBase::OnInvincibilityProp}, {PropKind::Money, &GameBase::OnMoneyProp},
      {PropKind::CashCarrier, &GameBase::OnCashCarrierProp},     {PropKind::ObstacleCar, &GameBase::OnObstacleProp},
      {PropKind::Obstacle, &GameBase::OnObstacleProp},           {PropKind::SpeedPad, &GameBase::OnSpeedPadProp},
      {PropKind::Diamond, &GameBase::OnDiamondProp},
  };
  const auto* ne = dynamic_cast<const PropEventArgs*>(&e);
  // Contacts count until the run is shut down, also those after its end (the car rolling on into
  // a pickup while the road sign and the reward are up).
  if (!ne || !ne->propData() || !myCar) return;
  auto* prop = dynamic_cast<Prop*>(sender);
  PropContact c;
  // A sender that is not a Prop still gives its own object. With no sender the object is null and
  // the car's position stands in, so the position can be used in every handler while the object
  // has to be treated as optional.
  c.object = prop ? prop->GetGameObject() : (sender ? sender->GetGameObject() : nullptr);
  c.position = c.object ? c.object->GetTransform().Position() : myCar->GetTransform().Position();
  c.typeId = ne->propData()->TypeId();
  const PropKind kind = PropKindOf(c.typeId);
  for (const PropEffect& effect : kEffects)
    if (effect.kind == kind) (this->*effect.apply)(c);
}

void GameBase::OnInvincibilityProp(const PropContact& c) {
  // The time is set, not added: a pickup with 7 s left gives 10, not 17. InvincibilityPhase counts
  // it down and hides the effect.
  invincibleTime = 10;
  MoveAway(c.object);
  ShowParticle("wudihd");
  PlaySound(10004);
}

void GameBase::OnMoneyProp(const PropContact& c) {
  AddMoney(500, 4);
  MoneyParticleAt(c.position);
  PlaySound(10001);
}

void GameBase::OnCashCarrierProp(const PropContact& c) {
  // Without invincibility or the matching skill the contact does nothing at all: no money, no
  // sound, and the carrier stays where it is.
  if (invincibleTime <= 0.0f && CarSkillValue() != static_cast<int>(CarSkill::CrashingCashCarrier)) return;
  AddMoney(5000, 5);
  MoneyParticleAt(c.position);
  PlaySound(10001);
  MoveAway(c.object);
}

void GameBase::OnObstacleProp(const PropContact& c) {
  int gold = 50;
  // Invincibility takes precedence over this skill: an invincible car goes through the obstacle
  // for 50, and only an unprotected one is wrecked for 500.
  if (CarSkillValue() == static_cast<int>(CarSkill::CrashToGetExtraBonus) && invincibleTime <= 0.0f) {
    // The car is wrecked: the run ends where it stands.
    oilTime = 0;
    Vector3 carPosition = myCar->GetTransform().Position();
    PlaySceneParticle("BreakParticleSystem", carPosition, false);
    MoneyParticleAt(carPosition);
    PlaySound(10001);
    if (cachedRigidbody) cachedRigidbody->SetVelocity(Vector3(0.0f));
    myCar->GetGameObject()->SetActive(false);
    gold = 500;
  } else {
    if (PropKindOf(c.typeId) == PropKind::ObstacleCar) {
      PlaySceneParticle("BreakParticleSystem", c.position, false);
      // Type 5 is a saved total that grows by one with each car hit. hitCarCount covers this run
      // alone, and OnGameOver compares it with the best kept under type 2.
      SetSettingInt(Keys::TaskFinishType(5), Wallet::Add(SettingInt(Keys::TaskFinishType(5), 0), 1));
      hitCarCount += 1;
    } else {
      PlaySceneParticle("Break2ParticleSystem", c.position, false);
    }
    MoveAway(c.object);
  }
  AddMoney(gold, 0);
  PlaySound(10003);
  if (c.object) propList.push_back(c.object);
}

void GameBase::OnSpeedPadProp(const PropContact& c) {
  // Half a second has to pass between pushes, so one pad touched several times counts once: after
  // a push at 12.0 a contact at 12.3 is ignored and one at 12.6 works. gameTime stops at the end
  // of the run, so the gap does not run out while the road sign is up.
  if (gameTime - propUpSpeedTime <= 0.5f) return;
  const std::vector<float>& pads = svc.config->SpeedUpV();
  // Pad types are numbered in a row: the first type plus 2 takes entry 2. A type below the first
  // becomes a huge index in the unsigned cast, so the single comparison below catches both ends.
  size_t index = static_cast<size_t>(c.typeId - kFirstSpeedPadType);
  if (index >= pads.size()) {
    Log::Error("Speed pad {0} has no push in speedUpV.", c.typeId);
    return;
  }
  // A time of 0 pushes on the next frame, and the push is not limited to z. The cooldown and the
  // counters come after the index check, so a pad without an entry uses up neither.
  StartRoutine(UpSpeedWaitTiem(pads[index], 0, false));
  propUpSpeedTime = gameTime;
  PlaySound(10005);
  SetSettingInt(Keys::TaskFinishType(1), Wallet::Add(SettingInt(Keys::TaskFinishType(1), 0), 1));
  SaveSettings();
  speedUpCount += 1;
}

void GameBase::OnDiamondProp(const PropContact& c) {
  PlaySceneParticle("DiamondParticleSystem", c.position, false);
  int diamonds = Wallet(*svc.setting).AddDiamonds(1);
  svc.sdk->OnEvent(66000, std::string("1"));
  if (RunHud* hud = Hud()) {
    hud->UpdataText("Zuanshinum", diamonds);
    hud->PlayDiamondAnimator();
  }
  PlaySound(10002);
  MoveAway(c.object);
}

engine::Routine GameBase::UpSpeedWaitTiem(float force, float time, bool onlyZ) {
  // The run's number is taken before the first wait. The run may be over, or a new one set up, by
  // the time the routine wakes, so SameRun is asked after every wait before anything of the run is
  // touched.
  int serial = m_RunSerial;
  if (time > 0.0f) co_await engine::WaitForSeconds{time};
  else co_await engine::NextFrame{};
  if (!SameRun(serial) || !cachedRigidbody) co_return;
  Vector3 k = BoostPush(myCar->GetTransform().Forward(), force, onlyZ);
  Vector3 v = cachedRigidbody->Velocity() + k;
  cachedRigidbody->SetVelocity(v);
  Log::Warning("cachedRigidbody.velocity = {0}", VectorText(v));
  // The speed right after the push sets the length of both effects, even if the car slows down
  // meanwhile. The waits follow one another: with the fallbacks the blur lasts 0.5 s and the air
  // particles 0.5 + 1.5 = 2 s.
  float vz = v.z;
  ShowParticle("SpeedUpParticle");
  ShowParticle("PerfectParticle_new");
  SetRadialBlur(true);
  ShowParticle("AirParticle");
  std::vector<FormulaValue> args{FormulaValue(vz)};
  float t1 =
      CalculatorUtility::CalculatorOr("glimoRadialBlurTime", svc.config->GlimoRadialBlurTime(), args, 0.5f);
  co_await engine::WaitForSeconds{t1};
  if (!SameRun(serial)) co_return;
  SetRadialBlur(false);
  HideParticle("PerfectParticle_new");
  float t2 = CalculatorUtility::CalculatorOr("airParticleTime", svc.config->AirParticleTime(), args, 1.5f);
  co_await engine::WaitForSeconds{t2};
  if (!SameRun(serial)) co_return;
  HideParticle("AirParticle");
}

// ---------------------------------------------------------------- end of the run

void GameBase::OpenRunReward() {
  if (m_RewardOpened || !myCar) return;
  // Both the sign's frame event and WaitForReward's fallback can get here. Setting the flag first
  // makes the later one do nothing and stops the fallback's clock.
  m_RewardOpened = true;
  int d = TruncToInt(myCar->GetTransform().Position().z);
  std::vector<FormulaValue> args{FormulaValue(static_cast<int32_t>(d))};
  // If the formula can not be evaluated it counts as 0 and the dialog still opens, so the player
  // is not left on the road sign.
  int money = TruncToInt(CalculatorUtility::CalculatorOr(
      "runGetMoneyCalculator", svc.config->RunGetMoneyCalculator(), args, 0.0f));
  // The skill is applied before the amount is stored, so RunReward and the dialog hold the same
  // figure.
  money = ApplyMoneySkill(money, CarSkillValue());
  m_RunReward = money;
  GetMoneyDialogParams params;
  params.Mode = 1;
  params.Money = money;
  params.NewRecord = m_NewRecord;
  UIExtension::OpenUIForm(svc.ui, kRewardFormId, std::any(params));
}

void GameBase::OnAnimationFrameEvnet(engine::Component*, const framework::GameEventArgs& e) {
  const auto* ne = dynamic_cast<const AnimationFrameEvnetArgs*>(&e);
  if (!ne || !myCar) return;
  if (ne->eventName() == "SpmEvnet") {
    // Unlike the road sign's event below, this one has no once-only guard: it pays 100 each time
    // the clip raises it.
    AddMoney(100, 3);
    if (RunHud* hud = Hud()) hud->PlayParticleSystem("MoneySupParticleSystem");
    PlaySound(10001);
  } else if (ne->eventName() == "Jieshu") {
    // Only the road sign of a finished run pays, and only once.
    if (!m_EndShown) return;
    OpenRunReward();
  }
}

void GameBase::OnGameOver(engine::Component*, const framework::GameEventArgs& e) {
  // m_GameOver, set near the end, makes a second event do nothing, so the bests, the fade and the
  // SDK event are handled once per run.
  if (!dynamic_cast<const GameOverEventArgs*>(&e) || !myCar || m_GameOver) return;
  RunHud* hud = Hud();
  float z = myCar->GetTransform().Position().z;
  int d = TruncToInt(z);
  // The best is saved here and not when the sign goes up. It is stored as a whole number: with
  // 1200 saved, a car at 1350.7 stores 1350.
  if (static_cast<float>(SettingInt(Keys::GameMAXDis, 0)) < z) {
    SetSettingInt(Keys::GameMAXDis, d);
    if (hud) hud->UpdataMixDis(d);
  }
  if (hud) hud->UpdataNowDis(0);
  if (clouds) clouds->GetTransform().SetPosition(Vector3(0, 125, 300));
  if (mainCamera) {
    mainCamera->target = nullptr;
    const ConfigComponent& config = *svc.config;
    mainCamera->GetTransform().SetLocalPosition(config.DefCameraPosition());
    mainCamera->GetTransform().SetLocalEulerAngles(config.DefCameraEulerAngles());
  }
  if (hud) {
    // The gauge goes back to full and green for the next run, undoing what FuelPhase left on it.
    hud->UpdateFillAmount("OilUi2", 1);
    hud->RewindTweenObj("OilUi2");
    hud->UpdateColor("OilUi2", Vector4(0, 1, 0, 1));
  }
  // Types 2 and 3 hold the best count of a single run, so they are replaced and not added to: 4
  // saved and 6 hit stores 6, while a run with 3 leaves the 4.
  if (SettingInt(Keys::TaskFinishType(2), 0) < hitCarCount) {
    SetSettingInt(Keys::TaskFinishType(2), hitCarCount);
    SaveSettings();
  }
  if (SettingInt(Keys::TaskFinishType(3), 0) < speedUpCount) {
    SetSettingInt(Keys::TaskFinishType(3), speedUpCount);
    SaveSettings();
  }
  StartRoutine(SwitchToPresentationScreen());
  if (hud) hud->HideObject("Lupai");
  m_GameOver = true;
  svc.sdk->OnEvent(69000, std::to_string(d));
}

engine::Routine GameBase::SwitchToPresentationScreen() {
  engine::World* w = W();
  engine::TweenSystem* tweens = w ? engine::TweenSystem::Of(*w) : nullptr;
  // Without a world or its tween system there is nothing to fade, and the routine ends at once. It
  // is static and uses no state of the run, so it needs no SameRun check after its wait.
  if (!tweens) co_return;
  int overlay = tweens->AddFadeOverlay(Vector4(0, 0, 0, 1), 99, 0.0f, "builtin:black");
  tweens->FadeOverlayTo(overlay, 1.0f, 1.0f);
  co_await engine::WaitForSeconds{1.0f};
  // The world may have gone while waiting (the game closing).
  if (engine::World* now = engine::World::Current())
    if (engine::TweenSystem* t = engine::TweenSystem::Of(*now)) t->RemoveFadeOverlay(overlay);
}


}  // namespace Quellar
