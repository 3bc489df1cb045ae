// Native arrays: zero-cleared, copies share one buffer, Dispose ends them all,
// and debug checks catch use after dispose and indices outside.
#include "engine/NativeArray.h"

#include <gtest/gtest.h>

namespace kestrel::engine {
namespace {

TEST(NativeArrayTest, CopiesShareOneBufferUntilDisposed) {
  NativeArray<float> none;
  EXPECT_FALSE(none.IsCreated());
  EXPECT_EQ(none.Length(), 0);
  none.Dispose();  // nothing to free

  NativeArray<float> a(4, Allocator::Persistent);
  ASSERT_TRUE(a.IsCreated());
  EXPECT_EQ(a.Length(), 4);
  EXPECT_EQ(a.allocator(), Allocator::Persistent);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], 0.0f) << "zero-cleared";
  NativeArray<float> copy = a;
  copy[2] = 7.0f;
  EXPECT_EQ(a[2], 7.0f);
  EXPECT_EQ(copy.data(), a.data());

  a.Dispose();
  EXPECT_FALSE(copy.IsCreated()) << "disposed for every copy";
  EXPECT_EQ(copy.Length(), 0);
  copy.Dispose();
#if KESTREL_DEBUG_CHECKS
  EXPECT_THROW(copy[0], NativeArrayDisposedError);
  NativeArray<int> b(2, Allocator::TempJob);
  EXPECT_THROW(b[2], std::out_of_range);
  EXPECT_THROW(b[-1], std::out_of_range);
#endif
  EXPECT_EQ(NativeArray<int>(-3, Allocator::Temp).Length(), 0);
}

}  // namespace
}  // namespace kestrel::engine
