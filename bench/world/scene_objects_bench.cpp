// Thrown scene objects: 100 bodies in flight (their wrappers copy and sync
// the pose each frame) and 100 grounded bodies at rest (a ground probe every
// third frame), 300 frames of 1/60 s, beside the stepper's simulation of the
// same bodies alone; and 10,000 object commands submitted, executed and
// replayed beside the same state changes made directly, with the heap
// allocations of each counted.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/CountingAllocator.h"
#include "world/PhysicsStepper.h"
#include "world/RigidbodyUtil.h"
#include "world/scene_objects/PhysicsObjectBody.h"
#include "world/scene_objects/SceneObjectCommands.h"
#include "world/scene_objects/SceneObjectWrapper.h"

using namespace kestrel;
using engine::Vector3;

namespace {

constexpr int kBodies = 100;
constexpr int kFrames = 300;
constexpr int kCommands = 10000;

void ReportAllocations(benchmark::State& state, long before, double per) {
  state.counters["allocs_per_item"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) /
      (static_cast<double>(state.iterations()) * per));
}

struct Battle {
  Battle() {
    engine::Debug::SetLogEnabled(false);
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    battle::ActiveBattle::GetSession()->SetState(battle::BattleSession::kLive);
  }
  ~Battle() {
    battle::ActiveBattle::GetSession()->GetTimeline().Clear();
    world::SceneObjectStore::Clear();
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
  }
};

/// A thrown object that always reports, sending into a counter.
class Thrown final : public world::ThrowableObjectWrapper {
 public:
  using ThrowableObjectWrapper::ThrowableObjectWrapper;
  using ThrowableObjectWrapper::SetPhysicsBody;
  int sends = 0;

 protected:
  bool ShouldSyncPose() const override { return true; }
  void SendPose(Vector3, Vector3, Vector3) override { ++sends; }
};

engine::Ref<engine::Rigidbody> Body(Vector3 at, bool grounded) {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("Body");
  go->transform()->SetPosition(at);
  go->SetLayer(1);
  engine::Ref<engine::Rigidbody> rigid = go->AddComponent<engine::Rigidbody>();
  go->AddComponent<engine::SphereCollider>()->SetRadius(0.07f);
  if (grounded) go->AddComponent<world::GroundedPhysicsBody>();
  return rigid;
}

void Frames(const std::shared_ptr<engine::ManualClock>& clock, engine::Player& player,
            const std::vector<std::unique_ptr<Thrown>>& thrown) {
  for (int f = 0; f < kFrames; ++f) {
    clock->AdvanceSeconds(1.0 / 60);
    player.Tick();
    world::PhysicsStepper::GetInstance().Update();
    for (const auto& t : thrown) t->UpdateFrame();
  }
}

void RunThrownBodies(benchmark::State& state, bool wrappers) {
  auto clock = std::make_shared<engine::ManualClock>();
  engine::Player player(clock);
  Battle battle;
  world::PhysicsStepper::GetInstance().Reset();
  engine::Physics::SetAutoSimulation(false);
  engine::GameObject::Create("Floor")->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
  std::vector<std::unique_ptr<Thrown>> thrown;
  for (int i = 0; i < kBodies; ++i) {
    engine::Ref<engine::Rigidbody> flying = Body({static_cast<float>(i), 20, 0}, false);
    world::RigidbodyUtil::SetPhysical(flying, true);
    flying->SetVelocity({0, 5, 3});
    engine::Ref<engine::Rigidbody> resting = Body({static_cast<float>(i), 0.57f, 10}, wrappers);
    world::RigidbodyUtil::SetPhysical(resting, false);
    if (!wrappers) continue;
    auto t = std::make_unique<Thrown>(
        std::make_unique<world::ViewedSceneObject>(ecs::PackedId(1000 + static_cast<uint64_t>(i)), nullptr, 1), 0);
    t->SetPhysicsBody(flying->gameObject()->AddComponent<world::PhysicsObjectBody>());
    thrown.push_back(std::move(t));
  }
  Frames(clock, player, thrown);  // warm
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) Frames(clock, player, thrown);
  ReportAllocations(state, before, kFrames);
  world::PhysicsStepper::GetInstance().Reset();
}
void ThrownBodies(benchmark::State& state) { RunThrownBodies(state, true); }
void ThrownBodies_Baseline(benchmark::State& state) { RunThrownBodies(state, false); }
BENCHMARK(ThrownBodies_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(ThrownBodies)->Unit(benchmark::kMillisecond);

struct IntTarget final : world::IIntState {
  int32_t value = 0;
  int32_t GetIntState() const override { return value; }
  void SetIntState(int32_t v) override { value = v; }
};

// The same round in plain code through the interface the commands call: each
// change recorded with its time and the value it replaced, then a replay from
// 0.5 s that restores the values newest first and plays the changes again up
// to 2 s, then the records dropped. The target is reached through a pointer
// the compiler cannot see through, so the calls stay virtual and none is merged.
void Commands_Baseline(benchmark::State& state) {
  struct Change {
    world::IIntState* target;
    int32_t value, previous;
    float time;
  };
  IntTarget target;
  world::IIntState* through = &target;
  std::vector<Change> history, replay;
  history.reserve(kCommands);
  replay.reserve(kCommands);
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(through);
    for (int i = 0; i < kCommands; ++i) {
      history.push_back({through, i, through->GetIntState(), 1.0f});
      through->SetIntState(i);
      benchmark::ClobberMemory();
    }
    for (const Change& c : history)
      if (c.time >= 0.5f) replay.push_back(c);
    for (auto it = replay.rbegin(); it != replay.rend(); ++it) {
      it->target->SetIntState(it->previous);
      benchmark::ClobberMemory();
    }
    for (const Change& c : replay) {
      if (c.time > 2) break;
      c.target->SetIntState(c.value);
      benchmark::ClobberMemory();
    }
    replay.clear();
    history.clear();
    benchmark::DoNotOptimize(target.value);
  }
  ReportAllocations(state, before, kCommands);
}
BENCHMARK(Commands_Baseline)->Unit(benchmark::kMillisecond);

void Commands(benchmark::State& state) {
  Battle battle;
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  IntTarget target;
  world::SetIntStateCommand::Prewarm(kCommands);
  auto round = [&] {
    session.GetClock().SetTime(1);
    for (int i = 0; i < kCommands; ++i) {
      battle::CommandCenter::Submit(world::SetIntStateCommand::Get()->Init(&target, i));
    }
    session.SetState(battle::BattleSession::kReplaying);
    session.GetTimeline().BeginReplay([](battle::ITimelineCommand&) {}, 0.5f);
    session.GetTimeline().PlayReplayUntil(2);
    session.SetState(battle::BattleSession::kLive);
    session.GetTimeline().Clear();
  };
  round();  // warm
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) round();
  ReportAllocations(state, before, kCommands);
  benchmark::DoNotOptimize(target.value);
}
BENCHMARK(Commands)->Unit(benchmark::kMillisecond);

}  // namespace
