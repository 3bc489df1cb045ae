// The battle touch controls' frame: the control view's refresh with 11 slot
// buttons (8 operation slots and 3 fire buttons), its slot buttons ticked on
// every refresh (application level 1) and on every second one (level 4),
// each beside the same buttons, slot ticks and input writes driven directly. "allocs" per frame is
// reported once warm.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/InputState.h"
#include "character/core/Character.h"
#include "character/core/ItemKinds.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/operation_tables.gen.h"
#include "engine/Clock.h"
#include "engine/Player.h"
#include "support/ControlPrefab.h"
#include "support/CountingAllocator.h"
#include "support/HudBattle.h"
#include "support/ViewStage.h"
#include "ui/ViewManager.h"
#include "ui/battle/BattleControlView.h"
#include "ui/battle/BattleHudViews.h"
#include "world/RuntimeOptions.h"

namespace {

using namespace kestrel;

// Steps the battle control view on a manual clock and compares it with direct calls to the same
// parts. Controls builds one lasting set of tables, character, operations and view, which measured
// and plain benchmarks share, so its frame counter and input state carry on from one to the next.
// Run sets the runtime level, warms up and then goes through the view manager. RunBaseline ticks
// the same buttons itself and writes InputState by hand.
struct Operation final : character::IOperationSource {
  int id = 0, count = 1;
  bool IsValid() const override { return true; }
  int GetId() const override { return id; }
  int GetCount() const override { return count; }
  character::TimeWindow GetEffectWindow() const override { return {0, 1e9f}; }
  character::TimeWindow GetCooldownWindow() const override { return {0, 1e9f}; }
  void Click() override {}
  void Press() override {}
  void Release() override {}
};

struct Controls {
  // Has to stay ahead of player, which is constructed from it.
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  testing::HudBattle battle;
  testing::ViewStage stage;
  std::unique_ptr<testing::LocalControlCharacter> local;
  character::LocalCharacterAgent* agent = nullptr;
  Operation operations[10];
  ui::BattleControlView* view = nullptr;
  int frame = 0;

  Controls() {
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    auto table = std::make_shared<config::TimedOperationTable>();
    std::vector<config::TimedOperationRow> rows;
    // The ids 3000 to 3009 are the ones given to the ten operations below, so each operation has a
    // row in this table.
    for (int id : {100, 101, 102, 103, 104, 105, 3000, 3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009}) {
      config::TimedOperationRow r;
      r.SetId(id);
      r.SetColumn5(2);
      r.SetColumn6(1);
      r.SetColumn7(1);
      r.SetColumn8(1);
      rows.push_back(r);
    }
    table->SetRows(rows);
    // Installed after LoadAllTables, so that loading cannot put another table in its place, and
    // before the character and the view are created.
    config::ConfigTables::SetTimedOperationTable(table);
    local = std::make_unique<testing::LocalControlCharacter>();
    agent = local->agent.get();
    for (int kind = 0; kind < 10; ++kind) {
      operations[kind].id = 3000 + kind;
      // The agent gets the address of an array element, so the operations must outlive its use of
      // them. Both belong to Controls, which is never deleted.
      agent->SetOperation(kind, &operations[kind]);
    }
    stage.SetMaker([](const std::string&) { return testing::ControlPrefab(); });
    ui::RegisterBattleHudViews();
    ui::ViewManager::GetInstance().Open<ui::BattleControlView>(0, std::any());
    // Fetched after Open, and kept so that RunBaseline can reach the view's buttons without the
    // view manager.
    view = ui::ViewManager::GetInstance().GetView<ui::BattleControlView>();
  }

  void Frame() {
    clock->AdvanceSeconds(1.0 / 60);
    player.Tick();
    // Changes one operation's count per frame. Frame 23 sets operation 3 to 2, and frame 33 sets
    // it to 5. Ten frames shift the remainder by 3, so from its second turn on an operation gets a
    // count different from its last one.
    operations[frame % 10].count = frame % 7;
    ui::ViewManager::GetInstance().EarlyUpdate();
    ++frame;
  }
};

Controls& GetControls() {
  static auto* c = new Controls();
  return *c;
}

void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void Run(benchmark::State& state, int level) {
  Controls& c = GetControls();
  // The level is global and stays set after a run, so each run sets its own before the warm-up,
  // and the 120 warm frames already tick at the rate to be measured.
  world::RuntimeOptions::SetLevel(level);
  for (int i = 0; i < 120; ++i) c.Frame();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) c.Frame();
  ReportAllocs(state, before);
}

void ControlsFrame_SlotsEveryRefresh(benchmark::State& state) { Run(state, 1); }
BENCHMARK(ControlsFrame_SlotsEveryRefresh);

void ControlsFrame_SlotsEverySecondRefresh(benchmark::State& state) { Run(state, 4); }
BENCHMARK(ControlsFrame_SlotsEverySecondRefresh);

// The same frame with the view's parts driven by direct calls: the pad, the
// control buttons, the 11 slot ticks (on every refresh or every second one),
// the weapon slots and the input writes, without the view manager, the
// refresh handlers and the layout, badge and crosshair checks.
void RunBaseline(benchmark::State& state, int every) {
  Controls& c = GetControls();
  ui::BattleControlView& view = *c.view;
  ui::IndicatorJoystick& stick = *view.joystick();
  ui::TouchPad& pad = *view.touchPad();
  battle::InputState& in = battle::InputState::GetInstance();
  int refresh = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    c.clock->AdvanceSeconds(1.0 / 60);
    c.player.Tick();
    // Continues the shared frame counter, so the counts change in the same pattern as in Frame.
    c.operations[c.frame % 10].count = c.frame % 7;
    ++c.frame;
    pad.UpdateTouches();
    view.reloadButton().Update();
    view.crouchButton().Update();
    view.proneButton().Update();
    view.autoRunButton().Update();
    view.cooldownButton().Refresh();
    // With every = 2 the slots tick on refreshes 0, 2, 4 and so on; with 1 the remainder is 0 each
    // time, so they tick on every pass.
    if (refresh++ % every == 0)
      for (const auto& [id, button] : view.slots()) button->Tick();
    // Weapon slots are numbered from 1.
    for (int n = 1; n <= 3; ++n) view.weaponSlot(n).Update();
    // A pressed stick ends the automatic movement before the stick's direction is written.
    if (stick.IsPressed()) in.AutoMoveLock = 0;
    in.Move = stick.Direction();
    in.TouchPosition = pad.GetLatestPosition();
    in.TouchDelta = pad.GetMaxDelta();
    in.MoveMode = stick.GetMoveMode();
    in.DragStarted = pad.DragStarted();
    // Called once this frame's touch position, delta and drag flag are in place; earlier it would
    // find the previous frame's values.
    in.SampleTouch();
    // Clears the fire requests at the end of the pass, so none carries over into the next frame.
    in.Requests[battle::InputState::kFireA] = in.Requests[battle::InputState::kFireHeld] =
        in.Requests[battle::InputState::kFireB] = false;
    benchmark::DoNotOptimize(in);
  }
  ReportAllocs(state, before);
}

void ControlsFrame_SlotsEveryRefresh_Baseline(benchmark::State& state) { RunBaseline(state, 1); }
BENCHMARK(ControlsFrame_SlotsEveryRefresh_Baseline);

void ControlsFrame_SlotsEverySecondRefresh_Baseline(benchmark::State& state) { RunBaseline(state, 2); }
BENCHMARK(ControlsFrame_SlotsEverySecondRefresh_Baseline);

}  // namespace
