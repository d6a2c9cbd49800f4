// SDKComponent through the scripted native service: outgoing calls, callbacks, the ad status rule,
// and what it does with bad answers from the native side.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "framework/datanode/data_node_component.h"
#include "game/native/scripted_native_service.h"
#include "game/native/sdk_component.h"
#include "game/shell/game_entry.h"

namespace Quellar {
namespace {

using Reply = ScriptedNativeService::Reply;
using Strings = std::vector<std::string>;

// Keeps the warnings and errors logged while it lives.
class LogCapture {
 public:
  // The sink stays registered with the static log and points at this object, so the destructor
  // must take it out again.
  LogCapture() {
    m_Id = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
      if (level >= engine::LogLevel::Warning) lines.push_back(line);
    });
  }
  ~LogCapture() { engine::Log::RemoveSink(m_Id); }
  bool Contains(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  Strings lines;

 private:
  int m_Id = 0;
};

class SDKComponentTest : public ::testing::Test {
 protected:
  // The bridge is set before the component exists, because the component's Start uses it to make
  // the native object. Clearing the calls afterwards lets each test compare whole call lists; the
  // list of created classes is not cleared by it.
  void SetUp() override {
    SDKComponent::SetDefaultBridge(native);
    auto* root = world.CreateObject("GameFramework");
    nodes = root->AddComponent<framework::DataNodeComponent>();
    sdk = root->AddComponent<SDKComponent>();
    GameEntryTestAccess::SetDataNode(nodes);
    GameEntryTestAccess::SetSDK(sdk);
    Frame();  // Start: the native object is made
    native->ClearCalls();
  }
  // The default bridge and GameEntry are static. Both are reset while the world still lives, so
  // the next test does not find pointers into a destroyed one.
  void TearDown() override {
    SDKComponent::SetDefaultBridge(nullptr);
    GameEntry::ResetForNewWorld();
  }
  // One frame: queued native messages are delivered.
  void Frame() { world.Step(1.0 / 60.0); }
  // Sends a message as the native side and lets a frame deliver it.
  void Answer(const std::string& method, const std::string& message) {
    // Send just queues the message; the component sees it during the step.
    native->Send(method, message);
    Frame();
  }

  engine::World world{std::make_unique<engine::TestClock>()};
  std::shared_ptr<ScriptedNativeService> native = std::make_shared<ScriptedNativeService>();
  framework::DataNodeComponent* nodes = nullptr;
  SDKComponent* sdk = nullptr;
};

TEST_F(SDKComponentTest, CreatesTheServiceObjectOnceAtStart) {
  // Still listed although SetUp cleared the calls: creations are recorded apart from them.
  EXPECT_EQ(native->CreatedClasses(), Strings{"com.trovik.service.JniService"});
  sdk->OnEvent(1);
  sdk->HideLogo();
  EXPECT_EQ(native->CreatedClasses().size(), 1u);
  EXPECT_FALSE(sdk->IsAdReady());
  EXPECT_EQ(GameEntry::SDK(), sdk);
}

TEST_F(SDKComponentTest, OutgoingCallsUseTheJavaMethodsAndArguments) {
  // With replies switched off, the lists below hold just what the component sends by itself.
  native->SetVideoReply(Reply::Never);
  native->SetShareReply(Reply::Never);
  native->SetAdStateReply(std::nullopt);
  struct Case {
    const char* name;
    std::function<void(SDKComponent&)> call;
    Strings expected;
  };
  // Event values given as numbers travel as strings, so 100 arrives as "100". The enum cases pin
  // the numbers Java gets: SmallMoneyProp is 4 and Oil is "3". ShowAD, Share and Login also send
  // an event first, and the order counts.
  const std::vector<Case> cases = {
      {"event", [](SDKComponent& s) { s.OnEvent(50000); }, {"onEvent(50000)"}},
      {"event with text", [](SDKComponent& s) { s.OnEvent(40000, "Car 1"); }, {"onEvent(40000, \"Car 1\")"}},
      {"event with number", [](SDKComponent& s) { s.OnEvent(66000, 100); }, {"onEvent(66000, \"100\")"}},
      {"negative number", [](SDKComponent& s) { s.OnEvent(69000, -3); }, {"onEvent(69000, \"-3\")"}},
      {"video", [](SDKComponent& s) { s.ShowAD(4, "v_5", [] {}, [] {}); },
       {"onEvent(20000, \"v_5\")", "showAD(4, \"v_5\")"}},
      {"video without actions", [](SDKComponent& s) { s.ShowAD(4, "v_1"); },
       {"onEvent(20000, \"v_1\")", "showAD(4, \"v_1\")"}},
      {"share", [](SDKComponent& s) { s.Share([] {}); },
       {"onEvent(21100)", "share(\"ttt\", \"ttt2\", \"ttt3\")"}},
      {"player level", [](SDKComponent& s) { s.SetPlayerLevel(7); }, {"setPlayerLevel(7)"}},
      {"bonus", [](SDKComponent& s) { s.Bonus(500, BonusType::SmallMoneyProp); }, {"bonus(500, 4)"}},
      {"buy", [](SDKComponent& s) { s.Buy(BuyId::Oil, 1250); }, {"buy(\"3\", 1250)"}},
      {"ad status", [](SDKComponent& s) { s.GetADStatus(ADType::RewardVideo); }, {"getADStatus(4)"}},
      {"logo", [](SDKComponent& s) { s.HideLogo(); }, {"hideLogo()"}},
      {"login", [](SDKComponent& s) { s.Login([] {}); }, {"onEvent(21000)", "login()"}},
      {"rate", [](SDKComponent& s) { s.Rate(); }, {"rate()"}},
  };
  for (const auto& c : cases) {
    native->ClearCalls();
    c.call(*sdk);
    EXPECT_EQ(native->Texts(), c.expected) << c.name;
  }
  native->ClearCalls();
  sdk->GetADStatus(4);
  auto status = native->CallsTo("getADStatus");
  ASSERT_EQ(status.size(), 1u);
  // The call's text does not show which return type was asked for, so it is checked here on its
  // own.
  EXPECT_TRUE(status[0].wantsBool);
  EXPECT_EQ(status[0].className, "com.trovik.service.JniService");
}

TEST_F(SDKComponentTest, VideoSuccessRunsTheActionAndKeepsIt) {
  native->SetVideoReply(Reply::Never);
  int paid = 0;
  int failed = 0;
  sdk->ShowAD(4, "v_1", [&] { ++paid; }, [&] { ++failed; });
  // Drops the request's own event 20000, leaving just what the answer causes.
  native->ClearCalls();
  Answer("onVideoAdReward", "1#0#v_1");
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(native->EventTexts(), Strings{"onEvent(20001, \"v_1\")"});
  // A video action is stored under "AD_success_" plus its placement and stays there after it has
  // run, unlike a share, which is removed.
  EXPECT_TRUE(sdk->HasCallBack("AD_success_v_1"));
  // The same answer again pays again.
  Answer("onVideoAdReward", "1#0#v_1");
  EXPECT_EQ(paid, 2);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(native->EventTexts().size(), 2u);
}

TEST_F(SDKComponentTest, VideoSuccessWithoutActionStillReportsIt) {
  Answer("onVideoAdReward", "1#0#v_3");
  // Event 20001 reports that the video was watched and does not depend on an action being
  // registered.
  EXPECT_EQ(native->EventTexts(), Strings{"onEvent(20001, \"v_3\")"});
}

TEST_F(SDKComponentTest, VideoFailureWithAndWithoutFailureAction) {
  native->SetVideoReply(Reply::Fail);
  int paid = 0;
  int failed = 0;
  // The main form gives no failure action: a failed video does nothing at all.
  sdk->ShowAD(4, "v_2", [&] { ++paid; });
  native->ClearCalls();
  Frame();
  EXPECT_EQ(paid, 0);
  // Not even event 20003 is sent: the failure report goes together with the failure action.
  EXPECT_TRUE(native->Calls().empty());
  // The reward dialog gives one: it runs and the failure is reported.
  sdk->ShowAD(4, "v_5", [&] { ++paid; }, [&] { ++failed; });
  native->ClearCalls();
  Frame();
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(failed, 1);
  // The failure report carries the placement from the answer.
  EXPECT_EQ(native->EventTexts(), Strings{"onEvent(20003, \"v_5\")"});
}

TEST_F(SDKComponentTest, ARequestReplacesTheActionOfItsPlacementOnly) {
  native->SetVideoReply(Reply::Never);
  Strings ran;
  sdk->ShowAD(4, "v_5", [&] { ran.push_back("first v_5"); });
  sdk->ShowAD(4, "v_7", [&] { ran.push_back("v_7"); });
  sdk->ShowAD(4, "v_5", [&] { ran.push_back("second v_5"); });
  Answer("onVideoAdReward", "1#0#v_5");
  Answer("onVideoAdReward", "1#0#v_7");
  // Actions are kept by placement: the second v_5 request replaced the first, while v_7, requested
  // between the two, kept its own.
  EXPECT_EQ(ran, (Strings{"second v_5", "v_7"}));
}

TEST_F(SDKComponentTest, AnActionMayRequestItsOwnPlacementAgain) {
  native->SetVideoReply(Reply::Never);
  Strings ran;
  // Replacing the entry that is running must not destroy the running action.
  sdk->ShowAD(4, "v_6", [&] {
    std::string captured = "a text the first action owns";
    sdk->ShowAD(4, "v_6", [&] { ran.push_back("second"); });
    // Still uses the captured reference to ran after the inner ShowAD has replaced the stored
    // entry. Had the replaced function been destroyed while running, this would read freed memory,
    // so the component must run something that outlives the replacement.
    ran.push_back(captured);
  });
  Answer("onVideoAdReward", "1#0#v_6");
  Answer("onVideoAdReward", "1#0#v_6");
  // The second answer finds the replacement, so the inner request was really stored and not
  // overwritten when the first action ended.
  EXPECT_EQ(ran, (Strings{"a text the first action owns", "second"}));
}

TEST_F(SDKComponentTest, AnswerForAnOwnerThatIsGonePaysNothingButTheVideoIsReported) {
  native->SetVideoReply(Reply::Never);
  LogCapture log;
  int paid = 0;
  engine::GameObject* form = world.CreateObject("Form");
  // The owner is held weakly, so the request does not keep the form alive and the component can
  // tell when it is gone. Both actions count into paid, so either of them running would show.
  sdk->ShowAD(4, "v_5", engine::Weak(form->AddComponent<engine::Component>()), [&] { ++paid; }, [&] { ++paid; });
  world.Destroy(form);
  // Destroy alone leaves the object until the next flush. Flushing here makes sure that the owner
  // is gone before the answers come.
  world.FlushDestroyed();
  native->ClearCalls();
  Answer("onVideoAdReward", "1#0#v_5");
  Answer("onVideoAdReward", "0#0#v_5");
  EXPECT_EQ(paid, 0);
  // The watched video still counts; a failure with nobody to tell stays silent.
  EXPECT_EQ(native->EventTexts(), Strings{"onEvent(20001, \"v_5\")"});
  EXPECT_TRUE(log.Contains("gone"));
  // Finding its owner gone removes the entry, where a video action with a living owner stays
  // stored.
  EXPECT_FALSE(sdk->HasCallBack("AD_success_v_5"));
  // While the owner lives, its actions run as any other.
  auto* living = world.CreateObject("Living")->AddComponent<engine::Component>();
  sdk->ShowAD(4, "v_5", engine::Weak(living), [&] { ++paid; });
  Answer("onVideoAdReward", "1#0#v_5");
  EXPECT_EQ(paid, 1);
}

TEST_F(SDKComponentTest, ThrowingActionIsLoggedAndLaterAnswersStillArrive) {
  native->SetVideoReply(Reply::Never);
  LogCapture log;
  int paid = 0;
  sdk->ShowAD(4, "v_1", [] { throw std::runtime_error("reward broke"); });
  sdk->ShowAD(4, "v_2", [&] { ++paid; });
  native->ClearCalls();
  // Both answers go into the same frame: an exception that escaped the first would keep the second
  // from being delivered in it.
  native->Send("onVideoAdReward", "1#0#v_1");
  native->Send("onVideoAdReward", "1#0#v_2");
  Frame();
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(log.Contains("reward broke"));
  // The first video is reported as watched although its action threw.
  EXPECT_EQ(native->EventTexts(), (Strings{"onEvent(20001, \"v_1\")", "onEvent(20001, \"v_2\")"}));
}

TEST_F(SDKComponentTest, MalformedVideoAnswersAreLoggedAndIgnored) {
  native->SetVideoReply(Reply::Never);
  int ran = 0;
  // Both placements get a success and a failure action that raise the same counter, so a bad
  // message taken either way would be noticed.
  for (const char* p : {"v_1", "v_5"}) {
    sdk->ShowAD(4, p, [&] { ++ran; }, [&] { ++ran; });
  }
  native->ClearCalls();
  const char* bad[] = {
      "",              // nothing
      "1",             // one field
      "1#0",           // two fields
      "1#0#v_1#more",  // four fields
      "##",            // empty fields
      "yes#0#v_1",     // result not a number
      "1#zero#v_1",    // second field not a number
      "1.0#0#v_1",     // not an integer
      "1#0x1#v_1",     // not decimal
      "1 1#0#v_1",     // two numbers
      "99999999999#0#v_1",  // beyond 32 bits
      "1#0#",          // no placement
  };
  for (const char* message : bad) {
    // A fresh capture for each message: every bad one has to log its own warning and can not pass
    // on an earlier one's.
    LogCapture log;
    Answer("onVideoAdReward", message);
    EXPECT_FALSE(log.lines.empty()) << "no warning for '" << message << "'";
  }
  EXPECT_EQ(ran, 0);
  // A malformed answer sends no event either, not even the 20001 that a well-formed success sends
  // for a placement with no action.
  EXPECT_TRUE(native->Calls().empty());
  // Blanks and signs around the numbers are fine, as the native side's parser accepts them.
  Answer("onVideoAdReward", " +1 #-7#v_5");
  // Read as result 1 and second number -7, so the success action of v_5 runs once. The second
  // number must parse, but its value does not keep the reward back.
  EXPECT_EQ(ran, 1);
}

TEST_F(SDKComponentTest, UnknownPlacementPaysNothingButAWatchedVideoIsReported) {
  native->SetVideoReply(Reply::Never);
  int ran = 0;
  // Gives the component one known placement, so the cases fail on the name and not because nothing
  // was requested at all. V_1 differs from it just in case.
  sdk->ShowAD(4, "v_1", [&] { ++ran; }, [&] { ++ran; });
  native->ClearCalls();
  struct Case {
    const char* message;
    Strings events;
  } cases[] = {
      {"1#0#v_99", {"onEvent(20001, \"v_99\")"}},
      {"1#0#V_1", {"onEvent(20001, \"V_1\")"}},  // placements are exact
      {"0#0#v_99", {}},                           // a failure is reported only to a failure action
  };
  for (const auto& c : cases) {
    LogCapture log;
    native->ClearCalls();
    Answer("onVideoAdReward", c.message);
    EXPECT_TRUE(log.Contains("unknown placement")) << c.message;
    EXPECT_EQ(native->EventTexts(), c.events) << c.message;
  }
  // None of the answers fell back to the v_1 actions.
  EXPECT_EQ(ran, 0);
}

TEST_F(SDKComponentTest, UnknownMethodIsLoggedAndIgnored) {
  LogCapture log;
  Answer("onSomethingElse", "1#0#v_1");
  // The log line names the method, so an answer the component does not handle can be traced.
  EXPECT_TRUE(log.Contains("onSomethingElse"));
  EXPECT_TRUE(native->Calls().empty());
}

TEST_F(SDKComponentTest, AdStateFollowsTheLastMessage) {
  struct Case {
    Strings messages;
    bool ready;
  };
  // Ready means that the last message was exactly "1": neither a blank in front nor a leading zero
  // is accepted. The cases that begin with "1" show that any other text switches the state off
  // instead of being ignored.
  const std::vector<Case> cases = {
      {{"1"}, true},
      {{"0"}, false},
      {{"1", "0"}, false},
      {{"1", "anything"}, false},
      {{"1", ""}, false},
      {{"0", "1"}, true},
      {{"1", "1"}, true},
      {{" 1"}, false},
      {{"true"}, false},
      {{"1", "01"}, false},
  };
  for (const auto& c : cases) {
    // Starts each case from not ready, so that a case can not pass on the state the one before
    // left.
    Answer("SetAdState", "0");
    for (const auto& m : c.messages) Answer("SetAdState", m);
    EXPECT_EQ(sdk->IsAdReady(), c.ready) << ::testing::PrintToString(c.messages);
  }
}

TEST_F(SDKComponentTest, AdStatusIsTheLastAnswerAndAsksForTheNext) {
  // The reply is sent for each getADStatus call and arrives as a SetAdState message in a later
  // frame.
  native->SetAdStateReply("1");
  // The answer comes later: the first question still gets the old state.
  EXPECT_FALSE(sdk->GetADStatus(4));
  Frame();
  EXPECT_TRUE(sdk->GetADStatus(4));
  native->SetAdStateReply("0");
  // The new reply is set but not delivered yet, so this still returns the earlier "1"; its own
  // question brings the "0" that the next check sees.
  EXPECT_TRUE(sdk->GetADStatus(4));
  Frame();
  EXPECT_FALSE(sdk->GetADStatus(4));
  // Each of the four checks asked the native side once, whatever it returned.
  EXPECT_EQ(native->Count("getADStatus"), 4);
}

TEST_F(SDKComponentTest, NoVideoDuringTheFirstFiveRunsAfterInstall) {
  struct Case {
    const char* name;
    std::optional<bool> firstGame;
    std::optional<int> gameTimes;
    bool expected;
    bool asksNative;
  };
  // Blocked while FirstGame is true and GameTimes is below 5: a count of 4 is refused, 5 is
  // allowed. A missing count is treated as too few runs, while a missing FirstGame does not block.
  // When blocked, the native side is not asked at all.
  const std::vector<Case> cases = {
      {"first launch, no run yet", true, 0, false, false},
      {"first launch, fourth run", true, 4, false, false},
      {"first launch, fifth run done", true, 5, true, true},
      {"first launch, many runs", true, 40, true, true},
      {"later launch, no run yet", false, 0, true, true},
      {"later launch, two runs", false, 2, true, true},
      {"first launch, runs not counted yet", true, std::nullopt, false, false},
      {"nothing known yet", std::nullopt, std::nullopt, true, true},
  };
  native->SetAdStateReply("1");
  for (const auto& c : cases) {
    // Removes the values of the case before; otherwise a case that leaves one unset would inherit
    // it.
    nodes->Clear();
    if (c.firstGame) nodes->SetBool("FirstGame", *c.firstGame);
    if (c.gameTimes) nodes->SetInt("GameTimes", *c.gameTimes);
    // With the state ready in each case, a false can only come from the rule about runs.
    Answer("SetAdState", "1");  // the native side has a video
    native->ClearCalls();
    EXPECT_EQ(sdk->GetADStatus(4), c.expected) << c.name;
    EXPECT_EQ(native->Count("getADStatus"), c.asksNative ? 1 : 0) << c.name;
  }
}

TEST_F(SDKComponentTest, ShareSuccessRunsThePendingShareOnce) {
  native->SetShareReply(Reply::Never);
  int shared = 0;
  // Nothing pending: nothing happens.
  Answer("ShareSuccess", "done");
  // With no share pending the completion is not reported either, in contrast to a watched video.
  EXPECT_TRUE(native->Calls().empty());

  sdk->Share([&] { ++shared; });
  native->ClearCalls();
  Answer("ShareSuccess", "done");
  EXPECT_EQ(shared, 1);
  // The event carries the text of the completion message.
  EXPECT_EQ(native->EventTexts(), Strings{"onEvent(21101, \"done\")"});
  // A share is used up by its completion, so a repeated message can not reward it twice.
  EXPECT_FALSE(sdk->HasCallBack("share"));
  // A second completion finds nothing pending.
  Answer("ShareSuccess", "done");
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(native->EventTexts().size(), 1u);
}

TEST_F(SDKComponentTest, AShareStartedByTheShareActionKeepsItsCallback) {
  native->SetShareReply(Reply::Never);
  Strings ran;
  sdk->Share([&] {
    ran.push_back("first");
    sdk->Share([&] { ran.push_back("second"); });
  });
  Answer("ShareSuccess", "1");
  // The first entry has to be removed before its action runs. Removed afterwards, it would take
  // the new share with it, since both use the key "share".
  EXPECT_TRUE(sdk->HasCallBack("share"));
  Answer("ShareSuccess", "1");
  EXPECT_EQ(ran, (Strings{"first", "second"}));
}

TEST_F(SDKComponentTest, ShareThatNeverCompletesRunsNothing) {
  native->SetShareReply(Reply::Never);
  int shared = 0;
  sdk->Share([&] { ++shared; });
  // Half a second of frames with no answer: the share stays pending and is not taken as done.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(shared, 0);
  EXPECT_TRUE(sdk->HasCallBack("share"));
}

TEST_F(SDKComponentTest, ScriptedRepliesDriveTheWholeRoundTrip) {
  native->SetVideoReply(Reply::Succeed);
  native->SetShareReply(Reply::Succeed, "shared");
  Strings ran;
  sdk->ShowAD(4, "v_7", [&] { ran.push_back("video"); });
  sdk->Share([&] { ran.push_back("share"); });
  EXPECT_TRUE(ran.empty());  // answers arrive on the main loop, never inside the call
  Frame();
  EXPECT_EQ(ran, (Strings{"video", "share"}));
  // Both requests go out first, then the two reports in the order the answers were queued.
  EXPECT_EQ(native->EventTexts(), (Strings{"onEvent(20000, \"v_7\")", "onEvent(21100)", "onEvent(20001, \"v_7\")",
                                           "onEvent(21101, \"shared\")"}));
}

TEST(SDKComponentWithoutService, MissingNativeClassIsLoggedOnceAndCallsAreIgnored) {
  // Built without the fixture, whose SetUp starts the component with the class available.
  auto native = std::make_shared<ScriptedNativeService>();
  native->SetClassAvailable(false);
  SDKComponent::SetDefaultBridge(native);
  // Made before the component, so that the error from its Start is captured.
  LogCapture log;
  {
    engine::World world{std::make_unique<engine::TestClock>()};
    auto* sdk = world.CreateObject("GameFramework")->AddComponent<SDKComponent>();
    world.Step(1.0 / 60.0);
    int paid = 0;
    sdk->ShowAD(4, "v_1", [&] { ++paid; });
    sdk->OnEvent(1);
    // Without a native object there is nobody to ask, and the state keeps its initial false.
    EXPECT_FALSE(sdk->GetADStatus(4));
    world.Step(1.0 / 60.0);
    EXPECT_EQ(paid, 0);
  }
  SDKComponent::SetDefaultBridge(nullptr);
  int errors = 0;
  for (const auto& l : log.lines)
    if (l.find("native service object") != std::string::npos) ++errors;
  // One error for the failed creation; the calls made afterwards do not log it again.
  EXPECT_EQ(errors, 1);
  // The calls stop in the component and do not reach the native side, not even the event that goes
  // with ShowAD.
  EXPECT_TRUE(native->Calls().empty());
}

}  // namespace
}  // namespace Quellar
