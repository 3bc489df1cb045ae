// One frame of interaction target selection over 10, 50 and 200 interactable
// objects (flag reset, owner filter, submission, then the arbiter's apply),
// beside the bare world reads of the same objects' points with the nearest
// picked by hand. Both report nanoseconds and heap allocations per frame.
#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "character/RequestChannelSet.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "settings/battle/OperationTargetArbiter.h"
#include "settings/battle/LocalAgentFake.h"
#include "support/CountingAllocator.h"

namespace kestrel::settings {
namespace {

const bool kRegistered = (RegisterInteractionSystems(), true);

using Agent = testing::LocalAgent;

struct Scene {
  engine::Player player;
  Agent agent;
  character::RequestChannelSet channels;
  std::unordered_map<int, std::vector<ecs::EntityId>> sets;
  Scene() {
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::GetContext()->SetLocalAgent(&agent);
    battle::BattleManager::Begin();
    battle::BattleManager::GetInstance()->viewCamera =
        engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
    OperationTargetArbiter::GetInstance().Register(3, [] {});
  }
  /// Exactly n interactables (the others are switched off by leaving their flag component).
  std::vector<ecs::EntityId>& Objects(int n) {
    std::vector<ecs::EntityId>& set = sets[n];
    if (!set.empty()) return set;
    for (auto& [count, other] : sets) {
      for (ecs::EntityId e : other) ecs::EntityWorldHost::GetWorld().Deactivate(e);
    }
    for (int i = 0; i < n; ++i) {
      const ecs::EntityId e = ecs::EntityWorldHost::GetWorld().CreateEntity();
      ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionAvailable{false});
      ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionRule{i % 4});
      ecs::EntityWorldHost::AddComponentValue(e, ecs::OwnerInfo{i % 8, 1 + i % 2});
      ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionPromptId{3});
      ecs::EntityWorldHost::AddComponentValue(
          e, ecs::IdPosition{ecs::PackedId(static_cast<uint64_t>(i + 1)),
                             {static_cast<float>(i % 7) - 3, 0, static_cast<float>(1 + i % 11)}});
      ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionAllowed{true});
      set.push_back(e);
    }
    return set;
  }
  void Only(int n) {
    for (auto& [count, set] : sets) {
      for (ecs::EntityId e : set) {
        if (count == n) ecs::EntityWorldHost::GetWorld().Activate(e);
        else ecs::EntityWorldHost::GetWorld().Deactivate(e);
      }
    }
  }
};

Scene& World() {
  static Scene& scene = *new Scene();
  return scene;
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
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(SelectTargets)->Arg(10)->Arg(50)->Arg(200);

void SelectTargets_Baseline(benchmark::State& state) {
  Scene& scene = World();
  const int n = static_cast<int>(state.range(0));
  const std::vector<ecs::EntityId>& objects = scene.Objects(n);
  scene.Only(n);
  const engine::Vector3 eye{}, forward{0, 0, 1};
  uint64_t best = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    float bestScore = std::numeric_limits<float>::max();
    for (ecs::EntityId e : objects) {
      const ecs::IdPosition& p = ecs::EntityWorldHost::GetComponentValue<ecs::IdPosition>(e);
      const OperationCandidate c = OperationCandidate::FromRay(eye, forward, p.worldPosition);
      const float score = static_cast<float>(c.Score());
      if (score < bestScore) bestScore = score, best = p.id.ToUInt64();
    }
  }
  benchmark::DoNotOptimize(best);
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(SelectTargets_Baseline)->Arg(10)->Arg(50)->Arg(200);

}  // namespace
}  // namespace kestrel::settings
