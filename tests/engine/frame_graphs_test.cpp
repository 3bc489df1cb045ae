/*
 * Runs three playing graphs through a Player on a hand-driven clock: one on scaled game time, one
 * on unscaled time and one in manual mode. A probe behaviour reads the scaled graph's time in
 * Update and LateUpdate, which shows where in the frame the graphs move.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Playable.h"
#include "engine/Player.h"

namespace kestrel::engine {
namespace {

// Reads the graph's time on both sides of the evaluation.
class TimeProbe : public Behaviour {
 public:
  Playable playable;
  // Graph time here is never negative, so -1 left in a field would mean the callback did not run.
  double seenInUpdate = -1, seenInLateUpdate = -1;

 protected:
  void Update() override { seenInUpdate = playable.GetTime(); }
  void LateUpdate() override { seenInLateUpdate = playable.GetTime(); }
};

TEST(FrameGraphsTest, FrameEvaluatesGameTimeGraphsBetweenUpdateAndLateUpdate) {
  auto clock = std::make_shared<ManualClock>();
  Player player(clock);
  // Leaves room for the one-second step below, which a smaller limit would clip.
  player.SetMaximumDeltaTime(10);
  player.SetTimeScale(0.5);

  PlayableGraph scaled = PlayableGraph::Create("scaled");
  Playable a = Playable::Create(scaled);
  AnimationPlayableOutput::Create(scaled, "o", nullptr).SetSourcePlayable(a);
  scaled.Play();
  PlayableGraph unscaled = PlayableGraph::Create("unscaled");
  Playable b = Playable::Create(unscaled);
  AnimationPlayableOutput::Create(unscaled, "o", nullptr).SetSourcePlayable(b);
  unscaled.SetTimeUpdateMode(DirectorUpdateMode::UnscaledGameTime);
  unscaled.Play();
  PlayableGraph manual = PlayableGraph::Create("manual");
  Playable c = Playable::Create(manual);
  AnimationPlayableOutput::Create(manual, "o", nullptr).SetSourcePlayable(c);
  manual.SetTimeUpdateMode(DirectorUpdateMode::Manual);
  manual.Play();

  Ref<TimeProbe> probe = GameObject::Create("probe")->AddComponent<TimeProbe>();
  probe->playable = a;
  // This first frame sets a baseline; the checks then compare differences and do not depend on how
  // far it moved the graphs.
  player.Tick();
  const double t0 = a.GetTime(), u0 = b.GetTime();
  clock->AdvanceSeconds(1.0);
  player.Tick();

  // One second of clock time at scale 0.5.
  EXPECT_DOUBLE_EQ(a.GetTime() - t0, 0.5);
  EXPECT_DOUBLE_EQ(b.GetTime() - u0, 1.0);
  EXPECT_DOUBLE_EQ(c.GetTime(), 0.0) << "manual graphs move only when evaluated";
  // Update still sees the time from before this frame's evaluation and LateUpdate sees it 0.5 s
  // later, so the evaluation lies between them.
  EXPECT_DOUBLE_EQ(probe->seenInUpdate, t0);
  EXPECT_DOUBLE_EQ(probe->seenInLateUpdate, t0 + 0.5);

  scaled.Destroy();
  unscaled.Destroy();
  manual.Destroy();
}

}  // namespace
}  // namespace kestrel::engine
