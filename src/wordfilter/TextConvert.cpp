/*
 * Converts text unit by unit, tests it against patterns, and translates between numbers and
 * Chinese numerals. The unit conversions go through Map and keep the length, which lets the
 * multi-pass search use one index for all its versions of a text. The pattern tests and
 * NumberToText widen the text for the regex library and share expressions compiled once. Numerals
 * are parsed from the outside in: Parse takes off the sign and the fraction and splits at 亿,
 * ParseGroups splits at 万, and ParseThousands reads what remains.
 */
#include "wordfilter/TextConvert.h"

#include <regex>

#include "engine/Text.h"
#include "wordfilter/CharRules.h"
#include "wordfilter/FilterTexts.h"
#include "wordfilter/TextUnits.h"

namespace kestrel::ui {

namespace {

std::wstring Wide(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    // The bounds check comes before the look ahead, and an unpaired surrogate passes through
    // unchanged.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(static_cast<wchar_t>(c));
  }
  return out;
}

std::u16string Narrow(const std::wstring& text) {
  std::u16string out;
  for (wchar_t w : text) AppendCodePoint(static_cast<char32_t>(w), out);
  return out;
}

// The source is compared by content, and one that equals none of the first five gets the amount
// pattern. A new pattern therefore needs both its own static and its own test here.
const std::wregex& Pattern(std::wstring_view source) {
  // One compiled pattern per text constant; the set is fixed.
  static std::wregex ideographs{std::wstring(texts::kIdeographPattern)};
  static std::wregex digits{std::wstring(texts::kDigitPattern)};
  static std::wregex letters{std::wstring(texts::kLetterPattern)};
  static std::wregex number{std::wstring(texts::kNumberPattern)};
  static std::wregex clean{std::wstring(texts::kAmountCleanPattern)};
  static std::wregex amount{std::wstring(texts::kAmountCharPattern)};
  if (source == texts::kIdeographPattern) return ideographs;
  if (source == texts::kDigitPattern) return digits;
  if (source == texts::kLetterPattern) return letters;
  if (source == texts::kNumberPattern) return number;
  if (source == texts::kAmountCleanPattern) return clean;
  return amount;
}

// A search, not a full match: unless the pattern itself is anchored, one fitting piece anywhere in
// the text is enough.
bool Matches(std::u16string_view text, std::wstring_view pattern) {
  return std::regex_search(Wide(text), Pattern(pattern));
}

template <class F>
std::u16string Map(std::u16string_view text, F f) {
  std::u16string out(text);
  for (char16_t& c : out) c = f(c);
  return out;
}

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  if (from.empty()) return;
  // The search resumes behind the inserted text, so a replacement that contains the sought text is
  // not replaced again and the loop ends.
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The pieces are views into the text, which must outlive them unchanged. The separator must not be
// empty, or begin would never advance. With dropEmpty false there is at least one piece, even for
// an empty text.
std::vector<std::u16string_view> Split(std::u16string_view text, std::u16string_view sep, bool dropEmpty) {
  std::vector<std::u16string_view> out;
  size_t begin = 0;
  while (true) {
    size_t at = text.find(sep, begin);
    std::u16string_view piece = text.substr(begin, at == std::u16string_view::npos ? std::u16string_view::npos : at - begin);
    if (!dropEmpty || !piece.empty()) out.push_back(piece);
    if (at == std::u16string_view::npos) break;
    begin = at + sep.size();
  }
  return out;
}

bool EndsWith(std::u16string_view text, std::u16string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

engine::Decimal Power(int64_t base, size_t exponent) {
  engine::Decimal r(1);
  for (size_t i = 0; i < exponent; ++i) r = r * engine::Decimal(base);
  return r;
}

constexpr std::u16string_view kZero = u"零";
constexpr std::u16string_view kTenThousand = u"万";
constexpr std::u16string_view kHundredMillion = u"亿";

}  // namespace

std::u16string TextConvert::Fold(std::u16string_view text) {
  return Map(text, [](char16_t c) { return FoldUnit(c); });
}

std::u16string TextConvert::MarkSkippable(std::u16string_view text) {
  return Map(text, [](char16_t c) -> char16_t {
    // Expects folded text, since capitals are not kept. 0x00 has to survive because WalkAll treats
    // it as a hard break, and 0x01 already is the marker.
    bool keep = c <= 0x01 || c == 0x20 || (c >= 0x30 && c <= 0x39) || (c >= 0x61 && c <= 0x7A) || IsIdeograph(c);
    return keep ? c : 0x01;
  });
}

std::u16string TextConvert::ToFullWidth(std::u16string_view text) {
  return Map(text, [](char16_t c) -> char16_t {
    if (c == 0x20) return 0x3000;
    return c <= 126 ? static_cast<char16_t>(c + 0xFEE0) : c;
  });
}

std::u16string TextConvert::ToHalfWidth(std::u16string_view text) {
  return Map(text, [](char16_t c) -> char16_t {
    if (c == 0x3000) return 0x20;
    return c >= 0xFF01 && c <= 0xFF5E ? static_cast<char16_t>(c - 0xFEE0) : c;
  });
}

std::u16string TextConvert::FoldIdeographs(std::u16string_view text) {
  // The test guards the table index, so the table must cover every unit that IsIdeograph accepts.
  return Map(text, [](char16_t c) { return IsIdeograph(c) ? tables::kIdeographFold[c - tables::kIdeographFirst] : c; });
}

std::u16string TextConvert::MapIdeographs(std::u16string_view text) {
  return Map(text, [](char16_t c) { return IsIdeograph(c) ? tables::kIdeographMap[c - tables::kIdeographFirst] : c; });
}

bool TextConvert::IsIdeographText(std::u16string_view text) { return Matches(text, texts::kIdeographPattern); }
bool TextConvert::IsDigitText(std::u16string_view text) { return Matches(text, texts::kDigitPattern); }
bool TextConvert::IsLetterText(std::u16string_view text) { return Matches(text, texts::kLetterPattern); }
bool TextConvert::IsNumberText(std::u16string_view text) { return Matches(text, texts::kNumberPattern); }

std::u16string TextConvert::NumberToText(double value) {
  std::wstring s = Wide(Utf16(engine::FormatText(std::string("{0:") + std::string(texts::kAmountFormat) + "}", value)));
  s = std::regex_replace(s, Pattern(texts::kAmountCleanPattern), std::wstring(texts::kAmountCleanReplacement));
  // The evaluator: each matched character k becomes the amount character at k - 45.
  std::wstring out;
  const std::wregex& amount = Pattern(texts::kAmountCharPattern);
  auto tail = s.cbegin();
  for (std::wsregex_iterator it(s.begin(), s.end(), amount), end; it != end; ++it) {
    out.append(tail, (*it)[0].first);
    // The offset 45 is the code of '-', so '-' picks entry 0, '.' entry 1 and '0' (48) entry 3.
    // The pattern may only match characters whose offset lies inside the table.
    wchar_t k = (*it)[0].first[0];
    out.push_back(static_cast<wchar_t>(texts::kAmountCharacters[static_cast<size_t>(k - 45)]));
    tail = (*it)[0].second;
  }
  // The text after the last match, or the whole text when nothing matched.
  out.append(tail, s.cend());
  return Narrow(out);
}

engine::Decimal TextConvert::ParseChineseNumber(std::u16string_view text) { return ChineseNumber::Parse(text); }

int32_t ChineseNumber::DigitValue(std::u16string_view text) {
  if (text.size() != 1) return -1;
  switch (text[0]) {
    case u'零': return 0;
    case u'一': case u'壹': return 1;
    case u'二': case u'贰': case u'两': return 2;
    case u'三': case u'叁': return 3;
    case u'四': case u'肆': return 4;
    case u'五': case u'伍': return 5;
    case u'六': case u'陆': return 6;
    case u'七': case u'柒': return 7;
    case u'八': case u'捌': return 8;
    case u'九': case u'玖': return 9;
    default: return -1;
  }
}

int32_t ChineseNumber::ParseThousands(std::u16string_view text) {
  if (text == kZero) return 0;
  std::u16string t(text);
  // A leading ten unit has no digit before it, and the empty text there would raise the format
  // error. With 一 put in front, the ten unit followed by 五 reads as 1 * 10 + 5 = 15.
  if (std::u16string_view(t).substr(0, texts::kTenUnit.size()) == texts::kTenUnit) t.insert(0, u"一");
  // 零 only holds a place here. Left in, it would make 零五 a two-character digit text, which
  // DigitValue refuses.
  ReplaceAll(t, kZero, u"");
  // An unknown digit is a format error, as it is in a fraction.
  auto digit = [&text](std::u16string_view d) {
    int32_t v = DigitValue(d);
    if (v < 0) throw engine::FormatError("not a Chinese numeral: '" + Utf8(text) + "'");
    return v;
  };
  int32_t v = 0;
  const std::pair<std::u16string_view, int32_t> units[] = {
      {texts::kThousandUnit, 1000}, {texts::kHundredUnit, 100}, {texts::kTenUnit, 10}};
  // The units must run from large to small, because each one found consumes the text up to and
  // including itself. For 三千零五, reduced to 三千五, the thousand unit takes 三 for 3000 and the 五 left
  // over adds 5, giving 3005.
  for (const auto& [unit, weight] : units) {
    size_t a = t.find(unit);
    if (a == std::u16string::npos) continue;
    v += digit(std::u16string_view(t).substr(0, a)) * weight;
    t.erase(0, a + unit.size());
  }
  if (!t.empty()) v += digit(t);
  return v;
}

engine::Decimal ChineseNumber::ParseGroups(std::u16string_view text) {
  std::vector<std::u16string_view> pieces = Split(text, kTenThousand, true);
  // A trailing 万 weights the last group by ten thousand.
  size_t shift = EndsWith(text, kTenThousand) ? 1 : 0;
  engine::Decimal sum;
  // Dropping the empty piece after a trailing 万 loses one power, which shift restores: 五万 has one
  // piece and gives 5 * 10000, while 五万二 has two and gives 5 * 10000 + 2 = 50002.
  for (size_t i = 0; i < pieces.size(); ++i)
    sum = sum + engine::Decimal(ParseThousands(pieces[i])) * Power(10000, pieces.size() - 1 - i + shift);
  return sum;
}

engine::Decimal ChineseNumber::ParseFraction(std::u16string_view text) {
  std::string digits = Utf8(texts::kFractionPrefix);
  // Digits are read one by one without units, so 二五 appends 25. An unknown character appends -1,
  // and refusing that is left to Decimal::Parse.
  for (char16_t c : text) digits += std::to_string(DigitValue(std::u16string_view(&c, 1)));
  return engine::Decimal::Parse(digits);
}

engine::Decimal ChineseNumber::Parse(std::u16string_view text) {
  std::u16string t(text);
  bool negative = t.find(texts::kNegativeSign) != std::u16string::npos;
  ReplaceAll(t, texts::kNegativeSign, u"");
  // The pairs are applied in table order, each to the result of the one before, so their order
  // matters. This must precede the split, which knows only the plain point.
  for (const auto& pair : texts::kNumeralReplacements) ReplaceAll(t, pair[0], pair[1]);
  // Empty parts are kept so that the integer part is present even when the text starts with the
  // point. The parts and groups are views into t, which must not change from here on.
  std::vector<std::u16string_view> parts = Split(t, u".", false);
  engine::Decimal fraction = parts.size() >= 2 ? ParseFraction(parts[1]) : engine::Decimal();
  std::vector<std::u16string_view> groups = Split(parts[0], kHundredMillion, true);
  // A trailing 亿 weights the last group by a hundred million.
  size_t shift = EndsWith(parts[0], kHundredMillion) ? 1 : 0;
  engine::Decimal integer;
  if (!groups.empty() && groups.size() <= 3) {
    // 二亿三万 makes the groups 二 and 三万 with shift 0, so 2 * 100000000 + 30000 = 200030000. 五亿 makes
    // one group with shift 1, so 500000000.
    for (size_t i = 0; i < groups.size(); ++i)
      integer = integer + ParseGroups(groups[i]) * Power(100000000, groups.size() - 1 - i + shift);
  }
  engine::Decimal r = fraction + integer;
  // The sign is applied last, so it covers the integer and the fraction together.
  return negative ? -r : r;
}

}  // namespace kestrel::ui
