#pragma once
// The SupplyPack, set down on a free floor spot in front of the character
// that the character can walk to, and the item that uses a pack already
// lying in the world: the character steps up to the pack, takes a hand pose
// at its anchors and uses it for the recall time, telling the server which
// pack (374). The use runs on the recall path; it never places anything.
// Main thread only.

#include <cstdint>

#include "character/items/PlacedToolBase.h"

namespace kestrel::settings {
class SupplyPackConfig;
}

namespace kestrel::character {

class BattleTimer;

/// A placed pack as the scene gives it: the view object the character keeps a reference to.
class ISupplyPackObject {
 public:
  virtual ~ISupplyPackObject() = default;
  virtual engine::Ref<engine::Object> GetLinkedViewObject() const = 0;
};

class SupplyPackController final : public FloorToolController {
 public:
  static constexpr int32_t kObjectKind = 14;
  using FloorToolController::FloorToolController;

  void Initialize() override;
  void SetupStates() override;
  Equipment& GetItem() const { return item_; }
  const settings::SupplyPackConfig* GetConfig() const;
  int32_t ObjectKind() const override { return kObjectKind; }
  /// The overlaps (kind 5 left out), the placed object, and the character keeping the pack's view.
  battle::IWorldObject* SpawnObject() override;
  /// The pending pose applied and sent as it was prepared (no state height added).
  void SendPoseFromRecord() override;
  /// A pack is used up where it lies, never called back.
  void SendRecall() override {}

 protected:
  const settings::FloorToolConfig* FloorConfig() const override;
  bool NeedsWalkTest() const override { return true; }
};

/// Place step 1: the hands at the pack's anchor model put at the placement.
class SupplyPackPlaceStartState final : public DeployableToolPlaceStartState {
 protected:
  void FillPose(LerpData& own) override;
};

class SupplyPackUseController final : public ConfiguredToolController {
 public:
  static constexpr int32_t kObjectKind = SupplyPackController::kObjectKind;
  using ConfiguredToolController::ConfiguredToolController;

  void Initialize() override;
  void SetupStates() override;
  Equipment& GetItem() const { return item_; }
  const settings::SupplyPackConfig* GetConfig() const;
  int32_t ObjectKind() const override { return kObjectKind; }
  /// 374 with the item's slot and the pack; nothing without a pack.
  void SendRecall() override;
  void UpdatePlacement() override {}
  bool IsPlacementValid() override { return false; }

 protected:
  const settings::PlacedToolConfig* ToolConfig() const override;
};

/// Use step 1: the hands at the pack's anchors, read with the model's root turned from the character
/// toward the pack; the placement pose becomes the pack's.
class SupplyPackUseStartState final : public DeployableToolRecallStartState {
 protected:
  void FillPose(LerpData& own) override;
};

/// Use step 2: the use time with progress, 374 on entry, the stance back over its last tenth.
class SupplyPackUseState final : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;

 private:
  BattleTimer* timer_ = nullptr;
  BattleTimer* stanceMark_ = nullptr;
};

}  // namespace kestrel::character
