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
#include "support/FuzzBytes.h"
#include "support/HudBattle.h"
#include "ui/battle/MapPrefab.h"
#include "ui/battle/map/BattleMapPanel.h"

namespace {

using namespace kestrel;

// The character behind the one marker. Only its position changes, set before each operation on the
// map; the other answers are fixed.
struct Source final : ui::IMapCharacterSource {
  engine::Vector3 position;
  engine::Vector3 GetPosition() const override { return position; }
  ecs::PackedId GetId() const override { return ecs::PackedId(1); }
  engine::Vector3 GetFacing() const override { return {0, 0, 1}; }
  int GetIconId() const override { return 0; }
  int GetLifeState() const override { return 0; }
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
    // The marker data gets the address of source, so World must stay where it is. GetWorld
    // allocates it once and never moves or frees it.
    map->CreateMarker(std::make_shared<ui::CharacterMarkerData>(&source));
    map->FollowPlayer(0);
  }
};

World& GetWorld() {
  static auto* w = new World();
  return *w;
}

engine::Vector3 ReadVector(const uint8_t*& p, const uint8_t* end) {
  const float x = testing::FuzzRead<float>(p, end), y = testing::FuzzRead<float>(p, end);
  return {x, y, testing::FuzzRead<float>(p, end)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  World& w = GetWorld();
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  if (p == end) return 0;
  ui::MapAsset asset;
  // The count is 0 to 11, so a first byte of 14 asks for two floors. Each takes 29 bytes: one for
  // the id, twelve for the origin and sixteen for the four floats. The loop stops early when less
  // than a whole floor is left.
  for (int n = testing::FuzzRead<uint8_t>(p, end) % 12; n > 0 && end - p >= 29; --n) {
    ui::MapFloorEntry f;
    // Read as signed, so negative ids come up, and nothing here stops two floors from sharing an
    // id.
    f.id = testing::FuzzRead<int8_t>(p, end);
    f.origin = ReadVector(p, end);
    f.rotation = testing::FuzzRead<float>(p, end);
    f.sizeA = testing::FuzzRead<float>(p, end);
    f.sizeB = testing::FuzzRead<float>(p, end);
    f.baseHeight = testing::FuzzRead<float>(p, end);
    asset.floors.push_back(f);
  }
  const size_t listed = asset.floors.size();
  w.map->BuildFloors(asset);
  // The build may leave listed floors out but not add any, and the buttons must match the images
  // in number.
  testing::FuzzCheck(w.map->floorImages().size() <= listed &&
                     w.map->floorButtons().size() == w.map->floorImages().size());
  // An operation is one selector byte and a twelve-byte position; a shorter tail is ignored.
  while (end - p >= 13) {
    const uint8_t op = testing::FuzzRead<uint8_t>(p, end);
    const engine::Vector3 at = ReadVector(p, end);
    w.source.position = at;
    switch (op % 4) {
      case 0:
        w.map->GetFloorAt(at);
        break;
      case 1:
        // The remainder is 1 here, yet as a signed byte op covers both signs: 5 stays 5 and 253
        // becomes -3.
        w.map->ShowFloor(static_cast<int8_t>(op));
        break;
      case 2:
        // Full mode is left again after one frame, so the next operation doesn't start in it.
        w.map->EnterFullMode();
        w.map->Update(0.1f);
        w.map->ExitFullMode();
        break;
      default:
        // The x coordinate doubles as the frame length, cut to below one second: -2.25 gives 0.25.
        w.map->Update(std::isfinite(at.x) ? std::fabs(std::fmod(at.x, 1.0f)) : 0.0f);
        break;
    }
  }
  return 0;
}
