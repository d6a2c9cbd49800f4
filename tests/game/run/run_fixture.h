#pragma once
// A run controller on the real car over a tiled road, with every service it reads, and a display
// that records what the run shows on the main form. The services are the game's own; those that
// would change what a test means are set up not to: the scene service asks for ground scenes but
// never loads one (the tests build their road by hand), the event service delivers only when the
// test drives it (props' physical contacts wait there instead of landing on top of the tests'
// direct calls), the data tables are empty (no level preloads, no sound or form row exists).
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "car_fixture.h"
#include "framework/base/base_component.h"
#include "framework/base/service_registry.h"
#include "framework/datatable/data_table_component.h"
#include "framework/entity/entity_component.h"
#include "framework/event/event_component.h"
#include "framework/scene/scene_component.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_component.h"
#include "framework/ui/ui_component.h"
#include "game/data/config_component.h"
#include "game/data/data_rows.h"
#include "game/native/scripted_native_service.h"
#include "game/native/sdk_component.h"
#include "game/run/game_base.h"
#include "game/run/run_services.h"
#include "game/run/run_hud.h"

namespace run_test {

/// Every display change of the run, as one line each ("PlayAnimator Lupai Lupai1").
class RecordingHud : public Quellar::RunHud {
 public:
  void ShowPerfect() override { Add("ShowPerfect"); }
  void ChangeNoun(float angle) override { noun = angle; }
  void UpdataNowDis(int dis) override { nowDis = dis; }
  void UpdataMixDis(int dis) override { Add("UpdataMixDis " + std::to_string(dis)); }
  void UpdateOil() override { Add("UpdateOil"); }
  void UpdataMoney(int money, int change, bool) override {
    Add("UpdataMoney " + std::to_string(money) + " " + std::to_string(change));
  }
  void PlayGoldAnimator(int gold) override { Add("PlayGoldAnimator " + std::to_string(gold)); }
  void PlayDiamondAnimator() override { Add("PlayDiamondAnimator"); }
  void UpdataText(const std::string& n, int v) override { Add("UpdataText " + n + " " + std::to_string(v)); }
  void PlayAnimator(const std::string& n, const std::string& s) override { Add("PlayAnimator " + n + " " + s); }
  void PlayParticleSystem(const std::string& n) override { Add("PlayParticleSystem " + n); }
  void UpdateFillAmount(const std::string& n, float v) override {
    if (n == "OilUi2") oilFill = v;
  }
  void UpdateColor(const std::string& n, const engine::Vector4& c) override {
    if (n == "OilUi2") oilColor = c;
  }
  void RewindTweenObj(const std::string& n) override { Add("RewindTweenObj " + n); }
  void ShowObject(const std::string& n) override { Add("ShowObject " + n); }
  void HideObject(const std::string& n) override { Add("HideObject " + n); }
  void PlayUISound(int id) override { Add("PlayUISound " + std::to_string(id)); }

  bool Has(const std::string& line) const {
    for (auto& l : lines)
      if (l == line) return true;
    return false;
  }
  void Add(std::string line) { lines.push_back(std::move(line)); }

  std::vector<std::string> lines;
  float noun = 0.0f;
  int nowDis = -1;
  float oilFill = -1.0f;
  engine::Vector4 oilColor{-1.0f};
};

class RunFixture : public CarFixture {
 protected:
  RunFixture() {
    framework::ServiceRegistry::Instance().Clear();
    services = world.CreateObject("Services");
    Quellar::SDKComponent::SetDefaultBridge(native);
    Quellar::RunServices::ForEach(svc, [&]<typename T>(T*& service, const char*, auto, auto) {
      service = services->AddComponent<T>();
    });
    svc.config->LoadFromFile("Assets/GameMain/Configs/Config.json");
    svc.scene->SetEnabled(false);  // loads are queued, never run
    svc.event->SetEnabled(false);  // delivered by DeliverEvents only
    PublishServices();
    game.Ground().EnsureSize(svc.config->LoopMapSize());
    Quellar::GameBaseTestAccess::SetHud(game, &hud);
  }
  ~RunFixture() override {
    game.Shutdown();
    framework::ServiceRegistry::Instance().Clear();
    Quellar::GameEntry::ResetForNewWorld();
    Quellar::SDKComponent::SetDefaultBridge(nullptr);
  }

  /// A Car row with this skill (the rest as the first car).
  static std::shared_ptr<Quellar::DRCar> Row(int skill, const std::string& flyman = "FlyFlip") {
    auto row = std::make_shared<Quellar::DRCar>();
    std::string line = std::string("\t10001\tFalse\t0\tPebble\tRookie\t1\t1\t1\t\t1\t") + std::to_string(skill) + "\t" +
                       flyman + "\tA car.";
    row->ParseDataRow(line, nullptr);
    return row;
  }
  /// The car with a row of this skill, standing on the road at `position`.
  Quellar::Car* CarWithSkill(int skill, Vector3 position) {
    Quellar::Car* c = MakeCar(position);
    c->OnShow(std::any(std::make_shared<Quellar::CarData>(-1, 10001, Row(skill))));
    c->GetTransform().SetPosition(position);
    return c;
  }
  /// Sets the run up (not the first run unless told) and waits for the release after 1 s.
  void Start(Quellar::Car* c, float angle = 30.0f, bool firstRun = false) {
    svc.setting->SetInt("Guide_1", firstRun ? 0 : 1);
    svc.setting->SetInt("Guide_2", 1);
    game.Initialize(angle, c);
    for (int i = 0; i < 70 && game.DialogShowed(); ++i) world.Step(1.0 / 60.0);
  }
  /// Hands GameEntry every service of svc (a test may have taken one away).
  void PublishServices() {
    Quellar::RunServices::ForEach(svc, [](auto* service, const char*, auto, auto set) { set(service); });
  }
  /// Frames of the run controller and the world together, as the main procedure drives them.
  void RunFrames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) {
      game.Update(dt, dt);
      world.Step(dt);
    }
  }
  int Money() const { return svc.setting->GetInt("GameMoney", 0); }
  /// Hands the events queued so far to their handlers, as the game's event service does each frame.
  void DeliverEvents() { svc.event->Update(); }

  engine::GameObject* services = nullptr;
  /// The run's services, each a component of `services`.
  Quellar::RunServices svc;
  /// Analytics and bonuses the run reports, as the native side receives them.
  std::shared_ptr<Quellar::ScriptedNativeService> native = std::make_shared<Quellar::ScriptedNativeService>();
  RecordingHud hud;
  Quellar::SurvivalGame game;
};

}  // namespace run_test
