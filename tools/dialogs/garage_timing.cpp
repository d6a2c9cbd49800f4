// Developer tool: headless frame times of the ready screen with and without the garage, before and
// after paging through all twenty pages (every visited page loads its models).
//
//   quellar-garage-timing [--frames 120] [--save-dir DIR]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/ui/paged_view.h"
#include "framework/procedure/procedure_component.h"
#include "game/shell/game_app.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/buy_form.h"
#include "game/ui/ui_extension.h"

using namespace Quellar;

namespace {
using Clock = std::chrono::steady_clock;

// Times the whole loop and divides, so one slow frame is spread over the average: 120 frames in
// 600 ms give 5.00. frames must be above zero, which main ensures.
double MsPerFrame(GameApp& app, int frames) {
  auto t = Clock::now();
  for (int i = 0; i < frames; ++i) app.Frame();
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count() / frames;
}

// Checks before each frame and once more after the last, so a condition met by the final frame
// still counts. With maxFrames 0 it checks once and runs no frame.
bool RunUntil(GameApp& app, const std::function<bool()>& condition, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (condition()) return true;
    app.Frame();
  }
  return condition();
}
}  // namespace

int main(int argc, char** argv) {
  GameOptions options;
  options.headless = true;
  options.seed = 7;
  int frames = 120;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    // atoi gives 0 for text that is no number; the floor of 1 keeps the division in MsPerFrame
    // valid.
    if (a == "--frames") frames = std::max(1, std::atoi(v.c_str()));
    else if (a == "--save-dir") options.saveDir = v;
  }
  if (options.saveDir.empty())
    options.saveDir = (std::filesystem::temp_directory_path() / "quellar-garage-timing").string();
  // Deletes the whole folder, also one given with --save-dir, so a launch does not measure on top
  // of an earlier save.
  std::filesystem::remove_all(options.saveDir);
  GameApp app(options);
  if (!app.Boot()) return 1;
  // False while there is no procedure or a different one is current, so it can be polled right
  // after Boot.
  auto ready = [] {
    auto* p = GameEntry::Procedure();
    auto* r = p ? dynamic_cast<ProcedureReady*>(p->CurrentProcedure()) : nullptr;
    return r && r->CanStart();
  };
  if (!RunUntil(app, ready, 6000)) return 1;
  std::printf("ready screen:                 %.2f ms per frame\n", MsPerFrame(app, frames));

  auto t = Clock::now();
  UIExtension::OpenUIForm(GameEntry::UI(), static_cast<int>(UIFormId::BuyForm));
  auto garage = [] { return dynamic_cast<BuyForm*>(UIExtension::GetUIForm(GameEntry::UI(), UIFormId::BuyForm)); };
  if (!RunUntil(app, [&] { return garage() != nullptr; }, 600)) return 1;
  std::printf("garage opens in:              %.2f ms\n", std::chrono::duration<double, std::milli>(Clock::now() - t).count());
  std::printf("garage, first page:           %.2f ms per frame\n", MsPerFrame(app, frames));
  auto* view = garage()->GetObj("PagePreviews")->GetComponent<engine::PagedView>();
  t = Clock::now();
  // Page 1 was measured above, so the turns start at 2 and the total is divided by PageCount - 1:
  // twenty pages make 19 turns of two frames each.
  for (int page = 2; page <= BuyForm::PageCount; ++page) {
    view->SetPage(page, false);
    app.Frame();
    app.Frame();
  }
  std::printf("page turn (with its frames):  %.2f ms\n",
              std::chrono::duration<double, std::milli>(Clock::now() - t).count() / (BuyForm::PageCount - 1));
  std::printf("garage, every page visited:   %.2f ms per frame\n", MsPerFrame(app, frames));
  return 0;
}
