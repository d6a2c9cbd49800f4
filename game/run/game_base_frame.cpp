// The run controller's frame: Update runs the phases below in order, each a few lines of the run's
// rules (run-up and kick, flight, fuel, landing, the road around the car, rest).
#include <algorithm>
#include <any>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/vehicle/vehicle_controller.h"
#include "framework/base/base_component.h"
#include "framework/sound/sound_component.h"
#include "framework/ui/ui_component.h"
#include "game/data/config_component.h"
#include "game/data/data_rows.h"
#include "game/formula/calculator_utility.h"
#include "game/run/camera_script.h"
#include "game/run/car.h"
#include "game/run/game_base.h"
#include "game/run/game_base_internal.h"
#include "game/run/run_hud.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/ui/ui_extension.h"

namespace Quellar {

using engine::Log;
using engine::Vector3;
using Keys = Constant::Setting;
using namespace run_detail;

// The configured distance is read again on every call, so the pull-back needs no undoing: a
// configured 10 gives 15 while carRunState is Jump and 10 again once FlightPhase sets Normal.
// Update calls this before the phases, so a state change shows in the camera one frame later.
void GameBase::updateCamera(float /*elapseSeconds*/) {
  if (!mainCamera) return;
  float dis = svc.config->CameraDis();
  mainCamera->cameraDis = dis * (carRunState == CarRunState::Jump ? 1.5f : 1.0f);
}

// The order of the phases matters. The kick has to come before FlightPhase, which times the flight
// from it, and RestPhase comes last because it can end the run. Once dialogShowed is set, a frame
// only waits for the reward: gameTime, fuel and invincibility stand still.
void GameBase::Update(float elapseSeconds, float realElapseSeconds) {
  if (!myCar || myCar->IsDestroyed()) return;
  if (dialogShowed) {
    WaitForReward(elapseSeconds);
    return;
  }
  const float dt = elapseSeconds;
  gameTime += dt;
  const Vector3 P = myCar->GetTransform().Position();
  updateCamera(dt);
  SteerPhase();
  RunUpAndKickPhase(P, dt);
  SpeedLinesPhase();
  LandingBoostPhase(P);
  FlightPhase(realElapseSeconds);
  if (RunHud* hud = Hud()) hud->UpdataNowDis(TruncToInt(P.z));
  m_CountsDistance = true;
  InvincibilityPhase(dt);
  FuelPhase(dt);
  LandingPhase();
  RoadPhase(P);
  // RoadPhase needs oldP to be still the previous frame's position, or no milestone could be
  // noticed. RestPhase, just after, reads it as this frame's position, so the sign shows the
  // distance the HUD was given.
  oldP = P;
  RestPhase(dt);
}

void GameBase::WaitForReward(float dt) {
  // dialogShowed alone is not enough here: a run that was cancelled counts as stopped too, but has
  // no road sign and must not pay.
  if (!m_EndShown || m_RewardOpened) return;
  m_EndWait += dt;
  if (m_EndWait > kRewardFallbackSeconds) {
    Log::Warning("The road sign raised no 'Jieshu': the reward opens without it.");
    OpenRunReward();
  }
}

void GameBase::SteerPhase() {
  float angle = 0.0f;
  if (nowDir != 0.0f) {
    if (vehicleController) vehicleController->SetSteerInput(nowDir);
    // The indicator turns against the steering, up to 120 degrees either way: nowDir 0.5 gives
    // -60. With no steering it goes back to 0, and the input is zeroed explicitly so the last turn
    // does not stick.
    angle = nowDir * -120.0f;
  } else if (vehicleController) {
    vehicleController->SetSteerInput(0.0f);
  }
  if (RunHud* hud = Hud()) hud->ChangeNoun(angle);
}

void GameBase::RunUpAndKickPhase(const Vector3& P, float dt) {
  engine::Rigidbody* rb = cachedRigidbody;
  // addFocre makes the kick happen once per run. The kick replaces the velocity gathered in the
  // run-up instead of adding to it, and jumpTime = 0 starts the clock that FlightPhase reads later
  // in the same frame.
  if (P.z >= KickZ && !addFocre) {
    float pitch = svc.config->DefZYAngle();
    myCar->GetTransform().SetEulerAngles(Vector3(-pitch, chooseZXAngle, 0));
    if (rb) rb->SetVelocity(KickVelocity(focre));
    carRunState = CarRunState::Jump;
    ShowParticle("SpeedUpParticle");
    addFocre = true;
    jumpTime = 0;
    myCar->SetNoOnGroundTime(1);
    PlaySound(10005);
    if (hasStartSound) svc.sound->StopSound(startSoundId);
  } else if (P.z < KickZ) {
    // The run-up speeds up by 160 a second forward and drifts toward the chosen yaw: at yaw 15 the
    // sideways gain is 8 a second, so a frame of 0.02 s adds 0.16 to x and 3.2 to z.
    if (rb) rb->SetVelocity(rb->Velocity() + Vector3(chooseZXAngle / 15.0f * 8.0f * dt, 0, 160.0f * dt));
  }
}

void GameBase::SpeedLinesPhase() {
  if (!velocityline) return;
  Vector3 v = cachedRigidbody ? cachedRigidbody->Velocity() : Vector3(0.0f);
  // Both comparisons are strict, so at exactly 200 the lines stay as they are, playing or stopped.
  if (!velocityline->IsPlaying() && v.z > 200.0f) velocityline->Play();
  else if (velocityline->IsPlaying() && v.z < 200.0f) velocityline->Stop();
  if (velocityline->IsPlaying())
    if (engine::GameObject* cam = MainCameraObject())
      velocityline->GetTransform().SetPosition(cam->GetTransform().Position() + Vector3(0, 0, 60));
}

void GameBase::LandingBoostPhase(const Vector3& P) {
  bool boosted = CarSkillValue() == static_cast<int>(CarSkill::ExtraBoost) || isPerfect;
  // userUpSpeedTimes keeps this to one boost per run; without it each further frame on the ground
  // would start another routine. The position is read afresh here, while the height test uses P
  // from the start of the frame.
  if (P.y >= 50.0f || !boosted || myCar->IsAir() || myCar->GetTransform().Position().z <= 100.0f ||
      userUpSpeedTimes >= 1)
    return;
  userUpSpeedTimes += 1;
  float force =
      CalculatorUtility::CalculatorOr("bouncinessCalculator", svc.config->BouncinessCalculator(), 0.0f);
  // The push comes 0.8 s after the contact and only along z. If the formula can not be evaluated
  // the force is 0, and the routine still runs its effects.
  StartRoutine(UpSpeedWaitTiem(force, 0.8f, true));
  if (isPerfect) {
    invincibleTime = 10;
    ShowParticle("wudihd");
    if (RunHud* hud = Hud()) hud->PlayAnimator("BoostText", "BoostText");
  }
}

void GameBase::FlightPhase(float rdt) {
  float gameSpeed = svc.base->GameSpeed();
  // jumpTime runs in real seconds from the kick: up to 0.3 nothing shows, from 0.3 to 1.3 the blur
  // is on, and at 1.3 the flight ends. At a game speed other than 1 this branch is skipped and the
  // last one keeps the clock going, so the flight still ends on time, without asking for the blur.
  if (jumpTime >= 0.3f && jumpTime < 1.3f && addFocre && gameSpeed == 1.0f) {
    jumpTime += rdt;
    SetRadialBlur(true);
  } else if (jumpTime >= 1.3f && jumpTime < 100.0f && addFocre) {
    carRunState = CarRunState::Normal;
    SetRadialBlur(false);
    if (isPerfect) {
      engine::GameObject* spm = W() ? W()->FindIncludingInactive("SPMObj") : nullptr;
      auto* animator = spm ? spm->GetComponent<engine::Animator>() : nullptr;
      const DRCar* row = myCar->CarData() ? myCar->CarData()->DRCar() : nullptr;
      if (animator && row) {
        spm->SetActive(true);
        animator->Play(row->Flyman(), 0, 0.0f);
      } else {
        Log::Warning("The flying character can not play: no 'SPMObj' animator or no car row.");
      }
    }
    // 100 marks the flight as over: none of the three branches accepts it, so the ending above
    // runs once.
    jumpTime = 100;
  } else if (jumpTime < 1.3f && addFocre) {
    jumpTime += rdt;
  }
}

void GameBase::InvincibilityPhase(float dt) {
  // A negative value means no invincibility is running. The effect is hidden only in the frame
  // that crosses zero, after which this early return holds until something sets the time again.
  if (invincibleTime < 0.0f) return;
  invincibleTime -= dt;
  if (invincibleTime < 0.0f) HideParticle("wudihd");
}

void GameBase::FuelPhase(float dt) {
  RunHud* hud = Hud();
  // Time in the air costs no fuel. With 5 s left of 10 the gauge stands at 0.5 and is coloured; at
  // 1 s it stands at 0.1 and UpdateOil takes over. The clamp to 0 lets the branch below see an
  // empty tank from the next frame on, and there the throttle is cut again every frame, in the air
  // as well.
  if (myCar->GetTransform().Position().z > 200.0f && oilTime > 0.0f && !myCar->IsAir()) {
    oilTime = std::max(oilTime - dt, 0.0f);
    float r = allOilTime > 0.0f ? oilTime / allOilTime : 0.0f;
    if (hud) {
      hud->UpdateFillAmount("OilUi2", r);
      if (r > 0.2f) hud->UpdateColor("OilUi2", OilGaugeColor(r));
      else hud->UpdateOil();
    }
  } else if (oilTime <= 0.0f) {
    if (vehicleController) vehicleController->SetThrottleInput(0);
    if (hud) hud->UpdateFillAmount("OilUi2", 0);
  }
}

void GameBase::LandingPhase() {
  const engine::Transform& t = myCar->GetTransform();
  engine::VehicleController* vc = vehicleController;
  // If the vehicle controller is off, it comes back on below 15, higher than the 10 at which the
  // checks below accept a landing.
  if (t.Position().y < 15.0f && vc && !vc->Enabled()) vc->SetEnabled(true);

  if (t.Position().y < 10.0f && !myCar->IsAir() && showAirParticle) {
    HideParticle("AirParticle");
    showAirParticle = false;
    HideParticle("PerfectParticle_new");
    ShowParticle("luodi");
    if (RunHud* hud = Hud()) hud->ShowObject("Noun");
  }

  // The first touch-down after the kick has sent the car flying is the landing: it is heard, and it
  // is where a new player first steers on the road, so the steering guide opens there (the run-up's
  // ground contact above is not a landing).
  if (addFocre && myCar->IsAir()) m_FlewAfterKick = true;
  if (m_FlewAfterKick && !m_LandingHeard && t.Position().y < 10.0f && !myCar->IsAir()) {
    m_LandingHeard = true;
    PlaySound(kLandingSound);
    if (SettingInt(Keys::Guide2, 0) == 0) {
      std::optional<int> id = UIExtension::OpenUIForm(svc.ui, kGuideFormId, std::any(2));
      // If the form did not open, guideDialogId keeps its -1000, which RestPhase takes as nothing
      // to close. The setting is written either way, so the guide is tried once.
      if (id) guideDialogId = *id;
      SetSettingInt(Keys::Guide2, 1);
    }
  }
}

void GameBase::RoadPhase(const Vector3& P) {
  // Clouds ahead of the car, never below 75.
  if (clouds) {
    float nowAngle = mainCamera ? mainCamera->nowAngle : 0.0f;
    float tanA = std::tan(nowAngle * engine::math::Deg2Rad);
    Vector3 v = cachedRigidbody ? cachedRigidbody->Velocity() : Vector3(0.0f);
    // The clouds sit 300 ahead plus one second of travel, and sink as the camera angle and speed
    // grow. At angle 0, with the car at rest on y 0 and z 1000, they are at y 125, z 1300. At
    // angle 10 and 100 forward, the tangent term takes off about 35, leaving y near 90. The floor
    // is applied last, so a falling car can not drag them under it.
    Vector3 c = Vector3(P.x, P.y + tanA * (v.z + 300.0f) * -0.5f + 125.0f, P.z + 300.0f) + v;
    if (c.y < 75.0f) c.y = 75.0f;
    clouds->GetTransform().SetPosition(c);
  }

  StreamGround(P);
  m_Ground.KeepWindow(P, true);

  int d = TruncToInt(P.z);
  if (RunHud* hud = Hud(); hud && MilestoneReached(d, oldP.z)) {
    hud->PlayParticleSystem("Shengli_2");
    // Integer division drops the part below a thousand: d = 2013 shows 2000.
    hud->UpdataText("JuliText", (d / 1000) * 1000);
    hud->PlayAnimator("Juli", "Juli");
  }

  // The air walls, their particles and the road's collider follow the car along the road.
  if (wallParticleSystem && wallParticleSystem->IsPlaying()) {
    Vector3 wp = wallParticleSystem->GetTransform().Position();
    wallParticleSystem->GetTransform().SetPosition(Vector3(wp.x, wp.y, P.z));
  }
  for (engine::GameObject* wall : walls) {
    if (!wall || wall->IsDestroyed()) continue;
    Vector3 wp = wall->GetTransform().Position();
    wall->GetTransform().SetPosition(Vector3(wp.x, wp.y, P.z));
  }
  if (roadBoxCollider) {
    Vector3 rp = roadBoxCollider->GetTransform().Position();
    roadBoxCollider->GetTransform().SetPosition(Vector3(rp.x, rp.y, P.z));
  }
}

void GameBase::RestPhase(float dt) {
  if (dialogShowed) return;
  Vector3 v = cachedRigidbody ? cachedRigidbody->Velocity() : Vector3(0.0f);
  const float z = myCar->GetTransform().Position().z;
  // Rest means a speed under about 2.2 (its square below 5) and hardly rising: a car going up at
  // 1.5 passes the square test with 2.25 but is still turned away by the y test. The z limit keeps
  // a car waiting at the start from ending its run.
  if (v.y > 1.0f || engine::math::SqrMagnitude(v) >= 5.0f || z <= 100.0f) return;
  // Frames that fail the test above leave endTime as it is, so the slow time adds up until it
  // passes half a second.
  endTime += dt;
  if (endTime <= 0.5f) return;
  endTime = 0;
  dialogShowed = true;
  m_EndShown = true;
  m_EndWait = 0.0f;
  if (vehicleController) vehicleController->SetThrottleInput(0);
  // The car stops where the sign says: the best distance saved at the reward is this one.
  myCar->HoldAtRest();
  if (guideDialogId != -1000 && svc.ui->HasUIForm(guideDialogId)) svc.ui->CloseUIForm(guideDialogId);
  int d = TruncToInt(oldP.z);
  int best = SettingInt(Keys::GameMAXDis, 0);
  // Equalling the best is no record. The answer is kept in m_NewRecord because OnGameOver
  // overwrites the saved best later, and the reward dialog is told of the record from this field.
  const bool record = best < d;
  m_NewRecord = record;
  if (RunHud* hud = Hud()) {
    hud->PlayAnimator("Lupai", record ? "Lupai1" : "Lupai2");
    hud->UpdataText(record ? "NpcPoint" : "NpcPoint2", d);
    hud->ShowObject("Lupai");
    hud->PlayUISound(record ? 20003 : 20004);
    hud->HideObject("Noun");
    // The top bar reads the new best from here on, under the reward too; the best itself is saved
    // (and the level worked out) once the reward has been taken.
    if (record) hud->UpdataText("FurthessText", d);
  }
}

}  // namespace Quellar
