// Fuzzes the data-table reader with every row type of the game: the first byte picks the type,
// the rest is the table text. A rejected text must say why and keep the rows the table had.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/datatable/data_row_base.h"
#include "framework/datatable/data_table.h"
#include "fuzz/fuzz_support.h"
#include "game/game_kinds.h"

namespace {
const std::vector<std::string> kRowTypes = {"Quellar.DREntity", "Quellar.DRMusic",     "Quellar.DRScene",
                                            "Quellar.DRSound",  "Quellar.DRUIForm",    "Quellar.DRUISound",
                                            "Quellar.DRCar",    "Quellar.DRChallenge", "Quellar.DRLevel"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::Quiet();
  Quellar::RegisterGameDataKinds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string& type = kRowTypes[data[0] % kRowTypes.size()];
  const std::string text = fuzz_support::Text(data + 1, size - 1);
  auto prototype = framework::DataRowRegistry::Instance().Create(type);
  if (!prototype) std::abort();  // the game's row types must all be registered
  framework::DataTableBase table(type, "Fuzz", "", std::move(prototype));

  std::string error;
  const bool ok = table.ParseData(text, "Fuzz.txt", nullptr, &error);
  if (!ok && error.empty()) std::abort();  // a rejection always says why
  const int rows = table.Count();
  for (const auto* row : table.AllDataRows())
    if (table.GetDataRowBase(row->Id()) != row) std::abort();

  // A second, rejected parse leaves the rows as they were.
  if (!table.ParseData(text + "\n\tnot-a-number\n", "Fuzz.txt", nullptr, &error) && table.Count() != rows)
    std::abort();
  return 0;
}
