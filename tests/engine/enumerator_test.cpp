/*
 * Drives coroutine routines by hand through MoveNext and Current, with no scheduler. Each co_yield
 * stops the routine and leaves a value that is null, a child enumerator, an instruction or a boxed
 * value. The other tests cover Reset, errors and routines dropped halfway.
 */
#include "engine/Enumerator.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kestrel::engine {
namespace {

struct Wait : YieldInstruction {
  explicit Wait(float s) : seconds(s) {}
  float seconds;
};

// The coroutine holds a reference to the counter, so the counter must outlive the routine. The
// count tells how far the body has run: 1 at the yield, 2 at the end.
Routine Child(int& steps) {
  ++steps;
  co_yield nullptr;
  ++steps;
}

Routine Parent(int& steps) {
  co_yield nullptr;
  co_yield Child(steps);
  co_yield Wait(0.5f);
  co_yield 7;
}

TEST(RoutineTest, YieldsEachKindInOrder) {
  int steps = 0;
  Routine r = Parent(steps);
  ASSERT_TRUE(r.MoveNext());
  EXPECT_TRUE(r.Current().IsNull());

  ASSERT_TRUE(r.MoveNext());
  ASSERT_EQ(r.Current().kind(), YieldValue::Kind::Enumerator);
  // The parent only hands the child over; whoever drives the parent has to run the child too. Here
  // the first step takes the count to 1 and the second runs to the end and returns false.
  EnumeratorPtr child = r.Current().enumerator();
  EXPECT_EQ(steps, 0) << "a yielded child has not started";
  EXPECT_TRUE(child->MoveNext());
  EXPECT_FALSE(child->MoveNext());
  EXPECT_EQ(steps, 2);

  ASSERT_TRUE(r.MoveNext());
  ASSERT_EQ(r.Current().kind(), YieldValue::Kind::Instruction);
  ASSERT_NE(r.Current().As<Wait>(), nullptr);
  EXPECT_FLOAT_EQ(r.Current().As<Wait>()->seconds, 0.5f);

  ASSERT_TRUE(r.MoveNext());
  EXPECT_EQ(r.Current().kind(), YieldValue::Kind::Boxed);
  EXPECT_EQ(r.Current().boxed(), 7);

  EXPECT_FALSE(r.MoveNext());
  EXPECT_TRUE(r.Current().IsNull());
  EXPECT_FALSE(r.MoveNext()) << "an ended routine stays ended";
}

TEST(RoutineTest, ResetIsNotSupported) {
  int steps = 0;
  Routine r = Child(steps);
  EXPECT_THROW(r.Reset(), NotSupportedError);
}

Routine Throws() {
  co_yield nullptr;
  throw std::runtime_error("boom");
}

TEST(RoutineTest, ErrorPropagatesOutOfMoveNextAndEndsTheRoutine) {
  Routine r = Throws();
  EXPECT_TRUE(r.MoveNext());
  // The error surfaces in the call that resumes the body, and the routine then counts as ended.
  EXPECT_THROW(r.MoveNext(), std::runtime_error);
  EXPECT_FALSE(r.MoveNext());
}

TEST(RoutineTest, DestroyingAnUnfinishedRoutineIsSafe) {
  int steps = 0;
  {
    Routine r = Child(steps);
    // Stops at the yield, so leaving the block destroys a suspended coroutine whose second
    // increment never runs.
    r.MoveNext();
  }
  EXPECT_EQ(steps, 1);
  EnumeratorPtr shared = Child(steps).Share();
  EXPECT_TRUE(shared->MoveNext());
}

}  // namespace
}  // namespace kestrel::engine
