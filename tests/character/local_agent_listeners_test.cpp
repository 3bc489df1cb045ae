// The local agent's listener slots: one per entry of its character, filled by
// the factories, ticked in slot order, and the request channels they join.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LocalAgentWorld.h"
#include "battle/BattleContext.h"
#include "battle/context/BattleObjects.h"
#include "battle/context/ChargeNotices.h"
#include "character/core/ActionState.h"
#include "character/core/Character.h"
#include "character/core/CharacterComponents.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/core/UseBindings.h"
#include "character/local_agent/AgentListeners.h"
#include "character/local_agent/SensorListener.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// Drives the local agent through its listener slots, request channels, controllers and pending
// switch, and reads the outcome from logs written by small test classes. TickLog notes its kind on
// a tick and the negative on release, while HookLog and InputLog note controller calls and input
// codes. Listeners and controllers are handed over as unique_ptr, so the agent owns them, and the
// logs stay with the test and are held by reference. Frame moves the agent on one step, after
// which a test compares the order of the entries as well as their number.
class TickLog final : public SensorListener {
 public:
  TickLog(LocalCharacterAgent& agent, int32_t kind, std::vector<int32_t>& log) : SensorListener(agent, kind), log_(log) {}
  void Tick() override { log_.push_back(GetKind()); }
  /// Recorded as minus the kind.
  void Release() override { log_.push_back(-GetKind()); }

 private:
  std::vector<int32_t>& log_;
};

class LocalAgentListenersTest : public testing::LocalAgentWorld {
 protected:
  std::vector<int32_t> ticks_;
  std::unique_ptr<TickLog> Listener(int32_t kind) { return std::make_unique<TickLog>(*agent_, kind, ticks_); }
};

TEST_F(LocalAgentListenersTest, TheSlotsFollowTheCharactersEntriesAndTickInSlotOrder) {
  ASSERT_EQ(agent_->GetSensorListenerCount(), c_->GetComponentCount());
  ASSERT_GE(agent_->GetSensorListenerCount(), 3u);
  // Slot 2 is filled before slot 0, so the expected 10, 12 can only come from ticking by index and
  // not by the order of storing.
  agent_->StoreListener(2, Listener(12));
  agent_->StoreListener(0, Listener(10));
  Frame();
  EXPECT_EQ(ticks_, (std::vector<int32_t>{10, 12})) << "by index, empty slots skipped";
  EXPECT_EQ(agent_->GetSensorListener(0)->GetKind(), 10);
  EXPECT_EQ(agent_->GetSensorListener(1), nullptr);
  // A negative index gives null, the same answer as an empty slot.
  EXPECT_EQ(agent_->GetSensorListener(-1), nullptr);
}

TEST_F(LocalAgentListenersTest, AnIndexOutsideTheSlotsIsLoggedAndNotStored) {
  kestrel::testing::LogCapture log;
  const auto n = static_cast<int32_t>(agent_->GetSensorListenerCount());
  // n is the first index past the end, since slots run from 0 to n - 1.
  EXPECT_EQ(agent_->StoreListener(n, Listener(7)), nullptr);
  EXPECT_EQ(agent_->StoreListener(-1, Listener(8)), nullptr);
  EXPECT_EQ(log.Count("outside the"), 2u);
  Frame();
  // StoreListener takes ownership even when it refuses the index, so it releases the listener
  // before returning null. The frame afterwards adds no entry.
  EXPECT_EQ(ticks_, (std::vector<int32_t>{-7, -8})) << "released, never ticked";
}

TEST_F(LocalAgentListenersTest, OnlyPanelIndexesJoinTheirChannel) {
  TickLog a(*agent_, 1, ticks_), b(*agent_, 2, ticks_), c(*agent_, 3, ticks_);
  // 4 still joins, while 5 and -1 lie just outside the accepted indexes and leave no requester
  // behind.
  agent_->RegisterInChannel(4, &a);
  agent_->RegisterInChannel(5, &b);
  agent_->RegisterInChannel(-1, &c);
  EXPECT_EQ(agent_->GetChannelRequester(4), &a);
  EXPECT_EQ(agent_->GetChannelRequester(5), nullptr);
  EXPECT_EQ(agent_->GetChannelRequester(-1), nullptr);
  // Channels 7 to 9 have their own setters and do not go through the index check in
  // RegisterInChannel. True puts the requester in, and false takes it out again.
  agent_->SetChannelRequest7(&b, true);
  agent_->SetChannelRequest8(&c, true);
  agent_->SetChannelRequest9(&a, true);
  EXPECT_EQ(agent_->GetChannelRequester(7), &b);
  EXPECT_EQ(agent_->GetChannelRequester(8), &c);
  EXPECT_EQ(agent_->GetChannelRequester(9), &a);
  agent_->SetChannelRequest7(&b, false);
  agent_->RemoveChannelRequester(4, &a);
  EXPECT_EQ(agent_->GetChannelRequester(7), nullptr);
  EXPECT_EQ(agent_->GetChannelRequester(4), nullptr);
}

TEST_F(LocalAgentListenersTest, AReplacedListenerAndTheRestAreReleasedWithTheAgent) {
  agent_->StoreListener(1, Listener(1));
  SensorListener* second = agent_->StoreListener(1, Listener(2));
  EXPECT_EQ(agent_->GetSensorListener(1), second);
  // Storing into a filled slot releases the old listener at once, without waiting for the agent to
  // go.
  EXPECT_EQ(ticks_, (std::vector<int32_t>{-1}));
  agent_->Release();
  // Only the listener still in the slot is released now; the replaced one is not released a second
  // time.
  EXPECT_EQ(ticks_, (std::vector<int32_t>{-1, -2}));
}

/// What the agent's frame and snapshots tell a controller, and the input it hands the current state.
class HookLog final : public EquipmentController {
 public:
  HookLog(LocalCharacterAgent& agent, Equipment& item, std::vector<std::string>& log)
      : EquipmentController(agent, item), log_(log) {}
  void OnHeldUpdate() override { log_.push_back("held"); }
  void CheckPendingSwitch() override { log_.push_back("pending"); }
  void OnAgentUpdate() override { log_.push_back("agent"); }
  void OnSnapshotApplied() override { log_.push_back("snapshot"); }

 private:
  std::vector<std::string>& log_;
};

// Keeps only the input codes in order of arrival; the payload is ignored.
class InputLog final : public ActionState {
 public:
  void HandleInput(int32_t code, const std::any&) override { codes.push_back(code); }
  std::vector<int32_t> codes;
};

struct Item final : battle::ISceneItem {
  ecs::PackedId GetId() const override { return ecs::PackedId(77); }
  bool IsInteractable() const override { return true; }
  bool IsDestroyed() const override { return false; }
};

TEST_F(LocalAgentListenersTest, TheFactoriesFillTheEntrysSlotAndOnlyPanelIndexesJoinAChannel) {
  // The highest entry index used below is 5, so at least six slots are needed.
  ASSERT_GE(agent_->GetSensorListenerCount(), 6u);
  Equipment* first = c_->GetLoadoutEquipment1();
  ASSERT_NE(first, nullptr);
  EquipmentController* primary = agent_->CreateController(*first);
  ASSERT_NE(primary, nullptr);
  ASSERT_EQ(agent_->GetPrimarySlotController(), primary);
  // Set before the components attach, because the listener for this item registers the
  // controller's binding in the channel and not itself.
  primary->SetStateSlotB(std::make_unique<DefaultUseBinding>(*primary));
  // The second field is the index of the slot that the entry's listener goes into.
  CharacterEntry at0{{}, 0, nullptr}, at5{{}, 5, nullptr}, at2{{}, 2, nullptr}, at3{{}, 3, nullptr};
  LoadoutComponentF slot, late;
  slot.SetEntry(&at0);
  slot.SetItem(first);
  late.SetEntry(&at5);
  late.SetItem(first);
  PlainComponent passive;
  passive.SetEntry(&at2);
  ListenerComponent plain;
  plain.SetEntry(&at3);
  // Attaching is what makes each component have its listener created and stored in the agent.
  for (CharacterComponent* c : std::initializer_list<CharacterComponent*>{&slot, &late, &passive, &plain})
    c->OnAgentAttached(*agent_);

  auto* a = dynamic_cast<SlotListenerA*>(agent_->GetSensorListener(0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetController(), primary) << "loadout item 1 binds the primary slot controller";
  ASSERT_NE(primary->GetStateSlotB(), nullptr);
  EXPECT_EQ(agent_->GetChannelRequester(0), static_cast<IChannelRequester*>(primary->GetStateSlotB()));
  // Asking again for the same item gives back the existing controller, so the components at 0 and
  // 5, which share this item, do not create a second one.
  EXPECT_EQ(agent_->CreateController(*first), primary) << "one controller per item";
  ASSERT_NE(dynamic_cast<SlotListenerA*>(agent_->GetSensorListener(5)), nullptr) << "index 5 is stored";
  EXPECT_EQ(agent_->GetChannelRequester(5), nullptr) << "but never registered";
  ASSERT_NE(dynamic_cast<PassiveListener*>(agent_->GetSensorListener(2)), nullptr);
  EXPECT_EQ(agent_->GetChannelRequester(2), nullptr) << "the passive listener never registers";
  ASSERT_NE(agent_->GetSensorListener(3), nullptr);
  EXPECT_EQ(agent_->GetSensorListener(3)->GetKind(), Listener9003::kKind);
  // Unlike the slot listener at 0, this listener is its own requester.
  EXPECT_EQ(agent_->GetChannelRequester(3), agent_->GetSensorListener(3));
}

TEST_F(LocalAgentListenersTest, AFactoryWithoutItsItemStoresNothing) {
  kestrel::testing::LogCapture log;
  CharacterEntry at1{{}, 1, nullptr};
  ExtraItemComponent extra;
  extra.SetEntry(&at1);
  KeptItemComponent kept;
  kept.SetEntry(&at1);
  // Both components have a valid entry for slot 1 but no item, so the missing item is the only
  // reason for the null. Each factory logs its own message and leaves the slot empty.
  EXPECT_EQ(agent_->CreateExtraItemListener(extra), nullptr);
  EXPECT_EQ(agent_->CreateModeListener(kept), nullptr);
  EXPECT_EQ(agent_->GetSensorListener(1), nullptr);
  EXPECT_EQ(log.Count("no extra item") + log.Count("has no item"), 2u) << log.Dump();
}

TEST_F(LocalAgentListenersTest, TheContextsChargeEventReachesTheAgentUntilItGoes) {
  battle::ChargeNotice notice;
  notice.milliseconds = 1500;
  // The notice names its character by id, so it carries the agent's own one to be taken up.
  notice.firstCharacterId = static_cast<uint8_t>(c_->GetCharacterId());
  notice.count = 2;
  battle::ChargeNotices::Raise(Context(), notice);
  EXPECT_EQ(agent_->GetChargeCountA(), 2);
  EXPECT_FLOAT_EQ(agent_->GetChargeRatioA(), 1.0f);
  agent_->Release();
  // A different count, so that a notice still reaching the released agent would show as 5.
  notice.count = 5;
  battle::ChargeNotices::Raise(Context(), notice);
  EXPECT_EQ(agent_->GetChargeCountA(), 2) << "unsubscribed at teardown";
  // No subscriber is left, so the agent has taken itself off the event and not merely ignored the
  // notice.
  EXPECT_TRUE(battle::ChargeNotices::Of(Context())->Noticed.Empty());
}

TEST_F(LocalAgentListenersTest, ControllersHearTheFrameAndTheSnapshot) {
  std::vector<std::string> log;
  Equipment free(10210, c_.get());
  ASSERT_EQ(agent_->FindController(free.GetSlotId()), nullptr);
  // The cast relies on AdoptController returning the very object it was given; the next line
  // checks that the agent finds it under the item's slot id.
  auto* hooks = static_cast<HookLog*>(agent_->AdoptController(std::make_unique<HookLog>(*agent_, free, log)));
  ASSERT_EQ(agent_->FindController(free.GetSlotId()), hooks);
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"agent"})) << "not held: only the agent update";
  log.clear();
  EquipmentController* before = agent_->GetHeldController();
  agent_->SetHeldController(hooks);
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"held", "agent"}));
  // Put back before the snapshot, so the entry expected below shows that controllers that are not
  // held hear of it too.
  agent_->SetHeldController(before);
  log.clear();
  LocalCharacterAgent::Snapshot partial;
  partial.isPartial = true;
  {
    kestrel::testing::LogCapture quiet;
    agent_->ApplyStateSnapshot(partial);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"snapshot"}));
}

/// A state whose busy and slot-switch answers the test sets.
class GateState final : public ActionState {
 public:
  bool IsBusy() const override { return busy; }
  bool GetRule17() const override { return slotSwitch; }
  bool busy = false;
  bool slotSwitch = true;
};

TEST_F(LocalAgentListenersTest, AnItemWaitingForTheItemInUseIsLetThroughOnceThatItemIsFree) {
  Equipment* held = c_->GetLoadoutEquipment1();
  ASSERT_NE(held, nullptr);
  Equipment inUse(10210, c_.get()), next(10050, c_.get());
  // Finds or adopts the item's controller and gives it a GateState as state slot C and current
  // state, so the test decides whether that item counts as busy and allows a switch. The update
  // after Enter makes the state current before the switch looks at it.
  const auto gate = [&](Equipment& item) {
    EquipmentController* c = agent_->FindController(item.GetSlotId());
    if (!c) c = agent_->AdoptController(std::make_unique<EquipmentController>(*agent_, item));
    auto* s = c->AddState<GateState>(nullptr);
    c->SetStateSlotC(s);
    s->Enter();
    c->GetStateMachine().Update();
    return s;
  };
  gate(*held);
  GateState* inUseState = gate(inUse);
  gate(next);
  {
    kestrel::testing::LogCapture quiet;
    c_->SelectEquipmentById(held->GetSlotId());
    c_->SetActiveEquipmentById(inUse.GetSlotId());
  }
  ASSERT_EQ(agent_->GetActiveEquipmentController(), agent_->FindController(inUse.GetSlotId()));
  // The held item stays; the next item is to replace the one in use.
  agent_->StartSwitchSequence({held, &next}, 1, {});
  // The next item cannot be taken up while another is in use, so its controller is parked as
  // pending and looked at again in later frames.
  ASSERT_TRUE(agent_->GetPendingSwitch());
  ASSERT_EQ(agent_->GetPendingSwitch()->First, agent_->FindController(next.GetSlotId()));

  struct Case {
    bool busy, slotSwitch;
  };
  // Each case fails just one of the two conditions: busy with the switch allowed, then idle with
  // the switch refused. Either one alone keeps the item in use.
  for (const Case k : {Case{true, true}, Case{false, false}}) {
    inUseState->busy = k.busy;
    inUseState->slotSwitch = k.slotSwitch;
    Frame();
    EXPECT_EQ(c_->GetActiveEquipment(), &inUse) << "waits while busy=" << k.busy << " switch=" << k.slotSwitch;
  }
  inUseState->busy = false;
  inUseState->slotSwitch = true;
  Frame();
  // The change takes more than this one frame: first the item in use is let go and the hands are
  // empty, while the next item stays pending.
  EXPECT_EQ(c_->GetActiveEquipment(), nullptr) << "the hands let the item in use go";
  EXPECT_EQ(c_->GetSelectedEquipment(), held);
  ASSERT_TRUE(agent_->GetPendingSwitch());
  EXPECT_EQ(agent_->GetPendingSwitch()->First, agent_->FindController(next.GetSlotId())) << "still to be taken up";

  // The item in use waiting for itself (kept across a switch of the hands) makes way for nothing.
  {
    kestrel::testing::LogCapture quiet;
    c_->SetActiveEquipmentById(inUse.GetSlotId());
  }
  // The pending controller is that of the item in use. Without a check for this, the idle item
  // would be put away to make room for itself.
  agent_->SetPendingSwitch(LocalCharacterAgent::ControllerPair{agent_->FindController(inUse.GetSlotId()), nullptr, {}});
  Frame();
  EXPECT_EQ(c_->GetActiveEquipment(), &inUse);
  agent_->SetPendingSwitch(std::nullopt);
  Frame();
  EXPECT_EQ(c_->GetActiveEquipment(), &inUse) << "nothing waits";
}

TEST_F(LocalAgentListenersTest, LinkedObjectAndCameraAnchorPhasesReachTheHeldController) {
  EquipmentController* held = agent_->CreateController(*c_->GetLoadoutEquipment1());
  ASSERT_NE(held, nullptr);
  agent_->SetHeldController(held);
  auto* state = held->AddState<InputLog>(nullptr);
  state->Enter();
  held->GetStateMachine().Update();
  ASSERT_EQ(held->GetStateMachine().GetCurrent(), state);
  Item item;
  agent_->InteractWithItem(&item, 1, false, false);
  EXPECT_EQ(c_->GetLinkedObject(), &item) << "phase 1 links";
  // One flag is missing in each of these two calls, a different one each time, so neither sends an
  // input. With both set, phase 4 sends exactly one.
  agent_->InteractWithItem(&item, 3, true, false);
  agent_->InteractWithItem(&item, 4, false, true);
  EXPECT_TRUE(state->codes.empty()) << "phases 3 and 4 need both flags";
  agent_->InteractWithItem(&item, 4, true, true);
  EXPECT_EQ(state->codes, (std::vector<int32_t>{LocalCharacterAgent::kInteractionPhase}));
  EXPECT_EQ(c_->GetLinkedObject(), nullptr) << "phase 4 unlinks the linked one";
  state->codes.clear();
  // For a prop, phase 2 sends nothing even with the flag set, and phase 3 needs the flag. A null
  // prop is accepted, and the code sent is the same as for an item.
  agent_->InteractWithProp(nullptr, 2, 0, true);
  agent_->InteractWithProp(nullptr, 3, 0, false);
  EXPECT_TRUE(state->codes.empty());
  agent_->InteractWithProp(nullptr, 3, 0, true);
  EXPECT_EQ(state->codes, (std::vector<int32_t>{LocalCharacterAgent::kInteractionPhase}));
}

}  // namespace
}  // namespace kestrel::character
