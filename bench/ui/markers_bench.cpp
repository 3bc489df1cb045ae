// One frame of the heads-up world markers: 20 revealed enemies and 10 own
// units, each projected through the battle camera, scaled by distance and
// placed, with one reveal repeated per frame; beside the same projections on
// plain preallocated records. "allocs" per frame is reported once warm.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "config/ConfigTables.h"
#include "engine/Clock.h"
#include "engine/Player.h"
#include "support/CountingAllocator.h"
#include "support/HudBattle.h"
#include "support/ViewStage.h"
#include "ui/HudMath.h"
#include "ui/ViewManager.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/EnemyRevealView.h"
#include "ui/battle/UnitMarkerView.h"

namespace {

using namespace kestrel;

constexpr int kReveals = 20;
constexpr int kUnits = 10;

// Spreads the points over five columns, three heights and a growing depth, so no two indices share
// a point. Spot(7) is {0, 0, 13.5}; indices 0 to 19 cover depths from 3 to 31.5.
engine::Vector3 Spot(int i) {
  return {static_cast<float>(i % 5) - 2.0f, static_cast<float>(i % 3) - 1.0f, 3.0f + static_cast<float>(i) * 1.5f};
}

// The battle scene that both marker benchmarks use. The baseline takes its camera from here, so
// both project through the same one.
struct Markers {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  testing::HudBattle battle;
  testing::ViewStage stage;
  std::array<testing::FakeUnit, kUnits> units;
  battle::RevealReport report;
  int frame = 0;

  Markers() {
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    session::AssetProvider::GetInstance().SetSource(testing::HudAssets());
    stage.SetMaker([](const std::string& path) { return testing::HudPrefab(path.substr(path.rfind('/') + 1)); });
    battle::BattleContext& context = testing::HudBattle::Context();
    for (int i = 0; i < kUnits; ++i) {
      units[i].id = ecs::PackedId(100 + i);
      units[i].owner = 2;
      units[i].position = Spot(i);
      context.GetUnits().push_back(&units[i]);
    }
    battle.AddPlayer(2, 1);
    // Players 10 to 29 stand at the twenty spots. The reports raised below and in Frame use the
    // same 10 + i numbering, so each one names a player added here.
    for (int i = 0; i < kReveals; ++i) battle.AddPlayer(static_cast<uint8_t>(10 + i), 2, Spot(i));
    context.SetPhaseValue(1);
    ui::RegisterBattleHudViews();
    ui::ViewManager& views = ui::ViewManager::GetInstance();
    views.Open<ui::BattleNoticeView>(0, std::any());
    views.Open<ui::UnitMarkerView>(0, std::any());
    views.Open<ui::EnemyRevealView>(0, std::any());
    // Static because its address is sent to the marker view, and a local would be gone once the
    // constructor returns. Its id, 1, matches none of the units, which have 100 to 109.
    static testing::FakeUnit nobody;
    nobody.id = ecs::PackedId(1);
    views.SendToView<ui::UnitMarkerView>(ui::ViewArgs{static_cast<battle::ITrackedObject*>(&nobody)});
    // The largest 32-bit value, about 49.7 days in milliseconds, so no reveal runs out while the
    // benchmark is going.
    report.durationMs = 0xFFFFFFFFu;
    for (int i = 0; i < kReveals; ++i) {
      report.playerIndex = static_cast<uint8_t>(10 + i);
      report.position = Spot(i);
      context.RaiseEnemyRevealed(report);
    }
  }

  // Time moves first, then one reveal is raised again, then the two view passes run, so they see
  // both the new time and the repeated report. Reveals are taken in turn: frame 23 repeats number
  // 3, which is player 13.
  void Frame() {
    clock->AdvanceSeconds(1.0 / 60);
    player.Tick();
    report.playerIndex = static_cast<uint8_t>(10 + frame % kReveals);
    report.position = Spot(frame % kReveals);
    testing::HudBattle::Context().RaiseEnemyRevealed(report);
    ui::ViewManager::GetInstance().EarlyUpdate();
    ui::ViewManager::GetInstance().LateUpdate();
    ++frame;
  }
};

Markers& GetMarkers() {
  static auto* m = new Markers();
  return *m;
}

// Call it after the loop, when iterations() is final, with a count taken just before the loop. The
// result is an average, so one allocation every second frame shows as 0.5.
void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void MarkerFrames(benchmark::State& state) {
  Markers& m = GetMarkers();
  // Two seconds of frames ahead of the count. Each of the twenty reveals is repeated six times, so
  // buffers that grow on first use have done so.
  for (int i = 0; i < 120; ++i) m.Frame();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) m.Frame();
  ReportAllocs(state, before);
}
BENCHMARK(MarkerFrames);

// The same projections on plain records: in view, distance, scale, screen
// point, and the distance text when it moved.
struct PlainMarker {
  engine::Vector3 world;
  engine::Vector3 screen;
  float scale = 0;
  float remaining = 1e9f;
  // Far from any real distance, so the first comparison sees a change and the text gets written.
  float shown = 3.4e38f;
  char text[32] = {};
};

void MarkerFrames_Baseline(benchmark::State& state) {
  Markers& m = GetMarkers();
  const engine::Ref<engine::Camera>& camera = m.battle.camera;
  std::array<PlainMarker, kReveals + kUnits> markers;
  // Records 0 to 19 take the reveal spots. Records 20 to 29 wrap round to spots 0 to 9, which are
  // the places of the ten units.
  for (int i = 0; i < kReveals + kUnits; ++i) markers[i].world = Spot(i % kReveals);
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (int i = 0; i < kReveals + kUnits; ++i) {
      PlainMarker& p = markers[i];
      if (!ui::HudMath::IsInView(camera, p.world)) continue;
      const float d = engine::Vector3::Distance(camera->transform()->position(), p.world);
      p.scale = ui::HudMath::DistanceScale(d);
      p.screen = ui::HudMath::WorldToScreen(camera, p.world);
      // Text belongs to the reveals alone, the first twenty records. Neither the camera nor the
      // points move in this loop, so a visible reveal is formatted in the first iteration and then
      // skipped.
      if (i < kReveals && std::fabs(p.shown - d) > 0.001f) {
        p.shown = d;
        // The floor comes first because %.0f rounds to the nearest whole number: 13.7 has to read
        // 13m, not 14m.
        std::snprintf(p.text, sizeof p.text, "%.0fm", std::floor(d));
      }
      p.remaining -= 1.0f / 60;
    }
    benchmark::DoNotOptimize(markers);
  }
  ReportAllocs(state, before);
}
BENCHMARK(MarkerFrames_Baseline);

}  // namespace
