#include <gtest/gtest.h>

#include "WordFilterTest.h"
#include "wordfilter/AutomatonWordSearch.h"
#include "wordfilter/CharTables.h"
#include "wordfilter/TextConvert.h"
#include "wordfilter/TolerantWordSearch.h"

namespace kestrel::testing {
namespace {

using ui::TolerantWordSearch;

TEST(Folding, OneUnitCases) {
  struct Case {
    char16_t in, out;
    bool changed;
  } cases[] = {
      {0x41, 0x61, true},    {0xFF21, 0x61, true},  {0xFF01, 0x21, true}, {0xFF00, 0x20, true},
      {0x61, 0x61, false},   {0x40, 0x40, false},   {0x5B, 0x5B, false},  {0x9FA6, 0x9FA6, false},
      {0x4DFF, 0x4DFF, false}, {0x24EA, u'0', true},  // circled zero, start of the enclosed range
      {0x3229, 0x3229, false}, {0xFF5F, 0xFF5F, false}, {0x3000, 0x20, true},  // ideographic space
      {0x9AEE, 0x53D1, true},  // a traditional form folds to its simplified one
  };
  for (const Case& c : cases) {
    char16_t out = 0;
    EXPECT_EQ(TolerantWordSearch::FoldChar(c.in, out), c.changed) << std::hex << int(c.in);
    EXPECT_EQ(out, c.out) << std::hex << int(c.in);
    // The three fold operations agree.
    EXPECT_EQ(ui::AutomatonWordSearch::FoldChar(c.in), c.out);
    EXPECT_EQ(ui::TextConvert::Fold(std::u16string(1, c.in)), std::u16string(1, c.out));
  }
}

TEST(Folding, IdeographsWhoseEntryIsThemselvesReportNoChange) {
  char16_t out = 0;
  ASSERT_EQ(ui::tables::kIdeographFold[0], 0x4E00);  // 一 has no other form
  EXPECT_FALSE(TolerantWordSearch::FoldChar(0x4E00, out));
  EXPECT_EQ(out, 0x4E00);
  // Folding is settled: a folded ideograph folds to itself.
  for (int i = 0; i < ui::tables::kIdeographCount; ++i) {
    char16_t f = ui::tables::kIdeographFold[i];
    if (ui::IsIdeograph(f)) ASSERT_EQ(ui::FoldUnit(f), f) << std::hex << (0x4E00 + i);
  }
}

TEST(Folding, MarkSkippableKeepsOnlyWordCharacters) {
  EXPECT_EQ(ui::TextConvert::MarkSkippable(std::u16string{0x20, 0x2D, 0x78, 0x5A}),
            (std::u16string{0x20, 0x01, 0x78, 0x01}));
  EXPECT_EQ(ui::TextConvert::MarkSkippable(U("a9\u4e00\u00e9")), (std::u16string{u'a', u'9', 0x4E00, 0x01}));
}

TEST(Folding, ClassTableGivesLettersDigitsAndTheRest) {
  EXPECT_EQ(ui::ClassCode(u'a'), 97);
  EXPECT_EQ(ui::ClassCode(u'Q'), 97);
  EXPECT_EQ(ui::ClassCode(u'7'), 49);
  EXPECT_EQ(ui::ClassCode(u'.'), 48);
  EXPECT_EQ(ui::ClassCode(0x4E00), 122);
  EXPECT_EQ(ui::ClassCode(0x00E9), 48);
}

TEST(EdgeTests, NeighboursOfTheSameKindRefuseAMatch) {
  const std::u16string ab = U("ab");
  struct Case {
    const char* text;
    int start, end;
    bool refused;
  } cases[] = {
      {"ab", 0, 1, false},        // whole text: no edge tests
      {"abx", 0, 1, true},        // letter word followed by a letter
      {"ab1", 0, 1, false},       // followed by a digit
      {"xab", 1, 2, true},        // preceded by a letter
      {"ab\u4e00", 0, 1, false},  // CJK neighbour
      {"\u4e00ab", 1, 2, false},
      {"ab!", 0, 1, false},
  };
  for (const Case& c : cases) {
    std::u16string text = U(c.text);
    auto m = TolerantWordSearch::AcceptMatch(ab, text[c.end], c.start, c.end, text, text);
    EXPECT_EQ(!m.has_value(), c.refused) << c.text;
  }
  // A digit word followed by a digit is refused.
  std::u16string digits = U("123");
  EXPECT_FALSE(TolerantWordSearch::AcceptMatch(U("12"), u'2', 0, 1, digits, digits).has_value());
  // The right neighbour is folded: a capital letter still joins.
  std::u16string caps = U("abX");
  EXPECT_FALSE(TolerantWordSearch::AcceptMatch(ab, u'b', 0, 1, caps, caps).has_value());
  EXPECT_TRUE(TolerantWordSearch::IsJoined(ab, u'b', 2, U("xab")));
  EXPECT_FALSE(TolerantWordSearch::IsJoined(ab, u'b', 1, U("ab.")));
}

TEST(WordMatchRecord, EmptyAndSpans) {
  ui::WordMatch empty = ui::WordMatch::Empty();
  EXPECT_FALSE(empty.Success);
  EXPECT_EQ(empty.Start, 0);
  EXPECT_EQ(empty.End, 0);
  EXPECT_TRUE(empty.MatchedText.empty());
  EXPECT_TRUE(empty.Keyword.empty());
  ui::WordMatch m(U("bad"), 1, 3, U("xBADx"));
  EXPECT_EQ(m.MatchedText, U("BAD"));
  EXPECT_EQ(ui::Utf8(m.ToString()), "1: BAD");
  EXPECT_THROW(ui::WordMatch(U("bad"), 3, 5, U("xBADx")), std::out_of_range);
}

}  // namespace
}  // namespace kestrel::testing
