// Sixteen characters with their full-body views and animation graphs for
// 6,000 frames at 60 fps: each frame every character turns a little and
// updates, so its view writes its graph parameters and, on its staggered
// frames, runs the turn-rate, ground and wall probes (a ground box and a wall
// stand in the scene); then the engine runs the frame (the graphs evaluate).
// Beside it, the same frames with every view probing every frame. Both report
// nanoseconds and heap allocations per frame over the second half of the run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/util/SessionScheduler.h"
#include "character/CharacterBenchWorld.h"
#include "character/core/Character.h"
#include "engine/Clock.h"
#include "engine/physics/Collider.h"
#include "support/CountingAllocator.h"
#include "world/GameMain.h"

namespace kestrel::presentation {
namespace {

constexpr int kViews = 16;
constexpr int kFrames = 6000;
constexpr int kWarmFrames = kFrames / 2;
constexpr double kFrame = 1.0 / 60;

constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "PhysicsQuerySettings": {"GroundLayers": 1}}})";

struct Battle : character::testing::CharacterBenchWorld {
  explicit Battle(std::shared_ptr<engine::ManualClock> c)
      : CharacterBenchWorld(kSettings, kViews, 0, c), clock(std::move(c)) {
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    ground = engine::GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
    wall = engine::GameObject::Create("Wall");
    wall->transform()->SetPosition({8, 1, 0.6f});
    wall->AddComponent<engine::BoxCollider>()->SetSize({20, 2, 0.2f});
    for (auto& spawn : spawns) characters.push_back(character::Character::Create(*spawn, true));
  }
  ~Battle() {
    for (auto& c : characters) c->Destroy();
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    battle::SessionScheduler::Reset();
    world::GameMain::GetInstance().SetPresentationInterval(3);
  }
  std::shared_ptr<engine::ManualClock> clock;
  engine::Ref<engine::GameObject> ground, wall;
  std::vector<std::unique_ptr<character::Character>> characters;
};

void RunFrames(benchmark::State& state, int interval) {
  Battle battle(std::make_shared<engine::ManualClock>());
  world::GameMain::GetInstance().SetPresentationInterval(interval);
  int frame = 0;
  long warmStart = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    ++frame;
    if (frame == kWarmFrames + 1) warmStart = kestrel::testing::AllocationCount();
    for (size_t i = 0; i < battle.characters.size(); ++i) {
      character::Character& c = *battle.characters[i];
      const float yaw = static_cast<float>((frame * 2 + static_cast<int>(i) * 20) % 360);
      c.SetRotationKeepViewPoint(engine::Quaternion::Euler(0, yaw, 0));
      c.Update();
    }
    battle.clock->AdvanceSeconds(kFrame);
    battle.player.Tick();
  }
  if (state.iterations() == kFrames)
    state.counters["allocs_per_frame_warm"] = benchmark::Counter(
        static_cast<double>(kestrel::testing::AllocationCount() - warmStart) / (kFrames - kWarmFrames));
}

void BodyViews(benchmark::State& state) { RunFrames(state, 3); }
BENCHMARK(BodyViews)->Iterations(kFrames);

// Baseline: every view probes on every frame.
void BodyViews_Baseline(benchmark::State& state) { RunFrames(state, 1); }
BENCHMARK(BodyViews_Baseline)->Iterations(kFrames);

}  // namespace
}  // namespace kestrel::presentation
