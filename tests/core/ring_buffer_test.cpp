#include <gtest/gtest.h>

#include <memory>

#include "core/RingBuffer.h"

namespace kestrel {
namespace {

TEST(RingBufferTest, GrowsByFourWhileSmallThenDoublesAndKeepsOrderAcrossTheWrap) {
  RingBuffer<int> ring;
  EXPECT_EQ(ring.Capacity(), 0);
  ring.PushBack(1);
  EXPECT_EQ(ring.Capacity(), 4);
  for (int i = 2; i <= 4; ++i) ring.PushBack(i);
  EXPECT_EQ(ring.PopFront(), 1);
  EXPECT_EQ(ring.PopFront(), 2);
  ring.PushBack(5);
  ring.PushBack(6);  // wraps to the front of the storage
  ring.PushBack(7);  // full: grows while wrapped
  EXPECT_EQ(ring.Capacity(), 8);
  ASSERT_EQ(ring.GetCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ring.GetItem(i), i + 3);
  EXPECT_EQ(ring.PeekFront(), 3);
  EXPECT_EQ(ring.PeekBack(), 7);

  RingBuffer<int> one(1);
  one.PushBack(0);
  one.PushBack(0);
  EXPECT_EQ(one.Capacity(), 5);
}

TEST(RingBufferTest, EmptyAndOutOfRangeUsesFail) {
  RingBuffer<int> ring;
  EXPECT_THROW(ring.PopFront(), InvalidOperationError);
  EXPECT_THROW(ring.PeekFront(), std::logic_error);
  EXPECT_THROW(ring.PeekBack(), std::logic_error);
  EXPECT_EQ(ring.TryPeekFront(), nullptr);
  ring.PushBack(1);
  EXPECT_THROW(ring.GetItem(1), IndexOutOfRangeError);
  EXPECT_THROW(ring.GetItem(-1), IndexOutOfRangeError);
  EXPECT_THROW(RingBuffer<int>(-1), IndexOutOfRangeError);
}

TEST(RingBufferTest, PoppedAndClearedSlotsReleaseWhatTheyHeld) {
  auto tracked = std::make_shared<int>(1);
  RingBuffer<std::shared_ptr<int>> ring;
  ring.PushBack(tracked);
  ring.PushBack(tracked);
  EXPECT_EQ(tracked.use_count(), 3);
  ring.PopFront();
  EXPECT_EQ(tracked.use_count(), 2);
  ring.Clear();
  EXPECT_EQ(tracked.use_count(), 1);
  EXPECT_EQ(ring.GetCount(), 0);
  EXPECT_EQ(ring.Capacity(), 4);
}

}  // namespace
}  // namespace kestrel
