/*
 * Turns rows of the weapon, item, effect and equipment tables into values that other code can use
 * directly, such as variant ids, material lists, fields of view, durations and slots. Most
 * functions work only on the rows or tables passed in, while CharacterItemSlot and ObjectIdOf
 * fetch their tables from ConfigTables themselves. Nothing is kept between calls, so no call order
 * is needed. A missing row ends in an empty optional, a neutral number or an unchanged input, in
 * several places with a log line.
 */
#include "config/tables/WeaponPartRules.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/Log.h"

namespace kestrel::config {

namespace {
// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
// The result therefore has at least one element.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(',', start);
    pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return pieces;
    start = at + 1;
  }
}

float Lerp01(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
}  // namespace

// ---- weapon parts

std::optional<int32_t> EntryVariant(const ConfigTable36* parts, int32_t partId, std::optional<int32_t> ownVariant) {
  // The variant already chosen wins before the table is looked at, so it is returned even when the
  // part has no row.
  if (ownVariant) return ownVariant;
  const ConfigRow36* part = parts ? parts->GetRow(partId) : nullptr;
  if (!part) return std::nullopt;
  return part->GetDefaultVariantId();
}

// Works in two passes: the item's own variants are first indexed by the part they belong to, then
// each chosen variant of such a part is swapped for the item's. Order and length of the chosen
// list stay the same.
std::vector<int32_t> ApplyOwnVariants(const ItemRow& item, std::vector<int32_t> chosen, const ConfigTable35* variants) {
  std::map<int32_t, int32_t> ownByPart;
  const IntArray& own = item.GetAttachmentVariants();
  for (size_t i = 0; i < own.size(); ++i) {
    const ConfigRow35* row = variants ? variants->GetRow(own[i]) : nullptr;
    if (!row) {
      Log::ErrorFormat("ItemTable: item {0} names variant {2} at index {1}, which has no row", item.GetId(), i,
                       own[i]);
      // Ends the first pass only; own variants read before this index still apply below.
      break;
    }
    // emplace leaves an existing entry untouched, so the warning can still print the old variant
    // before it is overwritten.
    auto [it, added] = ownByPart.emplace(row->GetColumn2(), own[i]);
    if (!added) {
      Log::WarningFormat("ItemTable: item {0} names two variants of part {1}; {2} replaces {3}", item.GetId(),
                         row->GetColumn2(), own[i], it->second);
      it->second = own[i];
    }
  }
  for (int32_t& id : chosen) {
    const ConfigRow35* row = variants ? variants->GetRow(id) : nullptr;
    if (!row) continue;
    auto it = ownByPart.find(row->GetColumn2());
    if (it != ownByPart.end()) id = it->second;
  }
  return chosen;
}

// Matching is by substring, and the last matching entry wins: with entries "arm" and "arm_l", a
// renderer "arm_l_01" gets the second one's materials. No match gives nothing, whereas a shared
// plan returns its list even when that is empty.
std::optional<std::vector<std::string>> MaterialPlan::For(const std::string& rendererName) const {
  if (!PerRenderer) return Shared;
  std::optional<std::vector<std::string>> found;
  for (const auto& [renderer, materials] : ByRenderer) {
    if (rendererName.find(renderer) != std::string::npos) found = materials;
  }
  return found;
}

MaterialPlan PlanMaterials(const StringArray& shared, const StringArray& perRenderer) {
  MaterialPlan plan;
  if (!perRenderer.empty()) {
    // Entries of one piece are ignored, yet column 4 stays unused whenever column 5 has entries.
    plan.PerRenderer = true;
    for (const std::string& entry : perRenderer) {
      // "body,m1,m2" becomes renderer "body" with materials m1 and m2.
      std::vector<std::string> pieces = SplitCommas(entry);
      if (pieces.size() < 2) continue;
      plan.ByRenderer.emplace_back(pieces.front(), std::vector<std::string>(pieces.begin() + 1, pieces.end()));
    }
    return plan;
  }
  plan.Shared.assign(shared.begin(), shared.end());
  return plan;
}

// Materials beyond the slot count are dropped, and slots without a material keep the value resize
// gave them. Two materials for three slots fill the first two and set Short.
SlotAssignment AssignSlots(std::span<const std::string> materials, size_t slotCount) {
  SlotAssignment a;
  a.Slots.resize(slotCount);
  for (size_t i = 0; i < slotCount && i < materials.size(); ++i) a.Slots[i] = materials[i];
  a.Short = materials.size() < slotCount;
  return a;
}

// The two views reach their aimed value at weights 0.94 and 0.97, and the clamp in Lerp01 holds
// them there up to 1. From 60 to 40 at weight 0.47, the first is at 50.
std::pair<float, float> AimedFieldOfView(float defaultFov, float ironSightFov, const ConfigRow40* sight, float weight) {
  const float a = sight ? sight->GetAimedFieldOfView() : ironSightFov;
  const float b = sight ? sight->GetAimedFieldOfViewB() : ironSightFov;
  return {Lerp01(defaultFov, a, weight / 0.94f), Lerp01(defaultFov, b, weight / 0.97f)};
}

// ---- linked weapons

float LinkedTimeScale(const ConfigRow95& row) {
  const float scale = row.GetSwitchTimeScale();
  if (scale > 0.0f) return scale;
  Log::ErrorFormat("ConfigTable95: linked weapon {0} has switch time scale {1}; 1 is used", row.GetId(), scale);
  return 1.0f;
}

float LinkedSwitchDuration(const ConfigRow95& row, bool entering) {
  return (entering ? row.GetEnterDuration() : row.GetExitDuration()) * LinkedTimeScale(row);
}

// A missing row or weapon in a known mode gives two zero durations; nothing is returned only for
// an unknown mode.
std::optional<std::pair<float, float>> LinkedAimDurations(const ConfigRow95* row, const WeaponRow* weapon, int mode) {
  if (mode == 1) return row ? std::make_pair(row->GetAimInDuration(), row->GetAimOutDuration()) : std::make_pair(0.0f, 0.0f);
  if (mode == 0) {
    return weapon ? std::make_pair(weapon->GetAimInDuration(), weapon->GetAimOutDuration()) : std::make_pair(0.0f, 0.0f);
  }
  Log::ErrorFormat("ConfigTable95: linked weapon {0} is in mode {1}; only 0 and 1 are known", row ? row->GetId() : 0,
                   mode);
  return std::nullopt;
}

// Unlike AimedFieldOfView, the weight is not clamped here, so a value outside 0..1 goes past the
// two ends.
float LinkedFieldOfView(const ConfigRow95& row, float defaultFov, float weight) {
  return defaultFov + (row.GetAimedFieldOfView() - defaultFov) * weight;
}

// ---- effects

const std::string& EffectPrefabPath(const EffectRow& row, int qualityOption) {
  if (qualityOption == 3) return row.GetPrefabPathLevel3();
  if (qualityOption == 2) return row.GetPrefabPathLevel2();
  return row.GetPrefabPathDefault();
}

// Zero is a real lifetime and is returned; only a negative one means there is none.
std::optional<float> EffectLifetime(const EffectRow& row) {
  if (row.GetLifetime() < 0.0f) return std::nullopt;
  return row.GetLifetime();
}

// ---- sweeps

SweepLayout SweepOf(const ConfigRow91& row, float reach) {
  SweepLayout s;
  // Arc length (angle in radians times reach) divided by 0.1: 90 degrees at reach 2 gives 31.4, so
  // Count is 31, Half 15 and the step 90 / 31, about 2.9 degrees.
  const double n = static_cast<double>(row.GetSweepAngle()) * std::numbers::pi / 180.0 * reach / 0.1;
  // The finite test and the cap come before the cast because converting a double outside the int
  // range is undefined.
  s.Count = std::isfinite(n) && n > 0 ? static_cast<int32_t>(std::min(n, 1e6)) : 0;
  s.Half = s.Count / 2;
  // The divisor is odd and at least 1, so a Count of 0 gives the whole angle as the step.
  s.StepDegrees = row.GetSweepAngle() / static_cast<float>(2 * s.Half + 1);
  return s;
}

int32_t SweepEffectId(const ConfigRow91& row, int32_t surfaceKind, bool viewVariant) {
  static constexpr int32_t kFirstKinds[] = {0, 2, 3, 16, 17, 30};
  const bool first = std::find(std::begin(kFirstKinds), std::end(kFirstKinds), surfaceKind) != std::end(kFirstKinds);
  if (first) return viewVariant ? row.GetEffectId7() : row.GetEffectId5();
  return viewVariant ? row.GetEffectId8() : row.GetEffectId6();
}

// ---- character items

int32_t GrantMask(const ConfigRow77& row) {
  const IntArray& mask = row.GetTargetMask();
  return mask.empty() ? 0 : mask[0];
}

bool GrantsTo(const ConfigRow77& row, bool targetIsOwner, bool sameTeam) {
  // Ownership is tested first, so an owner needs bit 1 even when sameTeam is true. Mask 3 grants
  // to the owner and the team but not to others.
  const int32_t bit = targetIsOwner ? 1 : sameTeam ? 2 : 4;
  return (GrantMask(row) & bit) != 0;
}

int32_t ItemUseCount(const ConfigRow77& row, const BattleModeRow* mode) {
  // -1 stands for unlimited and needs both the row's flag and the mode's column; without a mode
  // the row's own count applies.
  if (row.GetUnlimitedFlag() != 0 && mode && mode->GetColumn16() != 0) return -1;
  return row.GetUseCount();
}

std::optional<uint16_t> CharacterItemSlot(int32_t itemId) {
  auto items = ConfigTables::GetConfigTable77();
  const ConfigRow77* row = items ? items->GetRow(itemId) : nullptr;
  if (!row) {
    Log::ErrorFormat("character item {0} has no row", itemId);
    return std::nullopt;
  }
  auto equipment = ConfigTables::GetEquipmentTable();
  const EquipmentRow* e = equipment ? equipment->GetRow(row->GetEquipmentId()) : nullptr;
  if (!e) {
    Log::ErrorFormat("character item {0}: equipment {1} has no row", itemId, row->GetEquipmentId());
    return std::nullopt;
  }
  return static_cast<uint16_t>(e->GetSlotId() & 0xFFFF);
}

// ---- launched objects

int32_t ObjectIdOf(int32_t equipmentId) {
  // A row in the first table decides the result even if its object id is 0; ConfigTable93 is asked
  // only when that row or table is absent.
  if (auto b = ConfigTables::GetEquipmentTableB()) {
    if (const EquipmentRowB* row = b->GetRow(equipmentId)) return row->GetPhysicsObjectId();
  }
  if (auto t93 = ConfigTables::GetConfigTable93()) {
    if (const ConfigRow93* row = t93->GetRow(equipmentId)) return row->GetColumn3();
  }
  return 0;
}

}  // namespace kestrel::config
