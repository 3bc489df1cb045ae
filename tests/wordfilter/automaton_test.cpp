/*
 * Checks which spans AutomatonWordSearch reports and masks for small word lists. The fixture gives
 * each test a fresh search for bad that skips full stops and asterisks; the remaining tests build
 * their own to reach borrowed transitions, overlapping words and the skip set. Spans are inclusive
 * unit indexes into the original text, so skipped and repeated characters count towards them.
 */
#include <gtest/gtest.h>

#include "WordFilterTest.h"
#include "wordfilter/AutomatonWordSearch.h"

namespace kestrel::testing {
namespace {

class AutomatonTest : public ::testing::Test {
 protected:
  void SetUp() override { search.Build(Words({"bad"})); }
  ui::AutomatonWordSearch search{std::u16string_view(u".*")};
};

TEST_F(AutomatonTest, SkippedCharactersInsideAWord) {
  for (const char* text : {"b.a.d", "b...ad"}) {
    std::u16string t = U(text);
    EXPECT_TRUE(search.Contains(t)) << text;
    ui::WordMatch m = search.FindFirst(t);
    EXPECT_TRUE(m.Success);
    EXPECT_EQ(m.Start, 0);
    EXPECT_EQ(m.End, static_cast<int>(t.size()) - 1);
    EXPECT_EQ(m.MatchedText, t);
  }
}

TEST_F(AutomatonTest, RepeatedLettersAreAbsorbed) {
  // The word is complete at the first d, index 4, and is reported again when the second d is
  // absorbed at 5. Both spans start at 0 because the doubled b belongs to the match.
  std::vector<ui::WordMatch> all = search.FindAll(U("bbaadd"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].Start, 0);
  EXPECT_EQ(all[0].End, 4);
  EXPECT_EQ(all[1].Start, 0);
  EXPECT_EQ(all[1].End, 5);
  EXPECT_EQ(search.Replace(U("bbaadd"), u'#'), U("######"));
}

TEST_F(AutomatonTest, NoBoundaryTest) {
  EXPECT_TRUE(search.Contains(U("xbadx")));
  EXPECT_EQ(search.Replace(U("xbadx"), u'*'), U("x***x"));
  EXPECT_EQ(search.Replace(U("xBADx"), u'*'), U("x***x"));  // folded, keyword as listed
  EXPECT_EQ(search.FindFirst(U("xBADx")).Keyword, U("bad"));
}

TEST_F(AutomatonTest, SkipCharactersAloneFindNothing) {
  EXPECT_FALSE(search.Contains(U("..*.")));
  // Skip characters are masked only as part of a found word, so an asterisk or full stop on its
  // own stays as it was.
  EXPECT_EQ(search.Replace(U("..*."), u'*'), U("..*."));
  EXPECT_FALSE(search.FindFirst(U("")).Success);
  EXPECT_TRUE(search.FindAll(U("")).empty());
}

TEST(Automaton, BorrowedTransitionStartsAtTheSuffix) {
  ui::AutomatonWordSearch search(std::u16string_view(u""));
  search.Build(Words({"abcd", "bce"}));
  // After abc there is no e, so the walk goes on from the suffix bc. The start must follow the
  // shorter word: 3 - 3 + 1 = 1, not the 0 where the walk began.
  ui::WordMatch m = search.FindFirst(U("abce"));
  ASSERT_TRUE(m.Success);
  EXPECT_EQ(m.Start, 1);
  EXPECT_EQ(m.End, 3);
  EXPECT_EQ(m.Keyword, U("bce"));
}

TEST(Automaton, LongestSuffixWinsAndOverlappingRepeatsKeepTheirStarts) {
  ui::AutomatonWordSearch search(std::u16string_view(u""));
  // Both "ce" and "bce" end at the last e of "abce".
  search.Build(Words({"abcd", "ce", "bce"}));
  std::vector<ui::WordMatch> all = search.FindAll(U("abce"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(ui::Utf8(all[0].ToString()), "1: bce");
  EXPECT_EQ(ui::Utf8(all[1].ToString()), "2: ce");
  // A word found again inside its own repetition starts where it should.
  search.Build(Words({"aba"}));
  all = search.FindAll(U("ababa"));
  // The hits are 0 to 2 and 2 to 4. They share the middle a, and together they mask all five
  // units.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].Start, 2);
  EXPECT_EQ(search.Replace(U("ababa"), u'*'), U("*****"));
}

TEST(Automaton, SkipStrings) {
  ui::AutomatonWordSearch builtIn;  // no string: the built-in skip characters
  EXPECT_TRUE(builtIn.IsSkipped(u' '));
  EXPECT_TRUE(builtIn.IsSkipped(u'*'));
  EXPECT_FALSE(builtIn.IsSkipped(u'a'));
  ui::AutomatonWordSearch none(std::u16string_view(u""));
  for (char16_t c : {u' ', u'*', u'.'}) EXPECT_FALSE(none.IsSkipped(c));
  // Characters are taken unfolded: a capital in the set skips nothing.
  ui::AutomatonWordSearch capital(std::u16string_view(u"X"));
  capital.Build(Words({"ab"}));
  EXPECT_FALSE(capital.Contains(U("aXb")));
}

}  // namespace
}  // namespace kestrel::testing
