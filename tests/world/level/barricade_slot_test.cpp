// The barricade slot in a running battle: its states through the command
// flow, the break, the aim and space checks, the requests a loopback battle
// server receives, and the vault path through its opening.

#include <gtest/gtest.h>

#include <cmath>

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/BattleAgents.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/lobby/NetworkManager.h"
#include "platform/SoundIds.h"
#include "platform/SoundStandIn.h"
#include "session/MatchInfo.h"
#include "support/LogCapture.h"
#include "world/BattleServerFixture.h"
#include "world/level/BoardFixture.h"

namespace kestrel::world::testing {
namespace {

using battle::CommandCenter;

struct Body final : battle::IBattleCharacter {
  uint64_t GetPackedId() const override { return 1; }
  int GetTeamId() const override { return 0; }
  bool IsDead() const override { return false; }
  Vector3 GetPosition() const override { return position; }
  Vector3 position;
};

// Hands out a pointer to its own body, so the agent must stay alive for as long as the battle
// context knows it.
struct LocalAgent final : battle::IBattleAgent {
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return &body; }
  Body body;
};

class SlotTest : public BoardTest {
 protected:
  SlotTest() {
    // BlockingLayers is a mask: 2 selects layer 1. An obstacle blocks an install when it is on
    // that layer and also carries a listed tag.
    WriteSettings(R"("BoardSettings": {"ProgressThreshold": 1.0, "BlockingLayers": 2, "BlockingTags": ["Player"],
                       "MaxHeightOffset": 1.0, "MinFacingDot": 0.5, "MaxReach": 3.0})");
    EventMessenger::AddListener(EventIds::At(63), signal_);
    LiveAt(1);
  }
  ~SlotTest() override {
    // The callback captures this fixture, so it has to be removed before the fixture goes away, or
    // a later event would call into a dead object.
    EventMessenger::RemoveListener(EventIds::At(63), signal_);
    // MatchInfo is one shared instance; a test that changes the mode would otherwise pass it on to
    // the next.
    session::MatchInfo::GetInstance().SetModeValue(0);
  }
  void ConnectServer() { server_.Connect(); }
  /// The (id, stage) of every 49 and (id, -1) of every 453 the server received, in order.
  std::vector<std::pair<uint32_t, int>> ServerSaw(size_t atLeast) {
    // The count covers messages of every type, while the result keeps just two of them, so atLeast
    // must include whatever else the server is expected to get.
    server_.Pump([&] { return server_.Peer().MessageCount() >= atLeast; });
    std::vector<std::pair<uint32_t, int>> seen;
    for (const auto& r : server_.Received()) {
      if (const auto* m = dynamic_cast<const net::BattleMessage49*>(r.message.get())) {
        seen.emplace_back(static_cast<uint32_t>(m->Data.Field1), m->Data.Stage.value);
      } else if (const auto* b = dynamic_cast<const net::BattleMessage453*>(r.message.get())) {
        seen.emplace_back(b->Data.Field1.value, -1);
      }
    }
    return seen;
  }
  // State goes through the command flow and not straight into the slot, which is what allows
  // Rewind to undo a change and PlayTo to apply it again.
  static void Stage(BarricadeSlot& slot, int state) { CommandCenter::SetStageA(&slot, state); }
  static bool Shown(const BarricadeSlot& slot) {
    // A missing view, or one of another type, counts as not shown.
    auto* view = dynamic_cast<BarricadeDefaultView*>(slot.GetView());
    return view && view->GetObject()->activeSelf();
  }

  int signals_ = 0;
  Callback<> signal_{[this] { ++signals_; }};
  BattleServer server_;
};

TEST_F(SlotTest, StatesMoveTheBoardTheBlockerAndTheProgress) {
  Ref<BarricadeSlot> slot = Slot(Data(), 7, 0);
  EXPECT_EQ(slot->GetState(), 0) << "the initial state through the command flow";
  EXPECT_EQ(Context().GetObject<BarricadeSlot>(7), slot.get());
  EXPECT_EQ(BarricadeSlot::Find(7), slot.get());
  ASSERT_NE(slot->GetTrigger(), nullptr);
  EXPECT_EQ(slot->GetTrigger()->gameObject()->name(), BarricadeSlot::kTriggerName);

  Stage(*slot, 1);
  EXPECT_TRUE(Shown(*slot));
  Ref<BoxCollider> blocker = slot->GetBlockingColliderIfAny();
  ASSERT_NE(blocker, nullptr);
  EXPECT_TRUE(blocker->enabled());
  EXPECT_FALSE(blocker->isTrigger());
  EXPECT_VEC_NEAR(blocker->center(), slot->data->GetFrontCenter(), 1e-6f);
  EXPECT_FLOAT_EQ(slot->GetProgress(), 1) << "a board put up";
  EXPECT_EQ(signals_, 1);
  Stage(*slot, 1);
  EXPECT_EQ(signals_, 1) << "the same state changes nothing";

  // In states 5 and 6 the board is hidden but the way is already blocked. State 5 was entered
  // first, so the collider checked after the loop is the one state 6 left, on the back side.
  for (int state : {5, 6}) {
    Stage(*slot, state);
    EXPECT_FALSE(Shown(*slot)) << state;
    EXPECT_TRUE(blocker->enabled()) << state;
  }
  EXPECT_VEC_NEAR(blocker->center(), slot->data->GetBackCenter(), 1e-6f);
  Stage(*slot, 0);
  EXPECT_FALSE(blocker->enabled());
  EXPECT_FLOAT_EQ(slot->GetProgress(), 0) << "an empty slot";

  // A rewind takes state and progress back; the replay puts them forward again.
  LiveAt(2);
  Stage(*slot, 2);
  // The count went from 1 to 2 although the slot passed through 5, 6 and 0 in between: those
  // changes raised no signal, and putting a board up did.
  EXPECT_EQ(signals_, 2);
  // State 2 was set at time 2 and everything before it at time 1, so going back to 1.5 undoes just
  // that one change. Playing on to 3 passes time 2 and applies it once more.
  Rewind(1.5f);
  EXPECT_EQ(slot->GetState(), 0);
  EXPECT_FLOAT_EQ(slot->GetProgress(), 0);
  PlayTo(3);
  EXPECT_EQ(slot->GetState(), 2);
  EXPECT_FLOAT_EQ(slot->GetProgress(), 1);
}

TEST_F(SlotTest, ABreakFromAShownBoardPlaysItsEffectsAndAHiddenOneOnlyHides) {
  // Stands in for the sound engine for the length of the test, and records posted events so that
  // break sounds can be counted.
  platform::testing::ScopedSoundStandIn sound;
  const uint32_t breakSound = platform::SoundEventIds::Get(BarricadeSlot::kBreakSoundEvent);
  auto breaks = [&] {
    int n = 0;
    for (const auto& p : sound.standIn->posted()) n += p.eventId == breakSound;
    return n;
  };
  Ref<BarricadeSlot> slot = Slot(Data(), 7, 0);
  for (int from : {3, 5}) {
    Stage(*slot, from);
    // The break position is recorded before the state drops to 0, so it is there when the change
    // to an empty slot is handled.
    CommandCenter::SetRecord(slot.get(), battle::PointRecord{true, {0, 1, 3}});
    // Posted events pile up over both rounds, so each round compares with the count taken just
    // before its own break.
    const int before = breaks();
    Stage(*slot, 0);
    EXPECT_FALSE(Shown(*slot)) << from;
    EXPECT_EQ(breaks() - before, from == 3 ? 1 : 0) << from;
  }
  kestrel::testing::LogCapture capture;
  // A value other than the accepted ones logs an error and leaves the reservation as it was, at 0.
  slot->SetReservation(2);
  EXPECT_EQ(capture.Errors(), 1u);
  EXPECT_EQ(slot->GetReservation(), 0) << "ignored";
  slot->SetReservation(1);
  EXPECT_TRUE(slot->GetReservedFlag());
}

TEST_F(SlotTest, InstallNeedsAFreeSlotAnAimOnTheBoardAndFreeSpace) {
  Ref<BarricadeSlot> slot = Slot(Data(), 7, 0);
  const Vector3 body{0, 0, 1.5f}, eye{0, 1.5f, 1.5f};
  // The board's centre is (0, 1, 0.1): aim from the eye onto the opening's plane.
  auto aimAt = [&](Vector3 target) { return (target - eye).normalized(); };
  int reason = -1;
  EXPECT_TRUE(slot->CanInstall(true, reason, body, eye, aimAt({0, 1, 0})));
  EXPECT_EQ(reason, 0);
  EXPECT_TRUE(slot->CanInstall(true, reason, body, eye, aimAt({0.4999f, 1, 0}))) << "half the board's width aside";
  // The board is 1 wide, so aiming 0.5 from the middle is the limit: 0.4999 passes and 0.5001 is
  // refused with reason 2.
  EXPECT_FALSE(slot->CanInstall(true, reason, body, eye, aimAt({0.5001f, 1, 0})));
  EXPECT_EQ(reason, 2);
  // The vertical limit is looser than the sideways one: the centre is at height 1 and the board is
  // 2 high, so aims below 3 pass.
  EXPECT_TRUE(slot->CanInstall(true, reason, body, eye, aimAt({0, 2.99f, 0}))) << "the full height above the centre";
  EXPECT_FALSE(slot->CanInstall(false, reason, body, eye, aimAt({0, 1, 0}))) << "aimed from the wrong side";

  // Each of these two boxes meets one half of the blocking condition: the first has the tag but is
  // on layer 0, the second is on layer 1 but has no tag. The third box below has both, and the
  // answer becomes reason 1.
  Box("player", {0, 1, 0.1f}, {0.5f, 0.5f, 0.5f}, 0)->gameObject()->SetTag("Player");
  Box("crate", {0, 1, 0.1f}, {0.5f, 0.5f, 0.5f}, 1);
  EXPECT_TRUE(slot->CanInstall(true, reason, body, eye, aimAt({0, 1, 0}))) << "another layer, or no blocking tag";
  Box("blocker", {0, 1, 0.1f}, {0.5f, 0.5f, 0.5f}, 1)->gameObject()->SetTag("Player");
  EXPECT_FALSE(slot->CanInstall(true, reason, body, eye, aimAt({0, 1, 0})));
  EXPECT_EQ(reason, 1);

  slot->SetReservation(1);
  EXPECT_FALSE(slot->CanInstall(true, reason, body, eye, aimAt({0, 1, 0})));
  // The blocking box is still standing here, yet the reason is 2 and not 1: whether the slot is
  // free is reported ahead of whether the space is.
  EXPECT_EQ(reason, 2) << "reserved";
  slot->SetReservation(0);
  Stage(*slot, 1);
  EXPECT_FALSE(slot->CanInstall(true, reason, body, eye, aimAt({0, 1, 0})));
  EXPECT_EQ(reason, 2);
  // Aiming at the slot stays possible with a board up and the space blocked, since CanTarget asks
  // about side and aim but not about installing.
  EXPECT_TRUE(slot->CanTarget(true, body, eye, aimAt({0, 1, 0})));
}

TEST_F(SlotTest, TheLocalPlayersRequestsReachTheServer) {
  // A fatal failure inside the helper would end the helper alone; this wrapper ends the test too,
  // rather than letting it wait on a server that never connected.
  ASSERT_NO_FATAL_FAILURE(ConnectServer());
  LocalAgent agent;
  agent.body.position = {0, 0, 2};
  Context().SetLocalAgent(&agent);
  Ref<BarricadeSlot> slot = Slot(Data(), 7, 0);
  int farSide = 0;
  slot->AddBrokenFromFarSide([&] { ++farSide; });

  // Reserved first, so that the check below can show that the install request releases the
  // reservation.
  slot->SetReservation(1);
  slot->RequestInstall(true);
  EXPECT_EQ(slot->GetState(), 5) << "predicted at once";
  EXPECT_FALSE(slot->GetReservedFlag());
  // Stage changes the state without asking the server, so these moves leave no entry in the
  // expected list.
  Stage(*slot, 3);
  EXPECT_FALSE(slot->RequestStep()) << "nothing from 3";
  slot->RequestStepBack();  // (7, 1)
  Stage(*slot, 2);
  // A false result does not mean that nothing was sent: from state 2 the request (7, 4) goes out,
  // whereas from state 3 none does.
  EXPECT_FALSE(slot->RequestStep());  // (7, 4)
  Stage(*slot, 1);
  EXPECT_TRUE(slot->RequestStep());  // (7, 3)
  // The board is on the front and the player stands at z = 2, also the front, so the far-side
  // callback stays silent. The break position is the player's own.
  slot->BreakByLocalPlayer();
  EXPECT_EQ(slot->GetState(), 0);
  EXPECT_TRUE(slot->GetBreakPosition().HasValue);
  EXPECT_VEC_NEAR(slot->GetBreakPosition().Point, Vector3(0, 0, 2), 1e-6f);
  EXPECT_EQ(farSide, 0) << "broken from the front, where the board stood";

  const std::vector<std::pair<uint32_t, int>> expected{{7, 5}, {7, 1}, {7, 4}, {7, 3}, {7, -1}};
  EXPECT_EQ(ServerSaw(expected.size()), expected);
  // The agent is a local variable, so the context must forget it before the test returns.
  Context().SetLocalAgent(nullptr);
}

TEST_F(SlotTest, AsAnOperableOpeningTheSlotAnswersByItsSideAndTakesTheBoardThroughItsRequests) {
  Ref<BarricadeSlot> slot = Slot(Data(), 7, 0);
  character::OperableTarget& target = *slot;
  EXPECT_EQ(Context().GetSceneProp<character::OperableTarget>(7), &target) << "found by its id";
  const Vector3 body{0, 0, 1.5f}, eye{0, 1.5f, 1.5f};
  const Vector3 aim = (Vector3{0, 1, 0} - eye).normalized();
  // The side follows the eye's position: z = 1.5 is the front and gives true, z = -1.5 is the
  // back.
  EXPECT_TRUE(target.GetSide(eye));
  EXPECT_FALSE(target.GetSide({0, 1.5f, -1.5f}));
  int32_t code = -1;
  EXPECT_TRUE(target.CanOperate(true, body, eye, aim, code));
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(target.CanOperate(false, body, eye, aim, code));
  EXPECT_EQ(code, character::OperableTarget::kRefuseSilently);
  EXPECT_FALSE(target.CanOperateLinked(true, body, eye, aim, code)) << "no board up to break";
  EXPECT_EQ(code, character::OperableTarget::kRefuseSilently);
  EXPECT_EQ(target.GetOperateRotation(true), slot->GetRotation(true)) << "facing the opening from the front";
  EXPECT_VEC_NEAR(target.GetOperatePosition(false), slot->GetOffsetPoint(false), 1e-6f);
  EXPECT_EQ(target.GetStageValue(), 0);
  // Starting the operation on the front ends in state 5, the same state that RequestInstall(true)
  // predicts.
  target.OnStarted(true);
  EXPECT_EQ(target.GetStageValue(), 5) << "the install predicted on the front";
}

class VaultTest : public SlotTest {
 protected:
  // Runs after the SlotTest constructor, so these settings are the last ones written before a slot
  // exists. A controller radius of 0 leaves the body without width, which puts the sideways limit
  // exactly at half the board. The masks 4 and 8 select layers 2 and 3.
  VaultTest() {
    WriteSettings(R"("ControllerRadius": 0, "VaultSettings": {"SweepHeight": 1.0, "VaultHeight": 0.9, "VaultHeightOddKind": 0.6,
                       "LandingDistance": 1.0}, "BoardSettings": {"ProgressThreshold": 1.0})",
                  R"("VaultSightLayers": 4, "VaultBodyLayers": 8)");
  }
};

TEST_F(VaultTest, APathThroughTheOpeningOnlyWhileABoardIsUpAndTheWayIsClear) {
  Ref<BarricadeSlot> slot = Slot(Data(), 7, 1);
  ASSERT_EQ(slot->GetState(), 1);
  const Vector3 p{0, 0, -2};
  EXPECT_FALSE(slot->ComputeVaultPath(p, {1, 0, 0})) << "parallel to the opening";
  EXPECT_FALSE(slot->ComputeVaultPath(p, {0, 0, -1})) << "moving away";
  std::optional<OpeningJumpPath> path = slot->ComputeVaultPath(p, {0, 0, 1});
  ASSERT_TRUE(path);
  // The board plane is the front centre's z (0.1), the board 0.045 thick.
  EXPECT_VEC_NEAR(path->entry, Vector3(0, 0.9f, 0.1f - 0.0225f), 1e-5f);
  // Entry and exit lie half the thickness, 0.0225, before and behind the plane at z = 0.1, both at
  // the vault height 0.9. The landing is LandingDistance further on, 0.1 + 1.0 = 1.1, back at the
  // start's height.
  EXPECT_VEC_NEAR(path->exit, Vector3(0, 0.9f, 0.1f + 0.0225f), 1e-5f);
  EXPECT_VEC_NEAR(path->landing, Vector3(0, 0, 1.1f), 1e-5f);
  EXPECT_FALSE(path->startOnly);
  EXPECT_TRUE(slot->ComputeVaultPath({0.5f, 0, -2}, {0, 0, 1})) << "landing at half the width";
  EXPECT_FALSE(slot->ComputeVaultPath({0.51f, 0, -2}, {0, 0, 1}));

  // The line test toward the landing runs only in the two modes.
  Box("sight", {0, 0.9f, 0.6f}, {4, 0.1f, 0.1f}, 2);
  // The box lies between the board and the landing on the sight layer, so the path still passes as
  // long as neither mode asks for the line test.
  EXPECT_TRUE(slot->ComputeVaultPath(p, {0, 0, 1}));
  session::MatchInfo::GetInstance().SetModeValue(5);
  EXPECT_FALSE(slot->ComputeVaultPath(p, {0, 0, 1}));
  // Reset before the other condition is set, so that each of the two is seen to switch the line
  // test on by itself.
  session::MatchInfo::GetInstance().SetModeValue(0);
  Context().SetOptionalInt(1);
  EXPECT_FALSE(slot->ComputeVaultPath(p, {0, 0, 1}));
  Context().SetOptionalInt(std::nullopt);
  // Both conditions are off again by now, so the sight box no longer counts and the refusal comes
  // from this box on the body layer.
  Box("landing", {0, 1, 1.1f}, {1, 1, 1}, 3);  // the board itself is on layer 0, outside the body layers
  EXPECT_FALSE(slot->ComputeVaultPath(p, {0, 0, 1})) << "no room to stand at the landing";

  for (int state : {0, 3, 4, 5, 6}) {
    Stage(*slot, state);
    EXPECT_FALSE(slot->ComputeVaultPath(p, {0, 0, 1})) << state;
  }
}

class ObliqueVaultTest : public SlotTest {
 protected:
  ObliqueVaultTest() {
    WriteSettings(R"("ControllerRadius": 0.4, "VaultSettings": {"SweepHeight": 1.0, "VaultHeight": 0.9,
                       "LandingDistance": 0.2}, "BoardSettings": {"ProgressThreshold": 1.0})",
                  R"("VaultSightLayers": 4, "VaultBodyLayers": 8)");
  }
};

TEST_F(ObliqueVaultTest, At45DegreesTheBodysHalfWidthAlongTheOpeningGrowsBySqrt2) {
  // w = 0.55 x 0.4 x 1.414 = 0.311: from z = -2 along (1, 0, 1) the right side
  // reaches the plane z = 0.1 at x = p.x + w + 2.1, which must stay within 0.5.
  Ref<BarricadeSlot> slot = Slot(Data(), 7, 1);
  const float w = 0.55f * 0.4f * std::sqrt(2.0f);
  // The limit is p.x = 0.5 - 2.1 - w = -1.6 - w, about -1.911, and the two starts lie 0.005 to
  // either side of it. Without the factor of root 2 the limit would move by about 0.09, far more
  // than that margin, so one of the checks would fail.
  EXPECT_TRUE(slot->ComputeVaultPath({-1.6f - w - 0.005f, 0, -2}, {1, 0, 1}));
  EXPECT_FALSE(slot->ComputeVaultPath({-1.6f - w + 0.005f, 0, -2}, {1, 0, 1}));
}

}  // namespace
}  // namespace kestrel::world::testing
