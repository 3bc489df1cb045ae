// The entity sync systems: behaviour and collider switches, owner data, the
// sound post and the physics-row cache.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/ConfigTables.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "platform/SoundStandIn.h"
#include "battle/features/SmallTypes.h"
#include "battle/features/SyncSystems.h"

namespace kestrel::settings {
namespace {

// The comma expression runs the registration while the program's globals are set up, ahead of any
// test body. The systems are thus known before a test first reaches the entity world, and the
// first test asserts the flag.
const bool kSystemsRegistered = (RegisterSyncSystems(), true);

// An empty behaviour whose enabled flag the switch test can watch.
struct Switched final : engine::Behaviour {};

// Keeps a list of each entity and object handed out. The entity world is shared by the whole
// process, so anything left in it would be updated again by the next test's Frame().
class SyncSystemsTest : public ::testing::Test {
 protected:
  // Entities go before the objects they refer to, so no entity is left pointing at a destroyed
  // object. The body runs before the members are torn down, so the player is still there for both
  // loops.
  ~SyncSystemsTest() override {
    for (const ecs::EntityId& e : entities_) ecs::EntityWorldHost::GetWorld().DestroyEntity(e);
    for (auto& o : objects_) engine::Object::DestroyImmediate(o.get());
  }
  // Hands out a copy, which stays valid when the vector grows with later entities.
  ecs::EntityId Entity() {
    entities_.push_back(ecs::EntityWorldHost::GetWorld().CreateEntity());
    return entities_.back();
  }
  engine::Ref<engine::GameObject> Object() {
    objects_.push_back(engine::GameObject::Create("object"));
    return objects_.back();
  }
  static void Frame() { ecs::EntityWorldHost::Instance().Update(); }

  engine::Player player_;
  std::vector<ecs::EntityId> entities_;
  std::vector<engine::Ref<engine::GameObject>> objects_;
};

TEST_F(SyncSystemsTest, TheSwitchEnablesForAnyValueButZero) {
  ASSERT_TRUE(kSystemsRegistered);
  const ecs::EntityId e = Entity();
  auto ref = std::make_shared<ecs::BehaviourRef>();
  ref->Target = Object()->AddComponent<Switched>();
  ecs::EntityWorldHost::AddComponent(e, ref);
  ecs::EntityWorldHost::AddComponentValue(e, ecs::BehaviourEnabled{0});
  // The zeros in between make each non-zero step a real change from off to on. The step with -1
  // shows that the switch compares with zero and does not ask for a positive number.
  for (auto [value, enabled] : std::vector<std::pair<int32_t, bool>>{{0, false}, {1, true}, {0, false}, {-1, true}}) {
    ecs::EntityWorldHost::GetComponentValue<ecs::BehaviourEnabled>(e).value = value;
    Frame();
    EXPECT_EQ(ref->Target->enabled(), enabled) << value;
  }
}

TEST_F(SyncSystemsTest, ADestroyedColliderIsSkippedAndTheOthersSwitch) {
  const ecs::EntityId e = Entity();
  auto set = std::make_shared<ecs::ColliderSet>();
  // Each collider sits on an object of its own, so destroying the middle one's object leaves the
  // other two untouched.
  for (int i = 0; i < 3; ++i) set->Colliders.push_back(Object()->AddComponent<engine::BoxCollider>());
  // The destroyed collider keeps its place in the list. Checking index 2 afterwards shows that the
  // system steps over the gap and does not stop there.
  engine::Object::DestroyImmediate(set->Colliders[1]->gameObject().get());
  ecs::EntityWorldHost::AddComponent(e, set);
  ecs::EntityWorldHost::AddComponentValue(e, CollidersOff{});
  Frame();
  EXPECT_FALSE(set->Colliders[0]->enabled());
  EXPECT_FALSE(set->Colliders[2]->enabled());
}

TEST_F(SyncSystemsTest, AnOwnerWithoutACharacterInTheBattleKeepsItsTeam) {
  const ecs::EntityId e = Entity();
  // The 3 stands above the low 32 bits: 0x0000000300000000 shifted right by 32 gives 3, the slot
  // expected below in place of the stored 0.
  ecs::EntityWorldHost::AddComponentValue(e, ObjectId{ecs::PackedId(uint64_t{0x0000000300000000})});
  ecs::EntityWorldHost::AddComponentValue(e, ecs::OwnerInfo{0, 2});
  Frame();
  const ecs::OwnerInfo& owner = ecs::EntityWorldHost::GetComponentValue<ecs::OwnerInfo>(e);
  EXPECT_EQ(owner.ownerSlot, 3);
  EXPECT_EQ(owner.teamId, 2);
}

TEST_F(SyncSystemsTest, SoundIdZeroPostsNothing) {
  platform::testing::ScopedSoundStandIn sound;
  const ecs::EntityId e = Entity();
  // The object is a live one, so the zero id is the reason that nothing is posted.
  ecs::EntityWorldHost::AddComponentValue(e, SoundPost{0, Object()});
  Frame();
  EXPECT_TRUE(sound.standIn->posted().empty());
}

TEST(PhysicsRowCacheTest, AMissingRowIsReadOnce) {
  // Both the tables and the cache are emptied, so row 77 is missing and the first Get has to go to
  // the table.
  config::ConfigTables::Clear();
  PhysicsRowCache::Clear();
  EXPECT_EQ(PhysicsRowCache::Get(77), nullptr);
  EXPECT_EQ(PhysicsRowCache::Get(77), nullptr);
  // The first miss is remembered as a null result. A cache that kept just the rows it found would
  // read the table twice here.
  EXPECT_EQ(PhysicsRowCache::TableReads(), 1);
  // Drops the remembered miss, so a later user of the cache who has loaded a row 77 is not given
  // null.
  PhysicsRowCache::Clear();
}

}  // namespace
}  // namespace kestrel::settings
