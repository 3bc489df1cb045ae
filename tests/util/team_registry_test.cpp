/*
 * Checks the registry that holds both sides of a match, with their scores, slots and last result.
 * Data reaches it from the room, the match start, player records, battle lists and results; some
 * of these calls replace the sides, others merge into them, and the updates then tell the
 * registered callbacks. Names, sides and start slots are looked up in a source object installed
 * for the whole class through SetSources. The first tests run without one, and the fixture further
 * down installs its own and takes it out again, so the two groups do not affect each other.
 */
#include "util/TeamRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "net/lobby/lobby.gen.h"

namespace kestrel::util {
namespace {

// Slot -1 stands for no slot. The maps are keyed by player id, so callers use the same id as the
// key.
std::shared_ptr<TeamEntry> Entry(int64_t id, int32_t slot = -1) {
  auto e = std::make_shared<TeamEntry>();
  e->id = id;
  e->slot = slot;
  return e;
}

// Reset returns early when both scores are 0 and no callback is set. That is why the first call
// leaves the message alone and the later ones, after counted rounds or with a callback, clear it.
TEST(TeamRegistryTest, RoundResultsCountForOneSideAndResetNeedsSomethingToClear) {
  TeamRegistry r;
  r.SetLastBattleMessage(std::any(1));
  r.Reset();
  EXPECT_TRUE(r.GetLastBattleMessage().has_value()) << "scores 0 and no callback: nothing happens";

  r.CountRoundResult(true);
  r.CountRoundResult(true);
  r.CountRoundResult(false);
  EXPECT_EQ(r.GetOwnScore(), 2);
  EXPECT_EQ(r.GetOtherScore(), 1);
  r.SetLoaded(true);
  r.SetAhead(true);
  r.SetPlayerSlot(7, 3);
  r.GetTeams().First()[7] = Entry(7, 3);
  r.Reset();
  EXPECT_FALSE(r.IsLoaded());
  EXPECT_EQ(r.GetOwnScore(), 0);
  EXPECT_EQ(r.GetOtherScore(), 0);
  EXPECT_TRUE(r.GetTeams().IsEmpty());
  EXPECT_FALSE(r.GetLastBattleMessage().has_value());
  EXPECT_TRUE(r.IsAhead()) << "the ahead flag stays";
  EXPECT_EQ(r.GetPlayerSlot(7), 3) << "the slot map stays";

  // The scores are 0 again after the reset above, so only this empty callback lets the next one
  // through.
  r.SetChangedCallback([] {});
  r.SetLastRoomMessage(std::any(2));
  r.Reset();
  EXPECT_FALSE(r.GetLastRoomMessage().has_value()) << "a callback alone is enough to reset";
}

// The scripts' bar and a view both follow the registry during a battle: a
// view that comes and goes must neither take the scripts' callback's place
// nor drop it when it clears the match on its release.
TEST(TeamRegistryTest, EachHolderKeepsItsOwnChangedCallback) {
  TeamRegistry r;
  int scripts = 0;
  int view = 0;
  // Only the address is used, as the key that tells this holder from the default one.
  const int viewHolder = 0;
  r.SetChangedCallback([&] { ++scripts; });
  r.SetChangedCallback([&] { ++view; }, &viewHolder);
  r.UpdateFromBattleList({{5, 1, {0, 0, 0}}});
  EXPECT_EQ(scripts, 1) << "a second holder does not replace the first";
  EXPECT_EQ(view, 1);

  r.ClearChangedCallback(&viewHolder);
  // Clear keeps the remaining callbacks, unlike Reset at the end of this test.
  r.Clear();
  r.UpdateFromBattleList({{5, 2, {0, 0, 0}}});
  EXPECT_EQ(scripts, 2) << "the view's release keeps the scripts' callback";
  EXPECT_EQ(view, 1);

  // A callback may drop another holder's while the change is told.
  r.SetChangedCallback([&] { ++view; r.ClearChangedCallback(); }, &viewHolder);
  // Each callback counts itself and then drops the other. The counts stand at 2 + 1 before the
  // update and must add up to 4 after it; the sum is tested because which of the two runs first is
  // left open.
  r.SetChangedCallback([&] { ++scripts; r.ClearChangedCallback(&viewHolder); });
  // An empty list of records still counts as a change and is told.
  r.UpdateFromRecords(TeamRegistry::Records{});
  EXPECT_EQ(scripts + view, 4) << "exactly one of the two ran; the other was dropped before its turn";
  EXPECT_NE(r.HasChangedCallback(), r.HasChangedCallback(&viewHolder));

  // Either callback may have survived, so the default one is set again to reach a known state.
  r.SetChangedCallback([&] { ++scripts; });
  r.SetChangedCallback(nullptr, &viewHolder);
  EXPECT_FALSE(r.HasChangedCallback(&viewHolder)) << "an empty callback drops the holder's";
  r.Reset();
  EXPECT_FALSE(r.HasChangedCallback()) << "leaving the match flow drops every callback";
  r.UpdateFromBattleList({{5, 3, {0, 0, 0}}});
  // Still 4, so neither the reset nor the update after it called anything.
  EXPECT_EQ(scripts + view, 4);
}

TEST(TeamRegistryTest, TheBattleStartFillsTheLocalSidesListAndTheSlots) {
  const std::vector<StartSlot> first = {{11, 0}, {12, 1}};
  const std::vector<StartSlot> second = {{21, 4}};
  TeamRegistry r;
  r.FillOwnFromBattleStart(3, first, second);
  EXPECT_EQ(r.GetCount(), 0) << "only sides 1 and 2";
  // Side 2 is local here, so its list goes into First(), which holds the local side whatever its
  // number.
  r.FillOwnFromBattleStart(2, first, second);
  ASSERT_EQ(r.GetTeams().First().size(), 1u);
  EXPECT_EQ(r.GetTeams().First().at(21)->slot, 4);
  EXPECT_EQ(r.GetPlayerSlot(21), 4);
  EXPECT_EQ(r.GetPlayerSlot(11), -1);
  r.FillOwnFromBattleStart(1, first, second);
  // The fill adds to what is held: 21 from the call before, plus 11 and 12.
  EXPECT_EQ(r.GetCount(), 3);
  EXPECT_EQ(r.GetPlayerSlot(12), 1);
  r.ClearHolders();
  r.ClearPlayerSlots();
  EXPECT_EQ(r.GetPlayerSlot(12), -1);
}

TEST(TeamRegistryTest, MergeKeepsTheFirstPairsEntriesAsClones) {
  TeamPair a;
  a.First()[1] = Entry(1, 5);
  TeamPair b;
  b.First()[1] = Entry(1, 9);
  b.First()[2] = Entry(2, 6);
  b.Second()[3] = Entry(3, 7);
  TeamPair m = TeamPair::Merge(a, b);
  // Player 1 is in both pairs, with slot 5 in a and 9 in b; players found only in b are added.
  EXPECT_EQ(m.First().at(1)->slot, 5) << "a wins";
  EXPECT_EQ(m.First().at(2)->slot, 6);
  EXPECT_EQ(m.Second().at(3)->slot, 7);
  EXPECT_NE(m.First().at(1).get(), a.First().at(1).get()) << "clones";
  // Clearing slots in the merged pair must not reach the entries it was made from, which is why b
  // still has slot 6 below.
  m.ClearSlots();
  EXPECT_EQ(m.First().at(2)->slot, -1);
  EXPECT_EQ(b.First().at(2)->slot, 6);
}


// The room, result, start lists, names and sides the registry reads.
struct Sources : ITeamSources {
  // Handed out as a plain pointer: null while empty, and valid only until the test replaces it.
  std::shared_ptr<net::Lobby1014Request> room;
  std::shared_ptr<net::LobbyRecord111> result;
  bool started = false;
  std::vector<StartSlot> first, second;
  // Player id to side. It also decides who has a name, so an id left out has an empty name and
  // side 0.
  std::map<int64_t, int32_t> sides;
  const net::Lobby1014Request* GetCurrentRoom() const override { return room.get(); }
  const net::LobbyRecord111* GetLatestResult() const override { return result.get(); }
  // The lists are filled in even when the answer is false; the answer alone says whether there is
  // start data to use.
  bool GetStartLists(std::vector<StartSlot>& f, std::vector<StartSlot>& s) const override {
    f = first;
    s = second;
    return started;
  }
  std::string GetName(int64_t id) const override { return sides.count(id) ? "p" + std::to_string(id) : ""; }
  int32_t GetSide(int64_t id) const override { return sides.count(id) ? sides.at(id) : 0; }
  // With side 1 local, players 1 and 2 of the fixture belong in First() and player 3 in Second().
  int32_t GetLocalSide() const override { return 1; }
};

// Keeps the order and any repeated id, so tests can check which of two equal members wins.
std::shared_ptr<net::LobbyRecord105> RoomSide(std::vector<std::pair<int64_t, std::string>> members) {
  auto side = std::make_shared<net::LobbyRecord105>();
  std::vector<std::shared_ptr<net::LobbyRecord108>> list;
  for (auto& [id, name] : members) {
    auto m = std::make_shared<net::LobbyRecord108>();
    m->SetField0(id);
    m->SetField2(name);
    list.push_back(m);
  }
  side->SetField3(list);
  return side;
}

// Fields 1 to 4 count up from c1, so a start of 10 gives 10, 11, 12, 13 and each counter can be
// told from its neighbours. Bit 0 of ready is the ready flag.
std::shared_ptr<net::LobbyRecord104> Record(int64_t id, int64_t c1, int64_t ready = 0, int64_t extra = 0) {
  auto r = std::make_shared<net::LobbyRecord104>();
  r->SetField0(id);
  r->SetField1(c1);
  r->SetField2(c1 + 1);
  r->SetField3(c1 + 2);
  r->SetField4(c1 + 3);
  r->SetField7(ready);
  r->SetField8(extra);
  return r;
}

class TeamRegistrySourcesTest : public ::testing::Test {
 protected:
  TeamRegistrySourcesTest() {
    sources->sides = {{1, 1}, {2, 1}, {3, 2}};
    sources->room = std::make_shared<net::Lobby1014Request>();
    sources->room->SetField5(RoomSide({{1, "room one"}, {2, "room two"}, {1, "again"}}));
    sources->room->SetField6(RoomSide({{3, "room three"}}));
    TeamRegistry::SetSources(sources);
  }
  // The sources belong to the class, not to one registry, so they would otherwise stay in place
  // for the following tests.
  ~TeamRegistrySourcesTest() override { TeamRegistry::SetSources(nullptr); }
  // Built by its initializer before the constructor body runs, which already fills it. The
  // registry shares the object, so a test can change it after SetSources.
  std::shared_ptr<Sources> sources = std::make_shared<Sources>();
  TeamRegistry r;
};

TEST_F(TeamRegistrySourcesTest, TheRoomFillsBothSidesKeepingTheFirstOfTwoEqualIds) {
  // An entry the room does not know, there to show that a refresh replaces the sides instead of
  // adding to them.
  r.GetTeams().Second()[9] = Entry(9);
  r.RefreshFromRoom();
  ASSERT_EQ(r.GetTeams().First().size(), 2u);
  EXPECT_EQ(r.GetTeams().First().at(1)->name, "room one");
  EXPECT_EQ(r.GetTeams().First().at(1)->slot, -1);
  EXPECT_EQ(r.GetTeams().Second().size(), 1u) << "the old pair is replaced";

  auto oneSided = std::make_shared<net::Lobby1014Request>();
  oneSided->SetField5(RoomSide({{1, "room one"}}));
  sources->room = oneSided;
  r.RefreshFromRoom();
  EXPECT_TRUE(r.GetTeams().Second().empty()) << "a missing side counts as empty";
  // Without a room the refresh empties both sides and does not keep the last known members.
  sources->room.reset();
  r.RefreshFromRoom();
  EXPECT_TRUE(r.GetTeams().IsEmpty());
}

TEST_F(TeamRegistrySourcesTest, TheMatchStartFillsOnlyEmptySidesAndTheRecordsPushFillsThem) {
  net::Lobby1029Request start;
  start.SetField6(RoomSide({{5, "five"}, {5, "again"}}));
  start.SetField7(RoomSide({{6, "six"}}));
  r.FillFromMatchStart(start);
  ASSERT_EQ(r.GetTeams().First().size(), 1u);
  EXPECT_EQ(r.GetTeams().First().at(5)->name, "five");
  EXPECT_EQ(r.GetTeams().Second().at(6)->name, "six");

  // Same message with another first side; player 5 is still held, so 7 is not taken in.
  start.SetField6(RoomSide({{7, "seven"}}));
  r.FillFromMatchStart(start);
  EXPECT_EQ(r.GetTeams().First().count(7), 0u) << "sides already held stay as they are";

  // The push of player records: field 0 is the list both fills take.
  net::Lobby1031Request records;
  records.SetField0({Record(3, 20)});
  // The records name only player 3, but 5 goes as well: replacing starts from the room's members,
  // and 5 is not among them.
  r.ReplaceFromRecords(records);
  EXPECT_EQ(r.GetTeams().Second().at(3)->counters[0], 20);
  EXPECT_EQ(r.GetTeams().First().count(5), 0u);
  records.SetField0({Record(3, 40)});
  r.UpdateFromRecords(records);
  EXPECT_EQ(r.GetTeams().Second().at(3)->counters[0], 40);
  EXPECT_EQ(r.GetNumber(), 1);
}

TEST_F(TeamRegistrySourcesTest, RecordsReplaceOrUpdateTheSides) {
  // Empty: the room's members come first, then the records overwrite names and counters.
  r.ReplaceFromRecords({Record(1, 10, 3, 77), Record(3, 20, 1), nullptr});
  const auto& first = r.GetTeams().First();
  ASSERT_EQ(first.size(), 2u);
  // The record turned "room one" into the source's name; player 2 has no record and keeps the
  // room's.
  EXPECT_EQ(first.at(1)->name, "p1");
  EXPECT_EQ(first.at(2)->name, "room two");
  EXPECT_EQ(first.at(1)->counters[3], 13);
  EXPECT_EQ(first.at(1)->extra, 77);
  EXPECT_EQ(first.at(1)->slot, -1) << "no start data: the slot stays";
  EXPECT_TRUE(first.at(1)->flag) << "ready from the lowest bit of field 7";
  EXPECT_FALSE(r.GetTeams().Second().at(3)->flag) << "the other side has no ready flag";

  sources->started = true;
  sources->second = {{3, 5}};
  int changes = 0;
  r.SetChangedCallback([&] { ++changes; });
  // Player 4 has no side in the sources and lands on the second one, with no slot because the
  // start lists lack it. Two records make one change.
  r.UpdateFromRecords({Record(3, 30), Record(4, 40)});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(r.GetTeams().Second().at(3)->slot, 5);
  EXPECT_EQ(r.GetTeams().Second().at(3)->counters[0], 30);
  EXPECT_EQ(r.GetTeams().Second().at(4)->slot, -1);
  EXPECT_EQ(r.GetStartSlot(3), 5);
  EXPECT_EQ(r.GetStartSlot(8), -1);
}

TEST_F(TeamRegistrySourcesTest, AResultReplacesTheSidesAndResetKeepsItsDetailAndTheSlots) {
  auto detail = std::make_shared<net::LobbyRecord113>();
  sources->result = std::make_shared<net::LobbyRecord111>();
  net::LobbyRecord111& result = *sources->result;
  result.SetField0(2);
  result.SetField1(2);
  // Ids in order of preference: FindFirstListed looks for 3 first, on the first side and then on
  // the second.
  result.SetField2({3, 1});
  result.SetField3({Record(1, 5), Record(3, 6)});
  result.SetField4(detail);
  result.SetField5(4);
  // A leftover player that the result does not list, and who must be gone after loading.
  r.GetTeams().First()[2] = Entry(2);
  r.LoadResult(result);
  EXPECT_TRUE(r.IsLoaded());
  EXPECT_FALSE(r.IsAhead()) << "2 to 2";
  EXPECT_EQ(r.GetResultValue(), 4);
  EXPECT_FALSE(r.ResultHasField6());
  EXPECT_EQ(r.GetResultField8(), 0);
  EXPECT_EQ(r.GetTeams().First().count(2), 0u);
  EXPECT_EQ(r.GetTeams().First().at(1)->counters[0], 5);

  ASSERT_NE(r.FindFirstListed(), nullptr);
  EXPECT_EQ(r.FindFirstListed()->id, 3) << "the second side when the first lacks it";

  // Fields 0 and 1 are the two scores: 2 to 2 was not ahead, 3 to 1 is.
  result.SetField0(3);
  result.SetField1(1);
  result.SetField8(12);
  r.LoadResult(result);
  EXPECT_TRUE(r.IsAhead());
  EXPECT_EQ(r.GetResultField8(), 12);
  r.SetPlayerSlot(1, 4);
  // No callback is set here, so it is what the result loaded that lets the reset go through.
  r.Reset();
  EXPECT_TRUE(r.GetTeams().IsEmpty());
  EXPECT_EQ(r.GetOwnScore(), 0);
  EXPECT_EQ(r.GetResultDetail(), detail);
  EXPECT_EQ(r.GetExperienceRecord(), detail) << "the result pages read the kept detail as the experience";
  EXPECT_EQ(r.GetPlayerSlot(1), 4);
}

TEST_F(TeamRegistrySourcesTest, BattleListsAndTheStartTakeNamesAndSidesFromTheSources) {
  // The number after the id ends up in counters[0], so player 3 shows 5.
  BattleListEntry own{2, 4, {1, 2, 3}}, other{3, 5, {0, 0, 0}}, stranger{6, 1, {0, 0, 0}};
  r.UpdateFromBattleList({own, other, stranger});
  EXPECT_EQ(r.GetTeams().First().at(2)->name, "p2");
  EXPECT_EQ(r.GetTeams().Second().at(3)->counters[0], 5);
  EXPECT_EQ(r.GetTeams().Second().count(6), 1u) << "a side the sources do not know: not on the first side";
  r.FillOwnFromBattleStart(1, {{1, 7}}, {});
  EXPECT_EQ(r.GetTeams().First().at(1)->name, "p1");
  EXPECT_EQ(r.GetPlayerSlot(1), 7);
}

TEST_F(TeamRegistrySourcesTest, ReadyAndMarkFlags) {
  // The first argument says whether a missing entry may be created; with false the call leaves
  // nothing behind.
  r.SetPlayerReady(false, 5, 1);
  EXPECT_EQ(r.FindEntry(5), nullptr);
  r.SetPlayerMark(5, 1);
  EXPECT_EQ(r.FindEntry(5), nullptr) << "no entry: nothing";
  // Only the lowest bit counts: 3 sets the flag, and the 2 further down clears it.
  r.SetPlayerReady(true, 5, 3);
  ASSERT_NE(r.FindEntry(5), nullptr);
  EXPECT_TRUE(r.FindEntry(5)->flag);
  r.SetPlayerReady(true, 5, 2);
  EXPECT_FALSE(r.FindEntry(5)->flag);
  r.SetPlayerMark(5, 1);
  EXPECT_TRUE(r.FindEntry(5)->lastFlag);
}

}  // namespace
}  // namespace kestrel::util
