// Reveal reports, reveal lists and target reports with any player indices,
// durations and positions (NaN and infinities too) into the enemy-reveal and
// source marker views of a running battle, with frames of any length between
// them. The views must keep one marker per revealed player and give every
// released marker back to the pool.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/Clock.h"
#include "engine/Player.h"
#include "support/HudBattle.h"
#include "support/ViewStage.h"
#include "ui/ViewManager.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/EnemyRevealView.h"
#include "ui/battle/SourceMarkerView.h"

namespace {

using namespace kestrel;

// GetWorld builds this once and keeps it for every input, so active markers, pool contents and
// clock time carry over from one input to the next.
struct World {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  testing::HudBattle battle;
  testing::ViewStage stage;
  ui::EnemyRevealView* reveal = nullptr;
  ui::SourceMarkerView* source = nullptr;

  World() {
    // Set before Open below needs a prefab. The prefab is named by the last part of the path; a
    // path without a slash is used whole, since npos + 1 is 0.
    stage.SetMaker([](const std::string& path) { return testing::HudPrefab(path.substr(path.rfind('/') + 1)); });
    // Players 0 to 15 on alternating teams; 16 and up are unknown to the session.
    for (uint8_t i = 0; i < 16; ++i) battle.AddPlayer(i, i % 2 + 1, {0, 0, static_cast<float>(i)});
    ui::RegisterBattleHudViews();
    ui::ViewManager& views = ui::ViewManager::GetInstance();
    views.Open<ui::EnemyRevealView>(0, std::any());
    views.Open<ui::SourceMarkerView>(0, std::any());
    reveal = views.GetView<ui::EnemyRevealView>();
    source = views.GetView<ui::SourceMarkerView>();
  }
};

World& GetWorld() {
  static auto* w = new World();
  return *w;
}

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  // The reads below don't check bounds, so a caller must first ask here for all the bytes it will
  // take.
  bool Has(size_t n) const { return at + n <= size; }
  uint8_t Byte() { return data[at++]; }
  uint32_t U32() {
    uint32_t v;
    std::memcpy(&v, data + at, 4);
    at += 4;
    return v;
  }
  float Float() {
    float v;
    std::memcpy(&v, data + at, 4);
    at += 4;
    return v;
  }
  engine::Vector3 Vector() {
    const float x = Float(), y = Float();
    return {x, y, Float()};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  World& w = GetWorld();
  battle::BattleContext& context = testing::HudBattle::Context();
  Reader in{data, size};
  while (in.Has(1)) {
    switch (in.Byte() % 4) {
      case 0: {
        // One flag byte, one index, four for the duration and twelve for the position make 18. A
        // shorter tail ends the input before a half-filled report is raised.
        if (!in.Has(18)) return 0;
        battle::RevealReport r;
        r.flag = in.Byte();
        r.playerIndex = in.Byte();
        r.durationMs = in.U32();
        r.position = in.Vector();
        context.RaiseEnemyRevealed(r);
        break;
      }
      case 1: {
        if (!in.Has(2)) return 0;
        battle::TargetReport r;
        r.sourceIndex = in.Byte();
        r.targetIndex = in.Byte();
        context.RaiseTargetReport(r);
        break;
      }
      case 2: {
        if (!in.Has(2)) return 0;
        const bool sideTwo = in.Byte() & 1;
        battle::RevealList list;
        // Up to seven entries of 13 bytes. The braces fix the order of the two reads, index first.
        // If the input runs short, the list is raised with the entries read so far, possibly none.
        for (int n = in.Byte() % 8; n > 0 && in.Has(13); --n) list.entries.push_back({in.Byte(), in.Vector()});
        if (sideTwo) {
          context.RaiseSideTwoRevealed(list);
        } else {
          context.RaiseSideOneRevealed(list);
        }
        break;
      }
      default: {
        if (!in.Has(4)) return 0;
        const float dt = in.Float();
        // Keeps the step finite, non-negative and under ten seconds: -23.5 gives 3.5, NaN gives 0.
        // The clock moves first so that the tick and the views see the new time.
        w.clock->AdvanceSeconds(std::isfinite(dt) ? std::fabs(std::fmod(dt, 10.0f)) : 0.0);
        w.player.Tick();
        ui::ViewManager::GetInstance().EarlyUpdate();
        ui::ViewManager::GetInstance().LateUpdate();
        break;
      }
    }
    // Two active markers with the same index would fail here, because MarkerOf can return just one
    // of them.
    for (ui::IHudMarker* m : w.reveal->activeMarkers()) {
      if (w.reveal->MarkerOf(m->GetIndex()) != m) std::abort();
    }
    // A marker that is neither active nor pooled makes the sum fall below kPoolSize. A larger sum
    // is allowed.
    if (w.reveal->activeMarkers().size() + w.reveal->PoolCount() < ui::EnemyRevealView::kPoolSize) std::abort();
  }
  return 0;
}
