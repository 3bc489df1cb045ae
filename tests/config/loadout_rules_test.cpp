// The weapon, equipment, item, action-state, motion-speed, item-motion and
// constant units over the packed samples, and the rules that read them.

#include <gtest/gtest.h>

#include "TableWriter.h"
#include "config/ConfigTables.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/TableRules.h"
#include "config/tables/equipment_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/misc_tables.gen.h"
#include "config/tables/motion_tables.gen.h"
#include "config/tables/operation_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::config {
namespace {

using testing::kFloat;
using testing::kInt;
using testing::kKey;
using testing::TableWriter;

// Loads the packed tables once and insists on a load without errors, so a later failure points at
// a rule and not at the data.
class LoadoutTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder has to be set before LoadAllTables. The capture stands between the two so that it
    // sees the whole load and nothing else.
    ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    kestrel::testing::LogCapture log;
    ConfigTables::LoadAllTables();
    ASSERT_EQ(log.Errors(), 0u) << log.Dump();
  }
  // Dereferences without a check, so the id must be in the samples. The reference belongs to the
  // loaded table and should not be kept across a reload.
  static const WeaponRow& Weapon(int id) { return *ConfigTables::GetWeaponTable()->GetRow(id); }
};

// First, last, a middle and a missing id, and an id between two keys.
template <class Table>
void ExpectLookups(const Table& table, const char* name) {
  // With three rows or more, first, middle and last are different rows. ASSERT leaves only this
  // helper, so the caller goes on with its next table.
  ASSERT_GE(table.Count(), 3) << name;
  const int32_t first = table.At(0).GetId(), last = table.At(table.Count() - 1).GetId();
  const int32_t middle = table.At(table.Count() / 2).GetId();
  // Compares addresses, not contents: GetRow has to hand out the stored row itself and not a copy.
  EXPECT_EQ(table.GetRow(first), &table.At(0)) << name;
  EXPECT_EQ(table.GetRow(last), &table.At(table.Count() - 1)) << name;
  EXPECT_EQ(table.GetRow(middle)->GetId(), middle) << name;
  // One past either end can only be missing if the rows ascend by id.
  EXPECT_EQ(table.GetRow(last + 1), nullptr) << name;
  EXPECT_EQ(table.GetRow(first - 1), nullptr) << name;
  // Looks for the first gap and tries the id just inside it: with ids 4 and 9 it asks for 5. A
  // table whose ids run on without a gap skips this check.
  for (int i = 1; i < table.Count(); ++i) {
    if (table.At(i).GetId() > table.At(i - 1).GetId() + 1) {
      EXPECT_EQ(table.GetRow(table.At(i - 1).GetId() + 1), nullptr) << name << ": between two keys";
      break;
    }
  }
}

TEST_F(LoadoutTables, EveryUnitFindsItsRows) {
  ExpectLookups(*ConfigTables::GetWeaponTable(), "WeaponTable");
  ExpectLookups(*ConfigTables::GetEquipmentTable(), "EquipmentTable");
  ExpectLookups(*ConfigTables::GetItemTable(), "ItemTable");
  ExpectLookups(*ConfigTables::GetEquipmentTableB(), "EquipmentTableB");
  ExpectLookups(*ConfigTables::GetEquipmentTableC(), "EquipmentTableC");
  ExpectLookups(*ConfigTables::GetEquipmentTableD(), "EquipmentTableD");
  ExpectLookups(*ConfigTables::GetEquipmentTableE(), "EquipmentTableE");
  ExpectLookups(*ConfigTables::GetActionStateTable(), "ActionStateTable");
  ExpectLookups(*ConfigTables::GetConfigTable59(), "ConfigTable59");
  ExpectLookups(*ConfigTables::GetConfigTable87(), "ConfigTable87");
  ExpectLookups(*ConfigTables::GetConstantTable(), "ConstantTable");
  ExpectLookups(*ConfigTables::GetTimedOperationTable(), "TimedOperationTable");
  ASSERT_EQ(ConfigTables::GetMotionSpeedTable()->Count(), 3);
  EXPECT_EQ(ConfigTables::GetMotionSpeedTable()->GetRow(6), nullptr);
  // Pins the width of the generated rows, so a column added or dropped by a new generation shows
  // up here.
  EXPECT_EQ(WeaponRow::kColumnCount, 88u);
  EXPECT_EQ(EquipmentRow::kColumnCount, 47u);
}

TEST_F(LoadoutTables, RefusesAMismatchedKeyOrType) {
  // Key without its flag, and a known column of another type.
  TableWriter unflagged({{"id", kInt}, {"range", kFloat}});
  // Rows gives the number of rows, and the values then follow in the order of the header's
  // columns.
  unflagged.Rows(1).Int(1).Float(2.0f);
  EXPECT_EQ(WeaponTable::Load(unflagged.Bytes()), nullptr);
  TableWriter wrongType({{"id", kInt | kKey}, {"range", kInt}});
  wrongType.Rows(1).Int(1).Int(2);
  EXPECT_EQ(WeaponTable::Load(wrongType.Bytes()), nullptr);
  // A column the row type does not know is accepted, and the known ones still load.
  TableWriter fine({{"id", kInt | kKey}, {"range", kFloat}, {"extra", kInt}});
  fine.Rows(1).Int(1).Float(2.0f).Int(9);
  auto table = WeaponTable::Load(fine.Bytes());
  ASSERT_NE(table, nullptr);
  // "range" is second in this header yet lands in column 11, so columns are matched by name and
  // not by position.
  EXPECT_FLOAT_EQ(table->GetRow(1)->GetColumn11(), 2.0f);
  TableWriter slotAsFloat({{"id", kInt | kKey}, {"slot_id", kFloat}});
  // No rows at all: the header alone is enough to refuse the table.
  slotAsFloat.Rows(0);
  EXPECT_EQ(EquipmentTable::Load(slotAsFloat.Bytes()), nullptr);
}

TEST_F(LoadoutTables, Ammunition) {
  const WeaponRow& rifle = Weapon(1001);  // magazine 30, 120 in all
  // The reserve is what the magazine leaves of the total: 120 - 30 = 90.
  Ammunition a = InitialAmmunition(rifle);
  EXPECT_EQ(a.Magazine, 30);
  EXPECT_EQ(a.Reserve, 90);
  EXPECT_FALSE(CanReload(rifle, a)) << "a full magazine";
  // The low mark lies between 10 and 11 of 30, and 10 itself counts as low.
  a.Magazine = 10;
  EXPECT_TRUE(IsLowAmmunition(rifle, a));
  a.Magazine = 11;
  EXPECT_FALSE(IsLowAmmunition(rifle, a));
  EXPECT_TRUE(CanReload(rifle, a));
  // Refill moves exactly this amount: 30 - 11 = 19 go in, and the reserve falls from 90 to 71.
  EXPECT_EQ(RefillAmount(rifle, a), 19);
  Refill(rifle, a);
  EXPECT_EQ(a.Magazine, 30);
  EXPECT_EQ(a.Reserve, 71);
  // The magazine wants 5 rounds and the reserve has 3, so it ends at 28 and 0. It isn't full, but
  // CanReload says no because nothing is left to load.
  a = {25, 3, false};
  Refill(rifle, a);
  EXPECT_EQ(a.Magazine, 28) << "no more than the reserve holds";
  EXPECT_EQ(a.Reserve, 0);
  EXPECT_FALSE(CanReload(rifle, a));
  // A single round also comes out of the reserve; at 0 the call changes nothing.
  InsertRound(a);
  EXPECT_EQ(a.Magazine, 28);

  // A chamber weapon whose reserve is empty: the chamber is loaded, the reserve stays 0.
  const WeaponRow& pistol = Weapon(1003);  // magazine 12, 12 in all, chamber round
  // 12 - 12 leaves no reserve, and the chamber round comes on top: 12 + 1 = 13. Taking it from the
  // reserve would give -1, the mark of an unlimited reserve.
  Ammunition p = InitialAmmunition(pistol);
  EXPECT_EQ(p.Reserve, 0);
  EXPECT_TRUE(p.ChamberLoaded);
  EXPECT_EQ(p.LoadedRounds(), 13);
  // The third argument asks for an unlimited reserve, held as -1. Refill must leave that mark
  // alone: subtracting the 25 rounds would make it -26.
  Ammunition unlimited = InitialAmmunition(rifle, false, true);
  unlimited.Magazine = 5;
  Refill(rifle, unlimited);
  EXPECT_EQ(unlimited.Magazine, 30);
  EXPECT_EQ(unlimited.Reserve, -1) << "an unlimited reserve stays unlimited";

  // Column 19 of -1: an unlimited magazine that never reloads.
  const WeaponRow& shotgun = Weapon(1004);
  // -1 is a mark and not a count, so it has to be tested before any comparison. Read as a number
  // it would lie below the low mark and below a full magazine.
  Ammunition s = InitialAmmunition(shotgun);
  EXPECT_EQ(s.Magazine, -1);
  EXPECT_EQ(s.LoadedRounds(), -1);
  EXPECT_FALSE(CanReload(shotgun, s));
  EXPECT_FALSE(IsLowAmmunition(shotgun, s));
}

TEST_F(LoadoutTables, TimedWeaponStates) {
  const WeaponRow& shotgun = Weapon(1004);  // time scale 2
  // Each entry names a weapon state, the action it starts, the column its duration is read from,
  // what it does to the ammunition, and the shotgun's duration. States 1 and 5 share column 28 but
  // differ in effect.
  struct Case {
    int state, action, column;
    AmmunitionEffect effect;
    float duration;
  } cases[] = {
      {0, 1, 26, AmmunitionEffect::Refill, 2.0f},     {1, 2, 28, AmmunitionEffect::Refill, 2.5f},
      {3, 46, 31, AmmunitionEffect::InsertRound, 0.4f}, {5, 60, 28, AmmunitionEffect::ReserveToChamber, 2.5f},
      {9, 48, 24, AmmunitionEffect::MagazineToChamber, 0.6f}, {13, 59, 29, AmmunitionEffect::None, 0.5f},
  };
  for (const Case& c : cases) {
    const WeaponStateAction* s = WeaponStateOf(c.state);
    // Has to stop the test here, since the next checks read through the pointer.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ActionId, c.action) << c.state;
    EXPECT_EQ(s->DurationColumn, c.column) << c.state;
    EXPECT_EQ(s->Effect, c.effect) << c.state;
    TimedPair t = *WeaponStateTiming(shotgun, c.state);
    EXPECT_FLOAT_EQ(t.Duration, c.duration) << c.state;
    // The product is the duration times the weapon's time scale: 2.5 x 2 = 5.
    EXPECT_FLOAT_EQ(t.Product(), c.duration * 2.0f) << c.state;
  }
  // The states end at 13. Outside them the action is null and the timing is empty, so callers have
  // to test both before use.
  EXPECT_EQ(WeaponStateOf(14), nullptr);
  EXPECT_EQ(WeaponStateOf(-1), nullptr);
  EXPECT_FALSE(WeaponStateTiming(shotgun, 14));
}

TEST_F(LoadoutTables, RecoilVectorsModesAndBars) {
  const WeaponRow& rifle = Weapon(1001);  // y min 3 entries, y max 2, x min 1, x max 4
  RecoilBounds b0 = RecoilBoundsAt(rifle, 0);
  EXPECT_FLOAT_EQ(b0.YMin, 0.5f);
  EXPECT_FLOAT_EQ(b0.XMax, 0.3f);
  // Index 5 becomes 2 for y min, 1 for y max, 0 for x min and 3 for x max. One shared clamp would
  // either overrun the shorter arrays or cut the longer ones.
  RecoilBounds b5 = RecoilBoundsAt(rifle, 5);  // each array clamped on its own length
  EXPECT_FLOAT_EQ(b5.YMin, 0.7f);
  EXPECT_FLOAT_EQ(b5.YMax, 1.2f);
  EXPECT_FLOAT_EQ(b5.XMin, -0.3f);
  EXPECT_FLOAT_EQ(b5.XMax, 0.6f);
  EXPECT_FLOAT_EQ(RecoilBoundsAt(Weapon(1003), 2).YMin, 0.0f) << "an empty array gives 0";
  EXPECT_FLOAT_EQ(RecoveryRemaining(rifle, 0.15f), 0.5f);
  const WeaponRow& shotgun = Weapon(1004);  // kick and recovery 0
  // 0 over a recovery time of 0 would be NaN, so this case needs its own answer.
  EXPECT_FLOAT_EQ(RecoveryRemaining(shotgun, 0.0f), 0.0f) << "no recovery time: back to zero at once";

  EXPECT_EQ(ThreeVector(rifle.GetAttachedEffectOffset()), (std::array<float, 3>{0.1f, 0.2f, 0}));
  EXPECT_EQ(ThreeVector(rifle.GetAttachedEffectRotation()), (std::array<float, 3>{0, 90, 0}));
  EXPECT_EQ(ThreeVector(Weapon(1003).GetAttachedEffectOffset()), (std::array<float, 3>{0, 0, 0}));
  // Missing entries count as 0, so an array of one gives only the first component and an empty one
  // gives the zero vector.
  EXPECT_EQ(ThreeVector(FloatArray{4.0f}), (std::array<float, 3>{4, 0, 0}));
  EXPECT_EQ(ModeList(rifle), (std::vector<int32_t>{1, 4}));
  EXPECT_TRUE(ModeList(Weapon(20000)).empty());

  auto constants = ConfigTables::GetConstantTable().get();
  // The bar takes the middle entry of the three, 55, and fills 55 / 100.
  auto bar0 = WeaponStatBar(rifle, 0, constants);  // [10, 55, 70] against 100
  ASSERT_TRUE(bar0);
  EXPECT_FLOAT_EQ(bar0->Value, 55.0f);
  EXPECT_FLOAT_EQ(bar0->Fill(), 0.55f);
  EXPECT_FALSE(WeaponStatBar(Weapon(1003), 0, constants)) << "two entries show no bar";
  EXPECT_FALSE(WeaponStatBar(Weapon(1003), 1, constants)) << "-1 hides the bar";
  EXPECT_FALSE(WeaponStatBar(shotgun, 2, constants)) << "an unlimited magazine hides its bar";
  EXPECT_FLOAT_EQ(WeaponStatBar(rifle, 2, constants)->Fill(), 0.5f);
  EXPECT_FLOAT_EQ(WeaponStatBar(rifle, 3, constants)->FullScale, 50.0f);
  // The full scale comes from the constant table, so without that table there is nothing to
  // measure the value against.
  EXPECT_FALSE(WeaponStatBar(rifle, 1, nullptr)) << "no bar without its constant";
  // A full scale of 0 gives an empty bar instead of a division by zero.
  EXPECT_FLOAT_EQ((StatBar{5, 0}).Fill(), 0.0f);
}

TEST_F(LoadoutTables, EquipmentRowsSlotsKindsAndFactors) {
  // The item row leads to the equipment id, and that id leads to the rows of the equipment tables.
  EquipmentRows rifle = LookupEquipment(10010);
  EXPECT_EQ(rifle.EquipmentId, 1001);
  EXPECT_TRUE(rifle.Missing().empty());
  EquipmentRows desert = LookupEquipment(10011);
  EXPECT_EQ(desert.Main, rifle.Main) << "two looks of one equipment share its rows";
  EXPECT_EQ(desert.D, rifle.D);
  EXPECT_NE(desert.Item->GetColumn3(), rifle.Item->GetColumn3());
  // Missing names the tables without a row, so callers can report the gap and still use the rows
  // that were found.
  EXPECT_EQ(LookupEquipment(10210).Missing(), (std::vector<std::string_view>{"EquipmentTableD"}));
  EXPECT_EQ(LookupEquipment(30).Missing(), (std::vector<std::string_view>{"EquipmentTableB"}));
  EXPECT_EQ(LookupEquipment(999).Missing().front(), "ItemTable");
  EXPECT_EQ(EquipmentIdOf(10020), 1002);
  // 999 has no item row and so gives no id. Dropping the last digit would have answered 99.
  EXPECT_EQ(EquipmentIdOf(999), std::nullopt);

  auto equipment = ConfigTables::GetEquipmentTable();
  // With no item id given, built-in equipment uses its own id times ten: 3 becomes 30. The check
  // then leads 30 back to 3 through the item table, so that row has to exist.
  for (int32_t builtIn : {3, 4, 5}) {
    const EquipmentRow& row = *equipment->GetRow(builtIn);
    EXPECT_EQ(ResolveItemConfigId(row, 0), builtIn * 10);
    EXPECT_EQ(EquipmentIdOf(ResolveItemConfigId(row, 0)), builtIn);
    EXPECT_EQ(ResolveItemConfigId(row, 77), 77) << "an id above 0 stays";
  }
  EXPECT_EQ(ResolveItemConfigId(*equipment->GetRow(3), -4), 30);

  const EquipmentRow& r = *equipment->GetRow(1001);
  const EquipmentRow& pistol = *equipment->GetRow(1003);  // slot 65537: slot 1 in 16 bits
  EXPECT_EQ(SlotIdOf(&r, true), 1);
  // 65537 is 65536 + 1, so only the low 16 bits make the pistol share slot 1 with the rifle.
  // Comparing the full values would put them in different slots.
  EXPECT_EQ(SlotIdOf(&pistol, true), SlotIdOf(&r, true));
  EXPECT_EQ(SlotIdOf(&r, false), kNoSlot);
  EXPECT_EQ(SlotIdOf(nullptr, true), kNoSlot);

  const EquipmentRow& grenade = *equipment->GetRow(1002);  // kind 1
  EXPECT_EQ(LoadoutKindOf(r), LoadoutKind::Self);
  EXPECT_EQ(StartingLoadoutIndex(r), 0);
  EXPECT_EQ(StartingLoadoutIndex(grenade), 0);
  EXPECT_EQ(StartingLoadoutIndex(pistol), 1);
  // A copy, so that the odd values set here and further down don't reach the loaded table that
  // other tests read.
  EquipmentRow odd = r.Clone();
  odd.SetLoadoutKind(3);
  kestrel::testing::LogCapture log;
  // An unknown kind gives no index and logs an error; it does not fall back to index 0, which is a
  // valid answer.
  EXPECT_EQ(StartingLoadoutIndex(odd), std::nullopt);
  EXPECT_EQ(log.Count(engine::LogType::Error, "loadout kind 3"), 1u) << log.Dump();

  // Pair groups: rifle 1, grenade 2, pistol 1, hands 0.
  const EquipmentRow& hands = *equipment->GetRow(3);
  // Two items pair when their groups differ: grenade 2 with rifle 1. Group 0 never pairs here, and
  // without an item in use there is nothing to pair with.
  EXPECT_TRUE(PairsWithItemInUse(grenade, &r, false));
  EXPECT_FALSE(PairsWithItemInUse(pistol, &r, false)) << "equal groups";
  EXPECT_FALSE(PairsWithItemInUse(hands, &r, false)) << "group 0";
  EXPECT_FALSE(PairsWithItemInUse(grenade, &grenade, true));
  EXPECT_FALSE(PairsWithItemInUse(grenade, nullptr, false));
  EXPECT_TRUE(StartingItemIsMainInView(r));
  EXPECT_FALSE(StartingItemIsMainInView(grenade));

  // The column holds percent, so 50 gives 0.5. No row counts as 1.
  EXPECT_FLOAT_EQ(FactorOf(&r), 1.0f);
  EXPECT_FLOAT_EQ(FactorOf(&grenade), 0.5f);
  EXPECT_FLOAT_EQ(FactorOf(nullptr), 1.0f);
  // A stored 0 is a real factor and must not be taken for "not set", which would give 1.
  odd.SetFactorPercent(0);
  EXPECT_FLOAT_EQ(FactorOf(&odd), 0.0f);
}

TEST_F(LoadoutTables, PermissionAnswers) {
  auto states = ConfigTables::GetActionStateTable();
  const ActionStateRow* idle = states->GetRow(3002);  // every rule 1
  const ActionStateRow* busy = states->GetRow(3003);  // 0, lean 2, sprint -1
  const ConfigRow59* open = ConfigTables::GetConfigTable59()->GetRow(202);
  const ConfigRow59* sprinting = ConfigTables::GetConfigTable59()->GetRow(203);  // lean 0, use 2

  // The open layer lets the idle row through, so each no in the busy line comes from the state
  // row. Query 4 runs the other way round: it is the one no for idle and a yes for busy. Query 2
  // is a yes for both.
  for (int q = 1; q <= 18; ++q) {
    EXPECT_EQ(AnswerPermission(q, idle, open), q != 4) << "query " << q;
    EXPECT_EQ(AnswerPermission(q, busy, open), q == 2 || q == 4) << "query " << q;
  }
  // Without a row: the defaults (not busy, no lean, sprint, 9, 10, 14; yes otherwise).
  for (int q = 1; q <= 18; ++q) {
    const bool no = q == 3 || q == 4 || q == 5 || q == 9 || q == 10 || q == 14;
    EXPECT_EQ(AnswerPermission(q, nullptr, open), !no) << "query " << q;
  }
  // The idle row by itself would allow this, so the no can only come from the layer: both have to
  // agree.
  EXPECT_FALSE(AnswerPermission(3, idle, sprinting)) << "the layer says no";
  EXPECT_FALSE(AnswerPermission(11, idle, sprinting)) << "a layer value of 2 is no";
  EXPECT_TRUE(AnswerPermission(12, idle, sprinting));
  // A missing layer row refuses, whereas a missing state row falls back to defaults. Queries that
  // read no layer, such as 1, are not affected.
  EXPECT_FALSE(AnswerPermission(13, idle, nullptr)) << "no layer row answers no";
  EXPECT_TRUE(AnswerPermission(1, idle, nullptr)) << "a query without a layer";
  // Queries run from 1 to 18; 0 and 19 are refused, even though the idle row would allow
  // everything else.
  EXPECT_FALSE(AnswerPermission(0, idle, open));
  EXPECT_EQ(PermissionRuleOf(4)->Column, 5);
  EXPECT_TRUE(DirectRule(nullptr, 18));
  EXPECT_FALSE(DirectRule(busy, 19));

  // The layer of item 1001: state n reads the id in its motion-state column.
  auto layer = MotionLayer(ConfigTables::GetConfigTable12().get(), ConfigTables::GetConfigTable59().get(), 1001);
  EXPECT_EQ(layer.size(), 50u);
  EXPECT_EQ(LayerRowOf(layer, 1), open);
  EXPECT_EQ(LayerRowOf(layer, 2), sprinting);
  // The state is in the layer but its id has no rule row, so the result is null and layer queries
  // answer no.
  EXPECT_EQ(LayerRowOf(layer, 4), nullptr) << "an id the rule table lacks";
  EXPECT_FALSE(AnswerPermission(15, idle, LayerRowOf(layer, 4)));
  // A state outside the layer gives null as well, so callers need no range check of their own.
  EXPECT_EQ(LayerRowOf(layer, 77), nullptr);
  // The capture starts only now, so the one error counted below belongs to the pistol's lookup.
  kestrel::testing::LogCapture log;
  // The sample pistol (1003) has no motion rows.
  EXPECT_TRUE(MotionLayer(ConfigTables::GetConfigTable12().get(), ConfigTables::GetConfigTable59().get(), 1003).empty());
  EXPECT_EQ(log.Errors(), 1u);

  EXPECT_EQ(BlockedHintId(ConfigTables::GetConfigTable59().get(), 3), 421);
  EXPECT_EQ(BlockedHintId(ConfigTables::GetConfigTable59().get(), 46), std::nullopt);
  EXPECT_EQ(BlockedHintId(ConfigTables::GetConfigTable59().get(), 9), std::nullopt);
}

TEST_F(LoadoutTables, MotionSpeeds) {
  const MotionSpeedRow& base = *ConfigTables::GetMotionSpeedTable()->GetRow(3);
  // States share columns in groups: prone states read column 9, rope states column 12, and a state
  // without its own column falls back to column 2.
  for (int32_t prone : {4, 5, 35, 36}) EXPECT_FLOAT_EQ(CurrentSpeed(base, prone), base.GetColumn9()) << prone;
  for (int32_t rope : {18, 19, 27, 28}) EXPECT_FLOAT_EQ(CurrentSpeed(base, rope), base.GetColumn12()) << rope;
  for (int32_t other : {1, 6, 26, 47, 49}) EXPECT_FLOAT_EQ(CurrentSpeed(base, other), base.GetColumn2()) << other;
  EXPECT_FLOAT_EQ(CurrentSpeed(base, 2), 7.0f);
  EXPECT_FLOAT_EQ(CurrentSpeed(base, 3), 2.5f);
  EXPECT_FLOAT_EQ(CurrentSpeed(base, 41), 1.2f);
  EXPECT_FLOAT_EQ(CurrentSpeed(base, 46), 0.5f);

  // The two flags are ranked: with both set the slow value 2 wins, with only the second it is 3,
  // and with none 4.
  EXPECT_FLOAT_EQ(MaxSpeed(base, 1, true, true), 2.0f) << "slow move first";
  EXPECT_FLOAT_EQ(MaxSpeed(base, 1, false, true), 3.0f);
  EXPECT_FLOAT_EQ(MaxSpeed(base, 1, false, false), 4.0f);
  // A field left unset keeps the value of the row. Base replaces only the plain speed, 4 to 5, and
  // the slow speed stays at 2 until Slow is set too.
  SpeedOverrides o;
  o.Base = 5.0f;
  EXPECT_FLOAT_EQ(MaxSpeed(base, 1, false, false, o), 5.0f);
  EXPECT_FLOAT_EQ(MaxSpeed(base, 1, true, false, o), 2.0f) << "the base override is not the slow one";
  o.Slow = 1.0f;
  o.Sprint = 8.0f;
  EXPECT_FLOAT_EQ(MaxSpeed(base, 1, true, false, o), 1.0f);
  // State 2 takes the sprint override and not Base, which is still set to 5.
  EXPECT_FLOAT_EQ(MaxSpeed(base, 2, false, false, o), 8.0f);
  // State 3 has slower values of its own, 1.5 and 2, but ranks the flags in the same order as
  // state 1.
  EXPECT_FLOAT_EQ(MaxSpeed(base, 3, true, true), 1.5f);
  EXPECT_FLOAT_EQ(MaxSpeed(base, 3, false, true), 2.0f);
  EXPECT_FLOAT_EQ(MaxSpeed(base, 35, false, true), 0.8f);
  EXPECT_FLOAT_EQ(MaxSpeed(base, 27, false, true), 3.0f);

  const MotionSpeedRow* haste = ConfigTables::GetMotionSpeedTable()->GetRow(4);
  // The second profile replaces the base row as a whole, by pointer; nothing is merged. Null falls
  // back to the base.
  EXPECT_EQ(SpeedProfile(&base, haste), haste);
  EXPECT_EQ(SpeedProfile(&base, nullptr), &base);
}

TEST_F(LoadoutTables, ItemMotionRules) {
  const MotionPermissionTable* rules = MotionPermissionTable::Current();
  ASSERT_NE(rules, nullptr);
  // Rule 2: columns 3 and 4 above 0 (4 holds 2), column 5 at 0.
  for (int32_t s : {3, 4, 5, 22, 24, 32, 34, 35, 36}) EXPECT_TRUE(rules->IsAllowed(2, s)) << s;
  for (int32_t s : {1, 6, 23, 25, 31, 33}) EXPECT_FALSE(rules->IsAllowed(2, s)) << s;
  // Rule 1 sets every column, yet these have no entry.
  for (int32_t s : {42, 43, 44, 45, 47, 49}) EXPECT_FALSE(rules->IsAllowed(1, s)) << s;
  for (int32_t s : {1, 26, 41, 46, 48}) EXPECT_TRUE(rules->IsAllowed(1, s)) << s;
  EXPECT_FALSE(rules->IsAllowed(99, 1)) << "a rule set without a row";
  EXPECT_TRUE(rules->IsAllowed(3, 2));
  EXPECT_FALSE(rules->IsAllowed(3, 22)) << "22 needs columns 3 and 4";

  // The other columns keep their default, so only column 4 can allow anything. State 3 needs just
  // that one, while 22 also needs column 3.
  ConfigRow87 only4;
  only4.SetColumn4(1);
  auto t = MotionPermissionTable::BuildRuleTable(only4);
  EXPECT_TRUE(t[3]);
  EXPECT_FALSE(t[22]);
  EXPECT_EQ(t.size(), 43u);
  ConfigRow87 only13;
  only13.SetColumn13(1);
  // Indexing a map adds a key that was not there, as t[22] above might. This table is const and
  // never indexed, so its size of 43 is what BuildRuleTable really listed.
  const auto none = MotionPermissionTable::BuildRuleTable(only13);
  EXPECT_EQ(none.size(), 43u) << "every state is listed, none allowed";
  for (const auto& [state, allowed] : none) EXPECT_FALSE(allowed) << state;

  // A reload builds the rules again from the new table.
  ConfigTables::LoadAllTables();
  // Fetched again after the reload; the pointer from the start of the test belongs to the rules
  // built from the former table.
  const MotionPermissionTable* again = MotionPermissionTable::Current();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->IsAllowed(2, 22));
}

TEST_F(LoadoutTables, ConstantsByRole) {
  auto constants = ConfigTables::GetConstantTable().get();
  // 10 + 2.5 x (13 - 10) = 17.5 is cut to 17. With the flag set the gauge stays at 0 whatever the
  // times say.
  EXPECT_EQ(GaugeValue(10.0f, 2.5f, 13.0f, 10.0f, false), 17);
  EXPECT_EQ(GaugeValue(10.0f, 2.5f, 13.0f, 10.0f, true), 0);
  // 0 - 1 x 2.5 = -2.5 becomes -2: the fraction is cut toward zero, where rounding down would give
  // -3.
  EXPECT_EQ(GaugeValue(0.0f, -1.0f, 2.5f, 0.0f, false), -2);
  EXPECT_FLOAT_EQ(GaugeFraction(50, ConfigTables::GetConstantValue8()), 0.5f);
  // A full value of 0 or below gives 0, which avoids both a division by zero and a negative
  // fraction.
  EXPECT_FLOAT_EQ(GaugeFraction(50, 0), 0.0f);
  EXPECT_FLOAT_EQ(GaugeFraction(50, -3), 0.0f);

  // These states take the distance from the constants, 35.5. Their neighbours on the next line
  // keep the distance passed in, as does a call without the table.
  for (int32_t s : {12, 21, 27, 30}) EXPECT_FLOAT_EQ(TargetDistance(s, 100.0f, constants), 35.5f) << s;
  for (int32_t s : {11, 22, 26, 31}) EXPECT_FLOAT_EQ(TargetDistance(s, 100.0f, constants), 100.0f) << s;
  EXPECT_FLOAT_EQ(TargetDistance(12, 100.0f, nullptr), 100.0f);

  EXPECT_EQ(EmptySlotIcon(constants), "icon_none");
  // A table with just row 2004, whose text is only white space. It also serves below as a table
  // that lacks the other constants.
  ConstantTable blank;
  ConstantRow spaces;
  spaces.SetId(2004);
  spaces.SetStringValue("   \t ");
  blank.Rows().push_back(spaces);
  // An empty string and no value mean different things: the first clears the icon, the second says
  // there is no constant to apply.
  EXPECT_EQ(EmptySlotIcon(&blank), "") << "a blank text clears the icon";
  EXPECT_EQ(EmptySlotIcon(nullptr), std::nullopt);

  // 2999 splits by 1000 into 2 and 999. The constant sets where the minor part starts to show, and
  // 3000 itself is already shown.
  RankParts r2999 = SplitRank(2999, constants), r3000 = SplitRank(3000, constants);
  EXPECT_EQ(r2999.Major, 2);
  EXPECT_EQ(r2999.Minor, 999);
  EXPECT_FALSE(r2999.ShowMinor);
  EXPECT_TRUE(r3000.ShowMinor);
  EXPECT_TRUE(SplitRank(2999, &blank).ShowMinor) << "without the row the minor part shows";
  struct Split {
    int64_t id;
    int32_t row, level;
  };
  // Division cuts toward zero, so -1005 gives -1 and -5. Between -999 and 999 the row is 0 and the
  // level is 0 too, not the remainder. The last id does not fit in 32 bits, so the split has to be
  // done in 64.
  for (const Split& c : {Split{12003, 12, 3}, Split{999, 0, 0}, Split{-999, 0, 0}, Split{-1005, -1, -5},
                         Split{4'000'000'007, 4'000'000, 7}}) {
    const RankParts r = SplitRank(c.id, nullptr);
    EXPECT_EQ(r.Major, c.row) << c.id;
    EXPECT_EQ(r.Minor, c.level) << c.id << ": no level below 1000";
    EXPECT_TRUE(r.ShowMinor) << c.id;
  }
  // The panel gets text, not a number, and a missing row gives an empty string.
  EXPECT_EQ(PanelConstantText(constants), "12.5");
  EXPECT_EQ(PanelConstantText(&blank), "");
}

}  // namespace
}  // namespace kestrel::config
