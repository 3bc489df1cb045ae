/*
 * Checks the life of the placeable devices on a clock the test sets: one announcement hands out
 * their ids, and a later Step gives the same ids back. The ids are kept from the notices so that
 * the returns can be matched with them.
 */
#include <gtest/gtest.h>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "peers/ClientPlaceableDevices.h"

namespace kestrel::peers {
namespace {

// The devices are announced once, as the client's own placeable item's, each under its own id; nothing goes
// back before their time, and then each goes back once, as given back to the item.
TEST(ClientPlaceableDevices, AnnouncedOnceAndGivenBackOnceWhenTheirTimeIsUp) {
  ClientPlaceableDevices devices;
  const PeerPlayers::Messages notices = devices.Announce(1, 10.0);
  ASSERT_EQ(notices.size(), std::size(ClientPlaceableDevices::kAt));
  std::vector<uint64_t> ids;
  for (const auto& m : notices) {
    ASSERT_EQ(m->Id(), net::BattleMessage363::MessageId);
    // The cast is unchecked, so the message id has to be asserted first; the same goes for the
    // returns below.
    const auto& notice = static_cast<const net::BattleMessage363&>(*m);
    const uint64_t id = notice.Data.ObjectId.value;
    EXPECT_EQ(PackedIdUtil::GetKind(id), ClientPlaceableDevices::kObjectKind);
    EXPECT_EQ(PackedIdUtil::GetOwner(id), 1u);
    EXPECT_EQ(PackedIdUtil::GetSlot(id), ClientPlaceableDevices::kItemSlot);
    EXPECT_TRUE(notice.Data.Field5.value);
    ids.push_back(id);
  }
  // The notices can differ in their ids alone where the other checks are equal, and both entries
  // must exist for this line, so kAt needs at least two places.
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_TRUE(devices.Announce(1, 11.0).empty()) << "once a match";

  EXPECT_TRUE(devices.Step(10.0 + ClientPlaceableDevices::kOutFor - 0.1).empty());
  // The time counts from the first announcement at 10.0; the ignored one at 11.0 does not push it
  // back.
  const PeerPlayers::Messages back = devices.Step(10.0 + ClientPlaceableDevices::kOutFor);
  // This must stop the test on a mismatch, since the loop indexes ids by the position in back.
  ASSERT_EQ(back.size(), ids.size());
  for (size_t i = 0; i < back.size(); ++i) {
    ASSERT_EQ(back[i]->Id(), net::BattleMessage368::MessageId);
    const auto& removed = static_cast<const net::BattleMessage368&>(*back[i]);
    EXPECT_EQ(removed.Data.Field1.value, ids[i]);
    EXPECT_EQ(static_cast<int32_t>(removed.Data.Field2), ClientPlaceableDevices::kGivenBack);
  }
  EXPECT_TRUE(devices.Step(100.0).empty());
  EXPECT_EQ(devices.GetCounts().announced, 2);
  EXPECT_EQ(devices.GetCounts().givenBack, 2);
}

TEST(ClientPlaceableDevices, NothingGoesBackBeforeAnAnnouncement) {
  ClientPlaceableDevices devices;
  EXPECT_TRUE(devices.Step(1000.0).empty());
}

}  // namespace
}  // namespace kestrel::peers
