// Objects the server places: made once per id from their row at the given
// pose, a row the factory cannot make skipped with its error.

#include <gtest/gtest.h>

#include "net/battle/messages/messages_world.gen.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"
#include "world/game/PlacedObjects.h"
#include "world/scene_objects/SceneObjectFixture.h"

namespace kestrel::world::testing {
namespace {

using PlacedObjectsTest = SceneObjectTest;

net::BattleMessage1127Data Entry(ecs::PackedId id, uint32_t row, float x) {
  net::BattleMessage1127Data e;
  e.Field1.value = id.value;
  e.Field2.value = row;
  e.Field3.Position.X.value = x;
  e.Field3.Rotation.W.value = 1;
  return e;
}

TEST_F(PlacedObjectsTest, EachIdIsPlacedOnceAndAnUnknownRowIsSkipped) {
  LiveAt(1);
  const ecs::PackedId box = Id(14, 1);
  const ecs::PackedId unknown = Id(14, 2);
  net::BattleMessage1127 message;
  message.Data.Field1.Add(Entry(box, kPlain, 2));
  message.Data.Field1.Add(Entry(unknown, 9999, 3));
  {
    kestrel::testing::LogCapture log;
    EXPECT_EQ(PlacedObjects::Place(message), 1u);
    EXPECT_GE(log.Errors(), 1u) << "the missing row is named";
  }
  GameMain& main = GameMain::GetInstance();
  battle::IWorldObject* placed = main.FindObject(box);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(main.FindObject(unknown), nullptr);

  kestrel::testing::LogCapture quiet;
  EXPECT_EQ(PlacedObjects::Place(message), 0u) << "a resent list makes nothing new";
  EXPECT_EQ(main.FindObject(box), placed);
  main.RemoveObject(box);
}

}  // namespace
}  // namespace kestrel::world::testing
