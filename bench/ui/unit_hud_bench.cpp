// One frame of the unit heads-up views: the unit control view over 10 units,
// the team scoreboard with 10 items and the team-mate spectate panel, run
// through the view manager; beside the same engine frame with the same reads
// of the units, players and mates and the same writes into plain preallocated
// records. The scoreboard
// clock's buffer rewrite is measured alone. "allocs" per iteration is
// reported once warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "config/ConfigTables.h"
#include "engine/Clock.h"
#include "engine/Player.h"
#include "support/CountingAllocator.h"
#include "support/HudBattle.h"
#include "support/ViewStage.h"
#include "ui/ViewManager.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/UnitHudFixture.h"

namespace {

using namespace kestrel;
using namespace kestrel::ui::testing;

constexpr int kUnits = 10;
constexpr int kPlayers = 10;
constexpr int kMates = 5;

// One battle scene that feeds the views and the baseline alike. The units, players, mates and
// spectate list are kept as members so that the baseline can query the very objects the views
// read.
struct Hud {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  testing::HudBattle battle;
  testing::ViewStage stage;
  HudSide side;
  std::vector<std::unique_ptr<HudUnit>> units;
  std::vector<std::unique_ptr<HudPlayer>> players;
  std::map<uint8_t, HudMate> mates;
  std::shared_ptr<HudSpectateList> list = std::make_shared<HudSpectateList>();
  float now = 0;

  Hud() {
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    session::AssetProvider::GetInstance().SetSource(testing::HudAssets());
    stage.SetMaker([](const std::string& path) {
      // Takes the part after the last slash. A path with no slash also works: rfind gives npos,
      // adding 1 wraps it to 0, and the whole path is the name.
      const std::string name = path.substr(path.rfind('/') + 1);
      if (name == ui::UnitControlView::kPrefabName) return UnitControlPrefab();
      if (name == ui::TeamScoreboardView::kPrefabName) return ScoreboardPrefab();
      if (name == ui::SpectatePanelView::kPrefabName) return SpectatePrefab();
      return testing::HudPrefab(name);
    });
    battle::BattleContext& context = testing::HudBattle::Context();
    for (int i = 0; i < kUnits; ++i) {
      // The context stores raw pointers to the units, so each is allocated on its own. Units held
      // by value would move when the vector grows and leave those pointers dangling. The players
      // below are held the same way.
      units.push_back(std::make_unique<HudUnit>(100 + i, 2 + i % 3));
      units.back()->counted = true;
      units.back()->count = 2;
      context.GetUnits().push_back(units.back().get());
    }
    side.current = units[3]->id;
    side.named = 2;
    context.SetModePanels(&side, nullptr);
    for (int i = 0; i < kPlayers; ++i) {
      players.push_back(std::make_unique<HudPlayer>(static_cast<uint8_t>(i + 1), i < 5 ? 1 : 2));
      players.back()->values = {80, 20};
      context.GetListenerList().push_back(players.back().get());
    }
    // Mates 2 to 6. Taking &mates[p] while still adding entries is fine because a std::map doesn't
    // move its elements; with a vector the earlier pointers could go stale.
    for (uint8_t p = 2; p < 2 + kMates; ++p) list->members.push_back({p, &mates[p], false});
    list->watched = 3;
    // The list is a shared_ptr that Hud keeps as well, so the baseline reads the same members and
    // the same watched player.
    battle::BattleManager::GetInstance()->SetTeamSpectateController(list);
    battle.AddPlayer(3, 1);
    context.SetPhaseDuration(300);
    context.SetPhaseEnd(300);
    ui::RegisterBattleHudViews();
    ui::ViewManager& views = ui::ViewManager::GetInstance();
    // The views are opened last, after the units, players, mates and phase times are in place, so
    // they find complete data from the start.
    views.Open<ui::UnitControlView>(0, std::any());
    views.Open<ui::TeamScoreboardView>(0, std::any());
    views.Open<ui::SpectatePanelView>(0, std::any());
  }

  /// The frame around the views: the engine's tick over the same scene and the battle clock.
  void EngineFrame() {
    // The engine's clock and the battle clock are separate and move by the same 1/60 second here.
    // Advancing just one would let them drift apart.
    clock->AdvanceSeconds(1.0 / 60);
    player.Tick();
    now += 1.0f / 60;
    battle::ActiveBattle::GetSession()->GetClock().Reset(now);
  }

  // EngineFrame plus the two view passes. The baseline runs EngineFrame too, so the difference
  // between the results comes from the views and not from the tick.
  void Frame() {
    EngineFrame();
    ui::ViewManager::GetInstance().EarlyUpdate();
    ui::ViewManager::GetInstance().LateUpdate();
  }
};

Hud& GetHud() {
  static auto* h = new Hud();
  return *h;
}

// Divides by the number of timed iterations, so it has to run after the loop has finished.
void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void UnitHudFrames(benchmark::State& state) {
  Hud& h = GetHud();
  // Two seconds of battle time before counting, so allocations from the views' first frames stay
  // out of the result.
  for (int i = 0; i < 120; ++i) h.Frame();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) h.Frame();
  ReportAllocs(state, before);
}
BENCHMARK(UnitHudFrames);

// The same frame around the views, then the same queries into plain records:
// each unit's flags and row place, each player's two fills, each mate's state,
// and the clock's five characters.
struct PlainEntry {
  int flags = 0;
  float x = 0;
};
struct PlainItem {
  float value = 0, second = 0;
  bool state = false, badge = false;
};

void UnitHudFrames_Baseline(benchmark::State& state) {
  Hud& h = GetHud();
  std::array<PlainEntry, kUnits> entries;
  std::array<PlainItem, kPlayers> items;
  std::array<int, kMates> slots{};
  std::string clock = ui::TeamScoreboardView::kClockStart;
  int seconds = 300;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    h.EngineFrame();
    const ecs::PackedId current = h.side.GetCurrentUnitId();
    // Counted during the first pass over the units and needed in full by the row placement, which
    // is why that is a second loop.
    int present = 0;
    for (int i = 0; i < kUnits; ++i) {
      const HudUnit& u = *h.units[static_cast<size_t>(i)];
      // Each query adds to the stored number, so none of the calls can be left out. A present unit
      // with another owner that is current and not destroyed gives 1 + 8 + 16 = 25, and a shown
      // count of 2 makes it 27.
      int flags = u.IsPresent() ? 1 : 3;
      flags += u.GetOwnerId() == 1 ? 4 : 8;
      if (u.GetId() == current) flags += 16;
      if (u.IsDestroyed()) flags += 32;
      entries[static_cast<size_t>(i)].flags = flags + (u.ShowsCountedAction() ? u.GetCount() : 0);
      present += u.IsPresent() ? 1 : 0;
    }
    // Centres the row of present units on zero at 43 apart. With ten present the first is at
    // -193.5 and the last at 193.5; with one it is at 0.
    for (int k = 0; k < kUnits; ++k) entries[static_cast<size_t>(k)].x = (1 - present) * 43 * 0.5f + k * 43.0f;
    for (int i = 0; i < kPlayers; ++i) {
      const HudPlayer& p = *h.players[static_cast<size_t>(i)];
      // Both values are turned into a share of the same maximum and held between 0 and 1, so a
      // value above the maximum still gives a full bar.
      const auto [a, b] = p.GetValues();
      const float m = static_cast<float>(p.GetValueMaximum());
      items[static_cast<size_t>(i)] = {std::clamp(a / m, 0.0f, 1.0f), std::clamp(b / m, 0.0f, 1.0f), p.GetStateFlag(),
                                       p.HasBadge()};
    }
    for (int i = 0; i < kMates; ++i) {
      const uint8_t p = h.list->members[static_cast<size_t>(i)].playerIndex;
      // Being out is tested first, so a mate who is both out and watched gets 3, not 1.
      slots[static_cast<size_t>(i)] = h.list->IsOut(p) ? 3 : (h.list->IsWatched(p) ? 1 : 2);
    }
    // The assignment inside the call passes on the new number: 299 in the first iteration, down to
    // 0, then 300 again. The text therefore differs each time and the rewrite has something to
    // change.
    ui::TeamScoreboardView::WriteClock(clock, seconds = seconds > 0 ? seconds - 1 : 300);
    benchmark::DoNotOptimize(entries);
    benchmark::DoNotOptimize(items);
    benchmark::DoNotOptimize(slots);
    benchmark::DoNotOptimize(clock);
  }
  ReportAllocs(state, before);
}
BENCHMARK(UnitHudFrames_Baseline);

void ClockRewrite(benchmark::State& state) {
  std::string clock = ui::TeamScoreboardView::kClockStart;
  int seconds = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    ui::TeamScoreboardView::WriteClock(clock, seconds);
    // Wraps after 3599, which is 59:59, so the minutes stay within two digits and the text within
    // five characters. The baseline goes through the same seconds.
    seconds = (seconds + 1) % 3600;
    benchmark::DoNotOptimize(clock);
  }
  ReportAllocs(state, before);
}
BENCHMARK(ClockRewrite);

// The same text written by formatting it into the same string.
void ClockRewrite_Baseline(benchmark::State& state) {
  std::string clock = ui::TeamScoreboardView::kClockStart;
  int seconds = 0;
  char text[16];
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    // The minutes are padded with a space and the seconds with a zero, so 65 gives " 1:05". Below
    // 3600 the result is exactly five characters long, which is the length the assign relies on.
    std::snprintf(text, sizeof text, "%2d:%02d", seconds / 60, seconds % 60);
    clock.assign(text, 5);
    seconds = (seconds + 1) % 3600;
    benchmark::DoNotOptimize(clock);
  }
  ReportAllocs(state, before);
}
BENCHMARK(ClockRewrite_Baseline);

}  // namespace
