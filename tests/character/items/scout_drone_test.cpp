// The scout drone: cars placed and taken back in list order, the anchor
// placement once per subscription, the countdown's ticks and the remote-view
// button and its refusal.

#include <gtest/gtest.h>

#include "ThrownWorld.h"
#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/Focus.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/ports/Hints.h"
#include "character/core/ItemUseController.h"
#include "character/core/UseBindings.h"
#include "character/items/ScoutDroneController.h"
#include "character/items/ScoutDroneNotices.h"
#include "character/operations/OperationButtons.h"
#include "character/operations/OperationSlots.h"
#include "character/operations/TimedOperation.h"
#include "character/weapons/RemoteViewController.h"
#include "config/ConfigTables.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "net/battle/messages/messages_devices.gen.h"
#include "render/props/SceneProp.h"
#include "settings/ToolAssets.h"

namespace kestrel::character {
namespace {

class Car final : public IScoutDrone, public battle::IFocusDevice {
 public:
  explicit Car(uint64_t id) : id_(id) {}
  ecs::PackedId GetCarId() const override { return ecs::PackedId(id_); }
  bool IsInteractable() const override { return interactable; }
  bool IsDestroyed() const override { return destroyed; }
  engine::Vector3 GetCarPosition() const override { return position; }
  // Ignores the side and both points it is given. Reach is decided by the test through the flag,
  // not by geometry.
  bool CanRetrieve(int32_t, engine::Vector3, engine::Vector3) const override { return retrievable; }
  void PlaceAt(const engine::Vector3& p, const engine::Quaternion&) override {
    position = p;
    // Being interactable marks the car as out. The next placement therefore skips it and takes a
    // later car in the list, until TakeBack clears the flag.
    interactable = true;
    ++placed;
  }
  void StartMotion() override {}
  void Launch() override { ++launched; }
  void SetLaunchVelocity(const engine::Vector3& v) override { velocity = v; }
  float GetLaunchSpeed() const override { return 2; }
  void TakeBack() override {
    interactable = false;
    ++takenBack;
  }
  engine::Vector3 GetFocusPosition() const override { return position; }
  engine::Quaternion GetFocusRotation() const override { return engine::Quaternion::identity(); }
  bool interactable = false, destroyed = false, retrievable = false;
  engine::Vector3 position, velocity;
  int placed = 0, launched = 0, takenBack = 0;

 private:
  uint64_t id_;
};

class DroneItem final : public Equipment, public IDroneCarrier {
 public:
  using Equipment::Equipment;
  size_t GetCarCount() const override { return cars.size(); }
  IScoutDrone* GetCar(size_t i) const override { return cars[i]; }
  // Borrowed pointers to cars owned by the fixture. The order of this vector is the order in which
  // cars are placed and searched for.
  std::vector<Car*> cars;
};

/// An anchor filed as a scene prop.
class Anchor final : public render::ScenePropBase, public battle::IScenePropKey {
 public:
  // The id that the anchor tests raise. Until a prop with this id is added to the battle context,
  // the same id counts as unknown.
  int32_t GetPropId() const override { return 55; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Anchor>(*this); }
};

class ScoutDrones : public testing::ThrownWorld {
 protected:
  void SetUp() override {
    ThrownWorld::SetUp();
    // With the default step of 0.05 s, the release comes after about 4 steps, the placement ends
    // after about 10 and a take-back after about 6. The loops in the tests run long enough to
    // cover these times.
    config_.PlaceReleaseTime = 0.2f;
    config_.PlaceTotalTime = 0.5f;
    config_.TakeBackTime = 0.3f;
    config_.RemoteViewFlag = 1;
    drone_ = std::make_unique<DroneItem>(kGrenade, c_.get());
    drone_->SetAsset(engine::Ref<engine::Object>(&config_));
    // The count is set by hand to match the two cars. It is kept apart from the list, so a test
    // that replaces the cars does not change it.
    drone_->SetCount(2);
    drone_->cars = {&a_, &b_};
  }
  void TearDown() override {
    // The base fixture is torn down while the item still exists, because the controller from
    // MakeDrone was built on a reference to it.
    ThrownWorld::TearDown();
    drone_.reset();
  }
  ScoutDroneController& MakeDrone() {
    kestrel::testing::LogCapture quiet;  // the item shares the grenade's slot; the sample rows have no countdown
    return Adopt<ScoutDroneController>(*drone_);
  }
  void Step(float dt = 0.05f) {
    Frame(dt);
    agent_->GetPresenter().Update();
  }

  // Declared before drone_, which refers to it by address as its asset, so that it also outlives
  // the item.
  settings::ScoutDroneSettings config_;
  std::unique_ptr<DroneItem> drone_;
  Car a_{101}, b_{102};
};

TEST_F(ScoutDrones, WithoutTheRemoteViewFlagThereIsNoOperationNoCountdownAndTheButtonDoesNothing) {
  config_.RemoteViewFlag = 2;
  ScoutDroneController& d = MakeDrone();
  EXPECT_EQ(d.GetRemoteViewOperation(), nullptr);
  EXPECT_EQ(d.GetCountdown(), nullptr);
  EXPECT_EQ(d.GetTakeBackRequest().GetOperationId(), drone_->GetConfig()->GetOperationId40());
  d.MarkRemoteReady();
  // Readiness, an auxiliary controller and the button press are all supplied, so the lack of any
  // of these three cannot explain why no switch is requested.
  agent_->SetAuxiliaryController(weapon_ ? weapon_ : &MakeWeapon());
  const int before = agent_->GetSwitchRequestCount();
  Input().DeviceActionPressed = true;
  d.UpdateStates();
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before);
}

TEST_F(ScoutDrones, TheFirstStoredCarIsPlacedAndTheFirstRetrievableTakenBack) {
  ScoutDroneController& d = MakeDrone();
  EXPECT_EQ(d.Place({1, 0, 1}, {0, 90, 0}), &a_);
  EXPECT_EQ(d.Place({2, 0, 2}, {0, 90, 0}), &b_) << "the first is out";
  EXPECT_EQ(d.Place({3, 0, 3}, {}), nullptr) << "none stored";
  EXPECT_EQ(Sent(90).size(), 2u);
  // Two placements take the count from 2 to 0. The third call finds no stored car, so it neither
  // sends a 90 nor lowers the count further.
  EXPECT_EQ(drone_->GetCount(), 0);

  IScoutDrone* found = nullptr;
  EXPECT_FALSE(d.FindTakeBackTarget(found));
  // Only the second car can be retrieved, so the search must pass over the first. Once both can
  // be, the first in the list wins again.
  b_.retrievable = true;
  EXPECT_TRUE(d.FindTakeBackTarget(found));
  EXPECT_EQ(found, &b_);
  a_.retrievable = true;
  EXPECT_TRUE(d.FindTakeBackTarget(found));
  EXPECT_EQ(found, &a_);
}

TEST_F(ScoutDrones, TheAnchorPlacementRunsOncePerSubscriptionAndAnUnknownAnchorPlacesNothing) {
  ScoutDroneController& d = MakeDrone();
  {
    kestrel::testing::LogCapture log;
    // An id without a prop logs one error and leaves the subscription in place. A later raise with
    // a known anchor can then still place the car.
    agent_->AnchorPlacement.Raise(55);
    EXPECT_EQ(log.Errors(), 1u);
  }
  EXPECT_EQ(a_.placed, 0);
  EXPECT_TRUE(Sent(90).empty());
  EXPECT_TRUE(d.IsAnchorSubscribed()) << "the subscription waits for a known anchor";

  auto o = engine::GameObject::Create("Anchor");
  o->transform()->SetPosition({4, 0, 5});
  o->transform()->SetRotation(engine::Quaternion::Euler(20, 45, 10));
  Anchor* anchor = o->AddComponent<Anchor>().get();
  Context().AddSceneProp(anchor);
  agent_->AnchorPlacement.Raise(55);
  // The first raise placed a car and ended the subscription, so this one must have no effect.
  agent_->AnchorPlacement.Raise(55);
  EXPECT_EQ(a_.placed + b_.placed, 1);
  EXPECT_EQ(a_.position, (engine::Vector3{4, 0, 5}));
  EXPECT_FALSE(d.IsAnchorSubscribed());
  const auto* focus = battle::ActiveBattle::GetSession()->GetDeviceFocus();
  ASSERT_NE(focus, nullptr) << "the camera follows the placed car";
  EXPECT_EQ(battle::ActiveBattle::GetSession()->GetFocusTarget(), focus);
  // The first car is still out, so the placement made under the new subscription goes to the
  // second car.
  d.SubscribeAnchorPlacement();
  agent_->AnchorPlacement.Raise(55);
  EXPECT_EQ(b_.placed, 1) << "a new subscription places again";
  // The context was given a raw pointer to the component, so the prop is withdrawn before its
  // object is destroyed.
  Context().RemoveSceneProp(anchor);
  engine::Object::DestroyImmediate(o.get());
}

TEST_F(ScoutDrones, CountdownTicksRestartFromTheirEndAndAShortTotalGivesNone) {
  // Column 8 gives the whole time and column 2 the length of one tick, so 3.0 / 1.0 makes 3 ticks.
  // The row is read again at each start, which is why the later changes to it take effect on the
  // same countdown.
  config::BuffRow row;
  row.SetColumn8(3.0f);
  row.SetColumn2(1.0f);
  ScoutDroneCountdown countdown(&row);
  int changes = 0;
  countdown.Changed.Add([&] { ++changes; });
  countdown.Start(now_);
  EXPECT_EQ(countdown.GetTicks(), 3);
  Frame(3.05f);  // one long frame: each tick starts from the end of the last
  // Each update ends at most one tick. Their ends lie at 1, 2 and 3 s, all before 3.05 s, so three
  // updates finish the countdown. Had each tick started from the current time instead, the second
  // would not end until 4.05 s.
  for (int i = 0; i < 3; ++i) countdown.Update();
  EXPECT_EQ(countdown.GetTicks(), 0);
  EXPECT_FALSE(countdown.IsTicking());
  // One change for the start, which sets the count to 3, and one for each of the three ticks.
  EXPECT_EQ(changes, 4);

  row.SetColumn8(0.5f);
  countdown.Start(now_);
  EXPECT_EQ(countdown.GetTicks(), 0) << "shorter than one tick";
  EXPECT_FALSE(countdown.IsTicking());

  // The quotient would be 1e60, far beyond what a float or an integer count can hold. The
  // countdown must report the row and stay at zero ticks instead of converting such a value.
  row.SetColumn8(1e30f);
  row.SetColumn2(1e-30f);
  kestrel::testing::LogCapture log;
  countdown.Start(now_);
  EXPECT_EQ(countdown.GetTicks(), 0) << "a count that does not fit is a broken row";
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(ScoutDrones, TheRemoteViewButtonWaitsForReadinessAndIsRefusedUnderADisablingEffect) {
  ScoutDroneController& d = MakeDrone();
  ASSERT_NE(d.GetRemoteViewOperation(), nullptr);
  EXPECT_EQ(d.GetRemoteViewOperation()->GetId(), ScoutDroneController::kRemoteViewOperation);
  EXPECT_FALSE(agent_->IsOperationRunning(*d.GetRemoteViewOperation()));
  // The operation follows the readiness: it exists from the start but runs only once the drone is
  // marked ready, and a countdown stops it again.
  d.MarkRemoteReady();
  EXPECT_TRUE(agent_->IsOperationRunning(*d.GetRemoteViewOperation()));
  d.StartCountdown(true, true);
  EXPECT_FALSE(d.IsRemoteReady()) << "a countdown takes the readiness away";
  EXPECT_FALSE(agent_->IsOperationRunning(*d.GetRemoteViewOperation()));

  d.MarkRemoteReady();
  WeaponController& remote = MakeWeapon();
  agent_->SetAuxiliaryController(&remote);
  config::EquipmentRow* rifleRow = config::ConfigTables::GetEquipmentTable()->GetRow(rifle_->GetConfig()->GetId());
  // The rule is changed in the shared equipment table, so the old value is kept and written back
  // at the end of the test.
  const int32_t savedRule = rifleRow->GetMotionRuleId();
  rifleRow->SetMotionRuleId(1);  // usable standing
  // Checks that the rifle itself would allow the use, so that the refusal below can be put down to
  // the disabling effect.
  ASSERT_TRUE(remote.CanUseNow()) << "the rifle in hand may be used";
  c_->GetAttributes().SetValue(battle::StatusBoard::kDisabling, 1);
  const int before = agent_->GetSwitchRequestCount();
  Input().DeviceActionPressed = true;
  d.UpdateStates();
  // The refusal is reported to the server with a 142, while the count of switch requests stays the
  // same.
  EXPECT_EQ(Sent(142).size(), 1u);
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before) << "no switch into the remote view";
  rifleRow->SetMotionRuleId(savedRule);
}

TEST_F(ScoutDrones, TheDroneDrivesTheRemoteViewTheAgentsAuxiliarySetUpMade) {
  ScoutDroneController& d = MakeDrone();
  MakeWeapon();  // the rifle in the hands allows the use
  d.MarkRemoteReady();
  Input().DeviceActionPressed = true;
  const int before = agent_->GetSwitchRequestCount();
  d.UpdateStates();
  EXPECT_EQ(d.GetRemoteViewController(), nullptr);
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before) << "no auxiliary controller yet: no remote view";

  // The loadout sets the auxiliary item up after the drone's button, as the character's viewing device.
  config::EquipmentRow* row = config::ConfigTables::GetEquipmentTable()->GetRow(1021);
  ASSERT_NE(row, nullptr);
  // Puts the shared row back when the test's scope ends, which also covers an early return from a
  // failed ASSERT.
  struct Restore {
    config::EquipmentRow* row;
    std::string stem = row->GetClassName();
    int32_t rule = row->GetMotionRuleId();
    ~Restore() { row->SetClassName(stem), row->SetMotionRuleId(rule); }
  } restore{row};
  // The class name in the row decides which controller the auxiliary set-up builds, so it has to
  // be changed before OperationSlots::Create runs.
  row->SetClassName("RemoteView");
  row->SetMotionRuleId(1);  // usable standing
  std::unique_ptr<RemoteViewItem> device;
  {
    kestrel::testing::LogCapture quiet;  // the tool holds the slot
    device = std::make_unique<RemoteViewItem>(kInteract, c_.get());
  }
  ASSERT_NE(OperationSlots::Create(*agent_, OperationKind::kAuxiliary, {device.get(), 6, 0, 0}), nullptr);
  auto* view = dynamic_cast<RemoteViewController*>(agent_->GetAuxiliaryController());
  ASSERT_NE(view, nullptr) << "the viewing device's controller";
  // The drone was made before this controller existed and still finds it, so it must not rely on
  // an auxiliary controller looked up only once at its creation.
  EXPECT_EQ(d.GetRemoteViewController(), view);

  // Same press as before. The difference now is the auxiliary controller, and exactly one switch
  // request must follow.
  Input().DeviceActionPressed = true;
  d.UpdateStates();
  ASSERT_EQ(agent_->GetSwitchRequestCount(), before + 1);
  const LocalCharacterAgent::SwitchRequest& request = *agent_->GetLastSwitchRequest();
  EXPECT_EQ(request.RequestKind, LocalCharacterAgent::SwitchRequest::kBegin);
  ASSERT_EQ(request.State, view->GetPrimaryState()) << "the hands go to the device";
  // The test enters the requested state itself and then completes the switch, which lets the
  // drone's pending open event reach the device.
  request.State->Enter();
  CompleteSwitch();
  EXPECT_EQ(Current(*view), view->GetOpenState()) << "the drone's open event reached the device";
  // Messages already sent are counted first, so the check covers only the 139 that this one update
  // of the view adds.
  const size_t done = Sent(139).size();
  view->UpdateStates();
  ASSERT_EQ(Sent(139).size(), done + 1) << "the opening's split reports the remote view done";
}

TEST_F(ScoutDrones, APlaceWithoutAStoredCarEndsAtOnceAndTheTakeBackNeedsThePlacedCar) {
  ScoutDroneController& d = MakeDrone();
  // An empty list leaves the placement nothing to put down. Six steps make about 0.3 s, less than
  // the full 0.5 s, so reaching the default state by then shows that the state ended early.
  drone_->cars = {};
  d.GetPlaceState()->Enter();
  d.UpdateStates();
  for (int i = 0; i < 6; ++i) Step();
  EXPECT_EQ(Current(d), d.GetDefaultState());
  ASSERT_TRUE(agent_->GetLastSwitchRequest());
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItem);
  EXPECT_TRUE(Sent(90).empty());

  drone_->cars = {&a_};
  // The lost car comes first: the take-back state is entered, but nothing is sent and the car is
  // not touched. The second pass uses the same car intact.
  for (bool lost : {true, false}) {
    SCOPED_TRACE(lost);
    a_.interactable = true;
    a_.destroyed = lost;
    // The cast matters because std::any remembers the exact type it was given. A plain Car pointer
    // would not match a request for an IScoutDrone pointer.
    d.HandleInputPhase(ScoutDroneController::kTakeBackInput, std::any(static_cast<IScoutDrone*>(&a_)));
    d.UpdateStates();
    ASSERT_EQ(Current(d), d.GetTakeBackState());
    // Ten steps cover about 0.5 s, past the 0.3 s take-back time, so a take-back that is going to
    // happen has happened by then.
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(Sent(94).size(), lost ? 0u : 1u);
    EXPECT_EQ(a_.takenBack, lost ? 0 : 1);
    // In the lost case the test returns to the default state itself, so that the next pass can
    // enter the take-back from there.
    if (lost) d.GetDefaultState()->Enter();
    d.UpdateStates();
  }
  // The count began at 2. The placement without a car and the lost car left it alone, and the one
  // successful take-back adds 1.
  EXPECT_EQ(drone_->GetCount(), 3) << "the returned car counts again";
}

TEST_F(ScoutDrones, TheTakeBackButtonLooksAtTheCarInReachAndTheUseButtonLetsGoWithoutOne) {
  ScoutDroneController& d = MakeDrone();
  // The use binding may not have been set up for this item, so a default one is supplied when the
  // slot is empty.
  if (!d.GetStateSlotB()) d.SetStateSlotB(std::make_unique<DefaultUseBinding>(d));
  ItemUseBinding& use = *d.GetStateSlotB();
  MakeWeapon();  // a ready rifle in the hands
  a_.interactable = a_.retrievable = true;
  a_.position = {0.5f, 1, 3};
  // An arbitrary value that differs from the reset value, so the test can tell a score left alone
  // from one that was reset.
  use.SetPriorityMinor(4);
  d.UpdateStates();
  const ItemButtonRequest& takeBack = d.GetTakeBackRequest();
  EXPECT_EQ(takeBack.GetLookMinor(), agent_->LookTestMinor(a_.position));
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel), &takeBack);
  EXPECT_EQ(use.GetLookMinor(), 4) << "kept while a car is in reach";

  a_.retrievable = false;
  d.UpdateStates();
  // The largest minor key is the score of a button without a target. Both buttons fall back to it,
  // and the take-back also leaves the action channel.
  EXPECT_EQ(takeBack.GetLookMinor(), OrderKey::MaxValue().Minor);
  EXPECT_EQ(use.GetLookMinor(), OrderKey::MaxValue().Minor) << "no car: the use button's target is reset";
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel), nullptr);
}

TEST_F(ScoutDrones, APlacedCarGoesToTheRemoteViewUnlessADisablingEffectRefusesIt) {
  ScoutDroneController& d = MakeDrone();
  WeaponController& remote = MakeWeapon();
  agent_->SetAuxiliaryController(&remote);
  // The disabled pass runs first and places the first car, which stays out. The second pass
  // therefore has to place the second one.
  for (bool disabled : {true, false}) {
    SCOPED_TRACE(disabled);
    c_->GetAttributes().SetValue(battle::StatusBoard::kDisabling, disabled ? 1 : 0);
    // Sent messages pile up over both passes, so each pass compares with the number it started
    // from.
    const size_t refused = Sent(142).size();
    d.GetPlaceState()->Enter();
    d.UpdateStates();
    // At most 12 steps, about 0.6 s, cover the 0.5 s placement. The loop stops as soon as the
    // state changes, so no further frame runs before the switch request is checked.
    for (int i = 0; i < 12 && Current(d) == d.GetPlaceState(); ++i) Step();
    ASSERT_EQ(Current(d), d.GetDefaultState());
    const IScoutDrone& car = disabled ? static_cast<IScoutDrone&>(a_) : b_;
    ASSERT_TRUE(agent_->GetLastSwitchRequest());
    if (disabled) {
      ASSERT_EQ(Sent(142).size(), refused + 1) << "the refusal is reported";
      // The report names the car that was just placed and the slot of the remote view's item, not
      // the slot of the drone.
      EXPECT_EQ(std::get<1>(Sent(142).back()), static_cast<int64_t>(car.GetCarId().value));
      EXPECT_EQ(std::get<2>(Sent(142).back()), remote.GetItem().GetSlotId());
      EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItem);
    } else {
      EXPECT_EQ(Sent(142).size(), refused);
      // The switch carries a follow-up action. The 86 for the car is expected once the switch has
      // completed, and placing alone is not enough.
      EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kItemThen);
      CompleteSwitch();
      EXPECT_EQ(Sent(86).size(), 1u) << "the remote view takes the car over";
    }
  }
}

TEST_F(ScoutDrones, TheServersNoticesReachTheDroneOfTheirSlot) {
  ScoutDroneController& d = MakeDrone();
  constexpr uint16_t kSlot = 200;
  ASSERT_TRUE(agent_->RegisterController(kSlot, &d));
  // The notice routes find the drone through the context's local agent, so the fixture's agent is
  // installed for the test and the former one put back at the end.
  battle::IBattleAgent* saved = Context().GetLocalAgent();
  Context().SetLocalAgent(agent_);
  battle::BattleClient client(nullptr, nullptr);
  InstallDroneNoticeRoutes(client);
  // Builds a new message for each notice, since Dispatch takes ownership of it. Kind 1 marks the
  // drone ready, 2 returns a car to the count and 3 concerns the countdown.
  auto notice = [&](uint16_t slot, uint8_t kind, bool start = false, bool quiet = true) {
    auto m = std::make_unique<net::BattleMessage98>();
    m->Data.SlotId = slot;
    m->Data.Notice = kind;
    m->Data.Start = start;
    m->Data.Quiet = quiet;
    client.Dispatch(std::move(m));
  };
  notice(kSlot, 1);
  EXPECT_TRUE(d.IsRemoteReady());
  const int32_t count = drone_->GetCount();
  notice(kSlot, 2);
  EXPECT_EQ(drone_->GetCount(), count + 1) << "a car came back";
  notice(kSlot, 3, true);
  EXPECT_FALSE(d.IsRemoteReady()) << "the countdown takes the readiness away";
  {
    kestrel::testing::LogCapture log;
    // Two different failures with one error each: a registered slot with a kind that is not
    // handled, and a slot where no controller is registered.
    notice(kSlot, 9);
    notice(kSlot + 1, 1);
    EXPECT_EQ(log.Errors(), 2u) << "an unknown notice and a slot without a drone";
  }
  EXPECT_EQ(drone_->GetCount(), count + 1);

  auto placement = std::make_unique<net::BattleMessage119>();
  // No prop has the id 77, so the placement fails. The single error comes from the drone's own
  // handler, which it subscribed when it was made, and so proves that the message arrived.
  placement->Data.AnchorId = 77;
  {
    kestrel::testing::LogCapture log;
    client.Dispatch(std::move(placement));
    EXPECT_EQ(log.Errors(), 1u) << "the anchor placement reached the drone (an anchor the battle does not know)";
  }
  Context().SetLocalAgent(saved);
}

}  // namespace
}  // namespace kestrel::character

namespace kestrel::character {
namespace {

TEST_F(ScoutDrones, TheAgentHandsTheServerNoticesToTheDroneByItemId) {
  ScoutDroneController& d = MakeDrone();
  ASSERT_TRUE(agent_->RegisterController(777, &d));
  agent_->ForwardItemReady(777);
  EXPECT_TRUE(d.IsRemoteReady());
  const int32_t before = drone_->GetCount();
  agent_->ForwardItemCount(777);
  EXPECT_EQ(drone_->GetCount(), before + 1) << "a car came back";

  kestrel::testing::LogCapture log;
  // The drone is registered under 777 but is not the kind of controller this call is meant for.
  // That is logged differently from 778, where nothing is registered at all.
  agent_->ForwardItemMode(1, 2, 777);
  agent_->ForwardItemReady(778);
  EXPECT_EQ(log.Count("of another class"), 1u) << log.Dump();
  EXPECT_EQ(log.Count("missing"), 1u) << log.Dump();
}

/// The hints the item-use answers show, by id with their arguments.
struct HintRecorder final : battle::HintPort {
  // Keeps the id and the arguments and drops the rest. Returning true tells the caller that the
  // hint was shown.
  bool Show(int id, float, bool, const std::vector<std::string>& args, Shown) override {
    shown.emplace_back(id, args);
    return true;
  }
  void Hide(int) override {}
  void Clear(int) override {}
  void ClearScrollItems() override {}
  bool ShowScrollForSide(int, const std::string&, int) override { return false; }
  std::vector<std::pair<int, std::vector<std::string>>> shown;
};

// The remote view's use is one the server confirms: the drone reports it (139), the server's answer reaches the
// drone by its item id through the agent, and so does the end of its use, which withdraws the remote view.
TEST_F(ScoutDrones, TheServerConfirmsAndEndsTheRemoteViewsUseThroughTheAgentByItemId) {
  ScoutDroneController& d = MakeDrone();
  constexpr uint16_t kSlot = 300;
  ASSERT_TRUE(agent_->RegisterController(kSlot, &d));
  HintRecorder hints;
  // The hint port is installed globally while the recorder lives on this test's stack, so the
  // former port must be back in place before the test ends.
  battle::HintPort* saved = battle::Hints::Installed();
  battle::Hints::Install(&hints);
  // The tally is shared by all item-use controllers and may already hold counts from other tests,
  // so only the differences are checked.
  const ItemUseController::Tally before = ItemUseController::GetTally();

  d.SendRemoteDone();
  EXPECT_TRUE(d.IsUsePending());
  // Refused (result 1): the refusal hint by the item's name; the use stays pending.
  EXPECT_TRUE(agent_->ApplyItemUseResult(kSlot, false, false));
  // A refusal shows its hint although the last argument is false. That flag only decides whether
  // an acceptance is announced.
  ASSERT_EQ(hints.shown.size(), 1u);
  EXPECT_EQ(hints.shown[0].first, ItemUseController::kRefusedHint);
  EXPECT_EQ(hints.shown[0].second.size(), 1u);
  EXPECT_FALSE(d.IsInUse());
  // Accepted quietly (result 2), then announced (result 0): in use from the session's time.
  EXPECT_TRUE(agent_->ApplyItemUseResult(kSlot, true, false));
  EXPECT_EQ(hints.shown.size(), 1u) << "a quiet acceptance shows nothing";
  EXPECT_TRUE(d.IsInUse());
  // Being accepted ends the pending state, whereas the refusal before it did not. This is why the
  // same use could still be accepted after having been refused.
  EXPECT_FALSE(d.IsUsePending());
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  EXPECT_FLOAT_EQ(d.GetUseStart(), session ? session->GetNow() : 0.0f);
  EXPECT_TRUE(agent_->ApplyItemUseResult(kSlot, true, true));
  ASSERT_EQ(hints.shown.size(), 2u);
  EXPECT_EQ(hints.shown[1].first, ItemUseController::kAcceptedHint);

  // The end of its use: nothing in use, and the remote view withdrawn until the server reports it ready again.
  d.MarkRemoteReady();
  EXPECT_TRUE(agent_->ConsumeItem(kSlot));
  EXPECT_FALSE(d.IsInUse());
  EXPECT_FALSE(d.IsRemoteReady());
  // Two acceptances are counted, the quiet one and the announced one, although both concern the
  // same use.
  EXPECT_EQ(ItemUseController::GetTally().accepted, before.accepted + 2);
  EXPECT_EQ(ItemUseController::GetTally().refused, before.refused + 1);
  EXPECT_EQ(ItemUseController::GetTally().ended, before.ended + 1);
  EXPECT_EQ(ItemUseController::GetTally().endedUnconfirmed, before.endedUnconfirmed);
  // The call still returns true because a controller was found for the item. That no use was
  // running shows only in the separate tally.
  EXPECT_TRUE(agent_->ConsumeItem(kSlot));
  EXPECT_EQ(ItemUseController::GetTally().endedUnconfirmed, before.endedUnconfirmed + 1) << "a second end finds no use";

  // An item without a controller is the caller's to report; one of another class is logged and changes nothing.
  kestrel::testing::LogCapture log;
  // False means that no controller is registered under the id. Nothing is logged here, since the
  // caller is expected to report it.
  EXPECT_FALSE(agent_->ConsumeItem(kSlot + 1));
  EXPECT_FALSE(agent_->ApplyItemUseResult(kSlot + 1, true, true));
  EXPECT_EQ(log.Errors(), 0u);
  WeaponController& rifle = MakeWeapon();
  ASSERT_TRUE(agent_->RegisterController(kSlot + 2, &rifle));
  // True although the rifle has no confirmed use: the result says that a controller was found, not
  // that it accepted the message. The mismatch is logged once for each call, and no hint is shown.
  EXPECT_TRUE(agent_->ConsumeItem(kSlot + 2));
  EXPECT_TRUE(agent_->ApplyItemUseResult(kSlot + 2, true, true));
  EXPECT_EQ(log.Count("takes no confirmed use"), 2u) << log.Dump();
  EXPECT_EQ(hints.shown.size(), 2u);
  battle::Hints::Install(saved);
}

}  // namespace
}  // namespace kestrel::character
