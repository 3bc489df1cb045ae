/*
 * Exercises the static pool behind RentBuffer and ReturnBuffer, which sorts buffers into size
 * classes and keeps returned ones idle for the next rent. IdleCount shows what each class holds
 * after Init, Clear, rents and returns. The tests also cover zeroing on reuse, refusal of released
 * buffers and use from several threads.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <thread>

#include "net/lobby/PacketBuffer.h"
#include "support/LogCapture.h"

namespace kestrel::net {
namespace {

class PacketBufferPoolTest : public ::testing::Test {
 protected:
  // The pool is shared by the whole process, so buffers left idle by another test would upset the
  // exact idle counts and pointer comparisons.
  void SetUp() override { PacketBufferPool::Clear(); }
  void TearDown() override { PacketBufferPool::Clear(); }
};

TEST_F(PacketBufferPoolTest, SizesMapToTheSmallestClassThatHoldsThem) {
  struct Case {
    int n, sizeClass, capacity;
  } cases[] = {{-5, 0, 512},     {0, 0, 512},      {512, 0, 512},    {513, 1, 1024},   {1536, 2, 1536},
               {2561, 4, 5120},  {5121, 5, 65533}, {65533, 5, 65533}, {65534, 6, 65535}, {65535, 6, 65535}};
  for (const Case& c : cases) {
    EXPECT_EQ(PacketBufferPool::GetSizeClass(c.n), c.sizeClass) << c.n;
    PacketBufferPtr b = RentBuffer(c.n);
    EXPECT_EQ(b->Capacity(), c.capacity) << c.n;
    EXPECT_EQ(b->Length(), 0) << c.n;
    ReturnBuffer(std::move(b));
  }
  try {
    RentBuffer(65536);
    FAIL() << "a rent above the largest class succeeded";
  } catch (const std::length_error& e) {
    EXPECT_NE(std::string(e.what()).find("65536"), std::string::npos) << e.what();
  }
}

TEST_F(PacketBufferPoolTest, InitFillsEachClassWithOneMoreThanItsCount) {
  PacketBufferPool::Init();
  // One entry per class, smallest first; 201 buffers of 512 bytes make up 102912 of the 995822
  // bytes summed below.
  const int expected[] = {201, 101, 51, 51, 11, 5, 3};
  int64_t bytes = 0;
  for (int k = 0; k < PacketBufferPool::ClassCount; ++k) {
    EXPECT_EQ(PacketBufferPool::IdleCount(k), expected[k]) << k;
    bytes += int64_t{expected[k]} * PacketBufferPool::ClassSizes[k];
  }
  EXPECT_EQ(bytes, 995822);
  std::vector<PacketBufferPtr> out;
  for (int i = 0; i < 201; ++i) out.push_back(RentBuffer(100));
  EXPECT_EQ(PacketBufferPool::IdleCount(0), 0);
  out.push_back(RentBuffer(100));  // the 202nd is made on demand
  EXPECT_EQ(PacketBufferPool::IdleCount(0), 0);
  for (auto& b : out) ReturnBuffer(std::move(b));
  EXPECT_EQ(PacketBufferPool::IdleCount(0), 202);  // the class keeps its peak
}

TEST_F(PacketBufferPoolTest, ARentedAgainBufferIsZeroedAndEmpty) {
  PacketBufferPtr b = RentBuffer(1000);
  b->SetLength(1000);
  // Fills the full 1024 bytes, beyond the length of 1000, so that clearing only the used part
  // would be noticed.
  std::fill(b->Data(), b->Data() + b->Capacity(), 0xAB);
  PacketBuffer* raw = b.get();
  ReturnBuffer(std::move(b));
  // 600 and 1000 both belong to the 1024-byte class, whose only idle buffer is the one just
  // returned.
  PacketBufferPtr again = RentBuffer(600);
  ASSERT_EQ(again.get(), raw);
  EXPECT_EQ(again->Length(), 0);
  EXPECT_EQ(std::accumulate(again->Data(), again->Data() + again->Capacity(), 0), 0);
  EXPECT_THROW(again->SetLength(again->Capacity() + 1), std::out_of_range);
}

TEST_F(PacketBufferPoolTest, ClearDropsIdleBuffersAndRentingStillWorks) {
  PacketBufferPool::Init();
  PacketBufferPool::Clear();
  for (int k = 0; k < PacketBufferPool::ClassCount; ++k) EXPECT_EQ(PacketBufferPool::IdleCount(k), 0);
  EXPECT_EQ(RentBuffer(70)->Capacity(), 512);
}

TEST_F(PacketBufferPoolTest, AReleasedBufferIsNotTakenBack) {
  testing::LogCapture log;
  PacketBufferPtr b = RentBuffer(10);
  b->Release();
  EXPECT_EQ(b->Capacity(), 0);
  ReturnBuffer(std::move(b));
  EXPECT_EQ(PacketBufferPool::IdleCount(0), 0);
  EXPECT_EQ(log.Errors(), 1u);
  ReturnBuffer(nullptr);  // nothing to give back
}

TEST_F(PacketBufferPoolTest, ThreadsRentingAndReturningNeverShareABuffer) {
  auto work = [] {
    for (int i = 0; i < 2000; ++i) {
      // Sizes run from 64 to 2063, so the threads compete over the four smallest classes.
      PacketBufferPtr b = RentBuffer(64 + i % 3000);
      // A buffer shared with another thread would show the other thread's marks.
      EXPECT_EQ(b->Data()[0], 0);
      b->Data()[0] = 1;
      ReturnBuffer(std::move(b));
    }
  };
  std::thread a(work), c(work);
  work();
  // A std::thread destroyed while still joinable ends the process, so both are joined before
  // leaving.
  a.join();
  c.join();
}

}  // namespace
}  // namespace kestrel::net
