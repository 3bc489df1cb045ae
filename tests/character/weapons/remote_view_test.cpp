// The viewing device: which scene item or spectate-list prop a press asks to
// view, the switch to the device and the request once it is in hand, the
// refusal under a disabling effect, the opening's split and the watch
// state's own permissions.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/context/BattleObjects.h"
#include "battle/session/SpectateList.h"
#include "character/items/DeployableToolWorld.h"
#include "character/weapons/RemoteViewController.h"
#include "core/PackedIdUtil.h"

namespace kestrel::character {
namespace {

// Drives the viewing device from a button press to the message that asks for a view. A press picks
// a target and requests a switch to the device; once CompleteSwitch has put it in hand, the target
// and the disabling effect are checked again before message 86 for an item or 105 for a prop is
// sent, and if either check fails the hands go back. Team 1 views scene items and other teams view
// props, each with its own button. The last tests enter the watch state directly, to play the
// opening and to read its permissions.
struct Item final : battle::ISceneItem {
  explicit Item(uint32_t n) : id(PackedIdUtil::Compose(3, 4, 1, n)) {}
  ecs::PackedId GetId() const override { return id; }
  bool IsInteractable() const override { return interactable; }
  bool IsDestroyed() const override { return destroyed; }
  ecs::PackedId id;
  bool interactable = true, destroyed = false;
};

struct Camera final : battle::IViewingProp {
  explicit Camera(int id) : id(id) {}
  int32_t GetPropId() const override { return id; }
  bool IsDestroyed() const override { return destroyed; }
  int id;
  bool destroyed = false;
};

class RemoteView : public testing::DeployableToolWorld {
 protected:
  void SetUp() override {
    DeployableToolWorld::SetUp();
    {
      kestrel::testing::LogCapture quiet;  // the grenade holds the slot
      device_ = std::make_unique<RemoteViewItem>(kGrenade, c_.get());
    }
    view_ = &Adopt<RemoteViewController>(*device_);
    // Made after the device's controller, so the hands start with a weapon whose state does not
    // stand in the way of a press.
    MakeWeapon();  // the rifle in the hands allows the use
  }
  void TearDown() override {
    // The context and the manager are reached through static calls and outlive the fixture, so
    // both must let go of its items and of the list. Items are removed whether or not the test
    // added them.
    for (Item* item : {&a_, &b_}) battle::ActiveBattle::GetContext()->RemoveSelectableItem(item);
    battle::BattleManager::GetInstance()->SetSpectateList(nullptr);
    DeployableToolWorld::TearDown();
  }
  /// The character's team as its spawn record says (the record the fixture made).
  void SetTeam(int team) {
    // Writes through the const message in place, so the controller reads the new team from the
    // same record.
    const_cast<battle::PlayerBattleRecord&>(spawn_->GetMessage()).Field5 =
        static_cast<decltype(battle::PlayerBattleRecord{}.Field5)>(team);
  }
  void AddItems() {
    for (Item* item : {&a_, &b_}) battle::ActiveBattle::GetContext()->AddSelectableItem(item);
  }
  void SetCameras(std::vector<battle::IViewingProp*> cameras) {
    battle::BattleManager::GetInstance()->SetSpectateList(std::make_shared<battle::SpectateList>(std::move(cameras)));
  }
  /// The controller's update with the team's button pressed this frame (a frame step would clear the flag).
  void Press(bool itemButton) {
    (itemButton ? Input().NextViewRequested : Input().LeaveViewRequested) = true;
    view_->UpdateStates();
    Input().ResetAll();
  }
  size_t Switches() const { return agent_->GetSwitchRequestCount(); }

  std::unique_ptr<RemoteViewItem> device_;
  RemoteViewController* view_ = nullptr;
  Item a_{1}, b_{2};
};

TEST_F(RemoteView, TheNextItemIsTheViewedOneWhileUsableElseTheOneAfterIt) {
  AddItems();
  struct Case {
    const char* name;
    Item* viewed;
    bool destroyed, interactable;
    Item* expected;
  } cases[] = {
      {"none viewed", nullptr, false, true, &a_},
      {"still usable", &a_, false, true, &a_},
      {"destroyed", &a_, true, true, &b_},
      {"not interactable", &a_, false, false, &b_},
      {"the last wraps", &b_, true, true, &a_},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The items are shared by all cases, so flags left by the case before are cleared first.
    a_.destroyed = b_.destroyed = false;
    a_.interactable = b_.interactable = true;
    // Only the viewed item takes the case's flags. The other one stays usable, which leaves
    // exactly one right answer.
    if (k.viewed) k.viewed->destroyed = k.destroyed, k.viewed->interactable = k.interactable;
    // A default id stands for viewing nothing, and the search then starts at the first item added.
    c_->SetSpecialModeData(k.viewed ? k.viewed->id : ecs::PackedId());
    EXPECT_EQ(view_->NextItemTarget(), k.expected->id);
  }
}

TEST_F(RemoteView, ATeamOnePressSwitchesToTheDeviceAndAsksForTheItemOnceInHand) {
  SetTeam(1);
  Press(true);
  EXPECT_EQ(Switches(), 0u) << "no items: nothing";
  AddItems();
  // The viewed item is usable, so the request has to name it again and not move on to b_.
  c_->SetSpecialModeData(a_.id);
  Press(false);
  EXPECT_EQ(Switches(), 0u) << "the other team's button";
  Press(true);
  // The press alone only asks for the switch; message 86 is checked after CompleteSwitch, since
  // the view is requested with the device in hand.
  ASSERT_EQ(Switches(), 1u);
  EXPECT_EQ(agent_->GetLastSwitchRequest()->Item, device_.get());
  EXPECT_EQ(agent_->GetLastSwitchMode(), 1);
  CompleteSwitch();
  ASSERT_EQ(Sent(86).size(), 1u);
  EXPECT_EQ(std::get<1>(Sent(86)[0]), int64_t(a_.id.value)) << "the viewed item again";

  // Every item gone by the time the device is in hand: no request, the hands go back.
  Press(true);
  // The items are lost between the press and the end of the switch, so a target chosen at the
  // press would be stale. The count of 1 is the message from the first round.
  a_.destroyed = b_.destroyed = true;
  CompleteSwitch();
  EXPECT_EQ(Sent(86).size(), 1u);
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItemThen);
}

// No team is set here: the fixture's own record is not team 1, so the leave button is the one that
// counts.
TEST_F(RemoteView, OtherTeamsAskForTheNextPropOfTheSpectateList) {
  Camera one(5), two(6);
  Press(false);
  SetCameras({});
  Press(false);
  EXPECT_EQ(Switches(), 0u) << "no list, then an empty one: nothing";
  SetCameras({&one, &two});
  c_->SetSpecialModeId(5);
  EXPECT_EQ(view_->NextPropTarget(), 5) << "the viewed prop while not destroyed";
  // With the viewed prop destroyed, the search goes on to the next one in the list, and id 6 is
  // also what message 105 must carry in the end.
  one.destroyed = true;
  EXPECT_EQ(view_->NextPropTarget(), 6);
  Press(true);
  EXPECT_EQ(Switches(), 0u) << "team 1's button";
  Press(false);
  ASSERT_EQ(Switches(), 1u);
  CompleteSwitch();
  ASSERT_EQ(Sent(105).size(), 1u);
  EXPECT_EQ(std::get<1>(Sent(105)[0]), 6);
}

TEST_F(RemoteView, UnderADisablingEffectTheViewIsRefusedAndReported) {
  SetTeam(1);
  AddItems();
  battle::StatusBoard& status = c_->GetAttributes();
  status.SetValue(battle::StatusBoard::kDisabling, 1);
  Press(true);
  EXPECT_EQ(Switches(), 0u);
  // The refusal is not silent: one message 142 goes out in place of the switch.
  EXPECT_EQ(Sent(142).size(), 1u);
  EXPECT_TRUE(Sent(86).empty());

  // The effect begins while the hands switch: no request, the hands go back.
  status.SetValue(battle::StatusBoard::kDisabling, 0);
  // The effect is off for the press, so the switch starts, and back on before it completes. This
  // reaches the second check, which the first half of the test never gets to.
  Press(true);
  status.SetValue(battle::StatusBoard::kDisabling, 1);
  CompleteSwitch();
  EXPECT_TRUE(Sent(86).empty());
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItemThen);
  status.SetValue(battle::StatusBoard::kDisabling, 0);
}

TEST_F(RemoteView, TheOpenEventPlaysTheOpeningAndCallsBackAtItsSplit) {
  struct Case {
    float split;
    bool atOnce;
  } cases[] = {{0.0f, true}, {0.5f, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.split);
    int called = 0;
    // Each case starts again from the watch state, since the one before has played its opening
    // through.
    view_->GetWatchState()->Enter();
    view_->HandleInputPhase(RemoteViewEventState::kOpenEvent,
                            std::any(std::make_tuple(2.0f, k.split, std::function<void()>([&] { ++called; }))));
    ASSERT_EQ(Current(*view_), view_->GetOpenState());
    EXPECT_EQ(c_->GetActionId(), RemoteViewTimedState::kOpenAction);
    EXPECT_FLOAT_EQ(c_->Get(battle::prop::PlayAction{}).Params.First, 2.0f);
    // One very short frame tells the cases apart: a split of 0 has called back already, while 0.5
    // has not.
    Frame(0.01f);
    EXPECT_EQ(called, k.atOnce ? 1 : 0);
    // These frames bring the time to 0.01 + 25 * 0.05 = 1.26 s, past the split but before the 2 s
    // opening ends. The second loop reaches 2.51 s, past the end.
    for (int i = 0; i < 25; ++i) Frame(0.05f);
    EXPECT_EQ(called, 1) << "once, at the split";
    // Counted before the end of the opening, so the increase below comes from the hands going
    // back.
    const size_t before = Switches();
    for (int i = 0; i < 25; ++i) Frame(0.05f);
    EXPECT_GT(Switches(), before) << "the hands go back at the end";
    EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItemThen);
  }
  view_->GetWatchState()->Enter();
  kestrel::testing::LogCapture log;
  // The event carries a lone float where a tuple of two floats and a callback is expected; the
  // mismatch is logged as one error and does not throw.
  view_->HandleInputPhase(RemoteViewEventState::kOpenEvent, std::any(1.0f));
  EXPECT_EQ(log.Errors(), 1u) << "an open event without its three values";
}

TEST_F(RemoteView, TheWatchStateAnswersFromItsOwnRowWithItsDefaults) {
  const ActionState& watch = *view_->GetWatchState();
  // The expectations below hold only without a row. If the sample tables gain one, its columns
  // would answer instead of the defaults.
  ASSERT_EQ(watch.GetRow(), nullptr) << "the sample tables have no row for it: the defaults answer";
  EXPECT_FALSE(watch.GetRule2());
  EXPECT_FALSE(watch.GetRule3());
  EXPECT_FALSE(watch.GetRule4());
  EXPECT_FALSE(watch.IsBusy()) << "column 5 defaults to yes and is negated";
  EXPECT_FALSE(watch.GetRule6());
  EXPECT_TRUE(watch.GetRule7());
  EXPECT_TRUE(watch.GetRule12());
  EXPECT_TRUE(watch.CanUseItem());
  EXPECT_TRUE(watch.CanInteract());
  EXPECT_FALSE(watch.CanStartAction());
  EXPECT_TRUE(watch.GetRule20());
  EXPECT_TRUE(watch.GetRuleDefault());
  EXPECT_FALSE(watch.GetRule17());
  // The two answers its table has no column for are not the row's: they are a plain state's of the same item.
  SimpleActionState plain;
  plain.SetController(watch.GetController());
  EXPECT_EQ(watch.GetRule13(), plain.GetRule13());
  EXPECT_EQ(watch.GetRule21(), plain.GetRule21());
}

}  // namespace
}  // namespace kestrel::character
