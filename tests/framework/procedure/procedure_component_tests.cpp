/*
 * Drives a ProcedureComponent through its life: procedures are handed over in a list, one is
 * entered, world frames update it, and changes of state leave one and enter the next. The Step
 * procedures write each hook they receive to a shared trace, and the tests compare that trace with
 * the exact order expected. What a Step does beyond tracing is scripted through static functions,
 * so the scripts have to be reset between runs. Faults are checked through a log sink that gathers
 * error lines. The last tests build the machine from JSON, with procedures looked up by their
 * registered names.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "framework/procedure/procedure_component.h"
#include "framework/procedure/procedure_registry.h"
#include "framework/framework_kinds.h"

using framework::ProcedureBase;
using framework::ProcedureComponent;
using framework::ProcedureOwner;

namespace {

// Shared by every Step, so the order of hooks across procedures shows up as one sequence. Tests
// clear it between phases and compare only what the next action adds.
std::vector<std::string> g_Trace;

// A procedure that records its hooks and runs a scripted action in OnEnter or OnUpdate.
template <int N>
struct Step : ProcedureBase {
  // The scripts are static, one pair for each N, because the machine takes ownership of the
  // instances; a test can set B::onUpdate without holding the B object. They outlive a test, which
  // is why ResetScripts exists.
  static inline std::function<void(ProcedureOwner&)> onEnter;
  static inline std::function<void(ProcedureOwner&)> onUpdate;
  // N is an offset from 'A', so Step<0> traces as "A" and Step<2> as "C".
  static std::string Tag() { return std::string(1, static_cast<char>('A' + N)); }
  void OnInit(ProcedureOwner&) override { g_Trace.push_back(Tag() + ".init"); }
  void OnEnter(ProcedureOwner& o) override {
    g_Trace.push_back(Tag() + ".enter");
    if (onEnter) onEnter(o);
  }
  void OnUpdate(ProcedureOwner& o, float elapse, float real) override {
    // std::to_string writes six decimals, so 0.1 becomes "0.100000" and the first five characters
    // leave "0.100". Small float errors past the third decimal are mostly hidden from the trace
    // this way.
    g_Trace.push_back(Tag() + ".update " + std::to_string(elapse).substr(0, 5) + " " + std::to_string(real).substr(0, 5));
    // Runs after the trace line, so hooks set off by the script are listed behind this update.
    if (onUpdate) onUpdate(o);
  }
  void OnLeave(ProcedureOwner&, bool isShutdown) override {
    g_Trace.push_back(Tag() + (isShutdown ? ".leave shutdown" : ".leave"));
  }
  void OnDestroy(ProcedureOwner&) override { g_Trace.push_back(Tag() + ".destroy"); }

  // The helper procedures use to move on.
  template <typename T>
  void Go(ProcedureOwner& o) {
    // Lets a script, which is a lambda outside the class, change state through the procedure
    // itself instead of through the owner.
    ChangeState<T>(o);
  }
};
using A = Step<0>;
using B = Step<1>;
using C = Step<2>;
// Left out of ABC(), so changing to it is a change to a type the machine has no instance of.
struct NotInMachine : ProcedureBase {};

// Called by the fixture's constructor and again for each row of the fault table, so that no script
// or trace line leaks from one run into the next.
void ResetScripts() {
  g_Trace.clear();
  A::onEnter = A::onUpdate = nullptr;
  B::onEnter = B::onUpdate = nullptr;
  C::onEnter = C::onUpdate = nullptr;
}

// The positions matter: Initialize takes the entrance as an index into this list, so 0 enters A, 1
// enters B, and 3 is one past the end.
std::vector<std::unique_ptr<ProcedureBase>> ABC() {
  std::vector<std::unique_ptr<ProcedureBase>> v;
  v.push_back(std::make_unique<A>());
  v.push_back(std::make_unique<B>());
  v.push_back(std::make_unique<C>());
  return v;
}

// Members are built in the order declared: the world before the objects in it, and errors before
// the sink that writes to it. On the way down errors is destroyed before world, so the destructor
// body removes the sink first; otherwise a line logged while the world is torn down would go into
// a dead vector.
struct ProcedureMachine : ::testing::Test {
  engine::World world{std::make_unique<engine::TestClock>()};
  engine::GameObject* root = world.CreateObject("GameFramework");
  ProcedureComponent* procedure = root->AddComponent<ProcedureComponent>();
  std::vector<std::string> errors;
  int sink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
    if (level == engine::LogLevel::Error) errors.push_back(line);
  });
  ProcedureMachine() { ResetScripts(); }
  ~ProcedureMachine() override { engine::Log::RemoveSink(sink); }
  void Frame(double seconds = 0.1) { world.Step(seconds); }
};

}  // namespace

TEST_F(ProcedureMachine, InitAllThenEnterEntranceUpdateChangeAndShutdown) {
  // The change happens inside the Go call: B.leave and C.enter are traced before "B.update goes
  // on". A procedure therefore keeps running its own update after it has been left.
  B::onUpdate = [](ProcedureOwner& o) {
    o.GetState<B>()->Go<C>(o);
    g_Trace.push_back("B.update goes on");
  };
  // Index 1 makes B the entrance. All three are initialized in list order before B is entered.
  ASSERT_TRUE(procedure->Initialize(ABC(), 1));
  EXPECT_EQ(g_Trace, (std::vector<std::string>{"A.init", "B.init", "C.init", "B.enter"}));
  EXPECT_TRUE(procedure->IsCurrent<B>());

  g_Trace.clear();
  Frame(0.1);
  EXPECT_EQ(g_Trace, (std::vector<std::string>{"B.update 0.100 0.100", "B.leave", "C.enter", "B.update goes on"}));
  EXPECT_TRUE(procedure->IsCurrent<C>());
  EXPECT_EQ(procedure->CurrentProcedure(), procedure->GetProcedure<C>());

  // Changing to the current procedure leaves and enters it again.
  g_Trace.clear();
  procedure->Owner()->ChangeState<C>();
  EXPECT_EQ(g_Trace, (std::vector<std::string>{"C.leave", "C.enter"}));

  g_Trace.clear();
  // Destruction is carried out by the flush. Only the current procedure, C, gets OnLeave, with the
  // shutdown flag set; after that all three are destroyed in list order, whether or not they were
  // ever entered.
  world.Destroy(root);
  world.FlushDestroyed();
  EXPECT_EQ(g_Trace, (std::vector<std::string>{"C.leave shutdown", "A.destroy", "B.destroy", "C.destroy"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(ProcedureMachine, ChangeInsideEnterChainsAtOnce) {
  // Each change completes inside the OnEnter that asked for it, so A is entered and left, then B,
  // and Initialize returns with C already current.
  A::onEnter = [](ProcedureOwner& o) { o.ChangeState<B>(); };
  B::onEnter = [](ProcedureOwner& o) { o.ChangeState<C>(); };
  ASSERT_TRUE(procedure->Initialize(ABC(), 0));
  EXPECT_EQ(g_Trace, (std::vector<std::string>{"A.init", "B.init", "C.init", "A.enter", "A.leave", "B.enter",
                                               "B.leave", "C.enter"}));
  EXPECT_TRUE(procedure->IsCurrent<C>());
}

TEST_F(ProcedureMachine, UpdateGetsGameAndRealTimeAndCountsTimeInProcedure) {
  // At half speed a frame of 0.2 real seconds is 0.1 seconds of game time, which gives the two
  // numbers in "A.update 0.100 0.200".
  world.SetTimeScale(0.5f);
  ASSERT_TRUE(procedure->Initialize(ABC(), 0));
  g_Trace.clear();
  Frame(0.2);
  EXPECT_EQ(g_Trace, std::vector<std::string>{"A.update 0.100 0.200"});
  Frame(0.2);
  // Two frames of 0.1 game seconds add up to 0.2. Counted in real time it would be 0.4, so this
  // also fixes which clock the procedure time follows.
  EXPECT_NEAR(procedure->CurrentProcedureTime(), 0.2f, 1e-5f);
  procedure->Owner()->ChangeState<B>();
  // Entering a procedure starts its time from zero, hence the exact comparison.
  EXPECT_EQ(procedure->CurrentProcedureTime(), 0.0f);
}

TEST_F(ProcedureMachine, FaultsAreReportedAndTheMachineStaysWhole) {
  struct Case {
    const char* name;
    // Sets the static hooks, so it must run after ResetScripts, which would wipe them.
    std::function<void()> script;
    const char* error;      // text the logged error contains
    const char* current;    // procedure current afterwards
  };
  const std::vector<Case> cases = {
      {"change to a procedure the machine does not have",
       [] { B::onUpdate = [](ProcedureOwner& o) { o.ChangeState<NotInMachine>(); }; },
       "which is not exist", "B"},
      {"enter hook throws",
       [] {
         // C has already become current when its OnEnter throws, and it stays current: the change
         // is not rolled back to B.
         B::onUpdate = [](ProcedureOwner& o) { o.ChangeState<C>(); };
         C::onEnter = [](ProcedureOwner&) { throw engine::KeyNotFoundException("no row 7"); };
       },
       "no row 7", "C"},
      {"update hook throws", [] { B::onUpdate = [](ProcedureOwner&) { throw std::runtime_error("bad formula"); }; },
       "bad formula", "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScripts();
    errors.clear();
    c.script();
    // Every row gets a new machine, because one that is initialized refuses to be initialized
    // again. The fixture's own component stays without a machine here.
    auto* machine = root->AddComponent<ProcedureComponent>();
    ASSERT_TRUE(machine->Initialize(ABC(), 1));
    // Updated directly rather than by a world frame, so exactly two updates reach this machine.
    machine->Update();
    machine->Update();  // still updating after the fault
    ASSERT_FALSE(errors.empty());
    // Only the first error is compared. Where B stays current its script runs again in the second
    // update and can log the same fault once more.
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    std::string current = c.current;
    EXPECT_TRUE(current == "B" ? machine->IsCurrent<B>() : machine->IsCurrent<C>());
    world.Destroy(machine);
    world.FlushDestroyed();
  }
}

TEST_F(ProcedureMachine, ChangingStateWhileLeavingIsRefusedButTheChangeCompletes) {
  struct Leaver : ProcedureBase {
    // Asks for A while the machine is already on its way from Leaver to B.
    void OnLeave(ProcedureOwner& o, bool) override { o.ChangeState<A>(); }
  };
  std::vector<std::unique_ptr<ProcedureBase>> v;
  v.push_back(std::make_unique<Leaver>());
  v.push_back(std::make_unique<A>());
  v.push_back(std::make_unique<B>());
  ASSERT_TRUE(procedure->Initialize(std::move(v), 0));
  // The nested request for A is dropped with one error, and the outer change still ends in B.
  procedure->Owner()->ChangeState<B>();
  EXPECT_TRUE(procedure->IsCurrent<B>());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("being left"), std::string::npos);
}

TEST_F(ProcedureMachine, BadInitializationIsRefused) {
  // The list has three entries, so 3 is the first index out of range. The refusal leaves no owner
  // behind, which is what lets the valid call further down succeed on the same component.
  EXPECT_FALSE(procedure->Initialize(ABC(), 3));
  EXPECT_EQ(procedure->Owner(), nullptr);
  EXPECT_EQ(procedure->CurrentProcedure(), nullptr);
  Frame();  // no machine: nothing to update
  ASSERT_TRUE(procedure->Initialize(ABC(), 0));
  EXPECT_FALSE(procedure->Initialize(ABC(), 0));
  EXPECT_FALSE(procedure->Initialize({"Test.A"}, "Test.A"));
  // One error for each refusal: the index out of range, the second list given to a running
  // machine, and the list of names given to it.
  EXPECT_EQ(errors.size(), 3u);
  // A procedure type given twice is dropped the second time.
  auto* other = root->AddComponent<ProcedureComponent>();
  std::vector<std::unique_ptr<ProcedureBase>> twice;
  twice.push_back(std::make_unique<A>());
  twice.push_back(std::make_unique<A>());
  ASSERT_TRUE(other->Initialize(std::move(twice), 0));
  EXPECT_EQ(other->Owner()->GetAllStates().size(), 1u);
}

// Other is not zero, so reading it back as an int cannot be mistaken for a default value.
enum class Mode { Survival = 0, Other = 3 };

TEST_F(ProcedureMachine, ProcedureDataIsTyped) {
  ASSERT_TRUE(procedure->Initialize(ABC(), 0));
  ProcedureOwner& o = *procedure->Owner();
  o.SetData("NextSceneId", 2);
  o.SetData("chooseZXAngle", 12.5f);
  o.SetData("Flag", true);
  o.SetData("Name", "text");  // a literal is kept as std::string
  o.SetData("GameMode", Mode::Other);
  o.SetData("Null", static_cast<const char*>(nullptr));
  EXPECT_EQ(o.GetData<int>("NextSceneId"), 2);
  EXPECT_EQ(o.GetData<float>("chooseZXAngle"), 12.5f);
  EXPECT_TRUE(o.GetData<bool>("Flag"));
  EXPECT_EQ(o.GetData<std::string>("Name"), "text");
  EXPECT_EQ(o.GetData<Mode>("GameMode"), Mode::Other);
  EXPECT_EQ(o.GetData<int>("GameMode"), 3);  // enums are ints underneath
  EXPECT_EQ(o.GetData<std::string>("Null"), "");

  struct Case {
    const char* name;
    std::function<void()> read;
    // Chooses the exception expected: true for KeyNotFoundException, false for
    // InvalidCastException, where the key exists but holds another type.
    bool missing;
  };
  const std::vector<Case> bad = {
      {"missing", [&] { o.GetData<int>("Nope"); }, true},
      {"int read as float", [&] { o.GetData<float>("NextSceneId"); }, false},
      {"float read as double", [&] { o.GetData<double>("chooseZXAngle"); }, false},
      {"string read as int", [&] { o.GetData<int>("Name"); }, false},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    try {
      // A read that returns is a failure, since each row must throw. Types are matched exactly:
      // even float to double is not converted.
      c.read();
      ADD_FAILURE() << "no exception";
    } catch (const engine::KeyNotFoundException& e) {
      EXPECT_TRUE(c.missing);
      EXPECT_NE(std::string(e.what()).find("Nope"), std::string::npos);
    } catch (const engine::InvalidCastException& e) {
      EXPECT_FALSE(c.missing);
    }
  }
  EXPECT_EQ(o.GetData<int>("Nope", 7), 7);
  // With a default given, a type mismatch does not throw either: the key holds the int 2, and
  // asking for a float returns 1.5.
  EXPECT_EQ(o.GetData<float>("NextSceneId", 1.5f), 1.5f);
  EXPECT_TRUE(o.HasData("Flag"));
  EXPECT_TRUE(o.RemoveData("Flag"));
  EXPECT_FALSE(o.HasData("Flag"));
}

// Content: procedures listed by name in the start scene. Their OnInit must see every service,
// including one whose component comes after the procedure service and wakes in its Start.
namespace {
bool g_EntryStarted = false;
bool g_InitSawEntry = false;
struct FakeEntry : engine::Component {
  void Start() override { g_EntryStarted = true; }
};
struct Launch : ProcedureBase {
  // Copies the flag at the moment of OnInit, so a Start that came later could not make the test
  // pass.
  void OnInit(ProcedureOwner&) override { g_InitSawEntry = g_EntryStarted; }
  void OnUpdate(ProcedureOwner& o, float, float) override { o.ChangeState<Splash>(); }
  struct Splash;
};
struct Launch::Splash : ProcedureBase {};
QUELLAR_REGISTER_COMPONENT(FakeEntry, "Test.FakeEntry");
QUELLAR_REGISTER_PROCEDURE(Launch, "Test.ProcedureLaunch");
using LaunchSplash = Launch::Splash;
QUELLAR_REGISTER_PROCEDURE(LaunchSplash, "Test.ProcedureSplash");
}  // namespace

TEST_F(ProcedureMachine, ContentProceduresStartAfterEveryComponentStarted) {
  framework::RegisterFrameworkProcedureKinds();
  // These are globals, so values from an earlier run in the same process would otherwise count as
  // this run's result.
  g_EntryStarted = g_InitSawEntry = false;
  // Both orders are set against the easy outcome: the entrance is second in the list of names, so
  // it has to be found by name, and FakeEntry comes after the procedure component, so its Start
  // would run too late if the machine were built in component order.
  auto scene = nlohmann::json::parse(R"({"name":"Launcher","objects":[{"name":"Root","components":[
      {"type":"ProcedureComponent",
       "availableProcedureTypeNames":["Test.ProcedureSplash","Test.ProcedureLaunch"],
       "entranceProcedureTypeName":"Test.ProcedureLaunch"},
      {"type":"Test.FakeEntry"}]}]})");
  auto roots = engine::ObjectLoader::LoadScene(world, scene, "Launcher");
  auto* p = roots.at(0)->GetComponent<ProcedureComponent>();
  ASSERT_NE(p, nullptr);
  // The first frame builds the machine and enters Launch without updating it, as Launch leaves on
  // its first update. The second frame runs that update and arrives at Splash.
  Frame();
  ASSERT_NE(p->Owner(), nullptr);
  EXPECT_TRUE(g_InitSawEntry);
  EXPECT_TRUE(p->IsCurrent<Launch>());
  EXPECT_EQ(p->Owner()->StateName(p->CurrentProcedure()), "Test.ProcedureLaunch");
  Frame();
  EXPECT_TRUE(p->IsCurrent<LaunchSplash>());
}

TEST_F(ProcedureMachine, ContentWithUnknownNamesIsLogged) {
  struct Case {
    const char* json;
    const char* error;
  };
  const std::vector<Case> cases = {
      {R"({"availableProcedureTypeNames":["Test.ProcedureLaunch","Test.Nope"],
           "entranceProcedureTypeName":"Test.ProcedureLaunch"})",
       "Test.Nope"},
      {R"({"availableProcedureTypeNames":["Test.ProcedureLaunch"], "entranceProcedureTypeName":"Test.Other"})",
       "Test.Other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    errors.clear();
    // The component of the previous row stays on root. Finding exactly one error in the second row
    // shows that a machine which could not be built does not log again on later frames.
    auto* p = root->AddComponent<ProcedureComponent>();
    p->Deserialize(nlohmann::json::parse(c.json));
    Frame();
    EXPECT_EQ(p->Owner(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.error), std::string::npos);
  }
}
