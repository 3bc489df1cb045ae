// Control layout, battle set-up, bot, team message, timing, equipment
// parameter and hint units over the packed samples, and their rules.

#include <gtest/gtest.h>

#include "SampleTables.h"
#include "config/tables/SetupRules.h"
#include "config/tables/physics_tables.gen.h"
#include "config/tables/setup_tables.gen.h"

namespace kestrel::config {
namespace {

// Checks the set-up rules against sample tables loaded once for the suite. Tests pass ids and
// tables to rule functions and compare the answers with the tables' own rows or with known sample
// values; ids without a row are tried while a LogCapture counts the messages they cause. Most
// rules here keep nothing between calls, but the layout tracker remembers the last id, so the
// order of calls in its test matters.
class Setup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::LoadSampleTables(); }
};

using testing::ExpectEndsFound;

TEST_F(Setup, EveryUnitFindsItsRows) {
  ExpectEndsFound(*ConfigTables::GetConfigTable34(), "ConfigTable34");
  ExpectEndsFound(*ConfigTables::GetConfigTable86(), "ConfigTable86");
  ExpectEndsFound(*ConfigTables::GetConfigTable88(), "ConfigTable88");
  ExpectEndsFound(*ConfigTables::GetBotTable(), "BotTable");
  ExpectEndsFound(*ConfigTables::GetConfigTable67(), "ConfigTable67");
  ExpectEndsFound(*ConfigTables::GetConfigTable60(), "ConfigTable60");
  ExpectEndsFound(*ConfigTables::GetHintTable(), "HintTable");
  // The two-key table: both rows of mode 1 with their maps; a pair whose mode has another map is null.
  auto pairs = ConfigTables::GetConfigTable52();
  EXPECT_EQ(pairs->GetRow(1, 10)->GetScenePrefabName(), "solo_depot");
  EXPECT_EQ(pairs->GetRow(1, 11)->GetPanelPrefabPath1(), "panels/solo_yard_a");
  EXPECT_EQ(pairs->GetRow(2, 10)->GetScenePrefabName(), "duo_depot");
  // Mode 2 exists and map 11 exists under mode 1, yet both keys must match in the same row.
  EXPECT_EQ(pairs->GetRow(2, 11), nullptr);
  EXPECT_EQ(pairs->GetRow(3, 10), nullptr);
  EXPECT_EQ(ConfigTables::GetConfigTable60()->GetRow(1003)->GetColumn3(), 0.0f);
}

TEST_F(Setup, ControlLayouts) {
  auto layouts = ConfigTables::GetConfigTable34().get();
  auto mounted = LayoutSwitches(*layouts->GetRow(2));
  // Switches are numbers, not flags: 2 is non-zero and still counts as off, so a plain truth test
  // would be wrong.
  EXPECT_FALSE(mounted[0]) << "a switch of 2 is off";
  EXPECT_FALSE(mounted[2]) << "0 is off";
  EXPECT_TRUE(mounted[1]);
  EXPECT_FALSE(mounted[22]) << "object O scaled to zero";

  ControlLayoutTracker tracker;
  // Null has two meanings for the caller: nothing to change, as here, or an id without a row, as
  // for layout 9 below. Only the second logs an error.
  EXPECT_EQ(tracker.Update(0, layouts), nullptr) << "layout 0 is the starting one";
  EXPECT_EQ(tracker.Update(1, layouts), layouts->GetRow(1));
  EXPECT_EQ(tracker.Update(1, layouts), nullptr) << "the same id applies once";
  EXPECT_EQ(tracker.Update(2, layouts), layouts->GetRow(2));
  EXPECT_EQ(tracker.Update(1, layouts), layouts->GetRow(1)) << "and back";
  kestrel::testing::LogCapture log;
  EXPECT_EQ(tracker.Update(9, layouts), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "layout 9"), 1u);
  // The id is stored even though its row was not found.
  EXPECT_EQ(tracker.Applied(), 9);
}

TEST_F(Setup, SetupRowsPanelsAndBots) {
  auto setups = ConfigTables::GetConfigTable88().get();
  EXPECT_EQ(SetupRowOf(1, setups), setups->GetRow(1));
  EXPECT_EQ(SetupRowOf(std::nullopt, setups), nullptr) << "no id looks up 0, which has no row";
  auto pairs = ConfigTables::GetConfigTable52().get();
  // The last argument picks the panel path: 1 gives the path ending in a, 2 the one ending in b. 0
  // is a valid choice too, but its path is empty for the pair (1, 11).
  EXPECT_EQ(PanelPrefabPath(pairs, 1, 10, 1), "panels/solo_depot_a");
  EXPECT_EQ(PanelPrefabPath(pairs, 1, 10, 2), "panels/solo_depot_b");
  kestrel::testing::LogCapture log;
  EXPECT_EQ(PanelPrefabPath(pairs, 1, 11, 0), std::nullopt) << "an empty path";
  EXPECT_EQ(PanelPrefabPath(pairs, 5, 10, 1), std::nullopt) << "no row for the pair";
  // An empty path and a missing pair give the same nullopt, and each logs one error.
  EXPECT_EQ(log.Errors(), 2u);

  auto bots = ConfigTables::GetBotTable().get();
  auto text = [](int id) { return "text " + std::to_string(id); };
  // The unary plus turns the lambda into a plain function pointer, which works only while it
  // captures nothing.
  EXPECT_EQ(BotDisplayName(bots, 1, "Pat", +text), "text 60101");
  EXPECT_EQ(BotDisplayName(bots, 7, "Pat", +text), "Pat");
  // The name falls back in steps: the bot row's text, then the given name, then text 10000 when
  // that name is empty.
  EXPECT_EQ(BotDisplayName(bots, 7, "", +text), "text 10000");
  // Each of the two calls for the unknown bot warns, whether or not a name was given.
  EXPECT_EQ(log.Count(engine::LogType::Warning, "bot 7"), 2u) << log.Dump();
  auto loadout = BotLoadoutOf(bots, 2);
  ASSERT_TRUE(loadout);
  EXPECT_EQ(loadout->Equipment1, 1004);
  EXPECT_EQ(loadout->Item1, 0);
  EXPECT_FALSE(BotLoadoutOf(bots, 7));
}

TEST_F(Setup, TeamMessages) {
  auto lists = TeamMessageLists(ConfigTables::GetConfigTable67().get());
  ASSERT_EQ(lists.first.size(), 2u);
  ASSERT_EQ(lists.second.size(), 2u) << "team 3 is in neither list";
  EXPECT_EQ(TeamMessageListFor(1, lists)[0]->GetId(), 1);
  // The addresses show that the stored list itself is returned. Team 5 has no list of its own and
  // gets the second one, as team 2 does.
  EXPECT_EQ(&TeamMessageListFor(2, lists), &lists.second);
  EXPECT_EQ(&TeamMessageListFor(5, lists), &lists.second);
  // The list holds row pointers, so sorting this copy reorders neither lists nor the table.
  auto sorted = lists.first;  // sort orders 0 and 5
  std::stable_sort(sorted.begin(), sorted.end(), TeamMessageBefore);
  // Sort orders rise, except that 0 goes behind the others: 5 before 0 here, 1 before 2 in the
  // other list.
  EXPECT_EQ(sorted[0]->GetSortOrder(), 5) << "5 before 0";
  sorted = lists.second;  // 2 and 1
  std::stable_sort(sorted.begin(), sorted.end(), TeamMessageBefore);
  EXPECT_EQ(sorted[0]->GetSortOrder(), 1);
  EXPECT_TRUE(TeamMessageBefore(nullptr, sorted[0]));
  // Null sorts before a row but not before itself; a comparison that held for equal items would
  // break the sort's requirements.
  EXPECT_FALSE(TeamMessageBefore(nullptr, nullptr));
  EXPECT_EQ(TeamMessageLineTextId(3), 15003);
}

TEST_F(Setup, ObjectTimeWindowsAndHints) {
  auto objects = ConfigTables::GetPhysicsObjectTable();
  // A clone, because the timing id in column 4 is changed below.
  PhysicsObjectRow grenade = objects->GetRow(301)->Clone();  // timing 1: 0.5 s
  // The window opens at now plus the row's offset, 10 + 0.5, and closes 3 later at 13.5. These
  // values are exact in binary, so the pairs can be compared for equality.
  EXPECT_EQ(ObjectTimeWindow(grenade, 10.0f, 3.0f), std::make_pair(10.5f, 13.5f));
  grenade.SetColumn4(2);  // -1.5 s
  // A negative offset is not held at the current time: 10 - 1.5 = 8.5.
  EXPECT_EQ(ObjectTimeWindow(grenade, 10.0f, 3.0f), std::make_pair(8.5f, 11.5f)) << "starts in the past";
  grenade.SetColumn4(3);  // 0
  EXPECT_EQ(ObjectTimeWindow(grenade, 10.0f, 3.0f), std::make_pair(10.0f, 13.0f));
  kestrel::testing::LogCapture log;
  EXPECT_EQ(ObjectTimeWindow(*objects->GetRow(302), 10.0f, 3.0f), std::nullopt) << "timing 0 has no row";
  EXPECT_EQ(log.Count(engine::LogType::Error, "object 302"), 1u);

  auto hints = ConfigTables::GetHintTable();
  const HintRow& banner = *hints->GetRow(401);  // duration 3
  EXPECT_FLOAT_EQ(HintDuration(banner, kNoHintDuration), 3.0f);
  // The two functions read 0 differently. Here it is a real duration and only kNoHintDuration
  // falls back to the row's 3, while HintRequestDuration takes 0 as not given.
  EXPECT_FLOAT_EQ(HintDuration(banner, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(HintRequestDuration(banner, 0.0f), 3.0f);
  EXPECT_FLOAT_EQ(HintRequestDuration(banner, 1.0f), 1.0f);
  EXPECT_EQ(HintColour(*hints->GetRow(1)), (std::array<float, 4>{1, 0, 0, 1})) << "five entries: the first four";
  // A colour needs at least four entries; a shorter list gives none and is not filled up.
  EXPECT_EQ(HintColour(*hints->GetRow(405)), std::nullopt) << "three entries";
  EXPECT_EQ(HintColour(banner), std::nullopt) << "none";
}

}  // namespace
}  // namespace kestrel::config
