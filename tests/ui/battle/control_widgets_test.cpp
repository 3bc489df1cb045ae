// The battle control view's button record and the press relay its aim and
// lean buttons use, on real listeners and unscaled time.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/InputState.h"
#include "character/core/Character.h"
#include "character/core/ItemKinds.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/operation_tables.gen.h"
#include "support/HudBattle.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/PressRelay.h"
#include "ControlFixture.h"
#include "ui/UiTestBase.h"
#include "ui/battle/ControlWidgets.h"
#include "ui/misc/SmallViews.h"
#include "util/SettingsStore.h"

namespace kestrel::ui::testing {
namespace {

// Presses real listeners and then reads the input requests, colours and scales that the battle
// controls leave behind. The first fixture covers the button record and the press relay alone; the
// second adds a battle whose local agent supplies the aim, lean and motion states. A press goes
// from listener to relay to widget, which writes its request into the shared input state. Settings
// and agent state reach modes and colours through Tick or Update, so a test ticks after changing a
// setting and before relying on it.
class ControlWidgets : public UiTestBase {
 protected:
  bool Shown(const engine::Ref<engine::RectTransform>& r) { return r->transform()->localScale().x > 0.001f; }
  void Press(PointerEventListener& l, double holdSeconds) {
    engine::PointerEventData e;
    l.OnPointerDown(e);
    // This frame gives the press its length, which the relay measures: in these tests 0.2 s counts
    // as short and 0.5 s as long.
    Frame(holdSeconds);
    l.OnPointerUp(e);
  }
};

TEST_F(ControlWidgets, AButtonShowsOnlyWhileEnabledAndShownAndRunsItsCallbackWhileEnabled) {
  auto root = engine::RectTransform::Of(Child("Button"));
  int runs = 0;
  ControlButton button;
  button.Init(root, [&] { ++runs; });
  button.SetEnabled(false);
  EXPECT_FALSE(Shown(root));
  button.SetShown(false);
  // The callback depends on the enabled flag, so this update must not count; only the later one
  // does, and runs ends at 1.
  button.Update();
  EXPECT_EQ(runs, 0);
  button.SetEnabled(true);
  EXPECT_FALSE(Shown(root)) << "enabled but not shown";
  button.SetShown(true);
  EXPECT_TRUE(Shown(root));
  button.Update();
  EXPECT_EQ(runs, 1);

  // Init is never called, so there is no root. SetEnabled(false) logs its error and stops before
  // storing the flag, which is why enabled() still reads true.
  ControlButton rootless;
  kestrel::testing::LogCapture log;
  rootless.SetEnabled(false);
  EXPECT_EQ(log.Count(engine::LogType::Error, ControlButton::kNoRoot), 1u);
  EXPECT_TRUE(rootless.enabled()) << "the flags stay";

  button.background = Child("Back")->AddComponent<engine::Image>();
  button.icon = Child("Icon")->AddComponent<engine::Image>();
  button.Colour(ButtonRole::Highlight);
  EXPECT_EQ(button.background->color(), ControlPalette().currentBackground);
  EXPECT_EQ(button.icon->color(), ControlPalette().currentForeground);
  button.Colour(ButtonRole::Normal);
  EXPECT_EQ(button.background->color(), ControlPalette().switchableBackground);
}

TEST_F(ControlWidgets, TheRelayActsOnPressWhileHeldOrAfterALongPress) {
  auto listener = PointerEventListener::Get(Child("Aim"));
  PressRelay relay(listener);
  int pressed = 0, held = 0, released = 0;
  relay.OnPress.AddListener([&] { ++pressed; });
  relay.OnHoldStart.AddListener([&] { ++held; });
  relay.OnRelease.AddListener([&] { ++released; });

  Press(*listener, 0.5);
  EXPECT_EQ(pressed, 1) << "mode 0: the press alone";
  EXPECT_EQ(released, 0);
  // Mode 1 pairs the down with the up whatever the length, so even 0.1 s raises both OnHoldStart
  // and OnRelease. OnPress stays out of it: the next press, in mode 2, brings that count to 2.
  relay.SetMode(1);
  Press(*listener, 0.1);
  EXPECT_EQ(held, 1);
  EXPECT_EQ(released, 1);
  // Mode 2 raises OnPress for every press and adds OnRelease only when the hold was long.
  relay.SetMode(2);
  Press(*listener, 0.2);
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(released, 1) << "a short press: no release";
  Press(*listener, 0.5);
  EXPECT_EQ(pressed, 3);
  EXPECT_EQ(released, 2) << "a long press also releases";

  // The listener belongs to the game object and outlives the relay's use of it, so Detach has to
  // take every handler off.
  relay.Detach();
  Press(*listener, 0.5);
  EXPECT_EQ(pressed, 3);
  EXPECT_EQ(listener->handlerCount(), 0);
}

// The widgets over a running battle whose local agent has a real character.
class ControlWidgetsInBattle : public ControlBattle {
 protected:
  ControlWidgetsInBattle() { root = Child("Controls"); }
  void Press(PointerEventListener& l, double holdSeconds) {
    engine::PointerEventData e;
    l.OnPointerDown(e);
    Frame(holdSeconds);
    l.OnPointerUp(e);
  }
  bool Shown(const engine::Ref<engine::RectTransform>& r) { return r->transform()->localScale().x > 0.001f; }
  // Builds what the widgets look up by path: an image for the background, an Icon child for the
  // foreground and the listener to press. It has to run before the widget's Bind, which searches
  // for these objects.
  engine::Ref<PointerEventListener> Button(const char* name) {
    auto go = Child(name, root);
    go->AddComponent<engine::Image>();
    Child("Icon", go)->AddComponent<engine::Image>();
    return PointerEventListener::Get(go);
  }
  // The buttons take relay as their passTarget. It is created with the fixture, while root is
  // filled in the constructor's body.
  engine::Ref<engine::GameObject> relay = Child("TouchArea"), root;
};

TEST_F(ControlWidgetsInBattle, TheSprintZoneComesOutForAFarPushUpAndLocksAutoRunOnARelease) {
  auto stickObject = Child("Stick", root);
  auto stick = stickObject->AddComponent<VirtualJoystick>();
  auto marker = Child(SprintZone::kMarkerName, Child("Group", root));
  // At 100 wide the marker reaches 50 to each side of its centre, so the offset of 30 used below
  // is inside and 60 is outside.
  engine::RectTransform::Of(marker)->SetSizeDelta({100, 100});
  Child(SprintZone::kImageName, marker)->AddComponent<engine::Image>();
  Child(SprintZone::kHighlightPath, marker);
  SprintZone zone;
  zone.Bind(engine::RectTransform::Of(root));
  EXPECT_FALSE(Shown(zone.marker()));

  // The zone comes out from 45 to 135 degrees, both ends included, and needs a push of more than
  // 107. The first two rows fail by angle alone, since 200 is far enough. The last row fails by
  // distance and leaves the marker hidden, so that the placement below starts from a closed zone.
  struct Case {
    float angle, distance;
    bool out;
  } cases[] = {{44.9f, 200, false}, {135.1f, 200, false}, {45, 108, true}, {135, 108, true}, {90, 107, false}};
  engine::PointerEventData e;
  // The press point from which the marker's place is worked out below.
  e.position = {500, 300};
  stick->OnPointerDown(e);
  for (const Case& c : cases) {
    stick->SetAngle(c.angle);
    stick->SetDistance(c.distance);
    zone.Update(*stick);
    EXPECT_EQ(zone.active(), c.out) << c.angle << " " << c.distance;
    EXPECT_EQ(Shown(zone.marker()), c.out) << c.angle << " " << c.distance;
  }

  // Out: placed above the press point once; the finger inside it lights it up.
  stick->SetAngle(90);
  stick->SetDistance(300);
  // A finger this far below is outside the marker, so this update places it without lighting it.
  stick->SetPointerPosition({0, -5000});
  zone.Update(*stick);
  const engine::Vector2 placed = zone.marker()->anchoredPosition();
  const engine::Vector2 offset = SprintZone::GetMarkerOffset();
  EXPECT_EQ(placed, (engine::Vector2{500 + offset.x, 300 + offset.y})) << "the controls' root sits at the origin";
  // A release on the marker must be a far push up, or the run can never lock.
  EXPECT_GE(offset.y, SprintZone::GetLockRange());
  EXPECT_LE(std::abs(offset.x), offset.y) << "the marker is above the press point";
  EXPECT_FALSE(Shown(zone.highlight()));
  EXPECT_EQ(zone.image()->color(), ControlPalette().switchableBackground);
  // Read after the placement, because the pointer and release points below are measured from it.
  const engine::Vector3 centre = zone.marker()->transform()->position();
  stick->SetPointerPosition({centre.x + 30, centre.y});
  zone.Update(*stick);
  EXPECT_TRUE(Shown(zone.highlight()));
  EXPECT_EQ(zone.image()->color(), ControlPalette().currentBackground);
  EXPECT_EQ(zone.marker()->anchoredPosition(), placed) << "the marker stays where it came out";

  // Lock 2 needs both motion 2 and aiming; with either one missing the lock is 1. The last row has
  // both but lets go 60 from the centre, outside the marker, and so locks nothing.
  struct Release {
    int motion;
    bool aiming;
    float dx;
    int lock;
  } releases[] = {{2, true, 30, 2}, {1, false, 30, 1}, {2, false, 30, 1}, {2, true, 60, 0}};
  for (const Release& r : releases) {
    Motion(r.motion);
    agent->SetAiming(r.aiming);
    // Cleared for each row, or the lock of the row before could pass for this one's.
    Input().AutoMoveLock = 0;
    zone.OnStickReleased(centre.x + r.dx, centre.y);
    EXPECT_EQ(Input().AutoMoveLock, r.lock) << r.motion << " " << r.aiming << " " << r.dx;
  }
  stick->OnPointerUp(e);
  // The zone learns of the lifted stick in Update, which hides the marker and ends the chance to
  // lock.
  zone.Update(*stick);
  EXPECT_FALSE(Shown(zone.marker()));
  Input().AutoMoveLock = 0;
  zone.OnStickReleased(centre.x, centre.y);
  EXPECT_EQ(Input().AutoMoveLock, 0) << "a zone that is not out locks nothing";

  SprintZone bare;
  kestrel::testing::LogCapture log;
  auto other = Child("Other");
  // The highlight is present and only the image is left out, so the single error counted is the
  // image's.
  Child(SprintZone::kHighlightPath, Child(SprintZone::kMarkerName, other));
  bare.Bind(engine::RectTransform::Of(other));
  EXPECT_EQ(log.Count(engine::LogType::Error, SprintZone::kNoImage), 1u);
  bare.SetHighlight(true);  // nothing to colour
}

TEST_F(ControlWidgetsInBattle, TheAutoRunButtonTogglesTheLockAndShowsIt) {
  auto listener = Button(AutoRunButton::kButtonPath);
  AutoRunButton button;
  button.Bind(root->transform(), relay);
  EXPECT_EQ(listener->passTarget, relay);
  engine::PointerEventData e;
  listener->OnPointerClick(e);
  EXPECT_EQ(Input().AutoMoveLock, 1);
  button.Update();
  EXPECT_EQ(button.button.background->color(), ControlPalette().currentBackground);
  EXPECT_EQ(button.button.icon->color(), ControlPalette().currentForeground);
  // This is the lock that the sprint zone sets for running while aiming. The button itself turns 0
  // into 1, but any other value goes back to 0.
  Input().AutoMoveLock = 2;
  listener->OnPointerClick(e);
  EXPECT_EQ(Input().AutoMoveLock, 0) << "any lock is cleared";
  // Disabling does not stop the colouring here, unlike the aim button, whose Tick passes over a
  // disabled button.
  button.SetEnabled(false);
  button.Update();
  EXPECT_EQ(button.button.background->color(), ControlPalette().switchableBackground) << "coloured while disabled too";

  Child(AutoRunButton::kButtonPath, Child("Bare"));
  AutoRunButton iconless;
  kestrel::testing::LogCapture log;
  // Looked up again by name, because the nested Child call above returned the button and not its
  // parent.
  iconless.Bind(canvas->transform()->Find("Bare"), relay);
  EXPECT_EQ(log.Count(engine::LogType::Error, AutoRunButton::kNoIcon), 1u);
}

TEST_F(ControlWidgetsInBattle, TheAimButtonTogglesOnShortPressesAndReleasesAfterLongOnes) {
  auto listener = Button(AimButton::kAimPath);
  Button(AimButton::kSecondPath);
  // Tick copies this choice into the relay's mode, so it is set before the first Tick.
  General().choiceB = 2;
  AimButton aim;
  aim.Bind(root->transform(), relay);
  aim.Tick();
  EXPECT_EQ(aim.tracker->mode(), 2);
  EXPECT_EQ(aim.secondListener->passTarget, relay);

  Press(*listener, 0.2);
  EXPECT_TRUE(Input().AimOnRequest) << "not aiming: a toggle asks for aim";
  EXPECT_FALSE(Input().AimOffRequest);
  // Cleared by hand, as nothing in this test consumes requests; the next press can then be judged
  // alone.
  Input().AimOnRequest = false;

  // Whether a toggle means on or off is taken from the agent's state, so the same short press now
  // asks for the opposite.
  agent->SetAiming(true);
  aim.Tick();
  EXPECT_EQ(aim.button.background->color(), ControlPalette().currentBackground);
  Press(*listener, 0.2);
  EXPECT_TRUE(Input().AimOffRequest) << "aiming: a toggle asks it off";
  Input().AimOffRequest = false;

  agent->SetAiming(false);
  engine::PointerEventData e;
  // Down and up are sent separately so that the request can be read between them. The agent is not
  // aiming at any point here, so the off request at the up comes from the length of the hold and
  // not from a toggle.
  listener->OnPointerDown(e);
  EXPECT_TRUE(Input().AimOnRequest) << "on at the down";
  Frame(0.5);
  listener->OnPointerUp(e);
  EXPECT_TRUE(Input().AimOffRequest) << "a long press asks aim off at the up";

  aim.button.SetEnabled(false);
  General().choiceB = 1;
  aim.Tick();
  EXPECT_EQ(aim.tracker->mode(), 2) << "a disabled button is not updated";
  aim.Dispose();
  EXPECT_EQ(listener->handlerCount(), 0);
}

TEST_F(ControlWidgetsInBattle, LeanButtonsRequestByModeAndHideWhileRunning) {
  auto leftListener = Button(LeanButtons::kLeftPath);
  Button(LeanButtons::kRightPath);
  LeanButtons lean;
  lean.Bind(root->transform(), relay);
  General().choiceA = 0;
  lean.Tick();

  // Mode 0 while already leaning left: the toggle ends the lean.
  agent->SetLeanState(2);
  Press(*leftListener, 0.1);
  EXPECT_TRUE(Input().LeanNone);
  EXPECT_FALSE(lean.leftActive);
  EXPECT_FALSE(Input().LeanLeft);
  // Not leaning now, so the same press starts the lean. It also has to take back LeanNone, which
  // the press before left set.
  agent->SetLeanState(1);
  Press(*leftListener, 0.1);
  EXPECT_TRUE(lean.leftActive);
  EXPECT_TRUE(Input().LeanLeft);
  EXPECT_FALSE(Input().LeanNone);

  // Called directly, without a listener. The left side is still active from the last press, so
  // this also checks that starting one side ends the other.
  lean.RightOn();
  EXPECT_TRUE(lean.rightActive);
  EXPECT_FALSE(lean.leftActive);
  EXPECT_TRUE(Input().LeanRight);
  lean.RightOff();
  EXPECT_FALSE(Input().LeanRight);
  EXPECT_TRUE(Input().LeanNone);
  lean.LeftOn();
  lean.LeftOff();
  EXPECT_FALSE(Input().LeanLeft);

  // Colours by lean state; the saved relay switch; hidden while running when the option says so.
  General().controlOption = false;
  agent->SetLeanState(2);
  Motion(1);
  lean.Tick();
  EXPECT_EQ(lean.left.background->color(), ControlPalette().currentBackground);
  EXPECT_EQ(lean.right.background->color(), ControlPalette().switchableBackground);
  // The controlOption set above reaches the listener as passEvents through Tick.
  EXPECT_FALSE(lean.left.listener->passEvents);
  // Motion 2 is running. The buttons hide under the stateOption in force so far, and switching it
  // off below brings them back with the motion unchanged.
  Motion(2);
  lean.Tick();
  EXPECT_FALSE(Shown(lean.left.root()));
  EXPECT_FALSE(Shown(lean.right.root()));
  General().stateOption = false;
  lean.Tick();
  EXPECT_TRUE(Shown(lean.left.root()));

  General().choiceA = 1;
  lean.Tick();
  EXPECT_EQ(lean.leftTracker->mode(), 1);
  lean.Dispose();
  EXPECT_EQ(leftListener->handlerCount(), 0);
}

TEST_F(ControlWidgetsInBattle, ACountBadgeShowsWhileItCountsAndRepeatsChangeNothing) {
  auto object = Child("Badge");
  Child("Fill", object)->AddComponent<engine::Image>();
  auto number = Child(CountBadge::kTextName, object)->AddComponent<engine::Text>();
  auto frame = Child(CountBadge::kImageAName, object)->AddComponent<engine::Image>();
  auto glow = Child(CountBadge::kImageBName, object)->AddComponent<engine::Image>();
  object->AddComponent<CountFillWidget>();
  // Made after the children and the fill widget exist, since it is given only the object and has
  // to find its parts there.
  CountBadge badge(object);

  badge.SetCount(3, true);
  EXPECT_TRUE(Shown(engine::RectTransform::Of(object)));
  EXPECT_EQ(number->text(), "3");
  badge.SetCount(0, false);
  EXPECT_FALSE(Shown(engine::RectTransform::Of(object)));
  EXPECT_EQ(number->text(), "");
  // Shown by hand, against the last SetCount. Repeating (0, false) leaves it shown, so equal
  // values are dropped before they touch the object.
  badge.SetShown(true);
  badge.SetCount(0, false);
  EXPECT_TRUE(Shown(engine::RectTransform::Of(object))) << "the same values again change nothing";

  badge.SetColor({1, 0, 0, 1});
  EXPECT_EQ(frame->color(), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(glow->color(), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(number->color(), (engine::Color{1, 0, 0, 1}));
  // A fill above the full amount ends as 1.0 on the image.
  badge.SetFill(1.5f);
  EXPECT_EQ(object->transform()->Find("Fill")->gameObject()->GetComponent<engine::Image>()->fillAmount(), 1.0f);
}

TEST_F(ControlWidgetsInBattle, AnItemSlotFollowsTheAgentsOperationOfItsKind) {
  // The smallest valid operation: it ignores every input, so the binding can only react to which
  // object it is.
  struct Operation final : character::IOperationSource {
    int id;
    explicit Operation(int i) : id(i) {}
    bool IsValid() const override { return true; }
    int GetId() const override { return id; }
    int GetCount() const override { return 1; }
    character::TimeWindow GetEffectWindow() const override { return {}; }
    character::TimeWindow GetCooldownWindow() const override { return {}; }
    void Click() override {}
    void Press() override {}
    void Release() override {}
  } first(3001), second(28001);
  // Set before the binding is made, under the same kind 4, so that the first attach can be seen
  // without a Refresh.
  agent->SetOperation(4, &first);
  ItemSlotBinding binding(4);
  EXPECT_EQ(binding.data()->source(), &first) << "attached at once";
  int changes = 0;
  binding.data()->changed.AddListener([&] { ++changes; });
  binding.Refresh();
  EXPECT_EQ(changes, 0) << "the same operation changes nothing";
  agent->SetOperation(4, &second);
  // Refresh compares the agent's operation with the source it holds and raises changed only when
  // they differ.
  binding.Refresh();
  EXPECT_EQ(binding.data()->source(), &second);
  EXPECT_EQ(changes, 1);

  // A death tears the agent down, and its operations with it: the button lets them go.
  battle.Context().SetLocalAgent(nullptr);
  binding.Refresh();
  EXPECT_EQ(binding.data()->source(), nullptr) << "a gone agent's operation is not kept";
  // Letting the source go counts as a change too, so listeners hear of it.
  EXPECT_EQ(changes, 2);
  // The agent object still holds second under kind 4, so giving it back to the context is enough
  // to restore the source.
  battle.Context().SetLocalAgent(agent.get());
  binding.Refresh();
  EXPECT_EQ(binding.data()->source(), &second) << "the agent of the next round gives its own again";
}

}  // namespace
}  // namespace kestrel::ui::testing
