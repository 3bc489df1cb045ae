// The item families registered at start-up: each stem makes the item class its
// controller reads and the controller of its kind; every registered stem has
// all three roles.
#include <gtest/gtest.h>

#include "ThrownWorld.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemKinds.h"
#include "character/core/WeaponItem.h"
#include "character/items/ExplosiveController.h"
#include "character/items/ItemActionController.h"
#include "character/items/PlaceableDeviceItem.h"
#include "character/items/PrimedThrowableController.h"
#include "character/items/RopeController.h"
#include "character/items/ScoutDroneController.h"
#include "character/items/ShieldController.h"
#include "character/items/SurfaceDeviceController.h"
#include "character/items/TargetDeviceController.h"
#include "character/items/ThrownChargeController.h"
#include "character/items/ThrownProjectileControllers.h"
#include "character/items/TwoSidedDeviceController.h"
#include "character/weapons/DeployableController.h"
#include "character/weapons/MeleeController.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

class ItemFamilies : public testing::ThrownWorld {
 protected:
  // Outlive the agent's controllers, which go with the agent.
  std::vector<std::unique_ptr<Equipment>> kept_;
};

// A null pointer gives false, because dynamic_cast of null is null, so the check also covers a
// factory that returned nothing. A class derived from T passes too: it asks for "is a T", not for
// the exact type.
template <class T, class U>
bool IsA(U* p) {
  return dynamic_cast<T*>(p) != nullptr;
}

// Runs in two passes. The first makes one item and one controller per table row and checks their
// classes. The second walks the stems the registry itself lists, so a stem registered without a
// row here still has its three factories checked.
TEST_F(ItemFamilies, EachStemMakesItsItemAndController) {
  RegisterItemKinds();
  struct Kind {
    const char* stem;
    int32_t item;
    // Plain function pointers, so the lambdas in the rows must stay without captures; one that
    // captures would not convert.
    bool (*item_is)(Equipment*);
    bool (*controller_is)(EquipmentController*);
  };
  // For the rows that pin down only the controller's class; the item just has to exist.
  const auto any = [](Equipment* e) { return e != nullptr; };
  const auto thrown = [](Equipment* e) { return IsA<ThrownItem>(e); };
  const Kind kinds[] = {
      {"Throwable", kGrenade, thrown, [](EquipmentController* c) { return IsA<ThrowableKind26Controller>(c); }},
      {"ThrowableKind30", kGrenade, thrown, [](EquipmentController* c) { return IsA<ThrowableKind30Controller>(c); }},
      {"ThrowableKind27", kGrenade, thrown, [](EquipmentController* c) { return IsA<ThrowableKind27Controller>(c); }},
      {"PrimedThrowable", kGrenade, [](Equipment* e) { return IsA<ArmedThrownItem>(e); },
       [](EquipmentController* c) { return IsA<PrimedThrowableController>(c); }},
      {"ThrownCharge", kGrenade, thrown, [](EquipmentController* c) { return IsA<PlainThrownChargeController>(c); }},
      {"ThrownChargeKind31", kGrenade, thrown,
       [](EquipmentController* c) { return IsA<ThrownChargeKind31Controller>(c); }},
      {"Deployable", kGrenade, thrown, [](EquipmentController* c) { return IsA<DeployableController>(c); }},
      {"Explosive", kInteract, [](Equipment* e) { return IsA<PlaceableDeviceItem>(e); },
       [](EquipmentController* c) { return IsA<ExplosiveController>(c); }},
      {"Shield", kInteract, any, [](EquipmentController* c) { return IsA<ShieldController>(c); }},
      {"TargetDevice", kInteract, any, [](EquipmentController* c) { return IsA<TargetDeviceController>(c); }},
      {"SurfaceDevice", kInteract, any, [](EquipmentController* c) { return IsA<SurfaceDeviceController>(c); }},
      {"TwoSidedDevice", kInteract, any, [](EquipmentController* c) { return IsA<TwoSidedDeviceController>(c); }},
      {"ScoutDrone", kInteract, any, [](EquipmentController* c) { return IsA<ScoutDroneController>(c); }},
      {"Rope", kInteract, any, [](EquipmentController* c) { return IsA<RopeController>(c); }},
      {"Melee", 10010, [](Equipment* e) { return IsA<AltWeaponItem>(e); },
       [](EquipmentController* c) { return IsA<MeleeController>(c); }},
  };
  // The ASSERTs in this loop end the whole test at the first bad stem, while a wrong controller
  // class is only recorded and the next row still runs.
  for (const Kind& k : kinds) {
    const ItemClass* c = ItemClasses::Find(k.stem);
    ASSERT_NE(c, nullptr) << k.stem;
    // Checked before the first two are called below. MakeRemote is only looked at for presence and
    // is not called here.
    ASSERT_TRUE(c->MakeItem && c->MakeController && c->MakeRemote) << k.stem;
    kestrel::testing::LogCapture quiet;  // the sample rows lack some kinds' own rows
    std::unique_ptr<Equipment> item = c->MakeItem(k.item, c_.get());
    // An ASSERT, as the next line dereferences the item; both forms of the check are false for
    // null.
    ASSERT_TRUE(k.item_is(item.get())) << k.stem;
    // The item has to be made first: its controller is built on a reference to it. The agent takes
    // the controller over and hands back a plain pointer for the class check.
    EquipmentController* controller = agent_->AdoptController(c->MakeController(*agent_, *item));
    EXPECT_TRUE(k.controller_is(controller)) << k.stem;
    // Moving the unique_ptr leaves the item at its address, so the controller's reference holds
    // after this pass ends. Without the move the item would be destroyed here while the agent
    // still has its controller.
    kept_.push_back(std::move(item));
  }
  // Every kind the start-up registers can be made in all three roles.
  for (const std::string& stem : ItemClasses::Stems()) {
    const ItemClass* c = ItemClasses::Find(stem);
    EXPECT_TRUE(c->MakeItem && c->MakeController && c->MakeRemote) << stem;
  }
}

}  // namespace
}  // namespace kestrel::character
