#pragma once
// The fixed texts of the word filter library, kept in one place: the word
// list's asset path, the built-in skip characters of the automaton search,
// the separator of the match texts, and the pattern, format and numeral texts
// of the text conversions.

#include <string_view>

namespace kestrel::ui::texts {

/// Resource path of the word list (data/Resources/wordfilter/words.txt).
inline constexpr std::string_view kWordListPath = "wordfilter/words";
inline constexpr std::string_view kWordListMissing = "word filter: the word list asset is missing; nothing will be filtered";

/// Characters the automaton search ignores when none are given: blanks, ASCII
/// and common CJK punctuation. Searches test folded characters, so full-width
/// forms are covered by their ASCII ones (U+3000 folds to the space).
inline constexpr std::u16string_view kSkipCharacters =
    u" \t!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"
    u"\u00A0\u00B7\u2014\u2018\u2019\u201C\u201D\u2026\u3001\u3002\u3008\u3009\u300A\u300B"
    u"\u300C\u300D\u300E\u300F\u3010\u3011\u30FB";

/// Between the start index and the text in the matches' to-text forms.
inline constexpr std::u16string_view kMatchSeparator = u": ";

// Pattern tests (ECMAScript grammar, whole text).
inline constexpr std::wstring_view kIdeographPattern = L"^[\\u4e00-\\u9fa5]+$";
inline constexpr std::wstring_view kDigitPattern = L"^[0-9]+$";
inline constexpr std::wstring_view kLetterPattern = L"^[A-Za-z]+$";
inline constexpr std::wstring_view kNumberPattern = L"^-?[0-9]+(\\.[0-9]+)?$";

// Number to text: format, remove blanks and group marks, then each of '-',
// '.' and the digits becomes the amount character at (code - 45).
inline constexpr std::string_view kAmountFormat = "0.##";
inline constexpr std::wstring_view kAmountCleanPattern = L"[,\\s]";
inline constexpr std::wstring_view kAmountCleanReplacement = L"";
inline constexpr std::wstring_view kAmountCharPattern = L"[-.0-9]";
/// Indexed by code - 45: '-', '.', '/', '0'..'9'.
inline constexpr std::u16string_view kAmountCharacters = u"负点/零壹贰叁肆伍陆柒捌玖";

// Chinese numerals.
inline constexpr std::u16string_view kNegativeSign = u"负";
inline constexpr std::u16string_view kTenUnit = u"十";
inline constexpr std::u16string_view kHundredUnit = u"百";
inline constexpr std::u16string_view kThousandUnit = u"千";
inline constexpr std::u16string_view kFractionPrefix = u"0.";
/// Applied in order; the fifth to seventh give the three units.
inline constexpr std::u16string_view kNumeralReplacements[9][2] = {
    {u"萬", u"万"}, {u"億", u"亿"}, {u"點", u"."}, {u"点", u"."}, {u"拾", u"十"},
    {u"佰", u"百"}, {u"仟", u"千"}, {u"〇", u"零"}, {u"兩", u"两"},
};

}  // namespace kestrel::ui::texts
