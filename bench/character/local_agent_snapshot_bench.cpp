// The local agent's application of the server's full state (pose, movement
// state of the kind, the hands, item values and states, lean), one snapshot
// per iteration on the battle clock; beside it the two commander calls every
// snapshot makes (position and aim) alone. Nanoseconds per call.
#include <benchmark/benchmark.h>

#include <any>

#include "CharacterBenchWorld.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/local_agent/LocalCharacterAgent.h"

namespace kestrel::character {
namespace {

constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";

LocalCharacterAgent::Snapshot MakeSnapshot(const Character& c, int i) {
  LocalCharacterAgent::Snapshot s;
  s.position = {static_cast<float>(i % 7), 0, 1};
  s.euler = {0, static_cast<float>(i % 360), 0};
  s.kind = static_cast<uint8_t>(i % 2 ? 1 : 3);
  s.lean = static_cast<uint8_t>(1 + i % 3);
  s.pairFirstItemId = c.GetLoadoutEquipment1()->GetSlotId();
  s.pairSecondItemId = 0;
  s.itemIdA = 1001;
  s.itemValueA = i % 30;
  s.itemStates = {std::any(LocalCharacterAgent::Snapshot::ItemState{1001, i % 4})};
  return s;
}

void ApplySnapshot(benchmark::State& state) {
  testing::LocalAgentBenchWorld world(kSettings);
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  session.SetState(battle::BattleSession::kLive);
  int i = 0;
  float now = 1;
  for (auto _ : state) {
    now += 0.02f;
    session.GetClock().SetTime(now);
    session.GetTimeline().AdvanceTo(now);
    world.agent->ApplyStateSnapshot(MakeSnapshot(*world.character, ++i));
    if (i % 256 == 0) session.ClearTimeline();
  }
  session.ClearTimeline();
}
BENCHMARK(ApplySnapshot);

void ApplySnapshot_Baseline(benchmark::State& state) {
  testing::LocalAgentBenchWorld world(kSettings);
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  session.SetState(battle::BattleSession::kLive);
  CharacterCommander* commander = world.agent->GetCommander();
  int i = 0;
  float now = 1;
  for (auto _ : state) {
    now += 0.02f;
    session.GetClock().SetTime(now);
    session.GetTimeline().AdvanceTo(now);
    ++i;
    commander->SetPositionTarget({static_cast<float>(i % 7), 0, 1});
    const engine::Quaternion q = engine::Quaternion::Euler(0, static_cast<float>(i % 360), 0);
    commander->SetAimRotation(q.x, q.y, q.z, q.w);
    if (i % 256 == 0) session.ClearTimeline();
  }
  session.ClearTimeline();
}
BENCHMARK(ApplySnapshot_Baseline);

}  // namespace
}  // namespace kestrel::character
