// The trigger item's two-phase action: when its three callbacks run, what an
// early exit stops, and the end callback's last word on the next state.

#include <gtest/gtest.h>

#include "ThrownWorld.h"
#include "character/items/TriggerItemController.h"
#include "config/tables/loadout_tables.gen.h"

namespace kestrel::character {
namespace {

// Feeds input code 12 with a set of callbacks to a TriggerItemController, steps time with Frame,
// and checks which callbacks ran and which state is current. The fixture builds one item for the
// character c_, rewrites the timing columns on that item's config rows, and puts the old values
// back in TearDown. A test calls Controller() before it sends input, because that adopts the
// controller and enters its default state. The empty state class gives the tests somewhere to go
// besides the default and fire states.
class PlainActionStateForTest final : public ActionState {};

class TriggerItem : public testing::ThrownWorld {
 protected:
  void SetUp() override {
    ThrownWorld::SetUp();
    {
      kestrel::testing::LogCapture quiet;
      trigger_ = std::make_unique<Equipment>(kInteract, c_.get());
    }
    // Column 13 = 0.5, column 14 = 1.0 and factor 2 on the item's rows, put back afterwards.
    row_ = const_cast<config::EquipmentRow*>(trigger_->GetConfig());
    rowE_ = const_cast<config::EquipmentRowE*>(trigger_->GetConfigE());
    ASSERT_NE(row_, nullptr);
    // An item without a factor row saves 1 here, and TearDown then has no row to write it to.
    saved_ = {row_->GetColumn13(), row_->GetColumn14(), rowE_ ? rowE_->GetColumn3() : 1.0f};
    row_->SetColumn13(0.5f);
    row_->SetColumn14(1.0f);
    if (rowE_) rowE_->SetColumn3(2.0f);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so row_ can be null here.
    if (row_) {
      row_->SetColumn13(saved_[0]);
      row_->SetColumn14(saved_[1]);
    }
    if (rowE_) rowE_->SetColumn3(saved_[2]);
    ThrownWorld::TearDown();
    trigger_.reset();
  }
  TriggerItemController& Controller() {
    auto& t = Adopt<TriggerItemController>(*trigger_);
    t.GetDefaultState()->Enter();
    return t;
  }

  std::unique_ptr<Equipment> trigger_;
  config::EquipmentRow* row_ = nullptr;
  config::EquipmentRowE* rowE_ = nullptr;
  std::array<float, 3> saved_{};
};

TEST_F(TriggerItem, TheMiddleCallbackRunsOneSecondAfterTheStartAndTheEndTwoSecondsLater) {
  if (!rowE_) GTEST_SKIP() << "the sample item has no factor row";
  TriggerItemController& t = Controller();
  std::vector<std::string> calls;
  t.HandleInputPhase(12, TriggerCallbacks{[&] { calls.push_back("start"); }, [&] { calls.push_back("middle"); },
                                          [&] { calls.push_back("end"); }});
  EXPECT_EQ(Current(t), t.GetFireState());
  EXPECT_EQ(calls, std::vector<std::string>{"start"});
  EXPECT_EQ(c_->GetActionId(), 16);
  // 1.5 matches columns 13 and 14 added, 0.5 + 1.0, and 2.0 matches the factor, so the action
  // carries its unscaled length and the factor apart.
  EXPECT_FLOAT_EQ(c_->Get(battle::prop::PlayAction{}).Params.First, 1.5f);
  EXPECT_FLOAT_EQ(c_->Get(battle::prop::PlayAction{}).Params.Second, 2.0f);
  // The phases last 0.5 x 2 = 1 s and 1.0 x 2 = 2 s. The frames stop at 0.95, 1.05, 2.95 and 3.10
  // s. Whether the second phase counts from 1.0 or from the frame at 1.05, its end at 3.0 or 3.05
  // lies between the last two stops.
  Frame(0.95f);
  EXPECT_EQ(calls.size(), 1u);
  Frame(0.1f);
  EXPECT_EQ(calls.back(), "middle") << "1 s after the start";
  Frame(1.9f);
  EXPECT_EQ(calls.size(), 2u);
  Frame(0.15f);
  EXPECT_EQ(calls.back(), "end") << "2 s after the middle";
  EXPECT_EQ(Current(t), t.GetDefaultState());
}

TEST_F(TriggerItem, ANullStartStillRunsAndAnEarlyExitRunsNeitherLaterCallback) {
  TriggerItemController& t = Controller();
  int middle = 0, end = 0;
  t.HandleInputPhase(12, TriggerCallbacks{{}, [&] { ++middle; }, [&] { ++end; }});
  ASSERT_EQ(Current(t), t.GetFireState());
  // Short of the middle phase, so both later callbacks are still due when the other state is
  // entered.
  Frame(0.2f);
  auto* other = t.AddState<PlainActionStateForTest>(nullptr);
  other->Enter();
  Frame(5.0f);
  EXPECT_EQ(middle + end, 0) << "leaving stops the phase timer";

  kestrel::testing::LogCapture log;
  t.GetDefaultState()->Enter();
  // The same input code with a payload of another type: the item stays in its default state and
  // logs once.
  t.HandleInputPhase(12, std::string("three callbacks"));
  EXPECT_EQ(Current(t), t.GetDefaultState());
  EXPECT_EQ(log.Count("trigger callbacks"), 1u);
}

TEST_F(TriggerItem, AnEndCallbackThatEntersAnotherStateWins) {
  TriggerItemController& t = Controller();
  auto* other = t.AddState<PlainActionStateForTest>(nullptr);
  // The end callback enters a state from inside the fire state's own ending. The return to the
  // default state must not come after it, or it would undo the callback's choice.
  t.HandleInputPhase(12, TriggerCallbacks{{}, {}, [other] { other->Enter(); }});
  // Each frame is longer than either phase, and two of them allow for one phase change per frame.
  Frame(10.0f);
  Frame(10.0f);
  EXPECT_EQ(Current(t), other);
}

}  // namespace
}  // namespace kestrel::character
