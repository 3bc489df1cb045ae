#pragma once
// A mount point placed in the level: one stand place at the component's own
// pose, offered while the eye sees it within reach and close to the aim, and
// the device installed on it while it stays installed. The level prop it
// belongs to is a scene prop on the same object or a parent (or none).
// Main thread only.

#include <memory>

#include "character/items/MountPoint.h"
#include "engine/Behaviour.h"

namespace kestrel::world {

class MountPointComponent final : public engine::Behaviour, public character::MountPoint {
 public:
  static constexpr const char* kTypeName = "MountPointComponent";
  int32_t stateByte = 0;
  bool variant = false;
  bool standing = true;
  /// The furthest eye distance (m) and the widest angle off the aim (degrees) at which it is offered.
  float reach = 2.5f;
  float maxAngle = 30.0f;

  uint8_t GetStateByte() const override { return static_cast<uint8_t>(stateByte); }
  bool HasVariantFlag() const override { return variant; }
  bool IsStanding() const override { return standing; }
  engine::Vector3 GetPosition() const override;
  engine::Quaternion GetRotation() const override;
  int32_t GetSpawnSlotIndex() const override { return slotByte_; }
  int32_t GetLevelPropId() const override;
  void SetSlotByte(int32_t index) override { slotByte_ = index; }
  /// 10302 while a device is installed here, 10301 out of reach or off the aim, else one stand place.
  int32_t CollectCandidates(engine::Vector3 eye, engine::Vector3 aim,
                            std::vector<character::MountCandidate>& out) override;
  /// The installed device within reach: score 1 the angle off the aim, score 2 the distance.
  character::MountedObject* CheckRetrieve(engine::Vector3 eye, engine::Vector3 aim, float& score1,
                                          float& score2) override;
  void SetDevice(character::MountedObject* device) override { device_ = device; }
  bool IsHighlighted() const { return highlighted_; }
  void ClearHighlight() override { highlighted_ = false; }

  /// The distance and the angle (degrees) of the point seen from the eye along the aim.
  bool Sees(engine::Vector3 eye, engine::Vector3 aim, float& distance, float& angle) const;

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new MountPointComponent(*this));
  }

 private:
  int32_t slotByte_ = 0;
  character::MountedObject* device_ = nullptr;
  bool highlighted_ = false;
};

void RegisterMountPointComponent();

}  // namespace kestrel::world
