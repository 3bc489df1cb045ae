// The placed tools in a scene of 2,000 box colliders (one in ten carries an
// object id), 10,000 frames each: the spawn's overlap collection beside the
// same box query made directly and its hits read for their id holders, and
// the aim state's per-frame placement test (the Interceptor's floor search)
// beside the same engine queries made directly. Time and heap allocations
// per frame.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "character/core/Character.h"
#include "character/items/DeployableToolController.h"
#include "character/items/InterceptorController.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "settings/PlacedToolConfigs.h"
#include "support/CountingAllocator.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {
namespace {

constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "PhysicsQuerySettings": {"GroundLayers": 1}}})";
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
    // The Interceptor's user stands on the grid (tops at 0.5) looking down at it ahead.
    interceptorConfig.SurfaceMask = 1;
    interceptorConfig.BlockingMask = 1 << 8;
    interceptorConfig.RayDistance = 3;
    Equipment& item = *character->GetLoadoutEquipment1();
    item.SetAsset(engine::Ref<engine::Object>(&interceptorConfig));
    interceptor = static_cast<InterceptorController*>(
        agent->AdoptController(std::make_unique<InterceptorController>(*agent, item)));
    character->SetPositionMoveViewPoint({20, 0.5f, 20});
    character->SetViewPoint({20, 2.0f, 20});
    character->SetAimRotation(engine::Quaternion::Euler(60, 0, 0));
    character->StoreViewYawRotation(engine::Quaternion::identity());
  }
  Tool* tool = nullptr;
  settings::InterceptorConfig interceptorConfig;
  InterceptorController* interceptor = nullptr;
};

Scene& World() {
  static Scene& scene = *new Scene();
  return scene;
}

constexpr engine::Vector3 kCentre{0, 0.5f, 0}, kExtents{1.2f, 0.5f, 1.2f};

void OverlapCollect(benchmark::State& state) {
  Scene& scene = World();
  scene.tool->CollectOverlaps(kCentre, kExtents, true);  // warm: the id list has its room
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    scene.tool->CollectOverlaps(kCentre, kExtents, true);
    benchmark::DoNotOptimize(scene.tool->GetPlacementIds().data());
  }
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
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
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
}

/// The aim state's test each frame: the placement refreshed and searched.
void AimPlacementTest(benchmark::State& state) {
  Scene& scene = World();
  bool valid = scene.interceptor->IsPlacementValid();
  if (!valid || !scene.interceptor->IsFloorMode()) state.SkipWithError("the floor search found no place");
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    scene.interceptor->UpdatePlacement();
    valid = scene.interceptor->IsPlacementValid();
    benchmark::DoNotOptimize(valid);
  }
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
}

/// The floor search's engine queries with their inputs worked out ahead: the aim ray, the path, the
/// clearance box and the ground under the footprint.
void AimPlacementTest_Baseline(benchmark::State& state) {
  Scene& scene = World();
  const Character& c = *scene.character;
  const engine::Vector3 eye = c.GetViewPoint(), aim = c.GetAimDirection(), from = c.GetPosition();
  const engine::Vector3 point = from + engine::Vector3(0, 0, 0.8f), d(0, 0, 1);
  const float height = c.GetStateHeight().y;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    engine::RaycastHit hit;
    bool ok = engine::Physics::Raycast(eye, aim, hit, 3, 1, engine::QueryTriggerInteraction::Ignore);
    ok = ok && world::PhysicsQuery::CanMoveTo(from, point, height, 1);
    ok = ok && !engine::Physics::CheckBox(point + engine::Vector3(0, 0.04f, 0), {0.2f, 0.035f, 0.2f},
                                          engine::Quaternion::Euler(d.x, d.y, d.z), 1 << 8,
                                          engine::QueryTriggerInteraction::Ignore);
    ok = ok && world::PhysicsQuery::HasGroundAlong(point - d * 0.2f, point + d * 0.2f, 0.4f, 0.2f, 0.02f, 0.02f);
    benchmark::DoNotOptimize(ok);
  }
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
}

BENCHMARK(OverlapCollect)->Iterations(10000);
BENCHMARK(OverlapCollect_Baseline)->Iterations(10000);
BENCHMARK(AimPlacementTest)->Iterations(10000);
BENCHMARK(AimPlacementTest_Baseline)->Iterations(10000);

}  // namespace
}  // namespace kestrel::character
