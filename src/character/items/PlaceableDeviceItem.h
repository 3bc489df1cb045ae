#pragma once
// The items the character sets down as devices and operates again from a
// distance: what their controller and another player's module ask of them
// (IPlaceableDevice) over the placeable item's own views and objects. The
// item's objects come from a pool of its own; each placement goes to the
// server under a spawn id composed from the ghost's kind, the owner's number,
// the next index and the item's slot, and once the server has placed it the
// object is listed and becomes a target of the item's operate search; its
// removal takes it back to the pool. The deployable machine gun adds its
// logic object. Main thread only.

#include <memory>
#include <vector>

#include "battle/context/SceneObjectControl.h"
#include "character/core/PlaceableItem.h"
#include "character/items/PlaceableDeviceController.h"

namespace kestrel::character {

class DeployableGunLogic;

class PlaceableDeviceItem : public PlaceableItemBase, public IPlaceableDevice, public battle::IPlacedObjectNotice {
 public:
  /// The kind of the objects devices place: the retrievable placed device.
  static constexpr int32_t kObjectKind = 24;

  PlaceableDeviceItem(int32_t itemConfigId, Character* owner);
  ~PlaceableDeviceItem() override;

  /// What the running program's placeable devices did, for the host's summary.
  struct Tally {
    int placed = 0;    ///< objects put where the server placed them (once each, however often told)
    int taken = 0;     ///< of those, taken from the pool for a notice without a ghost
    int returned = 0;  ///< objects the server took back, returned to the pool
  };
  static Tally& GetTally();

  /// The tool-config asset as the device config; null for none or another class.
  const settings::PlaceableDeviceConfig* GetDeviceConfig() const override;
  /// The spawn id of the next placement (the ghost made first when there is none).
  ecs::PackedId GetDeviceId() override { return NewObjectId(); }
  /// The server placed the ghost under the id: it is put there, confirmed and listed as a target once.
  void OnObjectPlaced(ecs::PackedId id, const engine::Vector3& position, const engine::Quaternion& rotation) override;
  /// The server took the object back: unlisted and back in the pool; an unknown id does nothing.
  void OnObjectRemoved(ecs::PackedId id);
  IPlacedObject* GetHeldObject() const override { return held_; }
  void SetHeldObject(IPlacedObject* object) { held_ = object; }
  /// The devices the character has placed (the target search's candidates); this hides the
  /// placeable item's list of ghosts, which keeps its own name on PlaceableItemBase.
  const std::vector<IPlacedObject*>& GetPlacedObjects() const override { return devices_; }
  /// A placed device joins once (by identity) and leaves when it goes; true when it joined now.
  bool AddPlacedDevice(IPlacedObject* object);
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

 protected:
  /// The object pool.
  void OnConstructed() override;
  void OnPrefabLoaded(engine::Ref<engine::GameObject> prefab) override;
  const char* ObjectTypeName() const override { return "PlacedDevice"; }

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
