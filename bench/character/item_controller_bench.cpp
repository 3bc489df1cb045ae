// Ten local characters, each with a controller for each of its five items,
// for 10,000 frames: every frame the held controller takes the input, the
// controller of the item in use continues its pending switch, and every
// controller updates its state machine, whose states move on by flag-guarded
// handlers; the agent asks the held state's rules. Beside it, the same rule
// lookups as plain reads of a table of ints. Both report nanoseconds and heap
// allocations per frame (over the run and over its second half).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "battle/util/SessionScheduler.h"
#include "character/core/ActionState.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/motion_tables.gen.h"
#include "support/CountingAllocator.h"

namespace kestrel::character {
namespace {

constexpr int kCharacters = 10;
constexpr int kFrames = 10000;
constexpr int kStatesPerController = 3;
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";

using FrameWindow = testing::FrameWindow<kFrames>;

// Two action-state rows: one that allows everything, one that is busy.
void InstallStateRows() {
  std::vector<config::ActionStateRow> rows(2);
  rows[0].SetId(1);
  for (auto* r : {&rows[0]}) {
    r->SetNotBusy(1);
    r->SetColumn16(1);
    r->SetAllowSwitch(1);
    r->SetColumn18(1);
  }
  rows[1].SetId(2);
  auto table = std::make_shared<config::ActionStateTable>();
  table->SetRows(std::move(rows));
  config::ConfigTables::SetActionStateTable(table);
}

struct Controllers : testing::CharacterBenchWorld {
  Controllers() : CharacterBenchWorld(kSettings, kCharacters) {
    InstallCharacterHooks();
    InstallStateRows();
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    battle::ActiveBattle::GetSession()->SetState(battle::BattleSession::kLive);
    for (auto& spawn : spawns) {
      characters.push_back(Character::Create(*spawn, true));
      Character& c = *characters.back();
      auto* agent = dynamic_cast<LocalCharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
          battle::CharacterHooks::AgentKind::kLocal, &c, {}, "LocalAgent"));
      agent->Initialise();
      agents.push_back(agent);
      for (Equipment* item : {c.GetLoadoutEquipment1(), c.GetLoadoutEquipment2(), c.GetFixedEquipment3(),
                              c.GetFixedEquipment4(), c.GetFixedEquipment5()}) {
        if (!item) continue;
        EquipmentController* ctl = agent->AdoptController(std::make_unique<EquipmentController>(*agent, *item));
        // A ring of states: each moves on while state flag 0 is set.
        std::vector<ActionState*> ring;
        for (int s = 0; s < kStatesPerController; ++s) {
          ring.push_back(ctl->CreateStateFromConfig<ActionState>(s % 2 + 1));
        }
        for (size_t s = 0; s < ring.size(); ++s)
          ctl->ScheduleStateCall(*ring[s], ring[(s + 1) % ring.size()], TransitionTrigger::Updated, 0);
        ring[0]->Enter();
        controllers.push_back(ctl);
      }
    }
  }
  ~Controllers() {
    battle::InputState::GetInstance().ResetAll();
    for (LocalCharacterAgent* a : agents) a->Release();
    for (auto& c : characters) c->Destroy();
    battle::ActiveBattle::GetSession()->ClearTimeline();
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    battle::SessionScheduler::Reset();
  }
  std::vector<std::unique_ptr<Character>> characters;
  std::vector<LocalCharacterAgent*> agents;
  std::vector<EquipmentController*> controllers;
};

void ControllerFrames(benchmark::State& state) {
  Controllers world;
  battle::InputState& input = battle::InputState::GetInstance();
  int answers = 0;
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    const int frame = w.frame;
    input.Requests[1] = frame % 10 == 0;
    input.Requests[4] = frame % 25 == 0;
    for (size_t i = 0; i < world.controllers.size(); ++i)
      world.controllers[i]->SetStateFlag(0, (frame + static_cast<int>(i)) % 7 == 0 ? 1 : 0);
    for (LocalCharacterAgent* agent : world.agents) {
      if (EquipmentController* held = agent->GetHeldController()) held->ProcessInput();
      if (EquipmentController* active = agent->GetActiveEquipmentController()) active->UpdatePendingSwitch();
      for (const auto& [slot, ctl] : agent->GetEquipmentControllers()) ctl->UpdateStates();
      answers += agent->HeldItemAllowsUse() + agent->IsHeldItemBusy() + agent->HeldItemCanStartAction();
    }
    benchmark::DoNotOptimize(answers);
  }
  w.Report(state);
}
BENCHMARK(ControllerFrames)->Iterations(kFrames);

// The same rule reads as plain lookups: a state index per controller into a table of int columns.
void ControllerFrames_Baseline(benchmark::State& state) {
  constexpr int kControllers = kCharacters * 5;
  const int rows[2][22] = {{1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {}};
  std::vector<int> current(kControllers, 0);
  std::vector<int> flags(kControllers, 0);
  int answers = 0;
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    const int frame = w.frame;
    for (int i = 0; i < kControllers; ++i) {
      flags[static_cast<size_t>(i)] = (frame + i) % 7 == 0 ? 1 : 0;
      if (flags[static_cast<size_t>(i)] == 1)
        current[static_cast<size_t>(i)] = (current[static_cast<size_t>(i)] + 1) % kStatesPerController;
    }
    for (int a = 0; a < kCharacters; ++a) {
      const int* row = rows[current[static_cast<size_t>(a * 5)] % 2];
      answers += (row[5] == 1 && row[17] == 1) + (row[5] != 1) + (row[16] == 1);
    }
    benchmark::DoNotOptimize(answers);
  }
  w.Report(state);
}
BENCHMARK(ControllerFrames_Baseline)->Iterations(kFrames);

}  // namespace
}  // namespace kestrel::character
