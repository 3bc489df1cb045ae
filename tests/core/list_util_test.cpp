// Swap-back list removals and the lazy singleton.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/LazySingleton.h"
#include "core/ListUtil.h"

namespace kestrel {
namespace {

TEST(ListUtilTest, RemoveAllSwapBackTestsEachElementOnce) {
  auto even = [](int v) { return v % 2 == 0; };
  struct Case {
    std::vector<int> in, out;
  } cases[] = {{{1, 2, 3, 4, 5}, {1, 5, 3}}, {{2, 4, 6}, {}}, {{}, {}}, {{1, 3}, {1, 3}}};
  for (Case& c : cases) {
    ListUtil::RemoveAllSwapBack(c.in, even);
    EXPECT_EQ(c.in, c.out);
  }
  // The predicate counts its own calls: five elements, two of them removed, and still five calls,
  // so an element moved into a freed slot is neither skipped nor tested again.
  int tests = 0;
  std::vector<int> counted{1, 2, 3, 4, 5};
  ListUtil::RemoveAllSwapBack(counted, [&](int v) { return ++tests, v % 2 == 0; });
  EXPECT_EQ(tests, 5);
}

TEST(ListUtilTest, RemoveSwapBackMovesTheLastIntoTheSlot) {
  std::vector<int> list{1, 2, 3, 4};
  // The second argument is a value, not an index: 4 fills the slot of 2, whereas removing index 2
  // would have left {1, 2, 4}.
  ListUtil::RemoveSwapBack(list, 2);
  EXPECT_EQ(list, (std::vector<int>{1, 4, 3}));
  ListUtil::RemoveSwapBack(list, 9);
  EXPECT_EQ(list, (std::vector<int>{1, 4, 3}));
  ListUtil::RemoveSwapBack(list, 3);
  EXPECT_EQ(list, (std::vector<int>{1, 4}));
}

class Counted final : public LazySingleton<Counted> {
 public:
  static inline std::atomic<int> made{0};

 private:
  // The constructor is private, so the base needs this friendship to make the instance.
  friend class LazySingleton<Counted>;
  Counted() { ++made; }
};

TEST(LazySingletonTest, MadeOnceAlsoWhenThreadsAskAtOnce) {
  std::vector<std::thread> threads;
  std::vector<Counted*> seen(8);
  // Each thread writes its own slot, so the vector needs no lock as long as it is read after the
  // joins.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = &Counted::GetInstance(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Counted::made.load(), 1);
  for (Counted* c : seen) EXPECT_EQ(c, seen[0]);
}

}  // namespace
}  // namespace kestrel
