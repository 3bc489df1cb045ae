/*
 * Tests a list that keeps distinct values in comparer order and reports positions, then a
 * singleton base that builds its instance on first access. The list tests read the contents back
 * by index after adding and removing. The singleton classes differ in who may call their
 * constructor, and their counters are static, so the counts outlive a single test.
 */
#include "core/SortedIndexList.h"

#include <gtest/gtest.h>

#include "core/ReflectedSingleton.h"

namespace kestrel {
namespace {

std::vector<int> Read(const SortedIndexList<int>& l) {
  std::vector<int> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
  return out;
}

TEST(SortedIndexList, AddReturnsSortedPositionAndRejectsEquals) {
  SortedIndexList<int> l;
  EXPECT_EQ(l.IndexOf(1), -1);
  EXPECT_EQ(l.Add(10), 0);
  EXPECT_EQ(l.Add(5), 0);
  // 7 goes between 5 and 10, so its position is 1 and 10 moves to 2.
  EXPECT_EQ(l.Add(7), 1);
  EXPECT_EQ(Read(l), (std::vector<int>{5, 7, 10}));
  EXPECT_EQ(l.Add(7), -1);
  EXPECT_EQ(l.Add(12), 3);
  EXPECT_EQ(Read(l), (std::vector<int>{5, 7, 10, 12}));
}

TEST(SortedIndexList, RemoveAndPositions) {
  SortedIndexList<int> l(4);
  for (int v : {10, 5, 7}) l.Add(v);
  EXPECT_EQ(l.Remove(8), -1);
  EXPECT_EQ(l.Remove(7), 1);
  EXPECT_EQ(Read(l), (std::vector<int>{5, 10}));
  l.RemoveAt(0);
  EXPECT_EQ(Read(l), (std::vector<int>{10}));
  EXPECT_THROW(l.RemoveAt(1), IndexOutOfRangeError);
  EXPECT_THROW(l[-1], IndexOutOfRangeError);
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
}

TEST(SortedIndexList, CustomComparerOrdersDescending) {
  struct Desc {
    // A negative result puts a first: Compare(3, 1) is -1, so 3 comes before 1.
    int Compare(int a, int b) const { return a > b ? -1 : (a < b ? 1 : 0); }
  };
  SortedIndexList<int, Desc> l(0, Desc{});
  for (int v : {1, 3, 2}) l.Add(v);
  EXPECT_EQ(l[0], 3);
  EXPECT_EQ(l[2], 1);
}

// The friend declaration lets the base call the private constructor; NoAccess lacks it and gets a
// SingletonException.
class Hidden : public ReflectedSingleton<Hidden> {
  friend class ReflectedSingleton<Hidden>;
  Hidden() { ++constructed; }

 public:
  static inline int constructed = 0;
};

// A public constructor is refused as well, since with it any code could create a second instance.
class Open : public ReflectedSingleton<Open> {
 public:
  Open() = default;
};

class NoAccess : public ReflectedSingleton<NoAccess> {
  NoAccess() = default;
};

class FailsOnce : public ReflectedSingleton<FailsOnce> {
  friend class ReflectedSingleton<FailsOnce>;
  FailsOnce() {
    // The post-increment lets the first attempt see 0 and throw, while the second sees 1 and
    // succeeds, leaving attempts at 2.
    if (attempts++ == 0) throw std::runtime_error("not yet");
  }

 public:
  static inline int attempts = 0;
};

TEST(ReflectedSingleton, CreatesOnceThroughTheHiddenConstructor) {
  Hidden& a = Hidden::GetInstance();
  Hidden& b = Hidden::GetInstance();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(Hidden::constructed, 1);
}

TEST(ReflectedSingleton, PublicOrUnreachableConstructorRaisesSingletonException) {
  try {
    Open::GetInstance();
    FAIL() << "expected SingletonException";
  } catch (const SingletonException& e) {
    EXPECT_EQ(e.type(), std::type_index(typeid(Open)));
    EXPECT_NE(std::string(e.what()).find("Open"), std::string::npos);
  }
  EXPECT_FALSE(Open::HasInstance());
  EXPECT_THROW(NoAccess::GetInstance(), SingletonException);
}

TEST(ReflectedSingleton, ThrowingConstructorLeavesNoInstanceAndNextAccessRetries) {
  EXPECT_THROW(FailsOnce::GetInstance(), std::runtime_error);
  EXPECT_FALSE(FailsOnce::HasInstance());
  FailsOnce::GetInstance();
  EXPECT_TRUE(FailsOnce::HasInstance());
  EXPECT_EQ(FailsOnce::attempts, 2);
}

}  // namespace
}  // namespace kestrel
