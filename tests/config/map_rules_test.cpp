// Map and map area units over the packed samples, and their rules: group
// column sets, group texts, the area tag event and the floors for sound.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "SampleTables.h"
#include "UnitChecks.h"
#include "config/tables/MapRules.h"
#include "config/tables/map_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"

namespace kestrel::config {
namespace {

// Stands in for the text lookup and spells out the id it was asked for, so an expected "t53010"
// shows which text id a rule chose.
std::string TextOf(int id) { return "t" + std::to_string(id); }

class Maps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::LoadSampleTables(); }
  // Dereferences without a check, so the id has to be in the samples. Tests that need other values
  // change a clone.
  const ConfigRow54& Map(int id) { return *ConfigTables::GetConfigTable54()->GetRow(id); }
  const ConfigTable53* Areas() { return ConfigTables::GetConfigTable53().get(); }
};

TEST_F(Maps, UnitsFindTheirRows) {
  testing::ExpectLookups(ConfigTables::GetConfigTable54(), 13);
  testing::ExpectLookups(ConfigTables::GetConfigTable53(), 5300);
  EXPECT_EQ(Map(10).GetColumn4(), "depot");
  EXPECT_EQ(Map(10).GetSoundBanks().size(), 3u);
  EXPECT_FLOAT_EQ(Map(12).GetFloorTolerance(), 2.0f);
  EXPECT_EQ(ConfigTables::GetConfigTable53()->GetRow(5302)->GetLabelTextId(), 53120);
  EXPECT_EQ(MapLayoutPath(Map(10)), "battle/maps/depot/MapData");
  EXPECT_EQ(MapPicturePath(Map(10), Map(10).GetPictureName()), "ui/maps/depot/depot_wide");
  // An empty name gives no path at all, rather than a path that ends at the folder.
  EXPECT_EQ(MapPicturePath(Map(11), Map(11).GetPictureName()), std::nullopt) << "an empty picture shows nothing";
  EXPECT_EQ(MapIconSprite(Map(10)), "maps/icons/map_depot");
  ConfigRow54 blank = Map(10).Clone();
  blank.SetIconName("");
  EXPECT_EQ(MapIconSprite(blank), std::nullopt);

  EXPECT_EQ(MapNameText(ConfigTables::GetConfigTable54().get(), 11, TextOf), "t52011");
  kestrel::testing::LogCapture log;
  // A missing map gives an empty name and one error, and TextOf is not asked, or the result would
  // begin with "t".
  EXPECT_EQ(MapNameText(ConfigTables::GetConfigTable54().get(), 99, TextOf), "");
  EXPECT_EQ(log.Count(engine::LogType::Error, "no map 99"), 1u) << log.Dump();
}

TEST_F(Maps, GroupColumnSetsCountsAndPictures) {
  struct Case {
    int kind, mode;
    GroupColumns set;
  } cases[] = {{1, 4, GroupColumns::KindOne}, {1, 2, GroupColumns::KindOne}, {2, 4, GroupColumns::ModeFour},
               {2, 1, GroupColumns::Other},   {0, 4, GroupColumns::ModeFour}};
  // Kind 1 decides by itself, whatever the mode. For other kinds mode 4 has its own set, and the
  // rest share Other.
  for (const Case& c : cases) EXPECT_EQ(GroupColumnsFor(c.kind, c.mode), c.set) << c.kind << " " << c.mode;

  // Only whole groups count: the 4 entries of map 11 are too few for one and give 0.
  EXPECT_EQ(GroupCount(Map(10), GroupColumns::KindOne), 2) << "10 entries";
  EXPECT_EQ(GroupCount(Map(10), GroupColumns::Other), 2) << "14 entries";
  EXPECT_EQ(GroupCount(Map(11), GroupColumns::KindOne), 0) << "4 entries";
  EXPECT_EQ(GroupCount(Map(11), GroupColumns::ModeFour), 1);
  EXPECT_EQ(GroupCount(Map(12), GroupColumns::KindOne), 0);

  // kNoGroup falls back to the first picture, but other indexes outside the list, such as 2 or -1,
  // give none.
  EXPECT_EQ(GroupPicture(Map(10), GroupColumns::KindOne, kNoGroup), "depot_north") << "group 255 shows the first";
  EXPECT_EQ(GroupPicture(Map(10), GroupColumns::KindOne, 0), "depot_north");
  EXPECT_EQ(GroupPicture(Map(10), GroupColumns::KindOne, 1), "depot_south");
  EXPECT_EQ(GroupPicture(Map(10), GroupColumns::ModeFour, 1), "depot_c1");
  EXPECT_EQ(GroupPicture(Map(10), GroupColumns::Other, 2), std::nullopt);
  EXPECT_EQ(GroupPicture(Map(10), GroupColumns::Other, -1), std::nullopt);
  // The fallback needs a first group; with none there is no picture.
  EXPECT_EQ(GroupPicture(Map(12), GroupColumns::KindOne, kNoGroup), std::nullopt);
}

TEST_F(Maps, GroupAndAreaTexts) {
  const ConfigRow54* depot = &Map(10);  // A: 5301, 5302; B: 5303, -1; C: (5301, 5302), (5302, 5303)
  // An area that exists without a name gives an empty text, while a missing entry, group or map
  // gives text 51712. ModeFour joins the names of two areas and keeps the " / " even when one of
  // them is empty.
  struct Case {
    const ConfigRow54* map;
    GroupColumns set;
    int group;
    std::string text;
  } cases[] = {
      {depot, GroupColumns::KindOne, 0, "t53010"},
      {depot, GroupColumns::KindOne, 1, ""},  // area 5302 has no name (-1)
      {depot, GroupColumns::KindOne, 2, "t51712"},
      {depot, GroupColumns::KindOne, kNoGroup, "t51712"},
      {depot, GroupColumns::Other, 0, "t53030"},
      {depot, GroupColumns::Other, 1, "t51712"},  // entry -1
      {depot, GroupColumns::ModeFour, 0, "t53010 / "},
      {depot, GroupColumns::ModeFour, 1, " / t53030"},
      {depot, GroupColumns::ModeFour, 2, "t51712"},  // four entries: no pair for group 2
      {depot, GroupColumns::ModeFour, -1, "t51712"},
      {nullptr, GroupColumns::KindOne, 0, "t51712"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GroupAreaText(c.map, c.set, c.group, Areas(), TextOf), c.text) << c.group;
  }
  // With no group chosen the list shows a text of its own, 51401, where GroupAreaText gives 51712.
  // With a group both agree.
  EXPECT_EQ(GroupListText(depot, GroupColumns::KindOne, kNoGroup, Areas(), TextOf), "t51401");
  EXPECT_EQ(GroupListText(depot, GroupColumns::KindOne, 0, Areas(), TextOf), "t53010");

  // Only a negative id means "no name", so a test for 0 would lose a valid text.
  EXPECT_EQ(AreaName(Areas()->GetRow(5304), TextOf), "t0") << "0 is a text id";
  EXPECT_EQ(AreaName(Areas()->GetRow(5302), TextOf), "");
  EXPECT_EQ(AreaName(nullptr, TextOf), "");
}

TEST_F(Maps, MovesBetweenAreasGiveTheTagEventOnlyAcrossTheTag) {
  struct Case {
    int32_t from, to;
    // true is a move into the tag and false a move out of it. An empty value means no event, also
    // when either area has no row.
    std::optional<bool> event;
  } cases[] = {
      {5301, 5302, true},          // into the tag
      {5302, 5303, std::nullopt},  // same tag: nothing
      {5303, 5304, false},         // out of it
      {5304, 5301, std::nullopt},  // neither tagged
      {9999, 5302, std::nullopt},  // no row either side: nothing
      {5302, 9999, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AreaTagEvent(Areas()->GetRow(c.from), Areas()->GetRow(c.to)), c.event) << c.from << " to " << c.to;
  }
}

TEST_F(Maps, FloorsFromTheMapsHeights) {
  FloorMap floors;
  EXPECT_FLOAT_EQ(floors.Tolerance(), 1.8f) << "until a map sets it";
  EXPECT_EQ(floors.Relation(10, 0, false), 0) << "no boundaries: one floor";

  floors.SetUp(&Map(10));  // 3.5, 0 and 7; tolerance 1.5
  // The heights come as 3.5, 0 and 7 and are sorted here, which FloorOf relies on.
  EXPECT_EQ(floors.Boundaries(), (std::vector<float>{0, 3.5f, 7}));
  EXPECT_FLOAT_EQ(floors.Tolerance(), 1.5f);
  // The floor is the number of boundaries at or below the height: 2 has only 0 beneath it and
  // gives 1. A height exactly on a boundary belongs to the upper floor, so 3.5 gives 2.
  EXPECT_EQ(floors.FloorOf(2), 1);
  EXPECT_EQ(floors.FloorOf(3.5f), 2);
  EXPECT_EQ(floors.FloorOf(-1), 0);
  EXPECT_EQ(floors.FloorOf(7), 3);

  struct Case {
    float emitter, listener;
    bool sight;
    int relation;
  } cases[] = {
      {1.0f, 4.0f, false, 1},   // emitter one floor below
      {4.0f, 2.0f, false, 2},   // one above
      {8.0f, 2.0f, false, 3},   // two apart
      {-1.0f, 4.0f, false, 3},  // two apart, below
      {4.0f, 6.0f, false, 0},   // one floor
      {2.0f, 3.0f, false, 0},   // across a boundary, within the tolerance
      {8.0f, 2.0f, true, 0},    // in sight
      {3.45f, 1.0f, false, 2},  // lifted by 0.05 onto floor 2
  };
  // The lift comes before the floor is taken: 3.45 + 0.05 reaches 3.5, so the emitter is on floor
  // 2 and the listener at 1 on floor 1. Sight overrides every height difference.
  for (const Case& c : cases) {
    EXPECT_EQ(floors.Relation(c.emitter, c.listener, c.sight), c.relation) << c.emitter << " to " << c.listener;
  }

  floors.SetUp(&Map(11));  // empty column 26
  EXPECT_TRUE(floors.Boundaries().empty());
  EXPECT_EQ(floors.Relation(8, 0, false), 0);
  // Map 12 sets the tolerance to 2, so the null map after it shows that this value stays and the
  // initial 1.8 does not come back.
  floors.SetUp(&Map(12));
  EXPECT_EQ(floors.Boundaries().size(), 2u);
  floors.SetUp(nullptr);
  EXPECT_TRUE(floors.Boundaries().empty()) << "a missing map clears the floors";
  EXPECT_FLOAT_EQ(floors.Tolerance(), 2.0f) << "and keeps the tolerance";

  ConfigRow54 broken = Map(10).Clone();
  // One entry that is not a number refuses the whole text; the valid 1 is not kept as a boundary.
  broken.SetFloorHeights("[1, \"2\"]");
  kestrel::testing::LogCapture log;
  floors.SetUp(&broken);
  EXPECT_TRUE(floors.Boundaries().empty());
  // The tolerance is still taken from the row, 1.5 in place of 2, although its heights were
  // refused.
  EXPECT_FLOAT_EQ(floors.Tolerance(), 1.5f);
  EXPECT_EQ(log.Count(engine::LogType::Error, "map 10"), 1u) << log.Dump();
}

TEST(FloorText, OnlyAnObjectOrArrayOfNumbersGivesBoundaries) {
  EXPECT_EQ(ParseFloorValues("{}"), std::vector<float>{});
  EXPECT_EQ(ParseFloorValues("[]"), std::vector<float>{});
  // The parser keeps the order of the text; sorting is left to FloorMap::SetUp.
  EXPECT_EQ(ParseFloorValues("[5, 1, 3]"), (std::vector<float>{5, 1, 3})) << "text order";
  // Members are read by name, so "a" comes first although "b" is written first. The last number is
  // the largest unsigned 64-bit integer, which has to pass as a number and not overflow.
  EXPECT_EQ(ParseFloorValues(R"({"b": 2, "a": -1.5, "c": 18446744073709551615})"),
            (std::vector<float>{-1.5f, 2, 18446744073709551615.0f})) << "by member name";
  EXPECT_EQ(ParseFloorValues(R"({"a": 1, "a": 4})"), std::vector<float>{4}) << "a repeated name keeps its last value";

  // 100000 open brackets: a parser that calls itself for each level could run out of stack, so
  // depth has to be limited.
  const std::string deep = R"({"a": )" + std::string(100000, '[');
  // Without its spaces this would be "{}", which is accepted, so only the length, two bytes over
  // the limit, can refuse it.
  const std::string longText = "{" + std::string(kMaxFloorTextBytes, ' ') + "}";
  // 1e39 fits a double but not a float, and -1e999 fits neither, so the range is checked against
  // float. The rest are wrong types, nesting, unfinished text or text after the end.
  const char* refused[] = {
      "", "3", "[1, [2]]", "[{}]", "[1, \"2\"]", "[1, 2", "\"x\"", "null", R"({"a": "1"})", R"({"a": true})", R"({"a": null})", R"({"a": [1]})",
      R"({"a": {"b": 1}})", R"({"a": 1)", R"({"a": 1} x)", R"({"a": 1e39})", R"({"a": -1e999})", "{1: 2}",
  };
  kestrel::testing::LogCapture log;
  for (const char* text : refused) EXPECT_EQ(ParseFloorValues(text, 7), std::nullopt) << text;
  EXPECT_EQ(ParseFloorValues(deep, 7), std::nullopt) << "deep nesting";
  EXPECT_EQ(ParseFloorValues(longText, 7), std::nullopt) << "too long";
  // Each refused text logs exactly one error with the map id passed in; the 2 stands for the deep
  // and the long text.
  EXPECT_EQ(log.Count(engine::LogType::Error, "map 7"), std::size(refused) + 2) << log.Dump();
}

}  // namespace
}  // namespace kestrel::config
