#pragma once
// Text conversions beside the word searches: the shared folding rules, width
// conversions, the two per-ideograph conversions, four pattern tests, a
// number-to-text conversion and the parsing of Chinese numerals.

#include <string>
#include <string_view>

#include "engine/Decimal.h"

namespace kestrel::ui {

class TextConvert {
 public:
  /// Every unit folded (CharRules.h).
  static std::u16string Fold(std::u16string_view text);
  /// Every unit but 0x00, 0x01, the space, digits, small letters and
  /// ideographs becomes the marker 0x01.
  static std::u16string MarkSkippable(std::u16string_view text);

  /// The space becomes U+3000, any other unit up to 126 moves by 0xFEE0.
  static std::u16string ToFullWidth(std::u16string_view text);
  /// U+3000 becomes the space, U+FF01..U+FF5E move back by 0xFEE0.
  static std::u16string ToHalfWidth(std::u16string_view text);
  /// Ideographs through the fold table (simplified forms).
  static std::u16string FoldIdeographs(std::u16string_view text);
  /// Ideographs through the second table (traditional forms).
  static std::u16string MapIdeographs(std::u16string_view text);

  static bool IsIdeographText(std::u16string_view text);
  static bool IsDigitText(std::u16string_view text);
  static bool IsLetterText(std::u16string_view text);
  static bool IsNumberText(std::u16string_view text);

  /// The number in amount characters ("负壹贰点伍" for -12.5).
  static std::u16string NumberToText(double value);
  static engine::Decimal ParseChineseNumber(std::u16string_view text);
};

/// Chinese numerals to decimals ("三千零五万二百点五" and the like).
/// Unknown digits raise FormatError; values past the decimal's range raise
/// DecimalOverflowError.
class ChineseNumber {
 public:
  static engine::Decimal Parse(std::u16string_view text);
  /// The digits after the point.
  static engine::Decimal ParseFraction(std::u16string_view text);
  /// Groups split by 万, the last weighted 1 (10,000 when the text ends in 万).
  static engine::Decimal ParseGroups(std::u16string_view text);
  /// One group below ten thousand.
  static int32_t ParseThousands(std::u16string_view text);
  /// 0..9 for a one-character digit text, else -1.
  static int32_t DigitValue(std::u16string_view text);
};

}  // namespace kestrel::ui
