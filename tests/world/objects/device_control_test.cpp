// Looking through the scout drone in a running battle with a loopback server:
// the timed scan, leaving and cycling cars from the input, the viewer moved
// off a lost car after its delay, the disabled viewer forced out, and the
// car's view: when it shows, what it broadcasts and what it reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/routing/MessageRoutes.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/CameraRig.h"
#include "battle/session/InputState.h"
#include "battle/ports/Views.h"
#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/PackedIdUtil.h"
#include "engine/Vector.h"
#include "net/battle/messages/messages_events.gen.h"
#include "peers/PeerFlight.h"
#include "peers/PeerPlayers.h"
#include "ui/panels/hints/HintCenter.h"
#include "world/BattleServerFixture.h"
#include "world/level/LevelFixture.h"
#include "world/objects/LocalViewer.h"
#include "world/objects/RemoteCarTally.h"
#include "world/objects/SceneItem.h"
#include "world/scene_objects/SceneObject.h"
#include "support/LogCapture.h"

namespace kestrel::world::testing {
namespace {

// Only raised hints are kept; the tests here do not look at hiding.
struct Hints final : ui::HintHandler {
  std::vector<int> shown;
  void Show(const ui::HintRequest& r, bool) override { shown.push_back(r.Id); }
  void Hide(int) override {}
};

class DeviceControlTest : public LevelTest {
 protected:
  static constexpr int kConfig = 301;  // a physics-object and a throwable row
  // The three times are set before the first car is made, as each car is given a pointer to this
  // tool. The clock starts at 1, the moment from which the tests count spawn and loss.
  DeviceControlTest() {
    config::testing::LoadSampleTables();
    ui::HintCenter::RegisterHandler(hints, 0, false);
    EventMessenger::AddListener(EventIds::kValues[character::DeviceController::kScanFoundEvent], found);
    Context().SetLocalAgent(&viewer);
    tool.ScanDuration = 1;
    tool.LossLeaveDelay = 2;
    tool.DisabledLeaveDelay = 2;
    LiveAt(1);
    server.Connect();
  }
  ~DeviceControlTest() override {
    // The session points at the viewed car without owning it, so the focus goes before the cars
    // do. The cars in turn go while the context and the config tables are still there.
    Session().SetFocus(nullptr);
    cars.clear();
    // The messenger is process-wide and the callback is a member that captures the fixture, so it
    // has to be removed before the fixture ends.
    EventMessenger::RemoveListener(EventIds::kValues[character::DeviceController::kScanFoundEvent], found);
    Context().SetLocalAgent(nullptr);
    ui::HintCenter::ClearHandlers();
    battle::InputState::GetInstance().ResetAll();
    config::ConfigTables::Clear();
  }
  /// A usable car of the selectable ring, driven here.
  SceneItem& Car(uint32_t index) {
    // The index is part of the packed id, so cars made with different indexes can be told apart in
    // the messages. Each car is allocated on its own, so the returned reference stays valid when
    // the vector grows.
    cars.push_back(std::make_unique<SceneItem>(0, 1, ecs::PackedId(PackedIdUtil::Compose(9, 3, index, 7)), kConfig,
                                               &tool));
    SceneItem& car = *cars.back();
    car.Activate(0);
    car.TakeLocalControl(SceneItem::kModeA);
    // The context is given a plain pointer. A test that destroys its cars early has to take them
    // out of the ring first.
    Context().AddSelectableItem(&car);
    return car;
  }
  void View(SceneItem& car) {
    Session().SetFocus(&car);
    car.Attach(pose);
  }
  /// One frame of the view with the input set by `set`.
  template <class F>
  void Input(SceneItem& car, F set) {
    battle::InputState& input = battle::InputState::GetInstance();
    set(input);
    car.UpdatePose(pose);
    // A request counts for this one update only; left set, it would be acted on again by the next.
    input.ResetFrame();
  }
  battle::RequestSender& Sender() {
    return *dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
  }
  /// What reached the server since the last call: leaves (97) as -1, blocked-action reports (142) as
  /// -2, scan results (88) as -3 and switches (86) as their id. A marker sent after the test's
  /// requests closes the list, so nothing else can come between.
  std::vector<int64_t> SentSoFar() {
    // The marker travels the same way as the test's own requests, after them, so its arrival
    // proves that they have arrived too.
    Sender().SendMessage86(kMarker);
    ++markers_;
    std::vector<int64_t> all;
    server.Pump([&] {
      // Each try reads the whole history again, so the list starts empty each time.
      all.clear();
      for (const auto& r : server.Received()) {
        if (dynamic_cast<const net::BattleMessage97*>(r.message.get())) all.push_back(-1);
        if (dynamic_cast<const net::BattleMessage142*>(r.message.get())) all.push_back(-2);
        if (dynamic_cast<const net::BattleMessage88*>(r.message.get())) all.push_back(-3);
        if (const auto* m = dynamic_cast<const net::BattleMessage86*>(r.message.get()))
          all.push_back(static_cast<int64_t>(static_cast<uint64_t>(m->Data.ObjectId)));
      }
      // Waits for as many markers as were ever sent, not for one, because those of earlier calls
      // are still in the history.
      return std::count(all.begin(), all.end(), kMarker) == markers_;
    });
    std::vector<int64_t> out;
    int seen = 0;
    for (int64_t v : all) {
      if (v == kMarker) {
        ++seen;
        continue;
      }
      // Keeps what lies between the last two markers. With a history of -1, 999, -2, 999 and two
      // markers sent, -1 is skipped as seen before and the result is {-2}; on a first call it is
      // everything ahead of the single marker.
      if (seen == markers_ - 1) out.push_back(v);
    }
    return out;
  }
  // Sent as the id of a switch, so it must not equal the packed id of a car, or a real switch
  // would be taken for the end of the list.
  static constexpr int64_t kMarker = 999;
  int markers_ = 0;

  settings::ScoutDroneSettings tool;
  Hints hints_;
  std::shared_ptr<Hints> hints = std::shared_ptr<Hints>(&hints_, [](Hints*) {});
  int foundEvents = 0;
  // Counts how often a finished scan announced that it found someone.
  Callback<> found{[this] { ++foundEvents; }};
  Viewer viewer;
  battle::CameraPose pose;
  BattleServer server;
  std::vector<std::unique_ptr<SceneItem>> cars;
};

// The interface's side of the views, as the screen would have it: what is up, in order of the calls.
struct ShownViews final : battle::ViewPort {
  std::vector<int> up;
  // Opening a view that is already up changes nothing, so an id is in the list once or not at all.
  void Open(int id, int, bool, const std::any&) override {
    if (std::find(up.begin(), up.end(), id) == up.end()) up.push_back(id);
  }
  void Hide(int id) override { up.erase(std::remove(up.begin(), up.end(), id), up.end()); }
  void Close(int id) override { Hide(id); }
  void CloseAll() override { up.clear(); }
  void Refresh(int, bool, const battle::ViewArgs&) override {}
  bool IsVisible(int id) override { return std::find(up.begin(), up.end(), id) != up.end(); }
  void PreloadViews(int) override {}
  void OpenPrompt(battle::PromptView, const std::any&) override {}
  void HidePrompt(battle::PromptView) override {}
  void ClosePrompt(battle::PromptView) override {}
  void HidePrompts() override {}
};

TEST_F(DeviceControlTest, TheOwnersCarOpensItsControlViewWhileLookedThroughAndGivesTheBattleControlsBackOnLeaving) {
  ShownViews screen;
  battle::ViewPort* before = battle::Views::Installed();
  battle::Views::Install(&screen);
  screen.Open(12, 0, true, {});  // the battle controls
  SceneItem& car = Car(0);
  ASSERT_EQ(car.GetController(), &car.GetLocalController()) << "driven here";
  View(car);
  EXPECT_TRUE(screen.IsVisible(character::DeviceController::kControlView));
  EXPECT_FALSE(screen.IsVisible(12)) << "the car's controls take the battle controls' place";
  // The focus moves before the car lets go, since the car gives the battle controls back only when
  // the view has returned to the own character. The next test shows the two other outcomes.
  Session().SetFocus(&viewer);  // the leave's answer: back to the own character
  car.Detach(pose);
  EXPECT_FALSE(screen.IsVisible(character::DeviceController::kControlView)) << "no control view over the own eyes";
  EXPECT_TRUE(screen.IsVisible(12)) << "the player can act again";
  battle::Views::Install(before);
}

TEST_F(DeviceControlTest, SwitchingToTheNextCarOrLosingTheViewElsewhereKeepsTheBattleControlsDown) {
  ShownViews screen;
  battle::ViewPort* before = battle::Views::Installed();
  battle::Views::Install(&screen);
  screen.Open(12, 0, true, {});
  SceneItem& car = Car(0);
  SceneItem& next = Car(1);
  View(car);
  // The same order for a switch: the focus is already on the next car when the first one detaches,
  // so the battle controls stay down in between.
  Session().SetFocus(&next);
  car.Detach(pose);
  next.Attach(pose);
  EXPECT_TRUE(screen.IsVisible(character::DeviceController::kControlView)) << "the next car's controls";
  EXPECT_FALSE(screen.IsVisible(12)) << "still looking through a car";
  Session().SetFocus(nullptr);  // neither a car nor the own character (the character is down)
  next.Detach(pose);
  EXPECT_FALSE(screen.IsVisible(character::DeviceController::kControlView));
  EXPECT_FALSE(screen.IsVisible(12)) << "nothing to act with";
  battle::Views::Install(before);
}

TEST_F(DeviceControlTest, AScanReleasedEarlyKeepsItsProgressAndOneThatEndsReportsEvenAnEmptyList) {
  SceneItem& car = Car(0);
  View(car);
  character::DeviceController& control = *car.GetController();
  Input(car, [](battle::InputState& i) { i.CameraActionRequested = true; });
  EXPECT_TRUE(control.IsScanning());
  // Four steps of 0.1 s against a scan of 1 s give a progress of 0.4. A single long frame would be
  // cut short and fall below that.
  for (int k = 0; k < 4; ++k) Frame(0.1);  // a frame's step is capped
  car.UpdatePose(pose);
  EXPECT_NEAR(control.GetScanProgress(), 0.4f, 0.02f);
  Input(car, [](battle::InputState& i) { i.CameraSecondRequested = true; });
  EXPECT_FALSE(control.IsScanning());
  EXPECT_NEAR(control.GetScanProgress(), 0.4f, 0.02f) << "kept";
  EXPECT_TRUE(SentSoFar().empty()) << "an early release sends nothing";

  Input(car, [](battle::InputState& i) { i.CameraActionRequested = true; });
  // 1.1 s is enough for the whole scan, with or without the progress kept from the first press.
  for (int k = 0; k < 11; ++k) Frame(0.1);
  car.UpdatePose(pose);
  EXPECT_FALSE(control.IsScanning()) << "back to idle once reported";
  const auto results = server.Of<net::BattleMessage88>(1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(static_cast<uint64_t>(results[0].Data.ObjectId), car.GetId().value);
  // The report to the server and the local event are separate: an empty result is still reported
  // but raises no event.
  EXPECT_EQ(foundEvents, 0) << "nobody found: no event";
}

TEST_F(DeviceControlTest, ALockedPressStartsNoScanButAReleaseAlwaysCounts) {
  SceneItem& car = Car(0);
  View(car);
  character::DeviceController& control = *car.GetController();
  car.GetStatus().SetValue(7, 1);
  // The press is used up while the car is disabled. It does not wait for the status to end, which
  // is why a second press follows below.
  Input(car, [](battle::InputState& i) { i.CameraActionRequested = true; });
  EXPECT_EQ(control.GetState(), &control.GetIdleState()) << "the disabled car";
  car.GetStatus().SetValue(7, 0);
  Input(car, [](battle::InputState& i) { i.CameraActionRequested = true; });
  ASSERT_EQ(control.GetState(), &control.GetScanState());
  viewer.disabled = true;
  // The clock stands at 1, so the effect would begin far in the future and the 2 s delay cannot
  // have run out.
  viewer.since = 100;  // the forced leave stays far off
  // If the lock stopped releases as well, the scan would run on with nobody holding it.
  Input(car, [](battle::InputState& i) { i.CameraSecondRequested = true; });
  EXPECT_EQ(control.GetState(), &control.GetIdleState()) << "released while the viewer is disabled";
}

// No answer comes back to move the focus, so each request is judged from the first car. Of the
// three in the ring, next is the second car, and previous wraps round to the third.
TEST_F(DeviceControlTest, LeaveWinsOverSwitchingAndTheNextCarOverThePrevious) {
  SceneItem& car = Car(0);
  SceneItem& second = Car(1);
  SceneItem& third = Car(2);
  View(car);
  Input(car, [](battle::InputState& i) { i.LeaveViewRequested = i.NextViewRequested = true; });
  Input(car, [](battle::InputState& i) { i.NextViewRequested = i.PreviousViewRequested = true; });
  Input(car, [](battle::InputState& i) { i.PreviousViewRequested = true; });
  viewer.disabled = true;
  viewer.since = 100;
  Input(car, [](battle::InputState& i) { i.NextViewRequested = true; });
  EXPECT_EQ(SentSoFar(), (std::vector<int64_t>{-1, static_cast<int64_t>(second.GetId().value),
                                               static_cast<int64_t>(third.GetId().value)}))
      << "nothing while the viewer is disabled";
}

TEST_F(DeviceControlTest, ALostCarMovesItsViewerOnOnceAfterTheDelay) {
  struct Case {
    bool blocked;
    bool other;  // another usable car in the ring
    bool leaves;
  };
  // A free viewer leaves even when another car is there. A blocked one is moved to the other car,
  // and leaves only when there is none.
  for (const Case& c : {Case{false, true, true}, Case{true, true, false}, Case{true, false, true}}) {
    cars.clear();
    viewer.body.blocked = c.blocked;
    // The clock is set back, so each case loses its car at 1 and the 2 s delay ends at 3: 2.9 is
    // still within it and 3.1 is past it.
    LiveAt(1);
    SceneItem& car = Car(0);
    SceneItem* other = c.other ? &Car(1) : nullptr;
    View(car);
    car.SetDestroyed(true);
    LiveAt(2.9f);
    car.UpdatePose(pose);
    EXPECT_TRUE(SentSoFar().empty()) << "within the delay";
    LiveAt(3.1f);
    car.UpdatePose(pose);
    // The second update checks that the loss is handled once; a repeat would appear as another
    // entry in the list.
    car.UpdatePose(pose);
    std::vector<int64_t> expected;
    if (c.leaves) {
      expected.push_back(-1);
    } else {
      expected.push_back(static_cast<int64_t>(other->GetId().value));
    }
    EXPECT_EQ(SentSoFar(), expected) << c.blocked << c.other;
    EXPECT_TRUE(car.GetViewController()->IsLossHandled());
    // Leaving and entering again resets the mark, so that the same car can move its viewer on
    // another time.
    car.Detach(pose);
    car.Attach(pose);
    EXPECT_FALSE(car.GetViewController()->IsLossHandled()) << "cleared by the next entry";
    Session().SetFocus(nullptr);
    // The ring holds plain pointers, so the cars are taken out here, before the next case destroys
    // them.
    for (auto& made : cars) Context().RemoveSelectableItem(made.get());
  }
}

TEST_F(DeviceControlTest, ADisabledViewerLeavesOnceTheDelayHasRunFromTheEffectsStart) {
  SceneItem& car = Car(0);
  View(car);
  viewer.disabled = true;
  // The effect starts at 5, while the view was entered at 1, so the delay can only be met when
  // counted from the effect: 1.9 s at 6.9 and 2.1 s at 7.1.
  viewer.since = 5;
  LiveAt(6.9f);
  car.UpdatePose(pose);
  EXPECT_TRUE(SentSoFar().empty()) << "1.9 s into the effect";
  LiveAt(7.1f);
  car.UpdatePose(pose);
  car.UpdatePose(pose);
  EXPECT_EQ(hints_.shown, std::vector<int>{character::DeviceController::kForcedOutHint});
  const auto reports = server.Of<net::BattleMessage142>(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(static_cast<uint64_t>(reports[0].Data.ObjectId), car.GetId().value);
  EXPECT_EQ(static_cast<uint16_t>(reports[0].Data.ActionValue), 4) << "the held item's slot";
  // The call above has already closed its own part of the list, so only what the forced leave sent
  // is in this one.
  EXPECT_EQ(SentSoFar(), (std::vector<int64_t>{-2, -1})) << "the report, then the leave, once";
}

TEST_F(DeviceControlTest, APlacedCarShowsOnItsFirstPoseOrHalfASecondAfterItsSpawn) {
  SceneItem& car = Car(0);
  character::DeviceItemView* view = car.GetViewComponent();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->IsShown());
  // Set ahead of the first pose, as that pose also lists the marker, whose lower anchor is
  // position plus offset: (0, 0, 2) + (0, 0.1, 0).
  view->markerOffset = {0, 0.1f, 0};
  car.SetPosition({0, 0, 2});
  EXPECT_TRUE(view->IsShown()) << "the first pose";
  ASSERT_TRUE(view->IsMarkerListed());
  const auto marker = SceneObjectMarkerRegistry::GetInstance().Find(car.GetId());
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->GetAnchorA(), engine::Vector3(0, 0.1f, 2)) << "the view's marker offset";
  EXPECT_NEAR(marker->GetAnchorB().y, 0.1f + view->markerHeight, 1e-6f) << "the view's marker height above it";

  SceneItem& placed = Car(1);
  view = placed.GetViewComponent();
  // The second car gets no pose, so only time can show it. It was made at 1: this is 0.4 s later,
  // and the next step is 0.6 s later.
  LiveAt(1.4f);
  view->Tick();
  EXPECT_FALSE(view->IsShown());
  LiveAt(1.6f);
  view->Tick();
  EXPECT_TRUE(view->IsShown()) << "0.5 s after the spawn";
  view->SetRepositioning(true);
  EXPECT_FALSE(view->IsShown());
  EXPECT_FALSE(view->IsMarkerListed());

  // Compared with the count just before, because the other car's view listens as well.
  const size_t handlers = Context().SideTwoRevealed.Count();
  engine::Object::DestroyImmediate(view->gameObject().get());
  EXPECT_EQ(Context().SideTwoRevealed.Count(), handlers - 1) << "a destroyed view leaves no handler behind";
}

TEST_F(DeviceControlTest, ALookedThroughCarHidesItsModelAndBroadcastsOnlyUnderTheLocalDriving) {
  std::vector<engine::Vector3> positions, aims;
  // Both callbacks write to local lists through references, so they are removed again at the end
  // of the test.
  Callback<engine::Vector3> onPosition([&](engine::Vector3 v) { positions.push_back(v); });
  Callback<engine::Vector3> onAim([&](engine::Vector3 v) { aims.push_back(v); });
  EventMessenger::AddListener(EventIds::kValues[68], onPosition);
  EventMessenger::AddListener(EventIds::kValues[34], onAim);
  SceneItem& car = Car(0);
  car.SetPosition({0, 0, 1});
  View(car);
  EXPECT_FALSE(car.GetViewComponent()->IsShown()) << "its own model is hidden while looked through";
  aims.clear();  // entering sets the aim
  // Of the two positions set so far only this one is broadcast: the first was set before anyone
  // looked through the car.
  car.SetPosition({0, 0, 2});
  car.SetAimRotation(engine::Quaternion::identity());
  EXPECT_EQ(positions, std::vector<engine::Vector3>{engine::Vector3(0, 0, 2)});
  ASSERT_EQ(aims.size(), 1u);
  // The aim is broadcast as a direction, so the identity rotation arrives as straight ahead along
  // z.
  EXPECT_NEAR(aims[0].z, 1, 1e-5f);
  car.ReleaseToRemoteControl();
  car.SetPosition({0, 0, 3});
  EXPECT_EQ(positions.size(), 1u) << "under the server's control";
  car.Detach(pose);
  EXPECT_TRUE(car.GetViewComponent()->IsShown());
  EventMessenger::RemoveListener(EventIds::kValues[68], onPosition);
  EventMessenger::RemoveListener(EventIds::kValues[34], onAim);
}

// The reports follow changes of the engine, not calls: stopping an engine that never ran and
// starting one that already runs both add nothing. Of the calls made as the owner, five kinds of
// step leave only four reports.
TEST_F(DeviceControlTest, OnlyTheOwnersCarReportsItsEngineJumpAndLandingAndAStoppedEngineThatNeverRan) {
  SceneItem& car = Car(0);
  character::DeviceItemView& view = *car.GetViewComponent();
  view.SetMoving(false);  // never started
  view.SetMoving(true);
  view.SetMoving(true);
  view.PlayJumpCue();
  view.PlayLandingCue();
  view.SetMoving(false);
  // Ownership is looked up at each call, so changing the local character's id on a living car is
  // enough to silence it.
  viewer.body.id = 4;  // someone else's car now
  view.PlayJumpCue();
  view.SetMoving(true);
  viewer.body.id = 3;
  // A closing report of kind 99, sent last. Once it is at the end of the list, whatever the view
  // sent has arrived.
  Sender().SendMessage463(99, {});
  std::vector<uint32_t> kinds;
  server.Pump([&] {
    kinds.clear();
    for (const auto& r : server.Received())
      if (const auto* m = dynamic_cast<const net::BattleMessage463*>(r.message.get()))
        kinds.push_back(static_cast<uint32_t>(m->Data.Field1));
    return !kinds.empty() && kinds.back() == 99;
  });
  EXPECT_EQ(kinds, (std::vector<uint32_t>{5, 7, 8, 6, 99})) << "on, jump, landing, off; nothing for another's";
}

TEST_F(DeviceControlTest, TheMoveSoundsSpeedParameterTopsOutAtTheBaseSpeed) {
  SceneItem& car = Car(0);
  const character::DeviceItemView& view = *car.GetViewComponent();
  EXPECT_FLOAT_EQ(view.SpeedToParameter(tool.MaxSpeed / 2), 0.5f);
  // The parameter is the share of the top speed, held between 0 and 1: half the speed gives 0.5,
  // three times the speed still gives 1, and a negative speed gives 0.
  EXPECT_FLOAT_EQ(view.SpeedToParameter(tool.MaxSpeed * 3), 1.0f);
  EXPECT_FLOAT_EQ(view.SpeedToParameter(-1), 0.0f);
}

}  // namespace
}  // namespace kestrel::world::testing

namespace kestrel::world::testing {
namespace {

// Another player's drone as the loopback server flies it: the placement puts its car out where the
// flier stands under the server's control, the relayed poses move it on through its remote controller,
// and the take-back stores it again. A pose for a car not out is dropped.
TEST_F(DeviceControlTest, AnotherPlayersCarComesOutFollowsTheRelayedPosesRevealsItsScansFindsAndGoesOnTheTakeBack) {
  // The client's messages have to be routed and tied to this session before the first one is sent,
  // or they would not reach the car.
  battle::routing::MessageRoutes::Install(server.Client());
  server.Client().SetSession(&Session());
  Session().SetLocalPlayerId(1);
  peers::PeerPlayers players(1, 1, 1, 1001);
  players.Respawn(0);
  uint8_t flier = 0;
  // Takes the last simulated player on the client's own side. A 0 left over means that no such
  // player was found, which the assertion below rejects.
  for (const auto& p : players.All())
    if (p.simulated && p.side == players.Find(1)->side) flier = p.seat;
  ASSERT_NE(flier, 0) << "a mate of the client's to fly it";
  // The id is worked out from the flier's seat in the same way the flight does it, so the relayed
  // messages name this very car.
  SceneItem car(0, 1, ecs::PackedId(peers::PeerFlight::CarId(flier)), kConfig, &tool);
  Context().RegisterSceneItem(&car);
  // The context keeps a plain pointer to the local car. The guard is declared after the car and so
  // runs before it is destroyed, even when an assertion ends the test early.
  struct Unregister {
    SceneItem& car;
    ~Unregister() { Context().UnregisterSceneItem(car.GetId()); }
  } unregister{car};

  peers::PeerFlight flight;
  flight.Plan(0);
  std::vector<std::pair<double, std::shared_ptr<net::IBattleMessage>>> sent;
  // The whole flight is recorded first, in 12 s of steps of 1/32 s, and played to the client
  // afterwards, so its order can be checked apart from what the client makes of it.
  for (double now = 0; now < 12; now += 1.0 / 32)
    for (auto& m : flight.Step(now, players, 1)) sent.emplace_back(now, m);
  ASSERT_GE(sent.size(), 4u);
  // The flier's hands as its client reports them: the drone in hand ahead of the launch, the place
  // action with it, the take-back action with the car's return, and the gun again last.
  std::vector<std::string> hands;
  for (const auto& [at, m] : sent) {
    if (auto* s = dynamic_cast<const net::BattleMessage511*>(m.get())) {
      hands.push_back("switch " + std::to_string(s->Data.Field2.value));
    } else if (auto* a = dynamic_cast<const net::BattleMessage194*>(m.get())) {
      hands.push_back("action " + std::to_string(a->Data.Field2.Value()));
    } else if (m->Id() == net::BattleMessage91::MessageId || m->Id() == net::BattleMessage95::MessageId) {
      hands.push_back(m->Id() == net::BattleMessage91::MessageId ? "out" : "back");
    }
  }
  EXPECT_EQ(hands, (std::vector<std::string>{"switch 30", "action 28", "out", "action 23", "back", "switch 1"}));
  EXPECT_LT(sent[0].first, sent[1].first) << "the drone is in hand before the launch";
  EXPECT_EQ(flight.GetCounts().launched, 1);
  EXPECT_EQ(flight.GetCounts().cutShort, 0);

  // A pose before the placement finds no car out.
  net::BattleMessage93 early;
  early.Data.Field1 = flier;
  early.Data.Field2 = net::NetU64(car.GetId().value);
  early.Data.Field3 = net::NetF32(9);
  // A copy, because the tally goes on counting; the checks at the end work with the difference
  // from this point.
  const RemoteCarTally before = GetRemoteCarTally();
  server.Peer().Send(early);  // taken in ahead of the placement, which comes after it
  kestrel::testing::LogCapture log;
  // Flight time 0 is battle time 1, where the fixture set the clock, so each message is due at 1
  // plus its recorded time.
  float now = 1;
  const auto frames = [&](float until) {
    for (; now < until; now += 1.0f / 32) {
      LiveAt(now);
      server.Pump([] { return true; });
      // The car's frame, as its tick runs it while the remote controller drives.
      if (car.GetController() == &car.GetRemoteController()) car.GetRemoteController().Update(1.0f / 32);
    }
  };
  // Each message is sent at its time and taken in before the frames go on.
  const auto takeIn = [&](const net::IBattleMessage& m, auto taken) {
    server.Peer().Send(m);
    EXPECT_TRUE(server.Pump([&] {
      // Holds the battle clock at the message's time during the wait, so that waiting for delivery
      // does not use up flight time.
      LiveAt(now);
      return taken();
    })) << m.Name();
  };
  // The car's scan on the way: its finds reach this client as side two's revealed players.
  std::vector<battle::RevealList> revealed;
  // Kept under a name because the same handler has to be given to Remove. It writes to the list
  // above by reference, so the guard takes it out before that list goes.
  const battle::ContextEvent<battle::RevealList>::HandlerType onRevealed(
      [&](const battle::RevealList& list) { revealed.push_back(list); });
  Context().SideTwoRevealed.Add(onRevealed);
  struct StopHearing {
    const battle::ContextEvent<battle::RevealList>::HandlerType& handler;
    ~StopHearing() { Context().SideTwoRevealed.Remove(handler); }
  } stopHearing{onRevealed};
  engine::Vector3 placedAt;
  for (const auto& [at, m] : sent) {
    // The time up to the message is played first, so the poses already taken in move the car
    // before the next message changes anything.
    frames(1 + static_cast<float>(at));
    const RemoteCarTally seen = GetRemoteCarTally();
    switch (m->Id()) {
      case net::BattleMessage91::MessageId:
        takeIn(*m, [&] { return car.IsInteractable(); });
        placedAt = car.GetPosition();
        EXPECT_EQ(car.GetController(), static_cast<character::DeviceController*>(&car.GetRemoteController()))
            << "another player's car follows the server";
        EXPECT_NE(car.GetViewComponent(), nullptr);
        break;
      case net::BattleMessage93::MessageId:
        // Compares with the tally taken just before sending, so each pose has to be counted on its
        // own and cannot hide behind earlier ones.
        takeIn(*m, [&] { return GetRemoteCarTally().poses > seen.poses; });
        break;
      case net::BattleMessage89::MessageId:
        takeIn(*m, [&] { return !revealed.empty(); });
        break;
      case net::BattleMessage95::MessageId:
        // Checked before the take-back is sent, while the car is still out and has its last flown
        // position.
        EXPECT_GT((car.GetPosition() - placedAt).magnitude(), 2.0f) << "flown on by its poses";
        takeIn(*m, [&] { return !car.IsInteractable(); });
        break;
      default:
        break;  // the flier's own view (87): the fixture has no agent for it
    }
  }
  EXPECT_EQ(car.GetViewComponent(), nullptr) << "stored again";
  const RemoteCarTally& after = GetRemoteCarTally();
  EXPECT_EQ(after.placed - before.placed, 1);
  // One pose more was sent to the client than the flight counted, so equal numbers prove that the
  // early one was dropped.
  EXPECT_EQ(after.poses - before.poses, flight.GetCounts().poses) << "the early pose is not among them";
  EXPECT_EQ(after.gone - before.gone, 1);
  EXPECT_EQ(after.movedOff - before.movedOff, 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "scene item"), 0u) << log.Dump();
  ASSERT_EQ(revealed.size(), 1u) << "one scan";
  EXPECT_EQ(revealed[0].reporter, flier);
  std::vector<uint8_t> enemies, found;
  for (const auto& p : players.All())
    if (p.alive && p.side != players.Find(1)->side) enemies.push_back(p.seat);
  for (const battle::RevealEntry& e : revealed[0].entries) found.push_back(e.playerIndex);
  // Without this, two empty lists would compare as equal and the last check would prove nothing.
  EXPECT_FALSE(enemies.empty());
  // The lists have to agree in order as well, so the scan names each living enemy once, in seat
  // list order, and nobody from the flier's own side.
  EXPECT_EQ(found, enemies);
}

}  // namespace
}  // namespace kestrel::world::testing
