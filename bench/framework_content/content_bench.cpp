// Costs of the content services: table parsing, the entity and form show/hide cycles with their layouts
// cached (the steady state of a run), and localized string formatting.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/world.h"
#include "engine/scene/object_loader.h"
#include "framework/datatable/data_table.h"
#include "framework/entity/entity_component.h"
#include "framework/event/event_component.h"
#include "framework/localization/localization_component.h"
#include "framework/resource/resource_component.h"
#include "framework/ui/ui_component.h"

namespace {

// A car-like row: 14 tab-separated columns, id in column 1.
class BenchRow : public framework::DataRowBase {
 public:
  int Id() const override { return m_Id; }
  // Walks the line from tab to tab, copying every field even if it is not kept, so the cost grows
  // with the whole row. A short row returns false, but a column 1 without a number, such as the
  // header's "Id", makes std::stoi throw.
  bool ParseDataRow(const std::string& line, void*) override {
    size_t start = 0;
    int column = 0;
    while (true) {
      size_t tab = line.find('\t', start);
      std::string field = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      if (column == 1) m_Id = std::stoi(field);
      else if (column == 4) m_Name = field;
      ++column;
      // The last field has no tab after it, so the end is tested only after that field has been
      // read and counted.
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    return column >= 14;
  }

 private:
  int m_Id = 0;
  std::string m_Name;
};

// CarTable(2) gives the header and the ids 10001 and 10002. Each row starts with a tab, which
// leaves column 0 empty and puts the id in column 1, where BenchRow reads it; the row then has
// exactly the 14 columns required.
std::string CarTable(int rows) {
  std::string text = "#\tId\tCanGetMoneyCar\tDiamond\tCarName\tLevelName\tStr\tSpe\tBou\t-\tBuyType\tSkill\tFlyman\tSkillTex\n";
  for (int i = 0; i < rows; ++i)
    text += "\t" + std::to_string(10001 + i) + "\tTrue\t120\tCar " + std::to_string(i) +
            "\tBadge\t3\t4\t2\t\t1\t0\tFly1\tA skill text of moderate length\r\n";
  return text;
}

void BM_ParseDataTable(benchmark::State& state) {
  const std::string text = CarTable(static_cast<int>(state.range(0)));
  framework::DataRowRegistry::Instance().Register<BenchRow>("Bench.DRCar");
  for (auto _ : state) {
    // A new table per round keeps rows from piling up under the same ids. Its construction and
    // destruction are therefore part of the measured time.
    framework::DataTableBase table("Bench.DRCar", "Car", "", std::make_unique<BenchRow>());
    std::string error;
    bool ok = table.ParseData(text, "Car.txt", nullptr, &error);
    benchmark::DoNotOptimize(ok);
  }
  // Reports the rate in rows and in bytes, so the 100 and 1000 row cases can be compared directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseDataTable)->Arg(100)->Arg(1000);

// The logic classes are empty, so the cycles measure the framework's own work. Their registered
// names must match the one passed to ShowEntity and the "logic" entry in Form.object.
class BenchLogic : public framework::EntityLogic {};
class BenchForm : public framework::UIFormLogic {};
QUELLAR_REGISTER_ENTITY_LOGIC(BenchLogic, "Bench.Logic");
QUELLAR_REGISTER_UI_FORM_LOGIC(BenchForm, "Bench.Form");

// A temporary content folder plus a world with the services the cycles need. The benchmarks build
// it before their timed loop, so setup is not counted.
struct Stage {
  Stage() {
    // The process id keeps two benchmark processes running at once from sharing, and deleting, one
    // folder.
    dir = std::filesystem::temp_directory_path() / ("quellar_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Assets");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before anything loads it.
    std::ofstream(dir / "Assets/Car.object")
        << R"({ "name": "Car", "children": [ { "name": "Body", "children": [ { "name": "Roof" } ] },
               { "name": "WheelFL" }, { "name": "WheelFR" }, { "name": "WheelBL" }, { "name": "WheelBR" } ] })";
    std::ofstream(dir / "Assets/Form.object")
        << R"({ "name": "Form", "logic": "Bench.Form", "children": [ { "name": "Title" }, { "name": "Ok" } ] })";
    engine::ObjectLoader::SetContentRoot(dir.string());
    world = std::make_unique<engine::World>(std::make_unique<engine::TestClock>());
    auto* root = world->CreateObject("Framework");
    root->AddComponent<framework::EventComponent>();
    root->AddComponent<framework::ResourceComponent>();
    entities = root->AddComponent<framework::EntityComponent>();
    ui = root->AddComponent<framework::UIComponent>();
    entities->AddEntityGroup("Ball");
    ui->AddUIGroup("Default");
  }
  ~Stage() {
    // Reset by hand because members are destroyed only after this body; otherwise the world would
    // outlive the cleared registry and the deleted folder.
    world.reset();
    framework::ServiceRegistry::Instance().Clear();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<engine::World> world;
  // Owned by the world through its root object, so both pointers are dead once the world is reset.
  framework::EntityComponent* entities = nullptr;
  framework::UIComponent* ui = nullptr;
};

// Show (from the pool after the first round) and hide, one frame per show.
void BM_EntityShowHideCycle(benchmark::State& state) {
  Stage stage;
  int id = 0;
  for (auto _ : state) {
    // Each round uses a new id (-1, -2, and so on), so the wait below can not be satisfied by an
    // entity from an earlier round.
    --id;
    stage.entities->ShowEntity(id, "Bench.Logic", "Assets/Car.object", "Ball");
    while (!stage.entities->HasEntity(id)) stage.world->Step(1.0 / 60.0);
    stage.entities->HideEntity(id);
  }
}
BENCHMARK(BM_EntityShowHideCycle);

void BM_UIFormOpenCloseCycle(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    // The serial number identifies this one opening; the loop steps the world until the form with
    // that number is there, then closes it.
    int serial = stage.ui->OpenUIForm("Assets/Form.object", "Default");
    while (!stage.ui->HasUIForm(serial)) stage.world->Step(1.0 / 60.0);
    stage.ui->CloseUIForm(serial);
  }
}
BENCHMARK(BM_UIFormOpenCloseCycle);

// One empty frame of the same world, to subtract from the cycles above.
void BM_EmptyFrame(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) stage.world->Step(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrame);

void BM_GetStringWithArguments(benchmark::State& state) {
  engine::World world(std::make_unique<engine::TestClock>());
  auto* loc = world.CreateObject("L")->AddComponent<framework::LocalizationComponent>();
  // The texts are added before timing; the loop then goes round the 500 keys instead of asking for
  // the same one. Building the key string is part of the measured time.
  for (int i = 0; i < 500; ++i) loc->AddRawString("Key" + std::to_string(i), "Distance {0} m, money {1}");
  int i = 0;
  for (auto _ : state) {
    std::string s = loc->GetString("Key" + std::to_string(i++ % 500), 1234, 56.5f);
    benchmark::DoNotOptimize(s);
  }
  // The registry is shared by the whole process, so it is emptied before another benchmark sets up
  // its own services.
  framework::ServiceRegistry::Instance().Clear();
}
BENCHMARK(BM_GetStringWithArguments);

}  // namespace

BENCHMARK_MAIN();
