/*
 * Checks collection helpers of two kinds: walks that run at once, and sequences that do nothing
 * until iterated and start afresh each time. CountingSource makes the difference visible, because
 * its counters rise on begin and on dereference. A lazy result refers to a source passed as an
 * lvalue and keeps a temporary one itself, so changes made to a named source show up in a later
 * iteration.
 */
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/CollectionExtras.h"
#include "core/CollectionUtil.h"
#include "core/LazySequence.h"

namespace kestrel {
namespace {

// A source that counts how often it is enumerated and how many items are read.
struct CountingSource {
  std::vector<int> items;
  // Mutable so that the const begin and the iterators, which hold a const pointer, can count. The
  // numbers belong to this object: if a helper copied the source, they would stay 0 here.
  mutable int enumerations = 0;
  mutable int reads = 0;
  struct iterator {
    const CountingSource* src;
    size_t i;
    int operator*() const {
      ++src->reads;
      return src->items[i];
    }
    iterator& operator++() {
      ++i;
      return *this;
    }
    // Compares positions only, so both iterators must come from the same source.
    bool operator==(const iterator& o) const { return i == o.i; }
  };
  iterator begin() const {
    ++enumerations;
    return {this, 0};
  }
  iterator end() const { return {this, items.size()}; }
};

TEST(CollectionExtrasTest, Groups) {
  std::unordered_map<int, std::vector<std::string>> groups;
  // The result tells whether the group was created by this call. The second call returns false but
  // still adds its value, so duplicates are kept.
  EXPECT_TRUE(CollectionExtras::AddToGroup(groups, 1, std::string("a")));
  EXPECT_FALSE(CollectionExtras::AddToGroup(groups, 1, std::string("a")));
  EXPECT_EQ(groups[1], (std::vector<std::string>{"a", "a"}));
  EXPECT_TRUE(CollectionExtras::RemoveFromGroup(groups, 1, std::string("a")));
  EXPECT_EQ(groups[1].size(), 1u);
  EXPECT_TRUE(CollectionExtras::RemoveFromGroup(groups, 1, std::string("a")));
  // False covers both an existing group without the value and, in the next line, a key that has no
  // group.
  EXPECT_FALSE(CollectionExtras::RemoveFromGroup(groups, 1, std::string("a")));
  EXPECT_FALSE(CollectionExtras::RemoveFromGroup(groups, 2, std::string("a")));
  EXPECT_EQ(groups.count(1), 1u);  // an emptied group stays
}

TEST(CollectionExtrasTest, FiltersAreLazyAndRestartable) {
  CountingSource src{{1, 2, 3, 4}};
  auto even = [](int v) { return v % 2 == 0; };
  auto seq = CollectionExtras::FilterMap(src, even, [](int v) { return v * 10; });
  EXPECT_EQ(src.enumerations, 0);  // nothing read on the call
  EXPECT_EQ(seq.ToVector(), (std::vector<int>{20, 40}));
  auto filtered = CollectionExtras::Filter(src, even);
  EXPECT_EQ(filtered.ToVector(), (std::vector<int>{2, 4}));
  EXPECT_EQ(filtered.ToVector(), (std::vector<int>{2, 4}));
  // One enumeration came from seq and two from filtered: each ToVector begins the source again.
  EXPECT_EQ(src.enumerations, 3);

  // Ending early reads no further than needed.
  src.reads = 0;
  for (int v : CollectionExtras::Filter(src, even)) {
    EXPECT_EQ(v, 2);
    break;
  }
  EXPECT_EQ(src.reads, 3);  // 1 and 2 tested, 2 taken

  // A temporary source is kept alive by the result.
  auto owned = CollectionExtras::Filter(std::vector<int>{5, 6, 7}, [](int v) { return v > 5; });
  EXPECT_EQ(owned.ToVector(), (std::vector<int>{6, 7}));
}

TEST(CollectionUtilTest, EagerWalks) {
  const std::vector<int> v{1, 2, 3};
  std::vector<int> seen;
  CollectionUtil::ForEach(v, [&](int x) { seen.push_back(x); });
  // Extra arguments come after the callable and are passed on behind the element: 1 * 10 + 1 = 11,
  // then 21 and 31.
  CollectionUtil::ForEach(v, [&](int x, int a, int b) { seen.push_back(x * a + b); }, 10, 1);
  CollectionUtil::ForEach(v, [&](int x, int a, int b, int c) { seen.push_back(x + a + b + c); }, 1, 1, 1);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 11, 21, 31, 4, 5, 6}));

  // Fold: accumulator first, element second.
  std::vector<std::pair<int, int>> calls;
  // The accumulator goes 10, 11, 13 and ends at 16; recording the pairs also pins the argument
  // order, which a plain sum would not reveal.
  int sum = CollectionUtil::Fold(v, [&](int acc, int x) { calls.emplace_back(acc, x); return acc + x; }, 10);
  EXPECT_EQ(sum, 16);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{10, 1}, {11, 2}, {13, 3}}));
  EXPECT_EQ(CollectionUtil::Fold(std::vector<int>{}, [](int a, int b) { return a + b; }, 7), 7);

  // Find: the first match, or the default value.
  std::string a = "a1", b = "b", c = "a2";
  std::vector<std::string*> texts{&b, &a, &c};
  // Both a and c match, and a stands first in the list. The elements are pointers, so the default
  // for no match is nullptr.
  EXPECT_EQ(CollectionUtil::Find(texts, [](std::string* s) { return (*s)[0] == 'a'; }), &a);
  EXPECT_EQ(CollectionUtil::Find(texts, [](std::string* s) { return s->empty(); }), nullptr);

  // Errors from the action reach the caller.
  EXPECT_THROW(CollectionUtil::ForEach(v, [](int) { throw std::runtime_error("x"); }), std::runtime_error);

  // Dictionaries iterate as key-value pairs.
  std::map<int64_t, int> byId{{5, 50}, {6, 60}};
  int total = 0;
  CollectionUtil::ForEach(byId, [&](const std::pair<const int64_t, int>& kv) { total += static_cast<int>(kv.first) + kv.second; });
  // Keys 5 + 6 and values 50 + 60.
  EXPECT_EQ(total, 121);
}

TEST(CollectionUtilTest, ForEachIndexedVisitsAppendedItems) {
  std::vector<int> list{1, 2};
  std::vector<std::pair<int, int>> seen;
  // The size is looked up again as the walk goes on: 2 items plus 16 appended give 18 visits, the
  // last one 115 at index 17. The callback takes x by value, so its copy survives the move of the
  // storage.
  CollectionUtil::ForEachIndexed(list, [&](int x, int i) {
    seen.emplace_back(x, i);
    if (x == 1) {
      for (int k = 0; k < 16; ++k) list.push_back(100 + k);  // moves the storage
    }
  });
  ASSERT_EQ(seen.size(), 18u);
  EXPECT_EQ(seen[1], std::make_pair(2, 1));
  EXPECT_EQ(seen.back(), std::make_pair(115, 17));
}

TEST(CollectionUtilTest, LazyMappings) {
  CountingSource src{{1, 2, 3}};
  auto doubled = CollectionUtil::Select(src, [](int x) { return x * 2; });
  auto mapped = FuncUtil::Map([](int x) { return std::to_string(x); }, src);
  EXPECT_EQ(src.enumerations, 0);
  EXPECT_EQ(doubled.ToVector(), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(mapped.ToVector(), (std::vector<std::string>{"1", "2", "3"}));

  std::vector<std::string> letters{"a", "b"};
  std::vector<std::string> calls;
  auto indexed = FuncUtil::MapIndexed(
      [&](int i, const std::string& s) {
        calls.push_back(std::to_string(i) + s);
        return i;
      },
      letters);
  EXPECT_EQ(indexed.ToVector(), (std::vector<int>{0, 1}));
  EXPECT_EQ(indexed.ToVector(), (std::vector<int>{0, 1}));  // restarts at 0
  EXPECT_EQ(calls, (std::vector<std::string>{"0a", "1b", "0a", "1b"}));

  // sub(10) gives a function that waits for the second argument, so the result is 10 - 3.
  auto sub = FuncUtil::Curry<int, int, int>([](int x, int y) { return x - y; });
  EXPECT_EQ(sub(10)(3), 7);
}

TEST(CollectionUtilTest, ReverseCopiesAtTheFirstRequest) {
  std::vector<int> v{1, 2, 3};
  // Nothing is copied yet. The loop below takes its copy of 1, 2, 3 when it begins, while its
  // three pushes leave v as 1, 2, 3, 99, 99, 99 for the next enumeration.
  auto rev = CollectionUtil::Reverse(v);
  std::vector<int> out;
  for (int x : rev) {
    out.push_back(x);
    v.push_back(99);  // not seen by the running enumeration
  }
  EXPECT_EQ(out, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(rev.ToVector().front(), 99);  // a new enumeration sees the changes
  EXPECT_TRUE(CollectionUtil::Reverse(std::list<int>{}).ToVector().empty());
}

TEST(RegistryValuesTest, YieldsOnlyObjectsOfTheType) {
  struct Base {
    // The virtual destructor makes Base polymorphic, so an object's real type can be told at run
    // time through a Base pointer.
    virtual ~Base() = default;
  };
  struct A : Base {
    int n = 0;
  };
  struct B : Base {};
  std::map<int, std::shared_ptr<Base>> table;
  auto a1 = std::make_shared<A>();
  auto a2 = std::make_shared<A>();
  table[1] = a1;
  table[2] = std::make_shared<B>();
  table[3] = nullptr;
  table[4] = a2;
  // Entry 2 is left out for its type and entry 3 because it is null; the rest follow in key order.
  // std::ref makes the sequence read table itself instead of a copy.
  RegistryValuesSequence<A, std::reference_wrapper<std::map<int, std::shared_ptr<Base>>>> values(std::ref(table));
  EXPECT_EQ(values.ToVector(), (std::vector<A*>{a1.get(), a2.get()}));
}

}  // namespace
}  // namespace kestrel
