// The remote scout drone controller: partial updates, back-to-back segments,
// the catch-up clock, overdue segments, and what it submits.

#include <gtest/gtest.h>

#include <cmath>

#include "world/level/LevelFixture.h"
#include "world/objects/ScoutDroneFixture.h"
#include "world/objects/SceneItemRemoteController.h"

namespace kestrel::world::testing {
namespace {

using battle::prop::SetAimRotation;
using battle::prop::SetPosition;
using battle::prop::SetRotation;
using engine::Quaternion;
using engine::Vector3;

using Car = PoseCar;

class RemoteControllerTest : public LevelTest {
 protected:
  RemoteControllerTest() {
    LiveAt(10);
    remote.OnActivate();
  }
  static float Angle(float a) { return std::fmod(a + 360.0f, 360.0f); }
  /// Runs the clock far ahead, then moves the session to `now`: the next pose brings the clock back to now.
  void AheadThenAt(float now) {
    remote.Update(100.0f);
    Session().GetClock().SetTime(now);
  }
  Car car;
  SceneItemRemoteController remote{car};
};

TEST_F(RemoteControllerTest, APositionAloneKeepsTheLastAnglesAndTwoUpdatesPlayBackToBack) {
  remote.ReceivePose(1, 0, 0, 90, 30, 10, 0);
  remote.ReceivePose(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_EQ(remote.QueuedSegments(), 2u);
  remote.Update(0.1f);  // the clock starts at 0, 10 s behind: it runs 160 times faster, past both segments
  EXPECT_EQ(remote.QueuedSegments(), 0u);
  EXPECT_EQ(car.position, Vector3(2, 0, 0));
  const Vector3 e = car.aim.eulerAngles();
  EXPECT_NEAR(Angle(e.x), 10, 1e-3);
  EXPECT_NEAR(Angle(e.y), 30, 1e-3);
  EXPECT_NEAR(Angle(car.rotation.eulerAngles().y), 90, 1e-3);
  EXPECT_EQ(car.positions, 1) << "overdue segments submit only the last pose";
  EXPECT_EQ(car.aims, 1);
}

TEST_F(RemoteControllerTest, TheClockCatchesUpEightTimesFasterHalfASecondBehind) {
  remote.ReceivePose(0, 0, 0, 0, 0, 0, 0);
  AheadThenAt(100);
  remote.ReceivePose(0, 0, 0, 0, 0, 0, 0);  // the clock comes back to 100
  ASSERT_EQ(remote.GetClock(), 100.0f);
  Session().GetClock().SetTime(100.4375f);
  remote.ReceivePose(4, 0, 0, 0, 0, 0, 0);  // ends at 100.5, half a second ahead of the clock
  const float before = remote.GetClock();
  remote.Update(0.01f);
  EXPECT_NEAR(remote.GetClock() - before, 0.08f, 1e-4) << "max(16 x 0.5, 1) = 8 times the frame";
  EXPECT_EQ(remote.QueuedSegments(), 1u) << "the first segment finished, the second waits for its start";
}

TEST_F(RemoteControllerTest, NoMovementSubmitsNothingAndNonFiniteValuesAreIgnored) {
  car.position = {3, 0, 0};
  remote.OnActivate();
  remote.ReceivePose(std::nullopt, std::nullopt, std::nullopt, NAN, INFINITY, std::nullopt, std::nullopt);
  remote.Update(1.0f);
  EXPECT_EQ(car.positions + car.rotations + car.aims, 0) << "the car's own pose again";
  remote.Update(1.0f);  // idle: only the clock runs
  EXPECT_EQ(remote.QueuedSegments(), 0u);
}

TEST_F(RemoteControllerTest, ASegmentIsPlayedOverItsSixteenthAndASecondOfTheSameFrameJumpsToItsEnd) {
  remote.ReceivePose(0, 0, 0, 0, 0, 0, 0);
  AheadThenAt(100);
  remote.ReceivePose(16, 0, 0, 0, 0, 0, 0);  // 100 .. 100 + 1/16; the clock back to 100
  remote.ReceivePose(32, 0, 0, 0, 0, 0, 0);  // starts where the first ends, and ends there too
  remote.Update(1.0f / 32);                   // half way through the first
  EXPECT_NEAR(car.position.x, 8, 1e-3);
  remote.Update(1.0f / 32);  // the first ends; the second has no length: its end values at once
  EXPECT_NEAR(car.position.x, 32, 1e-3);
  EXPECT_EQ(remote.QueuedSegments(), 0u);
}

}  // namespace
}  // namespace kestrel::world::testing
