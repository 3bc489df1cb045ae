// What the match server sends about another player's rifle and the map's
// markers, routed into the real character and marker table: the rifle's counts
// after a reload (414), the round's grenade pack (680) and a marked spot (494);
// a new round's list of states (1113); the server's flag on a player (347); a notice for a player the battle lacks changes nothing and
// logs no error.

#include <gtest/gtest.h>

#include <memory>

#include "battle/BattleClient.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/RoutingFixture.h"
#include "character/CharacterFixture.h"
#include "character/core/Equipment.h"
#include "character/core/WeaponItem.h"
#include "core/BattleSessionInfo.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "peers/PeerPlayers.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"
#include "world/game/PositionMarkers.h"

namespace kestrel::battle::testing {
namespace {

class ServerWorldNotices : public character::testing::CharacterWorld {
 protected:
  static constexpr uint8_t kLocal = 4;
  static constexpr uint8_t kOther = 7;
  static constexpr uint16_t kRifleSlot = 1;

  ServerWorldNotices() {
    spawn_ = Spawn(kOther);
    other_ = character::Character::Create(*spawn_, false);
    agent_.character = other_.get();
    Context().GetPlayers()[kOther] = &agent_;
    Session().SetLocalPlayerId(kLocal);
    routing::BattleRouter::Install(client_);
    client_.SetSession(&Session());
    Live(10);
    world::GameMain::GetInstance().SetMarkerRegistry(
        std::make_unique<world::PositionMarkerRegistry>(settings::BattleSettings::GetInstance().MarkerSettings));
  }
  ~ServerWorldNotices() override {
    world::GameMain::GetInstance().SetMarkerRegistry(nullptr);
    client_.SetSession(nullptr);
    Context().GetPlayers().erase(kOther);
    if (other_) other_->Destroy();
  }
  template <class M>
  void Send(const M& message) {
    client_.Dispatch(std::make_unique<M>(message));
  }
  static net::BattleMessage414 Ammo(uint8_t player, uint16_t loaded, uint16_t spare) {
    net::BattleMessage414 m;
    m.Data.Field1 = player;
    m.Data.Field2.value = kRifleSlot;
    m.Data.Field4.value = loaded;
    m.Data.Field5.value = spare;
    return m;
  }

  std::unique_ptr<CharacterSpawnInfo> spawn_;
  std::unique_ptr<character::Character> other_;
  CharacterOnlyAgent agent_;
  BattleSessionInfo info_;
  BattleClient client_{nullptr, &info_};
};

TEST_F(ServerWorldNotices, TheRiflesCountsAfterAReloadReachThatPlayersRifle) {
  auto* rifle = dynamic_cast<character::WeaponItem*>(other_->GetItem(kRifleSlot));
  ASSERT_NE(rifle, nullptr) << "the sample loadout holds the rifle first";
  kestrel::testing::LogCapture log;
  // Counts unlike the loadout's starting ones, so a dropped notice shows.
  Send(Ammo(kOther, 30, 48));
  EXPECT_EQ(rifle->GetStateBlock().First, 30);
  EXPECT_EQ(rifle->GetStateBlock().Second, 48);
  Send(Ammo(kOther + 1, 5, 5));  // nobody of that number: nothing changes
  EXPECT_EQ(rifle->GetStateBlock().Second, 48);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

// The match's list of states at a new round fills each named player's rifle; the owner of a record's
// id names its player, and the records for players the battle lacks change nothing.
TEST_F(ServerWorldNotices, ARoundsListOfStatesFillsEachNamedPlayersRifle) {
  auto* rifle = dynamic_cast<character::WeaponItem*>(other_->GetItem(kRifleSlot));
  ASSERT_NE(rifle, nullptr);
  Send(Ammo(kOther, 4, 10));
  kestrel::testing::LogCapture log;
  // Seats 1 to 7 but the client's: the match's last player sits where the battle's other one does.
  const peers::PeerPlayers players(3, 3, kLocal, 1001);
  ASSERT_EQ(players.All().back().seat, kOther);
  Send(*players.RoundRefill());
  EXPECT_EQ(rifle->GetStateBlock().First, peers::PeerPlayers::kRifleMagazine);
  EXPECT_EQ(rifle->GetStateBlock().Second, peers::PeerPlayers::kRifleReserve);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(ServerWorldNotices, TheGrenadePacksUsesReachThatPlayersGrenade) {
  character::Equipment* grenade = other_->GetItem(2);
  ASSERT_NE(grenade, nullptr) << "the sample loadout holds the grenade second";
  kestrel::testing::LogCapture log;
  net::BattleMessage680 pack;
  pack.Data.Field1 = kOther;
  pack.Data.Field2 = 31;  // the sample grenade pack, of the grenade's row
  pack.Data.Field3 = 3;
  Send(pack);
  EXPECT_EQ(grenade->GetUseCount(), 3);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  pack.Data.Field2 = 999;  // no such pack row: an error, and the count stays
  Send(pack);
  EXPECT_EQ(grenade->GetUseCount(), 3);
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(ServerWorldNotices, AMarkedSpotIsKeptUnderItsOwnerAndMovesWithTheNextMark) {
  world::PositionMarkerRegistry* markers = world::GameMain::GetInstance().GetMarkerRegistry();
  ASSERT_NE(markers, nullptr);
  kestrel::testing::LogCapture log;
  net::BattleMessage494 mark;
  mark.Data.Field1 = kOther;
  mark.Data.Field2.X.value = 3, mark.Data.Field2.Y.value = 0, mark.Data.Field2.Z.value = -2;
  Send(mark);
  const world::PositionMarker* kept = markers->TryGet(kOther);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->position, engine::Vector3(3, 0, -2));
  mark.Data.Field2.X.value = 5;
  Send(mark);
  EXPECT_EQ(markers->Count(), 1) << "one marker per owner";
  EXPECT_EQ(markers->TryGet(kOther)->position, engine::Vector3(5, 0, -2));
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(ServerWorldNotices, TheServersFlagOnAPlayerIsKeptByItsCharacter) {
  kestrel::testing::LogCapture log;
  net::BattleMessage347 flag;
  flag.Data.Field1.value = kOther;
  flag.Data.Field2.value = true;
  Send(flag);
  EXPECT_TRUE(other_->GetServerFlag());
  flag.Data.Field2.value = false;
  Send(flag);
  EXPECT_FALSE(other_->GetServerFlag());
  flag.Data.Field1.value = 9;  // no such player
  flag.Data.Field2.value = true;
  Send(flag);
  EXPECT_FALSE(other_->GetServerFlag());
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::battle::testing
