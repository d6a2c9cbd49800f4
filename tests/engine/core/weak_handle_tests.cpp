#include <gtest/gtest.h>

#include "engine/core/weak_handle.h"
#include "engine/core/world.h"

using namespace engine;

namespace {
struct Target : Component {
  int calls = 0;
};
}  // namespace

// A callback's handle stays good until the destroy is carried out, then empties for the component,
// its object and everything under the object, and a base-class copy sees the same.
TEST(WeakHandles, EmptyOnceTheTargetIsDestroyedAndFreed) {
  World world{std::make_unique<TestClock>()};
  GameObject* root = world.CreateObject("root");
  GameObject* child = world.CreateObject("child", root);
  Target* t = child->AddComponent<Target>();
  WeakHandle<Target> handle = Weak(t);
  WeakHandle<const Component> asBase = handle;
  WeakHandle<GameObject> object = Weak(child);
  ASSERT_EQ(handle.Get(), t);
  EXPECT_EQ(asBase.Get(), t);
  EXPECT_EQ(object.Get(), child);

  world.Destroy(root);
  EXPECT_TRUE(handle && asBase && object);  // deferred: nothing is gone yet
  world.FlushDestroyed();
  EXPECT_FALSE(handle);
  EXPECT_FALSE(asBase);
  EXPECT_FALSE(object);
  EXPECT_EQ(handle.Get(), nullptr);
}

TEST(WeakHandles, ComponentRemovedAloneEmptiesOnlyItsHandle) {
  World world{std::make_unique<TestClock>()};
  GameObject* g = world.CreateObject("g");
  auto a = Weak(g->AddComponent<Target>());
  auto b = Weak(g->AddComponent<Target>());
  world.Destroy(a.Get());
  world.Step(1.0 / 60.0);
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
  EXPECT_TRUE(Weak(g));
  EXPECT_FALSE(Weak<Target>(nullptr));
}
