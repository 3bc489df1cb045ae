// The cosmetic item table and its rules: kinds for the appearance picking,
// the equip operation, the model preview's picks and the collection summary.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SampleTables.h"
#include "UnitChecks.h"
#include "config/ConfigTables.h"
#include "config/tables/CosmeticRules.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::config {
namespace {

using Ids = std::vector<int32_t>;

// Sample cosmetics: 102 and 103 part A, 202 and 203 part B, 301 a set (parts
// 103 and 203), 9001 a loadout cosmetic, 9100 of kind 7, 10011 the desert
// look of the rifle (equipment 1001). Rook's defaults are 101 and 201, its
// loadout lists {1001, 1004} and {1003}.
class Cosmetics : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::LoadSampleTables(); }
  const SkinItemTable* items() const { return ConfigTables::GetSkinItemTable().get(); }
  const CharacterRow& rook() const { return *ConfigTables::GetCharacterTable()->GetRow(1); }

  SkinParts Resolve(const Ids& equipped) const {
    return PickSkinParts(rook(), equipped, CosmeticKinds(ConfigTables::GetSkinItemTable()),
                         ConfigTables::GetSkinSetTable().get());
  }
  // The list after equipping each id in turn.
  Ids Equip(Ids list, std::initializer_list<int32_t> ids) const {
    for (int32_t id : ids) EquipCosmetic(list, id, items());
    return list;
  }
};

SkinItemRow Item(int32_t id, int32_t kind) {
  SkinItemRow row;
  row.SetId(id);
  row.SetKind(kind);
  return row;
}

TEST_F(Cosmetics, SampleRowsAndKinds) {
  testing::ExpectLookups(ConfigTables::GetSkinItemTable(), 104);
  EXPECT_EQ(CosmeticKindOf(items(), 301), kCosmeticSet);
  EXPECT_EQ(CosmeticKindOf(items(), 202), kCosmeticPartB);
  EXPECT_EQ(CosmeticKindOf(items(), 103), kCosmeticPartA);
  EXPECT_EQ(CosmeticKindOf(items(), 9001), kCosmeticLoadout);
  EXPECT_EQ(CosmeticKindOf(items(), 10011), kCosmeticItem);
  EXPECT_THAT(items()->GetRow(10011)->GetTargetItemIds().Values(), ::testing::ElementsAre(1001));
  EXPECT_EQ(CosmeticKindOf(items(), 5), 0);
  EXPECT_EQ(CosmeticKindOf(nullptr, 301), 0);
}

TEST_F(Cosmetics, AppearanceFromTheTablesKinds) {
  struct Case {
    Ids equipped;
    int32_t a, b;
  } cases[] = {
      {{}, 101, 201},
      {{102, 301}, 103, 203},  // a set after a part gives both parts
      {{301, 102}, 102, 203},  // a part after the set overrides its part
      {{202}, 101, 202},
      {{9100, 9001}, 101, 201},  // kinds outside 1 to 3 change nothing
      {{77}, 101, 201},          // no row
  };
  for (const Case& c : cases) {
    SkinParts p = Resolve(c.equipped);
    EXPECT_EQ(p.PartA, c.a) << ::testing::PrintToString(c.equipped);
    EXPECT_EQ(p.PartB, c.b) << ::testing::PrintToString(c.equipped);
  }
}

TEST_F(Cosmetics, EquipKeepsASetAloneAndPartsInPlace) {
  struct Case {
    Ids start;
    std::initializer_list<int32_t> equip;
    Ids want;
  } cases[] = {
      {{102, 202}, {301}, {301}},        // a set over parts is the only entry
      {{301}, {202}, {202}},             // a part B replaces the set
      {{202}, {102}, {202, 102}},        // a part A beside a part B is appended
      {{202, 102}, {103}, {202, 103}},   // a second part A replaces the first
      {{301, 103}, {202}, {202, 103}},   // the first set-or-same-kind entry is replaced
      {{102, 202}, {203}, {102, 203}},
      {{}, {103, 103}, {103}},
      {{102}, {9100}, {102}},            // kind 7: nothing, no message
  };
  for (const Case& c : cases) EXPECT_EQ(Equip(c.start, c.equip), c.want) << ::testing::PrintToString(c.start);

  // After a part B replaced the set, part A falls back to the default.
  SkinParts p = Resolve(Equip({301}, {202}));
  EXPECT_EQ(p.PartA, 101);
  EXPECT_EQ(p.PartB, 202);
}

TEST_F(Cosmetics, EquipRefusesItemCosmeticsAndUnknownIds) {
  kestrel::testing::LogCapture log;
  Ids list{301};
  EXPECT_FALSE(EquipCosmetic(list, 10011, items()));
  EXPECT_FALSE(EquipCosmetic(list, 9001, items()));
  EXPECT_FALSE(EquipCosmetic(list, 6, items()));
  EXPECT_EQ(list, Ids{301});
  EXPECT_EQ(log.Count(engine::LogType::Error, "item 10011 is of kind 4"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "item 9001 is of kind 5"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "no cosmetic item 6"), 1u) << log.Dump();
}

TEST_F(Cosmetics, PreviewTakesTheLastOfEachKind) {
  SkinItemTable table;
  table.SetRows({Item(1, kCosmeticSet), Item(2, kCosmeticPartB), Item(3, kCosmeticPartA), Item(4, kCosmeticItem),
                 Item(6, kCosmeticItem), Item(7, 8), Item(33, kCosmeticPartA)});
  const Ids equipped{3, 1, 33, 2, 7, 99};
  const Ids first{4, 6, 7}, second{6}, unlisted{4};
  const ItemCosmetics entries[] = {{1004, first}, {1003, second}, {70, unlisted}};
  PreviewCosmetics p = PickPreviewCosmetics(rook(), equipped, entries, &table);
  EXPECT_EQ(p.PartA, 33);
  EXPECT_EQ(p.PartB, 2);
  EXPECT_EQ(p.SetId, 1);
  EXPECT_EQ(p.FirstItem, 6) << "the last kind 4 of an item of the first list";
  EXPECT_EQ(p.SecondItem, 6);

  PreviewCosmetics none = PickPreviewCosmetics(rook(), Ids{7, 99}, {}, &table);
  EXPECT_EQ(none.PartA + none.PartB + none.SetId + none.FirstItem + none.SecondItem, 0);

  // An item in both lists counts for the first only.
  CharacterRow both = rook().Clone();
  both.SetLoadoutList2(IntArray{1004});
  const ItemCosmetics shared[] = {{1004, first}};
  PreviewCosmetics q = PickPreviewCosmetics(both, {}, shared, &table);
  EXPECT_EQ(q.FirstItem, 6);
  EXPECT_EQ(q.SecondItem, 0);
}

TEST_F(Cosmetics, SummaryCountsByKind) {
  kestrel::testing::LogCapture log;
  const Ids owned{102, 103, 202, 301, 9001, 9100, 10011, 424242};
  CosmeticSummary s = SummarizeCosmetics(owned, items());
  EXPECT_EQ(s.ByKind, (std::array<int32_t, 5>{1, 1, 2, 1, 1}));
  EXPECT_EQ(s.Appearance, 4);
  EXPECT_EQ(s.Items, 1);
  EXPECT_EQ(s.Loadout, 1);
  EXPECT_EQ(s.Total, 6) << "kind 7 is not counted";
  EXPECT_EQ(log.Count(engine::LogType::Error, "424242"), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::config
