#include <gtest/gtest.h>

#include "WordFilterTest.h"
#include "wordfilter/TolerantWordSearch.h"

namespace kestrel::testing {
namespace {

class TolerantTest : public ::testing::Test {
 protected:
  void SetUp() override { search.Build(Words({"bad"})); }
  ui::TolerantWordSearch search{1};
};

TEST_F(TolerantTest, FindsFoldedAndSeparatedWords) {
  struct Case {
    const char* text;
    bool found;
    int start, end;
  } cases[] = {
      {"bad", true, 0, 2},
      {"BAD", true, 0, 2},
      {"\uff22\uff21\uff24", true, 0, 2},  // full-width capitals
      {"b.ad", true, 0, 3},
      {"b ad", true, 0, 3},
      {"b1ad", true, 0, 3},
      {"bxad", false, 0, 0},   // a letter between letters
      {"b..ad", false, 0, 0},  // two separators
      {"badly", false, 0, 0},  // runs into the next letter
      {"bad!", true, 0, 2},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    std::u16string text = U(c.text);
    EXPECT_EQ(search.ContainsAny(text), c.found) << c.text;
    ui::WordMatch m = search.FindFirst(text);
    EXPECT_EQ(m.Success, c.found) << c.text;
    EXPECT_EQ(m.Start, c.start) << c.text;
    EXPECT_EQ(m.End, c.end) << c.text;
    if (c.found) {
      EXPECT_EQ(m.Keyword, U("bad"));
      EXPECT_EQ(m.MatchedText, text.substr(c.start, c.end - c.start + 1));
    }
  }
}

TEST_F(TolerantTest, FindAllReportsASpanOnce) {
  // The state that ended the word at 3 survives the following space and is
  // listed again; the span is kept once.
  std::vector<ui::WordMatch> all = search.FindAll(U("b.ad x bad"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].Start, 0);
  EXPECT_EQ(all[0].End, 3);
  EXPECT_EQ(all[1].Start, 7);
  EXPECT_EQ(all[1].End, 9);
  EXPECT_TRUE(search.FindAll(U("")).empty());
}

TEST_F(TolerantTest, ReplaceMasksSpansAndKeepsEverythingElse) {
  EXPECT_EQ(search.Replace(U("b.ad"), u'*'), U("****"));
  EXPECT_EQ(search.Replace(U("so BAD."), u'*'), U("so ***."));
  EXPECT_EQ(search.Replace(U("nothing here"), u'*'), U("nothing here"));
  EXPECT_EQ(search.Replace(U(""), u'*'), U(""));
}

TEST(TolerantSearch, SkipsBetweenIdeographsOnlyOverOtherCharacters) {
  ui::TolerantWordSearch search(1);
  search.Build(Words({"坏词"}));
  EXPECT_TRUE(search.ContainsAny(U("坏.词")));
  EXPECT_FALSE(search.ContainsAny(U("坏好词")));  // an ideograph between ideographs
  EXPECT_TRUE(search.ContainsAny(U("这是坏词")));  // CJK neighbours never refuse
}

}  // namespace
}  // namespace kestrel::testing
