/*
 * Checks how EntityComponent loads, shows, hides, pools and attaches entities. SetUp writes small
 * JSON object files; a test asks for one by id, logic name, asset path and group, then steps
 * frames until the result arrives as a success or failure event. The logic classes here log their
 * hooks to a global list, which is how the tests tell a fresh instance (init, then show) from a
 * pooled one (show alone). Hiding works within the call, while loading and the events need frames.
 */
#include <gtest/gtest.h>

#include "framework/entity/entity_component.h"
#include "tests/framework/resource/content_fixture.h"

using framework::EntityComponent;
using framework::EntityLogic;
using framework::ShowEntityFailureEventArgs;
using framework::ShowEntitySuccessEventArgs;

namespace {

// Global because the tests name a logic type and never construct a Probe themselves, so there is
// no constructor to hand a list to. SetUp empties it.
std::vector<std::string> g_Hooks;
int64_t g_InitFrame = -1;

class Probe : public EntityLogic {
 public:
  void OnInit(const std::any& ud) override {
    EntityLogic::OnInit(ud);
    g_InitFrame = GetWorld()->GetTime().frameCount;
    g_Hooks.push_back("init " + std::to_string(Id()));
  }
  void OnShow(const std::any& ud) override {
    EntityLogic::OnShow(ud);
    g_Hooks.push_back("show " + std::to_string(Id()));
  }
  void OnHide(bool shutdown, const std::any& ud) override {
    EntityLogic::OnHide(shutdown, ud);
    g_Hooks.push_back(std::string(shutdown ? "shutdown " : "hide ") + std::to_string(Id()));
  }
  void OnAttached(EntityLogic* child, engine::Transform* t, const std::any& ud) override {
    EntityLogic::OnAttached(child, t, ud);
    g_Hooks.push_back("attached " + std::to_string(child->Id()) + " to " + std::to_string(Id()));
  }
  void OnAttachTo(EntityLogic* parent, engine::Transform* t, const std::any& ud) override {
    EntityLogic::OnAttachTo(parent, t, ud);
    g_Hooks.push_back("attachto " + std::to_string(parent->Id()) + " at " + t->GetGameObject()->Name());
  }
  void OnDetached(EntityLogic* child, const std::any& ud) override {
    EntityLogic::OnDetached(child, ud);
    g_Hooks.push_back("detached " + std::to_string(child->Id()));
  }
  void OnUpdate(float e, float r) override {
    EntityLogic::OnUpdate(e, r);
    // Counted, not logged: a line per frame would make the exact g_Hooks comparisons depend on how
    // many frames a test steps.
    ++updates;
  }
  int updates = 0;
};
// Adds nothing but a distinct type. It is still a Probe, so a cast to Probe cannot tell the two
// apart; a test must cast to OtherProbe.
class OtherProbe : public Probe {};

QUELLAR_REGISTER_ENTITY_LOGIC(Probe, "Test.Probe");
QUELLAR_REGISTER_ENTITY_LOGIC(OtherProbe, "Test.OtherProbe");

const char* kCar = "Assets/GameMain/Entities/Car.object";
const char* kBox = "Assets/GameMain/Entities/Box.object";

class EntityTest : public quellar_test::ContentFixture {
 protected:
  // The base SetUp comes first because root is used right after it. The watchers are installed
  // before a test can show anything, so no result event is missed.
  void SetUp() override {
    ContentFixture::SetUp();
    g_Hooks.clear();
    entities = root->AddComponent<EntityComponent>();
    entities->AddEntityGroup("Ball");
    // Body/Roof gives the attach test a nested path, and Wheel's own layer 13 differs from the
    // root's 8, so a layer change spreading down from the root would show.
    Write(kCar, R"({ "name": "Car", "layer": 8, "children": [ { "name": "Body", "children": [ { "name": "Roof" } ] },
                                                              { "name": "Wheel", "layer": 13 } ] })");
    Write(kBox, R"({ "name": "Box" })");
    shown = Watch<ShowEntitySuccessEventArgs>();
    failed = Watch<ShowEntityFailureEventArgs>();
  }
  Probe* ProbeOf(int id) {
    auto* e = entities->GetEntity(id);
    return e ? dynamic_cast<Probe*>(e->Logic()) : nullptr;
  }
  EntityComponent* entities = nullptr;
  std::shared_ptr<std::vector<quellar_test::Seen<ShowEntitySuccessEventArgs>>> shown;
  std::shared_ptr<std::vector<quellar_test::Seen<ShowEntityFailureEventArgs>>> failed;
};

TEST_F(EntityTest, ShowLoadsOnALaterFrameInitsOnceAndRaisesSuccess) {
  Frames(1);
  const int64_t requested = Frame();
  entities->ShowEntity(-1, "Test.Probe", kCar, "Ball", 0, std::any(std::string("data")));
  EXPECT_TRUE(entities->IsLoadingEntity(-1));
  EXPECT_FALSE(entities->HasEntity(-1));
  EXPECT_TRUE(g_Hooks.empty()) << "nothing runs inside the call";
  // Three frames are an upper bound for the load, not its exact length; the next check asks only
  // for a frame later than the request.
  Frames(3);
  EXPECT_GT(g_InitFrame, requested);
  EXPECT_FALSE(entities->IsLoadingEntity(-1));
  ASSERT_TRUE(entities->HasEntity(-1));
  EXPECT_EQ(g_Hooks, (std::vector<std::string>{"init -1", "show -1"}));
  ASSERT_EQ(shown->size(), 1u);
  const auto& e = shown->front().event;
  EXPECT_EQ(e.EntityId(), -1);
  EXPECT_EQ(e.GetEntity(), entities->GetEntity(-1));
  EXPECT_EQ(e.EntityLogicType(), std::type_index(typeid(Probe)));
  EXPECT_EQ(e.EntityLogicTypeName(), "Test.Probe");
  EXPECT_EQ(std::any_cast<std::string>(e.UserData()), "data");

  framework::Entity* entity = entities->GetEntity(-1);
  EXPECT_EQ(entity->EntityAssetName(), kCar);
  EXPECT_EQ(entity->GetEntityGroup()->Name(), "Ball");
  EXPECT_TRUE(entity->GetGameObject()->ActiveInHierarchy());
  EXPECT_TRUE(entity->Logic()->Available());
  EXPECT_EQ(entities->GetEntity(kCar), entity);
  EXPECT_EQ(entities->GetEntityGroup("Ball")->EntityCount(), 1);

  const int before = ProbeOf(-1)->updates;
  Frames(2);
  EXPECT_EQ(ProbeOf(-1)->updates, before + 2);
}

TEST_F(EntityTest, HiddenInstancesAreReusedWithoutInitOrRereading) {
  entities->ShowEntity(-1, "Test.Probe", kCar, "Ball");
  Frames(3);
  engine::GameObject* first = entities->GetEntity(-1)->GetGameObject();
  EntityLogic* firstLogic = entities->GetEntity(-1)->Logic();
  auto hidden = Watch<framework::HideEntityCompleteEventArgs>();
  // The hide is complete when the call returns: id, active flag, logic and pool count are checked
  // before a frame passes, and only the event is awaited.
  EXPECT_TRUE(entities->HideEntity(-1, std::any(3)));
  EXPECT_FALSE(entities->HasEntity(-1));
  EXPECT_FALSE(first->ActiveSelf());
  EXPECT_FALSE(firstLogic->Available());
  EXPECT_EQ(entities->GetEntityGroup("Ball")->PooledInstanceCount(), 1);
  Frames(2);
  ASSERT_EQ(hidden->size(), 1u);
  EXPECT_EQ(hidden->front().event.EntityId(), -1);

  Remove(kCar);  // the template was read once and is kept
  entities->ShowEntity(-2, "Test.Probe", kCar, "Ball");
  Frames(3);
  ASSERT_TRUE(entities->HasEntity(-2));
  EXPECT_EQ(entities->GetEntity(-2)->GetGameObject(), first);
  EXPECT_EQ(entities->GetEntity(-2)->Logic(), firstLogic);
  EXPECT_EQ(g_Hooks, (std::vector<std::string>{"init -1", "show -1", "hide -1", "show -2"}));
  EXPECT_TRUE(first->ActiveSelf());
  EXPECT_EQ(first->FindChild("Wheel")->Layer(), 13) << "hiding keeps the children's own layers";

  // Another logic type on the same instance: a fresh logic, initialised.
  entities->HideEntity(-2);
  // The pooled logic is a plain Probe, so it cannot serve an OtherProbe request, and init runs
  // again, now as -3.
  entities->ShowEntity(-3, "Test.OtherProbe", kCar, "Ball");
  Frames(3);
  ASSERT_TRUE(entities->HasEntity(-3));
  EXPECT_NE(dynamic_cast<OtherProbe*>(entities->GetEntity(-3)->Logic()), nullptr);
  EXPECT_EQ(g_Hooks.back(), "show -3");
  EXPECT_EQ(g_Hooks[g_Hooks.size() - 2], "init -3");
}

TEST_F(EntityTest, TwoShowsOfOneAssetMakeTwoInstancesFromOneRead) {
  entities->ShowEntity(-1, "Test.Probe", kBox, "Ball");
  // Asked for before any frame passes, so the two requests overlap; the file is still read once.
  entities->ShowEntity(-2, "Test.Probe", kBox, "Ball");
  Frames(3);
  ASSERT_TRUE(entities->HasEntity(-1));
  ASSERT_TRUE(entities->HasEntity(-2));
  EXPECT_NE(entities->GetEntity(-1)->GetGameObject(), entities->GetEntity(-2)->GetGameObject());
  EXPECT_EQ(resource->FileReadCount(), 1);
  EXPECT_EQ(entities->GetEntities(kBox).size(), 2u);
}

TEST_F(EntityTest, BadShowRequestsFailWithTheirId) {
  // Takes id -1 for the already-exist case below. It is also the one entity still counted at the
  // end.
  entities->ShowEntity(-1, "Test.Probe", kBox, "Ball");
  Frames(3);
  struct Case {
    int id;
    std::string logic;
    std::string asset;
    std::string group;
    std::string messagePart;
  } cases[] = {
      {-5, "Test.Probe", kBox, "Prop", "Entity group 'Prop' is not exist."},
      {-6, "Test.Nothing", kBox, "Ball", "Test.Nothing"},
      {-1, "Test.Probe", kBox, "Ball", "already exist"},
      {-7, "Test.Probe", "Assets/GameMain/Entities/Missing.object", "Ball", "Missing.object"},
      {-8, "", kBox, "Ball", "no entity logic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.messagePart);
    failed->clear();
    entities->ShowEntity(c.id, c.logic, c.asset, c.group, 0, std::any(c.id));
    Frames(3);
    ASSERT_EQ(failed->size(), 1u);
    const auto& e = failed->front().event;
    EXPECT_EQ(e.EntityId(), c.id);
    EXPECT_EQ(std::any_cast<int>(e.UserData()), c.id);
    EXPECT_NE(e.ErrorMessage().find(c.messagePart), std::string::npos) << e.ErrorMessage();
  }
  EXPECT_EQ(entities->EntityCount(), 1);
  EXPECT_FALSE(entities->HideEntity(-99));
  EXPECT_TRUE(Warned("Can not find entity '-99'."));
}

TEST_F(EntityTest, HidingWhileLoadingCancelsTheShow) {
  entities->ShowEntity(-1, "Test.Probe", kCar, "Ball");
  // Returns true although HasEntity is still false at this point: a pending load counts as
  // something to hide.
  EXPECT_TRUE(entities->HideEntity(-1));
  Frames(4);
  EXPECT_FALSE(entities->HasEntity(-1));
  EXPECT_TRUE(shown->empty());
  EXPECT_TRUE(g_Hooks.empty());
  // The id is free again.
  entities->ShowEntity(-1, "Test.Probe", kCar, "Ball");
  Frames(3);
  EXPECT_TRUE(entities->HasEntity(-1));
}

TEST_F(EntityTest, AttachedChildrenFollowAndAreHiddenWithTheirParent) {
  entities->ShowEntity(-1, "Test.Probe", kCar, "Ball");
  entities->ShowEntity(-2, "Test.Probe", kBox, "Ball");
  Frames(3);
  g_Hooks.clear();
  // The path is resolved from the parent's object, so the box ends up under Roof, not under Car
  // itself.
  ASSERT_TRUE(entities->AttachEntity(-2, -1, "Body/Roof"));
  engine::GameObject* car = entities->GetEntity(-1)->GetGameObject();
  // Fetched now because the ids can no longer be looked up after the hide, while the pooled
  // objects live on.
  engine::GameObject* box = entities->GetEntity(-2)->GetGameObject();
  EXPECT_EQ(box->Parent(), car->FindChild("Body/Roof"));
  EXPECT_EQ(entities->GetParentEntity(-2), entities->GetEntity(-1));
  EXPECT_EQ(entities->GetChildEntities(-1).size(), 1u);
  // The parent hears first, then the child.
  EXPECT_EQ(g_Hooks, (std::vector<std::string>{"attached -2 to -1", "attachto -1 at Roof"}));
  EXPECT_FALSE(entities->AttachEntity(-1, -2)) << "no cycles";
  EXPECT_FALSE(entities->AttachEntity(-1, -1));

  g_Hooks.clear();
  entities->HideEntity(-1);
  // Hiding a parent takes its child first: detach, hide the child, then hide the parent.
  EXPECT_EQ(g_Hooks, (std::vector<std::string>{"detached -2", "hide -2", "hide -1"}));
  EXPECT_FALSE(entities->HasEntity(-2));
  EXPECT_NE(box->Parent(), car->FindChild("Body/Roof")) << "the child went back to its group";
}

TEST_F(EntityTest, AGroupWithoutPoolRoomDestroysHiddenInstances) {
  // The 0 leaves the group no pool space, so a hidden instance is destroyed and the next show has
  // to init a new one.
  entities->AddEntityGroup("Prop", 60.0f, 0);
  entities->ShowEntity(-1, "Test.Probe", kBox, "Prop");
  Frames(3);
  entities->HideEntity(-1);
  EXPECT_EQ(entities->GetEntityGroup("Prop")->PooledInstanceCount(), 0);
  Frames(1);
  entities->ShowEntity(-2, "Test.Probe", kBox, "Prop");
  Frames(3);
  EXPECT_EQ(g_Hooks, (std::vector<std::string>{"init -1", "show -1", "hide -1", "init -2", "show -2"}));
}

TEST_F(EntityTest, PooledInstancesExpire) {
  entities->AddEntityGroup("Short", 1.0f, 4, 2.0f);
  entities->ShowEntity(-1, "Test.Probe", kBox, "Short");
  Frames(3);
  entities->HideEntity(-1);
  // The 30 steps of 0.1 s exceed both the 1.0 and the 2.0 given to the group, so expiry must have
  // happened by then.
  world->StepFrames(30, 0.1);  // 3 s
  EXPECT_EQ(entities->GetEntityGroup("Short")->PooledInstanceCount(), 0);
  // Pooled objects are inactive, so a search limited to active ones would find nothing even if the
  // box were still there.
  EXPECT_EQ(world->FindIncludingInactive("Box"), nullptr);
}

TEST_F(EntityTest, AnEntityDestroyedBehindTheManagersBackIsForgotten) {
  entities->ShowEntity(-1, "Test.Probe", kBox, "Ball");
  Frames(3);
  // Goes around HideEntity, so the component has to notice the loss itself; one frame later the id
  // is forgotten and a warning is logged.
  world->Destroy(entities->GetEntity(-1)->GetGameObject());
  Frames(1);
  EXPECT_FALSE(entities->HasEntity(-1));
  EXPECT_EQ(entities->EntityCount(), 0);
  EXPECT_TRUE(Warned("destroyed while shown"));
}

TEST_F(EntityTest, TypedShowUsesTheRegisteredName) {
  entities->ShowEntity<Probe>(-1, kBox, "Ball");
  Frames(3);
  ASSERT_EQ(shown->size(), 1u);
  // The template argument is turned back into the name given at registration, not a C++ type name.
  EXPECT_EQ(shown->front().event.EntityLogicTypeName(), "Test.Probe");
}

TEST_F(EntityTest, ShutdownHidesEveryShownEntity) {
  entities->ShowEntity(-1, "Test.Probe", kBox, "Ball");
  Frames(3);
  // Destroying the world leaves entities dangling, so from here on the test reads only the global
  // list.
  world.reset();
  EXPECT_EQ(g_Hooks.back(), "shutdown -1");
}

}  // namespace
