// The per-frame search for the owner's thrown device in reach: 200 battle
// objects, 8 of them the owner's devices of the controller's kind, for
// 10,000 frames; reach queries per frame, time and heap allocations per
// frame, beside a naive order that runs the physics queries on every object
// before its id tests.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "battle/BattleContext.h"
#include "battle/context/BattleObjects.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/Character.h"
#include "character/items/ThrownDeviceController.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "support/CountingAllocator.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {
namespace {

// Times two ways of finding a device in one scene that both benchmarks share. World builds the
// scene on its first call; the scene registers each Device with the battle context and also keeps
// it in its own list. RetrieveSearch asks the adopted controller, while the baseline walks the
// list itself with the controller's limits written out as literals. Both read the allocation count
// just before their loop and pass the difference to Report with a count of reach queries.
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";
constexpr uint32_t kKind = 22;
constexpr int kObjects = 200, kOwn = 8;

class Device final : public battle::IWorldObject, public IRetrievable {
 public:
  Device(ecs::PackedId id, engine::Vector3 at) : id_(id), object_(engine::GameObject::Create("Device")) {
    object_->transform()->SetPosition(at);
  }
  ecs::PackedId GetId() const override { return id_; }
  engine::Ref<engine::Transform> GetRetrieveTransform() const override { return object_->transform(); }

 private:
  ecs::PackedId id_;
  engine::Ref<engine::GameObject> object_;
};

// Fixes the kind and the limits of the search. The baseline repeats these limits by hand, so a
// change here must be made there too, or the two no longer ask the same question.
class Reaching final : public ThrownDeviceController {
 public:
  using ThrownDeviceController::ThrownDeviceController;
  int32_t GetObjectKind() const override { return kKind; }
  float GetReachDistance() const override { return 2; }
  float GetAimLineDistance() const override { return 0.5f; }
  float GetEdgeAngle() const override { return 10; }
};

struct Scene : testing::LocalAgentBenchWorld {
  Scene() : LocalAgentBenchWorld(kSettings) {
    // The agent takes ownership of the controller, and this raw pointer is only a typed view of
    // it.
    controller = static_cast<Reaching*>(
        agent->AdoptController(std::make_unique<Reaching>(*agent, *character->GetLoadoutEquipment2())));
    const uint32_t owner = static_cast<uint32_t>(agent->GetCharacterId());
    const engine::Vector3 eye = character->GetViewPoint();
    const engine::Vector3 aim = character->GetAimDirection();
    for (int i = 0; i < kObjects; ++i) {
      // Every 25th object is one of the owner's devices; the others are other kinds or owners.
      const bool own = i % (kObjects / kOwn) == 0;
      // Odd objects that are not the owner's share the kind but have another owner, and the even
      // ones have another kind as well. Object 1 has kind 22 and owner + 2, object 2 has kind 23
      // and owner + 3.
      const uint32_t kind = own ? kKind : (i % 2 ? kKind : kKind + 1);
      const uint32_t who = own ? owner : owner + 1 + static_cast<uint32_t>(i % 3);
      const ecs::PackedId id(PackedIdUtil::Compose(kind, who, static_cast<uint32_t>(i + 1), 2));
      // The objects line up along the aim from 0.5 to 2.49 units away. The owner's last device,
      // object 175, stands at 2.25, beyond the reach distance of 2.
      devices.push_back(std::make_unique<Device>(id, eye + aim * (0.5f + 0.01f * static_cast<float>(i))));
      // The context gets a plain pointer while the list owns the device. Holding devices by
      // unique_ptr keeps their addresses stable when the list grows.
      battle::ActiveBattle::GetContext()->AddWorldObject(devices.back().get());
    }
  }
  Reaching* controller = nullptr;
  std::vector<std::unique_ptr<Device>> devices;
};

Scene& World() {
  // Deliberately never deleted, so the registered pointers stay valid for the whole run and no
  // teardown happens at exit.
  static Scene& scene = *new Scene();
  return scene;
}

void Report(benchmark::State& state, long allocations, int64_t queries) {
  const double n = static_cast<double>(state.iterations());
  testing::ReportAllocationsPerFrame(state, allocations);
  state.counters["reach_queries_per_frame"] = benchmark::Counter(static_cast<double>(queries) / n);
}

void RetrieveSearch(benchmark::State& state) {
  Scene& scene = World();
  scene.controller->FindRetrieveTarget();  // warm
  // The controller's query counter runs on across calls, including the warm call above, so only
  // the difference over the loop is reported.
  const int64_t queries = scene.controller->GetReachQueryCount();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(scene.controller->FindRetrieveTarget());
  Report(state, kestrel::testing::AllocationCount() - before, scene.controller->GetReachQueryCount() - queries);
}

/// The same search with the physics queries before the id tests.
void RetrieveSearch_Baseline(benchmark::State& state) {
  Scene& scene = World();
  const engine::Vector3 eye = scene.character->GetViewPoint();
  const engine::Vector3 aim = scene.character->GetAimDirection();
  const uint32_t owner = static_cast<uint32_t>(scene.agent->GetCharacterId());
  const engine::Bounds bounds = scene.controller->GetTargetBounds();
  int64_t queries = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    battle::IWorldObject* best = nullptr;
    for (const auto& d : scene.devices) {
      const engine::Ref<engine::Transform> t = d->GetRetrieveTransform();
      ++queries;
      // Takes squared limits: 4 is the reach of 2 squared and 0.25 the aim line distance of 0.5
      // squared, while the angle of 10 is passed as it is.
      if (!world::PhysicsQuery::IsTargetInReach(eye, aim, *t, bounds, std::nullopt, 4, 0.25f, 10)) continue;
      if (!world::PhysicsQuery::HasLineOfSight(eye, t->position())) continue;
      const uint64_t id = d->GetId().value;
      if (PackedIdUtil::GetKind(id) != kKind || PackedIdUtil::GetOwner(id) != owner) continue;
      // Keeps the first match but does not leave the loop, so every frame makes 200 reach queries.
      if (!best) best = d.get();
    }
    benchmark::DoNotOptimize(best);
  }
  Report(state, kestrel::testing::AllocationCount() - before, queries);
}

BENCHMARK(RetrieveSearch)->Iterations(10000);
BENCHMARK(RetrieveSearch_Baseline)->Iterations(10000);

}  // namespace
}  // namespace kestrel::character
