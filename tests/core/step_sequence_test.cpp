/*
 * Drives a sequence of named steps by hand, calling Start, CompleteStep and Update as a frame loop
 * would. The next step starts in a later Update, not inside CompleteStep. The tests read the order
 * of the starts, the progress and the completion callback, also for an empty sequence and for
 * calls made without a step.
 */
#include "core/StepSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CollectionErrors.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

TEST(StepSequenceTest, EachStepStartsOnTheFrameAfterTheLastCompleted) {
  StepSequence seq;
  std::vector<std::string> log;
  int frame = 0;
  for (const char* name : {"a", "b", "c"}) {
    // Captures name by value, because the step runs after the loop variable is gone, and frame by
    // reference, to log the frame current when the step runs.
    seq.AddStep(name, [&, name](StepSequence& s) {
      log.push_back(std::string(name) + "@" + std::to_string(frame));
      s.CompleteStep();  // synchronous completion
    });
  }
  std::vector<std::string> started;
  int completed = 0;
  seq.AddStepStarted(Callback<std::string>([&](const std::string& n) { started.push_back(n); }));
  seq.AddCompleted(Callback<>([&] { ++completed; }));

  seq.Start();
  // Start already ran a at frame 0, so b and c take frames 1 and 2; the extra updates show that
  // completion is reported once.
  for (frame = 1; frame <= 4; ++frame) seq.Update();
  EXPECT_EQ(log, (std::vector<std::string>{"a@0", "b@1", "c@2"}));
  EXPECT_EQ(started, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(seq.IsFinished());
  EXPECT_FLOAT_EQ(seq.GetProgress(), 1.0f);
}

TEST(StepSequenceTest, Progress) {
  StepSequence seq;
  for (int i = 0; i < 4; ++i) seq.AddStep("s", [](StepSequence&) {});
  seq.Start();
  seq.CompleteStep();
  seq.Update();
  seq.SetStepProgress(0.5f);
  // One of four steps is done and the second is half way: (1 + 0.5) / 4 = 0.375.
  EXPECT_FLOAT_EQ(seq.GetProgress(), 0.375f);
  seq.SetStepProgress(0.6f);
  seq.SetStepProgress(0.4f);  // never lowered
  EXPECT_FLOAT_EQ(seq.GetProgress(), (1 + 0.6f) / 4);
  seq.SetStepProgress(1.5f);  // clamped
  // The step counts as 1 at most: (1 + 1) / 4 = 0.5.
  EXPECT_FLOAT_EQ(seq.GetProgress(), 0.5f);
  for (int i = 0; i < 3; ++i) {
    seq.CompleteStep();
    seq.Update();
  }
  EXPECT_FLOAT_EQ(seq.GetProgress(), 1.0f);
  EXPECT_TRUE(seq.IsFinished());
}

TEST(StepSequenceTest, EmptySequenceFinishesAtOnceWithFullProgress) {
  StepSequence seq;
  int completed = 0;
  seq.AddCompleted(Callback<>([&] { ++completed; }));
  seq.Start();
  EXPECT_TRUE(seq.IsFinished());
  EXPECT_EQ(completed, 1);
  EXPECT_FLOAT_EQ(seq.GetProgress(), 1.0f);
  seq.Update();
  EXPECT_EQ(completed, 1);
}

TEST(StepSequenceTest, CallerErrors) {
  StepSequence seq;
  EXPECT_THROW(seq.AddStep("none", nullptr), ArgumentNullError);
  testing::LogCapture capture;
  seq.CompleteStep();  // nothing queued: logged, nothing changes
  EXPECT_EQ(capture.Errors(), 1u);
  EXPECT_EQ(seq.DoneCount(), 0);
  seq.SetStepProgress(0.5f);  // harmless without a step
}

}  // namespace
}  // namespace kestrel
