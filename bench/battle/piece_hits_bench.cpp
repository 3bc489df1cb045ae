// Hits on a wall's blocks (message 43, eight blocks each) run as commands
// whose block lists come from the list pool, beside the same hits with a
// fresh list per message. The wall is absent and errors are off, so both
// measure the list handling and the lookup, not the break.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/routing/DirectHandlers.h"
#include "battle/routing/SessionCommands.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/util/SessionScheduler.h"
#include "core/Log.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "support/CountingAllocator.h"

namespace {

using namespace kestrel;

constexpr int kHits = 200;
constexpr int kPieces = 8;

std::vector<net::BattleMessage43> Hits() {
  std::vector<net::BattleMessage43> hits(kHits);
  for (int i = 0; i < kHits; ++i) {
    hits[i].Data.Field1.value = 17;
    for (int p = 0; p < kPieces; ++p) hits[i].Data.Field4.Add(net::NetVarUInt(static_cast<uint32_t>((i + p) % 32)));
  }
  return hits;
}

struct Battle {
  Battle() : player(std::make_shared<engine::ManualClock>()) {
    engine::Debug::SetLogEnabled(false);
    Log::SetLevel(0);
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
  }
  ~Battle() {
    battle::ActiveBattle::Clear();
    battle::SessionScheduler::Reset();
  }
  engine::Player player;
};

void PieceHits(benchmark::State& state) {
  Battle battle;
  const auto hits = Hits();
  auto run = [&] {
    for (const auto& m : hits) {
      auto* command = battle::routing::StaticPieceHitCommand::Get()->Init(&m);
      command->Execute();
      command->PrepareReplay();
      command->Dispose();
    }
  };
  run();  // warms the pools
  const long before = kestrel::testing::AllocationCount();
  long messages = 0;
  for (auto _ : state) {
    run();
    messages += kHits;
  }
  state.SetItemsProcessed(messages);
  state.counters["allocations_per_message"] =
      double(kestrel::testing::AllocationCount() - before) / double(messages ? messages : 1);
}
BENCHMARK(PieceHits);

// The baseline: a new list for each message's hit and for its undo.
void PieceHits_Baseline(benchmark::State& state) {
  Battle battle;
  const auto hits = Hits();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const long before = kestrel::testing::AllocationCount();
  long messages = 0;
  for (auto _ : state) {
    for (const auto& m : hits) {
      for (int pass = 0; pass < 2; ++pass) {
        std::vector<int32_t> list;
        for (const auto& p : m.Data.Field4.Items()) list.push_back(static_cast<int32_t>(p.value));
        if (pass == 0) {
          battle::routing::DirectHandlers::HitPieces(context, m.Data.Field1.value, {}, list, list.front());
        } else {
          battle::routing::DirectHandlers::CountPieces(context, m.Data.Field1.value, list);
        }
      }
    }
    messages += kHits;
  }
  state.SetItemsProcessed(messages);
  state.counters["allocations_per_message"] =
      double(kestrel::testing::AllocationCount() - before) / double(messages ? messages : 1);
}
BENCHMARK(PieceHits_Baseline);

}  // namespace
