#include "game/run/autoplay_bot.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/event_system.h"
#include "engine/vehicle/vehicle_controller.h"
#include "framework/datanode/data_node_component.h"
#include "framework/datatable/data_table_component.h"
#include "framework/event/event_component.h"
#include "framework/procedure/procedure_component.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_component.h"
#include "framework/ui/ui_form.h"
#include "game/data/asset_utility.h"
#include "game/data/data_rows.h"
#include "game/data/data_table_extension.h"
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
#include "game/ui/ugui_form.h"
#include "game/ui/ui_extension.h"

namespace Quellar {

using engine::Vector2;
using engine::Vector3;
using Keys = Constant::Setting;

namespace {

const AutoplayBot::Profile kProfiles[] = {
    // Taps anywhere in the swing, looks at the car late, swings the finger too far, rarely aims
    // for a coin, reads every dialog and buys whatever card it can pay for.
    {"new", -1.0f, 0.0f, 0.3f, 2.5f, 0.55f, 0.45f, 2.6f, 0.35f, 0.35f, 1.0f, 3.0f, false},
    // Waits for the indicator to come near the middle, steers a little late and a little wide.
    {"practised", 14.0f, 3.0f, 0.3f, 1.2f, 0.22f, 0.15f, 1.4f, 0.15f, 0.75f, 0.7f, 1.5f, true},
    // Near-perfect: a start within a few degrees, steering every frame on what it sees now.
    {"perfect", 6.0f, 4.0f, 0.2f, 0.6f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.6f, 1.0f, true},
};

// Upgrade cards on the ready screen: the card a finger taps and the price written on it.
struct Card {
  const char* name;
  const char* card;
  const char* price;
  const char* levelKey;
};
const Card kCards[] = {{"Force", "StrengthCard", "StrNeedGold", Keys::ForceLevel},
                       {"Drag", "SpeedCard", "SpeNeedGold", Keys::DragLevel},
                       {"Oil", "BounceCard", "BouNeedGold", Keys::OilLevel},
                       {"OffLine", "TimeCard", "TimNeedGold", Keys::OffLineLevel}};

// Dialogs that wait for a tap, and the button that confirms each.
struct DialogButton {
  UIFormId form;
  const char* button;
};
const DialogButton kDialogs[] = {{UIFormId::GetMoneyDialogFrom, "Collect"},
                                 {UIFormId::DayLoginDialogFrom, "Confirm"},
                                 {UIFormId::UnlockCarDialogFrom, "Confirm"},
                                 {UIFormId::BuyForm, "Back"},
                                 {static_cast<UIFormId>(106), "UpButton"}};  // the guide to the first upgrade

int SettingInt(const char* key, int fallback = 0) {
  return GameEntry::Setting() ? GameEntry::Setting()->GetInt(key, fallback) : fallback;
}

// The wallet as the save holds it: the ledger's reference, not what the bot decides on.
int Money() { return SettingInt(Keys::GameMoney); }

int CarsOwned() {
  int owned = 0;
  const auto* tables = GameEntry::DataTable();
  const auto* cars = tables ? tables->GetDataTable<DRCar>() : nullptr;
  if (!cars) return 1;
  for (const DRCar* row : cars->GetAllDataRows())
    if (row->Id() == Keys::UserCarIdDefault || SettingInt(Keys::CarId(row->Id()).c_str()) == 1) ++owned;
  return owned;
}

engine::GameObject* FindBelow(engine::GameObject* g, const std::string& name) {
  if (!g) return nullptr;
  if (g->Name() == name) return g;
  for (engine::GameObject* c : g->Children())
    if (engine::GameObject* found = FindBelow(c, name)) return found;
  return nullptr;
}

// A widget of a form by name: its widget table first, then its tree.
engine::GameObject* Widget(UGuiForm* form, const std::string& name) {
  if (!form) return nullptr;
  if (engine::GameObject* g = form->gameObjects().Find(name)) return g;
  return FindBelow(form->GetGameObject(), name);
}

// A widget that is shown, with its screen rectangle.
bool ShownRect(engine::GameObject* g, engine::Rect& out) {
  if (!g || !g->ActiveInHierarchy()) return false;
  auto* rt = g->GetComponent<engine::RectTransform>();
  if (!rt) return false;
  out = rt->ScreenRect();
  return out.width > 0.0f && out.height > 0.0f;
}

// Whether a tap at the point lands on `target` (nothing drawn over it).
bool TapReaches(engine::GameObject* target, engine::Vector2 point) {
  engine::World* w = engine::World::Current();
  auto* events = w ? engine::EventSystem::Of(*w) : nullptr;
  if (!events) return false;
  for (engine::GameObject* g = events->RaycastObject(*w, point); g; g = g->Parent())
    if (g == target) return true;
  return false;
}

// A number written on screen ("1234"); -1 when the text shows none.
long long ReadNumber(engine::GameObject* g) {
  if (!g || !g->ActiveInHierarchy()) return -1;
  auto* text = g->GetComponent<engine::Text>();
  if (!text) return -1;
  long long v = -1;
  for (char c : text->GetText()) {
    if (!std::isdigit(static_cast<unsigned char>(c))) continue;
    v = (v < 0 ? 0 : v) * 10 + (c - '0');
    if (v > LLONG_MAX / 20) return LLONG_MAX / 20;
  }
  return v;
}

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

// The physics material of the road's surface in the ground scenes.
constexpr const char* kRoadMaterial = "Road";

bool Avoid(int type, bool invincible) { return (type == 100 || type == 101) && !invincible; }

}  // namespace

const AutoplayBot::Profile* AutoplayBot::FindProfile(const std::string& name) {
  for (const Profile& p : kProfiles)
    if (p.name == name) return &p;
  return nullptr;
}

std::string AutoplayBot::ProfileNames() {
  std::string out;
  for (const Profile& p : kProfiles) out += (out.empty() ? "" : ", ") + p.name;
  return out;
}

AutoplayBot::AutoplayBot() : AutoplayBot(Options{}) {}

AutoplayBot::AutoplayBot(Options options)
    : m_Options(std::move(options)), m_Random(m_Options.seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
  m_Seeded = m_Options.seed != 0;
}

std::shared_ptr<AutoplayBot> AutoplayBot::Install(GameApp& app) { return Install(app, Options{}); }

std::shared_ptr<AutoplayBot> AutoplayBot::Install(GameApp& app, Options options) {
  auto bot = std::make_shared<AutoplayBot>(std::move(options));
  app.SetBeforeFrame([bot](GameApp& a) { bot->Step(a); });
  return bot;
}

namespace {
// The tarmac spans x in [-11, 11]; the car's centre aims inside this band, clear of the kerbs.
constexpr float kRoadKeep = 8.0f;
// Sideways speed (m/s) a decision asks for per metre off the target, and at most.
constexpr float kLateralGain = 1.2f;
constexpr float kLateralWant = 9.0f;
// Sideways speed the steering may give at most, oversteer and slips included.
constexpr float kLateralMost = 7.0f;
constexpr float kDegrees = 57.29578f;
}  // namespace

float AutoplayBot::SteerTowards(float carX, float lateralSpeed, float targetX, float forwardSpeed,
                                float headingLimit) {
  if (forwardSpeed < 5.0f || headingLimit <= 0.0f) {
    float dir = (targetX - carX) * 0.12f - lateralSpeed * 0.08f;
    return std::clamp(dir, -1.0f, 1.0f);
  }
  // The steering sets the heading, and the heading the sideways speed, which grows with the forward
  // speed: aim for a sideways speed, then the heading that gives it at this speed, with a little
  // of the sideways speed the car has and should not have (its heading lags behind the steering).
  const float target = std::clamp(targetX, -kRoadKeep, kRoadKeep);
  const float want = std::clamp((target - carX) * kLateralGain, -kLateralWant, kLateralWant);
  const float heading = std::asin(std::clamp((want + (want - lateralSpeed) * 0.3f) / forwardSpeed, -1.0f, 1.0f));
  return std::clamp(heading * kDegrees / headingLimit, -1.0f, 1.0f);
}

float AutoplayBot::SteerLimit(float forwardSpeed, float headingLimit) {
  if (forwardSpeed < 5.0f || headingLimit <= 0.0f) return 1.0f;
  const float most = std::asin(std::min(1.0f, kLateralMost / forwardSpeed)) * kDegrees / headingLimit;
  return std::min(1.0f, most);
}

std::string AutoplayBot::Summary() const {
  int best = 0;
  long long total = 0;
  for (const RunRecord& r : m_Runs) {
    best = std::max(best, r.distance);
    total += r.coins + r.reward + r.other;
  }
  std::ostringstream os;
  os << "Autoplay (" << m_Options.profile.name << "): " << m_Runs.size() << " runs, best " << best << " m, earned "
     << total << ", money " << Money();
  return os.str();
}

std::string AutoplayBot::ToJson(const RunRecord& r) {
  std::ostringstream os;
  os << "{\"run\":" << r.run << ",\"distance\":" << r.distance << ",\"moneyBefore\":" << r.moneyBefore
     << ",\"moneyAfter\":" << r.moneyAfter << ",\"coins\":" << r.coins << ",\"reward\":" << r.reward
     << ",\"other\":" << r.other << ",\"spent\":" << r.spent << ",\"purchases\":" << r.bought.size()
     << ",\"force\":" << r.force << ",\"drag\":" << r.drag << ",\"oil\":" << r.oil << ",\"offline\":" << r.offline
     << ",\"cars\":" << r.cars << ",\"level\":" << r.level << ",\"diamonds\":" << r.diamondsAfter
     << ",\"perfect\":" << (r.perfect ? "true" : "false") << ",\"seconds\":" << r.seconds
     << ",\"driveFrames\":" << r.driveFrames << ",\"roadFrames\":" << r.roadFrames
     << ",\"lowFrames\":" << r.lowFrames << ",\"tiltFrames\":" << r.tiltFrames
     << ",\"endTilted\":" << (r.endTilted ? "true" : "false") << "}";
  return os.str();
}

void AutoplayBot::Step(GameApp& app) {
  if (Finished()) return;
  auto* procedures = GameEntry::Procedure();
  if (!procedures || !GameEntry::Event() || !GameEntry::Setting()) return;
  if (!m_Seeded) {
    m_Random.Seed(static_cast<uint64_t>(app.World().GetRandom().Range(1, INT_MAX)));
    m_Seeded = true;
  }
  TrackMoney();
  ProcedureMain* main = ProcedureMain::Current();
  GameBase* running = main ? main->CurrentGame() : nullptr;
  UGuiForm* reward = Form(static_cast<int>(UIFormId::GetMoneyDialogFrom));
  bool rewardShown = reward && reward->GetGameObject()->ActiveInHierarchy();
  // The one place a run ends for the bot: game over, or the reward up.
  if (running && (running->GameOver() || rewardShown) && m_Phase == Phase::Running) {
    Release();
    m_Phase = Phase::After;  // what is paid from now on is the run's reward
  }
  if (running && !running->GameOver() && m_Phase != Phase::Break && running->MyCar()) {
    // The distance the run's screen counts: where the car is, up to the end of the run (where it
    // stopped, not the furthest it got before rolling back).
    m_Current.perfect = running->IsPerfect();
    m_Current.distance = static_cast<int>(running->MyCar()->GetTransform().Position().z);
  }
  if (TapDialogs()) return;
  if (main) {
    if (GameBase* game = main->CurrentGame()) OnRun(*game);
    return;
  }
  if (procedures->IsCurrent<ProcedureReady>()) OnReady();
}

void AutoplayBot::TrackMoney() {
  // Nothing saved changed since the last look: no money moved and nothing was bought.
  const framework::SettingComponent* settings = GameEntry::Setting();
  const uint64_t revision = settings ? settings->Revision() : 0;  // none: the fallbacks, which never change
  if (m_LedgerStarted && revision == m_LedgerRevision) return;
  m_LedgerRevision = revision;
  int money = Money();
  int levels[4];
  for (int i = 0; i < 4; ++i) levels[i] = SettingInt(kCards[i].levelKey);
  if (!m_LedgerStarted) {
    m_LedgerStarted = true;
    m_Ledger.start = money;
    m_LastMoney = money;
    std::copy(levels, levels + 4, m_LastLevels);
    return;
  }
  RunRecord& into = m_Phase == Phase::Break ? m_Break : m_Current;
  for (int i = 0; i < 4; ++i)
    for (int l = m_LastLevels[i]; l < levels[i]; ++l) into.bought.emplace_back(kCards[i].name);
  std::copy(levels, levels + 4, m_LastLevels);
  int delta = money - m_LastMoney;
  m_LastMoney = money;
  if (delta == 0) return;
  if (delta < 0) {
    into.spent -= delta;
    m_Ledger.spent -= delta;
    return;
  }
  m_Ledger.income += delta;
  switch (m_Phase) {
    case Phase::Running: m_Current.coins += delta; break;
    case Phase::After: m_Current.reward += delta; break;
    case Phase::Break: m_Break.other += delta; break;
  }
}

bool AutoplayBot::TapDialogs() {
  auto* ui = GameEntry::UI();
  engine::World* w = engine::World::Current();
  if (!ui || !w) return false;
  float dt = w->GetTime().deltaTime;
  for (const DialogButton& d : kDialogs) {
    UGuiForm* form = Form(static_cast<int>(d.form));
    if (!form || !form->GetGameObject()->ActiveInHierarchy()) continue;
    engine::Rect rect;
    engine::GameObject* button = Widget(form, d.button);
    if (!ShownRect(button, rect) || !TapReaches(button, rect.Center())) continue;
    if (form->SerialId() != m_DialogSerial) {
      m_DialogSerial = form->SerialId();
      m_DialogWait = 0.0f;
      m_DialogRead = Draw(m_Options.profile.readMin, m_Options.profile.readMax);
      m_DialogTapped = false;
    }
    Release();
    if (m_DialogTapped) return true;  // one tap per opening; it closes on its own
    m_DialogWait += dt;
    if (m_DialogWait < m_DialogRead || engine::Input::PendingScriptFrames() > 0) return true;
    engine::Input::InjectTap(rect.Center());
    m_DialogTapped = true;
    return true;
  }
  return false;
}

bool AutoplayBot::TapUpgrade() {
  auto* menu = dynamic_cast<MenuForm*>(Form(static_cast<int>(UIFormId::MenuForm)));
  if (!menu) return false;
  long long money = ReadNumber(Widget(menu, "Money"));
  if (money < 0) return false;
  struct Offer {
    engine::Rect rect;
    long long price;
  };
  std::vector<Offer> offers;
  int cards = m_Options.profile.cheapestFirst ? 3 : 4;  // a practised player leaves offline time alone
  for (int i = 0; i < cards; ++i) {
    long long price = ReadNumber(Widget(menu, kCards[i].price));
    engine::GameObject* card = Widget(menu, kCards[i].card);
    engine::Rect rect;
    if (price < 0 || price > money || !ShownRect(card, rect) || !TapReaches(card, rect.Center())) continue;
    // A greyed card sells nothing (its last level, say), whatever its price reads.
    engine::Toggle* toggle = nullptr;
    for (engine::GameObject* g = Widget(menu, kCards[i].price); g && !toggle; g = g->Parent())
      toggle = g->GetComponent<engine::Toggle>();
    if (toggle && !toggle->Interactable()) continue;
    offers.push_back({rect, price});
  }
  if (offers.empty()) return false;
  const Offer* pick = &offers[static_cast<size_t>(m_Random.Range(0, static_cast<int>(offers.size())))];
  if (m_Options.profile.cheapestFirst)
    pick = &*std::min_element(offers.begin(), offers.end(),
                              [](const Offer& a, const Offer& b) { return a.price < b.price; });
  engine::Input::InjectTap(pick->rect.Center());
  return true;
}

void AutoplayBot::OnReady() {
  engine::World* w = engine::World::Current();
  auto* ready = GameEntry::Procedure()->GetProcedure<ProcedureReady>();
  if (!w || !ready) return;
  float dt = w->GetTime().deltaTime;
  Release();
  if (m_Phase == Phase::Running) {
    if (m_SawRun) {
      m_Phase = Phase::After;  // back from the run
    } else {
      // The start tap has not landed yet; a thumb that missed taps again.
      m_TapWait += dt;
      if (m_TapWait > 1.5f && ready->CanStart() && engine::Input::PendingScriptFrames() == 0) {
        m_TapWait = 0.0f;
        engine::Input::InjectTap(m_TapPoint);
      }
      return;
    }
  }
  if (!ready->CanStart()) return;
  if (m_Phase == Phase::After) {
    CloseRun();
    if (Finished()) return;
  }
  if (engine::Input::PendingScriptFrames() > 0) return;  // the last tap is still under way
  if (m_Settle < 0.0f) {
    m_Settle = Draw(m_Options.profile.settleMin, m_Options.profile.settleMax);
    m_ReadyWait = 0.0f;
    m_BuyWait = 0.0f;
    m_BuyDone = false;
  }
  if (m_Options.buyUpgrades && !m_BuyDone && GameEntry::DataNode() &&
      GameEntry::DataNode()->GetBool(Keys::CanShowBuy, false)) {
    m_BuyWait += dt;
    if (m_BuyWait < 0.5f) return;  // the money text rolls after each purchase
    m_BuyWait = 0.0f;
    if (TapUpgrade()) return;
    m_BuyDone = true;
  }
  if (!m_Options.startRuns) return;
  m_ReadyWait += dt;
  if (m_ReadyWait < m_Settle) return;
  const Profile& p = m_Options.profile;
  if (p.aimTolerance >= 0.0f) {
    float angle = 0.0f;
    if (engine::GameObject* arrow = w->Find("ArrowObj")) {
      angle = -arrow->GetTransform().LocalEulerAngles().z;
      while (angle <= -180.0f) angle += 360.0f;
      while (angle > 180.0f) angle -= 360.0f;
    }
    if (std::fabs(angle) > p.aimTolerance && m_ReadyWait - m_Settle < p.aimPatience) return;
  }
  auto* menu = dynamic_cast<MenuForm*>(Form(static_cast<int>(UIFormId::MenuForm)));
  engine::Rect area;
  if (!menu || !ShownRect(Widget(menu, "RectButton"), area)) return;
  StartRun(*w, area);
}

void AutoplayBot::StartRun(engine::World& w, const engine::Rect& area) {
  m_Current = RunRecord{};
  m_Current.run = static_cast<int>(m_Runs.size()) + 1;
  m_Current.moneyBefore = Money();
  m_Current.force = SettingInt(Keys::ForceLevel);
  m_Current.drag = SettingInt(Keys::DragLevel);
  m_Current.oil = SettingInt(Keys::OilLevel);
  m_Current.offline = SettingInt(Keys::OffLineLevel);
  m_Current.bought = std::move(m_Break.bought);
  m_Current.spent = m_Break.spent;
  m_Current.other = m_Break.other;
  m_Break = RunRecord{};
  m_RunStart = w.GetTime().time;
  m_Phase = Phase::Running;
  m_SawRun = false;
  m_TapWait = 0.0f;
  m_PropsCollected = false;
  m_Settle = -1.0f;
  m_Seen.clear();
  m_SinceDecision = 1e9f;
  m_Target = 0.0f;
  // A point of the start area as a thumb would find it, not always the same pixel.
  Vector2 c = area.Center();
  c.x += Draw(-0.15f, 0.15f) * area.width;
  c.y += Draw(-0.1f, 0.1f) * area.height;
  m_TapPoint = c;
  engine::Input::InjectTap(c);
}

void AutoplayBot::CloseRun() {
  engine::World* w = engine::World::Current();
  m_Current.moneyAfter = Money();
  m_Current.diamondsAfter = SettingInt(Keys::GameDiamond);
  m_Current.level = SettingInt(Keys::GameLevel, Keys::GameLevelDefault);
  m_Current.cars = CarsOwned();
  m_Current.seconds = w ? static_cast<float>(w->GetTime().time - m_RunStart) : 0.0f;
  m_Runs.push_back(m_Current);
  m_Phase = Phase::Break;
  if (m_Options.report) {
    std::string bought;
    for (const std::string& b : m_Current.bought) bought += (bought.empty() ? "" : ", ") + b;
    std::printf("autoplay run %d: %d m in %.1f s, money %d -> %d (coins %d, reward %d, other %d)%s%s%s\n",
                m_Current.run, m_Current.distance, static_cast<double>(m_Current.seconds), m_Current.moneyBefore,
                m_Current.moneyAfter, m_Current.coins, m_Current.reward, m_Current.other,
                m_Current.perfect ? ", perfect start" : "", bought.empty() ? "" : ", bought before it: ",
                bought.c_str());
    std::fflush(stdout);
  }
  if (!m_Options.runLog.empty()) {
    std::ofstream out(m_Options.runLog, std::ios::app);
    out << ToJson(m_Current) << '\n';
    if (!out) engine::Log::Error("The run log '{0}' could not be written.", m_Options.runLog);
  }
}

void AutoplayBot::CollectProps() {
  m_Props.clear();
  if (engine::World* w = engine::World::Current()) m_Props = w->FindObjectsOfType<Prop>(true);
  m_PropsCollected = true;
}

float AutoplayBot::ChooseTargetX(GameBase& game, float carX) {
  Car* car = game.MyCar();
  Vector3 p = car->GetTransform().Position();
  p.x = carX;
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
    if (!Avoid(prop->GetPropData()->TypeId(), invincible)) continue;
    Vector3 q = prop->GetTransform().Position();
    float dz = q.z - p.z;
    if (dz < 0.0f || dz > std::max(30.0f, v.z * 0.8f) || std::fabs(q.x - target) > 3.5f) continue;
    target = q.x + (target >= q.x ? 4.5f : -4.5f);
  }
  return target;
}

UGuiForm* AutoplayBot::Form(int uiFormId) {
  framework::UIComponent* ui = GameEntry::UI();
  if (!ui) return nullptr;
  auto it = m_FormAssets.find(uiFormId);
  if (it == m_FormAssets.end()) {
    const DRUIForm* row = DataTableExtension::FindRow<DRUIForm>(uiFormId);
    if (!row) return nullptr;  // not loaded yet: asked again next time
    it = m_FormAssets.emplace(uiFormId, AssetUtility::GetUIFormAsset(row->AssetName())).first;
  }
  framework::UIForm* form = ui->GetUIForm(it->second);
  return form ? dynamic_cast<UGuiForm*>(form->Logic()) : nullptr;
}

void AutoplayBot::Hold(Vector2 point) {
  if (m_Holding) return;
  m_Holding = true;
  m_HoldPoint = point;
  m_LastDir = 0.0f;
  engine::Input::InjectPress(point);
}

void AutoplayBot::Release() {
  if (!m_Holding) return;
  m_Holding = false;
  m_LastDir = 0.0f;
  engine::Input::InjectRelease(m_HoldPoint);
}

void AutoplayBot::Steer(float dir) {
  auto* menu = dynamic_cast<MenuForm*>(Form(static_cast<int>(UIFormId::MenuForm)));
  engine::Rect area;
  if (!menu || !ShownRect(Widget(menu, "RectButton"), area)) return;
  if (!m_Holding) {
    // The finger goes down low in the middle of the drag area; a slide of 200 canvas units is full lock.
    auto* rt = Widget(menu, "RectButton")->GetComponent<engine::RectTransform>();
    float canvasWidth = rt ? rt->Size().x : 0.0f;
    m_PixelsPerDir = canvasWidth > 0.0f ? 200.0f * area.width / canvasWidth : 200.0f;
    Hold({area.Center().x, area.y + area.height * 0.75f});
    return;
  }
  dir = std::round(std::clamp(dir, -1.0f, 1.0f) * 20.0f) / 20.0f;
  if (dir == m_LastDir || engine::Input::PendingScriptFrames() > 0) return;
  m_LastDir = dir;
  float x = std::clamp(m_HoldPoint.x + dir * m_PixelsPerDir, area.x + 1.0f, area.x + area.width - 1.0f);
  engine::Input::PointerMove(0, x, m_HoldPoint.y);
}

void AutoplayBot::CountRoad(GameBase& game, Car& car) {
  engine::VehicleController* vc = car.VehicleController();
  if (!game.AddedForce() || car.IsAir() || !vc) return;
  int grounded = 0, onRoad = 0;
  for (int i = 0; i < vc->WheelCount(); ++i) {
    const auto& s = vc->GetWheelState(i);
    if (!s.grounded) continue;
    ++grounded;
    if (s.groundMaterial == kRoadMaterial) ++onRoad;
  }
  if (grounded == 0) return;
  ++m_Current.driveFrames;
  if (onRoad * 2 >= grounded) ++m_Current.roadFrames;
}

void AutoplayBot::CountTilt(GameBase& game, Car& car) {
  if (!game.AddedForce()) return;
  const engine::Transform& t = car.GetTransform();
  bool tilted = car.GetGameObject()->ActiveInHierarchy() && t.Up().y < 0.3f;
  m_Current.endTilted = tilted;  // the last running frame is how the run ended
  if (t.Position().y >= 3.0f) return;
  ++m_Current.lowFrames;
  if (tilted) ++m_Current.tiltFrames;
}

void AutoplayBot::OnRun(GameBase& game) {
  engine::World* w = engine::World::Current();
  if (!w) return;
  Car* car = game.MyCar();
  if (!car || m_Phase == Phase::Break) return;
  m_SawRun = true;
  // Game over has already moved the bot on (Step), before it gets here.
  if (m_Phase != Phase::Running || game.GameOver()) return;
  if (game.DialogShowed()) {
    Release();
    return;
  }
  if (!m_PropsCollected || w->GetTime().frameCount % 120 == 0) CollectProps();
  Vector3 v = car->CachedRigidbody() ? car->CachedRigidbody()->Velocity() : Vector3(0.0f);
  double now = w->GetTime().time;
  m_Seen.push_back({now, car->GetTransform().Position().x, v.x});
  CountRoad(game, *car);
  CountTilt(game, *car);
  const Profile& p = m_Options.profile;
  while (m_Seen.size() > 1 && m_Seen[1].time <= now - p.reactionSeconds) m_Seen.pop_front();
  if (car->IsAir()) {
    Steer(0.0f);
    return;
  }
  m_SinceDecision += w->GetTime().deltaTime;
  if (m_SinceDecision >= p.decideEvery) {
    m_SinceDecision = 0.0f;
    const Seen& seen = m_Seen.front();  // what the player's eyes took in a reaction time ago
    // Where the car is by now, as a player carries its drift on in the mind.
    const float late = static_cast<float>(now - seen.time);
    const float x = seen.x + seen.vx * late;
    m_Target = m_Random.Value() <= p.attention ? ChooseTargetX(game, x) : m_Target * 0.5f;
    const engine::VehicleController* vc = car->VehicleController();
    const float heading = vc ? vc->GetSettings().headingLimit : 0.0f;
    float dir = SteerTowards(x, seen.vx, m_Target, v.z, heading) * p.steerGain;
    if (p.steerNoise > 0.0f) dir += Draw(-p.steerNoise, p.steerNoise);
    m_Decision = dir;
  }
  // However wide a player steers, nobody swings the car off the road at speed: the faster it goes
  // (a speed pad doubles it at once), the less steering it takes, between decisions too.
  const engine::VehicleController* vc = car->VehicleController();
  const float limit = SteerLimit(v.z, vc ? vc->GetSettings().headingLimit : 0.0f);
  Steer(std::clamp(m_Decision, -limit, limit));
}

}  // namespace Quellar
