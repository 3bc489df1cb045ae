#pragma once
// The definition shared by every region volume slot of one plate type: the
// plate's view prefab and kind (0 and 1 upright, 2 flat), its effects and
// placement delay, the config id its view reads its health with, and the
// geometry of a slot's two boxes derived once from the prefab: the trigger
// where the character stands and the blocking box the plate fills.
// Main thread only.

#include <memory>

#include "engine/GameObject.h"
#include "engine/ScriptableObject.h"
#include "engine/Vector.h"

namespace kestrel::world {

class RegionVolumeData;

struct RegionVolumeGeometry {
  /// From the prefab's parts: as wide as the widest, as tall as all stacked, 0.05 thick.
  explicit RegionVolumeGeometry(const RegionVolumeData& data);
  engine::Vector3 triggerSize;
  engine::Vector3 triggerCentre;
  engine::Vector3 blockingSize;
  engine::Vector3 blockingCentre;
  engine::Vector3 GetTriggerSize() const { return triggerSize; }
  engine::Vector3 GetTriggerCentre() const { return triggerCentre; }
  engine::Vector3 GetBlockingSize() const { return blockingSize; }
  engine::Vector3 GetBlockingCentre() const { return blockingCentre; }
};

class RegionVolumeData final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "RegionVolumeData";
  static constexpr float kPlateThickness = 0.05f;

  int configId = 1;
  /// Its root's plate view lists the parts.
  engine::Ref<engine::GameObject> viewPrefab;
  int destroyedEffectId = 0;
  int hitEffectId = 0;
  int placementEffectId = 0;
  int placedEffectId = 0;
  float placementDelay = 0;
  int kind = 0;

  /// Built on the first call and kept.
  const RegionVolumeGeometry& GetGeometry() const;
  engine::Vector3 GetTriggerSize() const { return GetGeometry().triggerSize; }
  engine::Vector3 GetTriggerCentre() const { return GetGeometry().triggerCentre; }
  engine::Vector3 GetBlockingSize() const { return GetGeometry().blockingSize; }
  engine::Vector3 GetBlockingCentre() const { return GetGeometry().blockingCentre; }

 private:
  mutable std::unique_ptr<RegionVolumeGeometry> geometry_;
};

}  // namespace kestrel::world
