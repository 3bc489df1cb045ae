// Object messages the client applies as they arrive: another player's object
// placed, a list of placed objects, and a list of object values where unknown
// objects are skipped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/buffs/BuffSet.h"
#include "battle/buffs/BuffTables.h"
#include "battle/context/ThrownObjectInterfaces.h"
#include "battle/requests/NetConvert.h"
#include "battle/routing/RelayAgents.h"
#include "core/PackedIdUtil.h"
#include "ecs/EntityBehaviour.h"
#include "engine/GameObject.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"

namespace kestrel::battle::testing {
namespace {

// Sends object messages through the RoutedBattle fixture and checks what reaches small recording
// doubles registered in its Context. Placed records the motion it is given, and Owner carries a
// real BuffSet that a value list fills. The doubles live on the test's stack and are registered by
// raw pointer, so a test adds them before it sends and removes them by id before they go out of
// scope.
net::NetVector3 V(float x, float y, float z) {
  net::NetVector3 v;
  return NetConvert::FillNetVector3(v, {x, y, z});
}

struct Placed final : IWorldObject, IPhysicsObjectSync {
  explicit Placed(ecs::PackedId id) : id(id) {}
  ecs::PackedId GetId() const override { return id; }
  void ApplyMotion(const engine::Vector3& p, const engine::Quaternion& r, const engine::Vector3& v) override {
    ++moves;
    position = p;
    rotation = r;
    velocity = v;
  }
  ecs::PackedId id;
  int moves = 0;
  // The velocity starts at 9,9,9 so that the later comparison with a default vector holds only if
  // ApplyMotion really wrote it.
  engine::Vector3 position, velocity{9, 9, 9};
  engine::Quaternion rotation;
};

// Owns its game object from construction to destruction, because GetTransform reads through it
// without a null check.
struct Owner final : IBattleObject {
  explicit Owner(uint64_t id) : id(id) { object = engine::GameObject::Create("owner"); }
  ~Owner() { engine::Object::Destroy(object); }
  ecs::PackedId GetId() const override { return id; }
  BuffSet* GetBuffSet() override { return &buffs; }
  engine::Ref<engine::GameObject> GetGameObject() const override { return object; }
  engine::Ref<engine::Transform> GetTransform() const override { return object->transform(); }
  ecs::PackedId id;
  BuffSet buffs;
  engine::Ref<engine::GameObject> object;
};

class ObjectMessagesTest : public RoutedBattle {
 protected:
  // Field2 holds the rotation as Euler angles in degrees, then the position: 0,90,0 must arrive as
  // a quarter turn about Y and 1,2,3 as the place.
  static net::BattleMessage345 Placement(ecs::PackedId id) {
    net::BattleMessage345 m;
    m.Data.Field1.value = id.value;
    m.Data.Field2.Field1 = V(0, 90, 0);
    m.Data.Field2.Field2 = V(1, 2, 3);
    m.Data.Field3 = V(7, 7, 7);  // not read
    return m;
  }
};

TEST_F(ObjectMessagesTest, AnotherPlayersObjectTakesThePlacementWithNoVelocityAndTheOwnOrAnUnknownOneNothing) {
  // Both ids share every component but the player, so ownership alone decides which of the two
  // objects moves.
  Placed theirs(ecs::PackedId(PackedIdUtil::Compose(18, kRemote, 1, 3)));
  Placed mine(ecs::PackedId(PackedIdUtil::Compose(18, kLocal, 1, 3)));
  Context().AddWorldObject(&theirs);
  Context().AddWorldObject(&mine);
  kestrel::testing::LogCapture log;

  Send(Placement(theirs.id));
  Send(Placement(mine.id));
  // The last component, 9, belongs to no registered object.
  Send(Placement(ecs::PackedId(PackedIdUtil::Compose(18, kRemote, 1, 9))));

  EXPECT_EQ(theirs.moves, 1);
  EXPECT_EQ(theirs.position, (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(theirs.velocity, engine::Vector3()) << "the third vector is not the velocity";
  // Compared by angle, since q and -q are the same rotation and the conversion from Euler angles
  // rounds.
  EXPECT_NEAR(engine::Quaternion::Angle(theirs.rotation, engine::Quaternion::Euler(0, 90, 0)), 0.0f, 0.01f);
  EXPECT_EQ(mine.moves, 0) << "the local player's own object moves by its own reports";
  EXPECT_EQ(log.Errors(), 0u) << "an unknown object changes nothing: " << log.Dump();
  Context().RemoveWorldObject(theirs.id);
  Context().RemoveWorldObject(mine.id);
}

TEST_F(ObjectMessagesTest, APlacedObjectListMakesNothingTwiceForAnIdThisClientHas) {
  Placed kept(ecs::PackedId(PackedIdUtil::Compose(18, kRemote, 1, 3)));
  Context().AddWorldObject(&kept);
  const int before = Context().WorldObjectCount();
  net::NetIdPose entry;
  entry.Field1.value = kept.id.value;
  net::BattleMessage1117 list;
  list.Data.Field1.Add(entry);
  // The same entry twice covers an id that is already known and an id repeated within one list.
  list.Data.Field1.Add(entry);
  kestrel::testing::LogCapture log;
  Send(list);
  EXPECT_EQ(Context().WorldObjectCount(), before);
  // An equal count would also hold if the object had been swapped for a new one, so its identity
  // is checked too.
  EXPECT_EQ(world::GameMain::GetInstance().FindObject(kept.id), &kept) << "the placed object stays the one";
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  Context().RemoveWorldObject(kept.id);
}

TEST_F(ObjectMessagesTest, EachKnownObjectOfTheListGetsItsValuesAndUnknownOnesAreSkipped) {
  // Supplies the configs 5 and 6 that the records below refer to, for as long as this test runs.
  ScopedBuffTables tables({{5, {0, nullptr}}, {6, {0, nullptr}}});
  Owner first(PackedIdUtil::ComposeKindOwner(3, 1));
  Owner second(PackedIdUtil::ComposeKindOwner(3, 2));
  Context().AddBuffOwner(&first);
  Context().AddBuffOwner(&second);
  const auto record = [](uint64_t target, uint32_t kind, uint32_t config) {
    net::BattleData28 r;
    r.ObjectId.value = target;
    r.Field2.SetValue(kind);
    r.Field3.SetValue(config);
    r.Field4.value = 0.5f;
    // The time is sent in thousandths of a second: 2000 becomes a Duration of 2.0.
    r.Field5.value = 2000;
    return r;
  };
  net::BattleMessage1125 list;
  list.Data.Field1.Add(record(first.id.value, 21, 5));
  // No owner has this id; it stands in the middle so that a handler stopping at the first unknown
  // target would leave the second owner without its value.
  list.Data.Field1.Add(record(0x777, 22, 5));
  list.Data.Field1.Add(record(second.id.value, 23, 6));
  LiveAt(14);
  Send(list);
  ASSERT_TRUE(first.buffs.Contains(21));
  EXPECT_EQ(first.buffs.Find(21)->GetData().ConfigId, 5);
  EXPECT_FLOAT_EQ(first.buffs.Find(21)->GetData().Duration, 2.0f);
  ASSERT_TRUE(second.buffs.Contains(23)) << "the unknown record between them is skipped, not the rest";
  EXPECT_EQ(second.buffs.Find(23)->GetData().ConfigId, 6);
  EXPECT_FALSE(first.buffs.Contains(22));

  list.Data.Field1.Clear();
  // Same owner and kind as before, with config 6 in place of 5.
  list.Data.Field1.Add(record(first.id.value, 21, 6));
  Send(list);
  EXPECT_EQ(first.buffs.Find(21)->GetData().ConfigId, 6) << "a known value is replaced";
  // The timeline is emptied while both owners are still registered and alive.
  Session().ClearTimeline();
  Context().RemoveBuffOwner(first.id);
  Context().RemoveBuffOwner(second.id);
}

}  // namespace
}  // namespace kestrel::battle::testing
