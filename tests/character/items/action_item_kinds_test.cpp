// The item classes of the action controllers: each stem makes its item class
// and the controller its buttons and the agent's slot buttons expect.
#include <gtest/gtest.h>

#include "ThrownWorld.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemKinds.h"
#include "character/core/WeaponItem.h"
#include "character/items/DualSightRifleController.h"
#include "character/items/ItemActionController.h"
#include "character/items/ExtraWeaponController.h"
#include "character/items/HeldReportWeaponController.h"
#include "character/items/ItemModeController.h"
#include "character/items/QuickUseItemController.h"
#include "character/items/ReviveController.h"
#include "character/items/SceneToolItems.h"
#include "character/items/SmallItemControllers.h"

namespace kestrel::character {
namespace {

// Checks, stem by stem, that the item class registry pairs the right item type with the right
// controller type. Each table row names a stem, an item id and two type checks. The loop looks the
// stem up, makes the item for the character, then makes a controller from that item and gives it
// to the agent. The item has to be made first because the controller is built on a reference to
// it, and the fixture then holds the item for the rest of the test.
class ActionItemKinds : public testing::ThrownWorld {
 protected:
  // Outlive the agent's controllers, which go with the agent.
  std::vector<std::unique_ptr<Equipment>> kept_;
};

TEST_F(ActionItemKinds, EachStemMakesItsItemAndController) {
  // Has to run before the loop, which expects to find every stem in the table.
  RegisterItemKinds();
  struct Kind {
    const char* stem;
    // The id does not decide the class: 10010 serves ExtraWeapon, HeldReport and HeldVariant, and
    // each expects a different controller.
    int32_t item;
    // Plain function pointers suffice because the lambdas capture nothing. The casts also accept
    // derived classes, so a row checks for at least the named type.
    bool (*item_is)(Equipment*);
    bool (*controller_is)(EquipmentController*);
  };
  // For stems with no particular item type to check; it still rejects a null item.
  const auto any = [](Equipment* e) { return e != nullptr; };
  const auto linked = [](Equipment* e) { return dynamic_cast<LinkedWeaponItem*>(e) != nullptr; };
  const auto weapon = [](Equipment* e) { return dynamic_cast<WeaponItem*>(e) != nullptr; };
  const Kind kinds[] = {
      {"SightRifle", 10050, linked, [](EquipmentController* c) { return !!dynamic_cast<DualSightRifleController*>(c); }},
      {"ExtraWeapon", 10010, weapon, [](EquipmentController* c) { return !!dynamic_cast<ExtraWeaponController*>(c); }},
      {"HeldReport", 10010, weapon,
       [](EquipmentController* c) { return !!dynamic_cast<HeldReportWeaponController*>(c); }},
      {"HeldVariant", 10010, weapon,
       [](EquipmentController* c) { return !!dynamic_cast<HeldWeaponVariantController*>(c); }},
      {"Revive", kInteract, any, [](EquipmentController* c) { return !!dynamic_cast<ReviveController*>(c); }},
      {"QuickUse", kInteract, any, [](EquipmentController* c) { return !!dynamic_cast<QuickUseItemController*>(c); }},
      {"ToxinRemoval", kInteract, any,
       [](EquipmentController* c) { return !!dynamic_cast<RemoveToxinController*>(c); }},
      {"LinkedObject", kInteract, any,
       [](EquipmentController* c) { return !!dynamic_cast<LinkedObjectController*>(c); }},
      // A thrown device: its throw is timed by the thrown item's row, which a plain tool item lacks.
      {"SensorDevice", kInteract, [](Equipment* e) { return dynamic_cast<ThrownItem*>(e) != nullptr; },
       [](EquipmentController* c) { return !!dynamic_cast<SensorDeviceController*>(c); }},
      {"BasicItem", kInteract, any, [](EquipmentController* c) { return !!dynamic_cast<BasicItemController*>(c); }},
      {"MountDeployable", kInteract, [](Equipment* e) { return dynamic_cast<LaunchDataToolItem*>(e) != nullptr; },
       [](EquipmentController* c) { return !!dynamic_cast<ItemModeController*>(c); }},
  };
  for (const Kind& k : kinds) {
    const ItemClass* c = ItemClasses::Find(k.stem);
    ASSERT_NE(c, nullptr) << k.stem;
    // Both makers are called below, so a missing one ends the whole test here, not just this stem.
    ASSERT_TRUE(c->MakeItem && c->MakeController) << k.stem;
    kestrel::testing::LogCapture quiet;  // the sample rows lack some kinds' own rows
    std::unique_ptr<Equipment> item = c->MakeItem(k.item, c_.get());
    // Every check fails on null, so this also guards the dereference in the next step.
    ASSERT_TRUE(k.item_is(item.get())) << k.stem;
    EquipmentController* controller = agent_->AdoptController(c->MakeController(*agent_, *item));
    EXPECT_TRUE(k.controller_is(controller)) << k.stem;
    // Moving the pointer leaves the item at its address, so the controller's reference stays good,
    // even when the vector grows.
    kept_.push_back(std::move(item));
  }
}

}  // namespace
}  // namespace kestrel::character
