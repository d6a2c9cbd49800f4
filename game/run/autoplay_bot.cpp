#include "game/run/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "framework/datanode/data_node_component.h"
#include "framework/event/event_component.h"
#include "framework/procedure/procedure_component.h"
#include "framework/setting/setting_component.h"
#include "game/data/config_component.h"
#include "game/formula/calculator_utility.h"
#include "game/run/car.h"
#include "game/run/game_base.h"
#include "game/run/game_events.h"
#include "game/run/prop.h"
#include "game/shell/constant.h"
#include "game/shell/game_app.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"

namespace Quellar {

using engine::Vector3;
using Keys = Constant::Setting;

namespace {

int Money() { return GameEntry::Setting() ? GameEntry::Setting()->GetInt(Keys::GameMoney, 0) : 0; }

int Price(const char* key, const std::string& formula) { return CalculatorUtility::Price(key, formula); }

// Kinds worth driving into, and how much.
float Appeal(int type, bool invincible, int skill) {
  switch (type) {
    case 30000: return 6.0f;  // diamond
    case 4: return invincible || skill == static_cast<int>(CarSkill::CrashingCashCarrier) ? 8.0f : 0.0f;
    case 3: return 3.0f;      // money
    case 2: return 2.5f;      // invincibility
    default: return type >= 200 && type <= 209 ? 4.0f : 0.0f;  // speed pads carry the car further
  }
}

bool Avoid(int type, bool invincible, int skill) {
  if (type != 100 && type != 101) return false;
  // A wreck ends the run for a crash-bonus car; others only lose a little speed.
  return skill == static_cast<int>(CarSkill::CrashToGetExtraBonus) ? !invincible : !invincible;
}

}  // namespace

AutoplayBot::AutoplayBot() : AutoplayBot(Options{}) {}

AutoplayBot::AutoplayBot(Options options) : m_Options(options) {}

std::shared_ptr<AutoplayBot> AutoplayBot::Install(GameApp& app) { return Install(app, Options{}); }

std::shared_ptr<AutoplayBot> AutoplayBot::Install(GameApp& app, Options options) {
  auto bot = std::make_shared<AutoplayBot>(options);
  app.SetBeforeFrame([bot](GameApp& a) { bot->Step(a); });
  return bot;
}

float AutoplayBot::SteerTowards(float carX, float lateralSpeed, float targetX) {
  float dir = (targetX - carX) * 0.12f - lateralSpeed * 0.08f;
  return std::clamp(dir, -1.0f, 1.0f);
}

std::string AutoplayBot::Summary() const {
  int best = 0, total = 0;
  for (const RunRecord& r : m_Runs) {
    best = std::max(best, r.distance);
    total += r.moneyAfter - r.moneyBefore;
  }
  std::ostringstream os;
  os << "Autoplay: " << m_Runs.size() << " runs, best " << best << " m, earned " << total << ", money " << Money();
  return os.str();
}

void AutoplayBot::Step(GameApp& /*app*/) {
  if (Finished()) return;
  auto* procedures = GameEntry::Procedure();
  if (!procedures || !GameEntry::Event()) return;
  ConfirmDialogs();
  if (auto* main = dynamic_cast<ProcedureMain*>(procedures->CurrentProcedure())) {
    if (GameBase* game = main->CurrentGame()) OnRun(*game);
    return;
  }
  if (procedures->IsCurrent<ProcedureReady>()) OnReady();
}

void AutoplayBot::ConfirmDialogs() {
  auto* ui = GameEntry::UI();
  engine::World* w = engine::World::Current();
  if (!ui || !w) return;
  float dt = w->GetTime().deltaTime;
  // The dialogs that hold the ready screen or end the run until they are confirmed.
  for (int id : {101, 105, 104, 103}) {
    UGuiForm* form = UIExtension::GetUIForm(ui, id);
    if (!form || !form->GetGameObject()->ActiveInHierarchy()) continue;
    int serial = form->SerialId();
    if (serial != m_DialogSerial) {
      m_DialogSerial = serial;
      m_DialogWait = 0.0f;
      return;
    }
    m_DialogWait += dt;
    if (m_DialogWait < m_Options.readSeconds) return;
    m_DialogWait = -1e9f;  // pressed once for this opening
    form->ReceiveMessage("OnSuerButtonClick", "");
    return;
  }
}

bool AutoplayBot::BuyCheapestUpgrade() {
  auto* menu = dynamic_cast<MenuForm*>(UIExtension::GetUIForm(GameEntry::UI(), UIFormId::MenuForm));
  ConfigComponent* config = GameEntry::Config();
  if (!menu || !config) return false;
  struct Offer {
    const char* name;
    int price;
    int which;
  };
  Offer offers[] = {{"Force", Price("forceMoneyCalculator", config->ForceMoneyCalculator()), 0},
                    {"Drag", Price("dragMoneyCalculator", config->DragMoneyCalculator()), 1},
                    {"Oil", Price("oilMoneyCalculator", config->OilMoneyCalculator()), 2}};
  const Offer* best = nullptr;
  int money = Money();
  for (const Offer& o : offers)
    if (o.price <= money && (!best || o.price < best->price)) best = &o;
  if (!best) return false;
  switch (best->which) {
    case 0: menu->OnAddForceButtonClick(true); break;
    case 1: menu->OnDragButtonClick(true); break;
    default: menu->OnAddOilButtonClick(true); break;
  }
  if (Money() == money) return false;  // the button refused: stop for this break
  m_Current.bought.emplace_back(best->name);
  return true;
}

void AutoplayBot::OnReady() {
  engine::World* w = engine::World::Current();
  auto* ready = GameEntry::Procedure()->GetProcedure<ProcedureReady>();
  if (!w || !ready) return;
  float dt = w->GetTime().deltaTime;
  m_InRun = false;
  if (!ready->CanStart() || m_Pressed) {
    m_ReadyWait = 0.0f;
    m_BuyWait = 0.0f;
    return;
  }
  if (m_Options.buyUpgrades && GameEntry::DataNode() && GameEntry::DataNode()->GetBool(Keys::CanShowBuy, false) &&
      m_BoughtThisBreak < 12) {
    m_BuyWait += dt;
    if (m_BuyWait < 0.4f) return;
    m_BuyWait = 0.0f;
    if (BuyCheapestUpgrade()) {
      ++m_BoughtThisBreak;
      return;
    }
    m_BoughtThisBreak = 12;  // nothing more to buy this break
  }
  m_ReadyWait += dt;
  float angle = 0.0f;
  if (engine::GameObject* arrow = w->Find("ArrowObj")) {
    angle = -arrow->GetTransform().LocalEulerAngles().z;
    while (angle <= -180.0f) angle += 360.0f;
    while (angle > 180.0f) angle -= 360.0f;
  }
  if (std::fabs(angle) > m_Options.aimTolerance && m_ReadyWait < m_Options.aimPatience) return;
  std::vector<std::string> bought = std::move(m_Current.bought);
  m_Current = RunRecord{};
  m_Current.bought = std::move(bought);
  m_Current.run = static_cast<int>(m_Runs.size()) + 1;
  m_Current.moneyBefore = Money();
  m_RunStart = w->GetTime().time;
  m_Pressed = true;
  m_PropsCollected = false;
  ready->StartGame(0);
}

void AutoplayBot::CollectProps() {
  m_Props.clear();
  if (engine::World* w = engine::World::Current()) m_Props = w->FindObjectsOfType<Prop>(true);
  m_PropsCollected = true;
}

float AutoplayBot::ChooseTargetX(GameBase& game) {
  Car* car = game.MyCar();
  Vector3 p = car->GetTransform().Position();
  Vector3 v = car->CachedRigidbody() ? car->CachedRigidbody()->Velocity() : Vector3(0.0f);
  bool invincible = game.InvincibleTime() > 0.0f;
  int skill = car->CarData() && car->CarData()->DRCar() ? car->CarData()->DRCar()->Skill() : 0;
  float lookahead = std::clamp(v.z * 2.0f, 40.0f, 220.0f);
  float target = 0.0f;  // the middle of the road
  float bestScore = 0.0f;
  for (Prop* prop : m_Props) {
    if (!prop || prop->IsDestroyed() || !prop->GetPropData()) continue;
    Vector3 q = prop->GetTransform().Position();
    float dz = q.z - p.z;
    if (dz < 4.0f || dz > lookahead || q.y < -100.0f) continue;
    float appeal = Appeal(prop->GetPropData()->TypeId(), invincible, skill);
    float dx = q.x - p.x;
    // Reachable: the car can move sideways about a third as fast as it goes forward.
    if (appeal <= 0.0f || std::fabs(dx) > dz * 0.35f + 2.0f) continue;
    float score = appeal / (1.0f + dz * 0.02f + std::fabs(dx) * 0.05f);
    if (score > bestScore) {
      bestScore = score;
      target = q.x;
    }
  }
  for (Prop* prop : m_Props) {
    if (!prop || prop->IsDestroyed() || !prop->GetPropData()) continue;
    if (!Avoid(prop->GetPropData()->TypeId(), invincible, skill)) continue;
    Vector3 q = prop->GetTransform().Position();
    float dz = q.z - p.z;
    if (dz < 0.0f || dz > std::max(30.0f, v.z * 0.8f) || std::fabs(q.x - target) > 3.5f) continue;
    target = q.x + (target >= q.x ? 4.5f : -4.5f);
  }
  return target;
}

void AutoplayBot::Steer(float dir) {
  dir = std::round(dir * 20.0f) / 20.0f;
  if (dir == m_LastDir) return;
  m_LastDir = dir;
  GameEntry::Event()->Fire(nullptr, std::make_shared<UserUpSpeedEventArgs>(dir));
}

void AutoplayBot::OnRun(GameBase& game) {
  engine::World* w = engine::World::Current();
  if (!w) return;
  if (!m_InRun) {
    m_InRun = true;
    m_Pressed = false;
    m_BoughtThisBreak = 0;
    m_PropsCollected = false;
    m_LastDir = 0.0f;
  }
  Car* car = game.MyCar();
  if (!car) return;
  if (game.GameOver()) {
    if (m_Current.run > 0) {
      m_Current.moneyAfter = Money();
      m_Current.diamondsAfter = GameEntry::Setting() ? GameEntry::Setting()->GetInt(Keys::GameDiamond, 0) : 0;
      m_Current.seconds = static_cast<float>(w->GetTime().time - m_RunStart);
      m_Runs.push_back(m_Current);
      if (m_Options.report) {
        std::string bought;
        for (const std::string& b : m_Current.bought) bought += (bought.empty() ? "" : ", ") + b;
        std::printf("autoplay run %d: %d m in %.1f s, money %d -> %d%s%s%s\n", m_Current.run, m_Current.distance,
                    static_cast<double>(m_Current.seconds), m_Current.moneyBefore, m_Current.moneyAfter,
                    m_Current.perfect ? ", perfect start" : "", bought.empty() ? "" : ", bought before it: ",
                    bought.c_str());
        std::fflush(stdout);
      }
      m_Current = RunRecord{};
    }
    return;
  }
  if (m_Current.run == 0) return;
  m_Current.perfect = game.IsPerfect();
  m_Current.distance = std::max(0, static_cast<int>(car->GetTransform().Position().z));
  if (game.DialogShowed()) {
    Steer(0.0f);
    return;
  }
  if (!m_PropsCollected || w->GetTime().frameCount % 120 == 0) CollectProps();
  Vector3 v = car->CachedRigidbody() ? car->CachedRigidbody()->Velocity() : Vector3(0.0f);
  if (car->IsAir()) {
    Steer(0.0f);
    return;
  }
  Steer(SteerTowards(car->GetTransform().Position().x, v.x, ChooseTargetX(game)));
}

}  // namespace Quellar
