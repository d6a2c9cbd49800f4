#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/cached_cast.h"
#include "engine/core/world.h"

using namespace engine;

namespace {
// An interface that sits at an offset inside the components that take it on.
struct Listener {
  virtual ~Listener() = default;
  virtual int Heard() const { return 7; }
  long padding[3] = {0, 0, 0};
};
struct Plain : Component {};
struct Heard : Component, Listener {};
struct HeardFirst : Listener, Component {};  // the component part is the one at an offset
struct Derived : Heard {};
template <int N>
struct Kind : Component {
  int value = N;
};
template <int N>
struct KindHeard : Kind<N>, Listener {};

// Many classes, so that some share a slot of the cache and take it from each other.
template <int... N>
void AddKinds(GameObject* g, std::integer_sequence<int, N...>) {
  (g->AddComponent<Kind<N>>(), ...);
  (g->AddComponent<KindHeard<N>>(), ...);
}
}  // namespace

// Whatever the mix and the order of the look-ups, the cached answer is dynamic_cast's: the same
// pointer for classes that are one (offsets included), null for those that are not.
TEST(CachedCast, AnswersAsDynamicCastForEveryClassAndOffset) {
  World world{std::make_unique<TestClock>()};
  GameObject* g = world.CreateObject("mix");
  g->AddComponent<Plain>();
  g->AddComponent<Heard>();
  g->AddComponent<HeardFirst>();
  g->AddComponent<Derived>();
  AddKinds(g, std::make_integer_sequence<int, 200>{});
  for (int round = 0; round < 3; ++round) {
    for (auto& owned : g->Components()) {
      Component* c = owned.get();
      EXPECT_EQ(CachedCast<Listener>(c), dynamic_cast<Listener*>(c));
      EXPECT_EQ(CachedCast<Heard>(c), dynamic_cast<Heard*>(c));
      EXPECT_EQ(CachedCast<Derived>(c), dynamic_cast<Derived*>(c));
      EXPECT_EQ(CachedCast<Kind<3>>(c), dynamic_cast<Kind<3>*>(c));
      EXPECT_EQ(CachedCast<const Listener>(static_cast<const Component*>(c)), dynamic_cast<const Listener*>(c));
      EXPECT_EQ(CachedCast<Component>(c), c);
    }
  }
  Component* nothing = nullptr;
  EXPECT_EQ(CachedCast<Listener>(nothing), nullptr);
}

TEST(CachedCast, ComponentLookUpsFindInterfacesAtAnOffset) {
  World world{std::make_unique<TestClock>()};
  GameObject* g = world.CreateObject("a");
  g->AddComponent<Plain>();
  auto* first = g->AddComponent<HeardFirst>();
  auto* heard = g->AddComponent<Heard>();
  ASSERT_EQ(g->GetComponent<Listener>(), static_cast<Listener*>(first));
  EXPECT_EQ(g->GetComponent<Listener>()->Heard(), 7);
  std::vector<Listener*> all = g->GetComponents<Listener>();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1], static_cast<Listener*>(heard));
  EXPECT_EQ(g->GetComponent<Derived>(), nullptr);
}
