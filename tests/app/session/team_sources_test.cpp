#include "app/session/TeamSources.h"

#include <gtest/gtest.h>

#include <memory>

#include "net/lobby/lobby.gen.h"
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

}  // namespace
}  // namespace kestrel::app
