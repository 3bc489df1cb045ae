#pragma once
// The HeatCharge (object kind 24): an installed charge whose body pose while
// installing comes from the anchors of its anchor model, picked by stance and
// surface; on a rope the body and the aim are pulled back to fixed
// distances from the charge. Main thread only.

#include <memory>

#include "character/core/Equipment.h"
#include "character/items/InstalledChargeController.h"

namespace kestrel::settings {
class HeatChargeConfig;
}

namespace kestrel::character {

/// The HeatCharge item: it links the trigger item its rows name, as the planted charge's does, so that the
/// charge it installs can be set off.
class HeatChargeItem final : public Equipment {
 public:
  using Equipment::Equipment;
  void Prepare() override;

 private:
  std::unique_ptr<Equipment> ownTrigger_;
};

class HeatChargeController : public InstalledChargeController {
 public:
  static constexpr int32_t kObjectKind = 24;
  /// On a rope: the body's and the aim's distances from the charge.
  static constexpr float kLowBodyDistance = 0.52225f, kLowAimDistance = 1.52225f;

  HeatChargeController(LocalCharacterAgent& owner, Equipment& item);

  /// The base's, then the aim preview (cache B), the placed preview (the plain cache) and the anchor model
  /// (cache A) preloaded.
  void Initialize() override;
  /// The place start and recall start, then the base's.
  void SetupStates() override;

  int32_t ObjectKind() const override { return kObjectKind; }
  const settings::InstalledChargeConfig* GetChargeConfig() const override;
  /// The item's config; a config of another class is a bad_cast.
  const settings::HeatChargeConfig& GetConfig() const;
  void FillInstallInput(world::ExplosiveInstallInput& input) override;
  /// The overlaps collected into the placement pose, then the base's spawn.
  battle::IWorldObject* SpawnObject() override;
  /// The body anchor by stance and surface: 1 and 2 standing, 3 crouching, 18, 19, 27 and 28 the rope grip; 0 otherwise.
  int32_t GetBodyAnchorIndex(bool onFloor) const;
};

/// The body onto the anchors at the placement; on a rope pulled back from the charge.
class HeatChargePlaceStartState final : public InstalledChargePlaceStartState {
 protected:
  void FillPose(LerpData& own) override;
  void FillPoseMore(LerpData& pose) override;
};

/// The body stays where it is; the remembered charge is forgotten as the recall starts.
class HeatChargeRecallStartState final : public InstalledChargeRecallStartState {};

}  // namespace kestrel::character
