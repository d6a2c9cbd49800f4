/*
 * Checks clip sampling, event firing, state changes, clip loading and the legacy Animation
 * component. The fixture builds a small object tree, AddState turns JSON text into animator
 * states, and EventLog records the events that the clips send. Some tests call Advance directly to
 * control each time step, while others step the world to check how frames, enabling and time scale
 * reach the animator. In the direct tests, the first Advance after Play samples time 0 whatever
 * its length, so step sums start from the second call.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_module.h"

using namespace engine;
using Json = nlohmann::json;

namespace {
// Sits on the animated object and stores event arguments in the order they arrive, so tests can
// compare the whole sequence.
struct EventLog : Component {
  std::vector<std::string> got;
  // Runs inside the event delivery, which lets a test change the animator's state in the middle of
  // a step.
  std::function<void(const std::string&)> onEvent;
  bool ReceiveMessage(const std::string& method, const std::string& argument) override {
    if (method != "AnimationFrameEvnet") return false;
    got.push_back(argument);
    if (onEvent) onEvent(argument);
    return true;
  }
};

// One clip covers linear, smooth and on/off keys, with events at both ends and in the middle. The
// path "Missing/Child" matches no object in the fixture, so the tests using this clip also show
// that such a track does not disturb the others.
const char* kClip = R"({
  "name": "Show", "length": 1.0,
  "tracks": [
    {"path": "", "property": "localPosition", "keys": [[0, 0, 0, 0], [1, 10, 20, 0]]},
    {"path": "Panel", "property": "alpha", "interpolation": "smooth", "keys": [[0, 0], [1, 1]]},
    {"path": "Panel/Badge", "property": "active", "keys": [[0, 0], [0.5, 1]]},
    {"path": "Missing/Child", "property": "localScale", "keys": [[0, 1], [1, 2]]}
  ],
  "events": [ {"time": 0, "function": "AnimationFrameEvnet", "argument": "start"},
              {"time": 0.5, "function": "AnimationFrameEvnet", "argument": "mid"},
              {"time": 1.0, "function": "AnimationFrameEvnet", "argument": "end"} ]
})";

// Builds Root > Panel > Badge, the names that the clip's track paths use relative to Root, where
// the animator sits.
struct AnimFixture : ::testing::Test {
  World world{std::make_unique<TestClock>()};
  GameObject* root = nullptr;
  GameObject* panel = nullptr;
  GameObject* badge = nullptr;
  Animator* animator = nullptr;
  EventLog* log = nullptr;

  AnimFixture() {
    InstallUIModule(world);
    root = world.CreateObject("Root");
    panel = world.CreateObject("Panel", root);
    panel->AddComponent<CanvasGroup>();
    badge = world.CreateObject("Badge", panel);
    // The log shares the animator's object, which is where the clip events are received.
    log = root->AddComponent<EventLog>();
    animator = root->AddComponent<Animator>();
  }
  void AddState(const std::string& name, const char* clipJson, bool loop = false, const std::string& next = {}) {
    Animator::State s;
    s.name = name;
    s.clip = AnimationClip::FromJson(Json::parse(clipJson), name);
    // Sets looping explicitly to 1 or 0 for each state, so a test does not rely on a loop setting
    // from the clip.
    s.loopOverride = loop ? 1 : 0;
    s.next = next;
    animator->AddState(std::move(s));
  }
};
}  // namespace

TEST_F(AnimFixture, TracksSampleLinearSmoothAndStepKeys) {
  AddState("Show", kClip);
  animator->Play("Show");
  struct Step {
    float dt;
    float x, alpha;
    bool badge;
  };
  // Alpha follows 3t^2 - 2t^3: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625, while the linear x
  // is 10 * 0.25 = 2.5.
  const Step steps[] = {
      {0.0f, 0.0f, 0.0f, false},    // first step after Play shows the start pose
      {0.25f, 2.5f, 0.15625f, false},
      {0.25f, 5.0f, 0.5f, true},    // the step key switches at exactly 0.5
      {0.5f, 10.0f, 1.0f, true},
      {0.5f, 10.0f, 1.0f, true},    // held at the end
  };
  for (const Step& s : steps) {
    animator->Advance(s.dt);
    EXPECT_NEAR(root->GetTransform().LocalPosition().x, s.x, 1e-4f);
    // The y key ends at 20 and x at 10, so y is twice x at each linear step.
    EXPECT_NEAR(root->GetTransform().LocalPosition().y, s.x * 2, 1e-4f);
    EXPECT_NEAR(panel->GetComponent<CanvasGroup>()->Alpha(), s.alpha, 1e-4f);
    EXPECT_EQ(badge->ActiveSelf(), s.badge);
  }
  // The steps add up to 1.5 s on a 1 s clip; the pose stops at the end but the normalized time
  // does not.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4f) << "keeps counting past the end";
}

TEST_F(AnimFixture, EventsFireOnceEachIncludingOneExactlyAtTheEnd) {
  AddState("Show", kClip);
  animator->Play("Show");
  // The first call samples 0 and the other seven reach 1.75 s, so the steps after 1.0 would expose
  // an end event that fired twice.
  for (int i = 0; i < 8; ++i) animator->Advance(0.25f);
  EXPECT_EQ(log->got, (std::vector<std::string>{"start", "mid", "end"}));
  // Playing again starts over, events included.
  animator->Play("Show");
  animator->Advance(2.0f);  // the pose at 0, "start"
  animator->Advance(2.0f);  // one long step passes both other events
  EXPECT_EQ(log->got, (std::vector<std::string>{"start", "mid", "end", "start", "mid", "end"}));
}

TEST_F(AnimFixture, LoopingClipFiresItsEventsOnEveryLoop) {
  AddState("Loop", kClip, /*loop=*/true);
  animator->Play("Loop");
  animator->Advance(0.0f);
  // The Advance(0) above used up the start sample, so these twelve steps count in full: 12 * 0.25
  // = 3 s.
  for (int i = 0; i < 12; ++i) animator->Advance(0.25f);  // 3 s: three whole loops
  auto count = [&](const char* e) { return std::count(log->got.begin(), log->got.end(), e); };
  EXPECT_EQ(count("start"), 4);  // at 0, 1, 2, 3
  EXPECT_EQ(count("mid"), 3);
  EXPECT_EQ(count("end"), 3);    // at 1, 2, 3: the end of a loop and the start of the next both fire
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 3.0f, 1e-4f);
  // A single long step over several loops fires each pass too.
  log->got.clear();
  // Runs from 3 s to 5 s in one step and passes the middle of two loops, at 3.5 and 4.5.
  animator->Advance(2.0f);
  EXPECT_EQ(count("mid"), 2);
}

TEST_F(AnimFixture, NextStateTriggersAndHandlersThatReplay) {
  AddState("In", R"({"length": 0.5, "events": [{"time": 0.5, "function": "AnimationFrameEvnet", "argument": "in"}]})",
           false, "Idle");
  AddState("Idle", R"({"length": 1, "events": [{"time": 0.1, "function": "AnimationFrameEvnet", "argument": "idle"}]})",
           true);
  AddState("Out", R"({"length": 0.2})");
  // The three fields are source, target and trigger; "Any" lets the trigger "Close" lead to Out
  // from whichever state is current, here Idle.
  animator->AddTransition({"Any", "Out", "Close"});
  animator->Play("In");
  animator->Advance(0.0f);
  // The 0.25 s left over is carried into Idle rather than lost, and it passes Idle's event at 0.1,
  // so both events arrive in this one step.
  animator->Advance(0.75f);  // ends In at 0.5 and runs 0.25 s into Idle
  EXPECT_EQ(animator->CurrentState(), "Idle");
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f, 1e-4f);
  EXPECT_EQ(log->got, (std::vector<std::string>{"in", "idle"}));

  animator->SetTrigger("Close");
  animator->Advance(0.1f);
  EXPECT_EQ(animator->CurrentState(), "Out");
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Out"));

  // A handler that plays another state stops the rest of the events of this step.
  log->got.clear();
  AddState("Two", R"({"length": 1, "events": [{"time": 0.2, "function": "AnimationFrameEvnet", "argument": "a"},
                                                {"time": 0.4, "function": "AnimationFrameEvnet", "argument": "b"}]})");
  log->onEvent = [&](const std::string& e) {
    if (e == "a") animator->Play("Out");
  };
  animator->Play("Two");
  animator->Advance(0.0f);
  // The step covers the events at 0.2 and 0.4, but the handler for "a" has already moved to Out,
  // so "b" must not arrive.
  animator->Advance(0.5f);
  EXPECT_EQ(log->got, (std::vector<std::string>{"a"}));
  EXPECT_EQ(animator->CurrentState(), "Out");

  // Unknown states are refused without a change.
  animator->Play("Nope");
  EXPECT_EQ(animator->CurrentState(), "Out");
}

TEST_F(AnimFixture, WorldStepsEnabledAnimatorsInGameTime) {
  AddState("Show", kClip);
  animator->Play("Show");
  // Frame one samples the start and the other thirty add 30 / 60 = 0.5 s, half of the 1 s clip.
  world.StepFrames(31, 1.0 / 60.0);  // the first frame samples the start
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 1e-3f);
  animator->SetEnabled(false);
  world.StepFrames(30, 1.0 / 60.0);
  EXPECT_NEAR(root->GetTransform().LocalPosition().x, 5.0f, 1e-2f) << "a disabled animator keeps its pose";
  animator->SetEnabled(true);  // starts the default state anew
  EXPECT_EQ(animator->CurrentState(), "Show");
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.0f, 1e-6f);
  // A time scale of 0 stops game time while frames go on, which separates an animator on game time
  // from one on unscaled time.
  world.SetTimeScale(0.0f);
  world.StepFrames(30, 1.0 / 60.0);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.0f, 1e-6f) << "paused game time";
  animator->SetUnscaledTime(true);
  // Thirty frames are 0.5 s of unscaled time; the limit of 0.4 leaves room for a frame or two that
  // adds nothing.
  world.StepFrames(30, 1.0 / 60.0);
  EXPECT_GT(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.4f);
}

TEST_F(AnimFixture, ClipFilesLoadFromContentAndBadOnesAreReported) {
  std::string dir = ::testing::TempDir();
  ObjectLoader::SetContentRoot(dir);
  AnimationClip::ClearCache();
  {
    // Each stream is a temporary that closes at the end of its statement, so the files are fully
    // written before Deserialize reads them.
    std::ofstream(dir + "/good.anim") << kClip;
    std::ofstream(dir + "/bad.anim") << R"({"tracks": [{"property": "wobble", "keys": [[0, 1]]}]})";
  }
  std::vector<std::string> errors;
  // The sink writes to the local errors vector, so it has to be removed before this test returns.
  int sink = Log::AddSink([&](LogLevel l, const std::string& m) {
    if (l == LogLevel::Error) errors.push_back(m);
  });
  GameObject* g = world.CreateObject("FromContent");
  auto* a = g->AddComponent<Animator>();
  a->Deserialize(Json::parse(R"({"defaultState": "Good",
      "states": [{"name": "Good", "clip": "good.anim"}, {"name": "Bad", "clip": "bad.anim"},
                 {"name": "Gone", "clip": "missing.anim"}]})"));
  Log::RemoveSink(sink);
  // One error comes from the unknown property "wobble" and one from the file that does not exist;
  // the good clip adds none.
  EXPECT_EQ(errors.size(), 2u);
  // Uses ASSERT because the next line dereferences the clip.
  ASSERT_TRUE(a->States().at("Good").clip);
  EXPECT_FLOAT_EQ(a->States().at("Good").clip->length, 1.0f);
  EXPECT_FALSE(a->States().at("Bad").clip);
  a->Play("Bad");  // a state without a clip plays nothing, harmlessly
  a->Advance(0.5f);
  EXPECT_EQ(a->CurrentState(), "Bad");
  // A state without a clip reports itself as finished after the 0.5 s step, since it has no length
  // to measure progress against.
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo().normalizedTime, 1.0f);
  // Puts back the content root and empties the clip cache, so later tests do not depend on the
  // temporary directory.
  ObjectLoader::SetContentRoot(".");
  AnimationClip::ClearCache();
}

TEST_F(AnimFixture, LegacyAnimationPlaysOneClipToItsEnd) {
  GameObject* g = world.CreateObject("Legacy");
  auto* anim = g->AddComponent<Animation>();
  anim->AddClip(AnimationClip::FromJson(Json::parse(kClip), "Show"), "Show");
  EXPECT_TRUE(anim->Play("Show"));
  EXPECT_TRUE(anim->IsPlaying("Show"));
  // 70 frames are about 1.17 s, enough to pass the 1 s clip even if one frame only samples the
  // start. The final x must be the last key's 10.
  world.StepFrames(70, 1.0 / 60.0);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_NEAR(g->GetTransform().LocalPosition().x, 10.0f, 1e-4f);
  EXPECT_FALSE(anim->Play("Other"));
}
