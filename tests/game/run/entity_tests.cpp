// The game's events and entity helpers: ids unique per class, the steering value of a drag,
// serial ids, and what showing an entity does with bad data.
#include <set>

#include "car_fixture.h"
#include "framework/entity/entity_component.h"
#include "game/run/entity_extension.h"
#include "game/run/game_events.h"

namespace run_test {

TEST(GameEventsTest, EveryClassHasItsOwnId) {
  Quellar::GameOverEventArgs over;
  Quellar::PropEventArgs prop(nullptr);
  Quellar::UserUpSpeedEventArgs speed(0.5f);
  Quellar::AnimationFrameEvnetArgs frame("Jieshu");
  std::set<int> ids = {over.Id(), prop.Id(), speed.Id(), frame.Id()};
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(over.Id(), Quellar::GameOverEventArgs::EventId);
  EXPECT_EQ(frame.Id(), Quellar::AnimationFrameEvnetArgs::EventId);
  EXPECT_EQ(prop.propData(), nullptr);
  EXPECT_EQ(frame.eventName(), "Jieshu");
  EXPECT_FLOAT_EQ(speed.Dir(), 0.5f);
}

TEST(GameEventsTest, SteeringFromADragIsClampedToOne) {
  const float cases[][3] = {{300, 300, 0},  {400, 300, 0.5f}, {200, 300, -0.5f}, {500, 300, 1},
                            {800, 300, 1},  {-400, 300, -1},  {301, 300, 0.005f}};
  for (auto& c : cases) EXPECT_NEAR(Quellar::UserUpSpeedEventArgs::DirFromDrag(c[0], c[1]), c[2], 1e-6f) << c[0];
}

TEST(EntityExtensionTest, SerialIdsCountDownByOne) {
  int first = Quellar::EntityExtension::GenerateSerialId(nullptr);
  EXPECT_LT(first, 0);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Quellar::EntityExtension::GenerateSerialId(nullptr), first - i);
}

TEST(EntityExtensionTest, BadDataOrAMissingRowShowsNothing) {
  engine::World world(std::make_unique<engine::TestClock>());
  Quellar::GameEntry::ResetForNewWorld();
  auto* entities = world.CreateObject("Framework")->AddComponent<framework::EntityComponent>();
  LogCapture log;
  Quellar::EntityExtension::ShowCar(entities, nullptr);
  EXPECT_TRUE(log.Contains("Data is invalid."));
  // No Entity table row for the type id (here: no table at all).
  Quellar::EntityExtension::ShowCar(entities, std::make_shared<Quellar::CarData>(-99, 424242, nullptr));
  EXPECT_TRUE(log.Contains("Can not load entity id '424242' from data table."));
  EXPECT_FALSE(entities->IsLoadingEntity(-99));
  EXPECT_EQ(Quellar::EntityExtension::GetGameEntity(entities, -99), nullptr);
}

}  // namespace run_test
