// Frame loop cost: Update/LateUpdate through the player beside a plain virtual
// call loop over the same objects, and one coroutine step per frame beside the
// same frame stepping a hand-written state machine per routine.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

using namespace kestrel::engine;

namespace {

class Counter : public Behaviour {
 public:
  int n = 0;
  // Public so the baseline can call the same overrides directly.
  void Update() override { ++n; }
  void LateUpdate() override { ++n; }
};

struct Loop {
  Loop() : clock(std::make_shared<ManualClock>()), player(std::make_unique<Player>(clock)) {
    player->SetFixedDeltaTime(10.0);  // keep fixed steps out of the measurement
    player->SetMaximumDeltaTime(1.0);
  }
  void Frame() {
    clock->AdvanceSeconds(1.0 / 64);
    player->Tick();
  }
  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<Player> player;
};

void Update_Baseline(benchmark::State& state) {
  Loop loop;
  // Called through a pointer the compiler cannot see through, as the loop does.
  std::vector<Counter*> objects;
  for (int i = 0; i < state.range(0); ++i) {
    objects.push_back(GameObject::Create("o")->AddComponent<Counter>().get());
  }
  for (auto _ : state) {
    for (Counter* c : objects) c->Update();
    for (Counter* c : objects) c->LateUpdate();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Update(benchmark::State& state) {
  Loop loop;
  for (int i = 0; i < state.range(0); ++i) GameObject::Create("o")->AddComponent<Counter>();
  loop.Frame();  // Start
  for (auto _ : state) {
    loop.Frame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

class Machine {
 public:
  virtual ~Machine() = default;
  virtual bool Step() {
    switch (state_) {
      case 0: ++count_; state_ = 1; return true;
      case 1: ++count_; state_ = 0; return true;
    }
    return false;
  }

 private:
  int state_ = 0;
  int count_ = 0;
};

class Host : public Behaviour {};

// The same frame on the same host, with each routine's step a virtual call on
// its own machine.
void CoroutineStep_Baseline(benchmark::State& state) {
  Loop loop;
  Ref<Host> host = GameObject::Create("host")->AddComponent<Host>();
  std::vector<std::unique_ptr<Machine>> machines;
  for (int i = 0; i < state.range(0); ++i) machines.push_back(std::make_unique<Machine>());
  loop.Frame();
  for (auto _ : state) {
    loop.Frame();
    for (auto& m : machines) benchmark::DoNotOptimize(m->Step());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  benchmark::DoNotOptimize(host.get());
}

Routine Ticker(int& count) {
  for (;;) {
    ++count;
    co_yield nullptr;
  }
}

void CoroutineStep(benchmark::State& state) {
  Loop loop;
  Ref<Host> host = GameObject::Create("host")->AddComponent<Host>();
  std::vector<int> counts(state.range(0));
  for (int i = 0; i < state.range(0); ++i) host->StartCoroutine(Ticker(counts[i]));
  loop.Frame();
  for (auto _ : state) {
    loop.Frame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  host->StopAllCoroutines();
}

}  // namespace

BENCHMARK(Update_Baseline)->Arg(1000);
BENCHMARK(Update)->Arg(1000);
BENCHMARK(CoroutineStep_Baseline)->Arg(1000);
BENCHMARK(CoroutineStep)->Arg(1000);
