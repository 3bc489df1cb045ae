// The match teams and the player team index from plain match-start and room records.
#include "app/session/MatchTeams.h"

#include <gtest/gtest.h>

#include <vector>

#include "SessionFixture.h"
#include "session/PlayerData.h"
#include "support/LogCapture.h"

namespace kestrel::app {
namespace {

// The name and valueA defaults let the team tests leave out what only the index test fills in.
MatchStartMember Member(int32_t id, int32_t teamCode, int32_t side, const char* name = "", int32_t valueA = 0) {
  MatchStartMember m;
  m.playerId = id;
  m.teamCode = teamCode;
  m.side = side;
  m.name = name;
  m.valueA = valueA;
  return m;
}

// Keeps the order in which the team holds its members, so comparing the result checks the sorting
// as well as who is in the team.
std::vector<int32_t> Ids(const MatchTeam& team) {
  std::vector<int32_t> ids;
  for (const auto& m : team.Members()) ids.push_back(m->playerId);
  return ids;
}

// The base is written ::testing because inside kestrel a plain testing finds the project's own
// namespace. Both singletons outlive a test, so TearDown resets the local player and the index;
// the teams need no clearing, since each load starts over.
class MatchTeamsTest : public ::testing::Test {
 protected:
  void SetUp() override { session::PlayerData::GetInstance().SetPlayerId(30); }
  void TearDown() override {
    session::PlayerData::GetInstance().Reset();
    PlayerTeamIndex::GetInstance().Clear();
  }
  static MatchTeams& Teams() { return MatchTeams::GetInstance(); }
};

TEST_F(MatchTeamsTest, SidesFollowTheFirstMemberOfTheFirstTeamWithMembers) {
  // In the last row team A has a member, so its side 2 decides and team B gets side 1, although
  // member 11 itself says side 2.
  struct Case {
    std::vector<MatchStartMember> members;
    int sideA, sideB;
  } cases[] = {
      {{Member(30, 2, 2), Member(31, 2, 2)}, 1, 2},  // only team B members
      {{Member(30, 2, 1)}, 2, 1},
      {{Member(10, 1, 3), Member(30, 2, 1)}, 3, 1},  // side 3 gives the other team side 1
      {{Member(30, 1, 2), Member(11, 2, 2)}, 2, 1},
  };
  for (const Case& c : cases) {
    MatchStartMessage message;
    // Only code 1 makes team 1 the own team. In the third row the front member has code 1, so the
    // own team is 1 even though the local player 30 has code 2.
    message.ownTeam = c.members.front().teamCode == 1 ? 1 : 2;
    // Only the second list is filled: the team code places a member, not the list it arrived in.
    message.secondMembers = c.members;
    Teams().Load(message);
    EXPECT_EQ(Teams().TeamA()->GetSide(), c.sideA);
    EXPECT_EQ(Teams().TeamB()->GetSide(), c.sideB);
    EXPECT_EQ(Teams().TeamA()->GetNumber(), 1);
    EXPECT_EQ(Teams().TeamB()->GetNumber(), 2);
  }
}

TEST_F(MatchTeamsTest, TheOwnTeamIsSortedWithTheLocalPlayerFirst) {
  MatchStartMessage message;
  message.valueA = 4;
  message.valueB = 5;
  message.flag = true;
  message.ownTeam = 2;
  message.valueC = 6;
  // Code 3 lands in team B together with code 2. In arrival order team B is 40, 30, 20, 50;
  // sorting gives 20, 30, 40, 50, and moving the local player to the front gives 30, 20, 40, 50.
  message.firstMembers = {Member(40, 3, 2), Member(30, 2, 2), Member(12, 1, 1)};
  message.secondMembers = {Member(20, 2, 2), Member(11, 1, 1), Member(50, 2, 2)};
  // The flag and the values belong to the optional sub-record, which hasSub announces. They end up
  // in the member's flagB and values.
  message.secondMembers[0].hasSub = true;
  message.secondMembers[0].subFlag = true;
  message.secondMembers[0].values = {7, 8};
  Teams().Load(message);
  EXPECT_EQ(Ids(*Teams().TeamA()), (std::vector<int32_t>{12, 11})) << "not the own team: as they came";
  EXPECT_EQ(Ids(*Teams().TeamB()), (std::vector<int32_t>{30, 20, 40, 50}));
  EXPECT_EQ(Teams().valueA + Teams().valueB + Teams().valueC, 15);
  EXPECT_TRUE(Teams().flag);
  const MatchMember& twenty = *Teams().TeamB()->Members()[1];
  EXPECT_TRUE(twenty.flagB);
  EXPECT_EQ(twenty.values, (std::vector<int32_t>{7, 8}));
  EXPECT_FALSE(Teams().TeamB()->Members()[0]->flagB) << "no sub-record";

  // A second load starts over; the local player missing leaves the team sorted, with one error.
  session::PlayerData::GetInstance().SetPlayerId(99);
  // Now team A is the own team, so its 12, 11 becomes 11, 12. Team B still counts 4 and not 8,
  // which shows that the first load was dropped.
  message.ownTeam = 1;
  kestrel::testing::LogCapture log;
  Teams().Load(message);
  EXPECT_EQ(Ids(*Teams().TeamA()), (std::vector<int32_t>{11, 12}));
  EXPECT_EQ(Teams().TeamB()->Count(), 4);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("99"));
}

TEST_F(MatchTeamsTest, TheTeamIndexAnswersByIdAndTheLastAppearanceWins) {
  PlayerTeamIndex& index = PlayerTeamIndex::GetInstance();
  // An unknown id gives an empty name and code 0, while a missing own entry is null, so callers
  // have to check GetOwn before using it.
  EXPECT_EQ(index.GetName(5), "");
  EXPECT_EQ(index.GetTeamCode(5), 0);
  EXPECT_EQ(index.GetOwn(), nullptr);

  RoomTeamsMessage room;
  room.mode = 1;
  // Player 5 stands in both teams; the second team is read later, so its name and code stay.
  room.first = {1, {{30, "own"}, {5, "five"}}};
  room.second = {2, {{6, "six"}, {5, "five again"}}};
  index.LoadFromRoom(room);
  EXPECT_EQ(index.GetName(5), "five again");
  EXPECT_EQ(index.GetTeamCode(5), 2);
  ASSERT_NE(index.GetOwn(), nullptr);
  EXPECT_EQ(index.GetOwn()->name, "own");

  RoomTeamsMessage next;
  // Mode 2 adds player 7 to 30, 5 and 6, which makes 4. The same message in mode 1 clears first
  // and leaves only 7.
  next.mode = 2;
  next.first = {1, {{7, "seven"}}};
  index.LoadFromRoom(next);
  EXPECT_EQ(index.Count(), 4) << "another mode merges";
  next.mode = 1;
  index.LoadFromRoom(next);
  EXPECT_EQ(index.Count(), 1) << "mode 1 forgets the previous room";
  EXPECT_EQ(index.GetName(6), "");

  MatchStartMessage battle;
  // Player 7 is already indexed with code 1 from the room. The battle record overwrites that entry
  // with code 2 instead of adding a second one.
  battle.firstMembers = {Member(7, 2, 1, "seven in battle", 70)};
  battle.secondMembers = {Member(8, 1, 2, "eight", 80)};
  index.LoadFromBattle(battle);
  EXPECT_EQ(index.GetTeamCode(7), 2);
  EXPECT_EQ(index.GetName(7), "seven in battle");
  EXPECT_EQ(index.Count(), 2);
}

class LocalDataScriptTest : public testing::SessionTest {};

TEST_F(LocalDataScriptTest, ScriptsLoadTheTeamsAndReadTheIndexAndTheLayoutStore) {
  session::PlayerData::GetInstance().SetPlayerId(30);
  // Player 31 is added before 30, so reading 30 at index 0 shows the local player moved to the
  // front. Team A takes side 2 and the empty team B gets 1, hence 2 * 10 + 1 = 21. The duration
  // 3661 is 3600 + 60 + 1, so its second part is 1.
  script::LuaHost::GetInstance().DoString(R"(
    local m = MatchStartMessage()
    m.OwnTeam = 1
    for _, id in ipairs({31, 30}) do
      local e = MatchStartMember()
      e.PlayerId = id
      e.TeamCode = 1
      e.Side = 2
      e.Name = "p" .. id
      m:AddMember(1, e)
    end
    MatchTeams.Load(m)
    PlayerTeamIndex.LoadFromBattle(m)
    local a = MatchTeams.GetTeamA()
    Seen.first = a:GetMember(0).PlayerId
    Seen.side = a.Side * 10 + MatchTeams.GetTeamB().Side
    Seen.name = PlayerTeamIndex.GetName(31)
    Seen.own = PlayerTeamIndex.GetOwn().Name
    Seen.custom = HudLayoutStore.HasCustomLayout()
    Seen.split = NotificationScheduler.SplitDuration(3661)[2]
  )", "test");
  EXPECT_EQ(ScriptInt("Seen.first"), 30);
  EXPECT_EQ(ScriptInt("Seen.side"), 21);
  EXPECT_EQ(ScriptText("Seen.name"), "p31");
  EXPECT_EQ(ScriptText("Seen.own"), "p30");
  EXPECT_EQ(ScriptInt("Seen.custom and 1 or 0"), 0);
  EXPECT_EQ(ScriptInt("Seen.split"), 1);
  // This fixture does not share the TearDown of MatchTeamsTest, so the index is cleared here to
  // keep its entries out of later tests.
  PlayerTeamIndex::GetInstance().Clear();
}

}  // namespace
}  // namespace kestrel::app
