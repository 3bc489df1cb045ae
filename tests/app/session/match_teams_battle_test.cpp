// The team tables filled by the battle start as the real router hands it on,
// received from a loopback battle peer on channel 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session/MatchTeams.h"
#include "app/session/MatchTeamsFromBattle.h"
#include "battle/BattleClient.h"
#include "battle/DelayedCall.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/BattleStartHandlers.h"
#include "config/ConfigTables.h"
#include "config/tables/map_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "engine/EngineFixture.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "peers/BattlePeer.h"
#include "session/PlayerData.h"
#include "settings/ThresholdList.h"
#include "support/BattleModeRow.h"
#include "support/LogCapture.h"
#include "support/PumpUntil.h"
#include "world/GameMain.h"

namespace kestrel::app {
namespace {

constexpr uint32_t kLocal = 501;

// The seat is also used to derive field 2 as seat times ten, so seat 4 gives the 40 that the first
// test looks for. Fields 1 and 2 have to be created before a value can be set; field 3 is there
// from the start.
net::BattleData11 Entry(uint32_t player, uint8_t seat, const char* name) {
  net::BattleData11 e;
  e.Field1 = net::NetU32();
  e.Field1->SetValue(player);
  e.Field2 = net::NetS32();
  e.Field2->SetValue(static_cast<int32_t>(seat) * 10);
  e.Field3.SetValue(seat);
  e.Field6 = name;
  return e;
}

// The local player second in the second list: its team is 2, led by it.
std::shared_ptr<net::BattleMessage1006> Start() {
  auto m = std::make_shared<net::BattleMessage1006>();
  // This is the map id: the floors test gives its config row the same 4.
  m->Data.Field2.SetValue(4);
  m->Data.Field3.SetValue(3);  // the test's mode row
  // Comes out again as the teams' valueC.
  m->Data.Field4.SetValue(77);
  m->Data.Field6.Add(Entry(600, 1, "Ann"));
  m->Data.Field6.Add(Entry(610, 2, "Bo"));
  m->Data.Field7.Add(Entry(700, 3, "Cy"));
  m->Data.Field7.Add(Entry(kLocal, 4, "Me"));
  return m;
}

// Keeps the members' order, so comparing the result checks the sorting as well as who is in the
// team.
std::vector<int32_t> Ids(const MatchTeam& team) {
  std::vector<int32_t> ids;
  for (const auto& m : team.Members()) ids.push_back(m->playerId);
  return ids;
}

// Member order matters: channels_ is built on timers_, and client_ keeps pointers to channels_ and
// info_, so those must be constructed first and destroyed last.
class MatchTeamsBattleTest : public engine::testing::EngineTest {
 protected:
  net::ManualTimerService timers_;
  net::MessageChannelSet channels_{timers_};
  BattleSessionInfo info_;
  battle::BattleClient client_{&channels_, &info_};
  peers::BattlePeer peer_;

  MatchTeamsBattleTest() {
    kestrel::testing::PrepareBattleMode();
    net::ConnectionHolder::GetInstance().SetStage(1);
    battle::DelayedCall::Clear();
    // The local id is set in both the player data and the session info, and both must name the
    // same player.
    session::PlayerData::GetInstance().SetPlayerId(kLocal);
    info_.SetPlayerId(kLocal);
    battle::routing::BattleRouter::Install(client_);
    // The sink links the router to the team tables; without it the battle start would arrive but
    // leave both teams empty.
    battle::routing::BattleStartHandlers::SetTeamTablesSink(&LoadTeamTablesFromBattle);
    // Stands in for a login, which these tests do not perform.
    channels_.SetLoginAcceptedSource([] { return true; });
  }
  ~MatchTeamsBattleTest() override {
    // The sink is taken out and the channels are closed before the shared holders are emptied, so
    // no late message can fill them again for the next test.
    battle::routing::BattleStartHandlers::SetTeamTablesSink(nullptr);
    channels_.CloseAll();
    peer_.Stop();
    battle::DelayedCall::Clear();
    world::GameMain::GetInstance().SetStartData(nullptr);
    battle::CurrentObjectHolder::GetInstance().Reset();
    net::ConnectionHolder::GetInstance().SetStage(0);
    config::ConfigTables::Clear();
    session::PlayerData::GetInstance().Reset();
    PlayerTeamIndex::GetInstance().Clear();
    MatchTeams::GetInstance().TeamA()->Clear();
    MatchTeams::GetInstance().TeamB()->Clear();
  }
};

TEST_F(MatchTeamsBattleTest, TheBattleStartFillsBothTeamTablesWithTheLocalPlayerLeadingItsTeam) {
  kestrel::testing::LogCapture log;
  // The battle start is the peer's greeting, set before the peer starts, so connecting is all a
  // test has to do to receive it.
  peer_.SetGreeting({Start()});
  peer_.Start(peers::BattlePeer::Mode::Plain);
  channels_.Connect(2, "127.0.0.1", peer_.Port(), &client_);
  MatchTeams& teams = MatchTeams::GetInstance();
  // Waiting for the second team is enough, as both lists arrive in the same message.
  ASSERT_TRUE(kestrel::testing::PumpUntil([&] { channels_.UpdateAll(); }, [&] { return teams.TeamB()->Count() > 0; }));

  EXPECT_EQ(Ids(*teams.TeamA()), (std::vector<int32_t>{600, 610}));
  // The message lists 700 before the local player, so the order here is not that of arrival.
  EXPECT_EQ(Ids(*teams.TeamB()), (std::vector<int32_t>{static_cast<int32_t>(kLocal), 700})) << "own first";
  EXPECT_EQ(teams.TeamA()->GetSide(), 1);
  EXPECT_EQ(teams.TeamB()->GetSide(), 2);
  EXPECT_EQ(teams.ownTeam, 2);
  EXPECT_EQ(teams.valueC, 77);
  EXPECT_EQ(teams.TeamB()->Members().front()->name, "Me");
  EXPECT_EQ(teams.TeamB()->Members().front()->valueA, 40);

  PlayerTeamIndex& index = PlayerTeamIndex::GetInstance();
  // Two players from each list.
  EXPECT_EQ(index.Count(), 4);
  EXPECT_EQ(index.GetTeamCode(610), 1);
  EXPECT_EQ(index.GetTeamCode(700), 2);
  EXPECT_EQ(index.GetName(600), "Ann");
  ASSERT_NE(index.GetOwn(), nullptr);
  EXPECT_EQ(index.GetOwn()->extra, 40);
  EXPECT_TRUE(log.Contains("match teams: team 1 of 2 (side 1), team 2 of 2 (side 2), own team 2 led by player 501"));
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
}

TEST_F(MatchTeamsBattleTest, TheBattleStartLoadsItsMapsFloorsForTheSoundsFloorRelation) {
  // The map table has to be in place before connecting, because the floors are loaded while the
  // battle start is handled.
  auto maps = std::make_shared<config::ConfigTable54>();
  config::ConfigRow54 depot;
  depot.SetId(4);
  // The heights are deliberately out of order here: 3.5, 0, 7 must come out as 0, 3.5, 7.
  depot.SetFloorHeights(R"({"ground": 3.5, "basement": 0, "roof": 7})");
  depot.SetFloorTolerance(1.5f);
  maps->SetRows({depot});
  config::ConfigTables::SetConfigTable54(maps);
  // Clears thresholds left by an earlier test, so the ones checked below come from this battle
  // start.
  settings::ThresholdList::Reset();
  peer_.SetGreeting({Start()});
  peer_.Start(peers::BattlePeer::Mode::Plain);
  channels_.Connect(2, "127.0.0.1", peer_.Port(), &client_);
  ASSERT_TRUE(kestrel::testing::PumpUntil([&] { channels_.UpdateAll(); },
                                          [&] { return MatchTeams::GetInstance().TeamB()->Count() > 0; }));
  ASSERT_NE(settings::ThresholdList::GetThresholds(), nullptr) << "map 4's floors";
  EXPECT_EQ(*settings::ThresholdList::GetThresholds(), (std::vector<float>{0, 3.5f, 7}));
  EXPECT_FLOAT_EQ(settings::ThresholdList::GetScalar(), 1.5f);
  // 4.0 has passed 0 and 3.5 but not 7, which gives band 2.
  EXPECT_EQ(settings::ThresholdList::BandOf(4.0f), 2) << "above the ground floor's 3.5";
  settings::ThresholdList::Reset();
}

TEST_F(MatchTeamsBattleTest, APlayerWhoJoinsLaterIsInTheMatchsTeamsTooInIdOrderBehindTheOwnLeader) {
  kestrel::testing::LogCapture log;
  peer_.SetGreeting({Start()});
  peer_.Start(peers::BattlePeer::Mode::Plain);
  channels_.Connect(2, "127.0.0.1", peer_.Port(), &client_);
  MatchTeams& teams = MatchTeams::GetInstance();
  ASSERT_TRUE(kestrel::testing::PumpUntil([&] { channels_.UpdateAll(); }, [&] { return teams.TeamB()->Count() > 0; }));

  // A joiner names its team in field 5, whereas in the battle start the team follows from the list
  // an entry is in.
  auto joiner = [](uint32_t player, uint8_t team) {
    net::BattleData11 e = Entry(player, 5, "Late");
    e.Field5 = static_cast<uint8_t>(team);
    return e;
  };
  FileJoinedPlayer(joiner(650, 2));  // a lower id than the own leader's mate
  // 605 goes between 600 and 610, so a joiner is sorted in and not appended.
  FileJoinedPlayer(joiner(605, 1));
  EXPECT_EQ(Ids(*teams.TeamB()), (std::vector<int32_t>{static_cast<int32_t>(kLocal), 650, 700}));
  EXPECT_EQ(Ids(*teams.TeamA()), (std::vector<int32_t>{600, 605, 610}));
  // Filed again under the other team: it moves, never in both.
  FileJoinedPlayer(joiner(650, 1));
  EXPECT_EQ(Ids(*teams.TeamB()), (std::vector<int32_t>{static_cast<int32_t>(kLocal), 700}));
  // 650 is now the highest id of this team and so comes last.
  EXPECT_EQ(Ids(*teams.TeamA()), (std::vector<int32_t>{600, 605, 610, 650}));
  EXPECT_EQ(PlayerTeamIndex::GetInstance().GetTeamCode(650), 1);
  // The index counts 650 once although it was filed twice: four starters and two joiners make 6,
  // split 4 and 2 after the move.
  EXPECT_TRUE(log.Contains("the team index knows 6 players, the match's teams 4 and 2")) << log.Dump();

  net::BattleData11 nobody = joiner(0, 2);
  // The field is removed altogether, which is different from a player id of 0.
  nobody.Field1.reset();
  FileJoinedPlayer(nobody);
  // An entry without an id changes neither team and logs the single error expected below.
  EXPECT_EQ(teams.TeamA()->Count() + teams.TeamB()->Count(), 6);
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::app
