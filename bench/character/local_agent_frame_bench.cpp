// The local agent's whole frame (the update and the late step) on a real
// character controller, walking a circle among 1, 10 and 30 other characters
// spread around it (the separation push looks at each of them every frame).
// Beside it, the controller's own Move with the same steps in the same scene.
// Both report nanoseconds and heap allocations per frame (over the run and
// over its second half).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/core/CharacterAgent.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/GameObject.h"
#include "engine/Clock.h"
#include "engine/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace kestrel::character {
namespace {

constexpr int kFrames = 6000;
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";
using FrameWindow = testing::FrameWindow<kFrames>;

/// The local agent on a controller over a floor, and `others` characters on a ring of 3 m.
struct Crowd : testing::LocalAgentBenchWorld {
  explicit Crowd(int others, std::shared_ptr<engine::ManualClock> manual = std::make_shared<engine::ManualClock>())
      : LocalAgentBenchWorld(kSettings, manual), clock(std::move(manual)) {
    floor = engine::GameObject::Create("floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->transform()->SetLocalScale({100, 1, 100});
    floor->AddComponent<engine::BoxCollider>();
    controller = agent->gameObject()->AddComponent<engine::CharacterController>();
    controller->SetRadius(0.3f);
    for (int i = 0; i < others; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(others);
      spawns.push_back(SpawnAt(static_cast<uint8_t>(i + 2), 3 * std::cos(a), 0, 3 * std::sin(a)));
      characters.push_back(Character::Create(*spawns.back(), false));
      auto* other = dynamic_cast<CharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
          battle::CharacterHooks::AgentKind::kRemote, characters.back().get(), {}, "Other"));
      other->Initialise();
      others_.push_back(other);
      battle::ActiveBattle::GetContext()->GetPlayers()[static_cast<uint8_t>(i + 2)] = other;
    }
    engine::Physics::SyncTransforms();
  }
  ~Crowd() {
    for (CharacterAgent* a : others_) a->Release();
    for (auto& c : characters) c->Destroy();
    engine::Object::DestroyImmediate(floor.get());
  }
  void Step() {
    clock->AdvanceSeconds(0.02);
    player.Tick();
  }
  void Tick() {
    Step();
    agent->TickAgent();
    battle::InputState::GetInstance().ResetFrame();
  }
  std::shared_ptr<engine::ManualClock> clock;
  engine::Ref<engine::GameObject> floor;
  engine::Ref<engine::CharacterController> controller;
  std::vector<std::unique_ptr<Character>> characters;
  std::vector<CharacterAgent*> others_;
};

/// A circle of 2 s: the stick turns a little every frame.
engine::Vector2 Stick(int frame) {
  const float a = 6.2831853f * static_cast<float>(frame % 100) / 100.0f;
  return {std::sin(a), std::cos(a)};
}

void LocalAgentFrames(benchmark::State& state) {
  Crowd world(static_cast<int>(state.range(0)));
  battle::InputState& in = battle::InputState::GetInstance();
  for (int i = 0; i < 10; ++i) world.Tick();
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    in.Move = Stick(w.frame);
    in.MoveMode = 2;
    world.Tick();
  }
  benchmark::DoNotOptimize(world.channels.sent);
  w.Report(state);
}
BENCHMARK(LocalAgentFrames)->Arg(1)->Arg(10)->Arg(30)->Iterations(kFrames);

/// The baseline: the controller's Move with the same steps and gravity, in the same scene.
void LocalAgentFrames_Baseline(benchmark::State& state) {
  Crowd world(static_cast<int>(state.range(0)));
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    world.Step();
    const engine::Vector2 s = Stick(w.frame);
    world.controller->Move(engine::Vector3{s.x, -0.4f, s.y} * 0.1f);
  }
  benchmark::DoNotOptimize(world.controller->velocity());
  w.Report(state);
}
BENCHMARK(LocalAgentFrames_Baseline)->Arg(1)->Arg(10)->Arg(30)->Iterations(kFrames);

}  // namespace
}  // namespace kestrel::character
