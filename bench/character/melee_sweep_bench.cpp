// One melee strike (a 90 degree swing of 2 m: 32 fan rays and the ray ahead)
// among 2,000 box colliders, the ones within reach body parts of the
// attacker's own team (none counts, so every ray runs), beside the same 33
// ray casts made by hand. Both report nanoseconds and heap allocations per
// strike.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "battle/ObjectOwner.h"
#include "character/items/MeleeSweep.h"
#include "config/tables/WeaponPartRules.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "support/CountingAllocator.h"

namespace kestrel::character {
namespace {

constexpr int kColliders = 2000;
// Mask 3: layer 0; mask 6: layer 0 and the hit-target layer 8.
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "LayerMasks": {"Masks": [0, 0, 1, 0, 0, 257, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}}})";
constexpr engine::Vector3 kOrigin{0, 1, 0};
constexpr float kReach = 2;

struct Scene : testing::CharacterBenchWorld {
  Scene() : CharacterBenchWorld(kSettings, 2) {
    attacker = Character::Create(*spawns[0], false);
    row.SetSweepAngle(90);
    // A 40 x 50 field of posts 1 m apart around the attacker; those within reach are body parts.
    for (int i = 0; i < kColliders; ++i) {
      const float x = static_cast<float>(i % 40) - 19.5f;
      const float z = static_cast<float>(i / 40) - 24.5f;
      engine::Ref<engine::GameObject> post = engine::GameObject::Create("post");
      const bool near = std::sqrt(x * x + z * z) < kReach + 0.5f;
      post->SetLayer(near ? 8 : 0);
      if (near) {
        post->SetTag("HitBody");
        post->AddComponent<battle::ObjectOwner>()->SetObject(attacker.get());
      }
      post->transform()->SetPosition({x, 1, z});
      post->AddComponent<engine::BoxCollider>()->SetSize({0.2f, 2, 0.2f});
      posts.push_back(post);
    }
    engine::Physics::SyncTransforms();
  }
  ~Scene() {
    for (auto& post : posts) engine::Object::DestroyImmediate(post.get());
    if (attacker) attacker->Destroy();
  }
  std::unique_ptr<Character> attacker;
  config::ConfigRow91 row;
  std::vector<engine::Ref<engine::GameObject>> posts;
};

Scene& World() {
  static Scene& scene = *new Scene();
  return scene;
}

void MeleeStrike(benchmark::State& state) {
  Scene& scene = World();
  const net::NetShotHit* record = nullptr;
  MeleeSweep::Impact impact;
  int results = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    results += MeleeSweep::Sweep(record, *scene.attacker, scene.row, impact, kOrigin,
                                 engine::Quaternion::identity(), kReach);
  }
  benchmark::DoNotOptimize(results);
  state.counters["allocs_per_strike"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(MeleeStrike);

void MeleeStrike_Baseline(benchmark::State& state) {
  World();
  const config::SweepLayout fan = config::SweepOf([] {
    config::ConfigRow91 r;
    r.SetSweepAngle(90);
    return r;
  }(), kReach);
  std::vector<engine::Vector3> directions;
  for (int32_t i = 0; i <= fan.Half; ++i) {
    for (int side : {-1, 1}) {
      directions.push_back(MeleeSweep::FanDirection(engine::Quaternion::identity(), fan.AngleOf(i, side)));
    }
  }
  int hits = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    float reach[2] = {kReach, kReach};
    for (size_t k = 0; k < directions.size(); ++k) {
      engine::RaycastHit hit;
      if (engine::Physics::Raycast(kOrigin, directions[k], hit, reach[k % 2], 257)) {
        reach[k % 2] = hit.distance;
        ++hits;
      }
    }
    engine::RaycastHit hit;
    hits += engine::Physics::Raycast(kOrigin, engine::Vector3::forward(), hit, kReach, 1) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["allocs_per_strike"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(MeleeStrike_Baseline);

}  // namespace
}  // namespace kestrel::character
