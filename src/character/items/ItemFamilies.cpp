#include "character/items/ItemFamilies.h"

#include <memory>
#include <utility>

#include "character/core/ItemClasses.h"
#include "character/core/RemoteModules.h"
#include "character/core/WeaponItem.h"
#include "character/items/ExplosiveController.h"
#include "character/items/ItemActionController.h"
#include "character/items/PlaceableDeviceItem.h"
#include "character/remote/PlaceableDeviceRemoteModule.h"
#include "character/items/PrimedThrowableController.h"
#include "character/items/RopeController.h"
#include "character/items/RopeItem.h"
#include "character/items/ScoutDroneController.h"
#include "character/items/ShieldController.h"
#include "character/items/SurfaceDeviceController.h"
#include "character/items/TargetDeviceController.h"
#include "character/items/SmallItemControllers.h"
#include "character/items/ThrownChargeController.h"
#include "character/items/ThrownProjectileControllers.h"
#include "character/items/TwoSidedDeviceController.h"
#include "character/weapons/DeployableController.h"
#include "character/weapons/MeleeController.h"

namespace kestrel::character {

namespace {

template <class Item, class Controller>
ItemClass Kind(const char* stem, unsigned needs) {
  ItemClass c;
  c.Stem = stem;
  c.Needs = needs;
  c.MakeItem = [](int32_t id, Character* owner) -> std::unique_ptr<Equipment> {
    return std::make_unique<Item>(id, owner);
  };
  c.MakeController = [](LocalCharacterAgent& agent, Equipment& item) -> std::unique_ptr<EquipmentController> {
    return std::make_unique<Controller>(agent, item);
  };
  c.MakeRemote = [](RemoteCharacterAgent& owner, Equipment& item) -> std::unique_ptr<RemoteEquipmentModule> {
    return std::make_unique<RemoteEquipmentModule>(owner, item);
  };
  return c;
}

/// A thrown kind: its timing row gives the throw. Every client throws these with action 28 (the throw
/// release), so another player's goes with the module that puts it out of the hand on that action.
template <class Item, class Controller>
void Thrown(const char* stem) {
  ItemClass c = Kind<Item, Controller>(stem, kNeedsB | kNeedsE | kNeedsActionTiming);
  c.MakeRemote = [](RemoteCharacterAgent& owner, Equipment& item) -> std::unique_ptr<RemoteEquipmentModule> {
    return std::make_unique<RemoteTimedHideModule>(owner, item);
  };
  ItemClasses::Register(std::move(c));
}

template <class Item, class Controller>
void Plain(const char* stem) {
  ItemClasses::Register(Kind<Item, Controller>(stem, kNeedsNone));
}

}  // namespace

void RegisterItemFamilies() {
  // Thrown projectiles, the primed throwable and the charges thrown by hand.
  Thrown<ThrownItem, ThrowableKind30Controller>("ThrowableKind30");
  Thrown<ThrownItem, ThrowableKind27Controller>("ThrowableKind27");
  Thrown<ArmedThrownItem, PrimedThrowableController>("PrimedThrowable");
  Thrown<ThrownChargeItem, PlainThrownChargeController>("ThrownCharge");
  Thrown<ThrownChargeItem, ThrownChargeKind31Controller>("ThrownChargeKind31");
  // The devices thrown out and taken back; their throws are timed by the thrown item's row.
  Thrown<ThrownItem, DeployableController>("Deployable");
  Thrown<ThrownItem, SensorDeviceController>("SensorDevice");
  // Placed and deployed devices.
  ItemClass explosive = Kind<PlaceableDeviceItem, ExplosiveController>("Explosive", kNeedsNone);
  explosive.MakeRemote = [](RemoteCharacterAgent& owner, Equipment& item) -> std::unique_ptr<RemoteEquipmentModule> {
    return std::make_unique<PlaceableDeviceRemoteModule>(owner, item);
  };
  ItemClasses::Register(std::move(explosive));
  Plain<Equipment, ShieldController>("Shield");
  Plain<Equipment, TargetDeviceController>("TargetDevice");
  Plain<Equipment, SurfaceDeviceController>("SurfaceDevice");
  Plain<Equipment, TwoSidedDeviceController>("TwoSidedDevice");
  Plain<Equipment, ScoutDroneController>("ScoutDrone");
  // Another player's rope is deployed, placed, climbed and left through its own module.
  ItemClass rope = Kind<RopeItem, RopeController>("Rope", kNeedsNone);
  rope.MakeRemote = [](RemoteCharacterAgent& owner, Equipment& item) -> std::unique_ptr<RemoteEquipmentModule> {
    return std::make_unique<RemoteRopeModule>(owner, item);
  };
  ItemClasses::Register(std::move(rope));
  // Melee: the alternative-use weapon item with its strike controller.
  ItemClass melee = Kind<AltWeaponItem, MeleeController>("Melee", kNeedsNone);
  melee.MakeRemote = [](RemoteCharacterAgent& owner, Equipment& item) -> std::unique_ptr<RemoteEquipmentModule> {
    return std::make_unique<RemoteWeaponModule>(owner, item);
  };
  ItemClasses::Register(std::move(melee));
}

}  // namespace kestrel::character
