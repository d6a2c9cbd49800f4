// Fuzzes Config.json: the content JSON reader, the configuration's range checks, and every
// formula it carries evaluated the way the game does (prices, run values, offline money).
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/core/world.h"
#include "engine/scene/json_content.h"
#include "framework/setting/setting_component.h"
#include "fuzz/fuzz_support.h"
#include "game/data/config_component.h"
#include "game/formula/calculator_utility.h"
#include "game/shell/game_entry.h"

using namespace Quellar;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json doc;
  try {
    doc = engine::json::ParseContent(fuzz_support::Text(data, size), "Config.json");
  } catch (const engine::FormatException&) {
    // Refused text is a normal outcome; another kind of exception would escape and count as a
    // finding.
    return 0;
  }
  engine::World world(std::make_unique<engine::TestClock>());
  auto* root = world.CreateObject("Config");
  auto* config = root->AddComponent<ConfigComponent>();
  auto* settings = root->AddComponent<framework::SettingComponent>();
  GameEntryTestAccess::SetConfig(config);
  GameEntryTestAccess::SetSetting(settings);
  // Asset keys name files beside the configuration: keep them inside an empty folder.
  config->LoadFromJson(doc, QUELLAR_FUZZ_EMPTY_DIR, "Config.json");

  // Whatever the document holds, the loaded size must lie in 1 to kMaxLoopMapSize; the abort makes
  // the fuzzer report a broken check.
  if (config->LoopMapSize() < 1 || config->LoopMapSize() > ConfigComponent::kMaxLoopMapSize) std::abort();
  for (float v : config->SpeedUpV())
    if (!std::isfinite(v)) std::abort();
  settings->SetInt("ForceLevel", 3);
  // Price runs outside a try block, so a bad formula must neither throw nor give a negative price.
  for (const auto* formula : {&config->ForceMoneyCalculator(), &config->DragMoneyCalculator(),
                              &config->OilMoneyCalculator(), &config->OffLineMoneyCalculator()})
    if (CalculatorUtility::Price("price", *formula) < 0) std::abort();
  // The 0.0f fallback is itself finite, so falling back passes and only an infinite or NaN result
  // aborts.
  for (const auto* formula : {&config->ForceCalculator(), &config->OilCalculator(), &config->DragAirCalculator(),
                              &config->BouncinessCalculator(), &config->OffLineCalculator()})
    if (!std::isfinite(CalculatorUtility::CalculatorOr("value", *formula, 0.0f))) std::abort();
  // Calculator is given no fallback, so a GameException is accepted here, but a result it does
  // return must be finite.
  try {
    const float money = CalculatorUtility::Calculator(config->RunGetMoneyCalculator(), {FormulaValue(int32_t{1234})});
    if (!std::isfinite(money)) std::abort();
  } catch (const engine::GameException&) {
  }
  // The world is local and takes its components with it on return, so the pointers are cleared
  // first; otherwise they would dangle into the next input.
  GameEntryTestAccess::SetConfig(nullptr);
  GameEntryTestAccess::SetSetting(nullptr);
  return 0;
}
