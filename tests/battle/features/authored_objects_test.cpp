// Scene objects authored in a scene file: loaded through the scene manager,
// their entities are kept in step by the sync systems and selected by the
// interaction pipeline (with the authored held-item check deciding).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "battle/BattleFixture.h"
#include "battle/commands/ObjectStateCommands.h"
#include "battle/commands/OneOffCommands.h"
#include "character/RequestChannelSet.h"
#include "character/core/ActionState.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/physics_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/SystemTypes.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "platform/SoundStandIn.h"
#include "settings/BattleSettings.h"
#include "battle/features/OperationTargetArbiter.h"
#include "battle/features/SpotCheck.h"
#include "battle/features/SyncSystems.h"
#include "support/ExecutedCommands.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::settings {
namespace {

// The comma expression runs the four registrations from left to right during static
// initialization, before a test body or fixture starts, and then yields true. Tests assert the
// constant, which also ties them to this registration. The scene text names the authoring
// components by string, so they have to be registered before a scene is loaded.
const bool kSystemsRegistered = (ecs::RegisterAuthoredComponents(), RegisterSyncSystems(),
                                 RegisterInteractionSystems(), RegisterSpotCheckSystems(), true);

/// The behaviour the authored reference binds (the object's only one besides the authoring).
struct Hatch final : engine::Behaviour {};

// The fixture registers this number with the arbiter and Frame() asks for its target. The scene
// text writes its own literal 3 for the prompt id and the rule mode, so a change here does not
// reach the scene.
constexpr int32_t kOperation = 3;
// Must equal the configId that Room() writes as a literal 12: the crate's effect source names the
// row, and the row gives kEffect. 12 leads to 77, which is the id expected in the play command.
constexpr int32_t kEffectRow = 12;
constexpr int32_t kEffect = 77;
// The two ids differ in the last argument alone, so the owner byte, bits 32 to 39, is the same for
// both. The sync test takes that byte out again to check the owner slot.
const uint64_t kCrate = PackedIdUtil::Compose(7, 5, 0, 40);
const uint64_t kHidden = PackedIdUtil::Compose(7, 5, 0, 41);

/// One interactable object on the camera's axis at depth z; its occlusion box
/// tests `mask` (the wall in front is on layer 10).
std::string Interactable(const std::string& name, uint64_t id, float z, int32_t mask, const std::string& extra) {
  // One text serves as the object's position, its line-of-sight point and the target of its
  // occlusion box, so all three start at the same place. For z 4 it reads [0, 0, 4.000000]. The
  // two points are fixed numbers in the scene, separate from the transform that a test may move
  // later.
  const std::string at = "[0, 0, " + std::to_string(z) + "]";
  // The extra text is spliced in directly behind the last component's closing brace. It must
  // therefore be empty or begin with a comma, or the scene is no longer valid JSON.
  return R"({"name": ")" + name + R"(", "position": )" + at + R"(, "layer": 9, "components": [
      {"type": "EntityBehaviour"},
      {"type": "ObjectIdAuthoring", "fields": {"id": )" + std::to_string(id) + R"(}},
      {"type": "IdPositionAuthoring"},
      {"type": "InteractionAvailableAuthoring"},
      {"type": "InteractionAllowedAuthoring", "fields": {"value": true}},
      {"type": "InteractionPromptIdAuthoring", "fields": {"value": 3}},
      {"type": "InteractionRuleAuthoring", "fields": {"mode": 3}},
      {"type": "OwnerInfoAuthoring", "fields": {"teamId": 2}},
      {"type": "LineOfSightPointAuthoring", "fields": {"point": )" + at + R"(}},
      {"type": "PathCheckPointAuthoring", "fields": {"point": [0, 0, 0.6]}},
      {"type": "OcclusionBoxAuthoring", "fields": {"target": )" + at + R"(, "pullBack": 0.6, "width": 0.2,
                                                    "layerMask": )" + std::to_string(mask) + R"(}},
      {"type": "ReachTargetAuthoring", "fields": {"maxDistanceSq": 100, "maxLineDistanceSq": 1,
                                                   "localBounds": {"extents": [0.5, 0.5, 0.5]}, "edgeLimit": 30}},
      {"type": "HeldItemCheckAuthoring"})" + extra + R"(]})";
}

std::string Room() {
  // Begins with a comma because Interactable() appends it to a list that already has entries.
  // AuthoredHatch stands last, behind the authoring behaviours, so a resolver that simply took the
  // object's first behaviour would bind the wrong one and fail the sync test. The enabled value 0
  // means that the bound behaviour has to end up switched off.
  const std::string crateExtra = R"(,
      {"type": "SyncedPositionAAuthoring"},
      {"type": "SyncedPositionCAuthoring"},
      {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
      {"type": "ColliderSetAuthoring"},
      {"type": "CollidersOffAuthoring"},
      {"type": "SoundPostAuthoring", "fields": {"eventId": 55}},
      {"type": "ObjectEffectSourceAuthoring", "fields": {"configId": 12}},
      {"type": "BehaviourRefAuthoring"},
      {"type": "BehaviourResolveRequestAuthoring"},
      {"type": "BehaviourEnabledAuthoring", "fields": {"value": 0}},
      {"type": "AuthoredHatch"})";
  // In front of the wall, inside the camera's view; no collider, so the interaction tests never meet it.
  const std::string post = R"({"name": "post", "position": [0.3, 0, 0.8], "components": [
        {"type": "EntityBehaviour"},
        {"type": "FacingDirectionAuthoring", "fields": {"direction": [0, 1, 0]}},
        {"type": "ObjectStateAAuthoring", "fields": {"id": 900, "value": 0}},
        {"type": "ObjectStateBAuthoring", "fields": {"id": 901, "value": 2}},
        {"type": "RangeValuesBAuthoring", "fields": {"start": 1.5, "end": 2.5}},
        {"type": "SpotCheckStateAuthoring", "fields": {"teamMask": -1}},
        {"type": "SpotWatchPointsAuthoring", "fields": {"points": ["top"]}}],
      "children": [{"name": "top", "position": [0, 0.2, 0]}]})";
  // The wall fills z 0.9 to 1.1, between the camera at the origin and both interactables. The
  // hidden object at z 2 tests mask 1 << 10, which is the wall's layer, and is blocked. The crate
  // at z 4 tests 1 << 8, a layer given to no object here, and passes. The floor is 0.2 thick and
  // centred at y -0.1, so its top lies at y 0, level with the objects' origins.
  return R"({"kind": "scene", "name": "room", "objects": [
      )" + post + R"(,
      {"name": "floor", "position": [0, -0.1, 0], "layer": 11, "components": [
        {"type": "BoxCollider", "fields": {"size": [20, 0.2, 20]}}]},
      {"name": "wall", "position": [0, 0, 1], "layer": 10, "components": [
        {"type": "BoxCollider", "fields": {"size": [4, 4, 0.2]}}]},
      )" + Interactable("crate", kCrate, 4, 1 << 8, crateExtra) +
         R"(,
      )" + Interactable("hidden", kHidden, 2, 1 << 10, "") +
         R"(]})";
}

// Each test gets a freshly loaded room, a camera at the origin and a local agent with a held item.
// The constructor changes process-wide state (config table, query settings, build scenes,
// arbiter), and the destructor puts it back so that the next test does not inherit it.
class AuthoredObjectsTest : public battle::testing::BattleFixture {
 protected:
  AuthoredObjectsTest() {
    // Has to come before LoadScene, because the crate's component list refers to Hatch by this
    // string.
    engine::ComponentRegistry::Register<Hatch>("AuthoredHatch");
    savedRows_ = config::ConfigTables::GetPhysicsObjectTable();
    auto rows = std::make_shared<config::PhysicsObjectTable>();
    config::PhysicsObjectRow row;
    row.SetId(kEffectRow);
    row.SetEffectId19(kEffect);
    rows->SetRows({row});
    config::ConfigTables::SetPhysicsObjectTable(rows);
    // The cache may still hold rows looked up in the table that was just replaced. It is cleared
    // after the swap here and again in the destructor once the old table is back.
    PhysicsRowCache::Clear();
    // A copy by value of the whole group, taken before the first write, since queries_ is a
    // reference to the live settings.
    savedQueries_ = queries_;
    queries_.GroundLayers = 1 << 11;  // the floor's

    // The room contains BoxCollider entries, so the physics component names must be known before
    // the scene is read.
    engine::RegisterPhysicsComponents();
    engine::SceneManager::SetBuildScenes({dir_.Write("scenes/room.scene", Room())});
    // Opened before the load so that an unknown component or a bad field counts as an error here.
    // It ends with the constructor, and tests that care about errors open a capture of their own.
    kestrel::testing::LogCapture log;
    scene_ = engine::SceneManager::LoadScene("room", engine::LoadSceneMode::Additive);
    EXPECT_TRUE(scene_.IsValid());
    EXPECT_EQ(log.Errors(), 0u) << log.Dump();
    crate_ = engine::GameObject::Find("crate");
    hidden_ = engine::GameObject::Find("hidden");
    // Hands the loaded transforms to physics, so that the queries of the first frame find the
    // floor and the wall where the scene put them.
    engine::Physics::SyncTransforms();

    eye_ = engine::GameObject::Create("camera");
    battle::BattleManager::GetInstance()->viewCamera = eye_->AddComponent<engine::Camera>();
    // The held item's answer comes from the current action state, so state_ has to be active
    // before the first frame. It is declared ahead of held_ and is therefore destroyed after it.
    held_.GetStateMachine().ChangeState(&state_);
    agent_.SetHeldController(&held_);
    agent_.SetCharacter(&body_);
    Context().SetLocalAgent(&agent_);
    // The callback does nothing: the tests look at which target was chosen and at the request
    // channel, not at the operation being carried out.
    arbiter_.Register(kOperation, [] {});
  }
  ~AuthoredObjectsTest() override {
    // The arbiter is a singleton and would carry this registration into the next test.
    arbiter_.Clear();
    // Members are destroyed in reverse order, so held_ goes before agent_. Clearing the pointer
    // keeps the agent from holding a dead controller in between.
    agent_.SetHeldController(nullptr);
    engine::Object::DestroyImmediate(eye_.get());
    // The constructor checks the load with EXPECT, which does not stop the run, so a scene that
    // failed to load can reach this point.
    if (scene_.IsValid()) engine::SceneManager::UnloadSceneAsync(scene_);
    engine::SceneManager::SetBuildScenes({});
    config::ConfigTables::SetPhysicsObjectTable(savedRows_);
    queries_ = savedQueries_;
    PhysicsRowCache::Clear();
  }
  // Works for objects that carry an EntityBehaviour, which the interactables and the post do. For
  // others there is no component to read the entity from.
  static ecs::EntityId EntityOf(const engine::Ref<engine::GameObject>& o) {
    return o->GetComponent<ecs::EntityBehaviour>()->GetEntityRef();
  }
  template <class T>
  T& Value(const engine::Ref<engine::GameObject>& o) {
    // Returns a reference into the entity's own component, so the entity must have a T. A test can
    // write through it as well as read.
    return ecs::EntityWorldHost::GetComponentValue<T>(EntityOf(o));
  }
  /// One frame of the entity systems, then the local agent's apply.
  std::optional<ecs::PackedId> Frame() {
    // The order matters: the systems submit their candidates during Update, and Apply then settles
    // on one and fills the channels. The last target read afterwards is this frame's result, empty
    // when no object passed the conditions.
    ecs::EntityWorldHost::Instance().Update();
    arbiter_.Apply(channels_);
    return arbiter_.GetLastTarget(kOperation);
  }

  // Lets a test flip the held item's answer between two frames without touching anything else.
  struct UseState final : character::ActionState {
    bool allow = true;
    bool CanUseItem() const override { return allow; }
  } state_;
  kestrel::testing::TempDir dir_;
  character::LocalCharacterAgent agent_;
  character::Character body_;
  character::Equipment item_{0, nullptr};
  // Built from agent_ and item_, so it must stay declared below both.
  character::EquipmentController held_{agent_, item_};
  character::RequestChannelSet channels_;
  OperationTargetArbiter& arbiter_ = OperationTargetArbiter::GetInstance();
  engine::Scene scene_;
  engine::Ref<engine::GameObject> crate_, hidden_, eye_;
  std::shared_ptr<config::PhysicsObjectTable> savedRows_;
  // The settings are handed out as const. The cast lets the fixture change the live group that the
  // features read, which is why the saved copy is needed.
  BattleSettings::PhysicsQueryGroup& queries_ =
      const_cast<BattleSettings&>(BattleSettings::GetInstance()).PhysicsQuerySettings;
  BattleSettings::PhysicsQueryGroup savedQueries_;
};

TEST_F(AuthoredObjectsTest, TheAuthoredObjectIsSelectedAndItsHeldItemCheckDecides) {
  ASSERT_TRUE(kSystemsRegistered);
  ASSERT_TRUE(crate_ && hidden_);
  kestrel::testing::LogCapture log;
  const std::optional<ecs::PackedId> target = Frame();
  ASSERT_TRUE(target.has_value()) << log.Dump();
  EXPECT_EQ(target->ToUInt64(), kCrate) << "the nearer object's box meets the wall";
  // The flag on the nearer object itself is down, so it was ruled out by a condition and did not
  // merely lose to the crate in the choice.
  EXPECT_FALSE(Value<ecs::InteractionAvailable>(hidden_).value);
  EXPECT_NE(channels_.GetFirst(OperationTargetArbiter::kChannel), nullptr);

  // Nothing but this answer changes between the two frames, so the lost target can be put down to
  // the held-item check. The request must leave the channel too, or the agent would go on asking
  // for an object it may not use.
  state_.allow = false;
  EXPECT_FALSE(Frame().has_value()) << "the held item refuses use";
  EXPECT_EQ(channels_.GetFirst(OperationTargetArbiter::kChannel), nullptr);
  state_.allow = true;
  // Being selected again proves that the refusal did not stick, and gives the distance check below
  // a valid starting point.
  ASSERT_TRUE(Frame().has_value());

  // Out of the authored reach: the reach step tests the object's own, moved transform.
  crate_->transform()->SetPosition({0, 0, 20});
  // Measured from the origin, z 20 gives a squared distance of 400, above the authored
  // maxDistanceSq of 100. At z 4 it was 16.
  EXPECT_FALSE(Frame().has_value());
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(AuthoredObjectsTest, TheAuthoredObjectIsKeptInStepWithItsEngineSide) {
  platform::testing::ScopedSoundStandIn sound;
  LiveAt(1);
  // Added after the scene was loaded but before a frame has run. If the set were gathered at load
  // time, this second collider would be missed and would stay enabled.
  crate_->AddComponent<engine::BoxCollider>();
  Frame();

  const ecs::IdPosition& point = Value<ecs::IdPosition>(crate_);
  EXPECT_EQ(point.id.ToUInt64(), kCrate);
  EXPECT_EQ(point.worldPosition, (engine::Vector3{0, 0, 4}));
  // The slot is bits 32 to 39 of the packed id. The scene authors just a team id, so the slot has
  // to come from the sync step.
  EXPECT_EQ(Value<ecs::OwnerInfo>(crate_).ownerSlot, static_cast<int32_t>((kCrate >> 32) & 0xFF));
  EXPECT_EQ(Value<ecs::OwnerInfo>(crate_).teamId, 2) << "no such character in the battle";
  for (const engine::Ref<engine::Collider>& c : crate_->GetComponents<engine::Collider>()) {
    EXPECT_FALSE(c->enabled()) << "the set holds the object's colliders, the one added before the first frame too";
  }
  ASSERT_EQ(sound.standIn->posted().size(), 1u);
  EXPECT_EQ(sound.standIn->posted()[0].eventId, 55u);
  EXPECT_EQ(sound.standIn->posted()[0].emitterId, crate_->GetInstanceID());
  // The effect is looked up through the table: configId 12 finds the fixture's row, whose effect
  // id is 77. The result is read from the session's timeline as an executed command.
  auto effects = kestrel::testing::ExecutedCommands<battle::PlayEffectCommand>(Session().GetTimeline());
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->GetEffectId(), kEffect);
  const ecs::BehaviourRef* ref = ecs::EntityWorldHost::TryGetComponent<ecs::BehaviourRef>(EntityOf(crate_));
  ASSERT_TRUE(ref && ref->Target);
  EXPECT_EQ(ref->Target.get(), crate_->GetComponent<Hatch>().get()) << "not one of the authoring behaviours";
  EXPECT_FALSE(ref->Target->enabled());

  // Three components have to follow the same move after one frame. They are fetched again here
  // instead of through the reference taken earlier.
  crate_->transform()->SetPosition({1, 2, 3});
  Frame();
  EXPECT_EQ(Value<ecs::IdPosition>(crate_).worldPosition, (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(Value<ecs::SyncedPositionA>(crate_).worldPosition, (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(Value<ecs::SyncedPositionC>(crate_).worldPosition, (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(sound.standIn->posted().size(), 2u) << "posted every frame";
}

TEST_F(AuthoredObjectsTest, TheAuthoredPostTurnsReportsItsStatesAndIsSpotted) {
  ASSERT_TRUE(kSystemsRegistered);
  const engine::Ref<engine::GameObject> post = engine::GameObject::Find("post");
  ASSERT_TRUE(post);
  engine::Ref<engine::GameObject> root = engine::GameObject::Create("root");
  // The post turns towards the root object, so the root has to be placed and set on the context
  // before the frame runs.
  root->transform()->SetPosition({0, 0, 10});
  Context().SetRootObject(root);
  LiveAt(1);
  kestrel::testing::LogCapture log;
  Frame();

  // Root minus post: (0, 0, 10) - (0.3, 0, 0.8) = (-0.3, 0, 9.2). The y part is 0, so the turn is
  // purely about the authored up axis.
  const engine::Vector3 toRoot = (engine::Vector3{-0.3f, 0, 9.2f}).normalized();
  EXPECT_LT((post->transform()->forward() - toRoot).magnitude(), 1e-4f) << "turned about its authored up axis";
  auto states = kestrel::testing::ExecutedCommands<battle::ObjectStateCommand>(Session().GetTimeline());
  ASSERT_EQ(states.size(), 1u) << "only the state whose int is 0";
  EXPECT_EQ(states[0]->GetState(), (battle::ObjectStateValue{900, 0}));
  auto ranges = kestrel::testing::ExecutedCommands<battle::RangeCommandB>(Session().GetTimeline());
  ASSERT_EQ(ranges.size(), 1u);
  // 1.5 and 2.5 have exact binary forms, so plain equality is enough for these floats.
  EXPECT_EQ(ranges[0]->GetStart(), 1.5f);
  EXPECT_EQ(ranges[0]->GetEnd(), 2.5f);

  // The pointer is kept across the second frame below. That works because the component is changed
  // in place and never removed, so the later check sees the new list.
  const SpotWatchPoints* points = ecs::EntityWorldHost::TryGetComponent<SpotWatchPoints>(EntityOf(post));
  ASSERT_TRUE(points);
  EXPECT_EQ(points->Root.get(), post->transform().get());
  ASSERT_EQ(points->Points.size(), 1u);
  EXPECT_EQ(points->Points[0].get(), post->transform()->Find("top").get());
  // The child "top" lies on the axis the post turns about, so turning leaves it at (0.3, 0.2,
  // 0.8). That is in front of the wall's near face at z 0.9, where the camera can see it.
  EXPECT_TRUE(ecs::EntityWorldHost::HasComponent<SpotMark>(EntityOf(post))) << log.Dump();
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();

  // A name that finds no child is logged; the entity then has no point to be seen by.
  ecs::EntityWorldHost::TryRemoveComponent<SpotMark>(EntityOf(post));
  // The first frame has already resolved the names, so the request component is added to have them
  // resolved again. The mark was removed first, otherwise the last check would find the one from
  // the earlier frame.
  ecs::EntityWorldHost::GetComponent<SpotWatchPoints>(EntityOf(post))->PointNames = {"missing"};
  ecs::EntityWorldHost::AddComponent(EntityOf(post), std::make_shared<ecs::SpotWatchPointsResolveRequest>());
  LiveAt(3);
  Frame();
  // The same capture counted 0 errors after the first frame, so this one belongs to the missing
  // name. The point found earlier must be dropped as well, not kept as a stale entry.
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("missing")) << log.Dump();
  EXPECT_TRUE(points->Points.empty());
  EXPECT_FALSE(ecs::EntityWorldHost::HasComponent<SpotMark>(EntityOf(post)));
  // The context lets go of the root before the object is destroyed.
  Context().SetRootObject({});
  engine::Object::DestroyImmediate(root.get());
}

/// Where the system type runs in the fixed order (-1 when not registered).
template <class S>
int PositionOf() {
  // The index has meaning only in comparison with other indexes from this list: a smaller one runs
  // earlier in the frame.
  const auto& ordered = ecs::EntitySystemTypes::Ordered();
  for (size_t i = 0; i < ordered.size(); ++i) {
    if (ordered[i]->type == typeid(S)) return static_cast<int>(i);
  }
  // Callers must test for -1 before comparing, because an unregistered system would otherwise
  // count as running ahead of all the others.
  return -1;
}

TEST(InteractionOrder, ResetConditionsAndSubmissionRunInOneOrderAfterTheirSyncSteps) {
  ASSERT_TRUE(kSystemsRegistered);
  // The reset has to come first, since it would wipe the result of a condition that ran before it.
  // Submission has to come last, since it acts on what the conditions left standing.
  const int chain[] = {PositionOf<InteractionFlagResetSystem>(), PositionOf<InteractionFlagPassA>(),
                       PositionOf<InteractionFlagPassB>(),       PositionOf<InteractionFlagPassC>(),
                       PositionOf<InteractionOwnerFilterSystem>(), PositionOf<InteractionSightSystem>(),
                       PositionOf<InteractionPathSystem>(),        PositionOf<InteractionOcclusionSystem>(),
                       PositionOf<InteractionReachSystem>(),       PositionOf<InteractionHeldItemSystem>(),
                       PositionOf<InteractionSubmitSystem>()};
  for (size_t i = 0; i < std::size(chain); ++i) {
    EXPECT_GE(chain[i], 0) << i;
    if (i > 0) {
      EXPECT_LT(chain[i - 1], chain[i]) << i;
    }
  }
  // (sync step, the pipeline step that reads what it wrote this frame)
  const std::pair<int, int> feeds[] = {
      {PositionOf<OwnerSync>(), PositionOf<InteractionOwnerFilterSystem>()},
      {PositionOf<InteractionPointSync>(), PositionOf<InteractionSubmitSystem>()},
      {PositionOf<ReachTargetBinder>(), PositionOf<InteractionReachSystem>()},
      {PositionOf<BehaviourBinder>(), PositionOf<BehaviourSwitchSync>()},
      {PositionOf<ColliderSetBinder>(), PositionOf<ColliderDisable>()},
      {PositionOf<SoundPostBinder>(), PositionOf<SoundPostSystem>()},
      {PositionOf<SpotWatchPointsBinder>(), PositionOf<SpotCheckSystem>()},
  };
  // These orders let the tests above expect results after a single frame. If ColliderDisable ran
  // before ColliderSetBinder, for example, the crate's colliders would still be on at the end of
  // the first frame. A writer at -1 would pass the second check, hence the first one; a missing
  // reader fails the second.
  for (const auto& [writer, reader] : feeds) {
    EXPECT_GE(writer, 0);
    EXPECT_LT(writer, reader);
  }
}

}  // namespace
}  // namespace kestrel::settings
