// Per-frame paths of the entity-component core beside plain struct-of-arrays
// loops doing the same work: system walks, value adds and removes on active
// entities (with re-filing between plain member lists), typed reads by id (through a plain entity table
// with a version check), warm mask requests, type index and
// tag reads and presence queries. Each frame
// also reports its heap allocations.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ecs/EntitySystem.h"
#include "support/CountingAllocator.h"

namespace kestrel::ecs {
namespace {

struct Position {
  float x, y, z;
};
struct Velocity {
  float x, y, z;
};
struct Health {
  int hp;
};
struct Tag {};

constexpr float kDt = 0.016f;
constexpr int kIterateCount = 100000;
constexpr int kChangeCount = 10000;

class MoveSystem : public EntitySystem<Position, Velocity> {
 public:
  void ExecuteWith(EntityId, Position& p, Velocity& v) override {
    p.x += v.x * kDt;
    p.y += v.y * kDt;
    p.z += v.z * kDt;
  }
};

void RegisterSystems() {
  static bool done = [] {
    EntitySystemTypes::Register<MoveSystem>();
    return true;
  }();
  (void)done;
}

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void Iterate_Baseline(benchmark::State& state) {
  std::vector<float> px(kIterateCount), py(kIterateCount), pz(kIterateCount);
  std::vector<float> vx(kIterateCount, 1), vy(kIterateCount, 2), vz(kIterateCount, 3);
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (int i = 0; i < kIterateCount; ++i) {
      px[i] += vx[i] * kDt;
      py[i] += vy[i] * kDt;
      pz[i] += vz[i] * kDt;
    }
    benchmark::DoNotOptimize(px.data());
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}
BENCHMARK(Iterate_Baseline);

void Iterate(benchmark::State& state) {
  RegisterSystems();
  EntityWorld world;
  for (int i = 0; i < kIterateCount; ++i) {
    EntityId e = world.CreateEntity();
    world.AddComponentValue(e, Position{0, 0, 0});
    world.AddComponentValue(e, Velocity{1, 2, 3});
  }
  world.RunSystems();  // warm
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    world.RunSystems();
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}
BENCHMARK(Iterate);

// The same changes on a plain entity table: each add checks the id's record,
// takes a value slot from a free list, sets the presence bit and re-files the
// entity from the Position group's member list into the Position+Health one
// (swap-remove, push); each remove does the reverse.
struct PlainEntities {
  static constexpr uint32_t kHealthBit = 2;
  struct Record {
    int32_t version = 1;
    uint32_t mask = 1;  // Position
    int32_t healthSlot = -1;
    int32_t group = 0;
    int32_t position = 0;
  };
  std::vector<Record> records;
  std::vector<Health> health;
  std::vector<int32_t> freeSlots;
  std::vector<int32_t> groups[2];

  explicit PlainEntities(int n) {
    for (int i = 0; i < n; ++i) {
      records.push_back(Record{1, 1, -1, 0, static_cast<int32_t>(groups[0].size())});
      groups[0].push_back(i);
    }
  }
  Record* Find(const EntityId& e) {
    if (e.Index < 0 || static_cast<size_t>(e.Index) >= records.size()) return nullptr;
    Record& r = records[static_cast<size_t>(e.Index)];
    return r.version == e.Version ? &r : nullptr;
  }
  void Refile(int32_t index, Record& r, int32_t to) {
    std::vector<int32_t>& from = groups[r.group];
    const int32_t last = from.back();
    from[static_cast<size_t>(r.position)] = last;
    records[static_cast<size_t>(last)].position = r.position;
    from.pop_back();
    r.group = to;
    r.position = static_cast<int32_t>(groups[to].size());
    groups[to].push_back(index);
  }
  void Add(const EntityId& e, Health value) {
    Record* r = Find(e);
    if (!r || (r->mask & kHealthBit)) return;
    int32_t slot;
    if (freeSlots.empty()) {
      slot = static_cast<int32_t>(health.size());
      health.push_back(value);
    } else {
      slot = freeSlots.back();
      freeSlots.pop_back();
      health[static_cast<size_t>(slot)] = value;
    }
    r->healthSlot = slot;
    r->mask |= kHealthBit;
    Refile(e.Index, *r, 1);
  }
  void Remove(const EntityId& e) {
    Record* r = Find(e);
    if (!r || !(r->mask & kHealthBit)) return;
    freeSlots.push_back(r->healthSlot);
    r->healthSlot = -1;
    r->mask &= ~kHealthBit;
    Refile(e.Index, *r, 0);
  }
};

void AddRemove_Baseline(benchmark::State& state) {
  PlainEntities plain(kChangeCount);
  std::vector<EntityId> ids;
  for (int i = 0; i < kChangeCount; ++i) ids.push_back(EntityId{i, 1});
  auto frame = [&] {
    for (int i = 0; i < kChangeCount; ++i) plain.Add(ids[static_cast<size_t>(i)], Health{i});
    for (int i = 0; i < kChangeCount; ++i) plain.Remove(ids[static_cast<size_t>(i)]);
  };
  frame();  // warm: the slots and member lists reach their working size
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}
BENCHMARK(AddRemove_Baseline);

void AddRemove(benchmark::State& state) {
  RegisterSystems();
  EntityWorld world;
  std::vector<EntityId> ids;
  for (int i = 0; i < kChangeCount; ++i) {
    ids.push_back(world.CreateEntity());
    world.AddComponentValue(ids.back(), Position{0, 0, 0});
  }
  auto frame = [&] {
    for (int i = 0; i < kChangeCount; ++i) world.AddComponentValue(ids[static_cast<size_t>(i)], Health{i});
    for (int i = 0; i < kChangeCount; ++i) world.RemoveComponentValue<Health>(ids[static_cast<size_t>(i)]);
  };
  frame();  // warm: groups and pools reach their working size
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}
BENCHMARK(AddRemove);

void GetValue_Baseline(benchmark::State& state) {
  // A plain entity table: the id's index finds its record, the version must
  // match, and the record names the value's slot in the component array.
  struct Record {
    int32_t version;
    int32_t healthSlot;  // -1: no value
  };
  std::vector<Record> records;
  std::vector<Health> health;
  std::vector<EntityId> ids;
  Health missing{};
  for (int i = 0; i < kChangeCount; ++i) {
    ids.push_back(EntityId{i, 1});
    records.push_back(Record{1, static_cast<int32_t>(health.size())});
    health.push_back(Health{i});
  }
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (const EntityId& e : ids) {
      const bool live = e.Index >= 0 && static_cast<size_t>(e.Index) < records.size() &&
                        records[static_cast<size_t>(e.Index)].version == e.Version;
      const int32_t slot = live ? records[static_cast<size_t>(e.Index)].healthSlot : -1;
      (slot >= 0 ? health[static_cast<size_t>(slot)] : missing).hp += 1;
    }
    benchmark::DoNotOptimize(health.data());
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}
BENCHMARK(GetValue_Baseline);

// Typed reads by entity id, written in place.
void GetValue(benchmark::State& state) {
  RegisterSystems();
  EntityWorld world;
  std::vector<EntityId> ids;
  for (int i = 0; i < kChangeCount; ++i) {
    ids.push_back(world.CreateEntity());
    world.AddComponentValue(ids.back(), Health{i});
  }
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (const EntityId& e : ids) world.GetComponentValue<Health>(e).hp += 1;
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}
BENCHMARK(GetValue);

// A warm mask request beside reading a ready flag.
void GetMask_Baseline(benchmark::State& state) {
  static bool ready = true;
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    int n = 0;
    for (int i = 0; i < kChangeCount; ++i) {
      benchmark::DoNotOptimize(ready);
      n += ready;
    }
    benchmark::DoNotOptimize(n);
  }
  ReportAllocations(state, before);
}
BENCHMARK(GetMask_Baseline);

void GetMask(benchmark::State& state) {
  ComponentTypeRegistry::GetMask<Velocity, Position, Health>();  // warm
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    int n = 0;
    for (int i = 0; i < kChangeCount; ++i) {
      const ComponentBitSet& m = ComponentTypeRegistry::GetMask<Velocity, Position, Health>();
      benchmark::DoNotOptimize(&m);
      n += m.Length();
    }
    benchmark::DoNotOptimize(n);
  }
  ReportAllocations(state, before);
}
BENCHMARK(GetMask);

// Type index and tag flag of four types, beside a hash map keyed by type.
void TypeReads_Baseline(benchmark::State& state) {
  const std::unordered_map<std::type_index, std::pair<int, bool>> types{
      {typeid(Position), {0, false}}, {typeid(Velocity), {1, false}}, {typeid(Health), {2, false}}, {typeid(Tag), {3, true}}};
  const std::type_index asked[] = {typeid(Position), typeid(Velocity), typeid(Health), typeid(Tag)};
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    int n = 0;
    for (int i = 0; i < kChangeCount; ++i) {
      const auto& entry = types.find(asked[i & 3])->second;
      n += entry.first + entry.second;
    }
    benchmark::DoNotOptimize(n);
  }
  ReportAllocations(state, before);
}
BENCHMARK(TypeReads_Baseline);

template <class T>
int TypeRead() {
  return ComponentTypeRegistry::IndexOf<T>() + ComponentTypeRegistry::IsEmpty<T>();
}

void TypeReads(benchmark::State& state) {
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    int n = 0;
    for (int i = 0; i < kChangeCount; i += 4) {
      n += TypeRead<Position>() + TypeRead<Velocity>() + TypeRead<Health>() + TypeRead<Tag>();
      benchmark::DoNotOptimize(n);
    }
  }
  ReportAllocations(state, before);
}
BENCHMARK(TypeReads);

// Presence of a component on 10,000 entities, beside flags found by type in a hash map.
void Presence_Baseline(benchmark::State& state) {
  std::unordered_map<std::type_index, std::vector<uint8_t>> present;
  present[typeid(Health)].assign(kChangeCount, 0);
  for (int i = 0; i < kChangeCount; i += 2) present[typeid(Health)][static_cast<size_t>(i)] = 1;
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    int n = 0;
    for (int i = 0; i < kChangeCount; ++i) n += present.find(typeid(Health))->second[static_cast<size_t>(i)];
    benchmark::DoNotOptimize(n);
  }
  ReportAllocations(state, before);
}
BENCHMARK(Presence_Baseline);

void Presence(benchmark::State& state) {
  RegisterSystems();
  EntityWorld world;
  std::vector<EntityId> ids;
  for (int i = 0; i < kChangeCount; ++i) {
    ids.push_back(world.CreateEntity());
    if (i % 2 == 0) world.AddComponentValue(ids.back(), Health{i});
  }
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    int n = 0;
    for (const EntityId& e : ids) n += world.HasComponent<Health>(e);
    benchmark::DoNotOptimize(n);
  }
  ReportAllocations(state, before);
}
BENCHMARK(Presence);

}  // namespace
}  // namespace kestrel::ecs
