// The movement stick's mode indicators over the default battle settings
// (quiet walk 50, run 275, flash 108, low flash 210, low run 600), and the
// stick that switches them.
#include <gtest/gtest.h>

#include "settings/RowOverrideCache.h"
#include "ui/LanguageManager.h"
#include "ui/UiTestBase.h"
#include "ui/battle/MoveIndicators.h"

namespace kestrel::ui::testing {
namespace {

using settings::RowOverrideCache;

// The indicators of a test share one stick, and those with a marker share one marker object, so
// what one does to the marker is seen by the next. The marker starts inactive and carries both
// clips and the label child under the names the indicators define.
class MoveIndicators : public UiTestBase {
 protected:
  MoveIndicators() {
    stickObject = Child("Stick");
    stick = stickObject->AddComponent<IndicatorJoystick>();
    markerObject = Child("Marker");
    marker = markerObject;
    animation = markerObject->AddComponent<engine::Animation>();
    animation->AddClip(engine::AnimationClip::Create(MarkerIndicator::kFlashClip, 1, true), MarkerIndicator::kFlashClip);
    animation->AddClip(engine::AnimationClip::Create(MarkerIndicator::kSteadyClip, 1, true), MarkerIndicator::kSteadyClip);
    Child(MarkerIndicator::kLabelName, markerObject)->AddComponent<engine::Text>();
    markerObject->SetActive(false);
  }
  // Row overrides sit in a process-wide cache; without this the doubled radius set by one test
  // would reach the others.
  ~MoveIndicators() override { RowOverrideCache::RestoreAll(); }

  int Evaluate(JoystickModeIndicator& indicator, float angle, float distance) {
    stick->SetAngle(angle);
    // No test expects -1, so a mode the indicator left unwritten fails the check.
    int mode = -1;
    indicator.Evaluate(mode, distance);
    return mode;
  }

  engine::Ref<engine::GameObject> stickObject, markerObject, marker;
  engine::Ref<IndicatorJoystick> stick;
  engine::Ref<engine::Animation> animation;
};

TEST_F(MoveIndicators, TheStandingMarkerFlashesThenTurnsSteadyAtTheRunRange) {
  RunZoneIndicator run(marker, stick.get());
  EXPECT_EQ(run.offset, engine::Vector2(0, 275));
  struct Case {
    float angle, distance;
    int mode;
    bool markerActive;
    int markerState;
    const char* clip;
  };
  // The rows run in order on one indicator and one marker, and several expect what an earlier row
  // left: the row at 100 still has the steady clip of the 300 before it, and the last two keep
  // state 1 from the row at 120. Moving or removing a row can change the result of those after it.
  const Case cases[] = {
      {90, 120, 0, true, 1, MarkerIndicator::kFlashClip},
      {90, 300, 3, true, 2, MarkerIndicator::kSteadyClip},
      {90, 100, 0, false, 0, MarkerIndicator::kSteadyClip},  // below the flash range: hidden
      {45, 300, 3, true, 2, MarkerIndicator::kSteadyClip},   // 45 counts as up
      {135, 120, 0, true, 1, MarkerIndicator::kFlashClip},   // and 135
      {90, 40, 1, true, 1, MarkerIndicator::kFlashClip},     // quiet walk leaves the marker as it was
      {0, 200, 2, false, 1, MarkerIndicator::kFlashClip},    // sideways: deactivated, the look kept
      {90, 0, 0, false, 1, MarkerIndicator::kFlashClip},     // 0 on an inactive marker changes nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Evaluate(run, c.angle, c.distance), c.mode) << c.angle << " " << c.distance;
    EXPECT_EQ(markerObject->activeSelf(), c.markerActive) << c.angle << " " << c.distance;
    EXPECT_EQ(run.markerState, c.markerState) << c.angle << " " << c.distance;
    EXPECT_EQ(animation->playingClip(), c.clip) << c.angle << " " << c.distance;
  }
  run.RestoreMarker(true);
  EXPECT_TRUE(markerObject->activeSelf()) << "the last look comes back";
  // The same input as the last row of the table, but the marker is active now, so it is hidden and
  // its state falls from 1 to 0.
  EXPECT_EQ(Evaluate(run, 90, 0), 0);
  EXPECT_FALSE(markerObject->activeSelf()) << "distance 0 hides the marker";
  EXPECT_EQ(run.markerState, 0);
}

TEST_F(MoveIndicators, TheLowPostureMarkerFlashesFrom210AndReportsALowRunFrom275) {
  LowRunZoneIndicator low(marker, stick.get());
  EXPECT_EQ(low.offset, engine::Vector2(0, 600));
  EXPECT_EQ(Evaluate(low, 90, 200), 0);
  EXPECT_FALSE(markerObject->activeSelf());
  EXPECT_EQ(Evaluate(low, 90, 250), 0);
  EXPECT_EQ(low.markerState, 1);
  // The offset of 600 does not decide the mode: 250 flashes with mode 0, while 280 is past 275 and
  // already gives 4.
  EXPECT_EQ(Evaluate(low, 90, 280), 4);
  EXPECT_EQ(low.markerState, 2);
  EXPECT_EQ(Evaluate(low, 180, 400), 0) << "not up: no mode";
  EXPECT_FALSE(markerObject->activeSelf());
}

TEST_F(MoveIndicators, ThePlainIndicatorWalksSidewaysAndRunsUp) {
  PlainMoveIndicator plain(stick.get());
  EXPECT_EQ(Evaluate(plain, 0, 0), 0);
  // A distance of 10, which the run indicator would count as a quiet walk, is enough here for mode
  // 2 or 3.
  EXPECT_EQ(Evaluate(plain, 0, 10), 2);
  EXPECT_EQ(Evaluate(plain, 90, 10), 3);
}

TEST_F(MoveIndicators, RangesFollowTheServersMultiplierAtOnce) {
  RunZoneIndicator run(marker, stick.get());
  // Set after the indicator was built, so the range has to be read at each call: 275 times 2 is
  // 550.
  ASSERT_TRUE(RowOverrideCache::GetInstance().SetFloat(settings::kSlotJoystickRadiusB, 2.0f));
  EXPECT_EQ(run.RunThreshold(), 550);
  EXPECT_EQ(Evaluate(run, 90, 300), 0) << "300 is below the doubled run range";
  EXPECT_EQ(run.markerState, 1);
}

TEST_F(MoveIndicators, TheStickSwitchesIndicatorsByKindAndStoresTheirMode) {
  auto plain = std::make_shared<PlainMoveIndicator>(stick.get());
  auto run = std::make_shared<RunZoneIndicator>(marker, stick.get());
  auto low = std::make_shared<LowRunZoneIndicator>(marker, stick.get());
  stick->AddIndicators({plain, run, std::make_shared<PlainMoveIndicator>(stick.get()), low});
  stick->SetIndicator(7);
  EXPECT_EQ(stick->current(), nullptr) << "a kind never added";
  stick->SetIndicator(1);
  EXPECT_EQ(stick->current(), plain.get()) << "the first of a kind stays";
  stick->SetIndicator(2);
  // Set by hand as a trace: leaving and entering the same indicator again would reset it to 0.
  run->markerState = 2;
  stick->SetIndicator(2);
  EXPECT_EQ(run->markerState, 2) << "the current kind again does nothing";
  stick->SetIndicator(3);
  EXPECT_EQ(run->markerState, 0) << "exit forgets the look";
  EXPECT_EQ(low->label()->text(), Lang::Get(LowRunZoneIndicator::kLabelTextId));
  // An unknown kind leaves the current indicator in place, so the low one also serves the drag
  // below.
  stick->SetIndicator(99);
  EXPECT_EQ(stick->current(), low.get());

  // A real push up by 280 from the press point: the low posture's run.
  stick->knob = Child("Knob", stickObject)->transform();
  // From (500, 100) to (500, 380) is 280 straight up, an angle of 90, which is past 275 and so
  // gives mode 4.
  engine::PointerEventData e;
  e.pointerId = 1;
  e.position = {500, 100};
  stick->OnPointerDown(e);
  e.position = {500, 380};
  stick->OnDrag(e);
  EXPECT_EQ(stick->GetMoveMode(), 4);
  stick->OnPointerUp(e);
  EXPECT_EQ(stick->GetMoveMode(), 0) << "the released stick reports none";
}

}  // namespace
}  // namespace kestrel::ui::testing
