// The placeable devices' per-frame work, 10,000 frames each: 8 device
// controllers searching 200 placed objects for the one in view (every frame
// and on every 4th), beside a naive search without the frame gate and
// without the reach test before the sight test; and the Explosive's
// three-ray surface probe, beside casting all three rays into fresh lists.
// Time, sight tests (or rays) and heap allocations per frame (the engine
// frame itself allocates once).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "battle/ObjectOwner.h"
#include "character/OrderKey.h"
#include "core/PackedIdUtil.h"
#include "character/core/Character.h"
#include "character/items/ExplosiveController.h"
#include "character/items/PlaceableDeviceController.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/PlaceableDeviceConfig.h"
#include "support/CountingAllocator.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {
namespace {

constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "PhysicsQuerySettings": {"SightBlockingLayers": 1}}})";
constexpr int kObjects = 200, kControllers = 8;

// Shared by all placed objects. DeviceSearch sets it to zero after its warm-up; the baseline
// raises it too but reports a count of its own.
long sightTests = 0;

class Placed final : public IPlacedObject {
 public:
  Placed(uint32_t n, engine::Vector3 at) : id_(PackedIdUtil::Compose(30, 1, n, 0)), object_(engine::GameObject::Create("P")) {
    object_->transform()->SetPosition(at);
  }
  ecs::PackedId GetId() const override { return id_; }
  engine::Vector3 GetPosition() const override { return object_->transform()->position(); }
  engine::Quaternion GetRotation() const override { return engine::Quaternion::identity(); }
  engine::Ref<engine::Transform> GetTransform() const override { return object_->transform(); }
  // Counts a sight test whenever the aim point is asked for, which is how searches inside the
  // controller are measured from outside. Code that reads the aim point for another purpose would
  // raise the figure too.
  engine::Vector3 GetAimPoint() const override {
    ++sightTests;
    return GetPosition();
  }
  void ExcludeFromQueries() override {}
  void RestoreQueries() override {}

 private:
  ecs::PackedId id_;
  engine::Ref<engine::GameObject> object_;
};

class Device final : public Equipment, public IPlaceableDevice {
 public:
  using Equipment::Equipment;
  // The search devices set config directly. The Explosive's device leaves it null and falls
  // through to the config from its asset.
  const settings::PlaceableDeviceConfig* GetDeviceConfig() const override {
    if (config) return config;
    return GetExplosiveConfig();
  }
  ecs::PackedId GetDeviceId() override { return {}; }
  IPlacedObject* GetHeldObject() const override { return nullptr; }
  // Dereferenced without a check, so placed has to be set before a controller uses the device; one
  // with no objects points at an empty list.
  const std::vector<IPlacedObject*>& GetPlacedObjects() const override { return *placed; }
  IPlacementProgressView* GetProgressView() const override { return nullptr; }
  engine::Ref<engine::GameObject> GetPreviewObject() const override { return {}; }
  battle::IProperty<battle::prop::SetActive>* GetCarriedModel() const override { return nullptr; }
  bool IsSearchEnabled() const override { return true; }
  const config::EquipmentRowC* GetHintRow() const override { return nullptr; }
  int32_t GetItemId() const override { return 0; }
  const settings::PlaceableDeviceConfig* config = nullptr;
  const std::vector<IPlacedObject*>* placed = nullptr;
};

class Searcher final : public PlaceableDeviceController {
 public:
  using PlaceableDeviceController::PlaceableDeviceController;
  bool CanOperate() override { return SearchVisibleTarget(); }
};

class Surface final : public battle::IBattleObject {
 public:
  // Composed with 20 in first place, the number the scene also puts in SurfaceKinds, so that the
  // probe accepts the wall.
  ecs::PackedId GetId() const override { return ecs::PackedId(PackedIdUtil::Compose(20, 1, 1, 0)); }
  battle::BuffSet* GetBuffSet() override { return nullptr; }
};

struct Scene : testing::LocalAgentBenchWorld {
  Scene() : LocalAgentBenchWorld(kSettings) {
    // A field of objects ahead of the character, a few of them near the aim ray.
    for (int i = 0; i < kObjects; ++i)
      objects.push_back(std::make_unique<Placed>(static_cast<uint32_t>(i),
                                                 engine::Vector3(-2.0f + 0.2f * static_cast<float>(i % 20), 1.5f,
                                                                 1.0f + 0.4f * static_cast<float>(i / 20))));
    // The objects form 10 rows of 20 at eye height: x from -2 to 1.8 in steps of 0.2, z from 1 to
    // 4.6 in steps of 0.4. Object 47 is at x = -0.6, z = 1.8. The far rows lie beyond the reach
    // distance of 3, so some candidates fail on distance. All devices share this one list.
    for (auto& o : objects) list.push_back(o.get());
    config.ReachDistance = 3;
    for (int i = 0; i < kControllers; ++i) {
      devices.push_back(std::make_unique<Device>(1001, character.get()));
      devices.back()->config = &config;
      devices.back()->placed = &list;
      // The agent takes over the controller; only a plain pointer is kept here, good for as long
      // as the agent holds it.
      searchers.push_back(static_cast<Searcher*>(
          agent->AdoptController(std::make_unique<Searcher>(*agent, *devices.back()))));
    }
    // The eye shares its height with the objects and the wall's centre, and the identity rotation
    // aims along +z, the direction in which the probe baseline casts.
    character->SetViewPoint({0, 1.5f, 0});
    character->SetAimRotation(engine::Quaternion::identity());
    // The Explosive's wall, 1 m ahead of the eye.
    wall = engine::GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 1.5f, 1});
    wall->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 0.1f});
    // Layer 1 is the bit set in SurfaceMask below. The SightBlockingLayers value of 1 has only bit
    // 0 set, so the wall does not hide the objects behind it.
    wall->SetLayer(1);
    // Ties the collider to a battle object, which gives a ray hit an id to check.
    wall->AddComponent<battle::ObjectOwner>()->SetObject(&surface);
    // Makes the physics queries see the positions set above; without it the first rays could miss
    // the wall.
    engine::Physics::SyncTransforms();
    explosiveConfig.SurfaceKinds = {20};
    explosiveConfig.SurfaceMask = 1 << 1;
    explosive = std::make_unique<Device>(1002, character.get());
    explosive->SetAsset(engine::Ref<engine::Object>(&explosiveConfig));
    explosive->placed = &none;
    charge = static_cast<ExplosiveController*>(
        agent->AdoptController(std::make_unique<ExplosiveController>(*agent, *explosive)));
  }
  std::vector<std::unique_ptr<Placed>> objects;
  std::vector<IPlacedObject*> list, none;
  settings::PlaceableDeviceConfig config;
  std::vector<std::unique_ptr<Device>> devices;
  std::vector<Searcher*> searchers;
  engine::Ref<engine::GameObject> wall;
  Surface surface;
  settings::ExplosiveConfig explosiveConfig;
  std::unique_ptr<Device> explosive;
  ExplosiveController* charge = nullptr;
};

// Built on first use and shared by the benchmarks, which therefore must leave it as they found it.
// It is never deleted, so nothing is torn down during static destruction at exit.
Scene& World() {
  static Scene& scene = *new Scene();
  return scene;
}

// What a query is depends on the caller: sight tests for the searches, rays for the probes.
void Report(benchmark::State& state, long allocations, long queries) {
  const double frames = static_cast<double>(state.iterations());
  testing::ReportAllocationsPerFrame(state, allocations);
  state.counters["queries_per_frame"] = benchmark::Counter(static_cast<double>(queries) / frames);
}

/// Each controller searches on the frames its interval lets through.
void DeviceSearch(benchmark::State& state) {
  Scene& scene = World();
  const int interval = static_cast<int>(state.range(0));
  for (Searcher* s : scene.searchers) s->SearchVisibleTarget();  // warm
  sightTests = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    scene.player.Tick();
    // The gate uses the shared frame count, so with an interval of 4 all eight search on the same
    // frame and none on the next three. The averages still divide by every frame, idle ones
    // included.
    for (Searcher* s : scene.searchers)
      if (interval < 2 || engine::Time::frameCount() % interval == 0) benchmark::DoNotOptimize(s->SearchVisibleTarget());
  }
  Report(state, kestrel::testing::AllocationCount() - before, sightTests);
}

/// Every controller every frame, the sight test first for every object, then the reach test.
void DeviceSearch_Baseline(benchmark::State& state) {
  Scene& scene = World();
  const Character& c = *scene.character;
  // Read once, as nothing moves the character during the run.
  const engine::Vector3 eye = c.GetViewPoint(), aim = c.GetAimDirection();
  const engine::Bounds bounds(scene.config.TargetBounds.Center, scene.config.TargetBounds.Size);
  long queries = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    scene.player.Tick();
    for (int k = 0; k < kControllers; ++k) {
      IPlacedObject* best = nullptr;
      OrderKey bestKey = OrderKey::MaxValue();
      for (IPlacedObject* o : scene.list) {
        // Counted before any rejection, so this always comes to 8 * 200 = 1,600 per frame.
        ++queries;
        if (!world::PhysicsQuery::HasLineOfSight(eye, o->GetAimPoint())) continue;
        if (!world::PhysicsQuery::IsTargetInReach(eye, aim, *o->GetTransform(), bounds, std::nullopt,
                                                  scene.config.GetReachDistanceSq(),
                                                  scene.config.GetReachLineDistanceSq(), scene.config.ReachEdgeAngle))
          continue;
        const world::ReachCandidate d = world::PhysicsQuery::GetRayPointDistance(eye, aim, o->GetPosition());
        // The smallest key wins, weighing the distance from the aim ray together with that from
        // the eye. The comparison is strict, so on a tie the earlier object stays.
        const OrderKey key{0, WeightedSum::Compute(d.lineDistanceSq, d.distanceSq)};
        if (key < bestKey) bestKey = key, best = o;
      }
      benchmark::DoNotOptimize(best);
    }
  }
  Report(state, kestrel::testing::AllocationCount() - before, queries);
}

/// The Explosive's placement test: the centre ray finds the wall.
void SurfaceProbe(benchmark::State& state) {
  Scene& scene = World();
  scene.charge->UpdatePlacement();
  // Checked before timing, since a probe that finds nothing would measure different work. After
  // SkipWithError the loop below does not run.
  if (!scene.charge->IsPlacementValid()) state.SkipWithError("the probe found no wall");
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    scene.charge->UpdatePlacement();
    benchmark::DoNotOptimize(scene.charge->IsPlacementValid());
  }
  // One ray per frame is taken as given here, not counted.
  Report(state, kestrel::testing::AllocationCount() - before, state.iterations());
}

/// All three rays cast each frame into fresh hit lists and sorted.
void SurfaceProbe_Baseline(benchmark::State& state) {
  Scene& scene = World();
  const engine::Vector3 eye = scene.character->GetViewPoint();
  // The rays run along z, so an offset in x puts the outer two to either side of the centre one.
  const engine::Vector3 side(scene.explosiveConfig.SideProbeOffset, 0, 0);
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (const engine::Vector3& o : {eye, eye + side, eye - side}) {
      std::vector<engine::RaycastHit> hits = engine::Physics::RaycastAll(
          o, {0, 0, 1}, scene.explosiveConfig.ProbeDistance, scene.explosiveConfig.SurfaceMask,
          engine::QueryTriggerInteraction::Ignore);
      // RaycastAll promises no order, so the nearest hit comes first only after sorting.
      std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
      benchmark::DoNotOptimize(hits.data());
    }
  }
  Report(state, kestrel::testing::AllocationCount() - before, 3 * state.iterations());
}

// The argument is the search interval in frames: 1 searches on every frame, 4 on every fourth.
BENCHMARK(DeviceSearch)->Arg(1)->Arg(4)->Iterations(10000);
BENCHMARK(DeviceSearch_Baseline)->Iterations(10000);
BENCHMARK(SurfaceProbe)->Iterations(10000);
BENCHMARK(SurfaceProbe_Baseline)->Iterations(10000);

}  // namespace
}  // namespace kestrel::character
