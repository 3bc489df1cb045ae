#include "world/level/MountVolume.h"

namespace kestrel::world {

std::unique_ptr<engine::Component> MountVolume::Clone() const {
  auto copy = std::make_unique<MountVolume>();
  copy->data = data;  // a copy starts without an occupant
  return copy;
}

}  // namespace kestrel::world
