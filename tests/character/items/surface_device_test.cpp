// The surface device: the placement search, the phases of placing, the quick
// drop and the pick-up by walking back to the dropped device.

#include <gtest/gtest.h>

#include "DeviceWorld.h"
#include "battle/session/InputState.h"
#include "battle/systems/FeedbackEvents.h"
#include "character/items/SurfaceDeviceController.h"
#include "character/operations/ActionChannelButton.h"
#include "settings/BattleSettings.h"
#include "settings/DeviceToolConfigs.h"
#include "support/LogCapture.h"
#include "ui/panels/hints/HintCenter.h"

namespace kestrel::character {
namespace {

/// The agent's readiness as the test sets it.
class Surface final : public SurfaceDeviceController {
 public:
  using SurfaceDeviceController::SurfaceDeviceController;
  // Replaces the agent's own readiness by the field, which a test can flip between two calls on
  // the same controller. It starts as true, so a test of the unready case has to clear it.
  bool BothReadyFlags() const override { return ready; }
  bool ready = true;
};

// Fixture that builds the device in its idle state, with the character at the origin, and collects
// the feedback events posted meanwhile. The posted list is not emptied by SetUp; a test that
// compares it clears it first.
class SurfaceDevices : public testing::DeviceWorld {
 protected:
  void SetUp() override {
    DeviceWorld::SetUp();
    config_.CheckBox.Bounds = {{0, 0.5f, 1.5f}, {0.6f, 1.0f, 0.3f}};
    config_.DeviceOffset = {0, 0, 0.25f};
    // Both distances are squared: 1 means 1 m for the pick-up and 4 means 2 m for leaving. The gap
    // between them keeps a device just dropped from being taken back at once.
    config_.PickUpDistanceSq = 1;
    config_.LeaveDistanceSq = 4;
    feedback_ = battle::FeedbackEvents::GetInstance().AddListener(
        [this](const battle::FeedbackEvent& e) { posted_.push_back(e); });
    Stand({0, 0, 0});
  }
  void TearDown() override {
    // The listener captures this fixture, while the event source is reached through GetInstance
    // and is not part of it. Without the removal, a later event would write into a fixture that is
    // gone.
    battle::FeedbackEvents::GetInstance().RemoveListener(feedback_);
    DeviceWorld::TearDown();
  }
  Surface& Make(int32_t uses = 1) {
    Surface& t = MakeDevice<Surface>(config_);
    // The use count is set before the idle state is entered, so the first idle update already sees
    // it.
    item_->Set(battle::prop::SetItemCount{}, uses);
    t.GetIdleState()->Enter();
    t.UpdateStates();
    return t;
  }
  /// The dropped device's trigger, entered, with the device at the point.
  void EnterDeviceTrigger(Surface& t, engine::Vector3 at, ecs::PackedId id) {
    // The trigger and the device's body are separate objects. The link on the trigger leads to the
    // id holder on the body, and the body's position is the one the distances are meant to start
    // from.
    engine::Ref<engine::GameObject> body = Made("Device");
    body->transform()->SetPosition(at);
    engine::Ref<PackedIdHolder> holder = body->AddComponent<PackedIdHolder>();
    holder->SetId(id);
    engine::Ref<engine::GameObject> trigger = Made(DeviceTargetTracker::kTriggerName);
    trigger->SetTag(DeviceTargetTracker::kTriggerTag);
    trigger->AddComponent<DeviceTargetLink>()->Target = holder;
    // The declared type matters: std::any keeps the exact type it is given, so a pointer to
    // BoxCollider would not be found by a cast to a pointer to Collider.
    engine::Collider* collider = trigger->AddComponent<engine::BoxCollider>().get();
    t.OnTriggerEnter(std::any(collider));
  }

  settings::DeviceToolConfig config_;
  int feedback_ = 0;
  std::vector<battle::FeedbackEvent> posted_;
};

TEST_F(SurfaceDevices, TheActionButtonPressedWhileTheDropIsOfferedDropsTheDevice) {
  Surface& t = Make(1);
  t.ready = false;
  Step();
  agent_->GetRequestChannels().Update();
  // The drop has to be first in the action channel before the press, or the poll below would not
  // show that the press reached it.
  ASSERT_EQ(agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel), &t.GetQuickAction());
  battle::InputState& in = battle::InputState::GetInstance();
  in.HintActionPressed = true;
  EXPECT_TRUE(ActionChannelButton::Poll(*agent_)) << "the press is the drop's";
  // The input state is shared through GetInstance, so the press is taken back rather than left for
  // later polls.
  in.HintActionPressed = false;
  EXPECT_EQ(Count(660), 1u);
  EXPECT_EQ(Phase(), 5);
  EXPECT_EQ(item_->GetUseCount(), 0);
}

TEST_F(SurfaceDevices, EachDeviceOfTheKitIsItsOwnObjectOfTheDevicesKindAndTheCharacter) {
  Surface& t = Make(2);
  t.DeployDirect();
  t.DeployDirect();
  ASSERT_EQ(objects_.size(), 2u);
  EXPECT_NE(objects_[0]->GetId(), objects_[1]->GetId()) << "a second device is not the first one again";
  // Kind and slot are the same for both ids, so the difference checked above has to come from the
  // rest of the id.
  for (const auto& object : objects_) {
    EXPECT_EQ(PackedIdUtil::GetKind(object->GetId().value), static_cast<uint32_t>(SurfaceDeviceController::kObjectKind));
    EXPECT_EQ(PackedIdUtil::GetSlot(object->GetId().value), item_->GetSlotId());
  }
  EXPECT_EQ(item_->GetUseCount(), 0);
}

TEST_F(SurfaceDevices, ADroppedDeviceIsTakenBackOnlyAfterTheCharacterFirstWentAway) {
  // The single use matters: the drop brings the count to 0, and with uses left no pick-up is
  // checked.
  Surface& t = Make(1);
  t.DeployDirect();
  ASSERT_EQ(objects_.size(), 1u);
  EXPECT_EQ(objects_[0]->launched, 1) << "the drop starts the device's throw view";
  EXPECT_EQ(Count(660), 1u);
  EXPECT_EQ(Phase(), 5);
  EXPECT_EQ(item_->GetUseCount(), 0);
  EXPECT_TRUE(t.IsDropped());
  // The device lies at the origin, so the character's z in the walk below is its distance from the
  // device.
  EnterDeviceTrigger(t, {0, 0, 0}, objects_[0]->GetId());

  struct Walk {
    float z;
    size_t recalls;
    const char* why;
  };
  // The order of the steps is part of the test, since the controller remembers that the character
  // went away. At 2.0 m the square 4 is not beyond the limit, at 2.01 m it is 4.0401. On the way
  // back 1.01 m gives 1.0201, still too far, and 1.0 m gives 1, which is enough. The first step is
  // at that same 1.0 m and recalls nothing.
  for (const Walk& w : {Walk{1.0f, 0, "just dropped: not yet"}, Walk{2.0f, 0, "at the leave distance"},
                        Walk{2.01f, 0, "beyond it: now it may be taken"}, Walk{1.01f, 0, "beyond the pick-up"},
                        Walk{1.0f, 1, "at the pick-up distance"}}) {
    SCOPED_TRACE(w.why);
    Stand({0, 0, w.z});
    Step();
    EXPECT_EQ(Count(366), w.recalls);
  }
  EXPECT_EQ(Count(659), 1u);
  EXPECT_EQ(Phase(), 0);
  EXPECT_EQ(t.GetRecallTargetId(), objects_[0]->GetId());
}

TEST_F(SurfaceDevices, WhileUsesRemainNothingIsTakenBackAndNoUseDropsNothing) {
  Surface& t = Make(2);
  // The device lies 0.5 m away, well inside the pick-up distance of 1 m, so nearness is not what
  // prevents the recall.
  EnterDeviceTrigger(t, {0, 0, 0.5f}, ecs::PackedId(PackedIdUtil::Compose(35, 1, 1, 3)));
  SetDevicePhase(5);
  Step();
  EXPECT_EQ(Count(366), 0u) << "uses left: no pick-up check";

  item_->Set(battle::prop::SetItemCount{}, 0);
  SetDevicePhase(0);
  t.DeployDirect();
  EXPECT_TRUE(objects_.empty());
  EXPECT_EQ(Count(660), 0u);
}

TEST_F(SurfaceDevices, PlacingMovesThePhaseThroughOneToThreeOrBackToZero) {
  for (bool finish : {true, false}) {
    SCOPED_TRACE(finish ? "finished" : "left early");
    // The config is filled before the device is made. With a place time of 1 s, the first step
    // reaches half of it and the next 0.6 s run past the end.
    config_.PlaceTime = 1;
    Surface& t = Make(1);
    t.GetPlaceState()->Enter();
    t.UpdateStates();
    EXPECT_EQ(Phase(), 1);
    Step(0.5f);
    EXPECT_GT(t.GetViewValue(), 0.4f) << "the view follows the progress";
    if (finish) {
      Step(0.6f);
    } else {
      // Leaving through the cancel state at half the time has to undo both the phase and the view
      // value, whereas a finished placement resets the view alone and keeps phase 3.
      t.GetCancelState()->Enter();
      t.UpdateStates();
    }
    EXPECT_EQ(Phase(), finish ? 3 : 0);
    EXPECT_EQ(t.GetViewValue(), 0);
    TearDown();
    SetUp();
  }
}

TEST_F(SurfaceDevices, APlacementWhileADeviceIsOutIsAbandoned) {
  Surface& t = Make(1);
  // Phase 3 is what a finished placement leaves behind, so the place state is entered here with a
  // device already out.
  SetDevicePhase(3);
  const int switches = agent_->GetSwitchRequestCount();
  t.GetPlaceState()->Enter();
  t.UpdateStates();
  // One update takes up the place state and the next carries out its retreat to idle, so the
  // result is read after both.
  t.UpdateStates();
  EXPECT_EQ(Current(t), t.GetIdleState());
  EXPECT_GT(agent_->GetSwitchRequestCount(), switches) << "back to the hand-slot item";
  EXPECT_EQ(Phase(), 3) << "left as it was";
  Step(2);
  EXPECT_TRUE(objects_.empty());
}

TEST_F(SurfaceDevices, ThePlacementIsFoundInFrontAndWhilePlacingOnlyTheWalkIsTested) {
  Floor();
  Surface& t = Make(1);
  t.ready = false;
  t.UpdatePlacement();
  EXPECT_FALSE(t.IsPlacementValid()) << "not ready";
  t.ready = true;
  // Readiness is flipped without another UpdatePlacement, so the query itself has to take the flag
  // into account.
  ASSERT_TRUE(t.IsPlacementValid());
  EXPECT_EQ(t.GetPreviewPose().GetPosition(), engine::Vector3(0, 0, 0.25f)) << "the found point, offset";

  t.GetPlacementPose().SetPosition({0, 3, 1});  // a step no one walks up
  t.GetPlaceState()->Enter();
  t.UpdateStates();
  // The pending hint is cleared first, so that the text found afterwards can come only from the
  // query below.
  battle::BattleHints::GetInstance().SetPendingHint(0);
  EXPECT_FALSE(t.IsPlacementValid());
  EXPECT_EQ(battle::BattleHints::GetInstance().GetPendingHint(),
            settings::BattleSettings::GetInstance().HintTextIds.NoRoomToPlace);
  t.GetPlacementPose().SetPosition({0, 0, 1});
  EXPECT_TRUE(t.IsPlacementValid());
}

TEST_F(SurfaceDevices, TheIdleStateOffersUseOrTheDropAndShowsTheReadyHintOnce) {
  Surface& t = Make(1);
  t.ready = false;
  // Make has already run an idle update with the ready flag set, so events from before this point
  // are dropped.
  posted_.clear();
  Step();
  agent_->GetRequestChannels().Update();
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel), &t.GetQuickAction())
      << "not ready: the drop is offered";
  EXPECT_TRUE(posted_.empty());

  t.ready = true;
  // Two ready steps in a row have to post a single event; the list is compared as a whole, so a
  // repeat would fail.
  Step();
  Step();
  EXPECT_EQ(posted_, (std::vector<battle::FeedbackEvent>{{368, 0, 2.7f}})) << "once";
  agent_->GetRequestChannels().Update();
  EXPECT_NE(agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel), &t.GetQuickAction());

  t.ready = false;
  // The device is unready again, which alone would offer the drop as above. The motion state has
  // to win and leave the channel empty.
  c_->SetMotionState({38, 0, 0});
  Step();
  agent_->GetRequestChannels().Update();
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel), nullptr)
      << "no drop in motion states 37 to 41";
}

TEST_F(SurfaceDevices, AnUnknownStanceUsesTheStandingAnchorsLogged) {
  Surface& t = Make(1);
  struct Case {
    int32_t motion;
    bool behind;
    std::pair<int32_t, int32_t> anchors;
    bool logged;
  };
  // Defaults: 0 front, 1 behind; 2 stand front, 3 stand behind, 4 crouch front, 5 crouch behind.
  for (const Case& c : {Case{1, false, {0, 2}, false}, Case{3, true, {1, 5}, false}, Case{6, true, {1, 3}, true}}) {
    SCOPED_TRACE(c.motion);
    // One controller serves all the cases, because the anchors are worked out from the motion
    // state at each call. The pair holds the standing place first and the hands second.
    c_->SetMotionState({c.motion, 0, 0});
    kestrel::testing::LogCapture log;
    EXPECT_EQ(t.GetStanceAnchors(c.behind), c.anchors);
    EXPECT_EQ(log.Contains("motion state 6"), c.logged);
  }
}

}  // namespace
}  // namespace kestrel::character
