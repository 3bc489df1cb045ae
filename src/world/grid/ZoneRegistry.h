#pragma once
// Every enabled tagged zone, in the order registered. The world side feeds
// these zones their candidate objects.

#include <vector>

#include "core/Singleton.h"

namespace kestrel::world {

class TagList;

class ZoneRegistry final : public Singleton<ZoneRegistry> {
 public:
  /// A zone registered twice stays listed once.
  void Register(TagList* zone);
  void Unregister(TagList* zone);
  bool Contains(const TagList* zone) const;
  const std::vector<TagList*>& Zones() const { return zones_; }

 private:
  friend class Singleton<ZoneRegistry>;
  ZoneRegistry() = default;
  std::vector<TagList*> zones_;
};

}  // namespace kestrel::world
