#pragma once
// Every enabled tagged zone, in the order registered. The world side feeds
// these zones their candidate objects.

#include <vector>

#include "core/Singleton.h"

namespace kestrel::app {
class TagList;
}

namespace kestrel::ui {

class ZoneRegistry final : public Singleton<ZoneRegistry> {
 public:
  /// A zone registered twice stays listed once.
  void Register(app::TagList* zone);
  void Unregister(app::TagList* zone);
  bool Contains(const app::TagList* zone) const;
  const std::vector<app::TagList*>& Zones() const { return zones_; }

 private:
  friend class Singleton<ZoneRegistry>;
  ZoneRegistry() = default;
  std::vector<app::TagList*> zones_;
};

}  // namespace kestrel::ui
