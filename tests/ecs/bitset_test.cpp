/*
 * Pins down ComponentBitSet, a growable set of bits kept in 64-bit words. Length, content and
 * version are separate notions: equality and hash look at content alone, the version moves when
 * content changes, and length changes through growth, SetLength and the logical operations. Many
 * cases use lengths around a multiple of 64, where leftover bits in the last word would show up as
 * wrong equality or hashes. The enumerator relies on the version to notice a change under it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <unordered_map>

#include "ecs/ComponentBitSet.h"

namespace kestrel::ecs {
namespace {

// Set grows the set, so an index at or past length would make the result longer than asked.
// Bits(4, {3}) keeps length 4.
ComponentBitSet Bits(int length, std::initializer_list<int> set) {
  ComponentBitSet s(length);
  for (int i : set) s.Set(i, true);
  return s;
}

TEST(ComponentBitSet, SettingPastTheEndGrowsAndClearingKeepsLength) {
  ComponentBitSet s;
  s.Set(70, true);
  // The length becomes the index plus one, 71, which takes two 64-bit words.
  EXPECT_EQ(s.Length(), 71);
  EXPECT_EQ(s.WordCount(), 2);
  EXPECT_TRUE(s.Get(70));
  s.Set(70, false);
  EXPECT_EQ(s.Length(), 71);
  EXPECT_FALSE(s.Get(70));
  // Clearing past the end changes nothing, not even the version.
  int v = s.Version();
  s.Set(500, false);
  EXPECT_EQ(s.Length(), 71);
  EXPECT_EQ(s.Version(), v);
  // Reading outside the range answers false, while writing a negative index throws.
  EXPECT_FALSE(s.Get(-1));
  EXPECT_THROW(s.Set(-1, true), std::out_of_range);
  EXPECT_THROW(ComponentBitSet(-1), std::out_of_range);
  EXPECT_THROW(s.SetLength(-1), std::out_of_range);
}

TEST(ComponentBitSet, EqualityAndHashIgnoreLength) {
  ComponentBitSet a = Bits(10, {1, 3});
  // 200 bits take four words against one for a, so trailing zero words must count neither in
  // equality nor in the hash.
  ComponentBitSet b = Bits(200, {1, 3});
  ComponentBitSet c = Bits(10, {1});
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_FALSE(a == c);
  // Null equals a set without bits, however long that set is.
  EXPECT_TRUE(ComponentBitSet(300).ContentEquals(nullptr));
  EXPECT_FALSE(a.ContentEquals(nullptr));

  // Usable as a map key: a lookup with a longer equal set finds the entry.
  std::unordered_map<ComponentBitSet, int> map;
  // An unordered_map finds an entry only if equal keys hash alike, which is why the hash must
  // ignore length too.
  map[a] = 7;
  EXPECT_EQ(map.at(b), 7);
}

TEST(ComponentBitSet, HashFollowsContentChanges) {
  ComponentBitSet s = Bits(64, {0, 40});
  // Bit 0 gives a low half of 1 and bit 40 a high half of 256, so the hash is 257. With bit 5 set
  // the low half is 33 and the hash 289.
  int before = s.GetHashCode();
  s.Set(5, true);
  EXPECT_NE(s.GetHashCode(), before);
  s.Set(5, false);
  EXPECT_EQ(s.GetHashCode(), before);
  // h = 0 * 397 ^ (low ^ high) for one word.
  const uint64_t w1[] = {0x0000000300000005ull};
  ComponentBitSet one = ComponentBitSet::FromWords(w1);
  // The low half is 5 and the high half 3, so the result is 6.
  EXPECT_EQ(one.GetHashCode(), 5 ^ 3);
  // Two words: (h1 * 397) ^ h2.
  const uint64_t w2[] = {1, 2};
  ComponentBitSet two = ComponentBitSet::FromWords(w2);
  // The first word leaves h at 1, then 397 ^ 2 gives 399.
  EXPECT_EQ(two.GetHashCode(), (1 * 397) ^ 2);
}

TEST(ComponentBitSet, VersionMovesOnlyWithContent) {
  ComponentBitSet s(8);
  int v = s.Version();
  s.Set(2, true);
  EXPECT_EQ(s.Version(), v + 1);
  s.Set(2, true);  // unchanged word
  EXPECT_EQ(s.Version(), v + 1);
  s.SetLength(1000);  // growing keeps content
  EXPECT_EQ(s.Version(), v + 1);
  // Bit 2 shares a word with bit 0, which survives. The shrink therefore has to clear bits inside
  // a kept word as well as drop whole words.
  s.SetLength(1);  // shrinking drops bit 2
  EXPECT_EQ(s.Version(), v + 2);
  EXPECT_FALSE(s.Get(2));
  s.SetLength(8);  // stale bits do not come back
  EXPECT_FALSE(s.Get(2));
}

TEST(ComponentBitSet, SetAllFalseEmptiesTheSet) {
  ComponentBitSet s = Bits(130, {0, 64, 129});
  // Clearing the whole set also resets the length to 0, unlike clearing a single bit, which keeps
  // it.
  s.SetAll(false);
  EXPECT_EQ(s.Length(), 0);
  for (int i : {0, 64, 129}) EXPECT_FALSE(s.Get(i));
  s.SetLength(130);  // growing over old words clears them
  for (int i : {0, 64, 129}) EXPECT_FALSE(s.Get(i));

  ComponentBitSet t(70);
  // Length 70 fills word 0 and six bits of word 1. If the fill ran to the end of word 1, t would
  // equal the 128-bit set below.
  t.SetAll(true);
  ComponentBitSet longer(128);
  longer.SetAll(true);
  EXPECT_FALSE(t == longer);  // bits 70..127 stay clear
  EXPECT_TRUE(t.Get(69));
  EXPECT_FALSE(t.Get(70));
}

TEST(ComponentBitSet, LogicalOperations) {
  struct Case {
    const char* name;
    ComponentBitSet a, b;
    // A pointer to member lets one loop run the three operations. The operation changes its left
    // operand, so the loop works on a copy.
    ComponentBitSet& (ComponentBitSet::*op)(const ComponentBitSet&);
    int length;
    std::initializer_list<int> bits;
  };
  // And takes the shorter length, 80, and loses bit 90; Or takes the longer, 100; Xor cancels bit
  // 2, which both sides hold.
  Case cases[] = {
      {"and shortens", Bits(100, {1, 70, 90}), Bits(80, {1, 70}), &ComponentBitSet::And, 80, {1, 70}},
      {"or grows", Bits(10, {1}), Bits(100, {70}), &ComponentBitSet::Or, 100, {1, 70}},
      {"xor", Bits(10, {1, 2}), Bits(10, {2, 3}), &ComponentBitSet::Xor, 10, {1, 3}},
  };
  for (Case& c : cases) {
    ComponentBitSet r = c.a;
    (r.*c.op)(c.b);
    // Equality ignores length, so the length needs a check of its own.
    EXPECT_EQ(r.Length(), c.length) << c.name;
    EXPECT_TRUE(r == Bits(c.length, c.bits)) << c.name << ": " << r.ToString();
  }
  ComponentBitSet n = Bits(3, {1});
  // Not flips bits 0 to 2 only. Flipping the rest of the word would break the equality below,
  // since content past the length would differ.
  n.Not();
  EXPECT_TRUE(n == Bits(3, {0, 2}));
}

TEST(ComponentBitSet, SupersetAndIntersection) {
  ComponentBitSet empty;
  ComponentBitSet s = Bits(200, {3, 150});
  // The empty set is contained in every set, itself included, yet intersects none.
  EXPECT_TRUE(s.ContainsAll(empty));
  EXPECT_TRUE(empty.ContainsAll(empty));
  EXPECT_FALSE(s.Intersects(empty));
  EXPECT_TRUE(s.ContainsAll(Bits(4, {3})));
  EXPECT_FALSE(Bits(4, {3}).ContainsAll(s));  // bit 150 beyond the shorter set
  EXPECT_TRUE(s.Intersects(Bits(151, {150})));
  EXPECT_FALSE(s.Intersects(Bits(151, {149})));
}

TEST(ComponentBitSet, TextForm) {
  // One digit stands for four bits, lowest first, and whole words are printed: length 4 still
  // gives 16 digits. Bit 4 therefore lands in the second digit, and bit 64 opens the second word
  // after a space.
  EXPECT_EQ(Bits(4, {0}).ToString(), "1000000000000000");
  EXPECT_EQ(Bits(65, {4, 64}).ToString(), "0100000000000000 1000000000000000");
  EXPECT_EQ(ComponentBitSet().ToString(), "");
}

TEST(ComponentBitSet, ConstructorsAndCopyTo) {
  // Bits count from the lowest of each byte: 0x80 in the second byte is bit 15, and 0xFF in the
  // third covers 16 to 23.
  const uint8_t bytes[] = {0x01, 0x80, 0xFF};
  ComponentBitSet b = ComponentBitSet::FromBytes(bytes);
  EXPECT_EQ(b.Length(), 24);
  EXPECT_TRUE(b.Get(0) && b.Get(15) && b.Get(16) && b.Get(23));
  EXPECT_FALSE(b.Get(1) || b.Get(14));

  const bool bools[] = {false, true, true};
  EXPECT_TRUE(ComponentBitSet::FromBools(bools) == Bits(3, {1, 2}));

  const uint64_t words[] = {0x1122334455667788ull, 0x1};
  ComponentBitSet w = ComponentBitSet::FromWords(words);
  EXPECT_EQ(w.Length(), 128);
  // Two 64-bit words become four 32-bit elements, low half first. Starting at index 1 they exactly
  // fill elements 1 to 4.
  uint32_t halves[5] = {};
  w.CopyTo(std::span<uint32_t>(halves), 1);
  EXPECT_EQ(halves[1], 0x55667788u);
  EXPECT_EQ(halves[2], 0x11223344u);
  EXPECT_EQ(halves[3], 1u);
  uint8_t out[16] = {};
  w.CopyTo(std::span<uint8_t>(out), 0);
  EXPECT_EQ(out[0], 0x88);
  EXPECT_EQ(out[7], 0x11);
  EXPECT_EQ(out[8], 0x01);
  bool flags[3] = {};
  Bits(3, {2}).CopyTo(std::span<bool>(flags), 0);
  EXPECT_TRUE(flags[2] && !flags[0]);

  uint64_t small[1];
  // A target without room for both words is an invalid argument, a negative start is out of range.
  // The 16-byte target fits w exactly at 0, so starting at 1 fails.
  EXPECT_THROW(w.CopyTo(std::span<uint64_t>(small), 0), std::invalid_argument);
  EXPECT_THROW(w.CopyTo(std::span<uint64_t>(small), -1), std::out_of_range);
  EXPECT_THROW(w.CopyTo(std::span<uint8_t>(out), 1), std::invalid_argument);
}

TEST(ComponentBitSet, CopiesAreIndependentBeyondInlineWords) {
  ComponentBitSet big = Bits(500, {0, 499});
  ComponentBitSet copy = big;
  copy.Set(250, true);
  EXPECT_FALSE(big.Get(250));
  // The copy takes over the version of its source, and its own change then adds one.
  EXPECT_EQ(copy.Version(), big.Version() + 1);
  ComponentBitSet moved = std::move(copy);
  EXPECT_TRUE(moved.Get(499) && moved.Get(250));
  ComponentBitSet small = Bits(3, {1});
  small = big;
  EXPECT_TRUE(small == big);
  big = Bits(2, {0});  // shrinking a heap set back to inline storage
  EXPECT_TRUE(big == Bits(1, {0}));
}

TEST(ComponentBitSet, EnumeratorFailsFastOnChange) {
  ComponentBitSet s = Bits(3, {1});
  auto e = s.GetEnumerator();
  // Current has a value only after a successful MoveNext: it throws before the first step and
  // again past the last.
  EXPECT_THROW(e.Current(), std::logic_error);
  std::vector<bool> seen;
  while (e.MoveNext()) seen.push_back(e.Current());
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
  EXPECT_THROW(e.Current(), std::logic_error);
  // Reset works while the set is unchanged. After the Set below both MoveNext and Reset throw, so
  // going on takes a new enumerator.
  e.Reset();
  s.Set(0, true);
  EXPECT_THROW(e.MoveNext(), std::logic_error);
  EXPECT_THROW(e.Reset(), std::logic_error);
}

}  // namespace
}  // namespace kestrel::ecs
