/*
 * Covers the concrete game components and the authoring parts that bring them from scene data onto
 * entities. Tags are checked to cost a mask bit and no storage. A prefab given as JSON is parsed
 * and instantiated, and the entity of the resulting object is then read back value by value, with
 * a second copy to show that instances are separate. Further tests feed in malformed fields, each
 * expected to log one error and leave its default, and check how LOD groups limit a forced level.
 */
#include "ecs/instances/GameComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "ecs/EntityBehaviour.h"
#include "engine/GameObject.h"
#include "engine/LODGroup.h"
#include "engine/Player.h"
#include "engine/SerializedAsset.h"
#include "support/LogCapture.h"

namespace kestrel::ecs {
namespace {

using Tags = std::tuple<PropagatedTagA, PropagatedTagB, CommandRequestTag, ReportedTag, RequestHandledTag, ReparentedTag,
                        ReportVariantTag, FireAndForgetTag, SceneMarkerA, SceneMarkerB, SceneMarkerC>;

TEST(GameComponents, TagsSetOnlyTheirBit) {
  EntityWorld w;
  EntityId e = w.CreateEntity();
  // The fold over the comma operator sets the tags one after another on a single entity.
  std::apply([&](auto... tag) { (w.SetComponentValue(e, tag), ...); }, Tags{});
  // Eleven components were set, yet the record holds no value slot: a tag exists only as its bit
  // in the mask.
  EXPECT_EQ(w.FindRecord(e)->ValueSlots().Size(), 0);
  auto& pools = ComponentPoolBase::Pools();
  std::apply(
      [&](auto... tag) {
        // Taking the tag by value makes decltype(t) the plain tag type, which the registry calls
        // need as a template argument.
        auto check = [&](auto t) {
          using T = decltype(t);
          const auto index = static_cast<size_t>(ComponentTypeRegistry::IndexOf<T>());
          EXPECT_TRUE(ComponentTypeRegistry::IsEmpty<T>());
          EXPECT_TRUE(w.HasComponent<T>(e));
          // The table of pools ends at the highest type that has one. A tag without a pool
          // therefore lies past the end or reads null, and the size test must come first to keep
          // the access in range.
          EXPECT_TRUE(index >= pools.size() || pools[index] == nullptr);
        };
        (check(tag), ...);
      },
      Tags{});
  // The counterexample: this type carries a value and must not be taken for a tag.
  EXPECT_FALSE(ComponentTypeRegistry::IsEmpty<ForcedLod>());
}

TEST(GameComponents, SceneAuthoredValuesAndMarkersReachTheObjectsEntity) {
  // Must run before the prefab is instantiated, so that the authoring names used in the JSON can
  // be resolved.
  RegisterAuthoredComponents();
  engine::Player player;
  auto asset = engine::SerializedAsset::Parse(R"({"kind": "prefab", "name": "Door", "root": {
      "name": "door", "components": [
        {"type": "EntityBehaviour"},
        {"type": "RemainingTimeAuthoring", "fields": {"seconds": 4.5}},
        {"type": "IdPositionAuthoring", "fields": {"id": 77, "worldPosition": [1, 2, 3]}},
        {"type": "LocalPositionTweenRequestAuthoring", "fields": {"duration": 2, "from": [0, 1, 0], "to": [0, 3, 0]}},
        {"type": "LocalRotationTweenAuthoring", "fields": {"startTime": 10, "duration": 2, "to": [0, 90, 0]}},
        {"type": "InteractionSphereAuthoring", "fields": {"limitC": 0.25}},
        {"type": "SceneMarkerCAuthoring"},
        {"type": "InteractionAvailableAuthoring", "fields": {"value": true}},
        {"type": "InteractionAllowedAuthoring", "fields": {"value": true}},
        {"type": "BehaviourRefAuthoring"},
        {"type": "LineOfSightPointAuthoring", "fields": {"point": [0, 1, 0]}},
        {"type": "OcclusionBoxAuthoring", "fields": {"width": 0.5, "layerMask": 4}},
        {"type": "ObjectEffectSourceAuthoring", "fields": {"configId": 12}},
        {"type": "CollidersOffAuthoring"},
        {"type": "ObjectIdAuthoring", "fields": {"id": 4294967336}},
        {"type": "SoundPostAuthoring", "fields": {"eventId": 4000000000}},
        {"type": "ReachTargetAuthoring", "fields": {"maxDistanceSq": 9, "edgeLimit": 15,
                                                     "localBounds": {"center": [0, 1, 0], "extents": [1, 2, 3]}}},
        {"type": "ColliderSetAuthoring"},
        {"type": "BehaviourResolveRequestAuthoring"},
        {"type": "IdPositionSourceAuthoring"}]}})",
                                              "door.prefab");
  ASSERT_NE(asset, nullptr);
  testing::LogCapture log;
  // No frame is ticked here: instantiating alone wakes the object, and the entity is alive with
  // its components straight away.
  engine::Ref<engine::GameObject> door = asset->Instantiate().at(0);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  const EntityId e = door->GetComponent<EntityBehaviour>()->GetEntityRef();
  ASSERT_TRUE(EntityWorldHost::IsAlive(e));

  EXPECT_FLOAT_EQ(EntityWorldHost::GetComponentValue<RemainingTime>(e).seconds, 4.5f);
  const IdPosition& at = EntityWorldHost::GetComponentValue<IdPosition>(e);
  EXPECT_EQ(at.id, PackedId{77});
  EXPECT_EQ(at.worldPosition, (engine::Vector3{1, 2, 3}));
  const LocalPositionTweenRequest& request = EntityWorldHost::GetComponentValue<LocalPositionTweenRequest>(e);
  EXPECT_FLOAT_EQ(request.Duration, 2);
  EXPECT_EQ(request.To, (engine::Vector3{0, 3, 0}));
  const LocalRotationTween& turn = EntityWorldHost::GetComponentValue<LocalRotationTween>(e);
  EXPECT_FLOAT_EQ(turn.StartTime, 10);
  EXPECT_FLOAT_EQ(turn.Duration, 2);
  // The rotation is authored as angles in degrees and stored as a rotation. Converting there and
  // back rounds, hence the tolerance.
  EXPECT_NEAR(turn.To.eulerAngles().y, 90, 1e-3);
  EXPECT_FLOAT_EQ(EntityWorldHost::GetComponentValue<InteractionSphere>(e).limitC, 0.25f);
  EXPECT_TRUE(EntityWorldHost::HasComponent<SceneMarkerC>(e));
  EXPECT_TRUE(EntityWorldHost::GetComponentValue<InteractionAvailable>(e).value);
  EXPECT_TRUE(EntityWorldHost::GetComponentValue<InteractionAllowed>(e).value);
  EXPECT_NE(EntityWorldHost::TryGetComponent<BehaviourResolveRequest>(e), nullptr);
  EXPECT_EQ(EntityWorldHost::GetComponentValue<LineOfSightPoint>(e).point, (engine::Vector3{0, 1, 0}));
  EXPECT_EQ(EntityWorldHost::GetComponentValue<OcclusionBox>(e).layerMask, 4);
  EXPECT_FLOAT_EQ(EntityWorldHost::GetComponentValue<OcclusionBox>(e).width, 0.5f);
  EXPECT_EQ(EntityWorldHost::GetComponentValue<ObjectEffectSource>(e).configId, 12);
  EXPECT_TRUE(EntityWorldHost::HasComponent<CollidersOff>(e));
  // The id is 2^32 + 40, so it proves that all 64 bits are read. A pass through 32 bits would
  // leave 40.
  EXPECT_EQ(EntityWorldHost::GetComponentValue<ObjectId>(e).Id.ToUInt64(), 4294967336u);
  // References stay empty until their binders run; each binder has its request.
  EXPECT_EQ(EntityWorldHost::GetComponentValue<SoundPost>(e).eventId, 4000000000u);
  EXPECT_FALSE(EntityWorldHost::GetComponentValue<SoundPost>(e).target);
  // The prefab lists no part for this request: it comes with SoundPostAuthoring, as the collider
  // request comes with ColliderSetAuthoring.
  EXPECT_NE(EntityWorldHost::TryGetComponent<SoundPostResolveRequest>(e), nullptr);
  // An assertion that stops the test, because the next line goes through the pointer.
  ASSERT_NE(EntityWorldHost::TryGetComponent<ColliderSet>(e), nullptr);
  EXPECT_TRUE(EntityWorldHost::TryGetComponent<ColliderSet>(e)->Colliders.empty());
  EXPECT_NE(EntityWorldHost::TryGetComponent<ColliderSetResolveRequest>(e), nullptr);
  const ReachTarget* reach = EntityWorldHost::TryGetComponent<ReachTarget>(e);
  ASSERT_NE(reach, nullptr);
  EXPECT_FLOAT_EQ(reach->maxDistanceSq, 9);
  EXPECT_FLOAT_EQ(reach->edgeLimit, 15);
  EXPECT_EQ(reach->localBounds.center, (engine::Vector3{0, 1, 0}));
  EXPECT_EQ(reach->localBounds.extents, (engine::Vector3{1, 2, 3}));
  EXPECT_FALSE(reach->target);
  ASSERT_NE(EntityWorldHost::TryGetComponent<BehaviourRef>(e), nullptr);
  EXPECT_FALSE(EntityWorldHost::TryGetComponent<BehaviourRef>(e)->Target);
  EXPECT_NE(EntityWorldHost::TryGetComponent<IdPositionSource>(e), nullptr);
  // One mask holds the bits of plain values, object components and the behaviour itself.
  // ContainsAll allows for the many other bits this entity has.
  EXPECT_TRUE(EntityWorldHost::GetWorld().FindRecord(e)->Mask().ContainsAll(
      ComponentTypeRegistry::GetMask<IdPositionSource, EntityBehaviour, IdPosition>()));

  // A second copy of the prefab gets marker and object components of its own.
  engine::Ref<engine::GameObject> other = asset->Instantiate().at(0);
  const EntityId f = other->GetComponent<EntityBehaviour>()->GetEntityRef();
  // Different addresses show that the copies share no component object, so a change to one door
  // cannot appear on the other. The authored distance of 9 still reaches both.
  EXPECT_NE(EntityWorldHost::TryGetComponent<IdPositionSource>(f), EntityWorldHost::TryGetComponent<IdPositionSource>(e));
  EXPECT_NE(EntityWorldHost::TryGetComponent<ReachTarget>(f), reach);
  EXPECT_FLOAT_EQ(EntityWorldHost::TryGetComponent<ReachTarget>(f)->maxDistanceSq, 9);
  // Nothing ticks the player after this, so a deferred Destroy would leave both entities in the
  // shared world.
  engine::Object::DestroyImmediate(door.get());
  engine::Object::DestroyImmediate(other.get());
}

TEST(GameComponents, AnAuthoredValueOfTheWrongShapeIsAnErrorAndLeavesTheField) {
  RegisterAuthoredComponents();
  engine::Player player;
  // The first two values lie just outside an unsigned 32-bit number: -1 is below it, and
  // 4294967296, which is 2^32, is one above its maximum. In the last two the box is an array
  // instead of an object, then an object whose second half has the wrong type.
  struct Case {
    const char* type;
    const char* fields;
  } cases[] = {
      {"SoundPostAuthoring", R"({"eventId": -1})"},
      {"SoundPostAuthoring", R"({"eventId": 4294967296})"},
      {"ReachTargetAuthoring", R"({"localBounds": [1, 2, 3]})"},
      {"ReachTargetAuthoring", R"({"localBounds": {"center": [0, 1, 0], "extents": "wide"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // Set up before parsing, so an error counts whether parsing or instantiating reports it.
    testing::LogCapture log;
    // The text is joined around the case's type and fields. The first case yields a component
    // entry with type SoundPostAuthoring and fields {"eventId": -1}.
    auto asset = engine::SerializedAsset::Parse(std::string(R"({"kind": "prefab", "name": "P", "root": {
        "name": "p", "components": [{"type": "EntityBehaviour"}, {"type": ")") + c.type +
                                                    R"(", "fields": )" + c.fields + "}]}}",
                                                "p.prefab");
    ASSERT_NE(asset, nullptr);
    engine::Ref<engine::GameObject> p = asset->Instantiate().at(0);
    EXPECT_EQ(log.Errors(), 1u) << log.Dump();
    const EntityId e = p->GetComponent<EntityBehaviour>()->GetEntityRef();
    // Tells the two kinds of case apart by what the entity holds: ReachTarget for the box cases,
    // SoundPost for the id cases.
    if (const ReachTarget* reach = EntityWorldHost::TryGetComponent<ReachTarget>(e)) {
      // In the last case the center [0, 1, 0] is well formed and only the extents are bad. A
      // center still at zero shows that the box is taken whole or not at all.
      EXPECT_EQ(reach->localBounds.center, engine::Vector3{}) << "nothing half-read";
    } else {
      // The component itself is still added. The refused number leaves the field at its default of
      // 0, neither wrapped nor clamped.
      EXPECT_EQ(EntityWorldHost::GetComponentValue<SoundPost>(e).eventId, 0u);
    }
    engine::Object::DestroyImmediate(p.get());
  }
}

TEST(GameComponents, LodGroupsForceALevelWithinTheirCount) {
  engine::Ref<engine::GameObject> view = engine::GameObject::Create("view");
  engine::Ref<engine::LODGroup> group = view->AddComponent<engine::LODGroup>();
  // -1 stands for no forced level and is the starting state.
  EXPECT_EQ(group->forcedLOD(), -1);
  group->SetLODCount(3);
  group->ForceLOD(1);
  EXPECT_EQ(group->forcedLOD(), 1);
  group->ForceLOD(7);
  // Three levels are numbered 0 to 2, so a request for 7 is held at 2.
  EXPECT_EQ(group->forcedLOD(), 2);
  // Negative one is not clamped to level 0: it lifts the forcing again.
  group->ForceLOD(-1);
  EXPECT_EQ(group->forcedLOD(), -1);
  group->SetEnabled(false);
  EXPECT_FALSE(group->enabled());

  LodGroupRef ref;
  ref.Group = group;
  // The counter starts at 1, and assigning the group does not change it.
  EXPECT_EQ(ref.Refresh, 1);
  engine::Object::DestroyImmediate(view.get());
  // The reference outlives the object it points into, so it has to notice the destruction by
  // itself.
  EXPECT_FALSE(ref.Group) << "a destroyed group reads as gone";
}

}  // namespace
}  // namespace kestrel::ecs
