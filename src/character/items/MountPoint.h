#pragma once
// A prepared mount point of the level: where the character stands to install
// a mount-deployable item, whether it installs standing or crouching, which
// spawn slot of the item it uses and the level prop it belongs to. A level
// component implements it; the item operation asks it for stand places and
// for an installed device in reach. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::character {

class MountedObject;
class MountPoint;

/// A stand place around a mount point: kind 0 crouching, 1 standing; the mount pose; how far and how
/// far off the line of sight it is.
struct MountCandidate {
  int32_t kind = 1;
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity();
  float distance = 0;
  float angle = 0;
  MountPoint* point = nullptr;
};

class MountPoint {
 public:
  /// The hints a point without a stand place leaves pending.
  static constexpr int32_t kHintOutOfReach = 10301, kHintOccupied = 10302;

  virtual ~MountPoint() = default;
  virtual uint8_t GetStateByte() const = 0;
  virtual bool HasVariantFlag() const = 0;
  virtual bool IsStanding() const = 0;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Quaternion GetRotation() const = 0;
  /// The item's spawn slot the installation uses (the claimed slot byte).
  virtual int32_t GetSpawnSlotIndex() const = 0;
  virtual int32_t GetLevelPropId() const = 0;
  virtual void SetSlotByte(int32_t index) = 0;
  /// Appends the stand places seen from the eye along the aim; 0 when it added one, else the hint
  /// that says why not.
  virtual int32_t CollectCandidates(engine::Vector3 eye, engine::Vector3 aim, std::vector<MountCandidate>& out) = 0;
  /// The installed device the character can take back from here, with its two scores (the smaller the
  /// better: score 2 first); none without one.
  virtual MountedObject* CheckRetrieve(engine::Vector3 eye, engine::Vector3 aim, float& score1, float& score2) = 0;
  /// The device installed here (none when it is taken back).
  virtual void SetDevice(MountedObject* device) { (void)device; }
  /// The point is no longer offered: its highlight goes.
  virtual void ClearHighlight() {}
};

}  // namespace kestrel::character
