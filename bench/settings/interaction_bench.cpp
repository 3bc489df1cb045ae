// One frame of interaction target selection over 10, 50 and 200 interactable
// objects: the whole pipeline (flag reset, owner filter, sight, path,
// occlusion box, reach, held item, submission) run by the entity world, then
// the arbiter's apply; beside it, the bare world queries of the same objects
// (line of sight, walkability, the box check, the reach test) called straight
// in the same order with the nearest picked by hand. A wall hides a third of
// the objects, so each step sees real hits and misses. Both report
// nanoseconds and heap allocations per frame.
#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "character/RequestChannelSet.h"
#include "character/core/ActionState.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "battle/features/OperationTargetArbiter.h"
#include "support/CountingAllocator.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::settings {
namespace {

const bool kRegistered = (RegisterInteractionSystems(), true);

struct UseState final : character::ActionState {
  bool CanUseItem() const override { return true; }
};

/// The camera, above the local character's feet at the origin.
constexpr engine::Vector3 kEye{0, 1.6f, 0};

struct Object {
  ecs::EntityId entity;
  engine::Ref<engine::GameObject> model;
  engine::Vector3 point;
  engine::Vector3 ground;
  // The occlusion box from the camera at the origin, measured once.
  engine::Vector3 boxCentre, boxHalf;
  engine::Quaternion boxTurn;
};

struct Scene {
  engine::Player player;
  character::Character body;
  character::LocalCharacterAgent agent;
  character::Equipment item{0, nullptr};
  character::EquipmentController held{agent, item};
  UseState use;
  character::RequestChannelSet channels;
  engine::Ref<engine::GameObject> eye;
  engine::Ref<engine::GameObject> floor;
  engine::Ref<engine::GameObject> wall;
  std::unordered_map<int, std::vector<Object>> sets;
  Scene() {
    agent.SetCharacter(&body);
    held.GetStateMachine().ChangeState(&use);
    agent.SetHeldController(&held);
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::GetContext()->SetLocalAgent(&agent);
    battle::BattleManager::Begin();
    eye = engine::GameObject::Create("camera");
    eye->transform()->SetPosition(kEye);
    battle::BattleManager::GetInstance()->viewCamera = eye->AddComponent<engine::Camera>();
    // Sight and ground on the default layer: a floor to walk on, and a wall across the left third
    // of the view, 4 m out.
    auto& queries = const_cast<BattleSettings&>(BattleSettings::GetInstance()).PhysicsQuerySettings;
    queries.SightBlockingLayers = 1;
    queries.GroundLayers = 1;
    floor = engine::GameObject::Create("floor");
    floor->transform()->SetPosition({0, -0.05f, 5});
    floor->AddComponent<engine::BoxCollider>()->SetSize({20, 0.1f, 30});
    wall = engine::GameObject::Create("wall");
    wall->transform()->SetPosition({-2.5f, 1, 4});
    wall->AddComponent<engine::BoxCollider>()->SetSize({3, 2, 0.2f});
    engine::Physics::SyncTransforms();
    OperationTargetArbiter::GetInstance().Register(3, [] {});
  }
  /// Exactly n interactables (the other sets are deactivated).
  std::vector<Object>& Objects(int n) {
    std::vector<Object>& set = sets[n];
    if (!set.empty()) return set;
    for (int i = 0; i < n; ++i) {
      // Half a metre above the floor; the walk goes to the floor below it.
      const engine::Vector3 at{static_cast<float>(i % 7) - 3, 0.5f, static_cast<float>(1 + i % 11)};
      const engine::Vector3 ground{at.x, 0, at.z};
      Object o{ecs::EntityWorldHost::GetWorld().CreateEntity(), engine::GameObject::Create("object"), at, ground,
               {}, {}, {}};
      o.model->transform()->SetPosition(at);
      const engine::Vector3 dir = at - kEye;
      const engine::Vector3 pulled = at - dir.normalized() * 0.3f;
      o.boxCentre = (kEye + pulled) * 0.5f;
      o.boxHalf = {0.05f, 0.05f, engine::Vector3::Distance(pulled, kEye) / 2};
      o.boxTurn = engine::Quaternion::LookRotation(dir);
      const ecs::EntityId e = o.entity;
      ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionAvailable{false});
      // Most objects are anyone's; every fourth is its owner's only (the local character is not).
      ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionRule{i % 4 == 0 ? 0 : 3});
      ecs::EntityWorldHost::AddComponentValue(e, ecs::OwnerInfo{9, 1});
      ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionPromptId{3});
      ecs::EntityWorldHost::AddComponentValue(e, ecs::IdPosition{ecs::PackedId(static_cast<uint64_t>(i + 1)), at});
      ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionAllowed{true});
      ecs::EntityWorldHost::AddComponentValue(e, LineOfSightPoint{at});
      ecs::EntityWorldHost::AddComponentValue(e, PathCheckPoint{ground});
      ecs::EntityWorldHost::AddComponentValue(e, OcclusionBox{at, 0.3f, 0.1f, 1});
      ecs::EntityWorldHost::AddComponentValue(e, HeldItemCheck{});
      auto reach = std::make_shared<ReachTarget>();
      reach->target = o.model->transform();
      reach->maxDistanceSq = 100;
      reach->maxLineDistanceSq = 16;
      reach->localBounds = engine::Bounds({0, 0, 0}, {0.4f, 0.4f, 0.4f});
      reach->edgeLimit = 30;
      ecs::EntityWorldHost::AddComponent(e, reach);
      set.push_back(o);
    }
    return set;
  }
  void Only(int n) {
    for (auto& [count, set] : sets) {
      for (const Object& o : set) {
        if (count == n) ecs::EntityWorldHost::GetWorld().Activate(o.entity);
        else ecs::EntityWorldHost::GetWorld().Deactivate(o.entity);
      }
    }
  }
};

Scene& World() {
  static Scene& scene = *new Scene();
  return scene;
}

void Allocations(benchmark::State& state, long before) {
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void SelectTargets(benchmark::State& state) {
  Scene& scene = World();
  const int n = static_cast<int>(state.range(0));
  scene.Objects(n);
  scene.Only(n);
  ecs::EntityWorldHost::Instance().Update();  // warm
  OperationTargetArbiter::GetInstance().Apply(scene.channels);
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    ecs::EntityWorldHost::Instance().Update();
    OperationTargetArbiter::GetInstance().Apply(scene.channels);
  }
  Allocations(state, before);
  const std::optional<ecs::PackedId> chosen = OperationTargetArbiter::GetInstance().GetLastTarget(3);
  state.counters["chosen"] = chosen ? static_cast<double>(chosen->ToUInt64()) : 0;
}
BENCHMARK(SelectTargets)->Arg(10)->Arg(50)->Arg(200);

void SelectTargets_Baseline(benchmark::State& state) {
  Scene& scene = World();
  const int n = static_cast<int>(state.range(0));
  const std::vector<Object>& objects = scene.Objects(n);
  scene.Only(n);
  const engine::Vector3 eye = scene.eye->transform()->position();
  const engine::Vector3 forward = scene.eye->transform()->forward();
  const engine::Vector3 feet = scene.body.GetPosition();
  const float radius = BattleSettings::GetInstance().PhysicsQuerySettings.RadiusScale;
  const engine::Bounds bounds({0, 0, 0}, {0.4f, 0.4f, 0.4f});
  uint64_t best = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    float bestScore = std::numeric_limits<float>::max();
    for (size_t i = 0; i < objects.size(); ++i) {
      const Object& o = objects[i];
      if (i % 4 == 0) continue;  // the owner-only ones
      const bool ok = world::PhysicsQuery::HasLineOfSight(eye, o.point) &&
                      world::PhysicsQuery::CanMoveTo(feet, o.ground, 0, radius) &&
                      !engine::Physics::CheckBox(o.boxCentre, o.boxHalf, o.boxTurn, 1) &&
                      world::PhysicsQuery::IsTargetInReach(eye, forward, *o.model->transform(), bounds, std::nullopt,
                                                           100, 16, 30);
      if (!ok) continue;
      const float score = static_cast<float>(OperationCandidate::FromRay(eye, forward, o.point).Score());
      if (score < bestScore) bestScore = score, best = i + 1;
    }
  }
  benchmark::DoNotOptimize(best);
  Allocations(state, before);
  state.counters["chosen"] = static_cast<double>(best);
  // How many objects get past each query (outside the timing).
  int passed[4] = {};
  for (size_t i = 0; i < objects.size(); ++i) {
    const Object& o = objects[i];
    if (i % 4 == 0 || !world::PhysicsQuery::HasLineOfSight(eye, o.point)) continue;
    ++passed[0];
    if (!world::PhysicsQuery::CanMoveTo(feet, o.ground, 0, radius)) continue;
    ++passed[1];
    if (engine::Physics::CheckBox(o.boxCentre, o.boxHalf, o.boxTurn, 1)) continue;
    ++passed[2];
    passed[3] += world::PhysicsQuery::IsTargetInReach(eye, forward, *o.model->transform(), bounds, std::nullopt, 100,
                                                      16, 30);
  }
  state.counters["seen"] = passed[0];
  state.counters["walkable"] = passed[1];
  state.counters["free"] = passed[2];
  state.counters["in_reach"] = passed[3];
}
BENCHMARK(SelectTargets_Baseline)->Arg(10)->Arg(50)->Arg(200);

}  // namespace
}  // namespace kestrel::settings
