/*
 * Keeps a device item's placed objects in step with the server's notices and registers the two
 * device kinds. A placed notice binds an object to its id, poses it and lists it in devices_, from
 * where the controller's search reads its candidates; a removed notice undoes this and hands the
 * object back. The object source has to be set before the prefab arrives, since the prefab is
 * passed on to it. The gun kind adds a logic object built on demand.
 */
#include "character/items/PlaceableDeviceItem.h"

#include <algorithm>

#include "character/core/Character.h"
#include "character/core/CharacterAgent.h"
#include "character/core/ItemClasses.h"
#include "character/items/DeployableGunLogic.h"
#include "character/items/PlacedDeviceSource.h"
#include "character/remote/PlaceableDeviceRemoteModule.h"
#include "core/Log.h"
#include "settings/PlaceableDeviceConfig.h"

namespace kestrel::character {

PlaceableDeviceItem::PlaceableDeviceItem(int32_t itemConfigId, Character* owner)
    : PlaceableItemBase(itemConfigId, owner) {}

PlaceableDeviceItem::~PlaceableDeviceItem() = default;

const settings::PlaceableDeviceConfig* PlaceableDeviceItem::GetDeviceConfig() const {
  return dynamic_cast<const settings::PlaceableDeviceConfig*>(GetAsset().get());
}

void PlaceableDeviceItem::OnConstructed() { SetObjectSource(std::make_unique<PlacedDeviceSource>(kObjectKind)); }

void PlaceableDeviceItem::OnPrefabLoaded(engine::Ref<engine::GameObject> prefab) {
  // With no source set, or one of another class, the cast gives null and the prefab is dropped.
  if (auto* source = dynamic_cast<PlacedDeviceSource*>(GetObjectSource())) source->SetPrefab(prefab);
}

PlaceableDeviceItem::Tally& PlaceableDeviceItem::GetTally() {
  static Tally tally;
  return tally;
}

// An object already known under the id and no longer the ghost skips the binding and is only posed
// again. Example: a first notice answered by the ghost makes placed 1 and leaves taken at 0; the
// same notice again moves the object and changes neither.
void PlaceableDeviceItem::OnObjectPlaced(ecs::PackedId id, const engine::Vector3& position,
                                         const engine::Quaternion& rotation) {
  IPlaceableObject* object = FindObject(id);
  bool fromPool = false;
  if (!object || object == GetCurrentObject()) {
    // The ghost the placement was sent for; without one (a notice after a restart) one is taken for the id.
    const bool ghost = GetCurrentObject() != nullptr;
    object = ghost ? GetCurrentObject() : GetObjectForType(1, id);
    if (!object) return;
    fromPool = !ghost;
    object->Attach(this);
    object->SetId(id);
    ConfirmPlacement(object);
    Log::InfoFormat("placed device: item {0} of character {1} has its object {2} where the server put it",
                    GetEquipmentId(), GetOwnerCharacter() ? GetOwnerCharacter()->GetCharacterId() : 0, id.value);
  }
  // An object of another class keeps the binding made above but is neither posed, listed nor
  // counted.
  auto* placed = dynamic_cast<PlacedDeviceObject*>(object);
  if (!placed) return;
  placed->SetPose(position, rotation);
  placed->SetVisible(true);
  // The tally counts objects, not notices: a resent notice only moves the one already put.
  if (!AddPlacedDevice(placed)) return;
  ++GetTally().placed;
  if (fromPool) ++GetTally().taken;
}

void PlaceableDeviceItem::OnObjectRemoved(ecs::PackedId id) {
  IPlaceableObject* object = FindObject(id);
  if (!object) return;
  RemoveObject(id);
  // Unlisted before it goes back, so the search can't pick a returned object. A failed cast passes
  // null, which matches no entry because AddPlacedDevice refuses null.
  RemovePlacedDevice(dynamic_cast<PlacedDeviceObject*>(object));
  ReturnObject(object);
  ++GetTally().returned;
}

bool PlaceableDeviceItem::AddPlacedDevice(IPlacedObject* object) {
  if (!object || std::find(devices_.begin(), devices_.end(), object) != devices_.end()) return false;
  devices_.push_back(object);
  return true;
}

void PlaceableDeviceItem::RemovePlacedDevice(IPlacedObject* object) {
  devices_.erase(std::remove(devices_.begin(), devices_.end(), object), devices_.end());
  // held_ doesn't own its object, so it must not outlive the listing.
  if (held_ == object) held_ = nullptr;
}

DeployableGunLogic* Equipment::GetDeployableGunLogic() const {
  EquipmentLogic* logic = GetItemLogic();
  // The reference cast throws std::bad_cast when the item's logic is of another class; null means
  // only that there is no logic.
  return logic ? &dynamic_cast<DeployableGunLogic&>(*logic) : nullptr;
}

// Defined here, where DeployableGunLogic is a complete type, as the unique_ptr member needs to
// delete it.
DeployableGunItem::~DeployableGunItem() = default;

EquipmentLogic* DeployableGunItem::GetItemLogic() const {
  if (!logic_) {
    Character* owner = GetOwnerCharacter();
    auto* agent = owner ? dynamic_cast<CharacterAgent*>(owner->GetAgent()) : nullptr;
    // Nothing is stored on this path, so a later call tries again once the agent exists.
    if (!agent) return nullptr;
    logic_ = std::make_unique<DeployableGunLogic>(agent, const_cast<DeployableGunItem&>(*this));
  }
  return logic_.get();
}

void DeployableGunItem::ReleaseItem() {
  if (logic_) logic_->Release();
  PlaceableDeviceItem::ReleaseItem();
}

void RegisterPlaceableDeviceKinds() {
  // Both kinds share the controller and remote module; only the item factory differs.
  const auto kind = [](const char* stem, auto make) {
    ItemClass c;
    c.Stem = stem;
    c.MakeItem = make;
    c.MakeController = [](LocalCharacterAgent& agent, Equipment& item) -> std::unique_ptr<EquipmentController> {
      return std::make_unique<PlaceableDeviceController>(agent, item);
    };
    c.MakeRemote = [](RemoteCharacterAgent& owner, Equipment& item) -> std::unique_ptr<RemoteEquipmentModule> {
      return std::make_unique<PlaceableDeviceRemoteModule>(owner, item);
    };
    ItemClasses::Register(std::move(c));
  };
  kind("PlaceableDevice", [](int32_t id, Character* owner) -> std::unique_ptr<Equipment> {
    return std::make_unique<PlaceableDeviceItem>(id, owner);
  });
  kind("DeployableGun", [](int32_t id, Character* owner) -> std::unique_ptr<Equipment> {
    return std::make_unique<DeployableGunItem>(id, owner);
  });
}

}  // namespace kestrel::character
