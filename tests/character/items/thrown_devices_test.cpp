// Retrievable thrown devices (the owner's device in reach, offered and taken
// back) and thrown charges (charge out, trigger through the trigger item,
// retrieve, a charge that went away).

#include <gtest/gtest.h>

#include "character/StandInRows.h"
#include "ThrownWorld.h"
#include "battle/commands/CommandCenter.h"
#include "character/items/ThrownChargeController.h"
#include "character/operations/PanelOperation.h"
#include "character/items/ThrownDeviceController.h"
#include "character/items/TriggerItemController.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"

namespace kestrel::character {
namespace {

// Placed objects carry this kind in their packed ids. The tests file kDeviceKind + 1 wherever they
// need an object that the search or the tally has to keep apart.
constexpr uint32_t kDeviceKind = 22;

/// A device with a reach: 2 m, 0.5 m off the aim line, 10 degrees at the edge.
class ReachingDevice final : public ThrownDeviceController {
 public:
  using ThrownDeviceController::ThrownDeviceController;
  int32_t GetObjectKind() const override { return kDeviceKind; }
  float GetReachDistance() const override { return 2; }
  float GetAimLineDistance() const override { return 0.5f; }
  float GetEdgeAngle() const override { return 10; }
};

/// Retrievable, but takes no notice of it.
class Untold final : public battle::IWorldObject, public IRetrievable {
 public:
  Untold(ecs::PackedId id, engine::Vector3 at) : id_(id), object_(engine::GameObject::Create("Untold")) {
    object_->transform()->SetPosition(at);
  }
  // The model belongs to this object and goes with it. The world is only handed the object's
  // address, so a test takes it out of the world before it leaves scope.
  ~Untold() override { engine::Object::DestroyImmediate(object_.get()); }
  ecs::PackedId GetId() const override { return id_; }
  engine::Ref<engine::Transform> GetRetrieveTransform() const override { return object_->transform(); }

 private:
  ecs::PackedId id_;
  engine::Ref<engine::GameObject> object_;
};

// Puts a device item in item_ and an idle rifle controller in the hands, so a retrieve has to ask
// for a hand switch before it can start. Switch requests are only recorded; a test plays the end
// of one with CompleteSwitch.
class ThrownDevices : public testing::ThrownWorld {
 protected:
  void SetUp() override {
    ThrownWorld::SetUp();
    // The device item stands for the rifle (loadout kind 1), so the rifle stays in the hands; it shares the
    // grenade's slot, unregistered like the item it replaces.
    row_ = standInRows_.Add(1002, 1090, 2, 1);
    ASSERT_NE(row_, nullptr);
    {
      kestrel::testing::LogCapture quiet;  // the loadout grenade holds its slot
      // The new item is built while item_ still holds whatever it held before, because the
      // assignment destroys the old one last. The log is captured for that overlap.
      item_ = std::make_unique<ArmedThrownItem>(10900, c_.get());
    }
    // TearDown writes these back by index, so the order here and the order there must change
    // together.
    saved_ = {row_->GetMotionRuleId(), row_->GetOperationId40(), row_->GetOperationId42(), row_->GetOperationId43(),
              row_->GetOperationId35()};
    row_->SetMotionRuleId(1);  // usable in every motion state
    // The three ids differ so that a test can tell which row field an operation took its id from:
    // 350 for the item's button, 420 for a trigger that can be used, 430 for one that cannot.
    row_->SetOperationId35(350);
    row_->SetOperationId42(420);
    row_->SetOperationId43(430);
    // Another item in the hands, idle, so the thrown items may be used.
    hands_ = agent_->AdoptController(std::make_unique<EquipmentController>(*agent_, *rifle_));
    hands_->AddState<Idle>(nullptr)->Enter();
    agent_->SetHeldController(hands_);
  }
  void TearDown() override {
    row_->SetMotionRuleId(saved_[0]);
    row_->SetOperationId40(saved_[1]);
    row_->SetOperationId42(saved_[2]);
    row_->SetOperationId43(saved_[3]);
    row_->SetOperationId35(saved_[4]);
    ThrownWorld::TearDown();
  }
  // Returns whatever stands first in the action channel. Tests compare the address with a
  // controller's own retrieve operation, so another requester in front counts as not offered.
  IChannelRequester* Offered() { return agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel); }

  class Idle final : public ActionState {};
  testing::StandInRows standInRows_;
  config::EquipmentRow* row_ = nullptr;
  std::array<int32_t, 5> saved_{};
  EquipmentController* hands_ = nullptr;
};

TEST_F(ThrownDevices, TheSearchTestsKindAndOwnerFirstAndKeepsTheFirstOfEqualScores) {
  auto& plain = Adopt<ThrownDeviceController>(*item_);
  File(0, Ahead(1));
  EXPECT_FALSE(plain.FindRetrieveTarget()) << "the default reach holds nothing";

  auto& d = Adopt<ReachingDevice>(*item_);
  // Two near misses at a distance that would be in reach: the right owner's object of the next
  // kind, then the right kind with the owner number one too high. Kind and owner come straight
  // from the id, so both drop out before a query is spent.
  File(kDeviceKind + 1, Ahead(1));
  File(kDeviceKind, Ahead(1), static_cast<uint32_t>(agent_->GetCharacterId()) + 1);
  EXPECT_FALSE(d.FindRetrieveTarget());
  EXPECT_EQ(d.GetReachQueryCount(), 0) << "another kind or owner never reaches the physics queries";

  // Both stand at the same spot and therefore score the same, which leaves the order of the walk
  // to decide.
  File(kDeviceKind, Ahead(1));
  File(kDeviceKind, Ahead(1));
  // The expected winner is looked up with the world's own walk and the same kind and owner test,
  // so the check does not assume that objects are walked in the order they were filed. The object
  // with the other owner is passed over here too.
  battle::IWorldObject* first = nullptr;
  Context().ForEachWorldObject([&](battle::IWorldObject* o) {
    if (!first && PackedIdUtil::GetKind(o->GetId().value) == kDeviceKind &&
        PackedIdUtil::GetOwner(o->GetId().value) == static_cast<uint32_t>(agent_->GetCharacterId()))
      first = o;
  });
  ASSERT_TRUE(d.FindRetrieveTarget());
  EXPECT_EQ(d.GetRetrieveTarget(), first) << "an equal key keeps the earlier one";
  // One query for each of the two matching devices: the second is measured as well and loses only
  // on the tie.
  EXPECT_EQ(d.GetReachQueryCount(), 2);

  File(kDeviceKind, Ahead(3));
  EXPECT_EQ(d.GetReachQueryCount(), 2) << "unchanged until the next search";
}

TEST_F(ThrownDevices, TheRetrieveIsOfferedOnlyWhileTheDeviceItemIsNotInTheHands) {
  auto& d = Adopt<ReachingDevice>(*item_);
  File(kDeviceKind, Ahead(1));
  ASSERT_TRUE(d.CanUseNow());
  // The tallies are static and shared by the tests in this process, so the checks compare against
  // a starting value instead of zero.
  const int offeredBefore = ThrownDeviceController::GetTally(kDeviceKind).offered;
  const int otherBefore = ThrownDeviceController::GetTally(kDeviceKind + 1).offered;
  // The offer goes up in this frame before a target has been scored, so the order key still holds
  // the largest value. The following frame is the first to show a real score.
  Frame();
  EXPECT_EQ(Offered(), &d.GetRetrieveOperation());
  EXPECT_EQ(ThrownDeviceController::GetTally(kDeviceKind).offered, offeredBefore + 1) << "counted under its kind";
  EXPECT_EQ(ThrownDeviceController::GetTally(kDeviceKind + 1).offered, otherBefore) << "another kind's tally untouched";
  EXPECT_EQ(d.GetRetrieveOperation().GetOrderKey().Minor, OrderKey::MaxValue().Minor) << "no target before the search";
  Frame();
  EXPECT_NE(d.GetRetrieveOperation().GetOrderKey().Minor, OrderKey::MaxValue().Minor) << "the last target's score";
  EXPECT_EQ(ThrownDeviceController::GetTally(kDeviceKind).offered, offeredBefore + 1) << "once while it stays up";
  // With the device's own controller held, the same frame update has to withdraw the operation,
  // although the device is still in reach.
  agent_->SetHeldController(&d);
  Frame();
  EXPECT_NE(Offered(), &d.GetRetrieveOperation());
}

TEST_F(ThrownDevices, ARetrieveTakesTheDeviceBackInTwoThirdsOfASecondOrReturnsAtOnceWhenItWentAway) {
  auto& d = Adopt<ReachingDevice>(*item_);
  testing::Placed& device = File(kDeviceKind, Ahead(1));
  ASSERT_TRUE(d.FindRetrieveTarget());
  const int before = agent_->GetSwitchRequestCount();
  const int retrievedBefore = ThrownDeviceController::GetTally(kDeviceKind).retrieved;
  // Running the action only asks for the switch. The retrieve state is entered when CompleteSwitch
  // plays the end of that switch, so the request counter is checked in between.
  d.GetRetrieveOperation().GetOperation().RunAction1();
  ASSERT_EQ(agent_->GetSwitchRequestCount(), before + 1) << "the hands go to the device item first";
  EXPECT_EQ(agent_->GetLastSwitchRequest()->State, d.GetRetrieveState());
  EXPECT_EQ(agent_->GetLastSwitchMode(), 1);
  // The item is put in use first; otherwise the later check that the retrieve takes it out of use
  // would pass without anything having happened.
  battle::CommandCenter::SetActive(item_.get(), true);
  CompleteSwitch();
  EXPECT_EQ(Current(d), d.GetRetrieveState());
  EXPECT_EQ(Sent(366).size(), 1u);
  const auto actions = Sent(193);
  ASSERT_FALSE(actions.empty());
  // The last number is the duration in hundredths of a second, cut to a whole number: two thirds
  // of a second gives 66.
  EXPECT_EQ(actions.back(), (testing::RecordingChannels::Entry{193, 23, 66, 100}));
  EXPECT_EQ(device.retrieved, 1);
  EXPECT_FALSE(item_->Get(battle::prop::SetActive{}));
  // 0.6 s is still short of two thirds of a second; the next 0.1 s brings the total to 0.7 s and
  // ends the state.
  Frame(0.6f);
  EXPECT_EQ(Current(d), d.GetRetrieveState());
  Frame(0.1f);
  EXPECT_EQ(Current(d), d.GetDefaultState());
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before + 2) << "back to the slot item";

  // Gone between the trigger and the switch: no request, straight back.
  channels_.sent.clear();
  ASSERT_TRUE(d.FindRetrieveTarget());
  d.BeginRetrieve();
  // The target was valid when the retrieve began and is gone when the hands arrive, so the state
  // has to look for it again on entry.
  Context().RemoveWorldObject(d.GetRetrieveTarget()->GetId());
  CompleteSwitch();
  EXPECT_TRUE(Sent(366).empty());
  EXPECT_EQ(Current(d), d.GetDefaultState());
  // Four requests in all: to the device and back for the first retrieve, then to the device and
  // back for the one that found nothing.
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before + 4);
  EXPECT_EQ(ThrownDeviceController::GetTally(kDeviceKind).retrieved, retrievedBefore + 1) << "only the request sent";
}

TEST_F(ThrownDevices, AnObjectThatTakesNoRetrieveNoticeIsLoggedAndStillTakenBack) {
  auto& d = Adopt<ReachingDevice>(*item_);
  // Kind and owner match what the search asks for, so this object passes as a target like any
  // placed device.
  const ecs::PackedId id(PackedIdUtil::Compose(kDeviceKind, static_cast<uint32_t>(agent_->GetCharacterId()), 9, 2));
  Untold untold(id, Ahead(1));
  Context().AddWorldObject(&untold);
  ASSERT_TRUE(d.FindRetrieveTarget());
  kestrel::testing::LogCapture log;
  d.BeginRetrieve();
  CompleteSwitch();
  EXPECT_EQ(log.Count("takes no retrieve notice"), 1u);
  // The missing notice costs one log line and nothing else: the request still goes out and the
  // state is still entered.
  EXPECT_EQ(Sent(366).size(), 1u);
  EXPECT_EQ(Current(d), d.GetRetrieveState());
  // untold is a local whose address the world was given, so it has to leave the world before the
  // test returns.
  Context().RemoveWorldObject(id);
}

TEST_F(ThrownDevices, ADeviceOfItsOwnKindIsTakenBackWithOneRequestWhateverTheSwitchReportsAgain) {
  // A device item of loadout kind 0, whose switch to the hands runs for real: its end reaches the
  // retrieve state from that switch and again from the recorded request.
  config::EquipmentRow* own = standInRows_.Add(1002, 1091, 2, 0);
  ASSERT_NE(own, nullptr);
  own->SetMotionRuleId(1);
  std::unique_ptr<ArmedThrownItem> device;
  {
    kestrel::testing::LogCapture quiet;
    device = std::make_unique<ArmedThrownItem>(10910, c_.get());
  }
  // Adopts a controller over the local item, not item_, so this retrieve runs with the loadout
  // kind 0 row.
  auto& d = Adopt<ReachingDevice>(*device);
  testing::Placed& placed = File(kDeviceKind, Ahead(1));
  ASSERT_TRUE(d.FindRetrieveTarget());
  d.BeginRetrieve();
  CompleteSwitch();
  EXPECT_EQ(Current(d), d.GetRetrieveState());
  EXPECT_EQ(Sent(366).size(), 1u);
  // Reports the end of the switch a second time while the retrieve is running. Entering the state
  // again must not repeat the request or the notice to the device.
  CompleteSwitch();
  EXPECT_EQ(Sent(366).size(), 1u) << "one retrieve, one request";
  EXPECT_EQ(placed.retrieved, 1);
  // 0.7 s is past the two thirds of a second, so the retrieve ends here and the guard against a
  // second request has to be lifted with it.
  Frame(0.7f);
  EXPECT_EQ(Current(d), d.GetDefaultState());
  // The next retrieve asks again.
  ASSERT_TRUE(d.FindRetrieveTarget());
  d.BeginRetrieve();
  CompleteSwitch();
  // The record was not cleared, so two means one request from each retrieve.
  EXPECT_EQ(Sent(366).size(), 2u);
}

// ---- thrown charges ----

class ThrownCharges : public ThrownDevices {
 protected:
  void SetUp() override {
    ThrownDevices::SetUp();
    kestrel::testing::LogCapture quiet;
    trigger_ = std::make_unique<Equipment>(kInteract, c_.get());
    // This row comes from the trigger item's own configuration, not from standInRows_, so the
    // change would outlive the test. The old rule id is kept and put back in TearDown.
    triggerRow_ = const_cast<config::EquipmentRow*>(trigger_->GetConfig());
    triggerRules_ = triggerRow_->GetMotionRuleId();
    triggerRow_->SetMotionRuleId(1);
    // The link is how the charge's controller gets from the thrown item to its trigger item. It is
    // a plain pointer; trigger_ stays the owner.
    item_->SetLinkedItem(trigger_.get());
  }
  void TearDown() override {
    triggerRow_->SetMotionRuleId(triggerRules_);
    ThrownDevices::TearDown();
    // Destroyed after the base teardown, so the pointer linked into item_ stays good while the
    // rest is taken down.
    trigger_.reset();
  }
  std::unique_ptr<Equipment> trigger_;
  config::EquipmentRow* triggerRow_ = nullptr;
  int32_t triggerRules_ = 0;
};

TEST_F(ThrownCharges, TheTransitionsFollowTheFlagsTheChargeAndTheInputs) {
  auto& c = Adopt<PlainThrownChargeController>(*item_);
  ActionState* ready = c.GetStateSlotC();
  ActionState* hold = c.GetHoldState();
  ActionState* out = c.GetChargeOutState();
  ActionState* stowed = c.GetDefaultState();
  // Flag 0 stands for the release and flag 1 for the press. A case sets at most one flag and
  // perhaps a charge, then names the state expected one frame later.
  struct Case {
    const char* name;
    ActionState* from;
    int flag;  // -1: none
    bool charge;
    ActionState* to;
  };
  const Case cases[] = {
      {"ready, released", ready, 0, false, c.GetThrowState()},
      {"ready, pressed", ready, 1, false, hold},
      {"held, released", hold, 0, false, c.GetThrowState()},
      {"stowed with a charge", stowed, -1, true, out},
      {"out without a charge", out, -1, false, stowed},
      {"out with a charge", out, -1, true, out},
      {"back from the throw", c.GetReturnState(), -1, true, out},
  };
  // Nothing is filed in the world under this id. The transitions ask only whether an id is set, so
  // an object is not needed here.
  const ecs::PackedId charge(PackedIdUtil::Compose(18, 1, 1, 2));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Cases share one controller. The case without a charge comes right after one that set it, so
    // it depends on the charge being dropped between rounds.
    c.ResetFlags();
    k.from->Enter();
    if (k.flag >= 0) c.SetStateFlag(k.flag, 1);
    if (k.charge) c.SetChargeId(charge);
    Frame();
    EXPECT_EQ(Current(c), k.to);
  }

  // Out: input 12 starts the trigger's hand switch, input 10 the retrieve's.
  c.SetChargeId(charge);
  out->Enter();
  const int before = agent_->GetSwitchRequestCount();
  // The first switch is left unfinished on purpose: the retrieve's request below must replace it
  // as the last one, and the two differ in their mode, 0 for the trigger and 1 for the retrieve.
  c.HandleInputPhase(12);
  ASSERT_EQ(agent_->GetSwitchRequestCount(), before + 1);
  EXPECT_EQ(agent_->GetLastSwitchRequest()->State, c.GetTriggerController()->GetFireState());
  EXPECT_EQ(agent_->GetLastSwitchMode(), 0);
  EXPECT_EQ(Sent(31).size(), 1u) << "the trigger report first";
  c.HandleInputPhase(10);
  EXPECT_EQ(agent_->GetLastSwitchRequest()->State, c.GetRetrieveState());
  EXPECT_EQ(agent_->GetLastSwitchMode(), 1);
}

TEST_F(ThrownCharges, TheTriggerControllerIsFoundOrMadeOnceAndTheTriggerOnlyAsksWhenItCanBeUsed) {
  auto& c = Adopt<PlainThrownChargeController>(*item_);
  TriggerItemController* trigger = c.GetTriggerController();
  ASSERT_NE(trigger, nullptr);
  auto& again = Adopt<ThrownChargeKind31Controller>(*item_);
  EXPECT_EQ(again.GetTriggerController(), trigger) << "found under the trigger item's slot";
  // The second Adopt brought in another controller for the same item, and the frames below are
  // meant for c.
  driven_ = &c;

  c.SetChargeId(ecs::PackedId(PackedIdUtil::Compose(18, 1, 1, 2)));
  c.GetChargeOutState()->Enter();
  Frame();
  EXPECT_EQ(c.GetTriggerOperation()->GetOperation().GetId(), 420) << "usable in this pose";
  EXPECT_EQ(c.SelectOperationId(), 350) << "the item's button triggers while it can";
  EXPECT_EQ(c.GetTriggerOperation()->GetOrderKey().Minor, OrderKey::MinValue().Minor);
  // Only the trigger item's row changes. The thrown item keeps its rule set, so the operation's
  // change from 420 to 430 follows from the trigger item alone.
  triggerRow_->SetMotionRuleId(987654);  // no rule set: nothing allowed
  Frame();
  EXPECT_EQ(c.GetTriggerOperation()->GetOperation().GetId(), 430);
  EXPECT_NE(c.SelectOperationId(), 350);
  c.GetTriggerOperation()->GetOperation().RunAction1();
  EXPECT_FALSE(c.IsTriggerRequested()) << "the trigger item cannot be used";
  triggerRow_->SetMotionRuleId(1);
  // Running the operation leaves a mark and asks for nothing yet. The next update consumes the
  // mark and passes it on as input 12, so one press gives one switch request.
  c.GetTriggerOperation()->GetOperation().RunAction1();
  EXPECT_TRUE(c.IsTriggerRequested());
  const int before = agent_->GetSwitchRequestCount();
  Frame();
  EXPECT_FALSE(c.IsTriggerRequested());
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before + 1) << "sent as input 12 by the update";
}

TEST_F(ThrownCharges, PuttingAwayWhileTheChargeIsOutLeavesTheHandsEmptyAtOnce) {
  auto& c = Adopt<PlainThrownChargeController>(*item_);
  c.SetChargeId(ecs::PackedId(PackedIdUtil::Compose(18, 1, 1, 2)));
  c.GetChargeOutState()->Enter();
  battle::CommandCenter::SetActive(item_.get(), true);
  int progress = 0, done = 0;
  // Both callbacks have to run inside this call, since no frame follows before they are counted. A
  // caller that waits for the put-away would otherwise hang on a state that stays where it is.
  c.GetChargeOutState()->StartStateB(std::function<void()>([&] { ++progress; }), [&] { ++done; }, 0);
  EXPECT_EQ(progress + done, 2);
  EXPECT_FALSE(item_->Get(battle::prop::SetActive{}));
  EXPECT_EQ(Current(c), c.GetChargeOutState());
}

TEST_F(ThrownCharges, TheFireStepSetsTheChargeOffOrForgetsAVanishedOne) {
  auto& c = Adopt<PlainThrownChargeController>(*item_);
  testing::Placed& charge = File(18, Ahead(1));
  c.SetChargeId(charge.GetId());
  c.GetChargeOutState()->Enter();
  // The input asks for the switch and CompleteSwitch ends it, which brings the trigger's
  // controller into its fire state before the step is run by hand.
  c.HandleInputPhase(12);
  CompleteSwitch();
  TriggerItemController* trigger = c.GetTriggerController();
  EXPECT_EQ(trigger->GetStateMachine().GetCurrent(), trigger->GetFireState());
  c.GetTriggerState()->FireStep();
  EXPECT_EQ(charge.triggered, 1);
  EXPECT_EQ(c.GetChargeId(), charge.GetId()) << "kept until the battle removes it";

  Context().RemoveWorldObject(charge.GetId());
  // A charge gone without its removal heard (the id set again after the notice).
  c.SetChargeId(charge.GetId());
  c.GetTriggerState()->FireStep();
  EXPECT_EQ(c.GetChargeId(), ecs::PackedId{}) << "gone: forgotten";
  Frame();
  EXPECT_EQ(Current(c), c.GetDefaultState()) << "and stowed on the next tick";

  c.SetChargeId(charge.GetId());
  // The notice is called directly here, without the world, to show that the id is compared before
  // the charge is forgotten.
  c.OnNotify(ecs::PackedId(12345));
  EXPECT_EQ(c.GetChargeId(), charge.GetId()) << "another object's removal";
  c.OnNotify(charge.GetId());
  EXPECT_EQ(c.GetChargeId(), ecs::PackedId{});
}

TEST_F(ThrownCharges, TheBattlesRemovalOfTheChargeForgetsItAndStowsTheControllerUntilReleased) {
  auto& c = Adopt<PlainThrownChargeController>(*item_);
  testing::Placed& charge = File(18, Ahead(1));
  testing::Placed& other = File(18, Ahead(2));
  c.SetChargeId(charge.GetId());
  c.GetChargeOutState()->Enter();
  Frame();
  ASSERT_EQ(Current(c), c.GetChargeOutState());

  // Both charges have the same kind, so only the full id can tell the controller that this removal
  // is not its own.
  Context().RemoveWorldObject(other.GetId());
  EXPECT_EQ(c.GetChargeId(), charge.GetId()) << "another object's removal";
  Context().RemoveWorldObject(charge.GetId());
  EXPECT_EQ(c.GetChargeId(), ecs::PackedId{}) << "the server took the charge away";
  Frame();
  EXPECT_EQ(Current(c), c.GetDefaultState()) << "no trigger left offered for it";

  // The new charge is set after the release, so its id can only be cleared by a listener that was
  // left behind.
  c.Release();
  testing::Placed& later = File(18, Ahead(3));
  c.SetChargeId(later.GetId());
  Context().RemoveWorldObject(later.GetId());
  EXPECT_EQ(c.GetChargeId(), later.GetId()) << "released: no longer listening";
}

TEST_F(ThrownCharges, WhileOutTheTriggerIsOnTheAgentsPanelAndTheAgentsLookTestScoresTheRetrieve) {
  auto& c = Adopt<PlainThrownChargeController>(*item_);
  // Set before the charge-out state is entered, because entering it is what fills the slot; no
  // frame runs between the two.
  c.SetPanelSlot(2);
  testing::Placed& charge = File(18, Ahead(1));
  c.SetChargeId(charge.GetId());
  c.GetChargeOutState()->Enter();
  auto* shown = dynamic_cast<PanelOperation*>(agent_->GetOperation(2));
  ASSERT_NE(shown, nullptr) << "the charge-out state shows the trigger in the controller's panel slot";
  EXPECT_EQ(shown->GetId(), c.GetTriggerOperation()->GetOperation().GetId());
  EXPECT_TRUE(c.GetChargeOutState()->IsOperationShown());
  Frame();
  // The score is taken from the agent's look test at the charge's present position, so it is the
  // same number and not merely a smaller one.
  EXPECT_EQ(c.GetRetrieveOperation()->GetOrderKey().Minor, agent_->LookTestMinor(charge.GetRetrieveTransform()->position()));
  // The retrieve leaves the charge-out state: the panel slot is empty again.
  c.HandleInputPhase(10);
  CompleteSwitch();
  EXPECT_FALSE(c.GetChargeOutState()->IsOperationShown());
  EXPECT_EQ(agent_->GetOperation(2), nullptr);
  // With the charge gone the score goes back to the largest.
  Context().RemoveWorldObject(charge.GetId());
  Frame();
  EXPECT_EQ(c.GetRetrieveOperation()->GetOrderKey().Minor, OrderKey::MaxValue().Minor);
}

TEST_F(ThrownCharges, TheSpawnReportIs200ForThePlainChargeAnd431ForKind31) {
  struct Case {
    const char* name;
    // A function, so that a controller is adopted when its case comes up and not while the table
    // is being built.
    std::function<ThrownChargeController&()> make;
    uint32_t kind, report;
  };
  const Case cases[] = {
      {"plain", [&]() -> ThrownChargeController& { return Adopt<PlainThrownChargeController>(*item_); }, 18, 200},
      {"kind 31", [&]() -> ThrownChargeController& { return Adopt<ThrownChargeKind31Controller>(*item_); }, 31, 431},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    channels_.sent.clear();
    ThrownChargeController& c = k.make();
    // Objects from the earlier case stay in the list, so the check counts from here.
    const size_t made = objects_.size();
    // Called directly, without going through a throw: it has to make the object, keep its id as
    // the charge and send the report.
    c.OnRelease();
    ASSERT_EQ(objects_.size(), made + 1);
    EXPECT_EQ(PackedIdUtil::GetKind(c.GetChargeId().value), k.kind);
    EXPECT_EQ(Sent(k.report).size(), 1u);
    // The charge's retrieve: the request, then back through the stowed state.
    c.GetChargeOutState()->Enter();
    c.HandleInputPhase(10);
    CompleteSwitch();
    EXPECT_EQ(Sent(366).size(), 1u);
    Frame(0.7f);
    EXPECT_EQ(Current(c), c.GetDefaultState());
  }
}

}  // namespace
}  // namespace kestrel::character
