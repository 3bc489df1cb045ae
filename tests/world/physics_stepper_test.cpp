/*
 * Feeds the physics stepper frames of chosen length and counts the simulation steps each update
 * runs. Time gathers in an accumulator and is spent in steps of 0.33 s without holders and 0.05 s
 * with at least one. The stepper is a singleton, so the fixture resets it before and after each
 * test, and Start must run before the first tick to switch off the engine's own stepping.
 */
#include "world/PhysicsStepper.h"

#include "engine/Time.h"
#include "world/WorldFixture.h"

namespace kestrel::world::testing {
namespace {

class StepperTest : public WorldTest {
 protected:
  StepperTest() { Stepper().Reset(); }
  ~StepperTest() override { Stepper().Reset(); }
  static PhysicsStepper& Stepper() { return PhysicsStepper::GetInstance(); }
  // Init is a coroutine: the first MoveNext reaches its one yield, the second runs it to the end.
  void Start() {
    engine::EnumeratorPtr init = Stepper().Init();
    ASSERT_TRUE(init->MoveNext()) << "yields once";
    EXPECT_FALSE(init->MoveNext());
    EXPECT_FALSE(Physics::autoSimulation());
    EXPECT_TRUE(Physics::autoSyncTransforms());
  }
  // One frame of `seconds`, then the stepper's update; the steps it simulated.
  int64_t Tick(double seconds) {
    Frame(seconds);
    // Read after Frame, so that just the steps of Update are counted.
    const int64_t before = Physics::stepCount();
    Stepper().Update();
    return Physics::stepCount() - before;
  }
};

TEST_F(StepperTest, CoarseStepsWithoutHoldersAndTheStrictComparison) {
  Start();
  int64_t steps = 0;
  // 19 frames gather 0.317 s, still under 0.33. The 20th makes 0.3333, which runs one step and
  // leaves 1/300.
  for (int frame = 1; frame < 20; ++frame) steps += Tick(1.0 / 60);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(Tick(1.0 / 60), 1) << "the 20th frame";
  EXPECT_NEAR(Stepper().GetAccumulator(), 1.0f / 300, 1e-4f);
  EXPECT_FLOAT_EQ(Stepper().GetCurrentStep(), 0.33f);

  // Exactly one fine step gathered waits for the next frame.
  Stepper().Reset();
  Stepper().AddHolder(this);
  EXPECT_EQ(Tick(0.05), 0);
  EXPECT_EQ(Tick(0.01), 1);
  // 0.01 is left from before, so 0.31 s holds six steps of 0.05 and leaves 0.01 again.
  EXPECT_EQ(Tick(0.3), 6) << "a long frame runs every step that fits";
}

TEST_F(StepperTest, TheFirstHolderSpendsTheGatheredTimeThenFineSteps) {
  Start();
  EXPECT_EQ(Tick(0.2), 0);
  const int64_t before = Physics::stepCount();
  Stepper().AddHolder(this);
  EXPECT_EQ(Physics::stepCount() - before, 1) << "0.2 s at once";
  EXPECT_EQ(Stepper().GetAccumulator(), 0);
  EXPECT_EQ(Tick(0.11), 2);

  int other = 0;
  // Holders form a set: adding the same one again does not count twice.
  Stepper().AddHolder(this);
  Stepper().RemoveHolder(&other);
  EXPECT_TRUE(Stepper().IsFineStepping()) << "an unknown removal changes nothing";
  Stepper().RemoveHolder(this);
  EXPECT_FALSE(Stepper().IsFineStepping()) << "added twice, removed once";
  EXPECT_EQ(Tick(0.2), 0);

  Stepper().AddHolder(&other);
  Stepper().ClearHolders();
  EXPECT_FALSE(Stepper().IsFineStepping());
  EXPECT_EQ(Stepper().HolderCount(), 0);
}

TEST_F(StepperTest, PausedOrSelfSimulatingNothingIsGathered) {
  Start();
  Stepper().SetPaused(true);
  EXPECT_EQ(Tick(1), 0);
  EXPECT_EQ(Stepper().GetAccumulator(), 0);
  Stepper().SetPaused(false);

  Physics::SetAutoSimulation(true);
  EXPECT_FLOAT_EQ(Stepper().GetStepInterval(), engine::Time::fixedDeltaTime());
  Tick(1);
  EXPECT_EQ(Stepper().GetAccumulator(), 0) << "the engine steps itself";
  Physics::SetAutoSimulation(false);
  EXPECT_FLOAT_EQ(Stepper().GetStepInterval(), 0.05f) << "the fine step, not the current one";
  // 0.1 s is below the coarse step, so it stays gathered until Flush empties it.
  Tick(0.1);
  Stepper().Flush();
  EXPECT_EQ(Stepper().GetAccumulator(), 0);
}

}  // namespace
}  // namespace kestrel::world::testing
