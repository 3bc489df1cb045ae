// The typed lookup by packed id over 1,000 battle objects (hits and type
// misses) beside a plain hash-map find and cast (for the misses, a failed cast
// with the message made only when the log is on); and 600 frames of the physics
// stepper (1/60 s each) with and without a holder beside the same Simulate
// calls made directly.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/context/PackedIdRegistry.h"
#include "battle/session/ActiveBattle.h"
#include "core/Log.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/physics/Physics.h"
#include "world/PhysicsStepper.h"

using namespace kestrel;

namespace {

constexpr int kObjects = 1000;

struct Thing : battle::IWorldObject {
  ecs::PackedId id;
  explicit Thing(uint64_t i) : id(i) {}
  ecs::PackedId GetId() const override { return id; }
};
struct Other : battle::IWorldObject {
  ecs::PackedId GetId() const override { return {}; }
};

struct Objects {
  Objects() {
    engine::Debug::SetLogEnabled(false);  // the type misses log
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    for (int i = 0; i < kObjects; ++i) {
      things.push_back(std::make_unique<Thing>(1000 + i));
      battle::ActiveBattle::GetContext()->AddWorldObject(things.back().get());
      plain.emplace(things.back()->id.value, things.back().get());
    }
  }
  std::vector<std::unique_ptr<Thing>> things;
  std::unordered_map<uint64_t, battle::IWorldObject*> plain;
};

Objects& TheObjects() {
  static auto* o = new Objects();
  return *o;
}

void Lookup_Baseline(benchmark::State& state) {
  Objects& o = TheObjects();
  uint64_t i = 0;
  for (auto _ : state) {
    auto it = o.plain.find(1000 + (i++ % kObjects));
    benchmark::DoNotOptimize(it == o.plain.end() ? nullptr : dynamic_cast<Thing*>(it->second));
  }
}
BENCHMARK(Lookup_Baseline);

void Lookup_Hit(benchmark::State& state) {
  TheObjects();
  uint64_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(battle::PackedIdRegistry::Get<Thing>(ecs::PackedId(1000 + (i++ % kObjects))));
  }
}
BENCHMARK(Lookup_Hit);

void Lookup_TypeMiss(benchmark::State& state) {
  TheObjects();
  uint64_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(battle::PackedIdRegistry::Get<Other>(ecs::PackedId(1000 + (i++ % kObjects))));
  }
}
BENCHMARK(Lookup_TypeMiss);

// The miss by hand: the find, the failed cast, and the message made only when
// the log would take it (it is off here).
void Lookup_TypeMiss_Baseline(benchmark::State& state) {
  Objects& o = TheObjects();
  uint64_t i = 0;
  for (auto _ : state) {
    auto it = o.plain.find(1000 + (i++ % kObjects));
    Other* typed = it == o.plain.end() ? nullptr : dynamic_cast<Other*>(it->second);
    if (!typed && it != o.plain.end() && engine::Debug::LogEnabled()) {
      Log::Error("the object " + it->second->GetId().ToString() + " is not the type asked for");
    }
    benchmark::DoNotOptimize(typed);
  }
}
BENCHMARK(Lookup_TypeMiss_Baseline);

constexpr int kFrames = 600;

void Stepper_Baseline(benchmark::State& state) {
  engine::Player player(std::make_shared<engine::ManualClock>());
  engine::Physics::SetAutoSimulation(false);
  const int steps = state.range(0) ? kFrames / 3 : kFrames / 20;  // what the stepper runs in 10 s
  const float step = state.range(0) ? 0.05f : 0.33f;
  for (auto _ : state) {
    for (int s = 0; s < steps; ++s) engine::Physics::Simulate(step);
  }
}
BENCHMARK(Stepper_Baseline)->Arg(0)->Arg(1);

void Stepper_Frames(benchmark::State& state) {
  auto clock = std::make_shared<engine::ManualClock>();
  engine::Player player(clock);
  world::PhysicsStepper& stepper = world::PhysicsStepper::GetInstance();
  stepper.Reset();
  engine::Physics::SetAutoSimulation(false);
  int holder = 0;
  if (state.range(0)) stepper.AddHolder(&holder);
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      clock->AdvanceSeconds(1.0 / 60);
      player.Tick();
      stepper.Update();
    }
  }
  stepper.Reset();
}
BENCHMARK(Stepper_Frames)->Arg(0)->Arg(1);

}  // namespace
