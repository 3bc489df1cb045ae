/*
 * Checks TextConvert's width, ideograph and number conversions, then ChineseNumber's reading of
 * numerals. The numeral tests build up from one digit, through groups joined by 万, to whole
 * numbers with 亿, a sign and a fraction. Parsed numbers are compared as text, which keeps large
 * values and fractions exact.
 */
#include <gtest/gtest.h>

#include "WordFilterTest.h"
#include "engine/Text.h"
#include "wordfilter/TextConvert.h"

namespace kestrel::testing {
namespace {

using ui::ChineseNumber;
using ui::TextConvert;

TEST(TextConvert, Widths) {
  // The space has its own target, the letter moves by 0xFEE0 (0x41 becomes 0xFF21), and the
  // ideograph passes through.
  EXPECT_EQ(TextConvert::ToFullWidth(U(" A\u4e00")), (std::u16string{0x3000, 0xFF21, 0x4E00}));
  EXPECT_EQ(TextConvert::ToFullWidth(std::u16string(1, u'\x01')), std::u16string(1, 0xFEE1));
  // 0xFF5F lies past the range that is moved back; subtracting 0xFEE0 would turn it into 0x7F.
  EXPECT_EQ(TextConvert::ToHalfWidth(std::u16string{0x3000, 0xFF21, 0xFF5F}), (std::u16string{0x20, 0x41, 0xFF5F}));
}

TEST(TextConvert, IdeographTables) {
  EXPECT_EQ(TextConvert::FoldIdeographs(U("頭髮 ok")), U("头发 ok"));
  EXPECT_EQ(TextConvert::MapIdeographs(U("发 ok")), U("發 ok"));
  EXPECT_EQ(TextConvert::MapIdeographs(U("头")), U("头"));  // its variants name itself
}

TEST(TextConvert, PatternTests) {
  EXPECT_TRUE(TextConvert::IsIdeographText(U("中文")));
  EXPECT_FALSE(TextConvert::IsIdeographText(U("中a")));
  EXPECT_TRUE(TextConvert::IsDigitText(U("0123")));
  EXPECT_FALSE(TextConvert::IsDigitText(U("")));
  EXPECT_TRUE(TextConvert::IsLetterText(U("Abc")));
  EXPECT_FALSE(TextConvert::IsLetterText(U("Ab1")));
  EXPECT_TRUE(TextConvert::IsNumberText(U("-12.5")));
  EXPECT_FALSE(TextConvert::IsNumberText(U("12.")));
}

TEST(TextConvert, NumberToText) {
  EXPECT_EQ(TextConvert::NumberToText(-12.5), U("负壹贰点伍"));
  // Digits are written one by one without place words, so a thousand is 壹 followed by three zeros.
  EXPECT_EQ(TextConvert::NumberToText(1000), U("壹零零零"));
  EXPECT_EQ(TextConvert::NumberToText(0.5), U("零点伍"));
}

TEST(ChineseNumber, Digits) {
  EXPECT_EQ(ChineseNumber::DigitValue(U("两")), 2);
  EXPECT_EQ(ChineseNumber::DigitValue(U("零")), 0);
  EXPECT_EQ(ChineseNumber::DigitValue(U("玖")), 9);
  // One character is expected. Failure is -1 because 0 is the value of 零.
  EXPECT_EQ(ChineseNumber::DigitValue(U("一二")), -1);
  EXPECT_EQ(ChineseNumber::DigitValue(U("x")), -1);
}

TEST(ChineseNumber, Groups) {
  struct Case {
    const char* text;
    int32_t value;
  } thousands[] = {{"零", 0}, {"十", 10}, {"十五", 15}, {"二十", 20}, {"三百零五", 305}, {"两千三百四十五", 2345}, {"七", 7}};
  // A leading 十 counts as one ten, so 十五 is 10 + 5, and 零 merely fills a gap: 三百零五 is 300 + 5.
  for (const Case& c : thousands) EXPECT_EQ(ChineseNumber::ParseThousands(U(c.text)), c.value) << c.text;
  // The last 二 counts as two units, not two thousands: 1 x 10000 + 2.
  EXPECT_EQ(ChineseNumber::ParseGroups(U("一万二")).ToString(), "10002");
  EXPECT_EQ(ChineseNumber::ParseGroups(U("三万")).ToString(), "30000");  // a trailing 万 weights its group
  EXPECT_EQ(ChineseNumber::ParseGroups(U("一万零五十")).ToString(), "10050");
}

TEST(ChineseNumber, Parse) {
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {"三亿二", "300000002"},         // 亿 between two groups
      {"三亿", "300000000"},           // trailing 亿
      {"两万亿", "2000000000000"},
      {"一亿二亿三", "10000000200000003"},
      {"负十二点五", "-12.5"},
      {"壹仟贰佰", "1200"},            // financial forms through the replacements
      {"零点零五", "0.05"},
      {"", "0"},
  };
  // In 一亿二亿三 the second 亿 weights all that precedes it: (100000000 + 2) x 100000000 + 3. That odd
  // result is above 2^53, so a double could not hold it.
  for (const Case& c : cases) EXPECT_EQ(ChineseNumber::Parse(U(c.text)).ToString(), c.value) << c.text;
  EXPECT_EQ(TextConvert::ParseChineseNumber(U("十")).ToString(), "10");
}

TEST(ChineseNumber, UnknownDigitsAreFormatErrors) {
  for (const char* text : {"三x", "十十", "a", "点x", "一二千"})
    EXPECT_THROW(ChineseNumber::Parse(U(text)), engine::FormatError) << text;
  EXPECT_THROW(ChineseNumber::ParseFraction(U("五x")), engine::FormatError);
}

}  // namespace
}  // namespace kestrel::testing
