// Eight item controllers of the local character held in their ready and
// stowed states (every 50 frames half of them swap, playing and reporting
// their entries), and the rope's stowed search over eight rope triggers (the
// last one has a rope point), for 10,000 frames. Beside it, the same finder
// calls, pending-switch checks, commands and reports made directly. Both report
// nanoseconds and heap allocations per frame (over the run and its second half).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "battle/util/SessionScheduler.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/items/RopeController.h"
#include "character/items/StandardStates.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/motion_tables.gen.h"
#include "net/channels/IMessageChannelSet.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {
namespace {

constexpr int kFrames = 10000;
constexpr int kControllers = 8;
constexpr int kTriggers = 8;
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";

using FrameWindow = testing::FrameWindow<kFrames>;

struct Trigger final : IRopeTrigger {
  std::vector<IRopeTarget*> GetTargets() const override { return {}; }
  bool hasPoint = false;
};

struct Finder final : IRopeTargetFinder {
  bool FindTopExit(const RopeClimbingInput&, engine::Vector3&) override { return false; }
  bool FindWindowEntry(const RopeClimbingInput&, WindowEntryResult&) override { return false; }
  bool Find(const RopeClimbingInput& in, RopeTargetResult& r) override {
    ++calls;
    if (!static_cast<const Trigger*>(in.trigger)->hasPoint) return false;
    r.kind = 2;
    return true;
  }
  long calls = 0;
};

/// The held item's state: idle, allowing use.
class Idle final : public ActionState {
 public:
  bool IsBusy() const override { return false; }
  bool GetRule17() const override { return true; }
  bool GetRule2() const override { return true; }
};

struct Items : testing::LocalAgentBenchWorld {
  Items() : LocalAgentBenchWorld(kSettings) {
    Character& c = *character;
    std::vector<Equipment*> items{c.GetLoadoutEquipment1(), c.GetLoadoutEquipment2(), c.GetFixedEquipment3(),
                                  c.GetFixedEquipment4(), c.GetFixedEquipment5()};
    // First, so it is the held controller (later ones of the same item are not filed).
    EquipmentController* held = agent->AdoptController(std::make_unique<EquipmentController>(*agent, *items[0]));
    held->AddState<Idle>(nullptr)->Enter();
    for (int i = 0; i < kControllers; ++i) {
      EquipmentController* ctl =
          agent->AdoptController(std::make_unique<EquipmentController>(*agent, *items[static_cast<size_t>(i) % 5]));
      ready.push_back(ctl->AddState<SimpleActionState>(nullptr));
      stowed.push_back(ctl->AddState<ItemStowedState>(nullptr));
      (i % 2 ? ready.back() : stowed.back())->Enter();
      controllers.push_back(ctl);
    }
    for (int i = 0; i < kTriggers; ++i) agent->EnterTrigger(&triggers[i]);
    triggers[kTriggers - 1].hasPoint = true;
    agent->GetMovementWorld().ropeFinder = &finder;
    // The rope item usable in every motion state (rule set 1 allows all), so the stowed state searches every frame.
    config::ConfigRow87 anywhere;
    anywhere.SetId(1);
    for (auto set : {&config::ConfigRow87::SetColumn2, &config::ConfigRow87::SetColumn3, &config::ConfigRow87::SetColumn4,
                     &config::ConfigRow87::SetColumn5, &config::ConfigRow87::SetColumn6})
      (anywhere.*set)(1);
    auto rules = std::make_shared<config::ConfigTable87>();
    rules->SetRows({anywhere});
    config::ConfigTables::SetConfigTable87(rules);
    config::ConfigTables::GetEquipmentTable()->GetRow(c.GetLoadoutEquipment2()->GetEquipmentId())->SetMotionRuleId(1);
    rope = static_cast<RopeController*>(
        agent->AdoptController(std::make_unique<RopeController>(*agent, *c.GetLoadoutEquipment2())));
    rope->Setup();
    rope->EnterIdleState();
  }
  Finder finder;
  Trigger triggers[kTriggers];
  std::vector<EquipmentController*> controllers;
  std::vector<ActionState*> ready, stowed;
  RopeController* rope = nullptr;
};

/// Every 50 frames, the controllers that swap: half of them, alternately the even and the odd ones.
template <class F>
void EachSwap(int frame, F swap) {
  if (frame % 50 != 0) return;
  for (int i = 0; i < kControllers; i += 2) swap(static_cast<size_t>(i + (frame / 50) % 2));
}

void ItemStateFrames(benchmark::State& state) {
  Items world;
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    EachSwap(w.frame, [&](size_t k) {
      EquipmentController* ctl = world.controllers[k];
      (ctl->GetStateMachine().GetCurrent() == world.ready[k] ? world.stowed[k] : world.ready[k])->Enter();
    });
    for (EquipmentController* ctl : world.controllers) ctl->UpdateStates();
    world.rope->UpdateStates();
  }
  benchmark::DoNotOptimize(world.channels.sent);
  w.Report(state);
  state.counters["finds"] = benchmark::Counter(static_cast<double>(world.finder.calls));
}
BENCHMARK(ItemStateFrames)->Iterations(kFrames);

/// The baseline: the finder's calls, the ready states' pending-switch checks and the entries'
/// commands and reports, made directly.
void ItemStateFrames_Baseline(benchmark::State& state) {
  Items world;
  auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
  Character& c = *world.character;
  std::vector<bool> isReady(kControllers);
  for (int i = 0; i < kControllers; ++i) isReady[static_cast<size_t>(i)] = i % 2 != 0;
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    EachSwap(w.frame, [&](size_t k) {
      isReady[k] = !isReady[k];
      if (isReady[k]) {
        battle::CommandCenter::ClearAction(&c);
        sender->SendActionStateVec(0, {0, 0});
      } else {
        battle::CommandCenter::SetActive(&world.controllers[k]->GetItem(), false);
      }
    });
    // The ready states' one step each frame: the pending-switch check.
    for (int k = 0; k < kControllers; ++k)
      if (isReady[static_cast<size_t>(k)]) world.controllers[static_cast<size_t>(k)]->UpdatePendingSwitch();
    for (Trigger& t : world.triggers) {
      RopeClimbingInput input;
      input.position = world.agent->GetPosition();
      input.trigger = &t;
      RopeTargetResult result;
      if (world.finder.Find(input, result)) break;
    }
  }
  benchmark::DoNotOptimize(world.channels.sent);
  w.Report(state);
  state.counters["finds"] = benchmark::Counter(static_cast<double>(world.finder.calls));
}
BENCHMARK(ItemStateFrames_Baseline)->Iterations(kFrames);

}  // namespace
}  // namespace kestrel::character
