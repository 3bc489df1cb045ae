#pragma once
// The planted charge (object kind 7): an installed charge that holds on to the
// prop it is planted on. Its config gives the timings, the install check's
// values, the grips of the body by stance and surface and the aim point; the
// preview models sit at the battle settings' planted-model offset. Main
// thread only.

#include <memory>
#include <optional>

#include "character/core/Equipment.h"
#include "character/items/InstalledChargeController.h"

namespace kestrel::settings {
class PlantedChargeConfig;
}

namespace kestrel::character {

/// Where the body and the aim go while planting.
struct PlantPose {
  engine::Vector3 aimPoint;
  engine::Quaternion aimRotation = engine::Quaternion::identity();
  engine::Vector3 bodyPosition;
  engine::Quaternion bodyRotation = engine::Quaternion::identity();
  std::optional<engine::Quaternion> lookRotation;
};

/// The planted charge's item: its trigger item is the companion its rows name (MakeCompanion), when they name one.
class PlantedChargeItem final : public Equipment {
 public:
  using Equipment::Equipment;
  void Prepare() override;

 private:
  std::unique_ptr<Equipment> ownTrigger_;
};

class PlantedChargeController : public InstalledChargeController {
 public:
  static constexpr int32_t kObjectKind = 7;

  PlantedChargeController(LocalCharacterAgent& owner, Equipment& item);
  ~PlantedChargeController() override;

  /// The base's, then the aim preview (cache B) and the placed preview (the plain cache) preloaded.
  void Initialize() override;
  /// The place start and recall start, then the base's.
  void SetupStates() override;

  int32_t ObjectKind() const override { return kObjectKind; }
  const settings::InstalledChargeConfig* GetChargeConfig() const override;
  /// The item's config; a config of another class is a bad_cast.
  const settings::PlantedChargeConfig& GetConfig() const;
  void FillInstallInput(world::ExplosiveInstallInput& input) override;
  /// The models at the preview (or the given) pose moved by the planted-model offset; no game event.
  void ShowPreview(bool shown) override;
  void ShowPlacedPreview(bool shown, std::optional<engine::Vector3> position = std::nullopt,
                         std::optional<engine::Quaternion> rotation = std::nullopt) override;
  /// The overlaps collected, the base's spawn, then the character linked to the first overlapped prop.
  battle::IWorldObject* SpawnObject() override;
  void Unlink();
  /// The aim point and rotation, the body's grip by stance and surface; the body pose members filled.
  PlantPose ComputePlacePose(bool onFloor, engine::Vector3 position, engine::Quaternion rotation);
};

/// The walk onto the grip at the placement, the aim on the aim point.
class PlantedChargePlaceStartState final : public InstalledChargePlaceStartState {
 protected:
  void FillPose(LerpData& own) override;
  void FillPoseMore(LerpData& pose) override;
};

/// The body stays where it is; the remembered charge is forgotten as the recall starts.
class PlantedChargeRecallStartState final : public InstalledChargeRecallStartState {};

}  // namespace kestrel::character
