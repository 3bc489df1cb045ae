// One aim-assist search over 10 aimable targets of 8 points each (a figure's
// bones), all in view and in the cone, one of them behind a wall, beside the
// bare viewport projection of the same 80 points.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CharacterBenchWorld.h"
#include "character/FakeAimable.h"
#include "character/queries/AimAssist.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"

namespace kestrel::character {
namespace {

using engine::Ref;
using engine::Transform;
using engine::Vector3;

using Target = testing::FakeAimable;

// The occlusion ray meets every layer.
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields":)"
                                  R"( {"LayerMasks": {"Masks": [0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0,)"
                                  R"( 0, 0, 0, 0, 0]}}})";

struct World : testing::CharacterBenchWorld {
  Ref<engine::Camera> camera;
  std::vector<std::unique_ptr<Target>> targets;
  World() : CharacterBenchWorld(kSettings, 0) {
    camera = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
    camera->SetFarClipPlane(200);
    for (int t = 0; t < 10; ++t) {
      auto target = std::make_unique<Target>();
      target->type = t;
      for (int b = 0; b < 8; ++b) {
        auto go = engine::GameObject::Create("bone" + std::to_string(b));
        go->transform()->SetPosition({static_cast<float>(t) * 0.4f - 2, static_cast<float>(b) * 0.2f - 0.8f, 20});
        target->points.push_back(go->transform());
      }
      target->own = target->points;
      target->List();
      targets.push_back(std::move(target));
    }
    auto wall = engine::GameObject::Create("wall");
    wall->transform()->SetPosition({-1, 0, 10});
    wall->AddComponent<engine::BoxCollider>()->SetSize({0.3f, 3, 0.2f});
  }
};

void AimAssistSearch_Baseline(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    float best = 1e30f;
    for (auto& t : w.targets)
      for (auto& p : t->points) {
        const Vector3 v = w.camera->WorldToViewportPoint(p->position());
        best = std::min(best, (v.x - 0.5f) * (v.x - 0.5f) + (v.y - 0.5f) * (v.y - 0.5f));
      }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(AimAssistSearch_Baseline);

void AimAssistSearch(benchmark::State& state) {
  World w;
  const AimAssist::Params* params = nullptr;
  Ref<Transform> found;
  for (auto _ : state) {
    found = AimAssist::FindTarget(w.camera, 1, params, {});
    benchmark::DoNotOptimize(found.get());
  }
  state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(AimAssistSearch);

}  // namespace
}  // namespace kestrel::character
