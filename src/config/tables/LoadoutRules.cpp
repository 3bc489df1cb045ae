/*
 * Derives ammunition counts, weapon timings, equipment links, permissions, movement speeds and
 * ranks from table rows. Most functions read just the rows or tables they are handed;
 * LookupEquipment, EquipmentIdOf and MotionPermissionTable::Current fetch the loaded tables
 * themselves. Ammunition starts in InitialAmmunition, CanReload tells whether a reload is
 * possible, and Refill and InsertRound move rounds from reserve to magazine, with -1 standing for
 * unlimited. Weapon states and permission queries are looked up by position in constant arrays, so
 * the order of those entries matters.
 */
#include "config/tables/LoadoutRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "config/ConfigTables.h"
#include "config/tables/LoadedIndex.h"
#include "config/tables/TableRules.h"
#include "config/tables/equipment_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/misc_tables.gen.h"
#include "config/tables/motion_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/Counts.h"
#include "core/Log.h"

namespace kestrel::config {

// ---- weapons: ammunition

Ammunition InitialAmmunition(const WeaponRow& row, bool unlimitedMagazine, bool unlimitedReserve) {
  Ammunition a;
  a.Magazine = unlimitedMagazine ? -1 : row.GetColumn19();
  // The reserve is what the total leaves after one magazine: 120 rounds with a magazine of 30 give
  // 90. A total smaller than the magazine gives 0, not a negative number that would read as
  // unlimited.
  a.Reserve = unlimitedReserve ? -1 : std::max(0, row.GetTotalRounds() - row.GetColumn19());
  // The chambered round is charged to the reserve; the magazine stays full.
  if (row.GetChamberRound() > 0) {
    a.Reserve = counts::Subtract(a.Reserve, 1);
    a.ChamberLoaded = true;
  }
  return a;
}

int32_t RefillAmount(const WeaponRow& row, const Ammunition& ammo) {
  const int32_t need = counts::IntMinusCount(row.GetColumn19(), ammo.Magazine);
  // The smaller of need and reserve moves: a magazine of 12 out of 30 with 10 in reserve needs 18
  // and gets 10. A plain comparison would take an unlimited reserve of -1 for less than the need
  // and return -1 as the amount.
  return counts::Greater(need, ammo.Reserve) ? ammo.Reserve : need;
}

void Refill(const WeaponRow& row, Ammunition& ammo) {
  // The amount is worked out once, before either count changes, because RefillAmount reads both.
  // Asking again after the magazine has grown would take a different number from the reserve.
  const int32_t moved = RefillAmount(row, ammo);
  ammo.Magazine = counts::AddCounts(ammo.Magazine, moved);
  ammo.Reserve = counts::SubtractCounts(ammo.Reserve, moved);
}

void InsertRound(Ammunition& ammo) {
  // A round comes from the reserve: an empty one gives none.
  if (ammo.Reserve == 0 || counts::IsUnlimited(ammo.Magazine)) return;
  ammo.Magazine = counts::Add(ammo.Magazine, 1);
  ammo.Reserve = counts::Subtract(ammo.Reserve, 1);
}

bool CanReload(const WeaponRow& row, const Ammunition& ammo) {
  // An unlimited or full magazine needs no reload. The reserve is compared with 0 alone, so an
  // unlimited reserve of -1 passes.
  if (ammo.Magazine < 0 || ammo.Magazine >= row.GetColumn19() || ammo.Reserve == 0) return false;
  // Weapons without a chamber round ignore the flag; the others can reload only while a round is
  // chambered.
  return row.GetChamberRound() <= 0 || ammo.ChamberLoaded;
}

bool IsLowAmmunition(const WeaponRow& row, const Ammunition& ammo) {
  // Integer division sets the limit: a magazine of 30 is low from 10 down, one of 10 from 3 down.
  // An unlimited magazine is never low.
  return ammo.Magazine >= 0 && row.GetColumn19() >= 0 && ammo.Magazine <= row.GetColumn19() / 3;
}

// ---- weapons: timed states

namespace {
// WeaponStateOf uses the state as an index, so the first number of an entry must equal its
// position. The third number is the column that DurationColumn reads. States can share a column
// and still differ in effect: 0 and 2 both last as long as column 26 says, but one refills and the
// other inserts a round.
constexpr WeaponStateAction kWeaponStates[] = {
    {0, 1, 26, AmmunitionEffect::Refill},
    {1, 2, 28, AmmunitionEffect::Refill},
    {2, 45, 26, AmmunitionEffect::InsertRound},
    {3, 46, 31, AmmunitionEffect::InsertRound},
    {4, 47, 32, AmmunitionEffect::None},
    {5, 60, 28, AmmunitionEffect::ReserveToChamber},
    {6, 61, 30, AmmunitionEffect::None},
    {7, 50, 27, AmmunitionEffect::None},
    {8, 56, 24, AmmunitionEffect::MagazineToChamber},
    {9, 48, 24, AmmunitionEffect::MagazineToChamber},
    {10, 57, 25, AmmunitionEffect::None},
    {11, 49, 25, AmmunitionEffect::None},
    {12, 58, 27, AmmunitionEffect::None},
    {13, 59, 29, AmmunitionEffect::None},
};

// A column named in kWeaponStates needs a case here; without one its state would last 0.
float DurationColumn(const WeaponRow& row, int column) {
  switch (column) {
    case 24: return row.GetChamberTime();
    case 25: return row.GetColumn25();
    case 26: return row.GetReloadTime();
    case 27: return row.GetColumn27();
    case 28: return row.GetEmptyReloadTime();
    case 29: return row.GetReloadTailTime();
    case 30: return row.GetColumn30();
    case 31: return row.GetRoundInsertTime();
    case 32: return row.GetColumn32();
    default: return 0.0f;
  }
}

float Clamped(const FloatArray& values, int index) {
  // This test must come first: for an empty list the upper limit would be -1, below the lower one,
  // and std::clamp is undefined then.
  if (values.empty()) return 0.0f;
  // Shots past the end keep the last value, so with three entries shot index 7 reads entry 2; a
  // negative index reads entry 0.
  const size_t i = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(values.size()) - 1));
  return values[i];
}
}  // namespace

const WeaponStateAction* WeaponStateOf(int state) {
  if (state < 0 || state >= static_cast<int>(std::size(kWeaponStates))) return nullptr;
  return &kWeaponStates[state];
}

std::optional<TimedPair> WeaponStateTiming(const WeaponRow& row, int state) {
  const WeaponStateAction* s = WeaponStateOf(state);
  if (!s) return std::nullopt;
  // State 3 names column 31 and so gets the round insert time. The second value is column 33
  // whatever the state.
  return TimedPair{DurationColumn(row, s->DurationColumn), row.GetColumn33()};
}

// ---- weapons: recoil, vectors, modes, panel bars

RecoilBounds RecoilBoundsAt(const WeaponRow& row, int shotIndex) {
  // The bounds are filled by position, Y before X. Each list is clamped by its own length, so the
  // four may differ in size.
  return {Clamped(row.GetRecoilYMin(), shotIndex), Clamped(row.GetRecoilYMax(), shotIndex),
          Clamped(row.GetRecoilXMin(), shotIndex), Clamped(row.GetRecoilXMax(), shotIndex)};
}

float RecoveryRemaining(const WeaponRow& row, float sinceKickEnd) {
  const float recovery = row.GetRecoilRecoveryTime();
  // Written as a negation so that a recovery time that is not a number also returns here, along
  // with 0, which must not reach the division.
  if (!(recovery > 0.0f)) return 0.0f;
  // Falls from 1 to 0 over the recovery time: 0.2 into a recovery of 0.5 leaves 0.6.
  return 1.0f - std::clamp(sinceKickEnd / recovery, 0.0f, 1.0f);
}

std::array<float, 3> ThreeVector(const FloatArray& values) {
  std::array<float, 3> v{0, 0, 0};
  // A short list leaves zeros at the end and extra values are ignored: {1, 2} becomes {1, 2, 0}.
  for (size_t i = 0; i < 3 && i < values.size(); ++i) v[i] = values[i];
  return v;
}

std::vector<int32_t> ModeList(const WeaponRow& row) {
  std::vector<int32_t> modes;
  for (int32_t bit : {1, 2, 4, 8, 16}) {
    // Flags of 21 give {1, 4, 16}, lowest bit first; bits above 16 are ignored.
    if (row.GetModeFlags() & bit) modes.push_back(bit);
  }
  return modes;
}

float StatBar::Fill() const { return FullScale > 0.0f ? Value / FullScale : 0.0f; }

std::optional<StatBar> WeaponStatBar(const WeaponRow& row, int bar, const ConstantTable* constants) {
  std::optional<float> value;
  switch (bar) {
    case 0:
      if (row.GetColumn13().size() > 2) value = row.GetColumn13()[1];
      break;
    case 1:
      // A column value of -1 leaves `value` empty, so the bar is reported as absent and not as a
      // negative length.
      if (row.GetColumn17() != -1) value = static_cast<float>(row.GetColumn17());
      break;
    case 2:
      if (row.GetColumn19() != -1) value = static_cast<float>(row.GetColumn19());
      break;
    case 3:
      if (row.GetColumn58() != -1) value = static_cast<float>(row.GetColumn58());
      break;
    default:
      return std::nullopt;
  }
  // Bars 0 to 3 take their full scale from rows 2000 to 2003; another bar number has already
  // returned above.
  const ConstantRow* full = constants ? constants->GetRow(2000 + bar) : nullptr;
  if (!value || !full) return std::nullopt;
  return StatBar{*value, full->GetValue()};
}

// ---- equipment and items

std::vector<std::string_view> EquipmentRows::Missing() const {
  std::vector<std::string_view> out;
  if (!Item) out.push_back("ItemTable");
  if (!Main) out.push_back("EquipmentTable");
  if (!B) out.push_back("EquipmentTableB");
  if (!C) out.push_back("EquipmentTableC");
  if (!D) out.push_back("EquipmentTableD");
  if (!E) out.push_back("EquipmentTableE");
  return out;
}

EquipmentRows LookupEquipment(int32_t itemConfigId) {
  EquipmentRows r;
  r.ItemConfigId = itemConfigId;
  auto items = ConfigTables::GetItemTable();
  r.Item = items ? items->GetRow(itemConfigId) : nullptr;
  // Without an item row there is no equipment id to follow, so the other pointers stay unset and
  // Missing names all six tables.
  if (!r.Item) return r;
  const int32_t e = r.EquipmentId = r.Item->GetEquipmentId();
  // The five equipment tables are read with the same id. A table that is not loaded and a row that
  // is absent both give null, and Missing cannot tell them apart.
  auto rowOf = [e](const auto& table) { return table ? table->GetRow(e) : nullptr; };
  r.Main = rowOf(ConfigTables::GetEquipmentTable());
  r.B = rowOf(ConfigTables::GetEquipmentTableB());
  r.C = rowOf(ConfigTables::GetEquipmentTableC());
  r.D = rowOf(ConfigTables::GetEquipmentTableD());
  r.E = rowOf(ConfigTables::GetEquipmentTableE());
  return r;
}

std::optional<int32_t> EquipmentIdOf(int32_t itemConfigId) {
  auto items = ConfigTables::GetItemTable();
  const ItemRow* row = items ? items->GetRow(itemConfigId) : nullptr;
  return row ? std::optional<int32_t>(row->GetEquipmentId()) : std::nullopt;
}

int32_t ResolveItemConfigId(const EquipmentRow& row, int32_t itemConfigId) {
  // An item id of 0 or less counts as not given, and the equipment's column 4 is used.
  return itemConfigId > 0 ? itemConfigId : row.GetColumn4();
}

uint16_t SlotIdOf(const EquipmentRow* row, bool hasOwner) {
  if (!hasOwner || !row) return kNoSlot;
  // The low 16 bits are kept: -1 becomes 65535 and 65537 becomes 1.
  return static_cast<uint16_t>(row->GetSlotId() & 0xFFFF);
}

std::optional<LoadoutKind> LoadoutKindOf(const EquipmentRow& row) {
  const int32_t kind = row.GetLoadoutKind();
  // The range is checked before the cast, so callers do not receive an enum value without a
  // meaning.
  if (kind < 0 || kind > 2) {
    Log::ErrorFormat("EquipmentTable: equipment {0} has loadout kind {1}; only 0, 1 and 2 are known", row.GetId(),
                     kind);
    return std::nullopt;
  }
  return static_cast<LoadoutKind>(kind);
}

std::optional<int> StartingLoadoutIndex(const EquipmentRow& firstLoadoutItem) {
  std::optional<LoadoutKind> kind = LoadoutKindOf(firstLoadoutItem);
  if (!kind) return std::nullopt;
  // The other known kinds start at index 0; an unknown kind has already been logged and gives
  // nothing.
  return *kind == LoadoutKind::SecondLoadout ? 1 : 0;
}

bool PairsWithItemInUse(const EquipmentRow& item, const EquipmentRow* inUse, bool inUseIsTheItem) {
  // Two items pair when their groups differ, such as 1 and 2; equal groups do not, nor does an
  // item of group 0.
  return item.GetPairGroup() != 0 && inUse && !inUseIsTheItem && inUse->GetPairGroup() != item.GetPairGroup();
}

bool StartingItemIsMainInView(const EquipmentRow& startingItem) { return startingItem.GetPairGroup() == 1; }

// Percent to factor: 150 gives 1.5, and no row gives the neutral 1.
float FactorOf(const EquipmentRow* row) { return row ? row->GetFactorPercent() / 100.0f : 1.0f; }

// ---- action-state permissions

namespace {
// Entries stand in query order from 1, since PermissionRuleOf finds them at index query - 1; one
// inserted in the middle would shift those after it.
constexpr PermissionRule kPermissions[] = {
    {1, 12, true, -1, false},  {2, -1, true, -1, false},  {3, 3, false, 3, false},   {4, 5, false, -1, true},
    {5, 6, false, -1, false},  {6, 7, true, -1, false},   {7, 8, true, -1, false},   {8, 9, true, -1, false},
    {9, 16, false, -1, false}, {10, 4, false, 4, false},  {11, 14, true, 7, false},  {12, 15, true, 8, false},
    {13, 13, true, 13, false}, {14, 2, false, 2, false},  {15, 10, true, 5, false},  {16, 21, true, -1, false},
    {17, 17, true, -1, false}, {18, 20, true, -1, false},
};
}  // namespace

const PermissionRule* PermissionRuleOf(int query) {
  if (query < 1 || query > static_cast<int>(std::size(kPermissions))) return nullptr;
  return &kPermissions[query - 1];
}

bool AnswerPermission(int query, const ActionStateRow* state, const ConfigRow59* layer) {
  const PermissionRule* rule = PermissionRuleOf(query);
  if (!rule) return false;
  // Query 2 names no column and is allowed without reading a row.
  if (rule->Column < 0) return true;
  // The layer can only refuse, and it is asked before the state: for a rule with a layer column, a
  // missing layer row means no, even if the rule's default is yes.
  if (rule->LayerColumn >= 0 && (!layer || IntColumnAt(*layer, rule->LayerColumn) != 1)) return false;
  if (!state) return rule->Default;
  const bool yes = IntColumnAt(*state, rule->Column) == 1;
  // The negation applies to a value that was read; the default above is returned as it stands.
  return rule->Negated ? !yes : yes;
}

bool DirectRule(const ActionStateRow* state, int column) {
  // Without a state row the action is allowed, unlike in AnswerPermission, where the rule's
  // default decides.
  return !state || IntColumnAt(*state, column) == 1;
}

std::map<int32_t, const ConfigRow59*> MotionLayer(const ConfigTable12* links, const ConfigTable59* rules,
                                                  int32_t equipmentId) {
  std::map<int32_t, const ConfigRow59*> layer;
  for (const auto& [motion, id] : MotionColumnValues(links, equipmentId)) {
    // A motion whose rule row is missing is kept with a null row. LayerRowOf then returns null for
    // it just as for a motion without a link, and AnswerPermission refuses the rules that need a
    // layer.
    layer.emplace(motion, rules ? rules->GetRow(id) : nullptr);
  }
  return layer;
}

const ConfigRow59* LayerRowOf(const std::map<int32_t, const ConfigRow59*>& layer, int32_t motionState) {
  auto it = layer.find(motionState);
  return it == layer.end() ? nullptr : it->second;
}

std::optional<int32_t> BlockedHintId(const ConfigTable59* rules, int32_t motionState) {
  // The motion state is itself the row id here, whereas MotionLayer reaches the same table through
  // the equipment's links.
  const ConfigRow59* row = rules ? rules->GetRow(motionState) : nullptr;
  if (!row || row->GetBlockedHintId() <= 0) return std::nullopt;
  return row->GetBlockedHintId();
}

// ---- motion speeds

SpeedGroup SpeedGroupOf(int32_t motionState) {
  switch (motionState) {
    case 2: return SpeedGroup::Sprinting;
    case 3: return SpeedGroup::Crouching;
    case 4: case 5: case 35: case 36: return SpeedGroup::Prone;
    case 18: case 19: case 27: case 28: return SpeedGroup::Rappel;
    case 41: return SpeedGroup::Anchor;
    case 46: return SpeedGroup::Downed;
    // States without a case of their own, unknown ones included, move as standing.
    default: return SpeedGroup::Standing;
  }
}

float CurrentSpeed(const MotionSpeedRow& p, int32_t motionState) {
  switch (SpeedGroupOf(motionState)) {
    case SpeedGroup::Standing: return p.GetColumn2();
    case SpeedGroup::Sprinting: return p.GetColumn3();
    case SpeedGroup::Crouching: return p.GetColumn6();
    case SpeedGroup::Prone: return p.GetColumn9();
    case SpeedGroup::Rappel: return p.GetColumn12();
    case SpeedGroup::Anchor: return p.GetColumn23();
    case SpeedGroup::Downed: return p.GetColumn10();
  }
  return p.GetColumn2();
}

float MaxSpeed(const MotionSpeedRow& p, int32_t motionState, bool slowMove, bool itemVariant,
               const SpeedOverrides& overrides) {
  switch (SpeedGroupOf(motionState)) {
    case SpeedGroup::Standing:
      // Slow movement is tested before the item variant and wins when both are set. The variant's
      // speed ignores the overrides, so with a Base override and the variant set the result is
      // still column 5.
      if (slowMove) return overrides.Slow.value_or(p.GetColumn4());
      if (itemVariant) return p.GetColumn5();
      return overrides.Base.value_or(p.GetColumn2());
    case SpeedGroup::Sprinting: return overrides.Sprint.value_or(p.GetColumn3());
    case SpeedGroup::Crouching: return slowMove ? p.GetColumn7() : itemVariant ? p.GetColumn8() : p.GetColumn6();
    case SpeedGroup::Prone: return itemVariant ? p.GetColumn11() : p.GetColumn9();
    case SpeedGroup::Rappel: return itemVariant ? p.GetColumn13() : p.GetColumn12();
    case SpeedGroup::Anchor: return p.GetColumn23();
    case SpeedGroup::Downed: return p.GetColumn10();
  }
  return p.GetColumn2();
}

const MotionSpeedRow* SpeedProfile(const MotionSpeedRow* base, const MotionSpeedRow* buffOverride) {
  // The override replaces the whole profile; its columns are not merged with the base.
  return buffOverride ? buffOverride : base;
}

// ---- item motion-state rules

MotionPermissionTable::MotionPermissionTable(const ConfigTable87& table) {
  for (int i = 0; i < table.Count(); ++i) {
    const ConfigRow87& row = table.At(i);
    // emplace leaves an existing entry alone, which is what keeps the first row of a repeated id.
    if (!rules_.emplace(row.GetId(), BuildRuleTable(row)).second) {
      Log::ErrorFormat("ConfigTable87: rule set {0} is listed twice; the first row stays", row.GetId());
    }
  }
}

std::map<int32_t, bool> MotionPermissionTable::BuildRuleTable(const ConfigRow87& r) {
  // A missing value is off and any value above 0 is on, unlike the permission columns above, which
  // must equal 1.
  auto on = [&](int column) { return IntColumnAt(r, column).value_or(0) > 0; };
  std::map<int32_t, bool> t;
  // Most states follow one column; 22 to 25 and 31 to 34 need two at once, so state 22 is allowed
  // only if columns 3 and 4 are both on. States left out, such as 42 to 45 and 47, get no entry,
  // and IsAllowed answers false for them.
  auto set = [&](std::initializer_list<int32_t> states, bool allowed) {
    for (int32_t s : states) t[s] = allowed;
  };
  set({7, 8, 26}, on(2));
  set({4, 5, 35, 36}, on(3));
  set({3}, on(4));
  set({1, 6}, on(5));
  set({2}, on(6));
  set({9, 10, 11}, on(7));
  set({12, 13, 15, 16}, on(8));
  set({18, 19, 27, 28}, on(9));
  set({20, 21, 29, 30}, on(10));
  set({14, 17}, on(11));
  set({37, 38, 39, 40, 41}, on(12));
  set({46}, on(14));
  set({48}, on(15));
  set({22, 24, 32, 34}, on(3) && on(4));
  set({23, 25, 31, 33}, on(3) && on(5));
  return t;
}

bool MotionPermissionTable::IsAllowed(int32_t ruleSetId, int32_t motionState) const {
  auto set = rules_.find(ruleSetId);
  if (set == rules_.end()) return false;
  auto entry = set->second.find(motionState);
  return entry != set->second.end() && entry->second;
}

const MotionPermissionTable* MotionPermissionTable::Current() {
  // One index serves all callers and is rebuilt when the loaded table has been replaced. The
  // returned pointer belongs to it, so callers should ask again after a load and not keep the old
  // pointer.
  static LoadedIndex<MotionPermissionTable, ConfigTable87> rules;
  return rules.For(ConfigTables::GetConfigTable87());
}

// ---- constants by role

int32_t GaugeValue(float startValue, float rate, float now, float startTime, bool blocked) {
  if (blocked) return 0;
  // Kept as a double because a float cannot hold 2147483647 exactly, which the upper limit below
  // needs. A start of 10 at a rate of 2.5 gives 17.5 after 3 units of time, cut to 17.
  const double v = static_cast<double>(startValue) + static_cast<double>(rate) * (now - startTime);
  // The negated test also catches a value that is not a number, which gives 0. The limits come
  // before the cast because converting a value outside the integer's range is undefined.
  if (!(v > INT32_MIN)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

float GaugeFraction(int32_t current, int32_t full) {
  return full > 0 ? static_cast<float>(current) / static_cast<float>(full) : 0.0f;
}

float TargetDistance(int32_t motionState, float weaponRange, const ConstantTable* constants) {
  // States 22 to 26 lie between the two ranges and keep the weapon's range, as does a rope state
  // when row 21 is missing.
  const bool onRope = (motionState >= 12 && motionState <= 21) || (motionState >= 27 && motionState <= 30);
  const ConstantRow* row = onRope && constants ? constants->GetRow(21) : nullptr;
  return row ? row->GetValue() : weaponRange;
}

std::optional<std::string> EmptySlotIcon(const ConstantTable* constants) {
  const ConstantRow* row = constants ? constants->GetRow(2004) : nullptr;
  if (!row) return std::nullopt;
  const std::string& text = row->GetStringValue();
  // A fixed set of blanks, so the result does not depend on the locale. A text of blanks alone
  // gives an empty string, which is distinct from the nothing returned for a missing row.
  auto isSpace = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t begin = 0, end = text.size();
  while (begin < end && isSpace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && isSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

RankParts SplitRank(int64_t id, const ConstantTable* constants) {
  // 12003 splits into 12 and 3, and -2005 into -2 and -5, as division truncates toward zero. An id
  // between -999 and 999 gives 0 for both parts: 57 does not become a minor part of 57.
  const bool hasLevel = id >= 1000 || id <= -1000;
  RankParts r{static_cast<int32_t>(id / 1000), hasLevel ? static_cast<int32_t>(id % 1000) : 0, true};
  if (const ConstantRow* row = constants ? constants->GetRow(2021) : nullptr) {
    // With a row value of 5, major 4 hides the minor part and major 5 shows it; without the row it
    // is shown.
    r.ShowMinor = !(row->GetValue() > static_cast<float>(r.Major));
  }
  return r;
}

std::string PanelConstantText(const ConstantTable* constants) {
  const ConstantRow* row = constants ? constants->GetRow(3202) : nullptr;
  if (!row) return {};
  char buf[32];
  // std::to_chars writes the shortest text that reads back as the same number, with no locale and
  // no terminating null, so the string is built from the returned end.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, row->GetValue());
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace kestrel::config
