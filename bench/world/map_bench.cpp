// One battle frame on the sample map (data/scenes/Maps/depot) with eight
// characters moving: each character controller walks its loop around the
// warehouse, with the path box, ground probe and a sight line to the next
// character that the movement states ask for, then one physics step; beside
// the bare physics step of the same scene with the same eight controllers
// standing still.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/RenderComponents.h"
#include "engine/Resources.h"
#include "engine/SerializedAsset.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "render/culling/RayCulledRenderer.h"
#include "settings/BattleSettings.h"
#include "world/GameLayers.h"
#include "world/level/LevelCensus.h"
#include "world/level/LevelComponents.h"
#include "world/queries/PhysicsQuery.h"
#include "world/walls/WallSegment.h"

using namespace kestrel;
using namespace kestrel::engine;

namespace {

constexpr int kCharacters = 8;
constexpr float kFrame = 1.0f / 30;
constexpr float kSpeed = 3.0f;

struct MapWorld {
  MapWorld() : player(std::make_unique<Player>(std::make_shared<ManualClock>())) {
    Resources::SetRoot(std::string(KESTREL_DATA_DIR) + "/Resources");
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    render::RegisterCullingComponents();
    world::RegisterWallComponents();
    world::RegisterLevelComponents();
    Physics::SetAutoSimulation(false);
    world::GameLayers::ApplyCollisionMatrix();
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    auto scene = SerializedAsset::ReadFile(std::string(KESTREL_DATA_DIR) + "/scenes/Maps/depot/depot.scene");
    if (scene) roots = scene->Instantiate();
    // Eight bodies on a ring around the warehouse, each walking it in turn.
    for (int i = 0; i < kCharacters; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kCharacters;
      Ref<GameObject> body = GameObject::Create("Character" + std::to_string(i));
      body->transform()->SetPosition({std::sin(a) * 14, 0.1f, std::cos(a) * 12});
      Ref<CharacterController> c = body->AddComponent<CharacterController>();
      c->SetHeight(1.8f);
      c->SetRadius(0.4f);
      c->SetCenter({0, 0.9f, 0});
      controllers.push_back(c);
    }
    player->Tick();
    Physics::SyncTransforms();
    census = world::LevelCensus::Of(roots.empty() ? Scene() : roots.front()->scene());
  }
  ~MapWorld() {
    for (auto& root : roots)
      if (root) Object::Destroy(root);
    for (auto& c : controllers)
      if (c) Object::Destroy(c->gameObject());
    player->Tick();
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    player.reset();
    Resources::UnloadAll();
  }

  /// The characters' share of a frame: walk a step along the ring, the queries the states make.
  int MoveCharacters(float t) {
    int answers = 0;
    for (int i = 0; i < kCharacters; ++i) {
      CharacterController& c = *controllers[static_cast<size_t>(i)];
      const Vector3 p = c.transform()->position();
      const float a = std::atan2(p.x, p.z) + 0.02f;
      const Vector3 target{std::sin(a) * 14, p.y, std::cos(a) * 12};
      Vector3 step = target - p;
      step.y = 0;
      const float len = step.magnitude();
      if (len > 0) step = step * (kSpeed * kFrame / len);
      answers += world::PhysicsQuery::IsPathFree(p, p + step * 4, 0.9f, 1.0f);
      answers += world::PhysicsQuery::HasGroundAlong(p, p + step * 4, 1.8f, 0.8f, 0.3f, 1.0f);
      const Vector3 other = controllers[static_cast<size_t>((i + 1) % kCharacters)]->transform()->position();
      answers += world::PhysicsQuery::HasLineOfSight(p + Vector3(0, 1.6f, 0), other + Vector3(0, 1.6f, 0));
      c.Move(step + Vector3(0, -9.81f * kFrame * kFrame, 0));
    }
    (void)t;
    return answers;
  }

  std::unique_ptr<Player> player;
  std::vector<Ref<GameObject>> roots;
  std::vector<Ref<CharacterController>> controllers;
  world::LevelCensus census;
};

void MapFrame(benchmark::State& state) {
  MapWorld w;
  float t = 0;
  int answers = 0;
  for (auto _ : state) {
    answers += w.MoveCharacters(t);
    Physics::Simulate(kFrame);
    t += kFrame;
  }
  benchmark::DoNotOptimize(answers);
  state.counters["colliders"] = w.census.colliders;
}
BENCHMARK(MapFrame);

void MapFrame_Baseline(benchmark::State& state) {
  MapWorld w;
  for (auto _ : state) Physics::Simulate(kFrame);
  state.counters["colliders"] = w.census.colliders;
}
BENCHMARK(MapFrame_Baseline);

}  // namespace
