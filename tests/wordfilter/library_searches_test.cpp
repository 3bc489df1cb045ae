/*
 * Checks two searches that share a build-then-query pattern but differ in what they tolerate.
 * MultiPassWordSearch tries the raw, the folded and the marked text in turn, so it accepts
 * capitals and a separator inside a word. IndexedWordSearch compares units exactly and returns an
 * index with each match. Building again replaces the earlier list, and a rejected build leaves it
 * in place.
 */
#include <gtest/gtest.h>

#include "WordFilterTest.h"
#include "wordfilter/IndexedWordSearch.h"
#include "wordfilter/MultiPassWordSearch.h"

namespace kestrel::testing {
namespace {

TEST(MultiPass, PassesOverRawFoldedAndMarkedText) {
  // With 1 given here, a single separator inside a word is passed over, while two in a row break
  // the match.
  ui::MultiPassWordSearch search(1);
  search.Build(Words({"bad"}));
  EXPECT_TRUE(search.ContainsAny(U("BAD")));  // pass 2: the folded text
  EXPECT_TRUE(search.ContainsAny(U("b.ad")));  // pass 3: one marker
  EXPECT_FALSE(search.ContainsAny(U("b..ad")));
  EXPECT_FALSE(search.ContainsAny(U("badly")));
  ui::WordMatch m = search.FindFirst(U("b.ad"));
  ASSERT_TRUE(m.Success);
  EXPECT_EQ(m.Start, 0);
  EXPECT_EQ(m.End, 3);
  EXPECT_EQ(m.MatchedText, U("b.ad"));

  std::vector<ui::WordMatch> all = search.FindAll(U("bad b.ad"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].Start, 0);
  EXPECT_EQ(all[0].End, 2);
  EXPECT_EQ(all[1].Start, 4);
  EXPECT_EQ(all[1].End, 7);

  EXPECT_FALSE(search.ContainsAny(U("")));
  EXPECT_FALSE(search.FindFirst(U("")).Success);
  EXPECT_TRUE(search.FindAll(U("")).empty());
}

TEST(MultiPass, ListedCapitalsMatchOnlyTheSameCapitals) {
  ui::MultiPassWordSearch search(1);
  search.Build(Words({"BAD"}));
  EXPECT_TRUE(search.ContainsAny(U("BAD")));
  // The list is not folded. BAD is met by the raw pass, but folding this text can only yield bad,
  // which is not listed.
  EXPECT_FALSE(search.ContainsAny(U("bad")));
  EXPECT_FALSE(search.ContainsAny(U("Bad")));
}

TEST(MultiPass, TheMarkerCountDropsThePlaceEverySecondMarker) {
  ui::MultiPassWordSearch search(1);
  search.Build(Words({"bad"}));
  // The walk's count is not cleared by "a", so the second marker drops b-a.
  EXPECT_FALSE(search.ContainsAny(U("b.a.d")));
}

TEST(Indexed, IndexesFollowTheLastListing) {
  ui::IndexedWordSearch search;
  search.Build(Words({"ab", "abc", "ab"}));
  // Without explicit indexes a word gets its list position. Here ab stands at 0 and at 2, and the
  // later one wins.
  EXPECT_EQ(search.FindFirst(U("ab")).Index, 2);
  EXPECT_EQ(search.FindFirst(U("abc")).Index, 2);  // ab ends first
  std::vector<ui::IndexedWordMatch> all = search.FindAll(U("abc"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].Keyword, U("abc"));
  EXPECT_EQ(all[1].Index, 1);
}

TEST(Indexed, MismatchedCountsFailAndKeepTheOldTrie) {
  ui::IndexedWordSearch search;
  search.Build(Words({"ab"}));
  EXPECT_THROW(search.Build(Words({"x", "y"}), {1, 2, 3}), std::invalid_argument);
  // The count check must come before the old trie is touched, so a caller that catches the error
  // can go on searching with the previous list.
  EXPECT_TRUE(search.ContainsAny(U("ab")));
  EXPECT_FALSE(search.ContainsAny(U("x")));
  search.Build(Words({"x", "y"}), {10, 20});
  // The given index is returned in place of the list position, which would be 1.
  EXPECT_EQ(search.FindFirst(U("y")).Index, 20);
}

TEST(Indexed, MergedSuffixesAndFirstResultMasking) {
  ui::IndexedWordSearch search;
  search.Build(Words({"ab", "b"}));
  std::vector<ui::IndexedWordMatch> all = search.FindAll(U("ab"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].Keyword, U("ab"));
  EXPECT_EQ(all[0].Start, 0);
  EXPECT_EQ(all[0].End, 1);
  EXPECT_EQ(all[1].Keyword, U("b"));
  EXPECT_EQ(all[1].Start, 1);
  EXPECT_EQ(all[1].End, 1);
  // The longer word comes first at this end and sets the masked span; masking by b alone would
  // leave the a.
  EXPECT_EQ(search.Replace(U("ab"), u'*'), U("**"));
  EXPECT_EQ(search.Replace(U("xb"), u'*'), U("x*"));
  // A whole chain of suffixes reaches the deepest node.
  search.Build(Words({"abc", "bc", "c"}));
  EXPECT_EQ(search.FindAll(U("abc")).size(), 3u);
}

TEST(Indexed, NoMatchNoFolding) {
  ui::IndexedWordSearch search;
  search.Build(Words({"ab"}));
  ui::IndexedWordMatch none = search.FindFirst(U("xyz"));
  EXPECT_FALSE(none.Success);
  // A failed match uses -1 because 0 is the index of the first listed word.
  EXPECT_EQ(none.Index, -1);
  EXPECT_FALSE(search.ContainsAny(U("AB")));
}

TEST(Indexed, HashAndText) {
  ui::IndexedWordMatch m(U("ab"), 3, 4, 7);
  // The end plus 31 times the start is 4 + 93 = 97, and the shift by two gives 388. This first
  // call also fixes the value: computed afresh after Start becomes 5, it would be 636.
  EXPECT_EQ(m.Hash(), (4 + 31 * 3) << 2);
  m.Start = 5;  // the first answer is kept
  EXPECT_EQ(m.Hash(), (4 + 31 * 3) << 2);
  ui::IndexedWordMatch failed;
  failed.Start = 1;
  failed.End = 2;
  EXPECT_EQ(failed.Hash(), (2 + 31 * 1) << 1) << "an unsuccessful match shifts by one";
  EXPECT_EQ(ui::IndexedWordMatch::Empty().Hash(), 0);
  // Unlike Hash, ToString reads the current Start, so the original value is put back first.
  m.Start = 3;
  EXPECT_EQ(ui::Utf8(m.ToString()), "3: ab");
}

}  // namespace
}  // namespace kestrel::testing
