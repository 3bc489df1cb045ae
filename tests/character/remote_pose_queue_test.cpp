// The remote agent's delayed queue of received poses, on a live battle with
// character 4: entries fall due 0.1875 s after they arrive, the head entry
// blends towards its pose while it waits, overdue entries apply oldest first,
// pose kinds become motion states, and following pauses and resumes.

#include <gtest/gtest.h>

#include <limits>

#include "RemoteAgentWorld.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/CharacterCommander.h"
#include "character/core/RemotePoseCommand.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using battle::CommandCenter;
using kestrel::testing::LogCapture;

// The delay from arrival to due, 0.1875 s. The tests mostly run 0.3 s to be well past it, and stay
// below it to look at an entry that is still blending.
constexpr float kDue = 0.125f + 0.0625f;

class PoseQueue : public testing::RemoteAgentWorld {
 protected:
  // Moves along x with y and z at 0. Without a yaw the entry carries no rotation, so it can start
  // no aim blend.
  void Pose(float x, std::optional<float> yaw = std::nullopt) {
    agent_->EnqueuePose(x, 0.0f, 0.0f, yaw, std::nullopt, std::nullopt);
  }
  void Kind(int32_t kind, engine::Vector3 position = {}) {
    // The last angles are passed back in, so a kind entry brings no turn of its own. The position
    // does count: left out, it is the origin.
    agent_->EnqueuePoseKind(kind, position, agent_->GetLastEuler());
  }
  int32_t Motion() const { return c_->GetMotionState(); }
};

TEST_F(PoseQueue, AnEntryIntoAnEmptyQueueBeginsNextFrameAndReachesItsPoseWhenDue) {
  Pose(3);
  EXPECT_EQ(agent_->PendingPoseCount(), 1u);
  EXPECT_EQ(agent_->GetCurrentEntry(), nullptr) << "nothing begins before the next walk";
  Step(0.01f);
  ASSERT_NE(agent_->GetCurrentEntry(), nullptr);
  EXPECT_TRUE(c_->IsBlending(battle::channel::PositionB{}));
  // With the first step this makes 0.1775 s, just short of 0.1875 s. The next 0.02 s reach 0.1975
  // s and pass it.
  Run(kDue - 0.02f);
  EXPECT_EQ(agent_->PendingPoseCount(), 1u) << "not due yet";
  Run(0.02f);
  EXPECT_EQ(agent_->PendingPoseCount(), 0u);
  EXPECT_EQ(agent_->GetCurrentEntry(), nullptr);
  EXPECT_EQ(c_->GetPosition(), (engine::Vector3{3, 0, 0}));
}

TEST_F(PoseQueue, AfterAStallOverdueEntriesApplyInOneFrameOldestFirst) {
  Kind(2, {1, 0, 0});
  Pose(2);
  Kind(3, {4, 0, 0});
  // A single frame of 0.5 s makes the three entries due together. Applied in another order, the
  // end position or the motion state would differ.
  Step(0.5f);
  EXPECT_EQ(agent_->PendingPoseCount(), 0u);
  EXPECT_EQ(c_->GetPosition(), (engine::Vector3{4, 0, 0})) << "the last pose stays";
  EXPECT_EQ(agent_->GetPoseCounter(), 3);
  EXPECT_EQ(Motion(), 3) << "the walk's final kind";
}

TEST_F(PoseQueue, ABegunEntryHoldsBackTheEntriesBehindIt) {
  Pose(1);
  Step(0.01f);  // begun
  Step(0.1f);
  Pose(2);      // due 0.1875 s from now
  // The clock reaches 0.21 s. The first entry was due at 0.1875 s; the second arrived at 0.11 s
  // and is due at 0.2975 s, so it begins here and stays queued.
  Step(0.1f);   // the first falls due; the second begins
  EXPECT_EQ(c_->GetPosition(), (engine::Vector3{1, 0, 0}));
  EXPECT_EQ(agent_->PendingPoseCount(), 1u);
  EXPECT_NE(agent_->GetCurrentEntry(), nullptr);
}

TEST_F(PoseQueue, AnUnchangedPositionGivesNoPositionBlend) {
  Pose(4);
  Run(0.3f);
  // Repeats x = 4 and changes the yaw, so of the two blends just the one for the aim has anything
  // to do.
  Pose(4, 90.0f);
  Step(0.01f);
  EXPECT_FALSE(c_->IsBlending(battle::channel::PositionB{}));
  EXPECT_TRUE(c_->IsBlending(battle::channel::AimRotationB{}));
}

TEST_F(PoseQueue, WithThePositionFollowSuspendedOnlyTheAimMovesUntilThePoseKindChanges) {
  const engine::Vector3 start = c_->GetPosition();
  agent_->SuspendPoseTimes(true, false);
  Pose(7, 45.0f);
  Step(0.01f);
  EXPECT_FALSE(c_->IsBlending(battle::channel::PositionB{}));
  EXPECT_TRUE(c_->IsBlending(battle::channel::AimRotationB{}));
  Run(0.3f);
  EXPECT_EQ(c_->GetPosition(), start);
  EXPECT_EQ(agent_->GetPositionTime(), std::numeric_limits<float>::infinity());

  Kind(2, {8, 0, 0});
  Run(0.3f);
  EXPECT_EQ(Motion(), 2);
  // The kind was queued 0.3 s ago and was applied 0.19 s later, the first frame past 0.1875 s.
  // From that moment following waits another 0.15 s, which makes 0.34 s after queueing.
  EXPECT_FLOAT_EQ(agent_->GetPositionTime(), now_ - 0.3f + 0.19f + 0.15f) << "0.15 s after the change";
  EXPECT_EQ(agent_->GetRotationTime(), -1) << "a time never suspended stays";
  // Brings the clock to 0.5 s after queueing, past the 0.34 s, so the next pose begins with
  // following switched on.
  Run(0.2f);
  Pose(9);
  Run(0.3f);
  EXPECT_EQ(c_->GetPosition(), (engine::Vector3{9, 0, 0})) << "following again";
}

TEST_F(PoseQueue, KindOneUnderTheBodyOverrideChangesNothing) {
  Kind(2);
  Run(0.3f);
  c_->SetBodyOverride(true);
  // Suspended on purpose: a kind that takes effect would bring the infinite time down, so its
  // staying infinite shows that the entry was ignored altogether.
  agent_->SuspendPoseTimes(true, true);
  Kind(1);
  Run(0.3f);
  EXPECT_EQ(Motion(), 2);
  EXPECT_EQ(agent_->GetPositionTime(), std::numeric_limits<float>::infinity()) << "no resume either";
  c_->SetBodyOverride(false);
}

TEST_F(PoseQueue, EachPoseKindTakesItsMotionStateAndTheRopeKindsTurnToTheStoredRopeRotations) {
  // A turn of 30 degrees keeps the stored rope rotation away from the identity that each case
  // starts from, so a turn that was left out can be seen.
  c_->SetRopeRotation(engine::Quaternion::Euler(0, 30, 0));
  const struct {
    int32_t kind;
    int32_t motion;  // -1: unchanged
    int rope;        // 1 upright, 2 inverted
  } cases[] = {{1, 1, 0},   {2, 2, 0},   {3, 3, 0},   {4, 4, 0},   {5, 5, 0},   {6, 6, 0},   {7, 18, 1},
               {8, 19, 2},  {9, 27, 1},  {10, 28, 2}, {11, 25, 0}, {12, 24, 0}, {13, 33, 0}, {14, 34, 0},
               {15, 23, 0}, {16, 31, 0}, {17, 22, 0}, {18, 32, 0}, {19, 35, 0}, {20, 36, 0}, {21, -1, 0},
               {22, 42, 0}, {23, 43, 0}, {24, 44, 0}, {25, 45, 0}, {26, 46, 0}, {27, 47, 0}, {28, 48, 0},
               {29, -1, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.kind);
    // Sets a kind that is not in the table, so each case is a change of kind. Motion state 50
    // below is not in the table either and marks the cases that change nothing.
    agent_->SetPoseKind(0);
    CommandCenter::SetMotionState(c_.get(), 50);
    c_->SetRotationKeepViewPoint(engine::Quaternion::identity());
    c_->SetLookRotation(engine::Quaternion::identity());
    Kind(k.kind);
    Run(0.25f);
    EXPECT_EQ(Motion(), k.motion < 0 ? 50 : k.motion);
    // Compared within a degree.
    const auto near = [](engine::Quaternion a, engine::Quaternion b) { return engine::Quaternion::Dot(a, b) > 0.9999f; };
    if (k.rope == 1) {
      EXPECT_TRUE(near(c_->GetRotation(), c_->GetRopeRotationA()));
      EXPECT_TRUE(near(c_->GetLookRotation(), c_->GetRopeUprightRotation()));
    } else if (k.rope == 2) {
      EXPECT_TRUE(near(c_->GetRotation(), c_->GetRopeRotationB()));
      EXPECT_TRUE(near(c_->GetLookRotation(), c_->GetRopeInvertedRotation()));
    }
  }
}

TEST_F(PoseQueue, KindsOutsideTheTableAreLoggedAndDroppedWhenQueued) {
  LogCapture log;
  for (int32_t kind : {30, 1000, -1}) {
    Kind(kind);
    agent_->EnqueueBlendSet(kind, {}, {}, {});
  }
  EXPECT_EQ(agent_->PendingPoseCount(), 0u);
  // Three kinds through two calls give six messages. 30 is the first value above the range and -1
  // the first below it.
  EXPECT_EQ(log.Count("outside 0 to 29"), 6u) << log.Dump();
  Run(0.3f);
  EXPECT_EQ(agent_->GetPoseCounter(), 0);
}

TEST_F(PoseQueue, ABlockedCharacterIgnoresTheActionsButStillBlends) {
  Kind(2);
  Run(0.3f);
  c_->SetBlockedState(1);
  Kind(4, {6, 0, 0});
  // The block holds back the change to motion state 4, but the entry still moves the character and
  // is still counted, as the second of two.
  Run(0.3f);
  EXPECT_EQ(c_->GetPosition(), (engine::Vector3{6, 0, 0}));
  EXPECT_EQ(Motion(), 2);
  EXPECT_EQ(agent_->GetPoseCounter(), 2);
  c_->SetBlockedState(0);
}

TEST_F(PoseQueue, ABlendSetSuspendsFollowingTakesItsKindsStateAndHandsOverTheRecord) {
  const struct {
    int32_t kind;
    int32_t motion;  // -1: unchanged
  } cases[] = {{0, -1}, {21, 41}, {29, 49}, {3, 3}};
  // Kinds 21 and 29 give states 41 and 49 here, although as plain pose kinds they change nothing.
  // Kind 0 leaves the state at 50.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.kind);
    CommandCenter::SetMotionState(c_.get(), 50);
    agent_->SetPoseTimes(-1, -1);
    agent_->SetPoseKind(5);
    net::NetPoseDelta record;
    record.Field1 = 0.5f;
    // The z value is the kind, so each case ends at a place of its own and cannot pass on the
    // position reached by the case before.
    record.Field2 = net::NetVector3{2, 0, static_cast<float>(k.kind)};
    agent_->EnqueueBlendSet(k.kind, record, agent_->GetLastPosition(), agent_->GetLastEuler());
    // Just past the due time of 0.1875 s: the state is set and the record's blend is running. By
    // 0.8 s it has reached the record's position.
    Run(0.2f);
    EXPECT_EQ(Motion(), k.motion < 0 ? 50 : k.motion);
    EXPECT_EQ(agent_->GetPoseCounter(), 0);
    EXPECT_EQ(agent_->GetPositionTime(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(agent_->GetRotationTime(), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(c_->IsBlending(battle::channel::PositionB{})) << "the record's blend";
    Run(0.6f);
    EXPECT_EQ(c_->GetPosition(), (engine::Vector3{2, 0, static_cast<float>(k.kind)}));
  }
}

TEST_F(PoseQueue, ReleaseDropsTheQueuedEntriesUnapplied) {
  Kind(3, {5, 0, 0});
  Pose(6);
  // Begins the head entry, so the release meets one entry in progress and one still waiting, and
  // has to drop both.
  Step(0.01f);
  agent_->Release();
  EXPECT_EQ(agent_->PendingPoseCount(), 0u);
  EXPECT_EQ(agent_->GetCurrentEntry(), nullptr);
  agent_->Release();  // a second release does nothing
  EXPECT_TRUE(agent_->IsReleased());
}

}  // namespace
}  // namespace kestrel::character
