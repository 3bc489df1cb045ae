#pragma once
// Rules over the weapon part, linked weapon, sweep, character item, effect and
// projectile tables: what their columns mean when read together.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "config/TableUnit.h"
#include "config/tables/tables_fwd.gen.h"

namespace kestrel::config {

// ---- weapon parts

/// The variant of a part entry: its own variant id when it has one, else the
/// part's default (column 2); nothing when the part has no row.
std::optional<int32_t> EntryVariant(const ConfigTable36* parts, int32_t partId, std::optional<int32_t> ownVariant);

/// The item's own variants (ItemTable column 6) put in place of the chosen
/// variants of the same parts. Own variants are filed under their part; a
/// second one for a part replaces the first with a logged warning; an id
/// without a row is logged (item, index, id) and ends the filing. A chosen id
/// whose row exists and whose part has an own variant is replaced.
std::vector<int32_t> ApplyOwnVariants(const ItemRow& item, std::vector<int32_t> chosen, const ConfigTable35* variants);

/// The materials a model's renderers get from a material list pair (column 4
/// for every renderer; column 5 entries "renderer,material,..." per renderer).
struct MaterialPlan {
  bool PerRenderer = false;         ///< column 5 has entries
  std::vector<std::string> Shared;                                          ///< every renderer, when no entry applies
  std::vector<std::pair<std::string, std::vector<std::string>>> ByRenderer;  ///< entries of two pieces or more
  /// The materials of a renderer by its name: the last entry whose filter its
  /// name contains, when column 5 has entries (nothing for a renderer no
  /// entry's filter is part of), else the shared list.
  std::optional<std::vector<std::string>> For(const std::string& rendererName) const;
};
/// Column 5 entries with fewer than two pieces are ignored; with any entry, column 4 is not used.
MaterialPlan PlanMaterials(const StringArray& shared, const StringArray& perRenderer);

/// A renderer's material slots filled in order; names beyond its slots are
/// dropped, missing ones leave empty slots. `short_` tells that the list was
/// shorter than the slots (the caller logs it naming the renderer).
struct SlotAssignment {
  std::vector<std::string> Slots;
  bool Short = false;
};
SlotAssignment AssignSlots(std::span<const std::string> materials, size_t slotCount);

/// The two aimed field-of-view values: Lerp(default, the sight's value,
/// weight / 0.94) and Lerp(default, its second value, weight / 0.97), factors
/// clamped to 0..1; without a sight the iron-sight value takes the sight's place.
std::pair<float, float> AimedFieldOfView(float defaultFov, float ironSightFov, const ConfigRow40* sight, float weight);

// ---- linked weapons

/// The time scale of the switches (column 8); 0 or less is taken as 1 with a logged error.
float LinkedTimeScale(const ConfigRow95& row);
/// How long the switch into mode 1 (column 6) or back to mode 0 (column 7) lasts, times the time scale.
float LinkedSwitchDuration(const ConfigRow95& row, bool entering);
/// The aim-in and aim-out durations by mode: columns 3 and 4 in mode 1, the
/// weapon row's in mode 0 (0 and 0 without the row the mode reads); another
/// mode is logged and gives nothing.
std::optional<std::pair<float, float>> LinkedAimDurations(const ConfigRow95* row, const WeaponRow* weapon, int mode);
/// The mode-1 field of view at an aim weight, not clamped: default + (column 5 - default) x weight.
float LinkedFieldOfView(const ConfigRow95& row, float defaultFov, float weight);

// ---- effects

/// The prefab path for a quality option: 3 column 2, 2 column 3, any other column 4.
const std::string& EffectPrefabPath(const EffectRow& row, int qualityOption);
/// The lifetime handed to the spawner; nothing for a negative value (the effect stays until removed).
std::optional<float> EffectLifetime(const EffectRow& row);

// ---- sweeps

/// The fan of a sweep: n = trunc(column 4 x pi / 180 x reach / 0.1), half = n / 2,
/// step = column 4 / (2 half + 1) degrees, 2 (half + 1) rays.
struct SweepLayout {
  int32_t Count = 0;
  int32_t Half = 0;
  float StepDegrees = 0;
  int32_t Rays() const { return 2 * (Half + 1); }
  /// The turn of ray i (0..half) on a side (-1 or +1), in degrees.
  float AngleOf(int32_t i, int side) const { return side * StepDegrees * (static_cast<float>(i) + 0.5f); }
};
SweepLayout SweepOf(const ConfigRow91& row, float reach);
/// The impact effect: column 5 or 7 on surface kinds 0, 2, 3, 16, 17 and 30, else column 6 or 8, by the view variant.
int32_t SweepEffectId(const ConfigRow91& row, int32_t surfaceKind, bool viewVariant);

// ---- character items (ConfigTable77)

/// Who receives an item's granted ids: element 0 of column 20; an empty list grants nothing.
int32_t GrantMask(const ConfigRow77& row);
/// Bit 1 grants the owner itself, bit 2 its team-mates, bit 4 other teams.
bool GrantsTo(const ConfigRow77& row, bool targetIsOwner, bool sameTeam);
/// The use counter: -1 when column 14 is not 0 and the battle mode's column 16 is not 0, else column 13.
int32_t ItemUseCount(const ConfigRow77& row, const BattleModeRow* mode);
/// The 16-bit slot of the equipment an item puts in the hands (column 11, then
/// its column 7); a missing item or equipment row is logged and gives nothing.
std::optional<uint16_t> CharacterItemSlot(int32_t itemId);

// ---- launched objects

/// The object an equipment launches or places: its EquipmentTableB column 3
/// when it has a row there, else its ConfigTable93 column 3, else 0.
int32_t ObjectIdOf(int32_t equipmentId);

}  // namespace kestrel::config
