#include "core/OneBasedArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel {
namespace {

TEST(OneBasedArray, PositionsCountFromOne) {
  OneBasedArray<std::string> a(5);
  EXPECT_EQ(a.GetCount(), 5);
  for (int p = 1; p <= 5; ++p) EXPECT_EQ(a.GetAt(p), "");
  EXPECT_THROW(a.GetAt(0), IndexOutOfRangeError);
  EXPECT_THROW(a.GetAt(6), IndexOutOfRangeError);
  EXPECT_THROW(a.SetAt(6, "x"), IndexOutOfRangeError);
  a.SetAt(3, "third");
  EXPECT_EQ((*a.GetItems())[2], "third");
  EXPECT_EQ(a.FindPosition([](const std::string& s) { return s == "third"; }), 3);
  EXPECT_EQ(a.FindPosition([](const std::string& s) { return s == "none"; }), -1);
  EXPECT_THROW(a.FindPosition(nullptr), ArgumentNullError);
}

TEST(OneBasedArray, ForEachVisitsEmptyElements) {
  OneBasedArray<int> a(3);
  a.SetAt(2, 7);
  std::vector<int> seen;
  a.ForEach([&](const int& v) { seen.push_back(v); });
  EXPECT_EQ(seen, (std::vector<int>{0, 7, 0}));
  a.ForEach(nullptr);  // a null action does nothing
}

TEST(OneBasedArray, ClearDropsTheStorage) {
  OneBasedArray<int> a(5);
  a.Clear();
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_EQ(a.GetItems(), nullptr);
  EXPECT_THROW(a.GetAt(1), NullReferenceError);
  EXPECT_THROW(a.SetAt(1, 1), NullReferenceError);
  EXPECT_THROW(a.FindPosition([](const int&) { return true; }), NullReferenceError);
  EXPECT_THROW(a.ForEach([](const int&) {}), NullReferenceError);
  a.SetItems({4, 5});
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.GetAt(2), 5);
}

}  // namespace
}  // namespace kestrel
