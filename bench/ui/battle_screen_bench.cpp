// One frame of the battle screen's markers: 10 participants' character
// markers, 50 position marks' world markers, the death markers of 5
// teammates and a hit per frame on the damage directions, beside the same
// projections on plain preallocated records; and the battle map's update
// with 30 markers over a small physics scene of indoor volumes. "allocs"
// per frame is reported once warm.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "config/ConfigTables.h"
#include "core/CallbackScheduler.h"
#include "core/PackedIdUtil.h"
#include "engine/Clock.h"
#include "engine/LayerMask.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "support/CountingAllocator.h"
#include "support/HudBattle.h"
#include "support/ViewStage.h"
#include "ui/HudMath.h"
#include "ui/ViewManager.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/MapPrefab.h"
#include "ui/battle/map/BattleMapPanel.h"
#include "ui/battle/BattleMarkerView.h"
#include "ui/battle/CharacterMarkerView.h"
#include "ui/battle/DamageDirectionView.h"
#include "ui/battle/WorldMarkerView.h"
#include "ui/battle/MarkerPrefabs.h"
#include "world/GameMain.h"
#include "world/game/PositionMarkers.h"

namespace {

using namespace kestrel;

// Sets up two lasting scenes, the marker screen and the map, and times one update of each against
// the same arithmetic on plain data. Screen opens the real views over fake battle data and steps
// them with Frame; Map feeds CharacterSource positions to a BattleMapPanel. Both measured
// benchmarks run warm-up updates before they read the allocation count, so that first-time
// allocations stay out of the result. Spot and MarkerPosition compute positions from an index,
// which gives measured and plain loops repeatable input.
constexpr int kParticipants = 10;
constexpr int kMarks = 50;
constexpr int kDeaths = 5;
constexpr int kMapMarkers = 30;

// Spreads points over x -3 to 3, y -1 to 1 and depth 3 to 39. Index 26 gives 26 % 7 - 3 = 2, 26 %
// 3 - 1 = 1 and 3 + 1 * 1.5 = 4.5. The three cycles first coincide again at index 525, so the
// indices used here give distinct points.
engine::Vector3 Spot(int i) {
  return {static_cast<float>(i % 7) - 3.0f, static_cast<float>(i % 3) - 1.0f, 3.0f + static_cast<float>(i % 25) * 1.5f};
}

struct Participant final : battle::IBattleParticipant {
  int id = 0;
  engine::Vector3 position;
  ecs::PackedId GetPackedId() const override { return ecs::PackedId(PackedIdUtil::ComposeKindOwner(10, id)); }
  std::string GetDisplayName() const override { return "P"; }
  int32_t GetCharacterId() const override { return 1; }
  // Alternates by id: 2 is on side 1, 3 on side 2. The ids 2 to 11 therefore put five participants
  // on each side.
  int32_t GetSide() const override { return id % 2 + 1; }
  std::pair<int32_t, int32_t> GetValues() const override { return {80, 20}; }
  int32_t GetValueMaximum() const override { return 100; }
  bool IsGone() const override { return false; }
  int32_t GetStateCode() const override { return 3; }
  engine::Vector3 GetPosition() const override { return position; }
};

struct Screen {
  // Declared before player, whose initialiser reads it; members are initialised in declaration
  // order.
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  testing::HudBattle battle;
  testing::ViewStage stage;
  std::array<Participant, kParticipants> participants;
  testing::FakeCharacter* local = nullptr;
  int frame = 0;

  Screen() {
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    session::AssetProvider::GetInstance().SetSource(testing::HudAssets());
    auto& assets = testing::HudAssets()->assets;
    for (const char* path : ui::BattleMarkerView::kMarkerPrefabs) {
      assets[path] = engine::Ref<engine::Object>(ui::testing::BattleMarkerPrefab(path).get());
    }
    stage.SetMaker([](const std::string& path) {
      // Keeps what follows the last slash. Without a slash rfind returns npos, and npos + 1 wraps
      // to 0, so the whole path is the name.
      const std::string name = path.substr(path.rfind('/') + 1);
      if (name == ui::CharacterMarkerView::kPrefabName) return ui::testing::CharacterMarkerPrefab();
      if (name == ui::WorldMarkerView::kPrefabName) return ui::testing::WorldMarkPrefab();
      if (name == ui::DamageDirectionView::kPrefabName) return ui::testing::DirectionPrefab();
      return testing::HudPrefab(name);
    });
    battle::BattleContext& context = testing::HudBattle::Context();
    settings::BattleSettings::MarkerGroup group;
    group.Duration = 1e6f;
    world::GameMain::GetInstance().SetMarkerRegistry(std::make_unique<world::PositionMarkerRegistry>(group));
    for (int i = 0; i < kMarks; ++i) {
      const engine::Vector3 p = Spot(i);
      // Mark ids run from 1 to 50, which fits uint8_t.
      world::GameMain::GetInstance().GetMarkerRegistry()->AddOrUpdate(static_cast<uint8_t>(i + 1), p.x, p.y, p.z, 0);
    }
    local = &battle.MakeLocal(battle.AddPlayer(testing::HudBattle::kLocal, 1));
    for (int i = 0; i < kParticipants; ++i) {
      participants[i].id = i + 2;
      participants[i].position = Spot(i * 3);
      // The list gets raw pointers into this object's own array, so a Screen must stay at its
      // address for as long as the context uses them. GetScreen allocates it once and never
      // deletes it.
      context.GetListenerList().push_back(&participants[i]);
      // The first five participants also become players under the same ids, 2 to 6. These are the
      // ids reported as killed at the end of the constructor.
      if (i < kDeaths) battle.AddPlayer(static_cast<uint8_t>(i + 2), 1);
    }
    testing::HudBattle::Info().SetSide(1);
    context.SetOptionalInt(0);
    ui::RegisterBattleHudViews();
    ui::ViewManager& views = ui::ViewManager::GetInstance();
    views.Open<ui::CharacterMarkerView>(0, std::any());
    views.Open<ui::WorldMarkerView>(0, std::any());
    views.Open<ui::BattleMarkerView>(0, std::any());
    views.Open<ui::DamageDirectionView>(0, std::any());
    // Reported after the views are opened, with BattleMarkerView already in place.
    for (int i = 0; i < kDeaths; ++i) context.ReportKill({static_cast<uint8_t>(i + 2), 20, 0, {}});
  }

  void Frame() {
    // The clock moves before the tick, so the tick and the view updates after it work with the new
    // time.
    clock->AdvanceSeconds(1.0 / 60);
    player.Tick();
    // The hit's origin cycles through 25 points moved back by 30, so its z runs from 3 - 30 = -27
    // to 39 - 30 = 9 and the direction keeps changing.
    testing::HudBattle::Context().RaiseCharacterHit(local, Spot(frame % 25) + engine::Vector3{0, 0, -30});
    ui::ViewManager::GetInstance().EarlyUpdate();
    ui::ViewManager::GetInstance().LateUpdate();
    CallbackScheduler::GetInstance().Update();
    ++frame;
  }
};

Screen& GetScreen() {
  // Built on first use and kept for the whole process, so both marker benchmarks share it and no
  // destructor runs at exit.
  static auto* s = new Screen();
  return *s;
}

void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void BattleScreenMarkers(benchmark::State& state) {
  Screen& s = GetScreen();
  // 180 frames are three seconds on the manual clock.
  for (int i = 0; i < 180; ++i) s.Frame();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) s.Frame();
  ReportAllocs(state, before);
}
BENCHMARK(BattleScreenMarkers);

// The same projections on plain records: in view, distance, scale, screen
// point, and the distance text when it moved.
struct PlainMarker {
  engine::Vector3 world;
  engine::Vector3 screen;
  float scale = 0;
  // Larger than any real distance, so the first comparison fails to match and the text is written
  // once at the start.
  float shown = 3.4e38f;
  char text[32] = {};
};

void BattleScreenMarkers_Baseline(benchmark::State& state) {
  Screen& s = GetScreen();
  const engine::Ref<engine::Camera>& camera = s.battle.camera;
  // One record per marker plus one for the hit: 10 + 50 + 5 + 1 = 66.
  constexpr int kCount = kParticipants + kMarks + kDeaths + 1;
  std::array<PlainMarker, kCount> markers;
  for (int i = 0; i < kCount; ++i) markers[i].world = Spot(i);
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (PlainMarker& p : markers) {
      if (!ui::HudMath::IsInView(camera, p.world)) continue;
      const float d = engine::Vector3::Distance(camera->transform()->position(), p.world);
      p.scale = ui::HudMath::DistanceScale(d);
      p.screen = ui::HudMath::WorldToScreen(camera, p.world);
      // Formatting is the costly part, so it runs only on a change. Nothing in this loop moves the
      // camera or the points, so a record in view is formatted on the first pass only. The
      // distance is rounded up: 12.2 becomes "13m".
      if (std::fabs(p.shown - d) > 0.001f) {
        p.shown = d;
        std::snprintf(p.text, sizeof p.text, "%.0fm", std::ceil(d));
      }
    }
    benchmark::DoNotOptimize(markers);
  }
  ReportAllocs(state, before);
}
BENCHMARK(BattleScreenMarkers_Baseline);

// ---- the battle map

struct CharacterSource final : ui::IMapCharacterSource {
  engine::Vector3 position;
  ecs::PackedId id;
  engine::Vector3 GetPosition() const override { return position; }
  ecs::PackedId GetId() const override { return id; }
  engine::Vector3 GetFacing() const override { return {0, 0, 1}; }
  int GetIconId() const override { return 0; }
  int GetLifeState() const override { return 0; }
};

// Used as a layer number and, in the plain loop, as the bit 1 << 30, which still fits a positive
// int.
constexpr int kIndoorLayer = 30;

// Four indoor rooms; the markers stand inside and outside them.
void IndoorRooms() {
  engine::LayerMask::SetLayerName(kIndoorLayer, ui::BattleMapPanel::kIndoorLayer);
  for (int i = 0; i < 4; ++i) {
    auto room = testing::HudChild(nullptr, "Room");
    room->SetLayer(kIndoorLayer);
    // Rooms are 10 wide and centred at x 0, 20, 40 and 60, which leaves gaps of 10 between them.
    // Their y range is 0 to 10.
    room->transform()->SetPosition({static_cast<float>(i) * 20.0f, 5, 0});
    room->AddComponent<engine::BoxCollider>()->SetSize({10, 10, 10});
  }
}

// Steps 2.5 along x, so the 30 markers reach from 0 to 72.5 and pass through rooms and gaps:
// marker 8 at x 20 is in the second room, marker 4 at x 10 is between two.
engine::Vector3 MarkerPosition(int i) {
  return {static_cast<float>(i) * 2.5f, static_cast<float>(i % 9), static_cast<float>(i % 4)};
}

ui::MapAsset RotatedFloors() {
  ui::MapAsset asset = testing::MapFloors(4);
  for (auto& f : asset.floors) f.rotation = 15;
  return asset;
}

struct Map {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  std::unique_ptr<testing::MapPrefab> prefab;
  std::unique_ptr<ui::BattleMapPanel> map;
  std::vector<std::shared_ptr<CharacterSource>> tracked;

  Map() {
    IndoorRooms();
    prefab = std::make_unique<testing::MapPrefab>(nullptr);
    map = std::make_unique<ui::BattleMapPanel>(prefab->First(), prefab->Second(), RotatedFloors());
    for (int i = 0; i < kMapMarkers; ++i) {
      auto t = std::make_shared<CharacterSource>();
      t->position = MarkerPosition(i);
      t->id = ecs::PackedId(PackedIdUtil::ComposeKindOwner(10, i));
      tracked.push_back(t);
      // The marker data is given a raw pointer; the shared pointer in tracked keeps the source
      // alive behind it.
      map->CreateMarker(std::make_shared<ui::CharacterMarkerData>(t.get()));
    }
    map->FollowPlayer(0);
  }
};

void BattleMapUpdate(benchmark::State& state) {
  static auto* m = new Map();
  for (int i = 0; i < 60; ++i) m->map->Update(1.0f / 60);
  const long before = kestrel::testing::AllocationCount();
  int frame = 0;
  for (auto _ : state) {
    // Only the first marker moves, one unit per frame from 0 to 59 and back to 0. It enters and
    // leaves rooms on the way: x 5 is at a wall, x 10 outside, x 20 inside.
    m->tracked[0]->position.x = static_cast<float>(frame++ % 60);
    m->map->Update(1.0f / 60);
  }
  ReportAllocs(state, before);
}
BENCHMARK(BattleMapUpdate);

// The same floor lookups and placements on plain transforms, without markers.
struct PlainMap {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  ui::MapAsset asset = RotatedFloors();
  std::vector<engine::Vector3> positions;
  std::vector<engine::Ref<engine::Transform>> icons;

  PlainMap() {
    IndoorRooms();
    asset.sharedFloorId = 2;
    asset.topFloorId = 3;
    // Marker heights run from 0 to 8, so they fall on both sides of this value.
    asset.topHeight = 6;
    for (int i = 0; i < kMapMarkers; ++i) {
      positions.push_back(MarkerPosition(i));
      icons.push_back(testing::HudChild(nullptr, "Icon")->transform());
    }
  }
};

void BattleMapUpdate_Baseline(benchmark::State& state) {
  static auto* m = new PlainMap();
  const long before = kestrel::testing::AllocationCount();
  // 0.2617994 radians is 15 degrees, the rotation RotatedFloors gives each floor.
  const float c = std::cos(0.2617994f), s = std::sin(0.2617994f);
  int frame = 0;
  for (auto _ : state) {
    m->positions[0].x = static_cast<float>(frame++ % 60);
    int floors = 0;
    for (size_t i = 0; i < m->positions.size(); ++i) {
      const engine::Vector3 p = m->positions[i];
      floors += ui::BattleMapPanel::FindFloor(m->asset, p, 1 << kIndoorLayer);
      // Turns x and z by the floor angle, doubles them and lays them out as x and y. A point at x
      // 10, z 0 lands at about (19.3, -5.2).
      m->icons[i]->SetLocalPosition({(p.x * c + p.z * s) * 2, (-p.x * s + p.z * c) * 2, 2});
    }
    // Summing the floors and using the sum keeps the lookups from being optimised away.
    benchmark::DoNotOptimize(floors);
  }
  ReportAllocs(state, before);
}
BENCHMARK(BattleMapUpdate_Baseline);

}  // namespace
