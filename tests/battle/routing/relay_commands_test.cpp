// Relays of other players' actions routed into a live session: which agent
// operation each message reaches, with which arguments, and when the own echo
// or a missing agent makes it do nothing; the pose drift resync, the shot
// relay and the recorded relays over a rewind and replay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/RequestSender.h"
#include "battle/routing/RelayAgents.h"
#include "character/RecordingChannels.h"
#include "net/lobby/NetworkManager.h"
#include "support/LogCapture.h"

namespace kestrel::battle::testing {
namespace {

using Calls = std::vector<std::string>;

// Each test builds messages by hand, passes them to Send and compares the strings the agent
// doubles recorded. Control runs from the message to an agent in the context's player table, so a
// test changes who is reached by changing that table. The fixture adds a real RequestSender over
// recording channels, which also makes the requests going back out countable. Most packed ids come
// from the helper here: 3 from bit 54, the owner from bit 32, a from bit 16 and b in the low 16
// bits.
uint64_t Id(uint32_t owner, uint16_t a, uint16_t b) {
  return (static_cast<uint64_t>(3) << 54) | (static_cast<uint64_t>(owner) << 32) | (uint64_t(a) << 16) | b;
}

// The sender is installed in the process-wide NetworkManager, so the constructor and destructor
// must stay a pair; otherwise a later test would still send through this one's channels.
class RelayCommandsTest : public RoutedBattle {
 protected:
  RelayCommandsTest() {
    sender = std::make_shared<RequestSender>(&channels);
    net::NetworkManager::GetInstance().SetSender(sender);
  }
  // Runs before the members are destroyed, so the manager lets go of the sender while the channels
  // it points to still exist.
  ~RelayCommandsTest() override { net::NetworkManager::GetInstance().SetSender(nullptr); }
  // Adds one for each sent entry whose first element equals id. Nothing clears the list, so
  // expected counts grow over a test: 1, 1 again, then 2.
  size_t Sent(uint32_t id) const {
    size_t n = 0;
    for (const auto& e : channels.sent) n += std::get<0>(e) == id;
    return n;
  }
  // Swapping with an empty list hands over the calls and clears the agent in one step, so a check
  // sees only what came after the previous Take. Calls on the local agent are not drained this way
  // and pile up.
  Calls Take() {
    Calls c;
    c.swap(remoteAgent.calls);
    return c;
  }
  // Declared before sender because the sender holds a raw pointer to it and members are destroyed
  // in reverse order.
  character::testing::RecordingChannels channels;
  std::shared_ptr<RequestSender> sender;
};

// With remoteAgent also entered under kLocal, an echo that was not skipped would show up in Take.
// Without that entry an empty list would prove nothing.
TEST_F(RelayCommandsTest, TheOwnEchoIsSkippedOnlyWhereTheRelaySaysSo) {
  // After the local death the local character is reached through a proxy in the player table.
  Context().GetPlayers()[kLocal] = &remoteAgent;
  net::BattleMessage4 m4;
  m4.Data.PlayerId.value = kLocal;
  net::BattleMessage24 m24;
  m24.Data.PlayerId.value = kLocal;
  m24.Data.Field2.value = 3;
  net::BattleMessage64 m64;
  m64.Data.PlayerId.value = kLocal;
  net::BattleMessage158 m158;
  m158.Data.PlayerId.value = kLocal;
  net::BattleMessage461 m461;
  m461.Data.Field1.value = kLocal;
  Send(m4);
  Send(m64);
  Send(m461);
  EXPECT_EQ(Take(), Calls{}) << "skipped echoes";
  Send(m24);
  // Only the player id was set in this message, so the 2 in "byte state 2" comes from handling the
  // relay, while the 3 before it is the field sent in m24.
  Send(m158);
  EXPECT_EQ(Take(), (Calls{"byte state 3", "byte state 2"})) << "applied echoes";
}

// The fields mostly carry different values so that a swapped argument changes the recorded text.
// Thirteen messages must give thirteen calls in sending order, so an extra or lost call fails too.
TEST_F(RelayCommandsTest, EachRelayPassesItsFieldsInTheOperationsOrder) {
  net::BattleMessage4 m4;
  m4.Data.PlayerId.value = kRemote;
  m4.Data.CharacterPositions.Field1 = N(1, 2, 3);
  m4.Data.CharacterPositions.Field2 = N(4, 5, 6);
  m4.Data.ReportKind = 9;
  net::BattleMessage10 m10;
  m10.Data.Field1.value = 77;
  m10.Data.PlayerId.value = kRemote;
  m10.Data.CharacterPositions.Field1 = N(1, 0, 0);
  m10.Data.Field4.Field1 = N(0, 1, 0);
  m10.Data.Field4.Field3.value = 5;
  m10.Data.Field4.Field4.value = 6;
  // The 8 is set last but expected second, right after 77; the 5 and 6 follow the two vectors.
  m10.Data.Field4.Field5.value = 8;
  net::BattleMessage12 m12;
  m12.Data.PlayerId.value = kRemote;
  m12.Data.Field2.Field1 = 2;
  // Field2.Field2 stays unset, and the expected call has (0,0,0) between the 2 and this vector.
  m12.Data.Field2.Field3 = N(7, 7, 7);
  m12.Data.Field3.value = 3;
  net::BattleMessage18 m18;
  m18.Data.PlayerId.value = kRemote;
  m18.Data.CharacterPositions.Field1 = N(1, 1, 1);
  m18.Data.CharacterPositions.Field2 = N(2, 2, 2);
  // These two vectors change places on the way: Field3 with the fours is expected ahead of Field2
  // with the threes.
  m18.Data.Field5.Field2 = N(3, 3, 3);
  m18.Data.Field5.Field3 = N(4, 4, 4);
  net::BattleMessage161 m161;
  // Only the low byte of each 16-bit part is expected to arrive: 0x0102 gives 2 and 0x0A0B gives
  // 0x0B, which is 11. The non-zero high bytes are there to show that they are dropped.
  m161.Data.ObjectId.value = Id(kRemote, 0x0102, 0x0A0B);
  m161.Data.Position = N(1, 2, 3);
  m161.Data.Field4 = 6;
  net::BattleMessage165 m165;
  m165.Data.Field1.value = Id(kRemote, 0x0102, 0x0A0B);
  net::BattleMessage412 m412;
  m412.Data.Field1.value = kRemote;
  m412.Data.Field2 = 3;
  // Wider than 16 bits on purpose: the low 16 bits of 0x12345 are 0x2345, the 9029 in the expected
  // call.
  m412.Data.Field3.value = 0x12345;
  m412.Data.Field4 = 4;
  net::BattleMessage163 m163;
  m163.Data.Field1.value = Id(kRemote, 0x0102, 0x0A0B);
  m163.Data.Field2.value = 40;
  m163.Data.Field5 = 2;
  net::BattleMessage194 m194;
  m194.Data.Field1.value = kRemote;
  // 0x1FF is 511, and the agent is expected to see 255, its low 8 bits.
  m194.Data.Field2.value = 0x1FF;
  m194.Data.Field3.value = 2;
  m194.Data.Field4.value = 3;
  net::BattleMessage168 m168;
  m168.Data.Field1.value = Id(kRemote, 0x0102, 0x0A0B);
  m168.Data.Field2 = 1;
  net::BattleMessage192 m192;
  m192.Data.PlayerId.value = kRemote;
  m192.Data.Field2.value = 15;
  m192.Data.Field3 = 101;
  net::BattleMessage26 m26;
  m26.Data.PlayerId.value = kRemote;
  m26.Data.Field2 = 1;
  m26.Data.Field4.Field1.value = 2;
  m26.Data.CharacterPositions.Field1 = N(5, 0, 0);
  net::BattleMessage349 m349;
  m349.Data.Field1.value = kRemote;

  Send(m4);
  Send(m10);
  Send(m12);
  Send(m18);
  Send(m161);
  Send(m165);
  Send(m412);
  Send(m163);
  Send(m194);
  Send(m168);
  Send(m192);
  Send(m26);
  Send(m349);
  EXPECT_EQ(Take(), (Calls{
                        "move4 9 (1,2,3)(4,5,6)",
                        "move10 77 8 (1,0,0)(0,1,0) 5 6",
                        "move12 2 (0,0,0)(7,7,7) 3",
                        "move18 (1,1,1)(2,2,2)(4,4,4)(3,3,3)",
                        "item pose 6 11 (1,2,3)",
                        "id bytes 2 11",
                        "weapon 9029 3 4",
                        "launch 11 2 2 40 (0,0,0)",
                        "action 255 2 3",
                        "id parts 2 11",
                        "item action 15 101",
                        "move update 1 2 (5,0,0)",
                        "signal",
                    }));
}

TEST_F(RelayCommandsTest, APlaceableDeviceReportPassesItsSlotKindObjectAndPlacement) {
  net::BattleMessage385 aim;
  aim.Data.Field1.value = kRemote;
  aim.Data.Field2.value = 0x10007;  // the slot is the low 16 bits
  aim.Data.Field3.value = 1;
  // Field4 is left absent in this message, which the agent records as the 0 between the kind and
  // the placement.
  net::NetVectorPairC placement;
  placement.Field1 = N(0, 90, 0);
  placement.Field2 = N(1, 2, 3);
  aim.Data.Field5 = placement;
  net::BattleMessage385 recall;
  recall.Data.Field1.value = kRemote;
  recall.Data.Field2.value = 7;
  recall.Data.Field3.value = 3;
  // 0x4321 is 17185 in decimal, the object in the second expected call. This message has no
  // Field5, and its call ends without a placement.
  recall.Data.Field4 = net::NetU64(0x4321);
  Send(aim);
  Send(recall);
  EXPECT_EQ(Take(), (Calls{"placeable 7 1 0 (0,90,0) (1,2,3)", "placeable 7 3 17185"}));

  Context().GetPlayers()[kLocal] = &remoteAgent;
  // Only the player id differs from the recall that was applied above, so the empty result comes
  // from the own id alone.
  recall.Data.Field1.value = kLocal;
  Send(recall);
  EXPECT_EQ(Take(), Calls{}) << "the own echo is skipped";
}

// The error count separates two ways of doing nothing: a message about the local player is dropped
// silently, while one for a player without an agent logs an error. The capture counts over the
// whole test, hence 1, still 1, then 2.
TEST_F(RelayCommandsTest, LocalAndMissingAgentsChangeNothingOrReachTheLocalAgent) {
  kestrel::testing::LogCapture log;
  net::BattleMessage26 m26;
  m26.Data.PlayerId.value = 9;
  Send(m26);
  EXPECT_EQ(log.Errors(), 1u) << "a move for a player without an agent";
  net::BattleMessage194 m194;
  m194.Data.Field1.value = kLocal;
  Send(m194);
  net::BattleMessage163 m163;
  m163.Data.Field1.value = Id(kLocal, 1, 2);
  Send(m163);
  net::BattleMessage168 m168;
  m168.Data.Field1.value = Id(kLocal, 1, 2);
  m168.Data.Field2 = 1;
  Send(m168);
  EXPECT_EQ(Take(), Calls{});
  EXPECT_EQ(log.Errors(), 1u);
  m168.Data.Field1.value = Id(12, 1, 2);
  Send(m168);
  EXPECT_EQ(log.Errors(), 2u) << "an owner without an agent";

  // Message 18 for the local player is not dropped: it reaches the local agent, but only as the
  // flag from Field2 and not as a move.
  net::BattleMessage18 m18;
  m18.Data.PlayerId.value = kLocal;
  m18.Data.Field2.value = true;
  Send(m18);
  EXPECT_EQ(localAgent.calls, Calls{"echo flag 1"});
}

TEST_F(RelayCommandsTest, AFarPoseAsksForTheFullStateOncePerDrift) {
  net::BattleMessage2 none;
  none.Data.PlayerId.value = kRemote;
  remoteAgent.position = {100, 0, 0};
  remoteAgent.predicted = {100, 0, 0};
  Send(none);
  EXPECT_EQ(Take(), Calls{"pose - -"});
  EXPECT_FALSE(remoteAgent.resync) << "every value absent: the target is the reference";

  net::BattleMessage2 far = none;
  // Against a position at x 100 this is 4.1 m off along x alone, just past the 4 m limit.
  far.Data.PoseComponents.Field1 = net::NetF32(104.1f);
  far.Data.PoseComponents.Field6 = net::NetF32(9.0f);
  remoteAgent.predicted = {104.1f, 0, 4.1f};
  Send(far);
  EXPECT_TRUE(remoteAgent.resync);
  EXPECT_EQ(Sent(159), 1u);
  EXPECT_EQ(Take(), Calls{"pose 104 9"});
  // Much farther off than before, yet no new request goes out, because the flag from the first one
  // is still set.
  far.Data.PoseComponents.Field1 = net::NetF32(200.0f);
  Send(far);
  EXPECT_EQ(Sent(159), 1u) << "held back while the flag is set";

  remoteAgent.predicted = {100, 0, 0};
  net::BattleMessage2 near = none;
  // 3.9 m from both the position and the predicted position, so the flag is cleared without a
  // request.
  near.Data.PoseComponents.Field1 = net::NetF32(103.9f);
  Send(near);
  EXPECT_FALSE(remoteAgent.resync) << "back within 4 m of both: the drift is over";
  EXPECT_EQ(Sent(159), 1u);
  // The same pose is still 3.9 m from the position but now 96.1 m from the prediction. Being near
  // one of the two is not enough.
  remoteAgent.predicted = {200, 0, 0};
  Send(near);
  EXPECT_TRUE(remoteAgent.resync) << "far from the predicted position alone: a new drift asks again";
  EXPECT_EQ(Sent(159), 2u);
  Send(near);
  EXPECT_EQ(Sent(159), 2u);
}

TEST_F(RelayCommandsTest, TheShotRelayCountsTheLocalItemOrShowsTheRemoteShotAndRaisesTheHit) {
  std::vector<std::pair<int, int>> reports;
  // Kept in a variable because Remove at the end needs the same handler. It writes to the local
  // reports vector, so it must not stay registered after the test returns.
  ContextEvent<TargetReport>::HandlerType onReport(
      [&reports](const TargetReport& r) { reports.emplace_back(r.sourceIndex, r.targetIndex); });
  Context().TargetReported.Add(onReport);
  net::BattleMessage156 own;
  own.Data.PlayerId.value = kLocal;
  own.Data.ItemUseCount.value = 17;
  Send(own);
  EXPECT_EQ(localAgent.count.value, 17);
  EXPECT_EQ(Take(), Calls{});

  net::BattleMessage156 remoteShot;
  remoteShot.Data.PlayerId.value = kRemote;
  remoteShot.Data.Field5.value = 1;
  remoteShot.Data.Field7.value = 2;
  net::NetShotHit hit;
  // Names the player who was hit; the 5 below arrives at that character as "value event 5".
  hit.Hit.Field1.value = kLocal;
  hit.Hit.Field2 = 5;
  remoteShot.Data.Field4 = hit;
  Send(remoteShot);
  EXPECT_EQ(Take(), Calls{"shot 1 2"});
  EXPECT_EQ(local.calls, Calls{"value event 5"});
  remoteShot.Data.Field4->Hit.Field1.value = 30;
  Send(remoteShot);
  EXPECT_EQ(local.calls.size(), 1u) << "a hit naming an unknown player is ignored";
  // The shot at the local player is reported to the heads-up as the shooter acting on it; a shot without a
  // hit or at a player the session does not know reports nothing.
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{kRemote, kLocal}}));
  Context().TargetReported.Remove(onReport);
}

TEST_F(RelayCommandsTest, RecordedRelaysTakeTheirChangeBackAndRunAgainInAReplay) {
  // The values before the display relay, which the rewind has to bring back: "display 1 2 2" holds
  // this pair again.
  remote.items = {1, 2};
  net::BattleMessage196 display;
  display.Data.PlayerId.value = kRemote;
  display.Data.ItemIds.Field1.value = 5;
  display.Data.ItemIds.Field2.value = 6;
  display.Data.Field3 = 2;
  net::BattleMessage227 attach;
  attach.Data.Field1.value = kRemote;
  // As with the slot above, the low 16 bits count: 0x10007 arrives as 7, and 0x10003 in the target
  // message as 3.
  attach.Data.Field2.value = 0x10007;
  attach.Data.Field4.value = kLocal;
  attach.Data.Field5 = 3;
  net::BattleMessage361 place;
  place.Data.Field1.value = kRemote;
  place.Data.Field2.value = 12;
  place.Data.Field6 = 1;
  place.Data.Field7.Field2 = N(1, 2, 3);
  net::BattleMessage401 target;
  target.Data.Field1.value = kLocal;
  target.Data.Field2.value = 99;
  target.Data.Field3.value = 0x10003;
  Send(display);
  Send(attach);
  Send(place);
  Send(target);
  EXPECT_EQ(Take(), (Calls{"display 5 6 2", "attach 7 3 second", "place 12 0 (1,2,3)"}));
  EXPECT_EQ(localAgent.calls, Calls{"item target 3 99"});

  LiveAt(11);
  // Going back to 9 undoes the three changes on the remote agent. The local agent gets no call
  // from it: its list later holds just the first run and the replay.
  Rewind(9);
  EXPECT_EQ(Take(), (Calls{"undo place 12", "detach 3 second", "display 1 2 2"})) << "newest first";
  PlayTo(11);
  EXPECT_EQ(Take(), (Calls{"display 5 6 2", "attach 7 3 second", "place 12 0 (1,2,3)"}));
  EXPECT_EQ(localAgent.calls, (Calls{"item target 3 99", "item target 3 99"})) << "the local agent again";

  LiveAt(12);
  // Field6 chooses the operation. With 1 the object was placed; the values 2 and 4 together give a
  // single "place value 12".
  place.Data.Field6 = 2;
  Send(place);
  place.Data.Field6 = 4;
  Send(place);
  EXPECT_EQ(Take(), Calls{"place value 12"});
}

}  // namespace
}  // namespace kestrel::battle::testing
