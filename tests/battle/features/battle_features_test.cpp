// The battle-scoped features: made when a battle begins, gone when it ends.
#include "battle/features/BattleFeatures.h"

#include <gtest/gtest.h>

#include "battle/BattleManager.h"
#include "battle/session/SessionCameras.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "battle/features/ObjectivePoint.h"
#include "battle/features/KillerCamera.h"
#include "battle/features/RouteGuide.h"
#include "battle/features/TargetViewCamera.h"
#include "battle/features/Zones.h"
#include "battle/context/SceneObjectInterfaces.h"
#include "core/PackedIdUtil.h"

namespace kestrel::settings {
namespace {

/// The battle's cameras as the session holds them.
KillerCamera* Killer() { return dynamic_cast<KillerCamera*>(battle::SessionCameras::GetKillerCamera()); }
// The session hands out a focus, and the camera is the target behind it. The result is null both
// when there is no focus and when the target is of another type, so before the battle begins and
// after it ends this can be called without a check.
TargetViewCamera* TargetView() {
  battle::ITargetViewFocus* focus = battle::SessionCameras::GetTargetView();
  return focus ? dynamic_cast<TargetViewCamera*>(focus->GetCameraTarget()) : nullptr;
}

TEST(BattleFeatures, TheyLiveFromTheBattlesBeginToItsEnd) {
  // Needed for the tick further down, which completes pending destruction.
  engine::Player player;
  // The manager must exist before the lifecycle begins, because the zone screen effect is added to
  // the manager's own game object.
  battle::BattleManager::Begin();
  EXPECT_EQ(BattleFeatures::GetRouteGuide(), nullptr);
  BattleFeatureLifecycle lifecycle;
  lifecycle.OnBattleBegin();
  EXPECT_NE(BattleFeatures::GetRouteGuide(), nullptr);
  EXPECT_NE(TargetView(), nullptr);
  ASSERT_NE(Killer(), nullptr);
  ASSERT_NE(battle::SessionCameras::GetTargetView(), nullptr);
  ASSERT_NE(ZoneScreenEffect::GetInstance(), nullptr) << "on the battle manager";
  EXPECT_EQ(ZoneScreenEffect::GetInstance()->gameObject(), battle::BattleManager::GetInstance()->gameObject());
  lifecycle.OnBattleTick();  // no local character: nothing to follow or apply
  EXPECT_EQ(BattleFeatures::GetFollowedId(), ecs::PackedId());
  // The battle scene's load replaces the manager the battle began with, and its effect goes with it.
  battle::BattleManager::End();
  EXPECT_EQ(ZoneScreenEffect::GetInstance(), nullptr);
  battle::BattleManager::Begin();
  // OnBattleBegin is not called a second time, so it is the tick that has to notice the new
  // manager and give it an effect.
  lifecycle.OnBattleTick();
  ASSERT_NE(ZoneScreenEffect::GetInstance(), nullptr) << "the scene's manager gets one of its own";
  EXPECT_EQ(ZoneScreenEffect::GetInstance()->gameObject(), battle::BattleManager::GetInstance()->gameObject());
  // The zone lives on the stack and is registered by address, so it has to stay alive until
  // OnBattleEnd has emptied the registry. Its shape is a real game object, which lets the test
  // watch it being destroyed.
  struct Field final : IBattleZone {
    engine::Ref<engine::GameObject> shape = engine::GameObject::Create("field");
    int32_t GetKey() const override { return 1; }
    int32_t GetOwnerId() const override { return 2; }
    bool Contains(const engine::Vector3&) const override { return false; }
    engine::Ref<engine::Object> GetShapeObject() const override { return engine::Ref<engine::Object>(shape.get()); }
  } field;
  BattleZoneRegistry::Ensure()->Register(&field);
  lifecycle.OnBattleEnd();
  // The registry itself is still there after the end; what goes is its contents.
  EXPECT_EQ(BattleZoneRegistry::GetInstance()->Count(), 0u) << "the zones end with the battle";
  // Destruction takes effect within a frame, so one tick runs before the shape is checked.
  player.Tick();
  EXPECT_FALSE(engine::IsAlive(field.shape.get())) << "and their shapes with them";
  EXPECT_EQ(BattleFeatures::GetRouteGuide(), nullptr);
  EXPECT_EQ(Killer(), nullptr);
  EXPECT_EQ(battle::SessionCameras::GetTargetView(), nullptr);
  EXPECT_EQ(battle::SessionCameras::GetKillerCamera(), nullptr);
  battle::BattleManager::End();
}

// The character id and the packed id are deliberately different values, 3 against 0x30 for the
// local one, so code that mixed them up would fail. The position is a plain field that a test can
// move.
struct Body final : battle::IBattleCharacter {
  Body(int id, uint64_t packed) : id(id), packed(packed) {}
  int id;
  uint64_t packed;
  engine::Vector3 at;
  uint64_t GetPackedId() const override { return packed; }
  engine::Vector3 GetPosition() const override { return at; }
  int GetTeamId() const override { return 1; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
};

// Holds a reference, so the Body must outlive it. The fixture declares its bodies ahead of its
// agents for that reason.
struct Agent final : battle::IBattleAgent {
  explicit Agent(Body& body) : body(body) {}
  Body& body;
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return &body; }
};

class FollowedRoutes : public ::testing::Test {
 protected:
  static constexpr int kNodeLayer = 20;
  FollowedRoutes() {
    // Route nodes are found by layer name, so the name has to be tied to the number that the test
    // gives its node.
    engine::LayerMask::SetLayerName(kNodeLayer, RouteSearch::kLayerName);
    // The context comes first, then the manager, then the features, and the destructor undoes them
    // in the reverse order. The agents are added last, since they are stored in the context.
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::BattleManager::Begin();
    lifecycle_.OnBattleBegin();
    Context().SetLocalAgent(&localAgent_);
    // Players are keyed by character id, 5 here, and stored as raw pointers to members of this
    // fixture. That is why the destructor clears the map before those members die.
    Context().GetPlayers()[remote_.id] = &remoteAgent_;
  }
  ~FollowedRoutes() override {
    lifecycle_.OnBattleEnd();
    Context().GetPlayers().clear();
    Context().SetLocalAgent(nullptr);
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
  }
  // Valid from the constructor's SetContext until Clear in the destructor; outside that span there
  // is nothing to dereference.
  static battle::BattleContext& Context() { return *battle::ActiveBattle::GetContext(); }
  engine::Player player_;
  BattleFeatureLifecycle lifecycle_;
  Body local_{3, 0x30}, remote_{5, 0x50};
  Agent localAgent_{local_}, remoteAgent_{remote_};
};

TEST_F(FollowedRoutes, TheFollowedIdIsWhatTheCameraRecordNames) {
  EXPECT_EQ(BattleFeatures::GetFollowedId(), ecs::PackedId()) << "no record";
  struct Case {
    uint8_t kind;
    int32_t character;
    uint64_t object;
    uint64_t followed;
  };
  // Kind 1 names a character: 3 is the local agent and gives 0x30, 5 is found among the players
  // and gives 0x50, and 9 is unknown and gives the empty id. Kinds 2 and 3 pass the object id
  // through. Kind 0 follows nothing, even though both of its other fields are filled in.
  const Case cases[] = {{1, 3, 0, 0x30}, {1, 5, 0, 0x50}, {1, 9, 0, 0}, {2, 0, 0x77, 0x77}, {3, 0, 0x78, 0x78},
                        {0, 3, 0x79, 0}};
  for (const Case& c : cases) {
    Context().SetCameraTargetRecord(c.kind, c.character, ecs::PackedId(c.object), false);
    // The cast makes the kind print as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(BattleFeatures::GetFollowedId(), ecs::PackedId(c.followed)) << "kind " << int(c.kind);
  }
}

TEST_F(FollowedRoutes, SpectatingAnotherCharacterSwapsTheRouteToAnObjectivePoint) {
  // One wide node holds both characters and the point: the route has no links.
  engine::Ref<engine::GameObject> node = engine::GameObject::Create("node");
  node->SetLayer(kNodeLayer);
  // A radius of 20 around the origin takes in both characters at 0 and the point at x 8, so start
  // and goal share this one node.
  node->AddComponent<engine::SphereCollider>()->SetRadius(20);
  node->AddComponent<RouteNode>();
  engine::Ref<engine::GameObject> pointObject = engine::GameObject::Create("point");
  pointObject->transform()->SetPosition({8, 0, 0});
  ObjectivePoint& point = *pointObject->AddComponent<ObjectivePoint>();
  // The node and the point were just created and placed, and a physics query would otherwise not
  // yet know about them.
  engine::Physics::SyncTransforms();
  RouteGuide& guide = *BattleFeatures::GetRouteGuide();

  Context().SetCameraTargetRecord(1, 3, {}, false);
  // The tick makes the local character the guide's current one, so that the route shown next is
  // kept under that character.
  lifecycle_.OnBattleTick();
  guide.ShowRoute(&point.GetRouteTarget());
  EXPECT_EQ(guide.GetTarget(), &point.GetRouteTarget());

  Context().SetCameraTargetRecord(1, 5, {}, true);  // the camera follows the other character
  lifecycle_.OnBattleTick();
  EXPECT_EQ(guide.GetCurrent(), ecs::PackedId(0x50));
  EXPECT_EQ(guide.GetTarget(), nullptr) << "the followed character has no route of its own";
  Context().SetCameraTargetRecord(1, 3, {}, false);
  // ShowRoute is not called again. The target returns because the guide kept it for the local
  // character while the other one was being followed.
  lifecycle_.OnBattleTick();
  EXPECT_EQ(guide.GetTarget(), &point.GetRouteTarget()) << "the kept route comes back";

  // The followed character's own position (not a transform of its battle object) says where it stands.
  local_.at = {7, 0, 0};
  // The character now stands 1 from the point at x 8, where before it was 8 away. Moving the
  // Body's field is enough, as the guide asks the character for its position.
  lifecycle_.OnBattleTick();
  EXPECT_EQ(guide.GetTarget(), nullptr) << "within reach of the point the route ends";
  engine::Object::DestroyImmediate(pointObject.get());
  engine::Object::DestroyImmediate(node.get());
}

}  // namespace
}  // namespace kestrel::settings

namespace kestrel::settings {
namespace {

/// A killing round as the world holds it: a scene object of the world-object registry with a model.
struct Round final : battle::IWorldObject, battle::ISceneObject, battle::IScenePose {
  // One object plays world object, model and pose at once, so moving the public position field
  // moves what the camera sees, and clearing the active flag stands for the round's end.
  explicit Round(uint64_t id, engine::Vector3 at) : id(id), at(at) {}
  ecs::PackedId GetId() const override { return ecs::PackedId(id); }
  // The method is const but the interface wants a mutable model, hence the cast. It is sound as
  // long as the Round itself is not declared const.
  battle::ISceneObject* GetModel() const override { return const_cast<Round*>(this); }
  ecs::EntityId& GetEntityRef() override { return entity; }
  engine::Vector3 GetPosition() const override { return at; }
  const config::PhysicsObjectRow* GetData() const override { return nullptr; }
  void Spawn(const engine::Vector3&, const engine::Quaternion&) override {}
  battle::IBattleCharacter* GetOwnerCharacter() override { return nullptr; }
  void Destroy() override {}
  void Despawn() override {}
  engine::Quaternion GetRotation() const override { return engine::Quaternion::identity(); }
  bool IsActive() const override { return active; }
  battle::ISceneObjectView* GetView() const override { return nullptr; }
  uint64_t id;
  engine::Vector3 at;
  bool active = true;
  ecs::EntityId entity{};
};

TEST_F(FollowedRoutes, TheKillerCameraFollowsAKillingRoundOfTheWorldAndKeepsItsPoseOnceItIsGone) {
  KillerCamera* camera = Killer();
  ASSERT_NE(camera, nullptr);
  // A round is recognised by the kind in its id. Kind 23 gives mode 1 and a pose at an offset,
  // which the two assertions after Setup confirm.
  const uint64_t id = PackedIdUtil::Compose(23, 5, 1, 13);
  Round round(id, {4, 1, 10});
  // The world keeps the address of this local object, so the test removes it again before it goes
  // out of scope.
  Context().AddWorldObject(&round);
  const engine::Vector3 death{0, 0, 0}, head{0, 1.5f, 0}, victim{0, 0, 0};
  camera->Setup(ecs::PackedId(id), death, head, victim);
  ASSERT_EQ(camera->GetStatus(), KillerCamera::kAtOffset);
  ASSERT_EQ(camera->GetMode(), 1);
  camera->Update();
  EXPECT_FALSE(camera->IsFinished());
  EXPECT_EQ(camera->GetFocusObject(), camera) << "its own pose, from the round";
  const engine::Vector3 first = camera->GetCameraPosition();
  // The offset is read back from the camera instead of being worked out here. This test is about
  // following the round; how long the offset is belongs to the killer camera's own tests.
  EXPECT_NEAR((first - (round.at + camera->GetOffset())).magnitude(), 0, 1e-4f) << "at the round plus the offset";

  round.at = {6, 1, 12};
  camera->Update();
  EXPECT_NEAR((camera->GetCameraPosition() - (round.at + camera->GetOffset())).magnitude(), 0, 1e-4f) << "it follows";
  const engine::Vector3 last = camera->GetCameraPosition();

  round.active = false;  // its final state: out of the world
  camera->Update();
  EXPECT_NEAR((camera->GetCameraPosition() - last).magnitude(), 0, 1e-4f) << "resolved: the last pose stays";
  EXPECT_FALSE(camera->IsFinished());
  EXPECT_EQ(camera->GetFocusObject(), camera);
  // Set back so that the removal alone takes the round out of the world this time. Both ways of
  // disappearing must leave the last pose standing.
  round.active = true;
  Context().RemoveWorldObject(ecs::PackedId(id));
  camera->Update();
  EXPECT_NEAR((camera->GetCameraPosition() - last).magnitude(), 0, 1e-4f);
  // Losing the round does not finish the camera; End does.
  camera->End();
  EXPECT_TRUE(camera->IsFinished());
}

}  // namespace
}  // namespace kestrel::settings
