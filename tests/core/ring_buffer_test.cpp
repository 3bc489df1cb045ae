/*
 * Exercises the containers by pushing, popping and reading back, with most of the weight on a ring
 * whose elements can wrap past the end of its storage. The ring tests pop before pushing more, so
 * that the oldest element no longer sits in slot 0 when growth, copying, sorted insertion or
 * trimming has to keep the order. The stack, factory pool and pooled array tests follow. The
 * pooled array test empties the shared ArrayPool before and after itself, because rented arrays
 * outlive the object that rented them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/FactoryPool.h"
#include "core/ObjectStack.h"
#include "core/PooledArray.h"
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
  // The four slots hold 5, 6, 3, 4 with the head at slot 2, so growing has to copy 3, 4 and then
  // 5, 6. A straight copy of the storage would break the order.
  ring.PushBack(7);  // full: grows while wrapped
  EXPECT_EQ(ring.Capacity(), 8);
  ASSERT_EQ(ring.GetCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ring.GetItem(i), i + 3);
  EXPECT_EQ(ring.PeekFront(), 3);
  EXPECT_EQ(ring.PeekBack(), 7);
  // Five elements plus these four make nine, one more than the eight slots, so the capacity
  // doubles to 16.
  for (int i = 8; i <= 11; ++i) ring.PushBack(i);  // the ninth element
  EXPECT_EQ(ring.Capacity(), 16);

  // Doubling a capacity of 1 would leave room for just one more element. The growth adds at least
  // four slots instead, which gives 1 + 4 = 5.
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
  // A negative capacity is refused with the same error type as a bad index.
  EXPECT_THROW(RingBuffer<int>(-1), IndexOutOfRangeError);
}

TEST(RingBufferTest, PoppedAndClearedSlotsReleaseWhatTheyHeld) {
  auto tracked = std::make_shared<int>(1);
  RingBuffer<std::shared_ptr<int>> ring;
  ring.PushBack(tracked);
  ring.PushBack(tracked);
  // One reference is the local variable and two are the copies in the ring.
  EXPECT_EQ(tracked.use_count(), 3);
  // The popped slot must drop its own copy as well as hand it out. Otherwise the count would stay
  // at 3 until the slot was overwritten.
  ring.PopFront();
  EXPECT_EQ(tracked.use_count(), 2);
  ring.Clear();
  EXPECT_EQ(tracked.use_count(), 1);
  EXPECT_EQ(ring.GetCount(), 0);
  EXPECT_EQ(ring.Capacity(), 4);
}

std::vector<int> Items(const RingBuffer<int>& ring) { return ring.ToArray(); }

TEST(RingBufferTest, WrappedRingCopiesOldestFirstAndClearKeepsCapacity) {
  RingBuffer<int> ring(4);
  for (int i = 1; i <= 4; ++i) ring.PushBack(i);
  ring.PopFront();
  ring.PushBack(5);  // head 1, tail 1
  EXPECT_EQ(Items(ring), (std::vector<int>{2, 3, 4, 5}));
  std::vector<int> copy(6, 0);
  // Four elements from index 2 fill the six-element target exactly.
  ring.CopyTo(copy, 2);
  EXPECT_EQ(copy, (std::vector<int>{0, 0, 2, 3, 4, 5}));
  std::vector<int> small(5, 0);
  // Five slots less the start index 2 leave three, too few for four elements. That is a different
  // error from a start index beyond the target, as with 7 in a target of 6.
  EXPECT_THROW(ring.CopyTo(small, 2), std::invalid_argument);
  EXPECT_THROW(ring.CopyTo(copy, 7), IndexOutOfRangeError);
  ring.Clear();
  EXPECT_EQ(ring.GetCount(), 0);
  EXPECT_EQ(ring.Capacity(), 4);
  ring.PushBack(9);
  EXPECT_EQ(Items(ring), (std::vector<int>{9}));
}

TEST(RingBufferTest, InsertSortedIsStableAndWorksAcrossTheWrap) {
  using Keyed = std::pair<int, char>;
  auto byKey = [](const Keyed& a, const Keyed& b) { return a.first < b.first ? -1 : a.first > b.first ? 1 : 0; };
  RingBuffer<Keyed> ring;
  // The comparer sees just the number, so the letters show where equal keys land: {5, 'c'} goes
  // behind the earlier {5, 'a'}.
  for (Keyed k : {Keyed{5, 'a'}, Keyed{3, 'b'}, Keyed{5, 'c'}, Keyed{1, 'd'}}) ring.InsertSorted(k, byKey);
  EXPECT_EQ(ring.ToArray(), (std::vector<Keyed>{{1, 'd'}, {3, 'b'}, {5, 'a'}, {5, 'c'}}));

  RingBuffer<Keyed> wrapped(4);
  for (int k : {1, 2, 3}) wrapped.PushBack({k, 'x'});
  wrapped.PopFront();
  wrapped.PopFront();  // head 2
  wrapped.InsertSorted({6, 'y'}, byKey);
  // Before this call 3 and 6 occupy slots 2 and 3. Putting 0 in front moves 6 from slot 3 round to
  // slot 0.
  wrapped.InsertSorted({0, 'z'}, byKey);  // shifts across the end of the storage
  EXPECT_EQ(wrapped.ToArray(), (std::vector<Keyed>{{0, 'z'}, {3, 'x'}, {6, 'y'}}));
}

TEST(RingBufferTest, RemovalsAndTrimExcess) {
  RingBuffer<int> one{7};
  one.RemoveAt(0);
  EXPECT_EQ(one.GetCount(), 0);
  RingBuffer<int> three{1, 2, 3};
  three.RemoveAt(0);
  EXPECT_EQ(Items(three), (std::vector<int>{2, 3}));
  RingBuffer<int> repeated{4, 1, 4, 2};
  // The search runs from the back, so the 4 at index 2 goes and the one at index 0 stays. A value
  // that is absent, such as 9 below, changes nothing.
  repeated.RemoveLast(4);
  EXPECT_EQ(Items(repeated), (std::vector<int>{4, 1, 2}));
  repeated.RemoveLast(9);
  EXPECT_EQ(repeated.GetCount(), 3);

  RingBuffer<int> ring(16);
  for (int i = 0; i < 14; ++i) ring.PushBack(i);
  // A nearly full ring is not worth copying: 14 of 16 slots in use keeps the storage, while 13 of
  // 16 shrinks it to the exact count.
  ring.TrimExcess();
  EXPECT_EQ(ring.Capacity(), 16);
  ring.PopFront();
  ring.TrimExcess();
  EXPECT_EQ(ring.Capacity(), 13);
  EXPECT_EQ(ring.GetItem(0), 1);
  EXPECT_EQ(ring.PeekBack(), 13);
}

TEST(RingBufferTest, EnumeratorFailsOnceTheRingChanges) {
  RingBuffer<int> ring{1, 2};
  auto it = ring.GetEnumerator();
  // The enumerator starts before the first element, so reading needs a successful MoveNext first.
  // It fails again once MoveNext has returned false.
  EXPECT_THROW(it.GetCurrent(), InvalidOperationError);
  ASSERT_TRUE(it.MoveNext());
  EXPECT_EQ(it.GetCurrent(), 1);
  ring.SetItem(1, 20);  // a write is no structural change
  ASSERT_TRUE(it.MoveNext());
  EXPECT_EQ(it.GetCurrent(), 20);
  EXPECT_FALSE(it.MoveNext());
  EXPECT_THROW(it.GetCurrent(), InvalidOperationError);
  it.Reset();
  ASSERT_TRUE(it.MoveNext());
  ring.PushBack(3);
  EXPECT_THROW(it.MoveNext(), InvalidOperationError);
}

TEST(ObjectStackTest, PopsNullWhenEmptyIteratesBottomUpAndGrowsFromZero) {
  int a = 0, b = 0, c = 0;
  // A capacity of 0 makes the first Push grow from nothing, where doubling alone would stay at 0.
  ObjectStack<int*> stack(0);
  EXPECT_EQ(stack.Pop(), nullptr);
  for (int* p : {&a, &b, &c}) stack.Push(p);
  EXPECT_EQ(std::vector<int*>(stack.begin(), stack.end()), (std::vector<int*>{&a, &b, &c}));
  EXPECT_TRUE(stack.Contains(&b));
  EXPECT_EQ(stack.Pop(), &c);
  EXPECT_FALSE(stack.Contains(&c));
  stack.Clear();
  EXPECT_EQ(stack.GetCount(), 0);
}

TEST(FactoryPoolTest, CreatesWhenEmptyAndRefusesADoubleReleaseAfterItsCallback) {
  std::vector<std::string> calls;
  FactoryPool<std::shared_ptr<int>> pool([&] { calls.push_back("create"); return std::make_shared<int>(1); },
                                         [&](const std::shared_ptr<int>&) { calls.push_back("get"); },
                                         [&](const std::shared_ptr<int>&) { calls.push_back("release"); });
  auto item = pool.Get();
  pool.Release(item);
  // The release callback runs before the duplicate check, so the refused call still leaves a
  // second "release" in the list. The item is not stored twice.
  EXPECT_THROW(pool.Release(item), std::invalid_argument);
  EXPECT_EQ(pool.Get(), item);
  EXPECT_EQ(calls, (std::vector<std::string>{"create", "get", "release", "release", "get"}));
  EXPECT_THROW(FactoryPool<std::shared_ptr<int>>(nullptr), std::invalid_argument);
}

TEST(PooledArrayTest, DisposeClearsTheWholeRentedArray) {
  ArrayPool::ClearAll();
  {
    auto array = PooledArray<int>::Create(5);
    EXPECT_GE(array.GetLength(), 5);
    // Writes the last slot of the rented array, which may lie beyond the five requested elements.
    // Clearing just those five on dispose would let the 42 show up in a later rental.
    array.ItemRef(array.GetLength() - 1) = 42;
    EXPECT_THROW(array.ItemRef(array.GetLength()), IndexOutOfRangeError);
  }
  auto again = PooledArray<int>::Create(5);
  ASSERT_EQ(again.GetLength(), 8);
  for (int i = 0; i < again.GetLength(); ++i) EXPECT_EQ(again.ItemRef(i), 0);
  ArrayPool::ClearAll();
}

}  // namespace
}  // namespace kestrel
