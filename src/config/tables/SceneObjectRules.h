#pragma once
// Rules over the equipment model controller, zone and durability tables.

#include <optional>
#include <string>
#include <vector>

#include "config/tables/tables_fwd.gen.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::config {

// ---- model controllers (ConfigTable43)

/// The item model's controller from its row (column 3), used only when the
/// item has no controller asset of its own; nothing without a row or with an empty path.
std::optional<std::string> ItemModelController(bool ownControllerExists, const ConfigRow43* row);

/// The controllers of a character model holding two items.
struct HolderControllers {
  std::optional<std::string> FirstItem;   ///< column 3 of the first item's row
  std::optional<std::string> SecondItem;  ///< column 3 of the second's, when its model is built and the first item's loadout kind is not 0
  std::optional<std::string> Character;   ///< column 2 of the first item's row, even when empty
};
/// Missing rows give no controller, and so do empty item paths (column 3).
HolderControllers HolderModelControllers(const ConfigRow43* first, const ConfigRow43* second,
                                         const EquipmentRow* firstEquipment, bool secondModelBuilt);

// ---- zones (ConfigTable68)

/// The zone shape id of an object: column 9 of the buff its first buff id names; 0 without one.
int32_t ZoneIdOf(const PhysicsObjectRow& object, const BuffTable* buffs);

/// A zone as built: a sphere of radius r at the position, and a box of size
/// (2r, r, 2r) centred r / 2 along the rotated up axis, with the same rotation.
struct ZoneShape {
  engine::Vector3 SphereCentre;
  float Radius = 0;
  engine::Vector3 BoxCentre;
  engine::Vector3 BoxSize;
  engine::Quaternion Rotation;
};
/// Nothing (logged) without a row or with an empty column 4.
std::optional<ZoneShape> BuildZone(const ConfigTable68* zones, int32_t zoneId, engine::Vector3 position,
                                   engine::Quaternion rotation);
/// The sphere radii the debug drawing draws: none unless column 2 is 1; else
/// element 0 and the elements 2, 5, 8, ... that the list holds.
std::vector<float> DebugZoneRadii(const ConfigRow68* row);

// ---- destructible pieces (ConfigTable71)

/// A piece's durability: current and maximum from its row, and what a change does.
class PieceDurability {
 public:
  enum class Effect { None, Damaged, Destroyed };
  explicit PieceDurability(float maximum) : current_(maximum), maximum_(maximum) {}
  /// The durability of the object's piece row (column 15); nothing without one.
  static std::optional<PieceDurability> Of(const PhysicsObjectRow& object, const ConfigTable71* pieces);
  /// Stores the value; a value below the current one plays the effect for above or at most 0.
  Effect Set(float value);
  float Current() const { return current_; }
  float Maximum() const { return maximum_; }
  /// 1 - current / maximum; 1 when the maximum is 0 or less.
  float ShaderValue() const;

 private:
  float current_;
  float maximum_;
};

}  // namespace kestrel::config
