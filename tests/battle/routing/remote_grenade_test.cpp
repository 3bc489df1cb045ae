// Another player's grenade as the server relays it, routed into the real
// thrown object: made (176), flying where the thrower's reports put it (180),
// landing (184) where the server says, placed again by a pose list (1115)
// while it rests, and gone (186), with nothing logged as an error. A late
// flight report after the landing does not bring it back into flight.

#include <gtest/gtest.h>

#include <memory>

#include "battle/BattleClient.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/RoutingFixture.h"
#include "battle/session/BattleAgents.h"
#include "character/CharacterFixture.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "render/pool/ObjectPool.h"
#include "render/pool/PrefabRegistry.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"
#include "world/RigidbodyUtil.h"
#include "world/scene_objects/PhysicsObjectBody.h"
#include "world/scene_objects/PhysicsObjectUtil.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/ThrownObjects.h"

namespace kestrel::battle::testing {
namespace {

// Takes one grenade through its life with hand-built messages and looks at the same world object
// after each step. The helpers Made, Flies, Lands and Goes each fill one message and hand it to
// the client, whose router finds the object by its packed id. Made has to come first, since it
// creates the object that the others only name. Player table, scene objects, prefabs, pool and
// flight counters are shared beyond the fixture, so it resets or clears them itself. The helper
// here copies an engine vector into a message vector.
net::NetVector3 N(engine::Vector3 v) {
  net::NetVector3 n;
  n.X.value = v.x, n.Y.value = v.y, n.Z.value = v.z;
  return n;
}

class RemoteGrenade : public character::testing::CharacterWorld {
 protected:
  static constexpr uint8_t kLocal = 4;
  static constexpr uint8_t kThrower = 7;
  static constexpr uint32_t kLandingKind = 26;

  // Order matters: the character exists before the agent points to it, and the agent is in the
  // player table before any message arrives. The local id 4 differs from the thrower's 7, which
  // makes the grenade another player's.
  RemoteGrenade() {
    spawn_ = Spawn(kThrower);
    thrower_ = character::Character::Create(*spawn_, false);
    agent_.character = thrower_.get();
    Context().GetPlayers()[kThrower] = &agent_;
    Session().SetLocalPlayerId(kLocal);
    routing::BattleRouter::Install(client_);
    client_.SetSession(&Session());
    Live(10);
    // The counters are static, so flights from an earlier test would otherwise add to the totals
    // checked at the end.
    world::ThrowableObjectWrapper::ResetRemoteFlights();
    engine::RegisterPhysicsComponents();  // the pool clones the body prefab's collider

    // The two prefabs come from different rows with the same id: the physics object row names the
    // view, the throwable row the body.
    const auto* throwable = config::ConfigTables::GetThrowableTable()->GetRow(kGrenadeObject);
    const auto* object = config::ConfigTables::GetPhysicsObjectTable()->GetRow(kGrenadeObject);
    view_ = engine::GameObject::Create("GrenadeView");
    // Switched off before the component is added, so the template itself never becomes an active
    // object in the scene.
    view_->SetActive(false);
    view_->AddComponent<world::PhysicsObjectView>();
    Register(object->GetAssetPath(), view_);
    body_ = engine::GameObject::Create("GrenadeBody");
    body_->SetActive(false);
    body_->AddComponent<engine::Rigidbody>();
    auto own = body_->AddComponent<engine::SphereCollider>();
    // The body gets its collider list by hand here, so it must name the sphere added just above.
    body_->AddComponent<world::PhysicsObjectBody>()->ownColliders = {own};
    Register(throwable->GetColumn12(), body_);
  }
  // The session and the player entry go first because they lead to agent_ and thrower_, which die
  // with the fixture. The pool is fetched only if one exists, and thrower_ may be null if creating
  // it failed.
  ~RemoteGrenade() override {
    client_.SetSession(nullptr);
    Context().GetPlayers().erase(kThrower);
    Session().GetTimeline().Clear();
    world::SceneObjectStore::Clear();
    render::PrefabRegistry::Clear();
    if (render::ObjectPool::HasInstance()) engine::Object::DestroyImmediate(render::ObjectPool::GetInstance()->gameObject());
    engine::Object::DestroyImmediate(view_);
    engine::Object::DestroyImmediate(body_);
    if (thrower_) thrower_->Destroy();
    world::ThrowableObjectWrapper::ResetRemoteFlights();
  }
  // The registry key is the prefab folder followed by the path from the table row, so a row's path
  // alone would not match.
  static void Register(const std::string& path, engine::Ref<engine::GameObject> prefab) {
    render::PrefabRegistry::Register(std::string(world::PhysicsObjectUtil::kPrefabFolder) + path, prefab, 0);
  }
  // Composed from 26, 7, 1 and the slot, so normally 26, 7, 1, 2. If the thrower has no item in
  // slot 2 the last part becomes 0; the test asserts the item first so that this does not hide a
  // changed loadout.
  ecs::PackedId GrenadeId() const {
    return ecs::PackedId(PackedIdUtil::Compose(kLandingKind, kThrower, 1, thrower_->GetItem(slot_) ? slot_ : 0));
  }
  // Dispatch takes ownership, so the message is copied and the caller's own stays usable.
  template <class M>
  void Send(const M& message) {
    client_.Dispatch(std::make_unique<M>(message));
  }
  void Made(ecs::PackedId id) {
    net::BattleMessage176 m;
    m.Data.Field1.value = true;
    m.Data.Field2.value = id.value;
    Send(m);
  }
  // The position goes into Field4.Field2 and the velocity into Field3, the reverse of the
  // parameter order. The angles are the same in each report.
  void Flies(ecs::PackedId id, engine::Vector3 at, engine::Vector3 velocity) {
    net::BattleMessage180 m;
    m.Data.Field2.value = id.value;
    m.Data.Field3 = N(velocity);
    m.Data.Field4.Field1 = N({0, 90, 0});
    m.Data.Field4.Field2 = N(at);
    Send(m);
  }
  void Lands(ecs::PackedId id, engine::Vector3 at) {
    net::BattleMessage184 m;
    m.Data.Field1.value = id.value;
    m.Data.Field3 = N(at);
    Send(m);
  }
  void Goes(ecs::PackedId id) {
    net::BattleMessage186 m;
    m.Data.Field1.value = true;
    m.Data.Field2.value = id.value;
    Send(m);
  }

  static constexpr int32_t kGrenadeObject = 301;
  uint16_t slot_ = 2;  // the grenade's slot in the sample loadout, as the match server throws it
  std::unique_ptr<CharacterSpawnInfo> spawn_;
  std::unique_ptr<character::Character> thrower_;
  CharacterOnlyAgent agent_;
  BattleSessionInfo info_;
  // Has no channels, as messages are dispatched directly, and points to info_, which is declared
  // above it and so outlives it.
  BattleClient client_{nullptr, &info_};
  engine::Ref<engine::GameObject> view_;
  engine::Ref<engine::GameObject> body_;
};

TEST_F(RemoteGrenade, IsMadeFliesWhereTheThrowerSaysLandsAndGoesWithoutAnError) {
  ASSERT_NE(thrower_, nullptr);
  ASSERT_NE(thrower_->GetItem(slot_), nullptr) << "the sample loadout carries the grenade";
  const ecs::PackedId id = GrenadeId();
  // Starts after the setup, so the final error count covers the messages and not the fixture.
  kestrel::testing::LogCapture log;

  Made(id);
  // The cast gives null both for a missing object and for one of another class, so the assert
  // below covers the two cases.
  auto* grenade = dynamic_cast<world::LandingThrowable*>(world::GameMain::GetInstance().FindObject(id));
  ASSERT_NE(grenade, nullptr) << "the relay makes the landing kind for the thrower's item";
  EXPECT_FALSE(grenade->IsFlying());

  Flies(id, {1, 2, 3}, {0, 4, 5});
  EXPECT_TRUE(grenade->IsFlying());
  ASSERT_NE(grenade->GetRigidbody(), nullptr) << "the body prefab the throwable row names";
  EXPECT_EQ(grenade->GetRigidbody()->position(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(grenade->GetRigidbody()->velocity(), engine::Vector3(0, 4, 5)) << "the thrower's velocity, not the row's";
  EXPECT_EQ(grenade->GetViewedModel()->GetPosition(), engine::Vector3(1, 2, 3));
  EXPECT_TRUE(grenade->IsActive());
  // A second report during the flight moves the model again; the position differs in x, y and z so
  // that a stale coordinate would show.
  Flies(id, {2, 2.5f, 4}, {0, 2, 5});
  EXPECT_EQ(grenade->GetViewedModel()->GetPosition(), engine::Vector3(2, 2.5f, 4));

  Lands(id, {3, 0, 6});
  EXPECT_TRUE(grenade->IsFinished());
  EXPECT_EQ(grenade->GetViewedModel()->GetPosition(), engine::Vector3(3, 0, 6)) << "it rests where the thrower says";
  EXPECT_EQ(grenade->GetRigidbody()->position(), engine::Vector3(3, 0, 6));
  EXPECT_FALSE(world::RigidbodyUtil::IsPhysical(grenade->GetRigidbody())) << "and stays at rest there";
  net::BattleMessage1115 poses;  // a pose list moves the resting grenade without starting it again
  net::NetIdPoseVector pose;
  pose.Field1.value = id.value;
  pose.Field2.Position = N({4, 0, 6});
  // W 1 with the rest zero is the identity rotation; left at zero the quaternion would not
  // describe a rotation.
  pose.Field2.Rotation.W.value = 1;
  poses.Data.Field1.Add(pose);
  Send(poses);
  EXPECT_EQ(grenade->GetViewedModel()->GetPosition(), engine::Vector3(4, 0, 6));
  EXPECT_EQ(grenade->GetRigidbody()->position(), engine::Vector3(4, 0, 6));
  EXPECT_FALSE(world::RigidbodyUtil::IsPhysical(grenade->GetRigidbody()));
  EXPECT_FALSE(grenade->IsActive()) << "the landing switches the model off";
  // The position 9, 9, 9 is used nowhere else, so finding the model there could only mean that
  // this report was applied.
  Flies(id, {9, 9, 9}, {1, 1, 1});
  EXPECT_NE(grenade->GetViewedModel()->GetPosition(), engine::Vector3(9, 9, 9)) << "a late report is dropped";

  Goes(id);
  EXPECT_EQ(world::GameMain::GetInstance().FindObject(id), nullptr);
  EXPECT_TRUE(grenade->IsReleased());

  const auto& seen = world::ThrowableObjectWrapper::GetRemoteFlights();
  EXPECT_EQ(seen.thrown, 1);
  // Three flight reports were sent, but the one after the landing is not counted.
  EXPECT_EQ(seen.reports, 2);
  EXPECT_EQ(seen.landed, 1);
  EXPECT_EQ(seen.placed, 2);
  EXPECT_EQ(seen.gone, 1);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::battle::testing
