/*
 * Checks when queued tasks run, and how the application controller acts on the player. Posting
 * only stores a task; it runs in a later RunDue or, for the main queue, in Player::Tick. Delays
 * are measured on the queue's clock, which the tests set before posting and move by hand, so
 * nothing really waits.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "engine/AppController.h"
#include "engine/Player.h"
#include "engine/TaskQueue.h"
#include "support/LogCapture.h"

namespace kestrel::engine {
namespace {

TEST(TaskQueue, RunsPostedTasksInOrderAndDelayedOnesWhenDue) {
  auto clock = std::make_shared<ManualClock>();
  TaskQueue q("test");
  q.SetClock(clock);
  std::vector<std::string> ran;
  // Posted in the opposite order to their due times, so running in posting order would put "half"
  // before "fifth".
  q.PostAfter(0.5, [&] { ran.push_back("half"); });
  q.PostAfter(0.2, [&] { ran.push_back("fifth"); });
  q.Post([&] {
    ran.push_back("a");
    q.Post([&] { ran.push_back("posted while running"); });
  });
  q.Post([&] { ran.push_back("b"); });
  // The task posted by "a" is not run in the same call, so a task that posts itself again cannot
  // keep RunDue from returning.
  EXPECT_EQ(q.RunDue(), 2u);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  clock->AdvanceSeconds(0.3);
  // The two are the task left from the first call and "fifth", due at 0.2; "half" waits until the
  // clock has moved 0.5.
  EXPECT_EQ(q.RunDue(), 2u);
  EXPECT_EQ(ran.back(), "fifth");
  clock->AdvanceSeconds(0.2);
  q.RunDue();
  EXPECT_EQ(ran.back(), "half");
  EXPECT_EQ(q.Pending(), 0u);
}

TEST(TaskQueue, AThrowingTaskIsLoggedAndTheOthersRun) {
  kestrel::testing::LogCapture log;
  TaskQueue q;
  int ran = 0;
  q.Post([] { throw std::runtime_error("task failed"); });
  q.Post([&] { ++ran; });
  q.PostAfter(-1, [&] { ++ran; });  // a negative delay runs at the next turn
  q.RunDue();
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(log.Contains("task failed"));
}

TEST(TaskQueue, TheMainQueueRunsAtTheStartOfEachFrame) {
  auto clock = std::make_shared<ManualClock>();
  Player player(clock);
  TaskQueue::Main().SetClock(clock);
  double seenTime = -1;
  // Posted from another thread and joined before the tick, so the task is in the queue when the
  // frame starts. It runs on the ticking thread and already sees the new frame's time, 0.1.
  std::thread([&] { TaskQueue::Main().Post([&] { seenTime = player.time(); }); }).join();
  clock->AdvanceSeconds(0.1);
  player.Tick();
  EXPECT_NEAR(seenTime, 0.1, 1e-9);
  // The main queue is shared and outlives the test, so the test's clock is taken out again.
  TaskQueue::Main().SetClock(nullptr);
}

TEST(AppController, AnUnknownClassNameFallsBackToTheEnginesController) {
  kestrel::testing::LogCapture log;
  AppController::SetControllerClassName("NoSuchController");
  auto c = AppController::Create();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(log.Contains("application controller class NoSuchController not found"));
  AppController::SetControllerClassName("");
  EXPECT_EQ(AppController::ControllerClassName(), "AppController");
  // Never handed to the controller, which still pauses it when the application enters the
  // background.
  Player player(std::make_shared<ManualClock>());
  c->WillResignActive();
  c->DidBecomeActive();
  c->DidEnterBackground();
  EXPECT_TRUE(player.paused());
  EXPECT_TRUE(c->HandleOpenUrl("app://x"));
  EXPECT_EQ(c->engineUrls(), (std::vector<std::string>{"app://x"}));
}

}  // namespace
}  // namespace kestrel::engine
