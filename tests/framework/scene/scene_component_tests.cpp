/*
 * Follows scenes through SceneComponent from request to loaded, failed or unloaded. Requests are
 * queued and worked on over several frames, with progress and results sent as events that the
 * fixture records along with their frames. The tests check that one scene is loaded at a time,
 * that a large scene is built in portions and kept from lookups by name until complete, and that a
 * failed build leaves nothing behind. State queries and objects found in the world are compared
 * with the events.
 */
#include <gtest/gtest.h>

#include <set>

#include "framework/scene/scene_component.h"
#include "tests/framework/resource/content_fixture.h"

using framework::LoadSceneDependencyAssetEventArgs;
using framework::LoadSceneFailureEventArgs;
using framework::LoadSceneSuccessEventArgs;
using framework::LoadSceneUpdateEventArgs;

namespace {

class SceneTest : public quellar_test::ContentFixture {
 protected:
  void SetUp() override {
    // The base comes first, as it makes the root and the event component used below. The watchers
    // are subscribed before a test requests a scene, so the first progress event is not missed.
    ContentFixture::SetUp();
    scenes = root->AddComponent<framework::SceneComponent>();
    updates = Watch<LoadSceneUpdateEventArgs>();
    loaded = Watch<LoadSceneSuccessEventArgs>();
    failed = Watch<LoadSceneFailureEventArgs>();
  }
  // Puts the name between two raw string pieces. The result has one root with that name and one
  // child called "Child", enough to check that nesting is kept.
  static std::string Scene(const std::string& objectName) {
    return R"({ "name": "S", "objects": [ { "name": ")" + objectName + R"(", "children": [ { "name": "Child" } ] } ] })";
  }
  framework::SceneComponent* scenes = nullptr;
  std::shared_ptr<std::vector<quellar_test::Seen<LoadSceneUpdateEventArgs>>> updates;
  std::shared_ptr<std::vector<quellar_test::Seen<LoadSceneSuccessEventArgs>>> loaded;
  std::shared_ptr<std::vector<quellar_test::Seen<LoadSceneFailureEventArgs>>> failed;
};

TEST_F(SceneTest, ProgressRisesOverSeveralFramesThenTheSceneIsLoaded) {
  const std::string asset = "Assets/GameMain/Scenes/Ground1.scene";
  Write(asset, Scene("Ground1"));
  scenes->LoadScene(asset, 0, std::any(1));
  EXPECT_TRUE(scenes->SceneIsLoading(asset));
  EXPECT_FALSE(scenes->SceneIsLoaded(asset));
  EXPECT_TRUE(world->RunUntil([&] { return !loaded->empty(); }, 1.0));

  std::vector<float> progress;
  // A set, so several updates in the same frame count once.
  std::set<int64_t> frames;
  for (auto& u : *updates) {
    EXPECT_EQ(u.event.SceneAssetName(), asset);
    EXPECT_EQ(std::any_cast<int>(u.event.UserData()), 1);
    progress.push_back(u.event.Progress());
    frames.insert(u.frame);
  }
  // Compared exactly, which works because 0, 0.5 and 1 have exact float values.
  EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.5f, 1.0f}));
  EXPECT_GE(frames.size(), 2u) << "a loading bar sees the progress move";
  // Success may share a frame with the last progress event but may not come before it.
  EXPECT_GE(loaded->front().frame, updates->back().frame);
  EXPECT_EQ(std::any_cast<int>(loaded->front().event.UserData()), 1);

  EXPECT_TRUE(scenes->SceneIsLoaded(asset));
  EXPECT_FALSE(scenes->SceneIsLoading(asset));
  EXPECT_EQ(scenes->GetLoadedSceneAssetNames(), (std::vector<std::string>{asset}));
  engine::GameObject* g = world->Find("Ground1");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->SceneName(), asset);
  EXPECT_NE(g->FindChild("Child"), nullptr);
}

// Counts g itself as well, so a leaf gives 1.
int CountTree(const engine::GameObject* g) {
  int n = 1;
  for (const engine::GameObject* c : g->Children()) n += CountTree(c);
  return n;
}

// Lists a tree parent first, children in order. The mark comes from the object's own switch and
// not from its parents, so the pieces under the tile that is off are listed without it.
void Names(const engine::GameObject* g, std::vector<std::string>& out) {
  out.push_back(g->Name() + (g->ActiveSelf() ? "" : " (off)"));
  for (const engine::GameObject* c : g->Children()) Names(c, out);
}

TEST_F(SceneTest, ALargeSceneIsBuiltAFewObjectsAFrameAndHiddenUntilWhole) {
  // Three tiles of thirty pieces (the middle one switched off), the root placed by the file.
  std::string doc = R"({ "objects": [ { "name": "Big", "position": [0, 0, 500], "children": [ )";
  // Big comes to 1 root, 3 tiles and 3 x 30 pieces, 94 objects in all. Only the tile with t equal
  // to 1 gets "active": false.
  for (int t = 0; t < 3; ++t) {
    doc += std::string(t ? ", " : "") + R"({ "name": "Tile)" + std::to_string(t) + "\"" +
           (t == 1 ? R"(, "active": false)" : "") + R"(, "children": [ )";
    for (int i = 0; i < 30; ++i) doc += std::string(i ? ", " : "") + R"({ "name": "P)" + std::to_string(i) + "\" }";
    doc += "] }";
  }
  doc += R"( ] }, { "name": "Small", "active": false } ] })";
  Write("big.scene", doc);
  nlohmann::json parsed = nlohmann::json::parse(doc);

  // What one pass over the whole document builds, in another world.
  engine::World reference(std::make_unique<engine::TestClock>());
  // Loading the same document in one pass gives the expected tree, so the build spread over frames
  // must end with the same names, order and switches.
  auto expectedRoots = engine::ObjectLoader::LoadScene(reference, parsed, "big.scene");
  std::vector<std::string> expected;
  for (auto* r : expectedRoots) Names(r, expected);

  scenes->LoadScene("big.scene");
  // buildFrames counts only the frames in which Big exists, so the time spent reading the file is
  // not mistaken for building.
  int buildFrames = 0, before = 0;
  while (!scenes->SceneIsLoaded("big.scene") && buildFrames < 100) {
    Frames(1);
    // The plain Find does not see the scene while it is being built, so its growth has to be
    // followed through the lookup that includes inactive objects.
    engine::GameObject* big = world->FindIncludingInactive("Big");
    if (!big) continue;
    const int now = CountTree(big);
    // Measures growth since the previous frame. The first time, before is 0, so the objects made
    // in that frame are held to the same limit.
    EXPECT_LE(now - before, framework::SceneComponent::kBuildObjectsPerFrame);
    before = now;
    ++buildFrames;
    if (!scenes->SceneIsLoaded("big.scene")) {
      EXPECT_EQ(world->Find("Big"), nullptr) << "found by name before it is whole";
      EXPECT_TRUE(scenes->SceneIsLoading("big.scene"));
    }
  }
  Frames(1);  // the news of it
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_GE(buildFrames, 3);
  engine::GameObject* big = world->Find("Big");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->GetTransform().Position().z, 500.0f);
  std::vector<std::string> built;
  // Big and then Small, the order of the roots in the document, because expected was gathered in
  // that order.
  Names(big, built);
  Names(world->FindIncludingInactive("Small"), built);
  EXPECT_EQ(built, expected);
  EXPECT_EQ(world->Find("Small"), nullptr) << "a root the file switches off stays off";
}

TEST_F(SceneTest, ScenesLoadOneAtATimeByPriority) {
  Write("a.scene", Scene("A"));
  Write("b.scene", Scene("B"));
  Write("c.scene", Scene("C"));
  scenes->LoadScene("a.scene", 0);
  // Requested second but loaded first, so the choice is made after all three requests are in.
  // Between a and c, which have equal priority, request order decides.
  scenes->LoadScene("b.scene", 10);
  scenes->LoadScene("c.scene", 0);
  EXPECT_TRUE(world->RunUntil([&] { return loaded->size() == 3; }, 2.0));
  std::vector<std::string> order;
  for (auto& l : *loaded) order.push_back(l.event.SceneAssetName());
  EXPECT_EQ(order, (std::vector<std::string>{"b.scene", "a.scene", "c.scene"}));
  // No interleaving: each scene's progress runs 0 .. 1 before the next scene reports.
  std::vector<std::string> updateOwners;
  // Folds runs of updates from the same scene into one entry. If b reported again after a had
  // begun, the list would read b, a, b and no longer match the load order.
  for (auto& u : *updates)
    if (updateOwners.empty() || updateOwners.back() != u.event.SceneAssetName())
      updateOwners.push_back(u.event.SceneAssetName());
  EXPECT_EQ(updateOwners, order);
}

TEST_F(SceneTest, EachTemplateTheSceneUsesIsReportedOnce) {
  Write("Assets/Box.object", R"({ "name": "Box" })");
  Write("Assets/Cone.object", R"({ "name": "Cone" })");
  // Box is used at the top and again inside Group, Cone only inside Group. Two reports are
  // expected, in order of first use, so the search has to go into children and skip repeats.
  Write("t.scene", R"({ "objects": [
      { "template": "Assets/Box.object", "name": "Box1" },
      { "name": "Group", "children": [ { "template": "Assets/Cone.object" }, { "template": "Assets/Box.object" } ] } ] })");
  auto deps = Watch<LoadSceneDependencyAssetEventArgs>();
  scenes->LoadScene("t.scene");
  EXPECT_TRUE(world->RunUntil([&] { return !loaded->empty(); }, 1.0));
  ASSERT_EQ(deps->size(), 2u);
  EXPECT_EQ((*deps)[0].event.DependencyAssetName(), "Assets/Box.object");
  EXPECT_EQ((*deps)[1].event.DependencyAssetName(), "Assets/Cone.object");
  EXPECT_EQ((*deps)[1].event.LoadedCount(), 2);
  EXPECT_EQ((*deps)[1].event.TotalCount(), 2);
  EXPECT_NE(world->Find("Box1"), nullptr);
}

TEST_F(SceneTest, FailuresAreReportedAndLeaveNoObjects) {
  Write("bad.scene", "{ \"objects\": [ { \"name\": \"X\" }, ");
  Write("notscene.scene", "[1, 2, 3]");
  // Half is listed before the template that does not exist, so a build that gets that far has to
  // take it away again.
  Write("missingtemplate.scene", R"({ "objects": [ { "name": "Half" }, { "template": "Assets/None.object" } ] })");
  // Fails frames into its build, with objects already made.
  std::string late = R"({ "objects": [ { "name": "Late", "children": [ )";
  // Three times the number of objects built in a frame, so the bad template at the end is reached
  // only after several frames of building.
  for (int i = 0; i < 3 * framework::SceneComponent::kBuildObjectsPerFrame; ++i) late += R"({ "name": "Piece" }, )";
  late += R"({ "template": "Assets/None.object" } ] } ] })";
  Write("latefailure.scene", late);
  struct Case {
    std::string asset;
    std::string messagePart;
  } cases[] = {{"none.scene", "none.scene"},
               {"bad.scene", "line"},
               {"notscene.scene", "not a scene"},
               {"missingtemplate.scene", "Assets/None.object"},
               {"latefailure.scene", "Assets/None.object"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asset);
    // Emptied for each row, so that the wait below ends on this row's failure and front() is its
    // message.
    failed->clear();
    scenes->LoadScene(c.asset);
    EXPECT_TRUE(world->RunUntil([&] { return !failed->empty(); }, 1.0));
    EXPECT_NE(failed->front().event.ErrorMessage().find(c.messagePart), std::string::npos)
        << failed->front().event.ErrorMessage();
    EXPECT_FALSE(scenes->SceneIsLoaded(c.asset));
    EXPECT_FALSE(scenes->SceneIsLoading(c.asset));
  }
  // Looked up with inactive objects included, since hidden leftovers of a failed build would
  // escape the plain Find.
  EXPECT_EQ(world->FindIncludingInactive("Half"), nullptr) << "a scene that fails half-way is removed";
  EXPECT_EQ(world->FindIncludingInactive("Late"), nullptr);
  EXPECT_EQ(world->FindIncludingInactive("Piece"), nullptr);
  EXPECT_TRUE(loaded->empty());
}

TEST_F(SceneTest, LoadingTwiceFailsAndUnloadRemovesTheObjects) {
  Write("m.scene", Scene("Main"));
  auto unloaded = Watch<framework::UnloadSceneSuccessEventArgs>();
  auto unloadFailed = Watch<framework::UnloadSceneFailureEventArgs>();
  scenes->LoadScene("m.scene");
  // This request fails on its own and does not disturb the first, which still ends in one success.
  scenes->LoadScene("m.scene");  // still loading
  EXPECT_TRUE(world->RunUntil([&] { return !loaded->empty(); }, 1.0));
  Frames(2);
  EXPECT_EQ(failed->size(), 1u);
  scenes->LoadScene("m.scene");  // loaded now
  Frames(2);
  EXPECT_EQ(failed->size(), 2u);
  EXPECT_EQ(loaded->size(), 1u);

  scenes->UnloadScene("m.scene", std::any(9));
  // True as soon as the request is made, while the objects and the success event are checked some
  // frames later.
  EXPECT_TRUE(scenes->SceneIsUnloading("m.scene"));
  Frames(3);
  EXPECT_EQ(world->FindIncludingInactive("Main"), nullptr);
  ASSERT_EQ(unloaded->size(), 1u);
  EXPECT_EQ(std::any_cast<int>(unloaded->front().event.UserData()), 9);
  EXPECT_TRUE(scenes->GetLoadedSceneAssetNames().empty());

  // The scene is no longer loaded, so this unload must end in a failure event.
  scenes->UnloadScene("m.scene");
  Frames(3);
  EXPECT_EQ(unloadFailed->size(), 1u);
  // It can be loaded again once unloaded.
  scenes->LoadScene("m.scene");
  // The list still holds the first success, so 2 means that one more has arrived.
  EXPECT_TRUE(world->RunUntil([&] { return loaded->size() == 2; }, 1.0));
  EXPECT_NE(world->Find("Main"), nullptr);
}

TEST(SceneNames, SceneNameIsTheFileStem) {
  // Both the folders and the extension are dropped, and a name that has neither comes back
  // unchanged.
  EXPECT_EQ(framework::SceneComponent::SceneNameOf("Assets/GameMain/Scenes/Ground3.scene"), "Ground3");
  EXPECT_EQ(framework::SceneComponent::SceneNameOf("Main"), "Main");
}

}  // namespace
