// The item operation's two searches over 30 level mount points for 10,000
// frames: the free-point search (candidates, ordering, box and path checks;
// once with the first place free, once with every place blocked) and the
// retrieve search (15 of the points carry an installed device),
// beside the raw box and path queries on the same 30 points; time and heap
// allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "character/core/Character.h"
#include "character/items/ItemModeController.h"
#include "character/items/MountedObject.h"
#include "character/items/SceneToolItems.h"
#include "character/operations/MountPointOperation.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "settings/BattleSettings.h"
#include "settings/MountDeployableConfig.h"
#include "support/CountingAllocator.h"
#include "world/level/MountPointComponent.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {
namespace {

constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";
constexpr int kPoints = 30;

struct Scene : testing::LocalAgentBenchWorld {
  Scene() : LocalAgentBenchWorld(kSettings) {
    item = std::make_unique<LaunchDataToolItem>(10210, character.get());
    item->SetAsset(engine::Ref<engine::Object>(&config));
    item->SetCount(kPoints);
    op = std::make_unique<MountPointOperation>(*agent, item.get());
    const engine::Vector3 eye = character->GetViewEyePosition();
    const engine::Vector3 aim = character->GetAimDirection();
    for (int i = 0; i < kPoints; ++i) {
      engine::Ref<engine::GameObject> go = engine::GameObject::Create("MountPoint");
      go->SetTag(MountPointOperation::kMountPointTag);
      const float side = static_cast<float>(i % 5) - 2.0f;
      go->transform()->SetPosition(eye + aim * (1.0f + 0.05f * static_cast<float>(i)) + engine::Vector3{side * 0.1f, 0, 0});
      auto point = go->AddComponent<world::MountPointComponent>();
      point->reach = 4;
      point->maxAngle = 60;
      point->standing = i % 2 == 0;
      op->OnMountPointAdded(go.get());
      // Every other point carries an installed device (the retrieve search's work; the place search skips them).
      if (i % 2 == 1) {
        auto* device = dynamic_cast<MountedObject*>(item->GetSpawnData(i));
        device->SetPosition(go->transform()->position());
        device->SetBounds(engine::Bounds({0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}));
        device->Set(battle::prop::SetStage{}, MountedObject::kInstalledStage);
        point->SetDevice(device);
      }
      points.push_back(go);
    }
  }
  settings::MountDeployableConfig config;
  std::unique_ptr<LaunchDataToolItem> item;
  std::unique_ptr<MountPointOperation> op;
  std::vector<engine::Ref<engine::GameObject>> points;
};

Scene& World() {
  static Scene& scene = *new Scene();
  return scene;
}

void MountPointSearch(benchmark::State& state) {
  Scene& scene = World();
  scene.op->SearchMountPoints();  // the kept lists grow once
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(scene.op->SearchMountPoints());
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
}

/// Every place blocked: the search runs all 30 box queries and finds none.
void MountPointSearch_AllBlocked(benchmark::State& state) {
  Scene& scene = World();
  engine::Ref<engine::GameObject> wall = engine::GameObject::Create("Wall");
  wall->transform()->SetPosition(scene.character->GetViewEyePosition());
  wall->AddComponent<engine::BoxCollider>()->SetSize({40, 40, 40});
  scene.op->SearchMountPoints();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(scene.op->SearchMountPoints());
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
  engine::Object::DestroyImmediate(wall.get());
}

void MountPointSearch_Retrieve(benchmark::State& state) {
  Scene& scene = World();
  scene.op->SearchRetrieve();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(scene.op->SearchRetrieve());
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
}

/// One box query and one path query per point, nothing else.
void MountPointSearch_Baseline(benchmark::State& state) {
  Scene& scene = World();
  const engine::Vector3 from = scene.character->GetPosition();
  const auto& settings = settings::BattleSettings::GetInstance().MountPointSettings;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    int free = 0;
    for (const engine::Ref<engine::GameObject>& go : scene.points) {
      const engine::Vector3 p = go->transform()->position();
      engine::Bounds box({0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
      world::PhysicsQuery::PlaceBox(box, p, engine::Quaternion::identity());
      free += world::PhysicsQuery::IsBoxFree(box, engine::Quaternion::identity(), settings.BlockingMask);
      free += world::PhysicsQuery::IsPathFree(from, p, 0.9f, 0.55f);
    }
    benchmark::DoNotOptimize(free);
  }
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
}

BENCHMARK(MountPointSearch)->Iterations(10000);
BENCHMARK(MountPointSearch_AllBlocked)->Iterations(10000);
BENCHMARK(MountPointSearch_Retrieve)->Iterations(10000);
BENCHMARK(MountPointSearch_Baseline)->Iterations(10000);

}  // namespace
}  // namespace kestrel::character
