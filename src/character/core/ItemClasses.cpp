/*
 * Builds items, local controllers and remote modules from a registry keyed by class name stem.
 * Registration must come first; creation then goes from the equipment id to its row, from the row
 * to the class, and from the class to its maker function. Before an item is constructed, the side
 * tables its class declares in Needs are checked, so that item code can read those rows without
 * testing them. Configuration failures are logged and returned as null, not thrown.
 */
#include "character/core/ItemClasses.h"

#include <map>

#include "config/ConfigTables.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "character/core/Character.h"
#include "character/core/ItemViewSetUp.h"
#include "character/core/RemoteModules.h"
#include "core/Log.h"

namespace kestrel::character {

namespace {
// A function-local static is built on first use, so registering during static initialisation works
// whatever the order of the source files. The transparent std::less<> lets Find search by
// string_view without building a string.
std::map<std::string, ItemClass, std::less<>>& Classes() {
  static std::map<std::string, ItemClass, std::less<>> classes;
  return classes;
}

// Returns the names of the required tables that lack a row, or an empty string when nothing is
// missing. With needs 9 (kNeedsB and kNeedsUseTiming) and neither row present, the result is
// "EquipmentTableB, ConfigTable49"; tables outside the mask are not reported.
std::string MissingNeeds(const config::EquipmentRows& rows, unsigned needs) {
  std::string missing;
  auto add = [&](bool lacks, const char* table) {
    if (!lacks) return;
    if (!missing.empty()) missing += ", ";
    missing += table;
  };
  add((needs & kNeedsB) && !rows.B, "EquipmentTableB");
  add((needs & kNeedsC) && !rows.C, "EquipmentTableC");
  add((needs & kNeedsE) && !rows.E, "EquipmentTableE");
  const int32_t id = rows.EquipmentId;
  // A table that is not loaded counts the same as one without the row.
  auto has = [id](const auto& table) { return table && table->GetRow(id); };
  auto weapons = config::ConfigTables::GetWeaponTable();
  add((needs & kNeedsUseTiming) && !has(config::ConfigTables::GetConfigTable49()), "ConfigTable49");
  add((needs & kNeedsActionTiming) && !has(config::ConfigTables::GetConfigTable84()), "ConfigTable84");
  if (needs & kNeedsWeaponLink) {
    auto links = config::ConfigTables::GetConfigTable92();
    const config::ConfigRow92* link = links ? links->GetRow(id) : nullptr;
    add(!link, "ConfigTable92");
    // Tested only when the link row exists, so a missing link is reported once and not also as a
    // missing weapon. The weapon id comes from the link row, whereas kNeedsHeldWeapon looks up the
    // equipment id itself.
    add(link && !(weapons && weapons->GetRow(link->GetWeaponId())), "WeaponTable (its ConfigTable92 weapon)");
  }
  if (needs & kNeedsHeldWeapon) {
    add(!has(config::ConfigTables::GetConfigTable94()), "ConfigTable94");
    add(!has(weapons), "WeaponTable");
  }
  return missing;
}
}  // namespace

void ItemClasses::Register(ItemClass itemClass) {
  std::string stem = itemClass.Stem;
  // Replacing a stem assigns into the existing map entry, so a pointer obtained earlier from Find
  // then sees the new class.
  Classes()[stem] = std::move(itemClass);
}

void ItemClasses::RegisterPlain(std::string stem, unsigned needs) {
  ItemClass c;
  c.Stem = std::move(stem);
  c.Needs = needs;
  c.MakeItem = [](int32_t id, Character* owner) { return std::make_unique<Equipment>(id, owner); };
  c.MakeController = [](LocalCharacterAgent& agent, Equipment& item) {
    return std::make_unique<EquipmentController>(agent, item);
  };
  c.MakeRemote = [](RemoteCharacterAgent& owner, Equipment& item) {
    return std::make_unique<RemoteEquipmentModule>(owner, item);
  };
  Register(std::move(c));
}

// The pointer refers into the map. It survives later registrations, since std::map does not move
// its entries, but not Clear.
const ItemClass* ItemClasses::Find(std::string_view stem) {
  auto it = Classes().find(stem);
  return it == Classes().end() ? nullptr : &it->second;
}

std::vector<std::string> ItemClasses::Stems() {
  std::vector<std::string> stems;
  for (const auto& [stem, c] : Classes()) stems.push_back(stem);
  return stems;
}
void ItemClasses::Clear() { Classes().clear(); }

std::unique_ptr<Equipment> ItemClasses::Create(int32_t equipmentId, int32_t itemConfigId, Character* owner,
                                               const MadeCallback& made) {
  auto equipment = config::ConfigTables::GetEquipmentTable();
  const config::EquipmentRow* row = equipment ? equipment->GetRow(equipmentId) : nullptr;
  if (!row) {
    Log::ErrorFormat("item creation: no EquipmentTable row for equipment {0}", equipmentId);
    return nullptr;
  }
  // From here on the resolved id is used, not the caller's argument, which may be 0 or below to
  // ask for the default.
  const int32_t configId = config::ResolveItemConfigId(*row, itemConfigId);
  auto items = config::ConfigTables::GetItemTable();
  const config::ItemRow* item = items ? items->GetRow(configId) : nullptr;
  if (!item) {
    Log::ErrorFormat("item creation: no ItemTable row for item {0} (equipment {1})", configId, equipmentId);
    return nullptr;
  }
  const ItemClass* c = Find(row->GetClassName());
  if (!c || !c->MakeItem) {
    Log::ErrorFormat("item creation: no item class '{0}' (equipment {1})", row->GetClassName(), equipmentId);
    return nullptr;
  }
  // Must precede MakeItem: past this point the item's code may rely on the rows its class
  // declared.
  const std::string missing = MissingNeeds(config::LookupEquipment(item->GetId()), c->Needs);
  if (!missing.empty()) {
    Log::ErrorFormat("item creation: equipment {0} of class '{1}' has no row in {2}", item->GetEquipmentId(),
                     c->Stem, missing);
    return nullptr;
  }
  std::unique_ptr<Equipment> made_item = c->MakeItem(item->GetId(), owner);
  if (!made_item) return nullptr;
  // Runs between construction and Init, so whatever the callback sets on the item is already there
  // when Init runs.
  if (made) made(*made_item);
  made_item->Init();
  // An item that joins a character already shown gets its view at once; the others get it when
  // the character's view binds.
  if (owner && owner->GetView()) ShowItemOnView(*made_item);
  return made_item;
}

// The role only words the log line; an item without a config row and an unregistered stem both end
// in null.
const ItemClass* ItemClasses::ClassOf(const Equipment& item, const char* role) {
  const config::EquipmentRow* row = item.GetConfig();
  const ItemClass* c = row ? Find(row->GetClassName()) : nullptr;
  if (!c) {
    Log::ErrorFormat("item creation: no {0} class for equipment {1} ('{2}')", role, item.GetEquipmentId(),
                     row ? row->GetClassName() : std::string());
  }
  return c;
}

std::unique_ptr<EquipmentController> ItemClasses::CreateController(LocalCharacterAgent& agent, Equipment& item) {
  const ItemClass* c = ClassOf(item, "controller");
  // A class registered without this maker gives null with no log line; ClassOf logs only when the
  // class itself is not found.
  return c && c->MakeController ? c->MakeController(agent, item) : nullptr;
}

std::unique_ptr<RemoteEquipmentModule> ItemClasses::CreateRemoteModule(RemoteCharacterAgent& owner, Equipment& item) {
  const ItemClass* c = ClassOf(item, "remote module");
  return c && c->MakeRemote ? c->MakeRemote(owner, item) : nullptr;
}

}  // namespace kestrel::character
