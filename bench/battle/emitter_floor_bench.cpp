// 100 tracked emitters related to the battle camera each update (steady state: nothing changes, so
// nothing is reported), beside the bare work of one update: the two floor lookups and the line
// cast per emitter. The emitters stand two metres above the camera behind a wall, so every one casts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/audio/EmitterFloorTracker.h"
#include "config/tables/MapRules.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/ThresholdList.h"

namespace kestrel::battle {
namespace {

using engine::Vector3;

// Builds a small physics scene and times the floor tracker's update against the same position
// reads, line casts and band lookups written out by hand. The scene writes its own settings file
// into a temporary resource root, starts the battle manager and gives it the camera. Tracker,
// manager and resource root are global, so the scene's destructor puts them back for the next
// benchmark.
constexpr int kEmitters = 100;

struct Scene {
  // The old root is saved in the initialiser list, before the body replaces it.
  Scene() : previousRoot(engine::Resources::Root()) {
    std::filesystem::create_directories(dir / "settings");
    engine::Resources::SetRoot(dir);
    std::ofstream(dir / "settings/BattleSettings.asset")
        << R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
                  "PhysicsQuerySettings": {"SightBlockingLayers": 1}}})";
    BattleManager::Begin();
    camera = engine::GameObject::Create("camera");
    BattleManager::GetInstance()->SetCameraTransform(camera->transform());
    auto wall = engine::GameObject::Create("wall");
    // The wall spans z 4.5 to 5.5 and reaches 50 to each side. The camera keeps its initial
    // position, and the emitters stand at z 10 to 19, so the lines between them pass through the
    // wall. Emitter 37 is at x 2, y 2, z 13.
    wall->transform()->SetPosition({0, 0, 5});
    wall->AddComponent<engine::BoxCollider>()->SetSize({100, 100, 1});
    for (int i = 0; i < kEmitters; ++i) {
      emitters.push_back(engine::GameObject::Create("emitter" + std::to_string(i)));
      emitters.back()->transform()->SetPosition({static_cast<float>(i % 10) - 5, 2, 10 + static_cast<float>(i / 10)});
    }
    // The wall was moved through its transform and no simulation step runs here, so the colliders
    // have to be synced before the first cast.
    engine::Physics::SyncTransforms();
  }
  ~Scene() {
    // The tracker outlives the scene, so its emitters are cleared before the objects go away.
    EmitterFloorTracker::GetInstance().Clear();
    BattleManager::End();
    engine::Resources::UnloadAll();
    // The old root is restored before the directory it was pointing away from is deleted.
    engine::Resources::SetRoot(previousRoot);
    std::filesystem::remove_all(dir);
  }
  engine::Player player;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrel_emitter_floor_bench";
  std::filesystem::path previousRoot;
  engine::Ref<engine::GameObject> camera;
  std::vector<engine::Ref<engine::GameObject>> emitters;
};

void EmitterFloor_Baseline(benchmark::State& state) {
  Scene scene;
  // The same layer mask as SightBlockingLayers in the settings file; the two have to match for the
  // casts to be comparable.
  const int32_t mask = 1;
  int sum = 0;
  for (auto _ : state) {
    const Vector3 l = scene.camera->transform()->position();
    for (const auto& emitter : scene.emitters) {
      const Vector3 e = emitter->transform()->position();
      const float height = e.y + config::FloorMap::kEmitterLift;
      // A height difference under the threshold counts as the same level and skips the cast.
      if (std::fabs(height - l.y) < settings::ThresholdList::GetScalar()) continue;
      if (engine::Physics::Linecast(l, e, mask, engine::QueryTriggerInteraction::Ignore))
        sum += settings::ThresholdList::BandOf(height) - settings::ThresholdList::BandOf(l.y);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(EmitterFloor_Baseline);

void EmitterFloor_Update(benchmark::State& state) {
  Scene scene;
  auto& tracker = EmitterFloorTracker::GetInstance();
  for (const auto& emitter : scene.emitters) tracker.Register({emitter, false});
  // Runs outside the timed loop, so the loop measures updates in which nothing changes.
  tracker.Update();  // the first reports
  for (auto _ : state) tracker.Update();
  state.counters["emitters"] = tracker.Count();
}
BENCHMARK(EmitterFloor_Update);

}  // namespace
}  // namespace kestrel::battle
