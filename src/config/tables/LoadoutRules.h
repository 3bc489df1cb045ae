#pragma once
// Rules over the weapon, equipment, item, action-state, motion-speed,
// item-motion and constant tables: what their columns mean when read
// together. Game code of the character, weapon and interface layers calls
// these instead of decoding the columns itself.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/TableUnit.h"
#include "config/tables/tables_fwd.gen.h"

namespace kestrel::config {

// ---- column access by index (the generated getters are by name)

/// An int column of a row by its index in the row's known columns; nothing
/// for another type or an index outside the row.
template <class Row>
std::optional<int32_t> IntColumnAt(const Row& row, int index) {
  const auto columns = Row::Layout().Columns;
  if (index < 0 || static_cast<size_t>(index) >= columns.size()) return std::nullopt;
  return row.GetIntByName(columns[static_cast<size_t>(index)].Name);
}

// ---- weapons: ammunition

/// The rounds a weapon item keeps; a negative count is unlimited.
struct Ammunition {
  int32_t Magazine = 0;
  int32_t Reserve = 0;
  bool ChamberLoaded = false;
  /// Magazine plus the chamber round while it is loaded (an unlimited magazine stays unlimited).
  int32_t LoadedRounds() const { return Magazine < 0 ? Magazine : Magazine + (ChamberLoaded ? 1 : 0); }
};

/// What a weapon item takes from its row: the magazine is column 19, the
/// reserve max(0, column 21 - column 19); a chamber weapon (column 22 above 0)
/// takes one round from the reserve into the chamber at once (an unlimited or
/// empty reserve stays as it is) and marks the chamber loaded. A battle mode
/// may make the magazine or the reserve unlimited instead.
Ammunition InitialAmmunition(const WeaponRow& row, bool unlimitedMagazine = false, bool unlimitedReserve = false);
/// The rounds the refill at the end of a reload moves: min(column 19 - magazine, reserve) in
/// count arithmetic (a negative count is unlimited: a negative column 19 takes the whole
/// reserve, an unlimited reserve fills the magazine).
int32_t RefillAmount(const WeaponRow& row, const Ammunition& ammo);
/// Moves the refill amount from the reserve into the magazine (an unlimited count stays so).
void Refill(const WeaponRow& row, Ammunition& ammo);
/// Moves one round from the reserve into the magazine (nothing from an empty reserve or
/// into an unlimited magazine).
void InsertRound(Ammunition& ammo);
/// A reload is possible while the magazine is below column 19 and the reserve
/// is not empty; for a chamber weapon only with a loaded chamber.
bool CanReload(const WeaponRow& row, const Ammunition& ammo);
/// The low-ammunition mark: the magazine holds column 19 / 3 rounds or fewer.
bool IsLowAmmunition(const WeaponRow& row, const Ammunition& ammo);

// ---- weapons: timed states

enum class AmmunitionEffect { None, Refill, InsertRound, ReserveToChamber, MagazineToChamber };

/// One timed weapon state: the action it plays, the column of its duration
/// and what it does to the ammunition at its end.
struct WeaponStateAction {
  int State;
  int ActionId;
  int DurationColumn;
  AmmunitionEffect Effect;
};
/// The timed weapon state (0 to 13); null for another state.
const WeaponStateAction* WeaponStateOf(int state);

/// A duration and the time scale it runs at (column 33); the time used is their product.
struct TimedPair {
  float Duration = 0;
  float TimeScale = 1;
  float Product() const { return Duration * TimeScale; }
};
/// The timing of a timed weapon state from the row; nothing for another state.
std::optional<TimedPair> WeaponStateTiming(const WeaponRow& row, int state);

// ---- weapons: recoil, vectors, modes, panel bars

/// The four recoil bounds of a shot: each array indexed with min(shot index,
/// its own length - 1); an empty array gives 0.
struct RecoilBounds {
  float YMin = 0, YMax = 0, XMin = 0, XMax = 0;
};
RecoilBounds RecoilBoundsAt(const WeaponRow& row, int shotIndex);
/// The share of the offset left `sinceKickEnd` seconds after the kick: falls
/// linearly to 0 over column 60, so a recovery time of 0 or less leaves none
/// (a reader that does no recovery then checks column 60 itself).
float RecoveryRemaining(const WeaponRow& row, float sinceKickEnd);

/// A float list as a three-component vector: one entry (x, 0, 0), two (x, y, 0),
/// three or more (x, y, z), none (0, 0, 0).
std::array<float, 3> ThreeVector(const FloatArray& values);
/// The weapon's mode list: the set bits of column 16 among 1, 2, 4, 8 and 16, ascending.
std::vector<int32_t> ModeList(const WeaponRow& row);

/// A bar of the weapon information panel: the value and the full scale it is drawn against.
struct StatBar {
  float Value = 0;
  float FullScale = 0;
  /// Value over the full scale; an empty bar when the full scale is 0 or less.
  float Fill() const;
};
/// Bar 0 shows entry 1 of column 13 (only with more than two entries) against
/// constant 2000; bars 1, 2 and 3 show columns 17, 19 and 58 (-1 hides them)
/// against constants 2001 to 2003. Nothing when hidden or without its constant.
std::optional<StatBar> WeaponStatBar(const WeaponRow& row, int bar, const ConstantTable* constants);

// ---- equipment and items

/// The rows an item reads: its item row and its equipment's rows of the five
/// equipment tables. A row that is missing is null.
struct EquipmentRows {
  int32_t ItemConfigId = 0;
  int32_t EquipmentId = 0;
  const ItemRow* Item = nullptr;
  const EquipmentRow* Main = nullptr;
  const EquipmentRowB* B = nullptr;
  const EquipmentRowC* C = nullptr;
  const EquipmentRowD* D = nullptr;
  const EquipmentRowE* E = nullptr;
  /// The names of the tables that lack a row for the equipment id, in table order.
  std::vector<std::string_view> Missing() const;
};
/// The rows of an item config id from the loaded tables; without an item row
/// nothing but the id is filled.
EquipmentRows LookupEquipment(int32_t itemConfigId);
/// The equipment id of an item config id; nothing without an item row.
std::optional<int32_t> EquipmentIdOf(int32_t itemConfigId);
/// The item config id of an item made by equipment id: 0 or below takes column 4.
int32_t ResolveItemConfigId(const EquipmentRow& row, int32_t itemConfigId);

constexpr uint16_t kNoSlot = 255;
/// The 16-bit slot id an item registers under: column 7, or 255 without an owner or a row.
uint16_t SlotIdOf(const EquipmentRow* row, bool hasOwner);

/// What an item stands for (column 12).
enum class LoadoutKind { Self = 0, FirstLoadout = 1, SecondLoadout = 2 };
/// The loadout kind; another value is a configuration error (logged, nothing).
std::optional<LoadoutKind> LoadoutKindOf(const EquipmentRow& row);
/// Which loadout item starts (0 the first, 1 the second), by the first item's
/// kind: 0 or 1 the first, 2 the second; nothing (logged) for another kind.
std::optional<int> StartingLoadoutIndex(const EquipmentRow& firstLoadoutItem);

/// Whether an item pairs with the item in use: its group (column 11) is not 0,
/// there is an item in use, it is another item and its group differs.
bool PairsWithItemInUse(const EquipmentRow& item, const EquipmentRow* inUse, bool inUseIsTheItem);
/// While another item is in use, the view's main item is the starting item
/// when the starting item's group is 1, else the item in use.
bool StartingItemIsMainInView(const EquipmentRow& startingItem);

/// The item's factor: column 10 / 100, 1 without a row.
float FactorOf(const EquipmentRow* row);

// ---- action-state permissions

/// One of the eighteen permission queries of an action state: its rule column,
/// its answer without a row, and the column of its motion-state layer (-1 none).
struct PermissionRule {
  int Query;
  int Column;  ///< -1: no column (always yes)
  bool Default;
  int LayerColumn;
  bool Negated;  ///< query 4 answers "busy", the negation of its column
};
/// The rule of a query (1 to 18); null for another number.
const PermissionRule* PermissionRuleOf(int query);
/// Answers a query for a state's row and the motion-state layer row of the
/// character's current motion state: a layered query answers no without a
/// layer row or when its layer column is not 1; then without a state row the
/// default, else yes exactly when the column holds 1 (negated for query 4).
bool AnswerPermission(int query, const ActionStateRow* state, const ConfigRow59* layer);
/// A rule read without a query (columns 18 and 19): yes when the state has no row.
bool DirectRule(const ActionStateRow* state, int column);

/// An item controller's motion-state layer: motion state to its rule row (null
/// when the id the item names has no row); empty without the item's ConfigTable12 row (logged).
std::map<int32_t, const ConfigRow59*> MotionLayer(const ConfigTable12* links, const ConfigTable59* rules,
                                                  int32_t equipmentId);
/// The layer row of a motion state in a built layer; null when absent.
const ConfigRow59* LayerRowOf(const std::map<int32_t, const ConfigRow59*>& layer, int32_t motionState);
/// The blocked-item hint of a motion state (ConfigTable59 by the motion-state id, column 9 above 0).
std::optional<int32_t> BlockedHintId(const ConfigTable59* rules, int32_t motionState);

// ---- motion speeds

enum class SpeedGroup { Standing, Sprinting, Crouching, Prone, Rappel, Anchor, Downed };
/// The speed group of a motion state: 2, 3, prone (4, 5, 35, 36), rappel (18,
/// 19, 27, 28), 41, 46; every other id stands.
SpeedGroup SpeedGroupOf(int32_t motionState);
/// The speed a motion-state change sets: column 2, 3, 6, 9, 12, 23 or 10 by group.
float CurrentSpeed(const MotionSpeedRow& profile, int32_t motionState);

/// Optional speeds of the battle settings that replace a column while they hold a value.
struct SpeedOverrides {
  std::optional<float> Slow;    ///< standing with the slow-move flag
  std::optional<float> Base;    ///< standing
  std::optional<float> Sprint;  ///< motion state 2
};
/// The maximum speed of a movement state from the character's speed profile.
float MaxSpeed(const MotionSpeedRow& profile, int32_t motionState, bool slowMove, bool itemVariant,
               const SpeedOverrides& overrides = {});
/// The profile in force: a buff's override when there is one, else the base profile.
const MotionSpeedRow* SpeedProfile(const MotionSpeedRow* base, const MotionSpeedRow* buffOverride);

// ---- item motion-state rules (ConfigTable87)

/// Rule-set id to (motion state to allowed). Built from every row; a flag
/// counts above 0; the paired states need both of their columns; 42 to 45,
/// 47 and 49 have no entry and are never allowed.
class MotionPermissionTable {
 public:
  explicit MotionPermissionTable(const ConfigTable87& table);
  /// The rule table of one row: an entry for motion states 1 to 41, 46 and 48.
  static std::map<int32_t, bool> BuildRuleTable(const ConfigRow87& row);
  /// False for a rule set without a row or a motion state without an entry.
  bool IsAllowed(int32_t ruleSetId, int32_t motionState) const;

  /// The table of the rules the registry holds now, rebuilt whenever a load
  /// replaced them; null while none is loaded.
  static const MotionPermissionTable* Current();

 private:
  std::map<int32_t, std::map<int32_t, bool>> rules_;
};

// ---- constants by role

/// A gauge's current value: start + rate x (now - start time), truncated; 0 while blocked.
int32_t GaugeValue(float startValue, float rate, float now, float startTime, bool blocked);
/// Current over full; an empty bar when the full value is 0 or less.
float GaugeFraction(int32_t current, int32_t full);
/// The target-check distance: constant 21 while the motion state is 12 to 21
/// or 27 to 30 and the constant exists, else the weapon's range.
float TargetDistance(int32_t motionState, float weaponRange, const ConstantTable* constants);
/// The icon of an empty part slot: constant 2004's text trimmed of white
/// space (empty clears the icon); nothing without the row (the icon stays).
std::optional<std::string> EmptySlotIcon(const ConstantTable* constants);
/// A composite id split into its row (id / 1000) and level (id % 1000, 0
/// while |id| < 1000); the level is hidden while constant 2021 is greater
/// than the row (shown without the row or without a table).
struct RankParts {
  int32_t Major = 0;
  int32_t Minor = 0;
  bool ShowMinor = true;
};
RankParts SplitRank(int64_t id, const ConstantTable* constants);
/// Constant 3202 as the panels show it (shortest text of the float); empty without the row.
std::string PanelConstantText(const ConstantTable* constants);

}  // namespace kestrel::config
