// Native arrays: zero-cleared, copies share one buffer, Dispose ends them all,
// and debug checks catch use after dispose and indices outside; persistent
// buffers are counted until freed; a list's plain resize still zero-fills.
#include "engine/NativeArray.h"

#include "engine/NativeList.h"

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
  // Copying duplicates the handle, not the elements, so the write through copy shows in a.
  NativeArray<float> copy = a;
  copy[2] = 7.0f;
  EXPECT_EQ(a[2], 7.0f);
  EXPECT_EQ(copy.data(), a.data());

  // The buffer's state is shared too: a copy made earlier learns of the disposal, and disposing it
  // once more does nothing.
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
  // A negative length gives an empty array.
  EXPECT_EQ(NativeArray<int>(-3, Allocator::Temp).Length(), 0);
}

TEST(NativeArrayTest, PersistentBuffersCountUntilDisposedOrDroppedWithTheirLastCopy) {
  const int live = NativeAllocations::LivePersistent();
  NativeArray<int> a(3, Allocator::Persistent);
  NativeArray<int> temp(3, Allocator::TempJob);
  {
    NativeList<int> list(8, Allocator::Persistent);
    NativeList<int> copy = list;
    // The two are a and list; the TempJob array is left out of the persistent count.
    EXPECT_EQ(NativeAllocations::LivePersistent(), live + 2) << "copies are not counted again";
    copy.Dispose();
    list.Dispose();
    EXPECT_EQ(NativeAllocations::LivePersistent(), live + 1);
    // Never disposed by hand, so only the end of this scope can free it and bring the count back
    // to live + 1.
    NativeList<int> dropped(8, Allocator::Persistent);
  }
  EXPECT_EQ(NativeAllocations::LivePersistent(), live + 1) << "a list dropped with its last copy is freed";
  a.Dispose();
  // The second call must not lower the count again.
  a.Dispose();
  EXPECT_EQ(NativeAllocations::LivePersistent(), live);
}

TEST(NativeArrayTest, AListsPlainResizeZeroFillsWhereTheUninitialisedOneNeedNot) {
  NativeList<int> list(4, Allocator::Temp);
  // The new elements have no promised values, so the test writes them before it reads any.
  list.ResizeUninitialized(3);
  EXPECT_EQ(list.Length(), 3);
  for (int i = 0; i < 3; ++i) list[i] = 9;
  // Shrinking to 1 and growing back to 3 passes over slots that still held 9. Resize has to clear
  // slots 1 and 2, while slot 0 keeps its value.
  list.Resize(1);
  list.Resize(3);
  EXPECT_EQ(list[0], 9);
  EXPECT_EQ(list[1], 0) << "value-initialised";
  EXPECT_EQ(list[2], 0);
  list.ResizeUninitialized(2);
  EXPECT_EQ(list.Length(), 2);
  EXPECT_EQ(list.Capacity(), 4) << "within the capacity nothing moves";
}

}  // namespace
}  // namespace kestrel::engine
