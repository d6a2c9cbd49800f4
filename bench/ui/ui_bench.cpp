// Cost of the UI machinery per frame: collecting the draw list, routing a tap, stepping tweens and animators.
//   bench_ui --benchmark_min_time=0.2s
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_collector.h"
#include "engine/ui/ui_module.h"

using namespace engine;

namespace {
/// `forms` stretched panels of 50 widgets each (images, texts and buttons three levels deep).
std::unique_ptr<World> MakeUI(int forms) {
  // InstallUIModule runs before anything is built, and the raw pointers from CreateObject are
  // never deleted here. Callers must keep the returned world alive while they use anything taken
  // from it, as BM_TapRouting does with its EventSystem.
  auto world = std::make_unique<World>(std::make_unique<TestClock>());
  InstallUIModule(*world);
  GameObject* root = world->CreateObject("UI");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  root->AddComponent<GraphicRaycaster>();
  for (int f = 0; f < forms; ++f) {
    GameObject* form = world->CreateObject("Form" + std::to_string(f), root);
    form->AddComponent<RectTransform>()->StretchToParent();
    auto* c = form->AddComponent<Canvas>();
    // Each form sorts on its own, 100 apart: form 0 at order 0, form 1 at 100, form 9 at 900.
    c->SetOverrideSorting(true);
    c->SetSortingOrder(f * 100);
    for (int p = 0; p < 10; ++p) {
      GameObject* panel = world->CreateObject("Panel", form);
      auto* rt = panel->AddComponent<RectTransform>();
      // Panels step down a diagonal from (-100, -250) to (80, 200). They are 80 high but only 50
      // apart, so neighbours overlap by 30 units.
      rt->SetAnchoredPosition({static_cast<float>(p * 20 - 100), static_cast<float>(p * 50 - 250)});
      rt->SetSizeDelta({300, 80});
      panel->AddComponent<Image>();
      for (int w = 0; w < 4; ++w) {
        GameObject* g = world->CreateObject("W", panel);
        auto* r = g->AddComponent<RectTransform>();
        // Offsets run -90, -30, 30, 90. With a width of 50 that leaves gaps of 10, and the row
        // spans -115 to 115, inside the panel's 300.
        r->SetAnchoredPosition({static_cast<float>(w * 60 - 90), 0});
        r->SetSizeDelta({50, 50});
        if (w == 0) g->AddComponent<Text>()->SetText("<b>1234</b> m");
        else g->AddComponent<Image>();
        // The last widget already has its Image when it becomes a button, which makes ten buttons
        // per form.
        if (w == 3) g->AddComponent<Button>();
      }
    }
  }
  return world;
}

void BM_CollectUI(benchmark::State& state) {
  auto world = MakeUI(static_cast<int>(state.range(0)));
  size_t n = 0;
  for (auto _ : state) {
    // The vector is built and destroyed inside the loop, so its allocation and release are part of
    // the measured time.
    auto elements = CollectUI(*world);
    n = elements.size();
    benchmark::DoNotOptimize(elements.data());
  }
  state.counters["graphics"] = static_cast<double>(n);
}
// Each panel carries five graphics (its own image, one text, three images), so 2 forms hold 100
// and 10 forms hold 500.
BENCHMARK(BM_CollectUI)->Arg(2)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_TapRouting(benchmark::State& state) {
  auto world = MakeUI(static_cast<int>(state.range(0)));
  EventSystem* es = EventSystem::Of(*world);
  for (auto _ : state) {
    // Down and up share pointer 0 and one position, so each iteration is a complete tap and leaves
    // no press held for the next.
    es->PointerDown(*world, 0, {360, 640});
    es->PointerUp(*world, 0, {360, 640});
  }
}
BENCHMARK(BM_TapRouting)->Arg(2)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_TweenStep(benchmark::State& state) {
  World world(std::make_unique<TestClock>());
  InstallUIModule(world);
  auto* sys = TweenSystem::Of(world);
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* g = world.CreateObject("T");
    // Endless loops keep the load constant: a single one-second pass would be over after 60 steps,
    // and later iterations would time finished tweens.
    Tweens::DOLocalMove(g->GetTransform(), {10, 0, 0}, 1.0f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutQuad);
  }
  // Stepping the system directly, not the world, keeps the other systems out of the figure.
  for (auto _ : state) sys->Step(1.0f / 60.0f, 1.0f / 60.0f);
}
BENCHMARK(BM_TweenStep)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_AnimatorStep(benchmark::State& state) {
  World world(std::make_unique<TestClock>());
  InstallUIModule(world);
  // One clip is parsed before timing and handed to every animator. It loops, so iterations past
  // its one-second length still have tracks to evaluate.
  auto clip = AnimationClip::FromJson(nlohmann::json::parse(R"({"length": 1, "loop": true, "tracks": [
      {"path": "", "property": "localScale", "interpolation": "smooth", "keys": [[0, 1], [0.5, 1.2], [1, 1]]},
      {"path": "Child", "property": "localEuler", "keys": [[0, 0, 0, 0], [1, 0, 0, 360]]},
      {"path": "Child", "property": "alpha", "keys": [[0, 1], [1, 0]]}],
      "events": [{"time": 0.5, "function": "Tick"}]})"));
  auto* sys = AnimationSystem::Of(world);
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* g = world.CreateObject("A");
    // The name must stay "Child", since two of the clip's three tracks address their target by
    // that path.
    GameObject* child = world.CreateObject("Child", g);
    child->AddComponent<Image>();
    auto* a = g->AddComponent<Animator>();
    a->AddState({"Spin", clip, {}, 1.0f, -1});
    a->Play("Spin");
    // The event has a receiver so the warning path is not what we time.
    struct Sink : Component {
      bool ReceiveMessage(const std::string& m, const std::string&) override { return m == "Tick"; }
    };
    g->AddComponent<Sink>();
  }
  for (auto _ : state) sys->Step(1.0f / 60.0f, 1.0f / 60.0f);
}
// 100 animators with three tracks each make 300 tracks per step.
BENCHMARK(BM_AnimatorStep)->Arg(100)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
