// Weapon part, linked weapon, sweep, character item, effect and projectile
// units over the packed samples, and the rules that read them.

#include <gtest/gtest.h>

#include "SampleTables.h"
#include "config/tables/WeaponPartRules.h"
#include "core/Log.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/sound_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"

namespace kestrel::config {
namespace {

// Shared setup for the tests below. The tables are global to the process, so the tests read rows
// by const reference and clone a row before changing it; a write to the shared row would leak into
// later tests.
class WeaponParts : public ::testing::Test {
 protected:
  // gtest calls this once before the first test of the suite, not before each test, so the tables
  // are not reset between tests.
  static void SetUpTestSuite() { testing::LoadSampleTables(); }
};

using testing::ExpectEndsFound;

TEST_F(WeaponParts, EveryUnitFindsItsRows) {
  ExpectEndsFound(*ConfigTables::GetConfigTable35(), "ConfigTable35");
  ExpectEndsFound(*ConfigTables::GetConfigTable36(), "ConfigTable36");
  ExpectEndsFound(*ConfigTables::GetConfigTable40(), "ConfigTable40");
  ExpectEndsFound(*ConfigTables::GetConfigTable95(), "ConfigTable95");
  ExpectEndsFound(*ConfigTables::GetConfigTable42(), "ConfigTable42");
  ExpectEndsFound(*ConfigTables::GetConfigTable49(), "ConfigTable49");
  ExpectEndsFound(*ConfigTables::GetConfigTable84(), "ConfigTable84");
  ExpectEndsFound(*ConfigTables::GetConfigTable92(), "ConfigTable92");
  ExpectEndsFound(*ConfigTables::GetConfigTable94(), "ConfigTable94");
  ExpectEndsFound(*ConfigTables::GetConfigTable77(), "ConfigTable77");
  ExpectEndsFound(*ConfigTables::GetConfigTable91(), "ConfigTable91");
  ExpectEndsFound(*ConfigTables::GetEffectTable(), "EffectTable");
  ExpectEndsFound(*ConfigTables::GetConfigTable80(), "ConfigTable80");
  ExpectEndsFound(*ConfigTables::GetConfigTable72(), "ConfigTable72");
  ExpectEndsFound(*ConfigTables::GetConfigTable93(), "ConfigTable93");
  // The expected column counts are written out as numbers, so a regenerated row type with a column
  // added or dropped fails here before code that reads columns by position is trusted.
  EXPECT_EQ(ConfigRow42::kColumnCount, 102u);
  EXPECT_EQ(ConfigRow72::kColumnCount, 27u);
  // Two weapon-link rows may name one weapon row.
  EXPECT_EQ(ConfigTables::GetConfigTable92()->GetRow(1003)->GetWeaponId(),
            ConfigTables::GetConfigTable92()->GetRow(1004)->GetWeaponId());
}

// EntryVariant prefers the variant given by the entry and falls back to the part's default from
// the table. A part without a row yields nullopt, which callers must keep apart from a real
// variant id.
TEST_F(WeaponParts, VariantsAndOwnVariants) {
  auto parts = ConfigTables::GetConfigTable36().get();
  auto variants = ConfigTables::GetConfigTable35().get();
  EXPECT_EQ(EntryVariant(parts, 3601, 3501), 3501) << "the entry's own variant";
  EXPECT_EQ(EntryVariant(parts, 3601, std::nullopt), 3500) << "the part's default";
  EXPECT_EQ(EntryVariant(parts, 9999, std::nullopt), std::nullopt);

  // The rifle's own variant 3501 belongs to part 3601 and replaces the chosen 3500.
  const ItemRow& rifle = *ConfigTables::GetItemTable()->GetRow(10010);
  // Matching goes by part, not by position: each chosen variant is looked up to find its part,
  // then swapped if the item has its own variant of that part. Order and length stay as they were,
  // so 3510 and 3520 pass through and 3500 alone becomes 3501.
  EXPECT_EQ(ApplyOwnVariants(rifle, {3500, 3510, 3520}, variants), (std::vector<int32_t>{3501, 3510, 3520}));
  EXPECT_EQ(ApplyOwnVariants(rifle, {4444}, variants), (std::vector<int32_t>{4444})) << "no row: unchanged";

  // Cloned because the rifle row is shared with the other tests.
  ItemRow twice = rifle.Clone();
  // When two own variants name one part, the later one wins: 3521 overrides 3520, so the chosen
  // {3520, 3500} turns into {3521, 3501}.
  twice.SetAttachmentVariants(IntArray{3520, 3501, 3521});  // two variants of part 3605
  kestrel::testing::LogCapture log;
  EXPECT_EQ(ApplyOwnVariants(twice, {3520, 3500}, variants), (std::vector<int32_t>{3521, 3501}));
  // The warning depends on the build's verbosity, so the expected count does too; a fixed 1 would
  // fail wherever kVerbose is false.
  EXPECT_EQ(log.Count(engine::LogType::Warning, "two variants of part 3605"), Log::kVerbose ? 1u : 0u) << log.Dump();
  ItemRow broken = rifle.Clone();
  // The own variants are filed from left to right. 3520 is filed before the bad id, so 3521
  // becomes 3520, while 3501 comes after it and is never reached, so 3500 stays.
  broken.SetAttachmentVariants(IntArray{3520, 7777, 3501});
  EXPECT_EQ(ApplyOwnVariants(broken, {3521, 3500}, variants), (std::vector<int32_t>{3520, 3500}))
      << "filing stops at the id without a row";
  EXPECT_EQ(log.Count(engine::LogType::Error, "7777 at index 1"), 1u) << log.Dump();
}

TEST_F(WeaponParts, MaterialsAndFieldOfView) {
  const ConfigRow35& holo = *ConfigTables::GetConfigTable35()->GetRow(3501);  // "glass,holo_a,holo_b", "frame"
  // Each column 5 entry is split at its commas: the first piece is a filter and the rest are the
  // materials for object names that contain it. That is why "glass_lod1" matches "glass" but the
  // shorter "gla" does not.
  MaterialPlan plan = PlanMaterials(holo.GetColumn4(), holo.GetColumn5());
  EXPECT_EQ(plan.For("glass"), (std::vector<std::string>{"holo_a", "holo_b"}));
  EXPECT_EQ(plan.For("glass_lod1"), (std::vector<std::string>{"holo_a", "holo_b"})) << "the filter is part of the name";
  EXPECT_EQ(plan.For("gla"), std::nullopt);
  EXPECT_EQ(plan.For("frame"), std::nullopt) << "an entry of one piece is ignored";
  EXPECT_EQ(plan.For("body"), std::nullopt) << "column 4 is not used while column 5 has entries";
  const ConfigRow35& red = *ConfigTables::GetConfigTable35()->GetRow(3500);
  // With nothing in column 5 to filter by, column 4 is the material list for whatever name is
  // asked.
  EXPECT_EQ(PlanMaterials(red.GetColumn4(), red.GetColumn5()).For("any"), (std::vector<std::string>{"lens", "body"}));
  // A one-piece entry gives no materials, yet it still counts as an entry and so blocks the
  // fallback to column 4. The answer is nullopt, not lens and body.
  EXPECT_EQ(PlanMaterials(red.GetColumn4(), StringArray{"only"}).For("only"), std::nullopt);

  // The result has as many slots as asked for, here 3. Missing names are filled with empty strings
  // and Short is set; surplus names, as in the call with 2 slots, are dropped without setting it.
  SlotAssignment two = AssignSlots(std::vector<std::string>{"a", "b"}, 3);
  EXPECT_EQ(two.Slots, (std::vector<std::string>{"a", "b", ""}));
  EXPECT_TRUE(two.Short);
  EXPECT_EQ(AssignSlots(std::vector<std::string>{"a", "b", "c"}, 2).Slots, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(AssignSlots(std::vector<std::string>{"a", "b", "c"}, 2).Short);

  const ConfigRow40* sight = ConfigTables::GetConfigTable40()->GetRow(3601);  // 40 and 30
  struct Case {
    // The two angles run linearly from 60 but finish at different weights: the first reaches 40 at
    // 0.94, the second reaches 30 at 0.97. At 0.47 the first is halfway, 60 - 20 * 0.5 = 50, while
    // the second is about 45.46. Past its end point each value is held, so weight 1 gives exactly
    // 40 and 30.
    float weight, a, b;
  } cases[] = {{0, 60, 60}, {0.47f, 50, 60 - 30 * 0.47f / 0.97f}, {0.94f, 40, 60 - 30 * 0.94f / 0.97f}, {1, 40, 30}};
  for (const Case& c : cases) {
    auto [a, b] = AimedFieldOfView(60, 55, sight, c.weight);
    EXPECT_NEAR(a, c.a, 1e-4) << c.weight;
    EXPECT_NEAR(b, c.b, 1e-4) << c.weight;
  }
  EXPECT_FLOAT_EQ(AimedFieldOfView(60, 55, nullptr, 1).first, 55) << "the iron sight without a sight";
}

TEST_F(WeaponParts, LinkedWeapon) {
  ConfigRow95 linked = ConfigTables::GetConfigTable95()->GetRow(1005)->Clone();  // enter 0.5, exit 0.4, scale 2
  const WeaponRow& weapon = *ConfigTables::GetWeaponTable()->GetRow(linked.GetWeaponId());
  // The row's durations are multiplied by the time scale: 0.5 * 2 = 1.0 to enter and 0.4 * 2 = 0.8
  // to exit. With the scale set to 1 below, entering takes the plain 0.5.
  EXPECT_FLOAT_EQ(LinkedSwitchDuration(linked, true), 1.0f);
  EXPECT_FLOAT_EQ(LinkedSwitchDuration(linked, false), 0.8f);
  EXPECT_FLOAT_EQ(LinkedTimeScale(linked), 2.0f);
  linked.SetSwitchTimeScale(1.0f);
  EXPECT_FLOAT_EQ(LinkedSwitchDuration(linked, true), 0.5f);
  kestrel::testing::LogCapture log;
  // A scale of zero would make the switch take no time at all, so it is replaced by 1 and reported
  // as an error.
  linked.SetSwitchTimeScale(0.0f);
  EXPECT_FLOAT_EQ(LinkedTimeScale(linked), 1.0f) << "never a zero scale";
  EXPECT_EQ(log.Count(engine::LogType::Error, "switch time scale"), 1u);

  // The last argument picks the source: 0 reads the weapon row and 1 the linked row. If the chosen
  // row is null the result is a pair of zeros, whereas an index outside 0 and 1 gives nullopt, so
  // the two failures can be told apart.
  EXPECT_EQ(LinkedAimDurations(&linked, &weapon, 1), std::make_pair(0.3f, 0.2f));
  EXPECT_EQ(LinkedAimDurations(&linked, &weapon, 0), std::make_pair(weapon.GetAimInDuration(), weapon.GetAimOutDuration()));
  EXPECT_EQ(LinkedAimDurations(&linked, nullptr, 0), std::make_pair(0.0f, 0.0f)) << "no weapon row";
  EXPECT_EQ(LinkedAimDurations(nullptr, &weapon, 1), std::make_pair(0.0f, 0.0f)) << "no linked row";
  EXPECT_EQ(LinkedAimDurations(&linked, &weapon, 2), std::nullopt);
  EXPECT_FLOAT_EQ(LinkedFieldOfView(linked, 60, 0), 60);
  // Linear between the given 60 and the row's 50: halfway is 60 - 10 * 0.5 = 55.
  EXPECT_FLOAT_EQ(LinkedFieldOfView(linked, 60, 0.5f), 55);
  EXPECT_FLOAT_EQ(LinkedFieldOfView(linked, 60, 1), 50);
}

TEST_F(WeaponParts, EffectsAndSweeps) {
  const EffectRow& muzzle = *ConfigTables::GetEffectTable()->GetRow(40);
  EXPECT_EQ(EffectPrefabPath(muzzle, 0), "fx/muzzle_low");
  // Levels 0 and 1 share the lowest prefab, so the path changes first at level 2.
  EXPECT_EQ(EffectPrefabPath(muzzle, 1), "fx/muzzle_low");
  EXPECT_EQ(EffectPrefabPath(muzzle, 2), "fx/muzzle_mid");
  EXPECT_EQ(EffectPrefabPath(muzzle, 3), "fx/muzzle_high");
  EXPECT_EQ(EffectPrefabPath(*ConfigTables::GetEffectTable()->GetRow(43), 3), "") << "an empty path spawns nothing";
  EXPECT_EQ(EffectLifetime(muzzle), 2.0f);
  EXPECT_EQ(EffectLifetime(*ConfigTables::GetEffectTable()->GetRow(41)), std::nullopt) << "stays until removed";

  const ConfigRow91& rifle = *ConfigTables::GetConfigTable91()->GetRow(1001);  // 90 degrees
  SweepLayout s = SweepOf(rifle, 2.0f);
  EXPECT_EQ(s.Count, 31);
  // Half is the count divided by two and rounded down, 31 / 2 = 15. Both sides then cast indices 0
  // to 15, which makes 2 * 16 = 32 rays, one more than Count.
  EXPECT_EQ(s.Half, 15);
  EXPECT_EQ(s.Rays(), 32);
  EXPECT_FLOAT_EQ(s.StepDegrees, 90.0f / 31);
  // The angle is not index times step: 15 * 90 / 31 is about 43.5 degrees, and half a step more
  // brings it to 45.
  EXPECT_FLOAT_EQ(s.AngleOf(15, 1), 45.0f) << "the outermost ray at half the angle";
  SweepLayout straight = SweepOf(*ConfigTables::GetConfigTable91()->GetRow(20012), 2.0f);
  // A sweep without an angle still casts index 0 on both sides, and both rays point straight
  // ahead.
  EXPECT_EQ(straight.Rays(), 2);
  EXPECT_FLOAT_EQ(straight.AngleOf(0, -1), 0.0f);
  // Both inputs take part in the choice: going from 16 to 15 raises the id by one, and setting the
  // flag raises it by two.
  EXPECT_EQ(SweepEffectId(rifle, 16, false), 40);
  EXPECT_EQ(SweepEffectId(rifle, 16, true), 42);
  EXPECT_EQ(SweepEffectId(rifle, 15, false), 41);
  EXPECT_EQ(SweepEffectId(rifle, 15, true), 43);
}

TEST_F(WeaponParts, CharacterItemsAndObjects) {
  auto items = ConfigTables::GetConfigTable77().get();
  const ConfigRow77& team = *items->GetRow(501);    // mask 3, grants 61 and 62
  const ConfigRow77& others = *items->GetRow(502);  // mask 4
  // The mask is read as bits. Mask 3 covers the two cases where the last flag is true, mask 4 the
  // case where both flags are false, so neither row grants in the other's cases.
  EXPECT_TRUE(GrantsTo(team, true, true));
  EXPECT_TRUE(GrantsTo(team, false, true));
  EXPECT_FALSE(GrantsTo(team, false, false));
  EXPECT_FALSE(GrantsTo(others, false, true));
  EXPECT_TRUE(GrantsTo(others, false, false));
  EXPECT_EQ(GrantMask(*items->GetRow(503)), 0) << "an empty mask grants nothing";

  auto modes = ConfigTables::GetBattleModeTable();
  BattleModeRow unlimited = modes->At(0).Clone();
  // Column 16 of the mode lifts the limit for item 42, whose count becomes the marker -1 instead
  // of its own 2. Item 41 keeps its count of 1 even in that mode, so the column does not affect
  // all items.
  unlimited.SetColumn16(1);
  BattleModeRow limited = unlimited.Clone();
  limited.SetColumn16(0);
  EXPECT_EQ(ItemUseCount(*items->GetRow(42), &unlimited), -1);
  EXPECT_EQ(ItemUseCount(*items->GetRow(42), &limited), 2);
  EXPECT_EQ(ItemUseCount(*items->GetRow(41), &unlimited), 1);

  EXPECT_EQ(CharacterItemSlot(31), 2) << "equipment 1002 in slot 2";
  kestrel::testing::LogCapture log;
  // An unknown id gives nullopt and one error naming it, so it cannot be mistaken for slot 0.
  EXPECT_EQ(CharacterItemSlot(9999), std::nullopt);
  EXPECT_EQ(log.Count(engine::LogType::Error, "9999"), 1u);

  EXPECT_EQ(ObjectIdOf(1002), 301) << "the side row wins over the projectile row (302)";
  EXPECT_EQ(ObjectIdOf(1004), 301) << "no side row: the projectile row";
  EXPECT_EQ(ObjectIdOf(1001), 0) << "a side row whose object is 0";
  // An id that leads to no object also gives 0, the same answer as a side row holding 0; callers
  // cannot tell the two apart.
  EXPECT_EQ(ObjectIdOf(3), 0);
}

}  // namespace
}  // namespace kestrel::config
