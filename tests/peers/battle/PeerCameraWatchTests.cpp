/*
 * Steps a PeerCameraWatch by hand through its uses of one camera and checks the messages that each
 * step returns. Time is just the number given to Step, so no real clock is involved, and the flag
 * after it says whether the camera still stands. The first test follows one use to its finish: in
 * use, a run of looks, a scan, left. The second cuts uses short, by EndNow at the round's end or
 * by a false flag for a break, and tells the two apart by what is still sent and by which counter
 * moves.
 */
#include <gtest/gtest.h>

#include "net/battle/messages/messages_events.gen.h"
#include "peers/PeerCameraWatch.h"

namespace kestrel::peers {
namespace {

constexpr uint8_t kSeat = 6;
constexpr uint32_t kCamera = 2102;

/// The interaction state of a 107, or -1 for any other message.
int StateOf(const net::IBattleMessage& m) {
  // The id is compared before the cast because static_cast does not check the message's real type.
  if (m.Id() != net::BattleMessage107::MessageId) return -1;
  const auto& d = static_cast<const net::BattleMessage107&>(m).Data;
  EXPECT_EQ(d.Field1.value, kSeat);
  EXPECT_EQ(d.Field2.value, kCamera);
  EXPECT_FALSE(d.Field4.value) << "the client keeps its own view";
  // A 107 without a state also gives -1, the same as a different message.
  return d.Field3 ? static_cast<int>(*d.Field3) : -1;
}

TEST(PeerCameraWatch, APlayerLooksThroughTheCameraPansItAndLeavesOnceAMatch) {
  PeerCameraWatch watch;
  // Neither of these may use up the match's one plan, or the valid plan below would be ignored.
  watch.Plan(10, 0, kCamera);
  watch.Plan(10, kSeat, 0);
  EXPECT_TRUE(watch.Step(100, true).empty()) << "no seat or no camera plans nothing";
  watch.Plan(10, kSeat, kCamera);
  watch.Plan(20, kSeat, kCamera);  // a later round plans nothing new
  // The start is counted from the first valid plan, at 10, and not from the repeat at 20: a
  // hundredth of a second before 10 + kStartAfter is still too early.
  EXPECT_TRUE(watch.Step(10 + PeerCameraWatch::kStartAfter - 0.01, true).empty());
  double now = 10 + PeerCameraWatch::kStartAfter;
  PeerCameraWatch::Messages out = watch.Step(now, true);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(StateOf(*out[0]), PeerCameraWatch::kInUse);
  EXPECT_TRUE(watch.Step(now + 0.01, true).empty()) << "the looks keep their pace";

  float lastYaw = 0;
  for (int i = 1; i <= PeerCameraWatch::kLooks; ++i) {
    // The clock moves by exactly one look's interval, so one message is due per step. lastYaw
    // starts at 0, so the first look must already be turned past 0.
    now += PeerCameraWatch::kLookEvery;
    out = watch.Step(now, true);
    ASSERT_EQ(out.size(), 1u) << i;
    ASSERT_EQ(out[0]->Id(), net::BattleMessage109::MessageId);
    const auto& d = static_cast<const net::BattleMessage109&>(*out[0]).Data;
    EXPECT_EQ(d.Field2.value, kCamera);
    ASSERT_TRUE(d.Field3 && d.Field4);
    EXPECT_FLOAT_EQ(d.Field3->value, PeerCameraWatch::kPitch);
    EXPECT_GT(d.Field4->value, lastYaw) << "the yaw sweeps one way";
    lastYaw = d.Field4->value;
  }
  EXPECT_LE(lastYaw, 50.0f) << "within the sample cameras' limit";
  // The looks through, the camera scans at its last look, and the player leaves it.
  now += PeerCameraWatch::kLookEvery;
  int asked = 0;
  // The finder stands in for the search of the surroundings: it counts its calls and returns seats
  // 1 and 4, whose positions the scan must carry in the same order.
  out = watch.Step(now, true, [&] {
    ++asked;
    return std::vector<PeerCameraWatch::Found>{{1, {2, 0, 3}}, {4, {-1, 3.5f, 5}}};
  });
  EXPECT_EQ(asked, 1) << "the finder is asked once, at the scan";
  // Both messages come from one step, and their order matters: the scan goes out while the player
  // is still at the camera, then the leave.
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(out[0]->Id(), net::BattleMessage102::MessageId);
  const auto& scan = static_cast<const net::BattleMessage102&>(*out[0]).Data;
  EXPECT_EQ(scan.Field1.value, kSeat);
  EXPECT_EQ(scan.Field2.value, kCamera);
  EXPECT_FLOAT_EQ(scan.Field3.value, lastYaw) << "taken at the last look";
  ASSERT_EQ(scan.Field5.GetCount(), 2u);
  EXPECT_EQ(scan.Field5.Items()[1].Field1.value, 4);
  EXPECT_FLOAT_EQ(scan.Field5.Items()[1].Field3.Y.value, 3.5f);
  EXPECT_EQ(StateOf(*out[1]), PeerCameraWatch::kLeft);
  EXPECT_EQ(watch.Scans(), 1);
  EXPECT_EQ(watch.Revealed(), 2);
  EXPECT_TRUE(watch.Step(now + 60, true).empty());
  EXPECT_TRUE(watch.EndNow().empty()) << "left already";
  EXPECT_EQ(watch.Uses(), 1);
  EXPECT_EQ(watch.Looks(), PeerCameraWatch::kLooks);
  EXPECT_EQ(watch.Ends(), 1);
}

TEST(PeerCameraWatch, ARoundsEndLeavesTheCameraAndABreakEndsTheWatchWithoutAWord) {
  PeerCameraWatch ended;
  ended.Plan(0, kSeat, kCamera);
  ASSERT_EQ(ended.Step(PeerCameraWatch::kStartAfter, true).size(), 1u);
  PeerCameraWatch::Messages out = ended.EndNow();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(StateOf(*out[0]), PeerCameraWatch::kLeft);
  EXPECT_TRUE(ended.Step(100, true).empty());
  EXPECT_EQ(ended.Scans(), 0) << "a watch the round cut short scans nobody";

  PeerCameraWatch early;
  early.Plan(0, kSeat, kCamera);
  EXPECT_TRUE(early.EndNow().empty()) << "no leave for a use never begun";
  EXPECT_TRUE(early.Step(100, true).empty()) << "and the next round begins none";

  // The camera breaks in the middle: its break ends every use, so nothing more is said of it.
  PeerCameraWatch broken;
  broken.Plan(0, kSeat, kCamera);
  ASSERT_EQ(broken.Step(PeerCameraWatch::kStartAfter, true).size(), 1u);
  ASSERT_EQ(broken.Step(PeerCameraWatch::kStartAfter + PeerCameraWatch::kLookEvery, true).size(), 1u);
  // A second look would be due at this time, so the empty result comes from the false flag.
  EXPECT_TRUE(broken.Step(PeerCameraWatch::kStartAfter + 2 * PeerCameraWatch::kLookEvery, false).empty());
  // The camera standing again does not resume the use, and EndNow has no leave to send. The use is
  // counted in CutByBreak and not in Ends.
  EXPECT_TRUE(broken.Step(100, true).empty());
  EXPECT_TRUE(broken.EndNow().empty());
  EXPECT_EQ(broken.CutByBreak(), 1);
  EXPECT_EQ(broken.Ends(), 0);

  PeerCameraWatch neverBegun;
  neverBegun.Plan(0, kSeat, kCamera);
  EXPECT_TRUE(neverBegun.Step(0.5, false).empty()) << "broken before the look began";
  EXPECT_TRUE(neverBegun.Step(100, true).empty());
  EXPECT_EQ(neverBegun.Uses(), 0);
}

}  // namespace
}  // namespace kestrel::peers
