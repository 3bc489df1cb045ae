/*
 * Checks the device that the server puts out for an opponent and what it makes of the client's
 * reports on it. Placing returns a notice whose packed object id carries the kind, the slot and
 * the placer's seat. Work events count only once a device is out, and one begun work can be set
 * back to placed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/PackedIdUtil.h"
#include "peers/PeerTargetDevice.h"

namespace kestrel::peers {
namespace {

// With no values the list is left unset instead of empty, so the case without values tests an
// event that has no list at all.
net::BattleMessage463 Event(uint32_t kind, std::vector<uint64_t> ints) {
  net::BattleMessage463 m;
  m.Data.Field1 = kind;
  if (!ints.empty()) {
    auto& list = m.Data.Field2.IntArgs.emplace();
    for (uint64_t v : ints) list.Add(net::NetU64(v));
  }
  return m;
}

TEST(PeerTargetDevice, PutsAnOpponentsDeviceOutAndCountsOnlyTheClientsFinishedWorks) {
  PeerTargetDevice device;
  std::string warning;
  device.Hear(Event(2, {0}), warning);
  EXPECT_EQ(device.GetCounts().refused, 1) << "a work with no device out";
  EXPECT_FALSE(warning.empty());

  PeerPlayers players(3, 3, 1, 1001);
  const auto notice = device.Place(players, 1);
  ASSERT_NE(notice, nullptr);
  const uint64_t id = notice->Data.ObjectId.value;
  EXPECT_EQ(PackedIdUtil::GetKind(id), PeerTargetDevice::kKind);
  EXPECT_EQ(PackedIdUtil::GetSlot(id), PeerTargetDevice::kSlot) << "the placer's kit item names its physics row";
  const uint8_t placer = PeerTargetDevice::Placer(players, 1);
  EXPECT_EQ(notice->Data.Field1.value, placer);
  // The low byte of the id's owner part is the placer's seat.
  EXPECT_EQ(PackedIdUtil::GetOwner(id) & 0xFF, placer);
  EXPECT_NE(players.Find(placer)->side, players.Find(1)->side) << "an opponent's device";

  struct Case {
    uint32_t kind;
    std::vector<uint64_t> ints;
    int worked;
  };
  int expected = 0;
  // Only kind 2 with the single value 0 is a finished work. The other cases are passed over
  // without a warning or a refusal, unlike the event heard before the device was out.
  for (const Case& c : {Case{2, {1}, 0}, Case{2, {}, 0}, Case{3, {0}, 0}, Case{2, {0, 0}, 0}, Case{2, {0}, 1}}) {
    warning.clear();
    device.Hear(Event(c.kind, c.ints), warning);
    expected += c.worked;
    EXPECT_EQ(device.GetCounts().worked, expected) << "kind " << c.kind << ", " << c.ints.size() << " value(s)";
    EXPECT_TRUE(warning.empty());
  }
  EXPECT_EQ(device.GetCounts().placed, 1);
  EXPECT_EQ(device.GetCounts().refused, 1);
}

// Only a work begun while the device stands is set back, and only the first: back to placed.
TEST(PeerTargetDevice, SetsBackOnlyTheFirstWorkBegunOnAStandingDevice) {
  PeerTargetDevice device;
  // A call with no device out does not use up the one setback, which is still granted below.
  EXPECT_FALSE(device.Contest(PeerTargetDevice::kWorking)) << "no device out";
  PeerPlayers players(3, 3, 1, 1001);
  ASSERT_NE(device.Place(players, 1), nullptr);
  EXPECT_FALSE(device.Contest(4)) << "not a work begun";
  EXPECT_EQ(device.Contest(PeerTargetDevice::kWorking), std::optional<uint8_t>(PeerTargetDevice::kPlaced));
  EXPECT_FALSE(device.Contest(PeerTargetDevice::kWorking)) << "once a match";
  EXPECT_EQ(device.GetCounts().contested, 1);
}

}  // namespace
}  // namespace kestrel::peers
