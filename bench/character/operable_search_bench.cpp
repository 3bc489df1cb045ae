// The board's opening search and the wall item's target search over 20
// targets, 10,000 frames: time and heap allocations per frame, each beside
// the raw queries it makes (20 body capsule casts; 20 reach tests and walk
// tests). Every target is blocked, so each search asks all 20.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "character/OpeningFake.h"
#include "character/OperableTargets.h"
#include "character/core/Character.h"
#include "character/items/BarricadeController.h"
#include "character/items/WallReinforcementController.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "support/CountingAllocator.h"
#include "world/queries/BodyQuery.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {
namespace {

// Ground on layer 0; the blocking wall on layer 1, which the body casts and the path tests look at.
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "PhysicsQuerySettings": {"GroundLayers": 1, "CharacterLayers": 2}, "LayerMasks": {"BodyCastLayers": 2}}})";
// Also sizes the row of targets: i - 10 runs from -10 to 9, which at 0.5 m spacing puts x between
// -5 and 4.5.
constexpr int kTargets = 20;

// A target with fixed answers, so the wall search's time goes into the search and its queries
// rather than into the target. Only the point differs between instances; they all report id 1 and
// kind 0.
class WallTarget final : public InteractTarget {
 public:
  int64_t GetTargetId() const override { return 1; }
  bool IsInReach(engine::Vector3 position, engine::Vector3, engine::Vector3) const override {
    // Compares squared lengths, so the reach is 10 m. Seen from the origin, the farthest target at
    // (-5, 0, 3) gives 34 and passes, which lets the search go on to its walk test.
    return (point - position).sqrMagnitude() < 100;
  }
  engine::Quaternion GetOperateRotation(const engine::Quaternion&) const override {
    return engine::Quaternion::identity();
  }
  engine::Vector3 GetOperatePosition(const engine::Quaternion&) const override { return point; }
  int32_t GetTargetKind() const override { return 0; }
  engine::Vector3 point;
};

// Holds both searches' controllers over one shared set of points, so each benchmark and its
// baseline work on the same geometry.
struct Scene : testing::LocalAgentBenchWorld {
  Scene() : LocalAgentBenchWorld(kSettings) {
    Equipment& item = *character->GetLoadoutEquipment2();
    board = std::make_unique<BarricadeItem>(item.GetItemConfigId(), character.get());
    // The agent takes ownership of the controller and the scene keeps a plain pointer. The cast
    // relies on AdoptController handing back the object it was given.
    boardController = static_cast<BarricadeController*>(
        agent->AdoptController(std::make_unique<BarricadeController>(*agent, *board)));
    wall = std::make_unique<WallReinforcementItem>(item.GetItemConfigId(), character.get());
    wall->SetCount(3);
    wallController = static_cast<WallReinforcementController*>(
        agent->AdoptController(std::make_unique<WallReinforcementController>(*agent, *wall)));
    auto floor = engine::GameObject::Create("Floor");
    // The box is 1 m high and centred at -0.5, so its top lies at y = 0, level with the targets.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
    auto block = engine::GameObject::Create("Block");
    // Layer 1 is bit value 2, the mask that the settings give to both BodyCastLayers and
    // CharacterLayers.
    block->SetLayer(1);
    // Spans x from -30 to 30, y from -1 to 3 and z from 0.9 to 1.1. A straight way from the origin
    // to any target at z = 3 crosses it.
    block->transform()->SetPosition({0, 1, 1});
    block->AddComponent<engine::BoxCollider>()->SetSize({60, 4, 0.2f});
    // Targets in a row beyond the wall.
    walls.resize(kTargets);
    for (int i = 0; i < kTargets; ++i) {
      const engine::Vector3 p{static_cast<float>(i - kTargets / 2) * 0.5f, 0, 3};
      auto o = engine::GameObject::Create("Opening");
      // The position goes into the component's point; the object's own transform is not moved.
      o->AddComponent<testing::Opening>()->point = p;
      boardController->OnTargetEnter(o.get());
      // Same point as the opening above, which lets the board baseline loop over walls and still
      // cast toward the openings' positions.
      walls[static_cast<size_t>(i)].point = p;
      wallController->AddTarget(&walls[static_cast<size_t>(i)]);
    }
    // Brings the physics world up to date with the positions set above before the first query
    // runs.
    engine::Physics::SyncTransforms();
  }
  std::unique_ptr<BarricadeItem> board;
  std::unique_ptr<WallReinforcementItem> wall;
  BarricadeController* boardController = nullptr;
  WallReinforcementController* wallController = nullptr;
  std::vector<WallTarget> walls;
};

Scene& World() {
  // Built on the first call and shared by the four benchmarks. It is never deleted, so no engine
  // objects are torn down during static destruction at exit.
  static Scene& scene = *new Scene();
  return scene;
}

void BoardSearch(benchmark::State& state) {
  Scene& scene = World();
  // One search ahead of the count, so that lists which grow on first use do not show up as
  // allocations per frame.
  scene.boardController->FindTarget();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(scene.boardController->FindTarget());
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
}

void BoardSearch_Baseline(benchmark::State& state) {
  Scene& scene = World();
  const engine::Vector3 position = scene.character->GetPosition();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    int blocked = 0;
    // Each cast's result adds to the sum, so no cast is skipped and every frame makes 20 of them.
    for (const WallTarget& t : scene.walls) blocked += world::BodyQuery::CapsuleCastBody(position, t.point, 2.0f, 0.5f);
    benchmark::DoNotOptimize(blocked);
  }
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
}

void WallSearch(benchmark::State& state) {
  Scene& scene = World();
  InteractTarget* found = nullptr;
  // Warms up the search as in BoardSearch, outside both the timing and the allocation count.
  scene.wallController->FindInteractTarget(found);
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(scene.wallController->FindInteractTarget(found));
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
}

void WallSearch_Baseline(benchmark::State& state) {
  Scene& scene = World();
  const Character& c = *scene.character;
  const engine::Vector3 position = c.GetPosition(), eye = c.GetViewEyePosition(), aim = c.GetAimDirection();
  // Read once ahead of the loop, like the character's pose, so that the frames contain only the
  // reach and walk tests.
  const float height = settings::BattleSettings::GetInstance().OperateTargets.PathTestHeight;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    int free = 0;
    // The && runs the walk test only for a target within reach, so the baseline makes 20 walk
    // tests only while the whole row stays within 10 m of the character.
    for (const WallTarget& t : scene.walls)
      free += t.IsInReach(position, eye, aim) && world::PhysicsQuery::CanMoveTo(position, t.point, height, 1.0f);
    benchmark::DoNotOptimize(free);
  }
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
}

// A fixed iteration count replaces the library's own search for a run length, so a benchmark and
// its baseline average over the same number of frames.
BENCHMARK(BoardSearch)->Iterations(10000);
BENCHMARK(BoardSearch_Baseline)->Iterations(10000);
BENCHMARK(WallSearch)->Iterations(10000);
BENCHMARK(WallSearch_Baseline)->Iterations(10000);

}  // namespace
}  // namespace kestrel::character
