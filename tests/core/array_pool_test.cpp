/*
 * Checks how two array pools size, store and hand back arrays. The pools are reached through
 * static calls and keep their contents between tests, so the fixture clears the first one before
 * and after each of its tests, which makes counts and storage pointers predictable. The concurrent
 * pool is tested without a fixture, on a struct local to its test, so no other code can share that
 * pool.
 */
#include "core/ArrayPool.h"

#include <gtest/gtest.h>

#include "core/ConcurrentArrayPool.h"

namespace kestrel {
namespace {

class ArrayPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ArrayPool::ClearAll(); }
  void TearDown() override { ArrayPool::ClearAll(); }
};

TEST_F(ArrayPoolTest, RoundsToPowerOfTwoAndReusesTheSameArray) {
  std::vector<int> a = ArrayPool::Rent<int>(5);
  ASSERT_EQ(a.size(), 8u);
  // Index 6 lies past the 5 elements asked for but inside the 8 allocated. The next request, 7,
  // also rounds to 8, so the same storage fits.
  a[6] = 42;
  const int* storage = a.data();
  ArrayPool::Return(std::move(a));
  std::vector<int> b = ArrayPool::Rent<int>(7);
  EXPECT_EQ(b.data(), storage);
  EXPECT_EQ(b[6], 42);  // handed back as its last user left it
}

TEST_F(ArrayPoolTest, LargerRequestDropsTheShorterArraysItPasses) {
  ArrayPool::Return(std::vector<float>(8));
  ArrayPool::Return(std::vector<float>(16));
  EXPECT_EQ(ArrayPoolOf<float>::GetInstance().Count(), 2u);
  EXPECT_EQ(ArrayPool::Rent<float>(100).size(), 128u);
  EXPECT_EQ(ArrayPoolOf<float>::GetInstance().Count(), 0u);
}

TEST_F(ArrayPoolTest, SizesAtTheEdges) {
  struct Case {
    int request;
    size_t length;
  };
  for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{1024, 1024}, Case{1025, 2048}, Case{0, 0}, Case{-5, 0}}) {
    EXPECT_EQ(ArrayPool::Rent<char>(c.request).size(), c.length) << c.request;
  }
  // One past 2^30 comes back unchanged, since the next power, 2^31, does not fit in a 32-bit
  // signed int.
  EXPECT_EQ(detail::NextPowerOfTwo((1 << 30) + 1), size_t{(1 << 30) + 1});  // no overflow past 2^30
  ArrayPool::Return(std::vector<char>());  // an empty (moved-from) array is not stored
  EXPECT_EQ(ArrayPoolOf<char>::GetInstance().Count(), 0u);
}

TEST_F(ArrayPoolTest, ClearAllEmptiesEveryPoolAndTypesRegisterAgain) {
  ArrayPool::Return(std::vector<int>(4));
  ArrayPool::Return(std::vector<uint8_t>(4));
  EXPECT_EQ(ArrayPool::RegistryCount(), 2u);
  std::vector<int> held = ArrayPool::Rent<int>(2);
  ArrayPool::ClearAll();
  EXPECT_EQ(ArrayPool::RegistryCount(), 0u);
  EXPECT_FALSE(ArrayPoolOf<int>::HasInstance());
  EXPECT_EQ(ArrayPool::Rent<uint8_t>(4).size(), 4u);  // new pool, new array
  EXPECT_EQ(ArrayPool::RegistryCount(), 1u);
  ArrayPool::Return(std::move(held));  // an array held across the clear goes into the fresh pool
  EXPECT_EQ(ArrayPoolOf<int>::GetInstance().Count(), 1u);
  // Returning an array is enough to register its type: the count goes from 1, for uint8_t, to 2.
  EXPECT_EQ(ArrayPool::RegistryCount(), 2u);
}

TEST(ConcurrentArrayPool, AllocatesExactLengthAndReusesLongEnoughArrays) {
  struct Tag {
    int v;
  };
  std::vector<Tag> a = ConcurrentArrayPool::Rent<Tag>(5);
  EXPECT_EQ(a.size(), 5u);
  const Tag* storage = a.data();
  ConcurrentArrayPool::Return(std::move(a));
  // The stored array has 5 elements, enough for 3.
  std::vector<Tag> b = ConcurrentArrayPool::Rent<Tag>(3);
  EXPECT_EQ(b.data(), storage);
  ConcurrentArrayPool::Return(std::move(b));
  EXPECT_EQ(ConcurrentArrayPool::Rent<Tag>(6).size(), 6u);  // the short one is dropped
  EXPECT_EQ(ConcurrentArrayPoolOf<Tag>::Count(), 0u);
}

}  // namespace
}  // namespace kestrel
