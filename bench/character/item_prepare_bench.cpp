// Preparing the items of 10 characters (their two loadout items and three
// built-in items: 50 items, each with two sound banks in its sound row),
// beside fetching the same rows by id and reading the same columns directly.
// Both report nanoseconds and heap allocations per round of 50 items.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "config/ConfigTables.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/item_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "support/CountingAllocator.h"

namespace kestrel::character {
namespace {

constexpr int kCharacters = 10;
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";

// Owns the characters and keeps plain pointers to their items, so the items stay usable only while
// the characters exist.
struct Scene : testing::CharacterBenchWorld {
  Scene() : CharacterBenchWorld(kSettings, kCharacters) {
    std::vector<config::EquipmentRowD> sounds;
    for (int32_t id : {3, 4, 5, 1001, 1002, 1003, 1006, 1021}) {
      config::EquipmentRowD d;
      d.SetId(id);
      // Two banks per row, so a lookup that finds one of these rows adds 2 to the baseline's sum.
      d.SetSoundBanks(config::StringArray{"bank_weapons", "bank_tools"});
      sounds.push_back(d);
    }
    testing::InstallRows(&config::ConfigTables::SetEquipmentTableD, sounds);
    for (const auto& spawn : spawns) characters.push_back(Character::Create(*spawn, false));
    for (const auto& c : characters) {
      for (const auto& [slot, item] : c->GetItems()) items.push_back(item);
    }
  }
  // Destroy runs on each character while its object is still alive; the vector frees the objects
  // afterwards.
  ~Scene() {
    for (auto& c : characters) c->Destroy();
  }
  std::vector<std::unique_ptr<Character>> characters;
  std::vector<Equipment*> items;
};

// Built on the first call and then shared by both benchmarks, including repeated runs of one
// benchmark, so later rounds prepare items that were already prepared. It is deliberately never
// deleted, so ~Scene does not run at exit for it.
Scene& World() {
  static Scene& scene = *new Scene();
  return scene;
}

void PrepareItems(benchmark::State& state) {
  Scene& scene = World();
  // Read after World() so that building the scene is not counted as part of the rounds.
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (Equipment* item : scene.items) item->Prepare();
  }
  state.counters["items"] = static_cast<double>(scene.items.size());
  // A mean over the whole run: 500 allocations in 10 iterations give 50 per round.
  state.counters["allocs_per_round"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(PrepareItems);

void PrepareItems_Baseline(benchmark::State& state) {
  Scene& scene = World();
  std::vector<int32_t> ids;
  // The ids are gathered before the count and the timing start, leaving only lookups and column
  // reads in the loop.
  for (Equipment* item : scene.items) ids.push_back(item->GetItemConfigId());
  size_t read = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (int32_t id : ids) {
      const config::EquipmentRows rows = config::LookupEquipment(id);
      // The row pointers are tested one by one, since an id may lack a row in one table and have
      // it in another.
      if (rows.D) read += rows.D->GetSoundBanks().size();
      if (rows.Main) {
        read += rows.Main->GetAssetPath25().size() + rows.Main->GetAssetPath26().size() +
                rows.Main->GetAssetPath27().size() + rows.Main->GetAssetPath28().size() +
                rows.Main->GetAssetPath29().size() + rows.Main->GetAssetPath30().size();
      }
      if (rows.Item) read += rows.Item->GetColumn3().size();
    }
  }
  // Uses the sum once after the loop, so the compiler cannot drop the reads that feed it.
  benchmark::DoNotOptimize(read);
  state.counters["items"] = static_cast<double>(ids.size());
  state.counters["allocs_per_round"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(PrepareItems_Baseline);

}  // namespace
}  // namespace kestrel::character
