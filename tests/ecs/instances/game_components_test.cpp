#include "ecs/instances/GameComponents.h"

#include <gtest/gtest.h>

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
  std::apply([&](auto... tag) { (w.SetComponentValue(e, tag), ...); }, Tags{});
  EXPECT_EQ(w.FindRecord(e)->ValueSlots().Size(), 0);
  auto& pools = ComponentPoolBase::Pools();
  std::apply(
      [&](auto... tag) {
        auto check = [&](auto t) {
          using T = decltype(t);
          const auto index = static_cast<size_t>(ComponentTypeRegistry::IndexOf<T>());
          EXPECT_TRUE(ComponentTypeRegistry::IsEmpty<T>());
          EXPECT_TRUE(w.HasComponent<T>(e));
          EXPECT_TRUE(index >= pools.size() || pools[index] == nullptr);
        };
        (check(tag), ...);
      },
      Tags{});
  EXPECT_FALSE(ComponentTypeRegistry::IsEmpty<ForcedLod>());
}

TEST(GameComponents, SceneAuthoredValuesAndMarkersReachTheObjectsEntity) {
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
        {"type": "BehaviourResolveRequestAuthoring"},
        {"type": "IdPositionSourceAuthoring"}]}})",
                                              "door.prefab");
  ASSERT_NE(asset, nullptr);
  testing::LogCapture log;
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
  EXPECT_NEAR(turn.To.eulerAngles().y, 90, 1e-3);
  EXPECT_FLOAT_EQ(EntityWorldHost::GetComponentValue<InteractionSphere>(e).limitC, 0.25f);
  EXPECT_TRUE(EntityWorldHost::HasComponent<SceneMarkerC>(e));
  EXPECT_TRUE(EntityWorldHost::GetComponentValue<InteractionAvailable>(e).value);
  EXPECT_TRUE(EntityWorldHost::GetComponentValue<InteractionAllowed>(e).value);
  EXPECT_NE(EntityWorldHost::TryGetComponent<BehaviourResolveRequest>(e), nullptr);
  ASSERT_NE(EntityWorldHost::TryGetComponent<BehaviourRef>(e), nullptr);
  EXPECT_FALSE(EntityWorldHost::TryGetComponent<BehaviourRef>(e)->Target);
  EXPECT_NE(EntityWorldHost::TryGetComponent<IdPositionSource>(e), nullptr);
  EXPECT_TRUE(EntityWorldHost::GetWorld().FindRecord(e)->Mask().ContainsAll(
      ComponentTypeRegistry::GetMask<IdPositionSource, EntityBehaviour, IdPosition>()));

  // A second copy of the prefab gets a marker object of its own.
  engine::Ref<engine::GameObject> other = asset->Instantiate().at(0);
  const EntityId f = other->GetComponent<EntityBehaviour>()->GetEntityRef();
  EXPECT_NE(EntityWorldHost::TryGetComponent<IdPositionSource>(f), EntityWorldHost::TryGetComponent<IdPositionSource>(e));
  engine::Object::DestroyImmediate(door.get());
  engine::Object::DestroyImmediate(other.get());
}

TEST(GameComponents, LodGroupsForceALevelWithinTheirCount) {
  engine::Ref<engine::GameObject> view = engine::GameObject::Create("view");
  engine::Ref<engine::LODGroup> group = view->AddComponent<engine::LODGroup>();
  EXPECT_EQ(group->forcedLOD(), -1);
  group->SetLODCount(3);
  group->ForceLOD(1);
  EXPECT_EQ(group->forcedLOD(), 1);
  group->ForceLOD(7);
  EXPECT_EQ(group->forcedLOD(), 2);
  group->ForceLOD(-1);
  EXPECT_EQ(group->forcedLOD(), -1);
  group->SetEnabled(false);
  EXPECT_FALSE(group->enabled());

  LodGroupRef ref;
  ref.Group = group;
  EXPECT_EQ(ref.Refresh, 1);
  engine::Object::DestroyImmediate(view.get());
  EXPECT_FALSE(ref.Group) << "a destroyed group reads as gone";
}

}  // namespace
}  // namespace kestrel::ecs
