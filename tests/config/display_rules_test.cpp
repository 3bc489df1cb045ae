// Weapon display, score event and battle view layout units over the packed
// samples, and their rules: part slots and the switch time scale, the score
// feed's groups and colours, and the layout flags a view applies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleTables.h"
#include "UnitChecks.h"
#include "config/tables/DisplayRules.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/presentation_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"

namespace kestrel::config {
namespace {

// Spells the id into the text, so an expected string shows which text ids a rule asked for and in
// what order.
std::string TextOf(int id) { return "t" + std::to_string(id); }

// The tables are loaded once for the whole suite, so tests here must only read the rows. The raw
// pointers stay valid because the registry keeps the tables.
class Display : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::LoadSampleTables(); }
  const ConfigTable90* Weapons() { return ConfigTables::GetConfigTable90().get(); }
  const ConfigTable64* Events() { return ConfigTables::GetConfigTable64().get(); }
};

TEST_F(Display, UnitsFindTheirRows) {
  // The second argument is an id with no row. 1002 lies between the existing 1001 and 1003, so a
  // lookup that returned the nearest row would be caught.
  testing::ExpectLookups(ConfigTables::GetConfigTable90(), 1002);
  testing::ExpectLookups(ConfigTables::GetConfigTable64(), 4);
  testing::ExpectLookups(ConfigTables::GetConfigTable73(), 1);
  testing::ExpectLookups(ConfigTables::GetConfigTable74(), 7);
  EXPECT_EQ(Weapons()->GetRow(1001)->GetIconName(), "icon_rifle");
  EXPECT_EQ(Events()->GetRow(1)->GetPrefabName(), "line_kill");
}

TEST_F(Display, PartSlots) {
  const ConfigRow90& rifle = *Weapons()->GetRow(1001);    // slots 0 and 2
  const ConfigRow90& shotgun = *Weapons()->GetRow(1004);  // slots 1 and 3
  // The position in the result is the place on screen and the value is the slot it shows, so the
  // shotgun's slot 1 comes first.
  EXPECT_EQ(ShownPartSlots(&rifle), (std::vector<int>{0, 2}));
  EXPECT_EQ(ShownPartSlots(&shotgun), (std::vector<int>{1, 3})) << "an empty column 13 hides slot 0; the rest move up";
  EXPECT_TRUE(ShownPartSlots(Weapons()->GetRow(1003)).empty()) << "all empty: the part area is hidden";
  EXPECT_TRUE(ShownPartSlots(nullptr).empty());

  EXPECT_EQ(DefaultPartOf(Weapons(), 1001), 3601);
  EXPECT_EQ(DefaultPartOf(Weapons(), 1004), 0) << "empty column 13";
  EXPECT_EQ(DefaultPartOf(Weapons(), 20000), 0) << "no row";
  EXPECT_TRUE(PartIdsOf(rifle, -1).empty());
  EXPECT_FALSE(IsPartFitted(0));
  EXPECT_FALSE(IsPartFitted(-1));
  EXPECT_TRUE(IsPartFitted(3601));
  // Two texts are joined with nothing between them, the slot's own first.
  EXPECT_EQ(EmptyPartSlotText(2, TextOf), "t11204t11202");

  EXPECT_TRUE(IsDisplayWeapon(Weapons(), 1001));
  EXPECT_FALSE(IsDisplayWeapon(Weapons(), 20000)) << "a weapon row alone does not make a display weapon";
  EXPECT_FALSE(IsDisplayWeapon(nullptr, 1001));
  EXPECT_EQ(WeaponDisplayName(Weapons(), 1003, TextOf), "t55003");
  EXPECT_EQ(WeaponPictureSprite(rifle), "ui/weapons/rifle_wide");
  EXPECT_EQ(WeaponIconSprite(rifle), "ui/weapons/icon_rifle");
  EXPECT_EQ(WeaponPictureSprite(*Weapons()->GetRow(1003)), std::nullopt);
  EXPECT_EQ(WeaponIconSprite(*Weapons()->GetRow(1003)), std::nullopt) << "an empty icon clears it";
  EXPECT_EQ(WeaponDisplayName(Weapons(), 20000, TextOf), "");
}

TEST_F(Display, SwitchTimeScaleUsesThePairedFactorOnlyWhenBothAreMarked) {
  auto equipment = ConfigTables::GetEquipmentTable();
  const EquipmentRow& rifle = *equipment->GetRow(1001);    // marked, own scale 1, factor 0.5
  const EquipmentRow& pistol = *equipment->GetRow(1003);   // marked, factor 0.8
  const EquipmentRow& shotgun = *equipment->GetRow(1004);  // not marked
  // The factor comes from the first argument's row: rifle with pistol gives the rifle's 0.5, and
  // the swapped call gives the pistol's 0.8. An unmarked partner, no partner or no display table
  // falls back to the first item's own scale of 1.
  EXPECT_FLOAT_EQ(SwitchTimeScale(rifle, &pistol, Weapons()), 0.5f);
  EXPECT_FLOAT_EQ(SwitchTimeScale(pistol, &rifle, Weapons()), 0.8f);
  EXPECT_FLOAT_EQ(SwitchTimeScale(rifle, &shotgun, Weapons()), 1.0f) << "1 and 0: the item's own column 23";
  EXPECT_FLOAT_EQ(SwitchTimeScale(rifle, nullptr, Weapons()), 1.0f);
  EXPECT_FLOAT_EQ(SwitchTimeScale(rifle, &pistol, nullptr), 1.0f) << "no display row";
}

// Types: 1 main, 2 and 3 secondary, 5 main, 99 without a row.
TEST_F(Display, ScoreFeedGroupsFromTheEnd) {
  // Records are read from the end, and a main record closes a group with the secondaries met since
  // the last one. Here the main comes first with none waiting, so 3 and 2 are left without a line,
  // yet 0 + 5 + 10 still enter the total.
  const ScoreRecord abc[] = {{2, 10}, {3, 5}, {1, 0}};
  ScoreFeed feed = BuildScoreFeed(abc, Events());
  ASSERT_EQ(feed.Groups.size(), 1u) << "A and B wait for a main record that never comes";
  ASSERT_EQ(feed.Groups[0].size(), 1u);
  EXPECT_EQ(feed.Groups[0][0].Type, 1);
  EXPECT_EQ(feed.Groups[0][0].TextId, 56001);
  EXPECT_EQ(feed.Groups[0][0].ValueText, "0");
  EXPECT_EQ(feed.Groups[0][0].Colour, engine::Color::red());
  EXPECT_EQ(feed.Total, 15) << "every visited record counts";

  // Reading stops at four groups, taking 5, -1, 3 and 2, which sum to 9. The oldest record adds
  // neither a line nor its value.
  const ScoreRecord mains[] = {{1, 1}, {5, 2}, {1, 3}, {5, -1}, {1, 5}};
  feed = BuildScoreFeed(mains, Events());
  ASSERT_EQ(feed.Groups.size(), 4u);
  EXPECT_EQ(feed.Groups[0][0].Value, 5);
  EXPECT_EQ(feed.Groups[0][0].ValueText, "+5");
  EXPECT_EQ(feed.Groups[0][0].Colour, engine::Color::yellow());
  EXPECT_EQ(feed.Groups[1][0].ValueText, "-1");
  EXPECT_EQ(feed.Groups[3][0].Value, 2);
  EXPECT_EQ(feed.Total, 9) << "the first record is not visited";

  // Walked from the end the group reads [3, 2, 1]; shown main line first, then in record order.
  const ScoreRecord stacked[] = {{1, 4}, {2, 1}, {99, 100}, {3, 2}, {5, 6}};
  feed = BuildScoreFeed(stacked, Events());
  ASSERT_EQ(feed.Groups.size(), 2u);
  ASSERT_EQ(feed.Groups[1].size(), 3u) << "the record without a row is skipped";
  EXPECT_EQ(feed.Groups[1][0].Type, 1);
  EXPECT_EQ(feed.Groups[1][1].Type, 2);
  EXPECT_EQ(feed.Groups[1][2].Type, 3);
  EXPECT_EQ(feed.Groups[1][1].Colour, engine::Color::white()) << "secondary lines are white";
  EXPECT_EQ(feed.Groups[1][1].ValueText, "+1");
  // 6 + 2 + 1 + 4 makes 13; the 100 of the record without a row is left out of the total as well.
  EXPECT_EQ(feed.Total, 13);
  EXPECT_TRUE(BuildScoreFeed(stacked, nullptr).Groups.empty());

  // Three secondaries keep their record order behind the main line.
  const ScoreRecord three[] = {{1, 1}, {2, 1}, {3, 2}, {2, 3}};
  feed = BuildScoreFeed(three, Events());
  ASSERT_EQ(feed.Groups.size(), 1u);
  std::vector<int32_t> values;
  for (const ScoreLine& line : feed.Groups[0]) values.push_back(line.Value);
  EXPECT_EQ(values, (std::vector<int32_t>{1, 1, 2, 3}));
}

TEST_F(Display, ResultLinesAndTheTotal) {
  // Five of the eight records are main ones, with values 1, 2, 3, 0 and 5. Secondaries are skipped
  // without using up a line, and the oldest main record falls outside the four.
  const ScoreRecord records[] = {{1, 1}, {2, 7}, {5, 2}, {1, 3}, {3, 1}, {5, 0}, {1, 5}, {2, 1}};
  std::vector<int32_t> values;
  for (const ScoreLine& line : ResultScoreLines(records, Events())) values.push_back(line.Value);
  EXPECT_EQ(values, (std::vector<int32_t>{5, 0, 3, 2})) << "the last four main records, newest first";

  // A total of 0 yields no display at all, unlike a single feed line of 0, which is shown in red.
  EXPECT_EQ(ScoreTotalDisplay(0), std::nullopt) << "0 leaves the display as it is";
  auto negative = ScoreTotalDisplay(-3);
  ASSERT_TRUE(negative);
  EXPECT_EQ(negative->Text, "-3");
  EXPECT_EQ(negative->Colour, engine::Color::red());
  auto one = ScoreTotalDisplay(1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->Text, "+1");
  EXPECT_EQ(one->Colour, engine::Color::yellow());
}

TEST_F(Display, BattleViewLayouts) {
  auto main = ConfigTables::GetConfigTable73().get();
  EXPECT_EQ(MainViewLayoutFlags(*main->GetRow(5)),
            (std::array<bool, 7>{true, false, false, true, true, true, false}))
      << "2 hides its group as 0 does";
  EXPECT_EQ(MainViewLayoutFlags(*main->GetRow(6))[6], true) << "element 7 follows column 8 alone";
  EXPECT_EQ(SecondViewLayoutFlags(*ConfigTables::GetConfigTable74()->GetRow(5)),
            (std::array<bool, 3>{true, false, false}));
  // Both the element's own flag and the layout's flag must be true for it to show.
  EXPECT_FALSE(IsElementShown(false, true)) << "an element's own flag still hides it";
  EXPECT_TRUE(IsElementShown(true, true));

  LayoutId id;
  MainViewLayoutTracker view;
  // The tracker remembers the last id it was given and returns a row only on a change. Starting
  // from 0, a first update with 0 therefore applies nothing.
  EXPECT_EQ(view.Update(id.Get(), main), nullptr) << "views start on 0";
  id.Set(5);
  EXPECT_EQ(view.Update(id.Get(), main), main->GetRow(5));
  EXPECT_EQ(view.Update(id.Get(), main), nullptr) << "the same id applies once";
  // Setting -1 clears the id. The tracker last saw 5, so the 0 it now reads is a change and row 0
  // is applied.
  id.Set(-1);
  EXPECT_FALSE(id.IsSet());
  EXPECT_EQ(view.Update(id.Get(), main), main->GetRow(0)) << "cleared reads as 0";

  SecondViewLayoutTracker second;
  kestrel::testing::LogCapture log;
  EXPECT_EQ(second.Update(9, ConfigTables::GetConfigTable74().get()), nullptr);
  // A missing layout's id is remembered too, so repeating 9 neither looks it up nor logs again.
  EXPECT_EQ(second.Update(9, ConfigTables::GetConfigTable74().get()), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "ConfigTable74: no layout 9"), 1u) << "looked up once until it changes";
}

}  // namespace
}  // namespace kestrel::config
