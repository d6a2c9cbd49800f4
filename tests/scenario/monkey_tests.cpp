// Monkey: seeded random taps (half of them on the spot of a button that is up), drags, double taps and
// Esc through the input layer, over whatever screen is up (ready screen, runs, every dialog the taps
// open), on the shipped content. The game must not crash, must log no error, and the ready screen must
// keep coming back.
//   ./test runs 5 minutes of game time (a few seconds); the long run, 800 minutes of game time in about
//   10 minutes:
//   QUELLAR_MONKEY_MINUTES=800 QUELLAR_MONKEY_SEED=7 build/tests/scenario/menu_scenario_tests --gtest_filter='Monkey.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <string>

#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/input/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "framework/ui/ui_component.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"
#include "tests/scenario/harness.h"

namespace {

using Quellar::GameEntry;
using Quellar::ProcedureReady;
using Quellar::testing::Scenario;

long EnvNumber(const char* name, long fallback) {
  if (const char* v = std::getenv(name))
    if (long n = std::atol(v); n > 0) return n;
  return fallback;
}

bool OnReadyScreen() {
  auto* p = GameEntry::Procedure();
  auto* ready = p ? dynamic_cast<ProcedureReady*>(p->CurrentProcedure()) : nullptr;
  return ready && ready->CanStart();
}

// The names of the forms open now, for the record of screens visited.
void NoteOpenForms(std::set<std::string>& seen) {
  for (framework::UIGroup* group : GameEntry::UI()->GetAllUIGroups())
    if (framework::UIForm* top = group->CurrentUIForm()) seen.insert(top->UIFormAssetName());
}

// The centres of the buttons a player can press now, on every form that is open.
std::vector<engine::Vector2> ButtonCentres() {
  std::vector<engine::Vector2> out;
  for (framework::UIForm* form : GameEntry::UI()->GetAllLoadedUIForms()) {
    if (!form->Logic() || !form->Logic()->Visible()) continue;
    for (engine::Button* b : form->Logic()->InstanceRoot()->GetComponentsInChildren<engine::Button>())
      if (b->IsInteractable() && b->IsActiveAndEnabled())
        if (auto* rt = b->GetGameObject()->GetComponent<engine::RectTransform>()) out.push_back(rt->ScreenRect().Center());
  }
  return out;
}

}  // namespace

TEST(Monkey, RandomInputOverEveryScreenNeverBreaksTheGame) {
  const long minutes = EnvNumber("QUELLAR_MONKEY_MINUTES", 5);
  const auto seed = static_cast<unsigned>(EnvNumber("QUELLAR_MONKEY_SEED", 1));
  // A run, its reward and a dialog or two fit well inside this; longer means the game is stuck.
  constexpr double kMaxSecondsAwayFromReady = 240.0;

  Scenario s;
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(s.RunUntil(OnReadyScreen, 40.0)) << "stuck in " << s.CurrentProcedureName();

  std::mt19937 rng(seed);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  const float w = static_cast<float>(engine::Screen::Width()), h = static_cast<float>(engine::Screen::Height());
  auto point = [&] { return engine::Vector2(uniform(0, w), uniform(0, h)); };

  const double start = s.World().GetTime().time, end = start + 60.0 * static_cast<double>(minutes);
  double lastReady = start;
  long actions = 0, readyReturns = 0;
  bool wasReady = true;
  std::set<std::string> screens;
  while (s.World().GetTime().time < end) {
    const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
    if (pick < 30) {
      s.TapScreen(point());
    } else if (pick < 55) {  // a tap on a button's spot, so that the taps reach every dialog
      const auto buttons = ButtonCentres();
      s.TapScreen(buttons.empty() ? point() : buttons[rng() % buttons.size()]);
    } else if (pick < 70) {
      s.Drag(point(), point(), std::uniform_int_distribution<int>(2, 30)(rng));
    } else if (pick < 82) {  // a double tap: two taps on one spot a few frames apart
      const engine::Vector2 p = point();
      engine::Input::InjectTap(p);
      s.Frames(std::uniform_int_distribution<int>(1, 4)(rng));
      s.TapScreen(p);
    } else if (pick < 90) {
      engine::Input::InjectKeyPress(engine::KeyCode::Escape);
      s.Frames(2);
    } else {
      s.Advance(uniform(0.1f, 3.0f));
    }
    ++actions;
    s.Frames(std::uniform_int_distribution<int>(0, 20)(rng));
    NoteOpenForms(screens);
    if (!s.InProcedure<ProcedureReady>()) screens.insert(s.CurrentProcedureName());

    const double now = s.World().GetTime().time;
    const bool ready = OnReadyScreen();
    if (ready) {
      if (!wasReady) ++readyReturns;
      lastReady = now;
    }
    wasReady = ready;
    ASSERT_LT(now - lastReady, kMaxSecondsAwayFromReady)
        << "no ready screen for " << kMaxSecondsAwayFromReady << " s after " << actions << " actions (seed " << seed
        << "), in " << s.CurrentProcedureName();
    ASSERT_TRUE(s.Errors().empty()) << "after " << actions << " actions (seed " << seed << "): " << s.Errors().front();
  }
  std::string visited;
  for (const auto& name : screens) visited += " " + name;
  std::cout << "[ monkey   ] " << actions << " actions in " << minutes << " min of game time (seed " << seed << "), "
            << readyReturns << " returns to the ready screen; screens:" << visited << "\n";
  EXPECT_GT(readyReturns, 0);
}
