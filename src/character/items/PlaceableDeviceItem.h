#pragma once
// The items the character sets down as devices and operates again from a
// distance: what their controller and another player's module ask of them
// (IPlaceableDevice) over the placeable item's own views and objects. The
// scene's placed devices register themselves as the item's targets. The
// deployable machine gun adds its logic object. Main thread only.

#include <memory>
#include <vector>

#include "character/core/PlaceableItem.h"
#include "character/items/PlaceableDeviceController.h"

namespace kestrel::character {

class DeployableGunLogic;

class PlaceableDeviceItem : public PlaceableItemBase, public IPlaceableDevice {
 public:
  PlaceableDeviceItem(int32_t itemConfigId, Character* owner);
  ~PlaceableDeviceItem() override;

  /// The tool-config asset as the device config; null for none or another class.
  const settings::PlaceableDeviceConfig* GetDeviceConfig() const override;
  /// The item's linked scene object (as the commands set it).
  ecs::PackedId GetDeviceId() const override { return GetLinkedObjectId(); }
  IPlacedObject* GetHeldObject() const override { return held_; }
  void SetHeldObject(IPlacedObject* object) { held_ = object; }
  /// The devices the character has placed (the target search's candidates); this hides the
  /// placeable item's list of ghosts, which keeps its own name on PlaceableItemBase.
  const std::vector<IPlacedObject*>& GetPlacedObjects() const override { return devices_; }
  /// A placed device joins once (by identity) and leaves when it goes.
  void AddPlacedDevice(IPlacedObject* object);
  void RemovePlacedDevice(IPlacedObject* object);
  /// The item's view, when it shows the progress.
  IPlacementProgressView* GetProgressView() const override { return GetLinkedAs<IPlacementProgressView>(); }
  engine::Ref<engine::GameObject> GetPreviewObject() const override { return GetPreview(); }
  battle::IProperty<battle::prop::SetActive>* GetCarriedModel() const override { return model_; }
  void SetCarriedModel(battle::IProperty<battle::prop::SetActive>* model) { model_ = model; }
  bool IsSearchEnabled() const override { return searchEnabled_; }
  void SetSearchEnabled(bool on) { searchEnabled_ = on; }
  const config::EquipmentRowC* GetHintRow() const override { return GetConfigC(); }
  /// The item's slot, as the device's reports name it.
  int32_t GetItemId() const override { return GetSlotId(); }

 private:
  std::vector<IPlacedObject*> devices_;
  IPlacedObject* held_ = nullptr;
  battle::IProperty<battle::prop::SetActive>* model_ = nullptr;
  bool searchEnabled_ = true;
};

/// The deployable machine gun: a placeable device with the gun's logic.
class DeployableGunItem final : public PlaceableDeviceItem {
 public:
  using PlaceableDeviceItem::PlaceableDeviceItem;
  ~DeployableGunItem() override;
  /// The gun's logic, made on first ask for the owner's agent; none while the owner has no agent.
  EquipmentLogic* GetItemLogic() const override;
  void ReleaseItem() override;

 private:
  mutable std::unique_ptr<DeployableGunLogic> logic_;
};

/// The device kinds' item classes: "PlaceableDevice" and "DeployableGun".
void RegisterPlaceableDeviceKinds();

}  // namespace kestrel::character
