#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>
#include <vector>

#include "../TestComponents.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::ecs {
namespace {

using namespace test;

// Types no other test names, so their indices are first handed out here.
struct OneA {
  int v;
};
struct PairA {
  int v;
};
struct PairB {
  int v;
};
struct NewA {
  int v;
};
struct NewB {
  int v;
};
struct Q0 {
  int v;
};
struct Q1 {
  int v;
};
struct Q2 {};
class Q3 : public ComponentBase {};

int BitsSet(const ComponentBitSet& m) {
  int n = 0;
  for (int i = 0; i < m.Length(); ++i) n += m.Get(i);
  return n;
}

constexpr std::array<std::array<size_t, 4>, 24> kOrderings = [] {
  std::array<std::array<size_t, 4>, 24> out{};
  std::array<size_t, 4> p{0, 1, 2, 3};
  size_t k = 0;
  do out[k++] = p;
  while (std::next_permutation(p.begin(), p.end()));
  return out;
}();

template <class Tuple, size_t K>
const ComponentBitSet* MaskOfOrdering() {
  constexpr auto p = kOrderings[K];
  return &ComponentTypeRegistry::GetMask<std::tuple_element_t<p[0], Tuple>, std::tuple_element_t<p[1], Tuple>,
                                         std::tuple_element_t<p[2], Tuple>, std::tuple_element_t<p[3], Tuple>>();
}

template <class Tuple, size_t... K>
std::vector<const ComponentBitSet*> EveryOrdering(std::index_sequence<K...>) {
  return {MaskOfOrdering<Tuple, K>()...};
}

TEST(ComponentMasks, OneTypeGivesOneSharedMaskOfOneBit) {
  const ComponentBitSet& m = ComponentTypeRegistry::GetMask<OneA>();
  EXPECT_EQ(&ComponentTypeRegistry::GetMask<OneA>(), &m);
  EXPECT_EQ(m.Length(), ComponentTypeRegistry::IndexOf<OneA>() + 1);
  EXPECT_EQ(BitsSet(m), 1);
  EXPECT_TRUE(m.Get(ComponentTypeRegistry::IndexOf<OneA>()));
}

TEST(ComponentMasks, EveryOrderingOfASetGivesOneObject) {
  ComponentTypeRegistry::IndexOf<PairA>();  // PairA before PairB, so (PairB, PairA) is the descending order
  const ComponentBitSet& ba = ComponentTypeRegistry::GetMask<PairB, PairA>();
  EXPECT_EQ((&ComponentTypeRegistry::GetMask<PairA, PairB>()), &ba);
  EXPECT_EQ(ba.Length(), ComponentTypeRegistry::IndexOf<PairB>() + 1);
  EXPECT_EQ(BitsSet(ba), 2);
  // Each alone: its own index + 1, one bit.
  EXPECT_EQ(ComponentTypeRegistry::GetMask<PairB>().Length(), ComponentTypeRegistry::IndexOf<PairB>() + 1);
  EXPECT_EQ(ComponentTypeRegistry::GetMask<PairA>().Length(), ComponentTypeRegistry::IndexOf<PairA>() + 1);
  EXPECT_EQ(BitsSet(ComponentTypeRegistry::GetMask<PairA>()), 1);

  // Three types, every order.
  const ComponentBitSet* three = &ComponentTypeRegistry::GetMask<Velocity, Health, Position>();
  for (const ComponentBitSet* m :
       {&ComponentTypeRegistry::GetMask<Health, Velocity, Position>(), &ComponentTypeRegistry::GetMask<Health, Position, Velocity>(),
        &ComponentTypeRegistry::GetMask<Velocity, Position, Health>(), &ComponentTypeRegistry::GetMask<Position, Health, Velocity>(),
        &ComponentTypeRegistry::GetMask<Position, Velocity, Health>()})
    EXPECT_EQ(m, three);
  EXPECT_EQ(BitsSet(*three), 3);

  using Four = std::tuple<Q0, Q1, Q2, Q3>;
  const ComponentBitSet* descending = MaskOfOrdering<Four, 23>();
  for (const ComponentBitSet* m : EveryOrdering<Four>(std::make_index_sequence<24>{})) EXPECT_EQ(m, descending);
  const int32_t highest = std::max({ComponentTypeRegistry::IndexOf<Q0>(), ComponentTypeRegistry::IndexOf<Q1>(),
                                    ComponentTypeRegistry::IndexOf<Q2>(), ComponentTypeRegistry::IndexOf<Q3>()});
  EXPECT_EQ(descending->Length(), highest + 1);
  EXPECT_EQ(BitsSet(*descending), 4);
  // The first request numbered its new types in argument order.
  EXPECT_GT(ComponentTypeRegistry::IndexOf<Q0>(), ComponentTypeRegistry::IndexOf<Q1>());
}

TEST(ComponentMasks, NewTypesAreNumberedInArgumentOrder) {
  const ComponentBitSet& ab = ComponentTypeRegistry::GetMask<NewA, NewB>();
  EXPECT_EQ(ComponentTypeRegistry::IndexOf<NewB>(), ComponentTypeRegistry::IndexOf<NewA>() + 1);
  EXPECT_EQ((&ComponentTypeRegistry::GetMask<NewB, NewA>()), &ab);
}

TEST(ComponentMasks, AMaskEqualsTheSetOfAnEntityHoldingExactlyItsTypes) {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("m");
  EntityWorld w;
  EntityId e = w.CreateEntity();
  w.AddComponentValue(e, Position{});
  w.AddComponent(e, std::make_shared<Label>());
  w.AddComponent(e, go->transform());
  const ComponentBitSet& mixed = ComponentTypeRegistry::GetMask<engine::Transform, Label, Position>();
  EXPECT_TRUE(w.FindRecord(e)->Mask() == mixed);
  EXPECT_EQ((&ComponentTypeRegistry::GetMask<Position, engine::Transform, Label>()), &mixed);
  w.AddComponentValue<Frozen>(e);
  EXPECT_FALSE(w.FindRecord(e)->Mask() == mixed);
  engine::GameObject::DestroyImmediate(go.get());
}

// Holds exactly the bits of its types and is the one mask of the set.
template <class... T>
void ExpectMaskOf() {
  const ComponentBitSet& m = ComponentTypeRegistry::GetMask<T...>();
  const int32_t indices[] = {ComponentTypeRegistry::IndexOf<T>()...};
  EXPECT_EQ(BitsSet(m), static_cast<int>(sizeof...(T)));
  for (int32_t i : indices) EXPECT_TRUE(m.Get(i));
  EXPECT_EQ(m.Length(), *std::max_element(std::begin(indices), std::end(indices)) + 1);
  EXPECT_EQ(&m, &ComponentTypeRegistry::MaskOf(indices));
}

TEST(ComponentMasks, TheGamesSystemSetsBuild) {
  using engine::Transform;
  ExpectMaskOf<PropagatedTagA>();
  ExpectMaskOf<PropagatedTagB>();
  ExpectMaskOf<RelatedCharacterId>();
  ExpectMaskOf<SpotTarget, SpotCheckState>();
  ExpectMaskOf<IdPosition>();
  ExpectMaskOf<LodSetting>();
  ExpectMaskOf<RelatedCharacterId, UseRequestTarget>();
  ExpectMaskOf<RequestHandledTag>();
  ExpectMaskOf<RelatedCharacterId, LocalNotice>();
  ExpectMaskOf<ReportedTag>();
  ExpectMaskOf<PropagatedTagA, CommandRequestTag>();
  ExpectMaskOf<IdIndexPair, LocalPositionTween>();
  ExpectMaskOf<IdIndexPair, LocalPositionTweenRequest>();
  ExpectMaskOf<IdIndexPair, LocalRotationTween>();
  ExpectMaskOf<IdIndexPair, LocalRotationTweenRequest>();
  ExpectMaskOf<IdIndexPair, LocalScaleTween>();
  ExpectMaskOf<IdIndexPair, LocalScaleTweenRequest>();
  ExpectMaskOf<InteractionPoint, InteractionAvailable>();
  ExpectMaskOf<BehaviourRef, BehaviourEnabled>();
  ExpectMaskOf<LodGroupRef, ForcedLod>();
  ExpectMaskOf<RemainingTime, SceneMarkerA, CountdownToggleView>();
  ExpectMaskOf<Transform, PropagatedTagA, EffectId>();
  ExpectMaskOf<IdIndexPair, PropagatedTagA, LocalPositionTween>();
  ExpectMaskOf<IdIndexPair, PropagatedTagA, LocalRotationTween>();
  ExpectMaskOf<PropagatedTagA, IdIndexPair, LocalScaleTween>();
  ExpectMaskOf<GameObjectRef, PlaySoundRequest, PropagatedTagA>();
  ExpectMaskOf<Transform, FacingDirection, CommandRequestTag>();
  ExpectMaskOf<IdPosition, InteractionProbe, InteractionAvailable>();
  ExpectMaskOf<HeldItemCheck, IdIndexPair, InteractionAvailable>();
  ExpectMaskOf<InteractionPointSource, EntityBehaviour, InteractionPoint>();
  ExpectMaskOf<Transform, PropagatedTagA, SceneMarkerC, EffectConfigId>();
  ExpectMaskOf<InteractionRule, OwnerInfo, IdPosition, InteractionAvailable>();
  ExpectMaskOf<OwnerInfoSource, EntityBehaviour, OwnerInfo, IdIndexPair>();
  ExpectMaskOf<IdPosition, InteractionPromptId, InteractionAllowed, InteractionAvailable>();
  ExpectMaskOf<IdPositionSource, EntityBehaviour, IdPosition, IdIndexPair>();
  ExpectMaskOf<InteractionPointBSource, EntityBehaviour, InteractionPointB>();
  ExpectMaskOf<InteractionSphereSource, EntityBehaviour, InteractionSphere>();
  ExpectMaskOf<InteractionProbeSource, EntityBehaviour, InteractionProbe>();
}

}  // namespace
}  // namespace kestrel::ecs
