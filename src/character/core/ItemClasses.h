#pragma once
// The closed set of item classes. Each item kind registers, under the class
// name stem its equipment rows name (EquipmentTable column 31), how to make
// its item, its local controller and its remote module, and which equipment
// side tables its states read. Items are made by equipment id through this
// registry only; nothing is looked up by symbol name. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"

namespace kestrel::character {

class LocalCharacterAgent;
class RemoteCharacterAgent;
class RemoteEquipmentModule;

/// Rows an item kind's states read without a check; an item of the kind is
/// refused when its equipment lacks one of them.
enum SideRows : unsigned {
  kNeedsNone = 0,
  kNeedsB = 1,
  kNeedsC = 2,
  kNeedsE = 4,
  kNeedsUseTiming = 8,      ///< ConfigTable49
  kNeedsActionTiming = 16,  ///< ConfigTable84
  kNeedsWeaponLink = 32,    ///< ConfigTable92 and the weapon row of its column 2
  kNeedsHeldWeapon = 64,    ///< ConfigTable94 and the weapon row of the equipment id
};

struct ItemClass {
  std::string Stem;
  std::function<std::unique_ptr<Equipment>(int32_t itemConfigId, Character* owner)> MakeItem;
  std::function<std::unique_ptr<EquipmentController>(LocalCharacterAgent& agent, Equipment& item)> MakeController;
  std::function<std::unique_ptr<RemoteEquipmentModule>(RemoteCharacterAgent& owner, Equipment& item)> MakeRemote;
  unsigned Needs = kNeedsNone;
};

class ItemClasses {
 public:
  /// Adds or replaces the class of a stem.
  static void Register(ItemClass itemClass);
  /// The plain classes (Equipment, EquipmentController, RemoteEquipmentModule) under a stem.
  static void RegisterPlain(std::string stem, unsigned needs = kNeedsNone);
  static const ItemClass* Find(std::string_view stem);
  /// The registered stems, in name order.
  static std::vector<std::string> Stems();
  /// Forgets every class (tests).
  static void Clear();

  using MadeCallback = std::function<void(Equipment&)>;
  /// Makes an item by equipment id: the equipment row (else an error naming the
  /// id), the item config id (0 or below takes column 4; without an item row an
  /// error naming it), the class of column 31 (an unknown stem is an error
  /// naming it), the side rows the class needs (else an error naming the
  /// equipment id and the tables). Then the item is constructed, handed to the
  /// callback and initialised. Null when any step fails.
  static std::unique_ptr<Equipment> Create(int32_t equipmentId, int32_t itemConfigId, Character* owner,
                                           const MadeCallback& made = {});
  /// The local controller of an item, by its class; null (logged) without one.
  static std::unique_ptr<EquipmentController> CreateController(LocalCharacterAgent& agent, Equipment& item);
  /// The remote module of an item, by its class; null (logged) without one.
  static std::unique_ptr<RemoteEquipmentModule> CreateRemoteModule(RemoteCharacterAgent& owner, Equipment& item);

 private:
  static const ItemClass* ClassOf(const Equipment& item, const char* role);
};

}  // namespace kestrel::character
