/*
 * Drives property and blend commands through CommandCenter and checks the written value, the
 * notifications and the number of timeline entries. A command captures the previous state when it
 * executes live; Rewind writes that state back, latest command first, and PlayTo applies the new
 * state again. Outside live play the facade does not submit, and the operations differ in whether
 * they then write directly or drop the request. PropertyBox and ChannelBox serve as targets whose
 * fields the tests set and read.
 */
#include <gtest/gtest.h>

#include "battle/BattleFixture.h"
#include "battle/commands/CommandCenter.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using testing::BattleFixture;
using testing::ChannelBox;
using testing::PropertyBox;

class ValueCommandTest : public BattleFixture {};

TEST_F(ValueCommandTest, ReplayRestoresThePreviousValueCapturedOnce) {
  PropertyBox<prop::SetIntB> target;
  target.value = 1;
  LiveAt(10);
  CommandCenter::SetIntB(&target, 5);  // A
  // Makes the value B captures (7) differ from the one A wrote (5), so B's undo cannot pass by
  // restoring A's value.
  target.value = 7;                     // a direct write between A and B
  LiveAt(11);
  CommandCenter::SetIntB(&target, 9);  // B
  EXPECT_EQ(target.value, 9);
  // A rewind to exactly 10 also undoes the command issued at 10, and PlayTo(11) below likewise
  // includes the one at 11. At 10.5 just A is applied again, which gives 5.
  Rewind(10);
  EXPECT_EQ(target.value, 1);  // B restored 7, then A restored 1
  PlayTo(10.5f);
  EXPECT_EQ(target.value, 5);
  PlayTo(11);
  EXPECT_EQ(target.value, 9);
  // A second rewind still restores what the live run saw.
  Rewind(10);
  EXPECT_EQ(target.value, 1);
}

TEST_F(ValueCommandTest, AReusedCommandCapturesAfresh) {
  PropertyBox<prop::SetFloatB> first, second;
  first.value = 1;
  second.value = 2;
  auto* command = SetFloatBCommand::Get()->Init(&first, 3);
  command->Execute();
  EXPECT_FLOAT_EQ(command->GetPrevious(), 1);
  // Hands the command back to its pool, which is why the next Get is expected to return the same
  // pointer.
  command->Dispose();
  auto* reused = SetFloatBCommand::Get()->Init(&second, 4);
  ASSERT_EQ(reused, command);
  // A flag left over from the first use would let the command skip its capture, and undoing it
  // would write 1, the first target's old value, into the second.
  EXPECT_FALSE(reused->IsExecuted());
  reused->Execute();
  // Undoes an executed command by writing back what it captured, here 2.
  reused->PrepareReplay();
  EXPECT_FLOAT_EQ(second.value, 2);
  reused->Dispose();
}

TEST_F(ValueCommandTest, FacadeChecksAndDirectWritesWhileReplaying) {
  PropertyBox<prop::SetItemId> item;
  PropertyBox<prop::SetItemCount> count;
  item.value = 3;
  count.value = 4;
  At(BattleSession::kReplaying, 10);
  CommandCenter::SetItemId(&item, 6);      // refused: written directly
  CommandCenter::SetItemCount(&count, 5);  // refused: dropped
  EXPECT_EQ(item.value, 6);
  EXPECT_EQ(count.value, 4);
  // Neither call may leave an entry, executed or waiting, because a replay must not add to the
  // timeline it is playing.
  EXPECT_EQ(Session().GetTimeline().HistoryCount() + Session().GetTimeline().PendingCount(), 0);

  LiveAt(12);
  CommandCenter::SetItemId(&item, 6);  // unchanged: nothing submitted
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), 0);
  CommandCenter::IncrementItemCount(&count);
  CommandCenter::DecrementItemCount(&count);
  CommandCenter::DecrementItemCount(&count);
  // Counts 4, 5, 4, 3. The three steps enter the history separately, although the first two cancel
  // out.
  EXPECT_EQ(count.value, 3);
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), 3);
}

// Both properties sit on one object, so a call that is given just the active property can still
// reach the ready flag beside it.
struct Controller : PropertyBox<prop::SetActive>, PropertyBox<prop::SetReadyFlag> {};

TEST_F(ValueCommandTest, SetActiveChecksTheManagerAndSwitchesTheReadyFlagOff) {
  LiveAt(10);
  Controller controller;
  // The casts pick one base, since both bases bring a member named value and controller.value
  // would be ambiguous.
  auto& active = static_cast<PropertyBox<prop::SetActive>&>(controller);
  auto& ready = static_cast<PropertyBox<prop::SetReadyFlag>&>(controller);
  active.value = true;
  ready.value = true;
  CommandCenter::SetActive(&active, true);
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), 0);
  CommandCenter::Deactivate(&active);
  // One entry for the active property and one for the ready flag it switches off.
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), 2);
  EXPECT_FALSE(active.value);
  EXPECT_FALSE(ready.value);

  PropertyBox<prop::SetActive> plain;
  CommandCenter::Activate(&plain);
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), 3);
  // Without a session the manager check fails, so the Deactivate below neither submits nor writes
  // and plain stays active.
  BattleManager::GetInstance()->SetSession(nullptr);
  CommandCenter::Deactivate(&plain);
  EXPECT_TRUE(plain.value);
}

struct Mover : IMotionStateProperty {
  MotionStateRecord Get(prop::SetMotionState) const override { return record; }
  void Set(prop::SetMotionState, const MotionStateRecord& r) override { record = r; }
  void OnAfterChange(prop::SetMotionState, const MotionStateRecord& previous) override {
    notified.push_back(previous.Id);
  }
  // Integer division puts 11 and 15 into group 1 and 23 into group 2, the two cases the test
  // needs.
  int GetMotionGroup(int id) const override { return id / 10; }
  MotionStateRecord record{11, 0, 2.0f};
  std::vector<int> notified;
};

TEST_F(ValueCommandTest, MotionStateKeepsItsGroupStartWithinAGroup) {
  Mover mover;
  LiveAt(20);
  CommandCenter::SetMotionState(&mover, 11);  // same state: identical record, still notified
  EXPECT_EQ(mover.record, (MotionStateRecord{11, 0, 2.0f}));
  CommandCenter::SetMotionState(&mover, 15);  // same group
  EXPECT_EQ(mover.record, (MotionStateRecord{15, 0, 2.0f}));
  CommandCenter::SetMotionState(&mover, 23);  // another group
  // Leaving group 1 changes the second field from 0 to 1 and restarts the third at the battle
  // time, 20. The move from 11 to 15 kept both.
  EXPECT_EQ(mover.record, (MotionStateRecord{23, 1, 20.0f}));
  // The ids are those held before the change: 11 when 11 is set again, 11 before 15, and 15 before
  // 23.
  EXPECT_EQ(mover.notified, (std::vector<int>{11, 11, 15}));
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), 3);
}

TEST_F(ValueCommandTest, NotifiedOperationsCallAroundTheChange) {
  PropertyBox<prop::SetActiveItemId> held;
  held.value = 1;
  At(BattleSession::kReplaying, 5);
  CommandCenter::SetActiveItemId(&held, 2);
  EXPECT_EQ(held.value, 2);
  EXPECT_EQ(held.notes, (std::vector<std::string>{"before", "after"}));
  // The call before the change receives the new value, 2, and the one after it the replaced value,
  // 1.
  EXPECT_EQ(held.befores, (std::vector<uint16_t>{2}));
  EXPECT_EQ(held.afters, (std::vector<uint16_t>{1}));

  PropertyBox<prop::SetSelfValue> self;
  CommandCenter::SetSelfValue(&self, 3);  // refused, still notified, not written
  EXPECT_EQ(self.value, 0);
  EXPECT_EQ(self.afters, (std::vector<int32_t>{0}));

  PropertyBox<prop::SetStage> stage;
  LiveAt(6);
  CommandCenter::SetStageB(&stage, 4);
  // Reaches the same property as SetStageB, so the value is already 4 and a second entry is still
  // made.
  CommandCenter::SetStage(&stage, 4);  // no unchanged check
  EXPECT_EQ(stage.value, 4u);
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), 2);
}

TEST_F(ValueCommandTest, PlayActionRecordsThePreviousActionAndTheStart) {
  PropertyBox<prop::PlayAction> character;
  LiveAt(3);
  CommandCenter::PlayActionWith(&character, 7, 0.5f, 2);
  LiveAt(4);
  CommandCenter::ClearAction(&character);
  // Clearing is recorded as playing action 0: it keeps 7 as the previous action, starts at 4 and
  // replaces the parameters given to PlayActionWith by the default ones.
  EXPECT_EQ(character.value, (ActionRecord{0, 7, 4.0f, CommandCenter::kDefaultActionParams}));
}

class BlendCommandTest : public BattleFixture {};

TEST_F(BlendCommandTest, WeightBlendReplayedFromBeforeItsStart) {
  ChannelBox<channel::Weight> weight;
  // Gives the channel the state of an earlier blend, so the undo has to bring back values that
  // differ from a fresh channel's.
  weight.visible = 0.2f;
  weight.duration = 0.3f;
  weight.from = 0.1f;
  weight.to = 0.2f;
  weight.start = 4;
  LiveAt(10);
  CommandCenter::BlendWeight(&weight, 0.5f, 0.2f, 1.0f);
  EXPECT_FLOAT_EQ(weight.duration, 0.5f);
  EXPECT_FLOAT_EQ(weight.from, 0.2f);
  EXPECT_FLOAT_EQ(weight.to, 1.0f);
  EXPECT_FLOAT_EQ(weight.start, 10);
  EXPECT_TRUE(weight.blending);
  weight.visible = 0.6f;  // the owner advanced it

  Rewind(9);
  EXPECT_FLOAT_EQ(weight.visible, 0.2f);  // back to the blend's start value
  EXPECT_FLOAT_EQ(weight.duration, 0.3f);
  EXPECT_FLOAT_EQ(weight.from, 0.1f);
  EXPECT_FLOAT_EQ(weight.to, 0.2f);
  EXPECT_FLOAT_EQ(weight.start, 4);
  EXPECT_FALSE(weight.blending);
  PlayTo(10);
  EXPECT_TRUE(weight.blending);
  // The replayed blend starts at its command's time and from 0.2, the value it was given, not from
  // the 0.6 the owner had reached.
  EXPECT_FLOAT_EQ(weight.start, 10);
  EXPECT_FLOAT_EQ(weight.from, 0.2f);
}

TEST_F(BlendCommandTest, TwoBlendsOnOneChannelUnwindInTurn) {
  ChannelBox<channel::Position> position;
  LiveAt(10);
  CommandCenter::BlendPosition(&position, {0, 0, 0}, {1, 0, 0}, 2);
  LiveAt(11);
  CommandCenter::BlendPosition(&position, {1, 0, 0}, {2, 0, 0}, 2);
  // Crosses both blends. The second restores the first one's state, then the first restores the
  // untouched channel with its zero target and zero duration.
  Rewind(10);
  EXPECT_EQ(position.to, (engine::Vector3{0, 0, 0}));
  EXPECT_FLOAT_EQ(position.duration, 0);
  PlayTo(10.5f);
  EXPECT_EQ(position.to, (engine::Vector3{1, 0, 0}));
  EXPECT_FLOAT_EQ(position.start, 10);
}

TEST_F(BlendCommandTest, StopKeepsTheValueBeforeTheEndAndSnapsAtIt) {
  ChannelBox<channel::Weight> weight;
  LiveAt(10);
  CommandCenter::BlendWeight(&weight, 2, 0, 1);
  weight.visible = 0.5f;
  LiveAt(11);
  // At 11 the blend of 2 seconds begun at 10 is halfway, so stopping leaves the visible value
  // where the owner put it.
  CommandCenter::StopWeightBlend(&weight);
  EXPECT_FALSE(weight.blending);
  EXPECT_FLOAT_EQ(weight.visible, 0.5f);

  ChannelBox<channel::Weight> other;
  LiveAt(10);
  CommandCenter::BlendWeight(&other, 2, 0, 1);
  LiveAt(12);
  // 12 is 10 + 2, the blend's end, so the stop writes the target 1 even though nothing advanced
  // the visible value.
  CommandCenter::StopWeightBlend(&other);
  EXPECT_FLOAT_EQ(other.visible, 1);

  // Falls after the stop at 11 and before the stop at 12, so other is blending again while weight
  // stays stopped.
  Rewind(11.5f);  // only the second stop is replayed
  EXPECT_TRUE(other.blending);
  EXPECT_FALSE(weight.blending);
}

TEST_F(BlendCommandTest, EveryChannelHasItsBlendAndStopCommand) {
  ChannelBox<channel::LookRotationB> look;
  ChannelBox<channel::ExtraRotation> extra;
  LiveAt(1);
  CommandCenter::BlendLookRotationB(&look, engine::Quaternion::identity(), engine::Quaternion::Euler(0, 90, 0), 1);
  CommandCenter::BlendExtraRotation(&extra, engine::Quaternion::identity(), engine::Quaternion::Euler(0, 45, 0), 1);
  CommandCenter::StopLookRotationBlendB(&look);
  CommandCenter::StopExtraRotationBlend(&extra);
  EXPECT_FALSE(look.blending);
  EXPECT_FALSE(extra.blending);
  auto* stop = StopLookRotationBlendBCommand::Get();
  // The text has the channel's B before "Blend", unlike the class name, so a search in the logs
  // needs this spelling.
  EXPECT_EQ(stop->Describe(), "StopLookRotationBBlendCommand");
  // This command was not submitted, so the test has to give it back itself.
  stop->Dispose();
}

}  // namespace
}  // namespace kestrel::battle
