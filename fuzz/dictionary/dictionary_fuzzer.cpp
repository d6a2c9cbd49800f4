// Fuzzes the dictionary reader (the XML of every language): a malformed document is a failed parse,
// never a crash, and whatever it added can be read back.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "framework/localization/localization_component.h"
#include "fuzz/fuzz_support.h"
#include "game/data/xml_localization_helper.h"
#include "game/shell/game_entry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  engine::World world(std::make_unique<engine::TestClock>());
  auto* loc = world.CreateObject("Localization")->AddComponent<framework::LocalizationComponent>();
  Quellar::GameEntryTestAccess::SetLocalization(loc);
  loc->SetLocalizationHelper(std::make_unique<Quellar::XmlLocalizationHelper>());
  // The first byte picks the language, so every "Language" attribute gets its turn.
  const framework::Language languages[] = {framework::Language::English, framework::Language::ChineseSimplified,
                                           framework::Language::ChineseTraditional, framework::Language::Korean};
  loc->SetLanguage(languages[data[0] % 4]);
  (void)loc->ParseDictionary(fuzz_support::Text(data + 1, size - 1));
  (void)loc->GetString("Key");
  (void)loc->GetString("{0}", 1);
  Quellar::GameEntryTestAccess::SetLocalization(nullptr);
  return 0;
}
