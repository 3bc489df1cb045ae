#pragma once
// The Explosive charge: aimed at a wall, floor or object, previewed where it
// would stick and deployed there. Three rays probe the surface (the centre
// one, or both side ones by majority); four kind lists decide which hits
// the charge may stick to; the charge's yaw is fixed or random, drawn again
// only by the re-roll rule. The deploy sequence is the placeable device's.
// Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "character/items/PlaceableDeviceController.h"
#include "engine/physics/Physics.h"

namespace kestrel::settings {
class ExplosiveConfig;
}

namespace kestrel::character {

/// A placed charge: the object it is attached to, if any (the scene's charges implement it).
class IAttachedCharge {
 public:
  virtual ~IAttachedCharge() = default;
  virtual std::optional<ecs::PackedId> GetAttachedId() const = 0;
};

class ExplosiveController final : public PlaceableDeviceController {
 public:
  /// The most hits a probe ray keeps, whatever the config asks.
  static constexpr int kMaxProbeHits = 64;

  ExplosiveController(LocalCharacterAgent& owner, Equipment& item);

  const settings::ExplosiveConfig* GetConfig() const;
  world::PoseRecord& GetLivePose() override { return previewPose_; }
  /// The deploy pose is the record given, not a copy.
  world::PoseRecord& GetDeployPose() override { return deployPose_ ? *deployPose_ : previewPose_; }
  void SetDeployPose(const world::PoseRecord& pose) override;
  /// Keeps the live pose's position and Euler angles as the deploy values.
  void OnDeployStartB() override { CacheDeployPose(); }
  void CacheDeployPose();
  /// After code 701: the placement cancelled when invalid, the overlaps, 362.
  void OnDeployPhase2() override { RequestPlacement(); }
  void RequestPlacement();
  /// The aim pose: the eye and the character's aim rotation.
  void UpdatePlacement() override;
  bool IsPlacementValid() override;
  /// The charge's clearance box at the position, turned by the live pose's rotation, clear of obstacles.
  bool IsChargeBoxFree(engine::Vector3 position, engine::Quaternion rotation);
  bool CanOperate() override { return SearchVisibleTarget(); }
  /// Kind 2 or a surface kind.
  bool IsReportedOverlap(ecs::PackedId id) const;

  bool GetRerollFlag() const { return reroll_; }
  float GetInvalidTime() const { return invalidTime_; }
  engine::Vector3 GetDeployPosition() const { return deployPosition_; }
  engine::Vector3 GetDeployAngles() const { return deployAngles_; }

 private:
  struct Probe {
    engine::RaycastHit hit;
    int32_t hint = 0;
  };
  bool PlaceOnSurface(engine::Vector3 position, engine::Quaternion rotation);
  bool ProbeSurface(engine::Vector3 origin, engine::Vector3 direction, Probe& out);
  void PoseFromHit(const engine::RaycastHit& hit, engine::Vector3& position, engine::Quaternion& rotation);
  bool IsNearFirstHit(const engine::RaycastHit& a, const engine::RaycastHit& b) const;
  static bool IsAttachedTo(ecs::PackedId hit, const IAttachedCharge& charge);
  bool CarriesOwnCharge(ecs::PackedId hit) const;

  world::PoseRecord previewPose_;
  std::optional<world::PoseRecord> deployPose_;
  bool reroll_ = true;
  float invalidTime_ = 0;
  engine::Quaternion randomRotation_;
  engine::Vector3 deployPosition_;
  engine::Vector3 deployAngles_;
  bool lastValid_ = false;
  uint32_t lastTargetNumber_ = 0;
  engine::Vector3 aimPosition_;
  engine::Quaternion aimRotation_;
  std::vector<engine::RaycastHit> hits_;
};

}  // namespace kestrel::character
