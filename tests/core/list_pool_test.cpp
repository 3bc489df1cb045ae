/*
 * Checks the object pools: ListPool and RecordPool, which keep a separate pool per type, and
 * ConcurrentPool. Get hands out a stored object or makes a new one, and Release takes it back
 * without resetting its contents. The tests tell reuse from creation by comparing raw addresses or
 * by counting constructor calls. Pools are static and outlive a test, so the fixture clears the
 * list family before and after.
 */
#include "core/ListPool.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ConcurrentPool.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

struct Counted {
  // Counts constructor calls, which shows whether Get made an object or reused one.
  static inline int constructed = 0;
  Counted() { ++constructed; }
  std::vector<int> data;
};

class ListPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ListPool::ClearAll();
    Counted::constructed = 0;
  }
  void TearDown() override { ListPool::ClearAll(); }
};

TEST_F(ListPoolTest, FirstGetCreatesAndRegistersOnce) {
  EXPECT_EQ(ListPool::RegistryCount(), 0u);
  auto a = ListPool::Get<Counted>();
  auto b = ListPool::Get<Counted>();
  EXPECT_EQ(Counted::constructed, 2);
  // The registry counts types, not objects: two Gets of one type make one entry.
  EXPECT_EQ(ListPool::RegistryCount(), 1u);
}

TEST_F(ListPoolTest, ReleasedObjectComesBackUnchanged) {
  auto a = ListPool::Get<Counted>();
  a->data = {1, 2, 3};
  Counted* raw = a.get();
  ListPool::Release(std::move(a));
  ListPool::Release<Counted>(nullptr);  // ignored
  auto b = ListPool::Get<Counted>();
  EXPECT_EQ(b.get(), raw);
  // The contents survive the trip through the pool, so whoever takes an object must be ready for
  // old data in it.
  EXPECT_EQ(b->data, (std::vector<int>{1, 2, 3}));
  auto c = ListPool::Get<Counted>();
  EXPECT_NE(c, nullptr);  // an empty pool makes a new one, never null
}

TEST_F(ListPoolTest, PrewarmedPoolConstructsNothingUntilExhausted) {
  ListPool::Prewarm<Counted>(10);
  ListPool::Prewarm<Counted>(0);
  ListPool::Prewarm<Counted>(-3);
  // The calls with 0 and -3 add nothing.
  EXPECT_EQ(Counted::constructed, 10);
  std::vector<std::unique_ptr<Counted>> taken;
  // Holding on to the objects drains the pool. Dropping them back would let one object serve every
  // round.
  for (int i = 0; i < 10; ++i) taken.push_back(ListPool::Get<Counted>());
  EXPECT_EQ(Counted::constructed, 10);
  taken.push_back(ListPool::Get<Counted>());
  EXPECT_EQ(Counted::constructed, 11);
  // warm steady state: take-use-return constructs nothing
  for (auto& t : taken) ListPool::Release(std::move(t));
  for (int round = 0; round < 100; ++round) {
    auto x = ListPool::Get<Counted>();
    ListPool::Release(std::move(x));
  }
  EXPECT_EQ(Counted::constructed, 11);
}

TEST_F(ListPoolTest, ClearAllDropsStoredObjectsAndRegistryStartsOver) {
  ListPool::Release(std::make_unique<Counted>());
  // Release registers a pool for its type just as Get does, so two types give two entries.
  ListPool::Release(std::make_unique<std::vector<int>>());
  EXPECT_EQ(ListPool::RegistryCount(), 2u);
  ListPool::ClearAll();
  EXPECT_EQ(ListPool::RegistryCount(), 0u);
  Counted::constructed = 0;
  auto a = ListPool::Get<Counted>();
  // The object released earlier went with ClearAll, so this Get has to construct one.
  EXPECT_EQ(Counted::constructed, 1);
  EXPECT_EQ(ListPool::RegistryCount(), 1u);
  ListPool::ClearAll();
  ListPool::ClearAll();  // any number of times
}

#if KESTREL_DEBUG_CHECKS
TEST_F(ListPoolTest, DoubleReleaseIsReportedAndStoredOnce) {
  testing::LogCapture cap;
  auto a = ListPool::Get<Counted>();
  Counted* raw = a.get();
  ListPool::Release(std::move(a));
  // The pool already owns this object. Release must let go of the second pointer without deleting,
  // or the pool would be left with a freed object.
  ListPool::Release(std::unique_ptr<Counted>(raw));  // the same object again
  EXPECT_EQ(cap.Count(engine::LogType::Error, "released twice"), 1u);
  EXPECT_EQ(TypePool<Counted>::GetInstance().Count(), 1u);
  auto first = ListPool::Get<Counted>();
  auto second = ListPool::Get<Counted>();
  // One Get receives the stored object and the other a new one. Had it been stored twice, both
  // callers would share it.
  EXPECT_NE(first.get(), second.get());
}

TEST(ConcurrentPool, DoubleReleaseIsReportedAndStoredOnce) {
  // A local struct is a type of its own, so this test has its own pool and the Item of another
  // test cannot change the count.
  struct Item {
    int v = 0;
  };
  testing::LogCapture cap;
  auto a = ConcurrentPool<Item>::Get();
  Item* raw = a.get();
  ConcurrentPool<Item>::Release(std::move(a));
  ConcurrentPool<Item>::Release(std::unique_ptr<Item>(raw));
  EXPECT_EQ(cap.Count(engine::LogType::Error, "released twice"), 1u);
  EXPECT_EQ(ConcurrentPool<Item>::Count(), 1u);
}
#endif

TEST(ConcurrentPool, ReusesReleasedObjects) {
  struct Item {
    int v = 0;
  };
  auto a = ConcurrentPool<Item>::Get();
  a->v = 9;
  Item* raw = a.get();
  ConcurrentPool<Item>::Release(std::move(a));
  ConcurrentPool<Item>::Release(nullptr);
  auto b = ConcurrentPool<Item>::Get();
  EXPECT_EQ(b.get(), raw);
  EXPECT_EQ(b->v, 9);
  // b still holds the one pooled object, so the pool is empty and has to make another.
  EXPECT_NE(ConcurrentPool<Item>::Get(), nullptr);
}

TEST(RecordPool, IsASecondFamilyWithItsOwnPoolPerTypeAndItsOwnClear) {
  struct Record {
    int v = 0;
  };
  auto listed = ListPool::Get<Record>();
  // The object now waits in the list family's pool. It stays alive there, so an equal address
  // below could only mean that the two families share storage.
  Record* listedRaw = listed.get();
  ListPool::Release(std::move(listed));
  auto record = RecordPool::Get<Record>();
  EXPECT_NE(record.get(), listedRaw) << "the record family does not hand out the list family's objects";
  record->v = 4;
  Record* raw = record.get();
  RecordPool::Release(std::move(record));
  EXPECT_EQ(RecordPool::Count<Record>(), 1u);
  auto again = RecordPool::Get<Record>();
  EXPECT_EQ(again.get(), raw);
  EXPECT_EQ(again->v, 4) << "handed out as released";
  RecordPool::Release(std::move(again));
  ListPool::ClearAll();
  EXPECT_EQ(RecordPool::Count<Record>(), 1u) << "each family clears on its own";
  RecordPool::ClearAll();
  EXPECT_EQ(RecordPool::Count<Record>(), 0u);
}

}  // namespace
}  // namespace kestrel
