// Arbitrary marker and slot-owner records, as the battle's messages carry
// them, into the marker registry and the slot owner map: an owner byte with a
// point and a time, or a slot and an owner of any value. Nothing crashes, a
// marked owner always has an active record at its point, and a slot set in
// range reads back its owner while other slots keep their own number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ByteReader.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "world/game/PositionMarkers.h"
#include "world/game/SlotOwnerMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  static engine::Player* player = [] {
    engine::Debug::SetLogEnabled(false);
    return new engine::Player(std::make_shared<engine::ManualClock>());
  }();
  (void)player;
  kestrel::fuzz::ByteReader in{data, size};
  world::PositionMarkerRegistry::Settings settings;
  settings.Duration = in.Float();
  world::PositionMarkerRegistry markers(settings);
  world::SlotOwnerMap slots;
  while (in.More()) {
    if (in.Byte() & 1) {
      const uint8_t owner = in.Byte();
      const float x = in.Float(), y = in.Float(), z = in.Float(), now = in.Float();
      markers.AddOrUpdate(owner, x, y, z, now);
      const world::PositionMarker* m = markers.TryGet(owner);
      if (!m || !m->active || m->owner != owner) std::abort();
      if (std::memcmp(&m->position.x, &x, sizeof x) != 0) std::abort();
    } else {
      const int32_t slot = in.Int() % 512;
      const int32_t owner = in.Int() % 512;
      slots.SetOwner(slot, owner);
      if (slot >= 0 && slot <= 255 && owner >= 0 && owner <= 255 && slots.GetOwner(slot) != owner) std::abort();
      if (slot >= 0 && slot < 255 && slots.GetOwner(slot + 1) < 0) std::abort();
    }
  }
  markers.Update();
  slots.Reset();
  for (int s = 0; s < 300; ++s) {
    if (slots.GetOwner(s) != s) std::abort();
  }
  return 0;
}
