/*
 * Drives one seat's use of the cameras through takes, looks, scans and leaves, and checks which
 * messages come out and for whom. Take, Look and Leave return an answer with messages for all,
 * messages for the others and an error text, while EndNow returns its messages directly. The
 * camera the seat is in is the state that carries over between calls: it decides whether a later
 * look or scan counts or is dropped, so the order of calls matters. Each test builds its own
 * SideTwoCameras.
 */
#include <gtest/gtest.h>

#include "net/battle/messages/messages_events.gen.h"
#include "peers/SideTwoCameras.h"

namespace kestrel::peers {
namespace {

constexpr uint8_t kSeat = 7;
using State = SideTwoCameras::CameraState;

/// A 107 as (camera, state, release); (0, -1, false) for any other message.
struct Use {
  uint32_t camera = 0;
  // Stands for a notice without Field3, so a missing state cannot pass for a real one.
  int state = -1;
  bool release = false;
  bool operator==(const Use&) const = default;
};
// Turns messages into values that compare with ==. A message of another type becomes a default Use
// instead of being skipped, so an unexpected one makes the comparison fail.
std::vector<Use> Uses(const SideTwoCameras::Messages& out) {
  std::vector<Use> uses;
  for (const auto& m : out) {
    if (m->Id() != net::BattleMessage107::MessageId) {
      uses.push_back({});
      continue;
    }
    const auto& d = static_cast<const net::BattleMessage107&>(*m).Data;
    EXPECT_EQ(d.Field1.value, kSeat);
    uses.push_back({d.Field2.value, d.Field3 ? static_cast<int>(*d.Field3) : -1, d.Field4.value});
  }
  return uses;
}

TEST(SideTwoCameras, APlayerTakesACameraMovesOverLooksAndLeavesWithItsOwnViewBack) {
  SideTwoCameras cameras(kSeat);
  auto answer = cameras.Take(901, State::Standing);
  EXPECT_TRUE(answer.error.empty());
  EXPECT_EQ(Uses(answer.toAll), (std::vector<Use>{{901, 1, false}}));
  EXPECT_TRUE(cameras.Take(901, State::Standing).toAll.empty()) << "the camera it is in already";

  // Its look goes to the other clients only, angles as given.
  answer = cameras.Look(901, 12.5f, std::nullopt);
  EXPECT_TRUE(answer.toAll.empty());
  ASSERT_EQ(answer.toOthers.size(), 1u);
  const auto& relay = static_cast<const net::BattleMessage109&>(*answer.toOthers[0]).Data;
  EXPECT_EQ(relay.Field1.value, kSeat);
  EXPECT_EQ(relay.Field2.value, 901u);
  EXPECT_FALSE(relay.Field3) << "no pitch sent, none relayed";
  ASSERT_TRUE(relay.Field4);
  EXPECT_FLOAT_EQ(relay.Field4->value, 12.5f);

  // Moved over: the first is left without a release, then the second taken.
  answer = cameras.Take(2101, State::Standing);
  // Both notices carry release false, as the player goes straight from one camera to the next.
  // Only ending the use, by Leave or EndNow, sends state 3 with release true.
  EXPECT_EQ(Uses(answer.toAll), (std::vector<Use>{{901, 3, false}, {2101, 1, false}}));
  EXPECT_TRUE(cameras.Look(901, 1.0f, 2.0f).toOthers.empty()) << "a look for the camera it left is dropped";
  cameras.Look(2101, std::nullopt, -4.0f);
  // Its scans: one through the camera it is in counts with its finds, one for the camera it left is dropped.
  cameras.Scan(2101, 2);
  cameras.Scan(901, 1);

  answer = cameras.Leave();
  EXPECT_EQ(Uses(answer.toAll), (std::vector<Use>{{2101, 3, true}}));
  EXPECT_EQ(cameras.GetCamera(), 0u);
  EXPECT_TRUE(cameras.Leave().toAll.empty()) << "a leave after the use ended";
  EXPECT_TRUE(cameras.EndNow().empty());

  const SideTwoCameras::Counts& c = cameras.GetCounts();
  EXPECT_EQ(c.takes, 2);
  EXPECT_EQ(c.switches, 1);
  // Two looks count, the one at 901 and the pitch alone at 2101. The look sent for 901 after the
  // move is not among them.
  EXPECT_EQ(c.looks, 2);
  EXPECT_EQ(c.leaves, 1);
  EXPECT_EQ(c.stale, 3);
  EXPECT_EQ(c.scans, 1);
  EXPECT_EQ(c.scanFinds, 2);
  EXPECT_EQ(c.refused, 0);
  // Yaw and pitch are kept apart: 12.5 survives from the look at 901 because the look at 2101 gave
  // no yaw, and the dropped look's 1 and 2 appear in neither.
  EXPECT_EQ(c.lastYaw, 12.5f);
  EXPECT_EQ(c.lastPitch, -4.0f);
}

// Broke ends the use only when it names the camera the seat is in.
TEST(SideTwoCameras, ABrokenCameraEndsItsUseWithoutANoticeForIt) {
  SideTwoCameras cameras(kSeat);
  cameras.Take(901, State::Standing);
  cameras.Broke(2101);
  EXPECT_EQ(cameras.GetCamera(), 901u) << "another camera's break leaves the use alone";
  cameras.Broke(901);
  EXPECT_EQ(cameras.GetCamera(), 0u);
  // The player moves on by itself: no leave notice names the broken camera, which the client no longer has.
  EXPECT_EQ(Uses(cameras.Take(2101, State::Standing).toAll), (std::vector<Use>{{2101, 1, false}}));
  // The break had already ended the first use, so the next take is a fresh one and not a switch.
  EXPECT_EQ(cameras.GetCounts().switches, 0);
  EXPECT_TRUE(cameras.Take(901, State::Broken).toAll.empty()) << "the broken camera is not taken again";
  EXPECT_EQ(cameras.GetCamera(), 2101u);
}

TEST(SideTwoCameras, BadRequestsAreRefusedAndTheRoundsEndEndsAUse) {
  SideTwoCameras cameras(kSeat);
  struct Case {
    const char* what;
    SideTwoCameras::Answer answer;
    bool error;
  };
  // The requests run while this list is built, in the order written, since a braced list is
  // evaluated left to right. They share one cameras object, so the checks after the loop cover all
  // three.
  const std::vector<Case> cases = {
      {"a camera the map does not have", cameras.Take(77, State::Unknown), true},
      {"a camera broken on the way", cameras.Take(901, State::Broken), false},
      {"a look with no angle", cameras.Look(901, std::nullopt, std::nullopt), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!c.answer.error.empty(), c.error) << c.what;
    EXPECT_TRUE(c.answer.toAll.empty() && c.answer.toOthers.empty()) << c.what;
  }
  EXPECT_EQ(cameras.GetCamera(), 0u) << "no refused request put the player in a camera";
  // The broken camera counts as refused too, although its answer has no error text.
  EXPECT_EQ(cameras.GetCounts().refused, 3);

  cameras.Take(2102, State::Standing);
  EXPECT_EQ(Uses(cameras.EndNow()), (std::vector<Use>{{2102, 3, true}}));
  EXPECT_EQ(cameras.GetCounts().endedByRound, 1);
  EXPECT_TRUE(cameras.EndNow().empty());
}

}  // namespace
}  // namespace kestrel::peers
