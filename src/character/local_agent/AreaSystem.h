#pragma once
// The battle's map areas as the player's movement reads them: each area
// registers its box, its three zone values and its name row, and gets a
// handle to unregister with. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/Geometry.h"

namespace kestrel::character {

class AreaSystem {
 public:
  struct Area {
    int32_t handle = 0;
    int32_t areaId = 0;
    engine::Bounds bounds;
    int32_t zoneValues[3] = {0, 0, 0};
    int32_t nameId = 0;
  };

  static AreaSystem& GetInstance();
  /// Gives a handle above 0.
  int32_t Register(int32_t areaId, const engine::Bounds& bounds, int32_t zone1, int32_t zone2, int32_t zone3,
                   int32_t nameId);
  /// An unknown handle changes nothing.
  void Unregister(int32_t handle);
  /// The first registered area holding the point; null when none does.
  const Area* Find(const engine::Vector3& point) const;
  const std::vector<Area>& GetAreas() const { return areas_; }
  void Clear() { areas_.clear(); }

 private:
  std::vector<Area> areas_;
  int32_t nextHandle_ = 1;
};

}  // namespace kestrel::character
