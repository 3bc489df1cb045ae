/*
 * Keeps the zones as plain pointers in a vector where Register refuses null and duplicates, and
 * Unregister of an unknown zone changes nothing.
 */
#include "world/grid/ZoneRegistry.h"

#include <algorithm>

namespace kestrel::world {

void ZoneRegistry::Register(TagList* zone) {
  if (zone == nullptr || Contains(zone)) return;
  zones_.push_back(zone);
}

void ZoneRegistry::Unregister(TagList* zone) {
  zones_.erase(std::remove(zones_.begin(), zones_.end(), zone), zones_.end());
}

bool ZoneRegistry::Contains(const TagList* zone) const {
  return std::find(zones_.begin(), zones_.end(), zone) != zones_.end();
}

}  // namespace kestrel::world
