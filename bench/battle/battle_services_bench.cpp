// Battle services once warm: a keyed record service's update over 1,000
// entries with removals during the walk beside a walk over a copied snapshot
// of the same entries; an emitter lease and return beside creating and
// destroying a game object; the effect manager's update over 200 effects.
// Each reports "allocs" per iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "battle/audio/SoundEmitterPool.h"
#include "battle/effects/Effects.h"
#include "core/RecordService.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "platform/SoundEngine.h"
#include "support/CountingAllocator.h"

namespace {

using namespace kestrel;
using namespace kestrel::battle;

// Times three battle services in their steady state, each beside a simpler way to do the same job.
// The set-up brings a service to its working size, then the allocation counter is read, and the
// difference after the loop is divided by the iterations. The services are largely singletons that
// outlive a benchmark function, which the library may call more than once, so the functions empty
// what they filled before returning.
void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

constexpr int kEntries = 1000;

struct Countdown {
  int Left = 0;
};

// Every tenth visit finishes its record and adds a fresh one: the entry count holds.
class CountdownService final : public AutoIdRecordService<CountdownService, Countdown> {
 public:
  // Runs inside the service's own Update walk, so the walk has to cope with a removal and an
  // addition in the middle. The entry is not touched after Remove. A record with Left at 1 drops
  // to 0, is removed and is replaced by one that lasts ten visits.
  void Visit(Entry& e) override {
    if (--e.RecordValue.Left > 0) return;
    Remove(e.RecordId);
    Add({10});
  }

 private:
  // The constructor is private, so the singleton base needs friendship to create the instance.
  friend class Singleton<CountdownService>;
  CountdownService() = default;
};

void RecordUpdate(benchmark::State& state) {
  auto& s = CountdownService::GetInstance();
  s.Init();
  // Drops records left in the singleton, which would otherwise add to the 1,000 counted here.
  s.Clear();
  TypePool<CountdownService::Entry>::GetInstance().Prewarm(kEntries);
  // Starting values run from 1 to 10 with 100 records each, so the first walk finishes 100 records
  // instead of the whole set expiring together.
  for (int i = 0; i < kEntries; ++i) s.Add({1 + i % 10});
  // The longest starting count is 10, so after 20 walks the starting records have all been
  // replaced and the removal path has been used.
  for (int i = 0; i < 20; ++i) s.Update();  // warm
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) s.Update();
  ReportAllocs(state, before);
  s.Clear();
}
BENCHMARK(RecordUpdate);

// The same rules over an unordered map walked through a copied snapshot of its entries.
void RecordUpdate_Baseline(benchmark::State& state) {
  std::unordered_map<int, Countdown> entries;
  int lastId = 0;
  for (int i = 0; i < kEntries; ++i) entries[++lastId] = {1 + i % 10};
  std::vector<std::pair<int, Countdown*>> snapshot;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    snapshot.clear();
    // Pointers to map values stay valid when other entries are erased or inserted, even if the map
    // rehashes. An erased entry's pointer is not used again, and a fresh entry is absent from the
    // snapshot, so its first visit is in the next iteration.
    for (auto& [id, c] : entries) snapshot.emplace_back(id, &c);
    for (auto [id, c] : snapshot) {
      if (--c->Left > 0) continue;
      entries.erase(id);
      entries[++lastId] = {10};
    }
  }
  ReportAllocs(state, before);
}
BENCHMARK(RecordUpdate_Baseline);

// The clock is handed to the player and never advanced, and the player is never ticked, so
// simulated time stands still during these benchmarks.
struct Scene {
  Scene() : player(std::make_shared<engine::ManualClock>()) {}
  engine::Player player;
};

void EmitterLease(benchmark::State& state) {
  Scene scene;
  auto& pool = SoundEmitterPool::GetInstance();
  pool.Init();
  // Read after Init but before the first lease, so anything that first lease allocates is spread
  // over the iterations.
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    const int32_t key = pool.Add(SoundEmitterPool::AddRequest{nullptr});
    benchmark::DoNotOptimize(pool.GetEmitter(key).get());
    pool.Remove(key);
  }
  ReportAllocs(state, before);
  pool.Release();
}
BENCHMARK(EmitterLease);

void EmitterLease_Baseline(benchmark::State& state) {
  Scene scene;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("SoundEmitter");
    platform::SoundEngine::Get().RegisterEmitter(go->GetInstanceID(), "SoundEmitter");
    // The id comes from the object, so the emitter has to be unregistered before the object is
    // destroyed.
    platform::SoundEngine::Get().UnregisterEmitter(go->GetInstanceID());
    engine::Object::DestroyImmediate(go.get());
  }
  ReportAllocs(state, before);
}
BENCHMARK(EmitterLease_Baseline);

void EffectManagerUpdate(benchmark::State& state) {
  Scene scene;
  engine::Ref<engine::GameObject> battle = engine::GameObject::Create("battle");
  EffectManager* manager = battle->AddComponent<EffectManager>().get();
  engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("spark");
  EffectParams request = EffectParams::Create("spark", {}, engine::Quaternion::identity(), -1);
  request.SetAsset(prefab);
  request.SetDuration(1e30f);  // endless: the manager keeps ticking all 200
  for (int i = 0; i < 200; ++i) EffectFactory::GetInstance().Spawn<EffectObject>(request);
  // Two updates before the counter is read keep first-time work out of the figure.
  manager->Update();
  manager->Update();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) manager->Update();
  ReportAllocs(state, before);
  // The manager is a component of the battle object, so its effects are cleared before that object
  // is destroyed.
  manager->ClearAll();
  EffectPool::Clear();
  engine::Object::DestroyImmediate(battle.get());
  engine::Object::DestroyImmediate(prefab.get());
}
BENCHMARK(EffectManagerUpdate);

// The same 200 effects ticked from a plain list, without the manager's bookkeeping.
void EffectManagerUpdate_Baseline(benchmark::State& state) {
  Scene scene;
  engine::Ref<engine::GameObject> battle = engine::GameObject::Create("battle");
  EffectManager* manager = battle->AddComponent<EffectManager>().get();
  engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("spark");
  EffectParams request = EffectParams::Create("spark", {}, engine::Quaternion::identity(), -1);
  request.SetAsset(prefab);
  request.SetDuration(1e30f);
  std::vector<std::shared_ptr<EffectObject>> effects;
  for (int i = 0; i < 200; ++i) effects.push_back(EffectFactory::GetInstance().Spawn<EffectObject>(request));
  // A null effect would be dereferenced in the loop. After SkipWithError the loop body does not
  // run.
  if (effects.empty() || !effects.front()) state.SkipWithError("no effect was spawned");
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    const float dt = engine::Time::deltaTime();
    for (const auto& e : effects) e->Tick(dt);
  }
  ReportAllocs(state, before);
  // Drops this list's shared references first, so they do not keep effects alive through the
  // clearing below.
  effects.clear();
  manager->ClearAll();
  EffectPool::Clear();
  engine::Object::DestroyImmediate(battle.get());
  engine::Object::DestroyImmediate(prefab.get());
}
BENCHMARK(EffectManagerUpdate_Baseline);

}  // namespace
