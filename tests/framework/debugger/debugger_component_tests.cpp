/*
 * Checks DebuggerComponent by registering fake windows under paths and comparing the hooks they
 * receive. The windows append a line per hook to one trace vector, so a comparison catches wrong
 * order, extra calls and lost calls alike, while refusals and failed draws are read from an error
 * list fed by a log sink. Several tests clear the trace after setup so that the init lines stay
 * out of later comparisons. One test opens and closes the debugger through the engine's debug
 * console.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/debug/debug_console.h"
#include "framework/debugger/debugger_component.h"

using framework::DebuggerComponent;
using framework::IDebuggerWindow;

namespace {

// Keeps a reference to the fixture's trace, so that vector must outlive the window. With fails
// set, OnDraw throws before it records, and a broken draw therefore leaves no trace line.
struct Window : IDebuggerWindow {
  Window(std::vector<std::string>& t, std::string n, bool throws = false) : trace(t), name(std::move(n)), fails(throws) {}
  void Initialize(const std::vector<std::any>& args) override {
    trace.push_back(name + ".init " + std::to_string(args.size()));
  }
  void Shutdown() override { trace.push_back(name + ".shutdown"); }
  void OnEnter() override { trace.push_back(name + ".enter"); }
  void OnLeave() override { trace.push_back(name + ".leave"); }
  void OnUpdate(float, float) override { trace.push_back(name + ".update"); }
  void OnDraw() override {
    if (fails) throw std::runtime_error("draw failed");
    trace.push_back(name + ".draw");
  }
  std::vector<std::string>& trace;
  std::string name;
  bool fails;
};

struct DebuggerFixture : ::testing::Test {
  // Declared before the world: windows still write to them while the world tears down.
  std::vector<std::string> trace;
  std::vector<std::string> errors;
  engine::World world{std::make_unique<engine::TestClock>()};
  engine::GameObject* root = world.CreateObject("GameFramework");
  DebuggerComponent* debugger = root->AddComponent<DebuggerComponent>();
  int sink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
    if (level == engine::LogLevel::Error) errors.push_back(line);
  });
  // The sink captures this. The destructor body runs before the members are destroyed, so the sink
  // is gone before errors is.
  ~DebuggerFixture() override { engine::Log::RemoveSink(sink); }
  bool Add(const std::string& path, bool throws = false) {
    return debugger->RegisterDebuggerWindow(path, std::make_unique<Window>(trace, path, throws));
  }
};

}  // namespace

TEST_F(DebuggerFixture, RegisterFindAndRefuseTakenPaths) {
  EXPECT_TRUE(debugger->RegisterDebuggerWindow("GameDebug", std::make_unique<Window>(trace, "GameDebug"), {1, 2}));
  EXPECT_TRUE(Add("Other/Profiler"));
  EXPECT_FALSE(Add("GameDebug"));
  EXPECT_FALSE(Add(""));
  EXPECT_FALSE(debugger->RegisterDebuggerWindow("Null", nullptr));
  // Taken path, empty path and null window each log one error.
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_EQ(debugger->GetDebuggerWindowPaths(), (std::vector<std::string>{"GameDebug", "Other/Profiler"}));
  ASSERT_NE(debugger->GetDebuggerWindow("GameDebug"), nullptr);
  EXPECT_EQ(static_cast<Window*>(debugger->GetDebuggerWindow("GameDebug"))->name, "GameDebug");
  EXPECT_EQ(debugger->GetDebuggerWindow("Missing"), nullptr);
  EXPECT_EQ(debugger->SelectedWindowPath(), "GameDebug");  // the first window is shown first
  // The refused duplicate was never initialised.
  EXPECT_EQ(trace, (std::vector<std::string>{"GameDebug.init 2", "Other/Profiler.init 0"}));
}

TEST_F(DebuggerFixture, OpenSelectAndCloseCallEnterAndLeave) {
  Add("A");
  Add("B");
  trace.clear();
  debugger->SelectDebuggerWindow("B");  // console closed: no hooks
  EXPECT_TRUE(trace.empty());
  // Opening enters the window chosen while closed, so the trace starts with B and has no A.enter
  // before it.
  debugger->SetActiveWindow(true);
  debugger->SelectDebuggerWindow("A");
  EXPECT_FALSE(debugger->SelectDebuggerWindow("Missing"));
  // Only the selected window is updated, and the step after closing adds nothing.
  world.Step(1.0 / 60);
  debugger->SetActiveWindow(false);
  world.Step(1.0 / 60);
  EXPECT_EQ(trace, (std::vector<std::string>{"B.enter", "B.leave", "A.enter", "A.update", "A.leave"}));
}

TEST_F(DebuggerFixture, DrawAllOnlyWhileOpenWithTheBackEndFrameAroundEachWindow) {
  Add("A");
  Add("Broken", true);
  Add("C");
  debugger->DrawAll();
  EXPECT_EQ(trace.size(), 3u);  // only the inits: closed console draws nothing
  trace.clear();
  debugger->SetActiveWindow(true);
  trace.clear();
  std::vector<std::string> frames;
  // The end line is written only if draw() returns normally, so a throwing window has to be caught
  // inside the callable that is passed in.
  auto frame = [&](const std::string& path, const std::function<void()>& draw) {
    frames.push_back("begin " + path);
    draw();
    frames.push_back("end " + path);
  };
  debugger->DrawAll(frame);
  EXPECT_EQ(trace, std::vector<std::string>{"A.draw"});
  trace.clear();
  debugger->DrawAll(frame, /*allWindows=*/true);
  EXPECT_EQ(trace, (std::vector<std::string>{"A.draw", "C.draw"}));
  // The first framed call drew only the selected A, so Broken was drawn once and logged once.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Broken"), std::string::npos);
  EXPECT_EQ(frames.back(), "end C");
  // One window in the first framed call and three in the second, two lines each: 2 + 6 = 8.
  EXPECT_EQ(frames.size(), 8u);  // the broken window's frame still closes
}

TEST_F(DebuggerFixture, UnregisterAndDestroyShutWindowsDown) {
  Add("A");
  Add("B");
  debugger->SetActiveWindow(true);
  trace.clear();
  EXPECT_TRUE(debugger->UnregisterDebuggerWindow("A"));
  EXPECT_FALSE(debugger->UnregisterDebuggerWindow("A"));
  // Removing the selected window clears the selection; it does not move on to B.
  EXPECT_EQ(debugger->SelectedWindowPath(), "");
  EXPECT_EQ(trace, (std::vector<std::string>{"A.leave", "A.shutdown"}));
  trace.clear();
  world.Destroy(root);
  world.FlushDestroyed();
  // B was never entered, so it is shut down without a leave.
  EXPECT_EQ(trace, std::vector<std::string>{"B.shutdown"});
}

TEST_F(DebuggerFixture, FollowsTheEngineConsoleWithOneTabbedWindow) {
  Add("GameDebug");
  Add("Quality");
  auto titles = engine::DebugConsole::WindowTitles();
  EXPECT_EQ(std::count(titles.begin(), titles.end(), DebuggerComponent::kConsoleTitle), 1);
  trace.clear();
  // F1 opens the engine's console; the debugger follows within the frame and its windows draw.
  engine::DebugConsole::SetOpen(true);
  world.Step(1.0 / 60);
  EXPECT_TRUE(debugger->ActiveWindow());
  std::vector<std::string> tabs;
  // This callback never calls the draw it is given, so the trace below holds no draw lines.
  debugger->DrawAll([&](const std::string& path, const std::function<void()>&) { tabs.push_back(path); }, true);
  EXPECT_EQ(tabs, (std::vector<std::string>{"GameDebug", "Quality"}));
  engine::DebugConsole::SetOpen(false);
  world.Step(1.0 / 60);
  EXPECT_FALSE(debugger->ActiveWindow());
  // The closing step gives a leave and no further update. Quality is not selected and gets no
  // hooks.
  EXPECT_EQ(trace, (std::vector<std::string>{"GameDebug.enter", "GameDebug.update", "GameDebug.leave"}));
  // Opening from code opens the console too.
  debugger->SetActiveWindow(true);
  EXPECT_TRUE(engine::DebugConsole::IsOpen());
  // The console outlives the world: the window goes with the service, and the next world starts closed.
  world.Destroy(root);
  world.FlushDestroyed();
  world.Step(1.0 / 60);
  titles = engine::DebugConsole::WindowTitles();
  EXPECT_EQ(std::count(titles.begin(), titles.end(), DebuggerComponent::kConsoleTitle), 0);
  EXPECT_FALSE(engine::DebugConsole::IsOpen());
}
