// What the local agent senses around the character and what it reports of the
// ground under it: the trigger sensor's probe points and tables (operable views
// broadcast on entering and leaving, objects that go away without a trigger
// exit), the kind of ground sent while walking and the override that keeps the
// last ground seen, and the subscriptions it holds while attached.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "LocalAgentWorld.h"
#include "battle/context/BattleObjects.h"
#include "battle/manager/SceneEffects.h"
#include "battle/sensors/TriggerSensor.h"
#include "character/core/Character.h"
#include "character/core/RemoteStationModule.h"
#include "character/local_agent/SensorListener.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "render/scene/SceneComponents.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

/// A scene-object view as the world's views are: an id; `Operable` also has an operate point.
class SensedView : public engine::Behaviour, public battle::ITrackedObject {
 public:
  // Each view answers the same id 7, so the tests here tell views apart by pointer and not by id.
  ecs::PackedId GetId() const override { return ecs::PackedId(7); }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SensedView>(); }
};
// Being both a tracked and an operable object, this is the view the enter and leave broadcasts can
// carry. A plain SensedView is kept by the agent too, but offers no IOperableObject to send.
class OperableView final : public SensedView, public IOperableObject {
 public:
  engine::Vector3 GetOperatePosition() const override { return {}; }
  engine::Quaternion GetOperateRotation() const override { return engine::Quaternion::identity(); }
  Equipment* GetOperationHandler() const override { return nullptr; }
  // Overridden again because the inherited Clone would make a plain SensedView and lose the
  // operable interface.
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<OperableView>(); }
};
class Anchor final : public engine::Behaviour, public ITraversalAnchor {
 public:
  engine::Quaternion GetAnchorRotation() const override { return engine::Quaternion::identity(); }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Anchor>(); }
};
class Obstacle final : public engine::Behaviour, public IObstacle {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Obstacle>(); }
};

/// Writes what it hears: "changed", "enterB", "leaveB" with the collider's object name, "late".
class HeardLog final : public SensorListener {
 public:
  // The log is borrowed, so entries land in the test's own vector, in the order the agent makes
  // its calls.
  HeardLog(LocalCharacterAgent& agent, std::vector<std::string>& log) : SensorListener(agent, 9003), log_(log) {}
  void LateTick() override { log_.push_back("late"); }
  void OnSensedChanged(engine::Collider& c) override { log_.push_back("changed " + c.gameObject()->name()); }
  void OnSensedEnterB(engine::Collider& c) override { log_.push_back("enterB " + c.gameObject()->name()); }
  void OnSensedLeaveB(engine::Collider& c) override { log_.push_back("leaveB " + c.gameObject()->name()); }

 private:
  std::vector<std::string>& log_;
};

class LocalAgentSensorTest : public testing::LocalAgentWorld {
 protected:
  // The base set-up comes first because agent_ is used straight after it. SetUpSensor is given no
  // host, so the child object and its host are put under the agent before it runs.
  void SetUp() override {
    LocalAgentWorld::SetUp();
    sensorObject_ = engine::GameObject::Create("Sensor");
    sensorObject_->transform()->SetParent(agent_->transform(), false);
    host_ = sensorObject_->AddComponent<battle::TriggerSensorHost>();
    agent_->SetUpSensor();
  }
  // The messenger is reached through static calls and is not tied to this fixture, while the
  // callbacks are bound to it, so they are taken off before the fixture goes away. Entered() and
  // Left() build a new callback on each call, so removal goes by the bound method and object and
  // not by a stored handle.
  void TearDown() override {
    if (listening_) {
      EventMessenger::RemoveListener<IOperableObject*>(EventIds::At(kEntered), Entered());
      EventMessenger::RemoveListener<IOperableObject*>(EventIds::At(kLeft), Left());
    }
    LocalAgentWorld::TearDown();
  }
  /// A trigger box of its own object (the owning object is its body's when it has one).
  engine::Ref<engine::BoxCollider> Thing(const char* name, int layer = 0) {
    auto go = engine::GameObject::Create(name);
    // The default layer 0 is outside the 1 << 9 mask that some tests give the host, so a thing
    // made without a layer is reported there as the first kind.
    go->SetLayer(layer);
    auto box = go->AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    objects_.push_back(go);
    return box;
  }
  void Listen() {
    EventMessenger::AddListener<IOperableObject*>(EventIds::At(kEntered), Entered());
    EventMessenger::AddListener<IOperableObject*>(EventIds::At(kLeft), Left());
    // Tells TearDown that there is something to remove; tests that never call Listen leave the
    // messenger alone.
    listening_ = true;
  }
  // Only the pointer is recorded and it is never followed, so these handlers can also run while
  // the object is being destroyed.
  void OnEntered(IOperableObject* o) { seen_[kEntered].push_back(o); }
  void OnLeft(IOperableObject* o) { seen_[kLeft].push_back(o); }
  Callback<IOperableObject*> Entered() { return Callback<IOperableObject*>::Bind<&LocalAgentSensorTest::OnEntered>(*this); }
  Callback<IOperableObject*> Left() { return Callback<IOperableObject*>::Bind<&LocalAgentSensorTest::OnLeft>(*this); }
  // These constants are what EventIds::At turns into the real event ids, and they also serve as
  // the keys of seen_.
  static constexpr int kEntered = LocalCharacterAgent::kOperableSensedEvent;
  static constexpr int kLeft = LocalCharacterAgent::kOperableLeftEvent;
  engine::Ref<engine::GameObject> sensorObject_;
  engine::Ref<battle::TriggerSensorHost> host_;
  bool listening_ = false;
  // Reading an event that never came through operator[] gives an empty list, so a missing
  // broadcast shows up as a failed comparison.
  std::map<int, std::vector<IOperableObject*>> seen_;
};

TEST_F(LocalAgentSensorTest, TheSensorIsRegisteredWithElevenProbePointsInLocalAndWorldSpace) {
  ASSERT_TRUE(host_->IsRegistered());
  battle::TriggerProbeSet* probes = host_->GetProbes();
  ASSERT_NE(probes, nullptr);
  // This is a reference into the probe set and not a copy, so the size check after the second
  // SetUpSensor sees any points that call would have added.
  const auto& points = probes->GetPoints();
  ASSERT_EQ(points.size(), 11u);
  // The expected offset is read from the same settings as the sensor's, so changing the radius
  // there does not break the test.
  const float x = settings::BattleSettings::GetInstance().CharacterCore.Movement.ProbeRadius;
  EXPECT_EQ(points[1].local, engine::Vector3(x, 0.1f, 0));
  EXPECT_EQ(points[5].local, engine::Vector3(0, 1.4f, 0));
  EXPECT_EQ(points[10].local, engine::Vector3(0, 0.7f, -x));
  // Point 5 has no x or z offset, so its world position is the agent's plus 1.4 in height,
  // whichever way the agent is turned about the vertical.
  const engine::Vector3 at = agent_->transform()->position();
  EXPECT_LT((points[5].world - (at + engine::Vector3(0, 1.4f, 0))).magnitude(), 1e-4f);
  agent_->SetUpSensor();
  EXPECT_EQ(points.size(), 11u) << "a second set-up adds nothing";
}

TEST_F(LocalAgentSensorTest, ASensedOperableViewIsKeptAndBroadcastUntilItLeaves) {
  Listen();
  auto box = Thing("Gun");
  auto* view = box->gameObject()->AddComponent<OperableView>().get();
  box->gameObject()->AddComponent<Anchor>();
  box->gameObject()->AddComponent<Obstacle>();
  host_->OnTriggerEnter(*box);
  // The repeated entry is deliberate: it must add no second row to the tables and send no second
  // broadcast.
  host_->OnTriggerEnter(*box);
  ASSERT_EQ(agent_->GetNearbyColliders().size(), 1u) << "a collider is kept once";
  EXPECT_EQ(agent_->GetNearbyColliders()[0].component.get(), view);
  EXPECT_EQ(agent_->GetNearbyObjectsA().size(), 1u);
  EXPECT_EQ(agent_->GetSensedAnchors().size(), 1u);
  EXPECT_EQ(agent_->GetNearbyObjectsC().size(), 1u);
  EXPECT_EQ(seen_[kEntered], std::vector<IOperableObject*>{view}) << "broadcast on the first entry only";

  // One exit undoes both entries, which shows that entries are not counted against exits.
  host_->OnTriggerExit(*box);
  EXPECT_TRUE(agent_->GetNearbyColliders().empty());
  EXPECT_TRUE(agent_->GetNearbyObjectsA().empty());
  EXPECT_TRUE(agent_->GetNearbyObjectsC().empty());
  EXPECT_EQ(seen_[kLeft], std::vector<IOperableObject*>{view});
}

TEST_F(LocalAgentSensorTest, AnObjectWithoutATraversalAnchorIsLoggedAndKeptOutOfTheAnchors) {
  auto box = Thing("Crate");
  box->gameObject()->AddComponent<SensedView>();
  // The capture has to exist before the entry, because the message is logged during that call.
  kestrel::testing::LogCapture log;
  host_->OnTriggerEnter(*box);
  EXPECT_TRUE(log.Contains("no traversal anchor"));
  EXPECT_TRUE(agent_->GetNearbyObjectsA().empty());
  EXPECT_EQ(agent_->GetNearbyColliders().size(), 1u) << "its view is still kept";
}

TEST_F(LocalAgentSensorTest, TheSecondKindIsTheLayersOfTheHostsMaskAndKeysTheOwningBody) {
  // 1 << 9 is 512, a mask with only bit 9 set, which matches the layer 9 given to the door below.
  host_->secondKindLayers = 1 << 9;
  auto body = engine::GameObject::Create("Body");
  body->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  objects_.push_back(body);
  auto part = Thing("Door", 9);
  // The parent is set before the entry, since the key is the object of the body above the part and
  // not the part itself.
  part->gameObject()->transform()->SetParent(body->transform(), false);
  // The part has a view the first kind would have kept, so the empty collider table below shows
  // that the layer decided the route and not a missing component.
  part->gameObject()->AddComponent<SensedView>();
  host_->OnTriggerEnter(*part);
  ASSERT_EQ(agent_->GetNearbyObjectsB().size(), 1u);
  EXPECT_EQ(agent_->GetNearbyObjectsB()[0].key.get(), body.get()) << "keyed by the body's object";
  EXPECT_TRUE(agent_->GetNearbyColliders().empty()) << "the first kind hears nothing";
  host_->OnTriggerExit(*part);
  EXPECT_TRUE(agent_->GetNearbyObjectsB().empty());
}

TEST_F(LocalAgentSensorTest, AnObjectThatGoesAwayLeavesTheTablesThroughItsLifetimeNotifier) {
  Listen();
  auto box = Thing("Charge");
  box->gameObject()->AddComponent<OperableView>();
  box->gameObject()->AddComponent<Anchor>();
  // The notifier is in place before the entry because that is when the agent subscribes to its
  // Ending event.
  auto notifier = box->gameObject()->AddComponent<battle::LifetimeNotifier>();
  host_->OnTriggerEnter(*box);
  EXPECT_EQ(notifier->Ending.Count(), 1u);
  // No trigger exit is sent here, so the rows and the leave broadcast can only be handled through
  // Ending.
  engine::Object::DestroyImmediate(box->gameObject().get());
  EXPECT_TRUE(agent_->GetNearbyColliders().empty());
  EXPECT_TRUE(agent_->GetNearbyObjectsA().empty());
  // Only the number of broadcasts is checked, as the view itself no longer exists.
  EXPECT_EQ(seen_[kLeft].size(), 1u);

  // A trigger exit first drops the watch: the object going away later changes nothing.
  auto other = Thing("Other");
  other->gameObject()->AddComponent<SensedView>();
  auto second = other->gameObject()->AddComponent<battle::LifetimeNotifier>();
  host_->OnTriggerEnter(*other);
  host_->OnTriggerExit(*other);
  // The later destruction is not run: with no handler left on Ending, it has nothing of the
  // agent's to call.
  EXPECT_EQ(second->Ending.Count(), 0u);
}

TEST_F(LocalAgentSensorTest, TheListenersHearBothKindsAndTheLateStepOncePerFrame) {
  std::vector<std::string> heard;
  // The next call puts the log into slot 1, so at least slots 0 and 1 must exist.
  ASSERT_GE(agent_->GetSensorListenerCount(), 2u);
  agent_->StoreListener(1, std::make_unique<HeardLog>(*agent_, heard));
  host_->secondKindLayers = 1 << 9;
  auto box = Thing("Ladder");
  box->gameObject()->AddComponent<Anchor>();
  auto door = Thing("Door", 9);
  host_->OnTriggerEnter(*box);
  host_->OnTriggerExit(*box);
  host_->OnTriggerEnter(*door);
  host_->OnTriggerExit(*door);
  Frame();
  // The ladder on layer 0 gives "changed" for its entry and again for its exit, while the door on
  // layer 9 gives a separate call for each. These come directly from the host calls, and "late"
  // follows from the single Frame. The door has no view or anchor, so the second kind is heard
  // without either.
  EXPECT_EQ(heard, (std::vector<std::string>{"changed Ladder", "changed Ladder", "enterB Door", "leaveB Door", "late"}));
}

TEST_F(LocalAgentSensorTest, AReleasedAgentHearsTheSensorNoMore) {
  agent_->Release();
  auto box = Thing("Late");
  box->gameObject()->AddComponent<SensedView>();
  host_->OnTriggerEnter(*box);
  // Zero handlers on all four events shows that the agent unsubscribed, and not merely that it
  // ignored the entry.
  for (const auto* event : {&host_->Entered, &host_->EnteredB, &host_->Left, &host_->LeftB})
    EXPECT_EQ(event->Count(), 0u);
  EXPECT_TRUE(agent_->GetNearbyColliders().empty());
}

// ---- the ground ----

class LocalAgentGroundTest : public testing::LocalAgentWorld {
 protected:
  /// A tagged ground block with a surface of the kind under the character's feet.
  engine::Ref<engine::GameObject> Ground(int kind, const char* tag = "Ground", bool known = true) {
    Box({0, -0.5f, 0}, {20, 1, 20});
    // Box appends the block it makes to objects_, so back() must be read before anything else is
    // added.
    engine::Ref<engine::GameObject> go = objects_.back();
    go->SetTag(tag);
    // Both branches attach a surface component: known == false means a surface without an answer,
    // not a block without a surface.
    if (known) {
      go->AddComponent<render::SurfaceTypeSource>()->surfaceType = kind;
    } else {
      go->AddComponent<render::SurfaceTypeTable>();  // keys nothing: it cannot say
    }
    return go;
  }
  // Hands the agent a contact report directly, without moving the character. The agent sees the
  // ground as a collider, so passing the same block twice repeats the same contact.
  void Hit(const engine::Ref<engine::GameObject>& ground) {
    engine::ControllerColliderHit hit;
    hit.controller = controller_;
    hit.collider = ground->GetComponent<engine::Collider>();
    agent_->OnControllerHit(hit);
  }
  // Returns the values sent under message id 33 and then empties the whole record, other messages
  // included. Each call therefore covers only what was sent since the last one, and a second call
  // in a row gives an empty list.
  std::vector<int64_t> SentKinds() {
    std::vector<int64_t> kinds;
    for (const auto& e : channels_.sent)
      if (std::get<0>(e) == 33) kinds.push_back(std::get<1>(e));
    channels_.sent.clear();
    return kinds;
  }
  // What the views' footstep switch hears.
  std::vector<int32_t> heardTypes_;
  void OnSurfaceType(int32_t type) { heardTypes_.push_back(type); }
  void ListenToSurfaceType() {
    c_->SurfaceTypeChanged.Add(Handler<int32_t>::Bind<&LocalAgentGroundTest::OnSurfaceType>(*this));
  }
};

TEST_F(LocalAgentGroundTest, WalkingOntoTaggedGroundSendsItsKindOnce) {
  ListenToSurfaceType();
  // Tag and kind are set before the first step, so the first contact already finds them.
  objects_[0]->SetTag("Ground");
  objects_[0]->AddComponent<render::SurfaceTypeSource>()->surfaceType = 5;
  // Ten steps on one block must still give a single message and a single surface event.
  for (int i = 0; i < 10; ++i) Hold({0, 1});
  EXPECT_EQ(c_->GetSurfaceKind(), 5);
  EXPECT_EQ(SentKinds(), std::vector<int64_t>{5}) << "the controller's hit report, sent once per new ground";
  EXPECT_EQ(heardTypes_, std::vector<int32_t>{5}) << "the views' surface switch follows the ground";
  EXPECT_EQ(agent_->GetLastGroundCollider().get(), objects_[0]->GetComponent<engine::Collider>().get());
}

TEST_F(LocalAgentGroundTest, HitsThatDoNotCountLeaveTheKindAndSendNothing) {
  for (int i = 0; i < 3; ++i) Hold({0, 1});  // the controller touched the floor below
  channels_.sent.clear();
  // Each case breaks one condition of a hit that would otherwise count: tag, speed, flag or a
  // surface with an answer. If the hit counted, kind 9 would replace 0.
  struct Case {
    const char* name;
    const char* tag;
    bool known;
    float speed;
    int32_t flagB;
  } cases[] = {
      {"untagged ground", "Untagged", true, 2, 0},
      {"standing still", "Ground", true, 0, 0},
      {"the agent's flag", "Floor", true, 2, 1},
      {"a surface that cannot say", "Floor", false, 2, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new block for each case means a hit cannot be dropped just for repeating the previous
    // collider.
    auto ground = Ground(9, k.tag, k.known);
    agent_->SetMoveSpeed(k.speed);
    agent_->SetFlagB(k.flagB);
    Hit(ground);
    EXPECT_EQ(c_->GetSurfaceKind(), 0);
    EXPECT_TRUE(SentKinds().empty());
  }
  // Both values are set outright, so the part below does not depend on which case comes last.
  agent_->SetFlagB(0);
  agent_->SetMoveSpeed(2);
  auto plain = Ground(0, "Floor");
  Hit(plain);
  // This 33 is a surface kind sent as the value; it is separate from the message id 33 that
  // SentKinds filters on.
  EXPECT_EQ(SentKinds(), std::vector<int64_t>{33}) << "a surface naming no kind is the default";
  Hit(plain);
  EXPECT_TRUE(SentKinds().empty()) << "the same collider again";
}

// A table answers for the ground objects it keys; an impact surface alone is not the ground's surface type.
TEST_F(LocalAgentGroundTest, ATableGivesTheKindOfTheGroundItKeysAndAnImpactSurfaceGivesNone) {
  for (int i = 0; i < 3; ++i) Hold({0, 1});
  agent_->SetMoveSpeed(2);
  channels_.sent.clear();
  // The block is built by hand because Ground would also attach a surface source or a table.
  Box({0, -0.5f, 0}, {20, 1, 20});
  engine::Ref<engine::GameObject> impactOnly = objects_.back();
  impactOnly->SetTag("Floor");
  impactOnly->AddComponent<battle::ImpactSurface>()->surface.kind = 9;
  Hit(impactOnly);
  EXPECT_TRUE(SentKinds().empty());

  auto slab = Ground(0, "Floor", false);
  auto table = slab->GetComponent<render::SurfaceTypeTable>();
  // The key is the block's object and not its collider.
  table->keys = {engine::Ref<engine::Object>(slab.get())};
  table->packedValues = {render::SurfaceTypeTable::Pack(2, true, false), 7};  // the surplus value is ignored
  // Called once both lists are filled and before the hit that needs the answer.
  table->ReadLists();
  Hit(slab);
  // The kind that comes out is the plain 2 given to Pack, without the two flags packed beside it.
  EXPECT_EQ(c_->GetSurfaceKind(), 2);
  EXPECT_EQ(SentKinds(), std::vector<int64_t>{2});
}

TEST_F(LocalAgentGroundTest, TheOverrideKeepsTheLastGroundSeenAndRestoresIt) {
  for (int i = 0; i < 3; ++i) Hold({0, 1});
  agent_->SetMoveSpeed(2);
  Hit(Ground(5));
  channels_.sent.clear();
  // Listening starts after the hit on kind 5, so the expected events begin with the override's 31.
  ListenToSurfaceType();
  agent_->EnterSurfaceOverride();
  EXPECT_EQ(c_->GetSurfaceKind(), 31);
  EXPECT_EQ(agent_->GetSavedSurfaceKind(), 5);
  // Saving again on a second entry would store 31 as the ground to return to, so the saved kind
  // must still be 5 afterwards.
  agent_->EnterSurfaceOverride();
  EXPECT_EQ(SentKinds(), std::vector<int64_t>{31}) << "entered once";
  EXPECT_EQ(agent_->GetSavedSurfaceKind(), 5);

  Hit(Ground(7));
  EXPECT_EQ(c_->GetSurfaceKind(), 31) << "new ground only changes the saved kind";
  EXPECT_EQ(agent_->GetSavedSurfaceKind(), 7);
  EXPECT_TRUE(SentKinds().empty());
  // Leaving goes back to 7, the ground met during the override, and not to the 5 that was current
  // when it began.
  agent_->LeaveSurfaceOverride();
  EXPECT_FALSE(agent_->IsSurfaceOverrideActive());
  EXPECT_EQ(c_->GetSurfaceKind(), 7);
  EXPECT_EQ(SentKinds(), std::vector<int64_t>{7});
  EXPECT_EQ(heardTypes_, (std::vector<int32_t>{31, 7})) << "the held ground is never heard while overridden";
}

TEST_F(LocalAgentGroundTest, TheItemInUseSubscriptionLastsWhileAttached) {
  // Others may subscribe to this event too, so the test compares with the count before the release
  // instead of expecting zero.
  const size_t attached = c_->ActiveEquipmentChanged.Count();
  EXPECT_GE(attached, 1u);
  agent_->Release();
  EXPECT_EQ(c_->ActiveEquipmentChanged.Count(), attached - 1);
}

}  // namespace
}  // namespace kestrel::character
