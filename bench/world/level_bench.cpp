// The level's placing and vault checks beside the raw engine queries they
// make, against one fixture wall on a floor: the explosive check (two aim
// rays, the 128-hit ground sphere cast and its sort, four corner rays, the
// clearance box) and the board's vault path with its clearance (a line, the
// swept box, the landing capsule).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/MathUtil.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Player.h"
#include "engine/Renderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "world/level/BarricadeSlot.h"
#include "world/level/ExplosiveInstallCheck.h"
#include "world/level/SegmentBoxCheck.h"

using namespace kestrel;
using namespace kestrel::engine;

namespace {

// One world serves both halves of the benchmarks: the explosive wall stands around x = 0 and the
// vault opening at x = 10, on the same floor. The player is created in the initialiser, ahead of
// the first game object.
struct Scene {
  Scene() : player(std::make_unique<Player>(std::make_shared<ManualClock>())) {
    Ref<GameObject> floor = GameObject::Create("floor");
    // With a thickness of 1, this centre puts the floor's top at y = 0.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    Ref<GameObject> wall = GameObject::Create("wall");
    // The wall is 0.2 thick, so its near face is at z = 1.9. The aim ray starts at z = 0 and meets
    // it after 1.9, inside the WallReach of 3.
    wall->transform()->SetPosition({0, 1, 2});
    wall->AddComponent<BoxCollider>()->SetSize({4, 4, 0.2f});
    input.aimRay = Ray({0, 0.8f, 0}, {0, 0, 1});
    input.RayLayers = 1;
    input.BoxLayers = 2;
    input.BlockerLayers = 1;
    input.AllowedSurfaceKinds = 1;
    input.WallReach = 3;
    input.HalfExtents = {0.2f, 0.2f, 0.05f};
    input.ProbeRadius = 0.1f;
    input.MinGroundHeight = -1;
    input.HeightWindow = 3;
    input.CornerRayExtra = 0.1f;

    // The order matters: the session is built from the context, and the manager is given the
    // session.
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    Ref<GameObject> board = GameObject::Create("board");
    board->SetActive(false);
    Ref<Mesh> mesh = Mesh::Create("board mesh");
    // Centre and size, so the board reaches from y = 0 to y = 2 and is 1 wide.
    mesh->SetBounds(Bounds({0, 1, 0}, {1, 2, 0.05f}));
    board->AddComponent<MeshFilter>()->sharedMesh = mesh;
    Ref<GameObject> pivot = GameObject::Create("pivot");
    pivot->SetActive(false);
    data = std::make_unique<world::BarricadeData>();
    data->BoardPrefab = board;
    data->PivotPrefab = pivot;
    Ref<GameObject> opening = GameObject::Create("opening");
    opening->transform()->SetPosition({10, 0, 0});
    slot = opening->AddComponent<world::BarricadeSlot>();
    slot->SetId(7);
    // The Ref is made from a pointer that the scene's unique_ptr owns, so data must live as long
    // as the slot uses it.
    slot->data = Ref<world::BarricadeData>(data.get());
    slot->initialState = 1;
    player->Tick();
    slot->SetProgress(0);  // worn down to the threshold: the opening can be vaulted
    // Comes last so that the queries see the colliders where the transforms above put them.
    Physics::SyncTransforms();
  }
  std::unique_ptr<Player> player;
  world::ExplosiveInstallInput input;
  std::unique_ptr<world::BarricadeData> data;
  Ref<world::BarricadeSlot> slot;
};

// Built on the first call and shared by the benchmarks below, which ask for it before their timed
// loops. It is never deleted, so no engine teardown runs at program exit.
Scene& TheScene() {
  static Scene* scene = new Scene();
  return *scene;
}

void Explosive_Baseline(benchmark::State& state) {
  Scene& s = TheScene();
  std::array<RaycastHit, 128> hits;
  for (auto _ : state) {
    RaycastHit hit;
    benchmark::DoNotOptimize(Physics::Raycast(s.input.aimRay, hit, 3, 1, QueryTriggerInteraction::Collide));
    benchmark::DoNotOptimize(Physics::Raycast(s.input.aimRay, hit, 3, 1));
    // The start z of 1.85 is the wall face at 1.9 less the charge's half depth of 0.05. From y =
    // 1.85 a sphere of radius 0.1 touches the floor after 1.75, within the cast length of 3.
    const int n = Physics::SphereCastNonAlloc({0, 1.85f, 1.85f}, 0.1f, Vector3::down(), hits, 3, 1);
    // Only the first n entries belong to this cast; the rest of the reused buffer must stay out of
    // the sort.
    std::sort(hits.begin(), hits.begin() + n, [](const RaycastHit& a, const RaycastHit& b) {
      return RaycastHitDistanceComparer::Instance().Compare(a, b) < 0;
    });
    // The offsets are the charge's half width and half height. The length 0.15 is its half depth
    // 0.05 plus CornerRayExtra 0.1, enough to cross the 0.05 gap to the wall.
    for (float x : {-0.2f, 0.2f}) {
      for (float y : {-0.2f, 0.2f}) {
        benchmark::DoNotOptimize(Physics::Raycast({x, y, 1.85f}, {0, 0, 1}, 0.15f, 1, QueryTriggerInteraction::Ignore));
      }
    }
    benchmark::DoNotOptimize(Physics::CheckBox({0, 0, 1.85f}, {0.2f, 0.2f, 0.05f}, Quaternion::identity(), 2));
  }
}
BENCHMARK(Explosive_Baseline);

void Explosive_Check(benchmark::State& state) {
  Scene& s = TheScene();
  world::ExplosiveInstallResult result;
  for (auto _ : state) benchmark::DoNotOptimize(world::ExplosiveInstallCheck::Check(s.input, result));
  // A refused placement may stop early and look cheap, so the run is reported as an error if the
  // last check failed.
  if (!result.ok) state.SkipWithError("the fixture wall took no charge");
}
BENCHMARK(Explosive_Check);

void Vault_Baseline(benchmark::State& state) {
  Scene& s = TheScene();
  (void)s;
  // Both ends are at y = 1 and 3.1 apart along z, which gives the swept box its half length of
  // 1.55.
  const Vector3 from(10, 1, -2), to(10, 1, 1.1f);
  const Quaternion r = Quaternion::LookRotation(to - from);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Physics::Linecast(from, to, 0, QueryTriggerInteraction::Ignore));
    // The lift of 0.51 puts the box's centre at y = 1.51, so with a half height of 0.5 it spans
    // 1.01 to 2.01, just above the line.
    benchmark::DoNotOptimize(
        Physics::CheckBox((from + to) * 0.5f + Vector3(0, 0.51f, 0), {0.22f, 0.5f, 1.55f}, r, 0,
                          QueryTriggerInteraction::Ignore));
    // End centres at 0.4 and 1.05 with radius 0.4 make a capsule from y = 0 to 1.45, standing at
    // the landing spot.
    benchmark::DoNotOptimize(Physics::CheckCapsule({10, 0.4f, 1.1f}, {10, 1.05f, 1.1f}, 0.4f, 0,
                                                   QueryTriggerInteraction::Ignore));
  }
}
BENCHMARK(Vault_Baseline);

void Vault_ComputeVaultPath(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) benchmark::DoNotOptimize(s.slot->ComputeVaultPath({10, 0, -2}, {0, 0, 1}));
  // Asked once more outside the timing, so an opening that yields no path is an error and not a
  // fast result.
  if (!s.slot->ComputeVaultPath({10, 0, -2}, {0, 0, 1})) state.SkipWithError("no vault path through the opening");
}
BENCHMARK(Vault_ComputeVaultPath);

// The scene is called for its side effect: the world must exist even when a filter runs this
// benchmark alone.
void Vault_IsVaultPathClear(benchmark::State& state) {
  (void)TheScene();
  world::OpeningJumpPath path;
  path.entry = {10, 1, 0.08f};
  path.exit = {10, 1, 0.12f};
  path.landing = {10, 0, 1.1f};
  for (auto _ : state) benchmark::DoNotOptimize(world::SegmentBoxCheck::IsVaultPathClear(path, {10, 0, -2}, 0));
}
BENCHMARK(Vault_IsVaultPathClear);

}  // namespace
