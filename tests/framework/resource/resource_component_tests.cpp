/*
 * Covers loading through ResourceComponent: a request returns at once, and its success or failure
 * callback runs on a later frame. Load wraps both callbacks so that a test can step frames and
 * then look at a single Outcome. The tests fix the kind given to an asset, the text of failures,
 * the order of loads due together, the number of file reads, and the frame on which things arrive.
 */
#include <gtest/gtest.h>

#include "framework/resource/resource_component.h"
#include "tests/framework/resource/content_fixture.h"

using framework::AssetPtr;
using framework::AssetType;
using framework::LoadAssetCallbacks;
using framework::LoadResourceStatus;
using framework::ResourceComponent;

namespace {

// Filled by whichever callback runs. Both raise calls, so a count of 1 also shows that success and
// failure did not both fire. The asset stays empty on failure.
struct Outcome {
  int calls = 0;
  int64_t frame = -1;
  AssetPtr asset;
  LoadResourceStatus status = LoadResourceStatus::Success;
  std::string error;
  std::any userData;
};

class ResourceTest : public quellar_test::ContentFixture {
 protected:
  std::shared_ptr<Outcome> Load(const std::string& name, int priority = 0, std::any userData = {},
                                std::vector<std::string>* order = nullptr) {
    // Shared by the test and both callbacks, as the callbacks run after Load has returned. The
    // order list is a plain pointer and must outlive the frames that are stepped.
    auto out = std::make_shared<Outcome>();
    LoadAssetCallbacks cb;
    cb.success = [this, out, order](const std::string& n, const AssetPtr& a, float, const std::any& ud) {
      ++out->calls;
      out->frame = Frame();
      out->asset = a;
      out->userData = ud;
      if (order) order->push_back(n);
    };
    cb.failure = [this, out, order](const std::string& n, LoadResourceStatus s, const std::string& e, const std::any& ud) {
      ++out->calls;
      out->frame = Frame();
      out->status = s;
      out->error = e;
      out->userData = ud;
      if (order) order->push_back(n);
    };
    resource->LoadAsset(name, priority, cb, std::move(userData));
    return out;
  }
};

TEST_F(ResourceTest, AssetsArriveOnALaterFrameWithTheirKind) {
  Write("Assets/GameMain/DataTables/Car.txt", "#\tId\n\t1\n");
  Write("Assets/GameMain/Entities/Box.object", "{ // a comment\n \"name\": \"Box\" }");
  // The length is given because the text holds NUL bytes, which would otherwise end it after
  // "RIFF". Four letters, four NULs and four letters make the 12 bytes checked at the end.
  Write("Assets/GameMain/Sounds/hit.wav", std::string("RIFF\0\0\0\0WAVE", 12));
  struct Case {
    std::string name;
    AssetType type;
  } cases[] = {{"Assets/GameMain/DataTables/Car.txt", AssetType::Text},
               {"Assets/GameMain/Entities/Box.object", AssetType::Json},
               {"Assets/GameMain/Sounds/hit.wav", AssetType::Binary}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Frames(1);
    // Read before the request, so the callback's frame can be shown to be strictly later.
    const int64_t requested = Frame();
    auto out = Load(c.name, 0, std::any(7));
    EXPECT_EQ(out->calls, 0) << "never inside the call";
    Frames(1);
    ASSERT_EQ(out->calls, 1);
    EXPECT_GT(out->frame, requested);
    ASSERT_TRUE(out->asset);
    EXPECT_EQ(out->asset->Type(), c.type);
    EXPECT_EQ(out->asset->Name(), c.name);
    EXPECT_EQ(std::any_cast<int>(out->userData), 7);
  }
  auto json = Load("Assets/GameMain/Entities/Box.object");
  Frames(1);
  EXPECT_EQ(json->asset->Json()["name"], "Box");
  auto binary = Load("Assets/GameMain/Sounds/hit.wav");
  Frames(1);
  EXPECT_EQ(binary->asset->Size(), 12u) << "binary bytes are kept whole, NUL bytes included";
}

TEST_F(ResourceTest, FailuresNameTheAssetAndNeverEscapeTheContentFolder) {
  Write("Assets/bad.json", "{\n  \"a\": 1,\n  oops\n}");
  // This file really exists inside the content root. "Assets/../secret.txt" is therefore refused
  // for the form of its name and not because nothing is there, while plain "secret.txt" is found.
  Write("secret.txt", "outside the assets");
  Write("Assets/Scenes/Huge.scene", "{\n  \"objects\": [\n    {\"position\": [0, 1e400, 0]}]}");
  // 1e39 fits a double but is beyond the largest float, about 3.4e38, whereas the 1e400 above is
  // too large even for a double. Both sizes of overflow must end as an AssetError.
  Write("Assets/Scenes/Floaty.object", "{\"scale\": [1e39, 1, 1]}");
  std::string deep;
  // A hundred thousand levels of object and array, never closed. A parser that recursed without a
  // limit could run out of stack here; the load has to end with an ordinary message about nesting.
  for (int i = 0; i < 100000; ++i) deep += "{\"children\":[";
  Write("Assets/Scenes/Deep.scene", deep);
  struct Case {
    std::string name;
    LoadResourceStatus status;
    std::string messagePart;
  } cases[] = {
      {"Assets/GameMain/DataTables/Missing.txt", LoadResourceStatus::NotExist, "Assets/GameMain/DataTables/Missing.txt"},
      {"Assets/bad.json", LoadResourceStatus::AssetError, "line 3"},
      // Numbers out of range and deep nesting are content errors like any other, named by file.
      {"Assets/Scenes/Huge.scene", LoadResourceStatus::AssetError, "'Assets/Scenes/Huge.scene' line 3"},
      {"Assets/Scenes/Floaty.object", LoadResourceStatus::AssetError, "'Assets/Scenes/Floaty.object'"},
      {"Assets/Scenes/Deep.scene", LoadResourceStatus::AssetError, "'Assets/Scenes/Deep.scene' nests"},
      {"Assets/../secret.txt", LoadResourceStatus::NotExist, "is invalid"},
      {"/etc/passwd", LoadResourceStatus::NotExist, "is invalid"},
      {"Assets\\GameMain\\x.txt", LoadResourceStatus::NotExist, "is invalid"},
      {"Assets//x.txt", LoadResourceStatus::NotExist, "is invalid"},
      {"", LoadResourceStatus::NotExist, "is invalid"},
      {"Assets", LoadResourceStatus::NotExist, "does not exist"},  // a folder is not an asset
  };
  // Read on the loader thread or in Update, the same failure comes back.
  for (bool ahead : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + (ahead ? " (read ahead)" : ""));
      // The second pass repeats every row with a read ahead, and the same status, message and
      // single call are expected one frame after the load.
      if (ahead) resource->ReadAhead(c.name);
      auto out = Load(c.name);
      Frames(1);
      ASSERT_EQ(out->calls, 1);
      EXPECT_FALSE(out->asset);
      EXPECT_EQ(out->status, c.status);
      EXPECT_NE(out->error.find(c.messagePart), std::string::npos) << out->error;
    }
  EXPECT_FALSE(resource->HasAsset("Assets/../secret.txt"));
  EXPECT_TRUE(resource->HasAsset("secret.txt"));
}

TEST_F(ResourceTest, AnAssetReadAheadArrivesOnTheFrameAPlainLoadDoes) {
  Write("Assets/a.scene", R"({ "objects": [ { "name": "First" } ] })");
  Write("Assets/b.scene", R"({ "objects": [ { "name": "Plain" } ] })");
  resource->ReadAhead("Assets/a.scene");
  resource->ReadAhead("Assets/a.scene");  // asked twice, read once
  auto ahead = Load("Assets/a.scene");
  auto plain = Load("Assets/b.scene");
  Frames(1);
  ASSERT_TRUE(ahead->asset && plain->asset);
  // Reading ahead saves work but does not change timing, so a caller sees the same frame with or
  // without it.
  EXPECT_EQ(ahead->frame, plain->frame);
  EXPECT_EQ(ahead->asset->Json()["objects"][0]["name"], "First");
  // One read for each of the two files, although a.scene was asked for ahead twice and then
  // loaded.
  EXPECT_EQ(resource->FileReadCount(), 2);
  // Taken once: the next load reads the file again.
  Write("Assets/a.scene", R"({ "objects": [ { "name": "Changed" } ] })");
  auto again = Load("Assets/a.scene");
  Frames(1);
  ASSERT_TRUE(again->asset);
  EXPECT_EQ(again->asset->Json()["objects"][0]["name"], "Changed");
  // The earlier result was handed over and not kept, so the changed file costs a third read.
  EXPECT_EQ(resource->FileReadCount(), 3);
}

TEST_F(ResourceTest, DueLoadsFinishByPriorityThenRequestOrder) {
  for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt"}) Write(n, n);
  std::vector<std::string> order;
  // Priorities 0, 100, 50 and 100: the higher number goes first, and b comes before d because it
  // was requested earlier, which gives b, d, c, a.
  Load("a.txt", 0, {}, &order);
  Load("b.txt", 100, {}, &order);
  Load("c.txt", 50, {}, &order);
  Load("d.txt", 100, {}, &order);
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"b.txt", "d.txt", "c.txt", "a.txt"}));
}

TEST_F(ResourceTest, OneReadServesTheSameAssetRequestedTwiceInAFrame) {
  Write("x.txt", "hello");
  auto first = Load("x.txt");
  auto second = Load("x.txt");
  Frames(1);
  EXPECT_EQ(first->calls, 1);
  EXPECT_EQ(second->calls, 1);
  // Compares pointers: both callers received the same asset object, not two equal copies.
  EXPECT_EQ(first->asset, second->asset);
  EXPECT_EQ(resource->FileReadCount(), 1);
}

TEST_F(ResourceTest, ALoadAskedFromACallbackWaitsForTheNextFrame) {
  Write("x.txt", "x");
  int64_t innerFrame = -1, outerFrame = -1;
  LoadAssetCallbacks inner;
  // Both callbacks hold locals by reference, which is sound because the frames are stepped before
  // this test returns.
  inner.success = [&](const std::string&, const AssetPtr&, float, const std::any&) { innerFrame = Frame(); };
  LoadAssetCallbacks outer;
  outer.success = [&](const std::string&, const AssetPtr&, float, const std::any&) {
    outerFrame = Frame();
    resource->LoadAsset("x.txt", 0, inner);
  };
  resource->LoadAsset("x.txt", 0, outer);
  Frames(3);
  EXPECT_GT(innerFrame, outerFrame);
  // The counters start at -1, so this also proves that the outer callback ran.
  EXPECT_GT(outerFrame, 0);
}

TEST_F(ResourceTest, LoadsPerFrameSpreadsWorkOverFrames) {
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) Write(n, n);
  // With one load a frame, priority still picks who goes first: b in the first frame, then a and c
  // in request order.
  resource->SetLoadsPerFrame(1);
  std::vector<std::string> order;
  Load("a.txt", 0, {}, &order);
  Load("b.txt", 5, {}, &order);
  Load("c.txt", 0, {}, &order);
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"b.txt"}));
  Frames(2);
  EXPECT_EQ(order, (std::vector<std::string>{"b.txt", "a.txt", "c.txt"}));
}

TEST_F(ResourceTest, InitResourcesCompletesOnALaterFrameWithAnEvent) {
  auto done = Watch<framework::ResourceInitCompleteEventArgs>();
  int calls = 0;
  resource->InitResources([&] { ++calls; });
  EXPECT_FALSE(resource->ResourceInitialized());
  EXPECT_EQ(calls, 0);
  // Stepping two frames leaves room for both the completion and the delivery of its event.
  Frames(2);
  EXPECT_TRUE(resource->ResourceInitialized());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(done->size(), 1u);
  resource->SetCurrentVariant("ko-kr");
  EXPECT_EQ(resource->CurrentVariant(), "ko-kr");
}

TEST(ResourceNames, AssetTypeFollowsTheExtensionInAnyCase) {
  EXPECT_EQ(ResourceComponent::AssetTypeOf("a/B.TXT"), AssetType::Text);
  EXPECT_EQ(ResourceComponent::AssetTypeOf("a/b.xml"), AssetType::Text);
  EXPECT_EQ(ResourceComponent::AssetTypeOf("a/b.scene"), AssetType::Json);
  EXPECT_EQ(ResourceComponent::AssetTypeOf("a/b.ttf"), AssetType::Binary);
  // A name without an extension falls back to Binary, the kind that does not require the content
  // to be text or JSON.
  EXPECT_EQ(ResourceComponent::AssetTypeOf("a/noextension"), AssetType::Binary);
}

}  // namespace
