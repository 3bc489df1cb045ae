#pragma once
// A box-shaped volume of the level that one placed device can sit on: its
// width and depth, a side point in its own space, and the slot naming the
// device on it. Main thread only.

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace kestrel::world {

class VolumeSensor;

struct MountVolumeData {
  /// x is the width, z the depth.
  engine::Vector3 size{1, 1, 1};
  /// A local point of one side.
  engine::Vector3 sidePoint;
  engine::Vector3 GetSize() const { return size; }
  engine::Vector3 GetSidePoint() const { return sidePoint; }
  engine::Vector3 GetOppositeSidePoint() const { return {-sidePoint.x, sidePoint.y, -sidePoint.z}; }
};

class OccupantSlot {
 public:
  void SetOccupant(VolumeSensor* device) { occupant_ = device; }
  /// Only the current occupant is cleared.
  void ClearOccupant(VolumeSensor* device) {
    if (occupant_ == device) occupant_ = nullptr;
  }
  VolumeSensor* GetOccupant() const { return occupant_; }

 private:
  VolumeSensor* occupant_ = nullptr;
};

class MountVolume final : public engine::Behaviour {
 public:
  MountVolumeData data;
  const MountVolumeData& GetData() const { return data; }
  OccupantSlot& GetOccupantSlot() { return slot_; }
  /// Whether a world point lies on the volume: inside its width and depth, and no further above or
  /// below its origin than its height.
  bool Holds(const engine::Vector3& point) const;
  /// The level's volume holding the point, the nearest origin first; none when no volume holds it.
  static engine::Ref<MountVolume> FindAt(const engine::Vector3& point);
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  OccupantSlot slot_;
};

}  // namespace kestrel::world
