// The placed tool's overlap collection in a scene of 2,000 box colliders
// (one in ten carries an object id), 10,000 frames: time and heap
// allocations per frame, beside the same box query made directly and its
// hits read for their id holders.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "character/core/Character.h"
#include "character/items/DeployableToolController.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "support/CountingAllocator.h"

namespace kestrel::character {
namespace {

constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";
constexpr int kColliders = 2000;

class Tool final : public DeployableToolController {
 public:
  using DeployableToolController::DeployableToolController;
  int32_t ObjectKind() const override { return 40; }
};

struct Scene : testing::LocalAgentBenchWorld {
  Scene() : LocalAgentBenchWorld(kSettings) {
    tool = static_cast<Tool*>(agent->AdoptController(std::make_unique<Tool>(*agent, *character->GetLoadoutEquipment2())));
    // A 50 x 40 grid 1 m apart; the box at the placement touches a handful of them.
    for (int i = 0; i < kColliders; ++i) {
      auto o = engine::GameObject::Create("Box");
      o->transform()->SetPosition({static_cast<float>(i % 50), 0, static_cast<float>(i / 50)});
      o->AddComponent<engine::BoxCollider>();
      if (i % 10 == 0)
        o->AddComponent<PackedIdHolder>()->SetId(ecs::PackedId(PackedIdUtil::Compose(9, 1, static_cast<uint32_t>(i), 0)));
    }
    engine::Physics::SyncTransforms();
    tool->GetPlacementPose().SetPosition({20, 0, 20});
  }
  Tool* tool = nullptr;
};

Scene& World() {
  static Scene& scene = *new Scene();
  return scene;
}

constexpr engine::Vector3 kCentre{0, 0.5f, 0}, kExtents{1.2f, 0.5f, 1.2f};

void Report(benchmark::State& state, long allocations) {
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void OverlapCollect(benchmark::State& state) {
  Scene& scene = World();
  scene.tool->CollectOverlaps(kCentre, kExtents, true);  // warm: the id list has its room
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    scene.tool->CollectOverlaps(kCentre, kExtents, true);
    benchmark::DoNotOptimize(scene.tool->GetPlacementIds().data());
  }
  Report(state, kestrel::testing::AllocationCount() - before);
}

/// The same query straight to the engine, its hits read for an id holder.
void OverlapCollect_Baseline(benchmark::State& state) {
  Scene& scene = World();
  std::array<engine::Ref<engine::Collider>, 16> hits;
  const engine::Quaternion rotation = scene.tool->GetPlacementPose().GetRotation();
  const engine::Vector3 centre = scene.tool->GetPlacementPose().GetPosition() + rotation * kCentre;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    const int found = engine::Physics::OverlapBoxNonAlloc(centre, kExtents, hits, rotation, -1);
    int ids = 0;
    for (int i = 0; i < found; ++i)
      if (hits[static_cast<size_t>(i)]->gameObject()->GetComponent<PackedIdHolder>()) ++ids;
    benchmark::DoNotOptimize(ids);
  }
  Report(state, kestrel::testing::AllocationCount() - before);
}

BENCHMARK(OverlapCollect)->Iterations(10000);
BENCHMARK(OverlapCollect_Baseline)->Iterations(10000);

}  // namespace
}  // namespace kestrel::character
