#include "character/items/ActionItemKinds.h"

#include <memory>
#include <utility>

#include "character/core/ItemClasses.h"
#include "character/items/DualSightRifleController.h"
#include "character/items/ExtraWeaponController.h"
#include "character/items/HeldReportWeaponController.h"
#include "character/items/ItemModeController.h"
#include "character/items/QuickUseItemController.h"
#include "character/items/ReviveController.h"
#include "character/items/SceneToolItems.h"
#include "character/items/SmallItemControllers.h"
#include "character/items/ToolItems.h"
#include "character/operations/OperationSlots.h"
#include "core/Log.h"

namespace kestrel::character {

namespace {
/// The class of `base` (its item and remote module) under `stem`, with controller T.
template <class T>
void RegisterWithController(const char* stem, const char* base) {
  const ItemClass* found = ItemClasses::Find(base);
  if (!found) {
    Log::ErrorFormat("ItemClasses: no class {0} for the {1} items", base, stem);
    return;
  }
  ItemClass c = *found;
  c.Stem = stem;
  c.MakeController = [](LocalCharacterAgent& a, Equipment& i) { return std::make_unique<T>(a, i); };
  ItemClasses::Register(std::move(c));
}
}  // namespace

void RegisterActionItemKinds() {
  // Weapons: the two-sight rifle needs the linked weapon item's modes; the others are plain firearms.
  RegisterWithController<DualSightRifleController>(OperationSlots::kSightRifleStem, "Linked");
  RegisterWithController<ExtraWeaponController>("ExtraWeapon", "Rifle");
  RegisterWithController<HeldReportWeaponController>("HeldReport", "Rifle");
  RegisterWithController<HeldWeaponVariantController>("HeldVariant", "Rifle");
  // Abilities and small items on the plain item.
  RegisterWithController<ReviveController>("Revive", "Tool");
  RegisterWithController<QuickUseItemController>("QuickUse", "Tool");
  RegisterWithController<RemoveToxinController>(OperationSlots::kToxinRemovalStem, "Tool");
  RegisterWithController<LinkedObjectController>("LinkedObject", "Tool");
  RegisterWithController<BasicItemController>("BasicItem", "Tool");
  // The mount-point deployable: numbered launch slots, one mounted object each.
  RegisterWithController<ItemModeController>(OperationSlots::kMountDeployableStem, "LaunchDataTool");
}

}  // namespace kestrel::character
