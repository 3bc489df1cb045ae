/*
 * Checks the device that one of the client's opponents puts out, from its spawn message to its
 * removal, with seat 1 as the client. The id packed into the spawn ties the steps together: the
 * owner's seat is unpacked from it to check team and position, and the removal has to carry the
 * same id.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "peers/PeerAreaDevice.h"

namespace kestrel::peers {
namespace {

TEST(PeerAreaDevice, AnOpponentsDeviceStandsBehindItUntilTheRoundEnds) {
  PeerPlayers players(3, 3, 1, 1001);
  PeerAreaDevice device;
  EXPECT_TRUE(device.EndNow().empty()) << "nothing is out yet";

  const auto made = device.Place(players, 4);
  ASSERT_EQ(made.size(), 1u);
  const auto& spawn = static_cast<const net::BattleMessage462&>(*made[0]);
  const uint64_t id = spawn.Data.Field1.value;
  EXPECT_EQ(PackedIdUtil::GetKind(id), PeerAreaDevice::kObjectKind);
  EXPECT_EQ(spawn.Data.Field2.value, PeerAreaDevice::kRow);
  // Find looks players up by seat, which is the low byte of the id's owner field.
  const PeerPlayers::Player* owner = players.Find(static_cast<uint8_t>(PackedIdUtil::GetOwner(id) & 0xFF));
  const PeerPlayers::Player* client = players.Find(1);
  ASSERT_NE(owner, nullptr);
  EXPECT_NE(owner->side, client->side) << "an opponent's device";
  EXPECT_EQ(spawn.Data.Field3.value, owner->side) << "of its owner's team";
  const auto& at = spawn.Data.Field4.Field2;
  const float fromClient = std::hypot(at.X.value - client->position.x, at.Z.value - client->position.z);
  const float fromOwner = std::hypot(at.X.value - owner->position.x, at.Z.value - owner->position.z);
  const float ownerFromClient = std::hypot(owner->position.x - client->position.x, owner->position.z - client->position.z);
  EXPECT_NEAR(fromOwner, PeerAreaDevice::kBehind, 1e-3f);
  // The two distances add up only if the device lies on the line from client through owner, on the
  // far side. With the owner 10 m off and a gap of 2 m, behind gives 12, between them 8, and
  // beside the owner about 10.2.
  EXPECT_NEAR(fromClient, ownerFromClient + PeerAreaDevice::kBehind, 1e-2f) << "behind the owner, not between them";

  EXPECT_TRUE(device.Place(players, 4).empty()) << "one device out at a time";
  const auto removed = device.EndNow();
  ASSERT_EQ(removed.size(), 1u);
  const auto& removal = static_cast<const net::BattleMessage368&>(*removed[0]);
  EXPECT_EQ(removal.Data.Field1.value, id);
  EXPECT_EQ(removal.Data.Field2.value, PeerAreaDevice::kTakenOut);
  EXPECT_TRUE(device.EndNow().empty()) << "taken out once";
  EXPECT_EQ(device.GetCounts().made, 1);
  EXPECT_EQ(device.GetCounts().removed, 1);
}

TEST(PeerAreaDevice, NoLivingOpponentPlacesNothing) {
  PeerPlayers players(3, 1, 1, 1001);
  // The opponents stay in the roster but are marked fallen, so this covers dead candidates, not an
  // empty side.
  for (const PeerPlayers::Player& p : players.All()) {
    if (p.simulated && p.side != players.Find(1)->side) players.Find(p.seat)->alive = false;
  }
  PeerAreaDevice device;
  EXPECT_TRUE(device.Place(players, 1).empty());
  EXPECT_EQ(device.GetCounts().made, 0);
}

}  // namespace
}  // namespace kestrel::peers
