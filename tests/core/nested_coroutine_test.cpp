#include "core/NestedCoroutine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::EnumeratorPtr;
using engine::Routine;

struct Wait : engine::YieldInstruction {};

Routine Empty() { co_return; }

Routine YieldNulls(int n, std::vector<int>* trace) {
  for (int i = 0; i < n; ++i) {
    trace->push_back(i);
    co_yield nullptr;
  }
}

// Counts frames (advances) until the runner reports the end.
int RunToEnd(NestedCoroutine& co) {
  int frames = 0;
  while (co.MoveNext()) ++frames;
  return frames;
}

TEST(NestedCoroutineTest, EmptyRootEndsOnSecondAdvance) {
  NestedCoroutine co(Empty().Share(), 1);
  EXPECT_TRUE(co.MoveNext());
  EXPECT_FALSE(co.MoveNext());
  EXPECT_FALSE(co.MoveNext());
}

TEST(NestedCoroutineTest, ParentResumesFiveFramesAfterYieldingChild) {
  int frame = 0;
  int yieldedAt = -1, resumedAt = -1;
  std::vector<int> trace;
  auto parent = [&]() -> Routine {
    yieldedAt = frame;
    EnumeratorPtr child = YieldNulls(3, &trace).Share();
    co_yield child;
    resumedAt = frame;
  };
  NestedCoroutine co(parent().Share(), 1);
  while (true) {
    ++frame;
    if (!co.MoveNext()) break;
  }
  EXPECT_EQ(trace.size(), 3u);
  EXPECT_EQ(resumedAt - yieldedAt, 5);
}

TEST(NestedCoroutineTest, DeepTreeRunsDepthFirstWithinOneAdvance) {
  std::vector<int> order;
  auto leaf = [&](int id) -> Routine {
    order.push_back(id);
    co_return;
  };
  auto mid = [&]() -> Routine {
    EnumeratorPtr a = leaf(1).Share();
    co_yield a;
    order.push_back(2);
    EnumeratorPtr b = leaf(3).Share();
    co_yield b;
  };
  auto root = [&]() -> Routine {
    EnumeratorPtr m = mid().Share();
    co_yield m;
    order.push_back(4);
  };
  // With steps to spare, the tree ends and is reported within one advance.
  NestedCoroutine co(root().Share(), 100);
  EXPECT_FALSE(co.MoveNext());
  EXPECT_EQ(co.Depth(), 0u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(NestedCoroutineTest, WaitObjectEndsTheAdvanceAndIsCurrent) {
  auto wait = std::make_shared<Wait>();
  int after = 0;
  auto root = [&]() -> Routine {
    co_yield wait;
    ++after;
    co_yield nullptr;
    ++after;
  };
  NestedCoroutine co(root().Share(), 50);
  ASSERT_TRUE(co.MoveNext());
  EXPECT_EQ(co.Current().As<Wait>(), wait.get());
  EXPECT_EQ(after, 0);
  // Nulls and the end are not waits: the rest runs, and ends, within one advance.
  EXPECT_FALSE(co.MoveNext());
  EXPECT_TRUE(co.Current().IsNull());
  EXPECT_EQ(after, 2);
}

TEST(NestedCoroutineTest, BoxedValuesCostOneStepEach) {
  auto root = []() -> Routine {
    co_yield 7;
    co_yield 8;
  };
  NestedCoroutine co(root().Share(), 1);
  // Two boxed yields, then the end (which pops), then the report of the end.
  EXPECT_EQ(RunToEnd(co), 3);
}

TEST(NestedCoroutineTest, ResetDuringRunFinishesAtOnce) {
  std::vector<int> trace;
  NestedCoroutine co(YieldNulls(10, &trace).Share(), 1);
  ASSERT_TRUE(co.MoveNext());
  co.Reset();
  EXPECT_FALSE(co.MoveNext());
  EXPECT_EQ(trace.size(), 1u);
}

TEST(NestedCoroutineTest, ErrorPropagatesAndAbandonsTheTree) {
  bool parentResumed = false;
  auto failing = []() -> Routine {
    co_yield nullptr;
    throw std::runtime_error("init failed");
  };
  auto root = [&]() -> Routine {
    EnumeratorPtr child = failing().Share();
    co_yield child;
    parentResumed = true;
  };
  NestedCoroutine co(root().Share(), 10);
  EXPECT_THROW(co.MoveNext(), std::runtime_error);
  EXPECT_FALSE(co.MoveNext());
  EXPECT_FALSE(parentResumed);
}

TEST(NestedCoroutineTest, NullRootAndZeroStepsAreSafe) {
  NestedCoroutine none(nullptr, 1);
  EXPECT_FALSE(none.MoveNext());

  testing::LogCapture cap;
  std::vector<int> trace;
  NestedCoroutine co(YieldNulls(2, &trace).Share(), 0);
  EXPECT_EQ(co.stepsPerFrame(), 1);
  EXPECT_EQ(cap.Errors(), 1u);
  EXPECT_EQ(RunToEnd(co), 3);
}

}  // namespace
}  // namespace kestrel
