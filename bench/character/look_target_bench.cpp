// The local agent's look work of one frame with 0, 10 and 50 aimable
// candidates of 8 points each in view: the interaction classification along
// the battle camera (with its look correction), a fresh look-target search
// and the correction toward what it found; beside it the classification ray
// alone. Nanoseconds per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CharacterBenchWorld.h"
#include "battle/BattleManager.h"
#include "character/FakeAimable.h"
#include "character/input/AimTargetQuery.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"

namespace kestrel::character {
namespace {

using engine::Ref;
using engine::Vector3;

// Sets up a camera, rows of fake aim targets and a wall, then times the agent's look calls per
// frame against a single classification ray. The world is built before each timing loop, so its
// setup is not measured. The search leaves its result in the agent, so it has to run before the
// correction is computed.
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";

struct World : testing::LocalAgentBenchWorld {
  Ref<engine::GameObject> cameraObject;
  Ref<engine::Camera> camera;
  std::vector<std::unique_ptr<testing::FakeAimable>> targets;
  explicit World(int candidates) : LocalAgentBenchWorld(kSettings) {
    cameraObject = engine::GameObject::Create("BattleCamera");
    cameraObject->transform()->SetPosition(character->GetLeanedViewPoint());
    camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetFarClipPlane(200);
    battle::BattleManager::GetInstance()->SetCameraTransform(cameraObject->transform());
    for (int t = 0; t < candidates; ++t) {
      auto target = std::make_unique<testing::FakeAimable>();
      // Types cycle through 1, 2 and 3, so 10 candidates give four of type 1 and three each of
      // types 2 and 3.
      target->type = t % 3 + 1;
      for (int b = 0; b < 8; ++b) {
        auto go = engine::GameObject::Create("bone" + std::to_string(b));
        // Ten candidates share a row, and each further row stands 1 m deeper. Candidate 23 gets x
        // = 3 * 0.4 - 2 = -0.8 and z = 22; its bones climb from y 0.8 to 2.2.
        go->transform()->SetPosition({static_cast<float>(t % 10) * 0.4f - 2, static_cast<float>(b) * 0.2f + 0.8f,
                                      20.0f + static_cast<float>(t / 10)});
        target->points.push_back(go->transform());
      }
      // Copied after the bone loop, so both lists hold the same 8 transforms.
      target->own = target->points;
      target->List();
      targets.push_back(std::move(target));
    }
    // What the classification ray meets straight ahead.
    auto wall = engine::GameObject::Create("wall");
    // At 30 m the wall stands behind the deepest row (z = 24 for candidate 49) and within the
    // baseline ray's length of 100.
    wall->transform()->SetPosition(character->GetLeanedViewPoint() + Vector3{0, 0, 30});
    wall->AddComponent<engine::BoxCollider>()->SetSize({4, 4, 0.2f});
  }
};

void LookFrame(benchmark::State& state) {
  World w(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    w.agent->UpdateInteractionTarget();
    w.agent->AcquireLookTarget();
    LocalCharacterAgent::LookCorrection correction = w.agent->ComputeLookCorrection(w.camera);
    benchmark::DoNotOptimize(correction);
  }
  // Read once after the loop. A 0 in a run with candidates means the timings cover a search that
  // found nothing.
  state.counters["found"] = w.agent->GetLookTarget() ? 1 : 0;
}
BENCHMARK(LookFrame)->Arg(0)->Arg(10)->Arg(50);

void LookFrame_Baseline(benchmark::State& state) {
  World w(0);
  const Vector3 origin = w.cameraObject->transform()->position();
  const Vector3 direction = w.cameraObject->transform()->forward();
  int kind = 0;
  for (auto _ : state) {
    Character* target = nullptr;
    Vector3 point;
    int relation = AimTargetQuery::Classify(w.character->GetTeamId(), kind, target, point, w.character.get(), origin,
                                            direction, 100);
    benchmark::DoNotOptimize(relation);
  }
}
BENCHMARK(LookFrame_Baseline);

}  // namespace
}  // namespace kestrel::character
