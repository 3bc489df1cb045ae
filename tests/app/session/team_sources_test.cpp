#include "app/session/TeamSources.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/session/MatchTeamsFromBattle.h"
#include "net/lobby/lobby.gen.h"
#include "support/LogCapture.h"
#include "session/ValueHolders.h"
#include "world/GameMain.h"

namespace kestrel::app {
namespace {

net::BattleData11 Player(uint32_t id, uint8_t slot, std::string name) {
  net::BattleData11 entry;
  entry.Field1 = net::NetU32(id);
  entry.Field3 = net::NetU8(slot);
  entry.Field6 = net::NetString(std::move(name));
  return entry;
}

TEST(TeamSources, TheRegistryReadsNamesSidesAndSlotsFromTheBattleStart) {
  auto sources = std::make_shared<TeamSources>();
  std::vector<util::StartSlot> first, second;
  world::GameMain& game = world::GameMain::GetInstance();
  game.SetStartData(nullptr);
  EXPECT_FALSE(sources->GetStartLists(first, second));
  EXPECT_EQ(sources->GetName(5), "");
  EXPECT_EQ(sources->GetSide(5), 0);

  auto data = std::make_shared<world::BattleStartData>();
  data->info.Field6.Add(Player(5, 2, "five"));
  data->info.Field7.Add(Player(8, 1, "eight"));
  game.SetStartData(data);
  ASSERT_TRUE(sources->GetStartLists(first, second));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].slot, 2);
  EXPECT_EQ(sources->GetName(8), "eight");
  EXPECT_EQ(sources->GetSide(5), 1);
  EXPECT_EQ(sources->GetSide(8), 2);

  // Through the registry: the start slot of each list, the name from the start.
  util::TeamRegistry::SetSources(sources);
  util::TeamRegistry registry;
  EXPECT_EQ(registry.GetStartSlot(8), 1);
  auto record = std::make_shared<net::LobbyRecord104>();
  record->SetField0(8);
  registry.UpdateFromRecords({record});
  std::shared_ptr<util::TeamEntry> entry = registry.FindEntry(8);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->name, "eight");
  EXPECT_EQ(entry->slot, 1);

  // The held result push gives the latest result: its first listed id is found.
  auto held = std::make_shared<net::Lobby1032Request>();
  auto result = std::make_shared<net::LobbyRecord111>();
  result->SetField2({8});
  held->SetField0(result);
  session::HeldLobbyMessage::GetInstance().SetMessage(held);
  ASSERT_NE(registry.FindFirstListed(), nullptr);
  EXPECT_EQ(registry.FindFirstListed()->id, 8);
  session::HeldLobbyMessage::GetInstance().ClearMessage();
  EXPECT_EQ(registry.FindFirstListed(), nullptr);
  util::TeamRegistry::SetSources(nullptr);
  game.SetStartData(nullptr);
}

// A player who joined the running battle is not in the start's lists; the
// result's rows still name it and put it on its own side, until the next start.
TEST(TeamSources, APlayerWhoJoinedAfterTheStartIsNamedAndSidedOnTheResultsRows) {
  auto sources = std::make_shared<TeamSources>();
  world::GameMain& game = world::GameMain::GetInstance();
  auto data = std::make_shared<world::BattleStartData>();
  data->info.Field6.Add(Player(5, 2, "five"));
  data->info.Field7.Add(Player(8, 1, "eight"));
  game.SetStartData(data);
  LoadTeamTablesFromBattle(data->info, 1);
  const auto joiner = [](uint32_t id, uint8_t side, std::string name) {
    net::BattleData11 e = Player(id, 9, std::move(name));
    e.Field5 = side;
    return e;
  };
  FileJoinedPlayer(joiner(6, 1, "six"));
  FileJoinedPlayer(joiner(9, 2, "nine"));
  EXPECT_EQ(sources->GetName(6), "six");
  EXPECT_EQ(sources->GetSide(6), 1);
  EXPECT_EQ(sources->GetSide(9), 2);

  util::TeamRegistry::SetSources(sources);
  util::TeamRegistry registry;
  EXPECT_EQ(registry.GetStartSlot(6), -1);  // the start never numbered it
  net::LobbyRecord111 result;
  std::vector<std::shared_ptr<net::LobbyRecord104>> records;
  for (int64_t id : {5, 6, 8, 9}) {
    records.push_back(std::make_shared<net::LobbyRecord104>());
    records.back()->SetField0(id);
  }
  result.SetField3(records);
  registry.LoadResult(result);
  ASSERT_NE(registry.FindEntry(6), nullptr);
  EXPECT_EQ(registry.FindEntry(6)->name, "six");
  EXPECT_EQ(registry.FindEntry(9)->name, "nine");
  // The in-battle scoreboard's rows come from the battle's entry list, named the same way.
  util::TeamRegistry board;
  board.UpdateFromBattleList({{9, 4, {1, 0, 0}}});
  ASSERT_NE(board.FindEntry(9), nullptr);
  EXPECT_EQ(board.FindEntry(9)->name, "nine");

  // The next battle's start: the last one's joiners are strangers again.
  LoadTeamTablesFromBattle(data->info, 1);
  EXPECT_EQ(sources->GetName(6), "");
  EXPECT_EQ(sources->GetSide(9), 0);
  EXPECT_EQ(sources->GetName(5), "five");

  // A flood of joiners is bounded: past the kept number a join is refused with an error.
  kestrel::testing::LogCapture log;
  for (uint32_t id = 100; id < 100 + TeamSources::kMaxJoined + 1; ++id) TeamSources::FileJoined(joiner(id, 2, "x"));
  EXPECT_EQ(sources->GetName(100 + TeamSources::kMaxJoined - 1), "x");
  EXPECT_EQ(sources->GetName(100 + TeamSources::kMaxJoined), "");
  EXPECT_TRUE(log.Contains("joined past the 64 players kept")) << log.Dump();
  TeamSources::ClearJoined();
  util::TeamRegistry::SetSources(nullptr);
  game.SetStartData(nullptr);
}

}  // namespace
}  // namespace kestrel::app
