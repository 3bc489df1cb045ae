// The sight-zone test over 20 zones (a sphere and a flat box each, as a zone
// config makes them) along a segment that passes beside all of them, so every
// zone is tested: the zone set's AnyZoneHit beside the same 40 colliders' raw
// ray tests. Nanoseconds per segment.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/volumes/ColliderVolumes.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "engine/Clock.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"

namespace kestrel::battle {
namespace {

using engine::Ref;
using engine::Vector3;

constexpr int kZones = 20;

struct World {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  TriggerZoneSet zones;
  std::vector<Ref<engine::Collider>> colliders;
  // Beside every zone, never through one.
  Vector3 from{-1, 20, 0}, to{200, 20, 0};
  World() {
    for (int i = 0; i < kZones; ++i) {
      const Vector3 centre{static_cast<float>(i) * 10, 0, 0};
      auto volume = std::make_unique<CompositeVolume>();
      auto sphere = ColliderPool::Get<engine::SphereCollider>();
      sphere->transform()->SetPosition(centre);
      sphere->SetRadius(3);
      auto box = ColliderPool::Get<engine::BoxCollider>();
      box->transform()->SetPosition(centre + Vector3{0, 1.5f, 0});
      box->SetSize({6, 3, 6});
      colliders.push_back(sphere);
      colliders.push_back(box);
      volume->AddPart(sphere);
      volume->AddPart(box);
      zones.Add(std::make_unique<TriggerZoneEntry>(ecs::PackedId{static_cast<uint64_t>(i + 1)}, std::move(volume)));
    }
  }
  ~World() { zones.Clear(); }
};

void AnyZoneHit(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    bool hit = w.zones.AnyZoneHit(w.from, w.to);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(AnyZoneHit);

void AnyZoneHit_Baseline(benchmark::State& state) {
  World w;
  const Vector3 d = w.to - w.from;
  const engine::Ray ray(w.from, d);
  const float length = d.magnitude();
  for (auto _ : state) {
    bool any = false;
    for (const auto& c : w.colliders) any |= CompositeVolume::TestPart(*c, ray, length);
    benchmark::DoNotOptimize(any);
  }
}
BENCHMARK(AnyZoneHit_Baseline);

}  // namespace
}  // namespace kestrel::battle
