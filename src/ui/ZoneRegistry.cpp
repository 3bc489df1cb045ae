/*
 * Keeps a list of borrowed zone pointers, duplicates and null refused on entry, so a zone must be
 * unregistered before it is destroyed.
 */
#include "ui/ZoneRegistry.h"

#include <algorithm>

namespace kestrel::ui {

void ZoneRegistry::Register(app::TagList* zone) {
  if (zone == nullptr || Contains(zone)) return;
  zones_.push_back(zone);
}

void ZoneRegistry::Unregister(app::TagList* zone) {
  zones_.erase(std::remove(zones_.begin(), zones_.end(), zone), zones_.end());
}

bool ZoneRegistry::Contains(const app::TagList* zone) const {
  return std::find(zones_.begin(), zones_.end(), zone) != zones_.end();
}

}  // namespace kestrel::ui
