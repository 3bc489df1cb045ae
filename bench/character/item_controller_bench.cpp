// Ten local characters, each with a controller for each of its five items,
// for 10,000 frames: every frame the held controller takes the input, the
// controller of the item in use continues its pending switch, and every
// controller updates its state machine, whose states move on by flag-guarded
// handlers; the agent asks the held state's rules. Beside it, the same frame
// written plainly over the same rows. Both report nanoseconds and heap
// allocations per frame (over the run and over its second half), and the
// sum of the agents' answers, which must agree.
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
#include "config/tables/LoadoutRules.h"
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
  state.counters["answers"] = answers;
}
BENCHMARK(ControllerFrames)->Iterations(kFrames);

// The same frame the plain way: per controller a ring of the same state rows
// and an index into it, moved on by the same flag; the held controller reads
// the same input requests into its input phase; entering a state asks the
// same two rules of its row as a state's entry does, and each agent's three
// answers are the same rule queries of the held state's row, all answered
// by the same permission table, without states, handlers or a machine.
void ControllerFrames_Baseline(benchmark::State& state) {
  constexpr int kControllers = kCharacters * 5;
  InstallStateRows();
  const auto table = config::ConfigTables::GetActionStateTable();
  const config::ActionStateRow* ring[kStatesPerController];
  for (int s = 0; s < kStatesPerController; ++s) ring[s] = table->GetRow(s % 2 + 1);
  constexpr int kBusy = 4, kStart = 9, kOverlap = 15, kSwitch = 17;
  auto ask = [](int query, const config::ActionStateRow* row) { return config::AnswerPermission(query, row, nullptr); };
  std::vector<int> current(kControllers, 0), flags(kControllers, 0), phase(kCharacters, 0);
  battle::InputState& input = battle::InputState::GetInstance();
  int answers = 0, entered = 0;
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    const int frame = w.frame;
    input.Requests[1] = frame % 10 == 0;
    input.Requests[4] = frame % 25 == 0;
    for (int i = 0; i < kControllers; ++i) flags[static_cast<size_t>(i)] = (frame + i) % 7 == 0 ? 1 : 0;
    for (int a = 0; a < kCharacters; ++a) {
      const auto& f = input.Requests;
      phase[static_cast<size_t>(a)] = f[1] ? 1 : f[3] ? 3 : f[2] ? 2 : 0;
      if (f[4]) phase[static_cast<size_t>(a)] = 4;
      for (int c = a * 5; c < a * 5 + 5; ++c) {
        int& at = current[static_cast<size_t>(c)];
        if (flags[static_cast<size_t>(c)] != 1) continue;
        at = (at + 1) % kStatesPerController;
        entered += ask(kBusy, ring[at]) + ask(kOverlap, ring[at]);
      }
      const config::ActionStateRow* held = ring[current[static_cast<size_t>(a * 5)]];
      const bool busy = ask(kBusy, held);
      answers += (!busy && ask(kSwitch, held)) + busy + ask(kStart, held);
    }
    benchmark::DoNotOptimize(answers);
    benchmark::DoNotOptimize(entered);
    benchmark::DoNotOptimize(phase.data());
  }
  input.ResetAll();
  w.Report(state);
  state.counters["answers"] = answers;
}
BENCHMARK(ControllerFrames_Baseline)->Iterations(kFrames);

}  // namespace
}  // namespace kestrel::character
