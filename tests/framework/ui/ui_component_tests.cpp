/*
 * Drives UIComponent frame by frame with small JSON layouts written to a content folder, and
 * checks which hooks the forms receive. An open request returns a serial id at once; the form
 * appears some frames later, and the outcome arrives as a success or failure event. Form logics
 * are created from registered names, so they report back through the file-wide g_Hooks list. Where
 * order matters, a test clears that list just before the action and compares it whole.
 */
#include <gtest/gtest.h>

#include "engine/scene/component_registry.h"
#include "framework/ui/ui_component.h"
#include "tests/framework/resource/content_fixture.h"

using framework::CloseUIFormCompleteEventArgs;
using framework::OpenUIFormFailureEventArgs;
using framework::OpenUIFormSuccessEventArgs;
using framework::UIComponent;
using framework::UIForm;
using framework::UIFormLogic;

namespace {

// Entries read like "A:open", object name then hook. The list outlives each test and its world, so
// SetUp must empty it.
std::vector<std::string> g_Hooks;
// Off by default, because depths also change while forms open and close, which would add entries
// to the exact lists other tests compare.
bool g_RecordDepth = false;

// Each logging override runs the base hook first, so an entry means the base part has finished.
// Updates are counted instead of logged, since their number depends on the frames a test runs.
class TestForm : public UIFormLogic {
 public:
  void OnInit(const std::any& ud) override { UIFormLogic::OnInit(ud); Log("init"); }
  void OnOpen(const std::any& ud) override { UIFormLogic::OnOpen(ud); Log("open"); }
  void OnClose(bool s, const std::any& ud) override { UIFormLogic::OnClose(s, ud); Log(s ? "shutdown" : "close"); }
  void OnPause() override { UIFormLogic::OnPause(); Log("pause"); }
  void OnResume() override { UIFormLogic::OnResume(); Log("resume"); }
  void OnCover() override { UIFormLogic::OnCover(); Log("cover"); }
  void OnReveal() override { UIFormLogic::OnReveal(); Log("reveal"); }
  void OnRefocus(const std::any& ud) override { UIFormLogic::OnRefocus(ud); Log("refocus"); }
  void OnUpdate(float e, float r) override { UIFormLogic::OnUpdate(e, r); ++updates; }
  void OnDepthChanged(int g, int d) override {
    UIFormLogic::OnDepthChanged(g, d);
    groupDepth = g;
    depth = d;
    if (g_RecordDepth) Log("depth " + std::to_string(g) + "." + std::to_string(d));
  }
  void Log(const std::string& what) { g_Hooks.push_back(GetGameObject()->Name() + ":" + what); }
  int updates = 0;
  int groupDepth = -1;
  int depth = -1;
};
// Registered as a component rather than as a form logic, so a layout brings it in through its
// "components" list, not its "logic" name.
class CarriedForm : public TestForm {};
// A sibling of CarriedForm, so a dynamic_cast to one fails on the other and shows which path
// produced the logic.
class ResolvedForm : public TestForm {};

class RecordingHelper : public framework::UIGroupHelperBase {
 public:
  void SetDepth(int d) override { depths.push_back(d); }
  std::vector<int> depths;
};

QUELLAR_REGISTER_UI_FORM_LOGIC(TestForm, "Test.Form");
QUELLAR_REGISTER_UI_FORM_LOGIC(ResolvedForm, "Test.ResolvedForm");
QUELLAR_REGISTER_COMPONENT(CarriedForm, "Test.CarriedForm");

// The name becomes the prefix of the hook entries. It is pasted in unescaped, so it must not
// contain quotes or backslashes.
std::string Layout(const std::string& name) {
  return R"({ "name": ")" + name + R"(", "logic": "Test.Form", "layer": 5, "gameObjects": ["Title", "Ok"],
              "children": [ { "name": "Title", "layer": 5 }, { "name": "Ok" } ] })";
}
std::string A = "Assets/GameMain/UI/UIForms/A.object";
std::string B = "Assets/GameMain/UI/UIForms/B.object";
std::string C = "Assets/GameMain/UI/UIForms/C.object";

class UITest : public quellar_test::ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    g_Hooks.clear();
    g_RecordDepth = false;
    ui = root->AddComponent<UIComponent>();
    ui->AddUIGroup("Default", 2);
    for (auto* n : {"A", "B", "C"}) Write("Assets/GameMain/UI/UIForms/" + std::string(n) + ".object", Layout(n));
    opened = Watch<OpenUIFormSuccessEventArgs>();
    failed = Watch<OpenUIFormFailureEventArgs>();
  }
  // Runs three frames after the request, enough for these loads to finish. The id comes back even
  // if the open failed, so it is no proof that the form is open.
  int Open(const std::string& asset, bool pauseCovered = false, std::any ud = {}) {
    int id = ui->OpenUIForm(asset, "Default", 0, pauseCovered, std::move(ud));
    Frames(3);
    return id;
  }
  // Gives null both for an id with no open form and for a logic that is not a TestForm.
  TestForm* Logic(int serialId) {
    UIForm* f = ui->GetUIForm(serialId);
    return f ? dynamic_cast<TestForm*>(f->Logic()) : nullptr;
  }
  UIComponent* ui = nullptr;
  std::shared_ptr<std::vector<quellar_test::Seen<OpenUIFormSuccessEventArgs>>> opened;
  std::shared_ptr<std::vector<quellar_test::Seen<OpenUIFormFailureEventArgs>>> failed;
};

TEST_F(UITest, OpenGivesANewSerialIdAndOpensOnALaterFrame) {
  Frames(1);
  // Taken before the request, so the success event must carry a strictly greater frame number: the
  // open may not complete inside the call.
  const int64_t requested = Frame();
  int first = ui->OpenUIForm(A, "Default", 50, false, std::any(7));
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(ui->IsLoadingUIForm(first));
  EXPECT_TRUE(ui->IsLoadingUIForm(A));
  EXPECT_EQ(ui->GetUIForm(first), nullptr) << "not open before its layout loaded";
  Frames(3);
  ASSERT_TRUE(ui->HasUIForm(first));
  EXPECT_FALSE(ui->IsLoadingUIForm(first));
  ASSERT_EQ(opened->size(), 1u);
  EXPECT_GT(opened->front().frame, requested);
  EXPECT_EQ(opened->front().event.SerialId(), first);
  EXPECT_EQ(std::any_cast<int>(opened->front().event.UserData()), 7);

  UIForm* form = ui->GetUIForm(A);
  ASSERT_EQ(form, ui->GetUIForm(first));
  EXPECT_EQ(form->UIFormAssetName(), A);
  EXPECT_EQ(form->GetUIGroup()->Name(), "Default");
  TestForm* logic = Logic(first);
  ASSERT_NE(logic, nullptr);
  EXPECT_TRUE(logic->Available());
  EXPECT_TRUE(logic->Visible());
  EXPECT_EQ(logic->SerialId(), first);
  EXPECT_EQ(logic->InstanceRoot()->Name(), "A");
  ASSERT_NE(logic->Layout(), nullptr);
  EXPECT_EQ((*logic->Layout())["gameObjects"], nlohmann::json::array({"Title", "Ok"}));
  EXPECT_EQ(logic->InstanceRoot()->Parent(), ui->GetUIGroup("Default")->GroupObject());

  // Every call gets the next id, the failed ones included.
  EXPECT_EQ(ui->OpenUIForm(B, "Nowhere"), first + 1);
  EXPECT_EQ(ui->OpenUIForm(B, "Default"), first + 2);
  // A must get exactly one update in each of the next two frames, even while B's load goes on
  // beside it.
  const int before = logic->updates;
  Frames(2);
  EXPECT_EQ(logic->updates, before + 2);
}

TEST_F(UITest, CoverRevealPauseAndResumeFollowTheStack) {
  struct Case {
    const char* what;
    bool pauseCovered;
    std::vector<std::string> onOpenB;
    std::vector<std::string> onCloseB;
  } cases[] = {
      {"B leaves A running", false,
       {"B:init", "B:open", "B:resume", "B:reveal", "A:cover"},
       {"B:cover", "B:pause", "B:close", "A:reveal"}},
      {"B pauses A", true,
       {"B:init", "B:open", "B:resume", "B:reveal", "A:cover", "A:pause"},
       {"B:cover", "B:pause", "B:close", "A:resume", "A:reveal"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui->CloseAllLoadedUIForms();
    ui->SetInstanceCapacity(0);  // fresh instances, so every case starts with init
    // Closing the form left from the previous round logs entries too, so the list is emptied after
    // that.
    g_Hooks.clear();
    int a = Open(A);
    EXPECT_EQ(g_Hooks, (std::vector<std::string>{"A:init", "A:open", "A:resume", "A:reveal"}));
    g_Hooks.clear();
    int b = Open(B, c.pauseCovered);
    EXPECT_EQ(g_Hooks, c.onOpenB);
    EXPECT_EQ(ui->GetUIGroup("Default")->CurrentUIForm(), ui->GetUIForm(b));
    EXPECT_TRUE(ui->GetUIGroup("Default")->IsCovered(ui->GetUIForm(a)));
    EXPECT_EQ(Logic(a)->Visible(), !c.pauseCovered) << "a paused form is hidden";
    // Read after B has opened, so only the next two frames count: a paused A keeps this number, a
    // merely covered A gains 2.
    const int updatesOfA = Logic(a)->updates;
    Frames(2);
    EXPECT_EQ(Logic(a)->updates, updatesOfA + (c.pauseCovered ? 0 : 2)) << "paused forms get no updates";
    g_Hooks.clear();
    // No frame runs between the close and the check, so the whole chain, A's return included, has
    // to happen inside CloseUIForm.
    ui->CloseUIForm(b);
    EXPECT_EQ(g_Hooks, c.onCloseB);
    EXPECT_TRUE(Logic(a)->Visible());
  }
}

TEST_F(UITest, DepthsCountFromTheBottomOfTheGroup) {
  // Declarators are initialised left to right, so the stack is A, B, C from the bottom. Closing B
  // later closes the gap, and C drops from 3 to 2.
  int a = Open(A), b = Open(B), c = Open(C);
  EXPECT_EQ(Logic(c)->depth, 3);
  EXPECT_EQ(Logic(b)->depth, 2);
  EXPECT_EQ(Logic(a)->depth, 1);
  EXPECT_EQ(Logic(a)->groupDepth, 2);
  ui->CloseUIForm(b);
  EXPECT_EQ(Logic(c)->depth, 2);
  EXPECT_EQ(Logic(a)->depth, 1);

  // Recording starts only now, so the list holds just the group change. Forms are told from the
  // top down, with the new group depth 4 before their unchanged depths 2 and 1.
  g_RecordDepth = true;
  g_Hooks.clear();
  ui->SetUIGroupDepth("Default", 4);
  EXPECT_EQ(g_Hooks, (std::vector<std::string>{"C:depth 4.2", "A:depth 4.1"}));
}

TEST_F(UITest, AClosedInstanceIsReusedWithoutInit) {
  auto closed = Watch<CloseUIFormCompleteEventArgs>();
  int first = Open(A);
  engine::GameObject* object = ui->GetUIForm(first)->GetGameObject();
  // Moves one child off the layout's layer 5, so that closing has something to restore.
  ui->GetUIForm(first)->GetGameObject()->FindChild("Ok")->SetLayer(9);
  EXPECT_TRUE(ui->CloseUIForm(first, std::any(5)));
  EXPECT_FALSE(ui->HasUIForm(first));
  EXPECT_FALSE(object->ActiveSelf());
  EXPECT_EQ(object->FindChild("Ok")->Layer(), 5) << "closing restores the root's layer on the subtree";
  EXPECT_EQ(ui->PooledInstanceCount(), 1);
  Frames(2);
  ASSERT_EQ(closed->size(), 1u);
  EXPECT_EQ(closed->front().event.SerialId(), first);
  EXPECT_EQ(std::any_cast<int>(closed->front().event.UserData()), 5);

  Remove(A);  // the layout was read once and is kept
  g_Hooks.clear();
  int second = Open(A);
  ASSERT_TRUE(ui->HasUIForm(second));
  EXPECT_NE(second, first);
  EXPECT_EQ(ui->GetUIForm(second)->GetGameObject(), object);
  EXPECT_EQ(g_Hooks, (std::vector<std::string>{"A:open", "A:resume", "A:reveal"}));
  EXPECT_EQ(Logic(second)->SerialId(), second);
  EXPECT_EQ(ui->GetUIForm(first), nullptr);

  // A second open of the same asset while one is open makes a second instance.
  Write(A, Layout("A"));
  int third = Open(A);
  ASSERT_TRUE(ui->HasUIForm(third));
  EXPECT_NE(ui->GetUIForm(third)->GetGameObject(), object);
  EXPECT_EQ(ui->GetUIForms(A).size(), 2u);
  EXPECT_EQ(ui->GetUIForm(A), ui->GetUIForm(third)) << "by asset: the top-most";
}

TEST_F(UITest, FailedOpensAreReportedWithTheirSerialId) {
  Write("Assets/GameMain/UI/UIForms/NoLogic.object", R"({ "name": "NoLogic" })");
  Write("Assets/GameMain/UI/UIForms/Unknown.object", R"({ "name": "Unknown", "logic": "Test.Missing" })");
  struct Case {
    std::string asset;
    std::string group;
    std::string messagePart;
  } cases[] = {
      {A, "Nowhere", "UI group 'Nowhere' is not exist."},
      {"Assets/GameMain/UI/UIForms/Gone.object", "Default", "Gone.object"},
      {"Assets/GameMain/UI/UIForms/NoLogic.object", "Default", "names no form logic"},
      {"Assets/GameMain/UI/UIForms/Unknown.object", "Default", "Test.Missing"},
      {"", "Default", "invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.messagePart);
    failed->clear();
    // A refused request gets an id too, and exactly one failure event must carry it, together with
    // the group name and the pause flag.
    int id = ui->OpenUIForm(c.asset, c.group, 0, true, std::any(1));
    Frames(3);
    ASSERT_EQ(failed->size(), 1u);
    const auto& e = failed->front().event;
    EXPECT_EQ(e.SerialId(), id);
    EXPECT_EQ(e.UIGroupName(), c.group);
    EXPECT_TRUE(e.PauseCoveredUIForm());
    EXPECT_NE(e.ErrorMessage().find(c.messagePart), std::string::npos) << e.ErrorMessage();
    EXPECT_FALSE(ui->HasUIForm(id));
  }
  // Inactive objects are searched as well, so a leftover that was merely switched off would also
  // be found.
  EXPECT_EQ(world->FindIncludingInactive("NoLogic"), nullptr) << "the half-made instance is removed";
  EXPECT_FALSE(ui->CloseUIForm(999));
}

TEST_F(UITest, ClosingWhileLoadingCancelsTheOpen) {
  int id = ui->OpenUIForm(A, "Default");
  // The form is still loading, and closing it counts as success. Four frames, one more than Open
  // waits, then give a load that was not cancelled time to show itself.
  EXPECT_TRUE(ui->CloseUIForm(id));
  Frames(4);
  EXPECT_FALSE(ui->HasUIForm(id));
  EXPECT_TRUE(opened->empty());
  EXPECT_TRUE(g_Hooks.empty());
}

TEST_F(UITest, LogicComesFromTheLayoutItselfOrTheResolver) {
  Write("Assets/GameMain/UI/UIForms/Carried.object",
        R"({ "name": "Carried", "components": [ { "type": "Test.CarriedForm" } ] })");
  Write("Assets/GameMain/UI/UIForms/Plain.object", R"({ "name": "Plain" })");
  std::string asked;
  // Consulted for a layout that supplies no logic of its own. The record keeps the last request:
  // asset path, a space, then the layout's name.
  ui->SetUIFormLogicResolver([&](const std::string& asset, const nlohmann::json& layout) {
    asked = asset + " " + layout.value("name", "");
    return std::string("Test.ResolvedForm");
  });
  int carried = Open("Assets/GameMain/UI/UIForms/Carried.object");
  int plain = Open("Assets/GameMain/UI/UIForms/Plain.object");
  ASSERT_TRUE(ui->HasUIForm(carried));
  ASSERT_TRUE(ui->HasUIForm(plain));
  EXPECT_NE(dynamic_cast<CarriedForm*>(ui->GetUIForm(carried)->Logic()), nullptr);
  EXPECT_NE(dynamic_cast<ResolvedForm*>(ui->GetUIForm(plain)->Logic()), nullptr);
  EXPECT_EQ(asked, "Assets/GameMain/UI/UIForms/Plain.object Plain");
}

TEST_F(UITest, RefocusBringsAFormBackToTheTop) {
  // B opens without pausing A, so the refocus swaps only cover and reveal. The refocus hook comes
  // last, when A is already revealed.
  int a = Open(A), b = Open(B);
  g_Hooks.clear();
  EXPECT_TRUE(ui->RefocusUIForm(ui->GetUIForm(a), std::any(1)));
  EXPECT_EQ(ui->GetUIGroup("Default")->CurrentUIForm(), ui->GetUIForm(a));
  EXPECT_EQ(g_Hooks, (std::vector<std::string>{"A:reveal", "B:cover", "A:refocus"}));
  EXPECT_EQ(Logic(a)->depth, 2);
  EXPECT_EQ(Logic(b)->depth, 1);
}

TEST_F(UITest, GroupHelpersFollowTheGroupDepth) {
  RecordingHelper* made = nullptr;
  // Ownership leaves with the returned pointer, so the test keeps a raw one to read the record.
  // The explicit conversion makes the lambda return the base type.
  ui->SetUIGroupHelperFactory([&] {
    auto h = std::make_unique<RecordingHelper>();
    made = h.get();
    return std::unique_ptr<framework::UIGroupHelperBase>(std::move(h));
  });
  ASSERT_TRUE(ui->AddUIGroup("Dialog", 3));
  // The name is taken, so this add is refused, and its depth 1 must not show up in the record,
  // which ends as 3, 5.
  EXPECT_FALSE(ui->AddUIGroup("Dialog", 1));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(ui->GetUIGroup("Dialog")->Helper(), made);
  ui->SetUIGroupDepth("Dialog", 5);
  EXPECT_EQ(made->depths, (std::vector<int>{3, 5}));
}

TEST_F(UITest, APausedGroupPausesItsForms) {
  int a = Open(A);
  g_Hooks.clear();
  // Acts on the form as if something covered it, cover first and then pause, although no other
  // form is open.
  ui->SetUIGroupPause("Default", true);
  EXPECT_EQ(g_Hooks, (std::vector<std::string>{"A:cover", "A:pause"}));
  ui->SetUIGroupPause("Default", false);
  EXPECT_TRUE(Logic(a)->Visible());
}

TEST_F(UITest, ShutdownClosesOpenForms) {
  Open(A);
  // Destroys the world with the form still open, so OnClose gets its shutdown flag set. Only the
  // last entry is checked, which leaves room for other hooks before it.
  world.reset();
  EXPECT_EQ(g_Hooks.back(), "A:shutdown");
}

}  // namespace
