// Map data of any number of floors with any ids, heights, rotations and sizes
// (NaN and infinities too) through the battle map's floor build, then floor
// lookups, floor selection and frames with a marker on it. The build must
// keep its images and buttons to the listed floors and never index past them.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/Clock.h"
#include "engine/LayerMask.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "support/HudBattle.h"
#include "ui/battle/MapPrefab.h"
#include "ui/battle/map/BattleMapPanel.h"

namespace {

using namespace kestrel;

struct Source final : ui::IMapCharacterSource {
  engine::Vector3 position;
  engine::Vector3 GetPosition() const override { return position; }
  ecs::PackedId GetId() const override { return ecs::PackedId(1); }
};

struct World {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  testing::HudBattle battle;
  testing::MapPrefab prefab{nullptr};
  std::unique_ptr<ui::BattleMapPanel> map;
  Source source;

  World() {
    engine::LayerMask::SetLayerName(30, ui::BattleMapPanel::kIndoorLayer);
    auto room = testing::MapNode("Room", nullptr);
    room->SetLayer(30);
    room->AddComponent<engine::BoxCollider>()->SetSize({10, 10, 10});
    map = std::make_unique<ui::BattleMapPanel>(prefab.First(), prefab.Second(), ui::MapAsset());
    map->CreateMarker(std::make_shared<ui::CharacterMarkerData>(&source));
    map->FollowPlayer(0);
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
  bool Has(size_t n) const { return at + n <= size; }
  uint8_t Byte() { return data[at++]; }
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
  Reader in{data, size};
  if (!in.Has(1)) return 0;
  ui::MapAsset asset;
  for (int n = in.Byte() % 12; n > 0 && in.Has(29); --n) {
    ui::MapFloorEntry f;
    f.id = static_cast<int8_t>(in.Byte());
    f.origin = in.Vector();
    f.rotation = in.Float();
    f.sizeA = in.Float();
    f.sizeB = in.Float();
    f.baseHeight = in.Float();
    asset.floors.push_back(f);
  }
  const size_t listed = asset.floors.size();
  w.map->BuildFloors(asset);
  if (w.map->floorImages().size() > listed || w.map->floorButtons().size() != w.map->floorImages().size()) std::abort();
  while (in.Has(13)) {
    const uint8_t op = in.Byte();
    const engine::Vector3 p = in.Vector();
    w.source.position = p;
    switch (op % 4) {
      case 0:
        w.map->GetFloorAt(p);
        break;
      case 1:
        w.map->ShowFloor(static_cast<int8_t>(op));
        break;
      case 2:
        w.map->EnterFullMode();
        w.map->Update(0.1f);
        w.map->ExitFullMode();
        break;
      default:
        w.map->Update(std::isfinite(p.x) ? std::fabs(std::fmod(p.x, 1.0f)) : 0.0f);
        break;
    }
  }
  return 0;
}
