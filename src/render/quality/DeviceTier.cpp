/*
 * Turns a reported graphics name into a tier by text rules alone. Detect lower-cases and splits
 * the name, compares the leading words with the family words and hands the word list to one family
 * rule, most of which read a model number through TryParseInt. A name no rule recognises ends at
 * tier 0. The family-A rule also writes a preference, so detection has an effect beyond its
 * result.
 */
#include "render/quality/DeviceTier.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "engine/PlayerPrefs.h"
#include "engine/SystemInfo.h"

namespace kestrel::render {

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The tier does not rise steadily with the number: 450 gives 1, 505 gives 0, 530 gives 1 and 540
// gives 2. Each test relies on those above it having failed, so their order matters. For 600 to
// 609 the answer is false with tier untouched, and the caller tries the next word.
bool TierFromFamilyANumber(int n, int& tier) {
  if (n < 420) tier = 0;
  else if (n <= 499) tier = 1;
  else if (n <= 505) tier = 0;
  else if (n <= 530) tier = 1;
  else if (n <= 599) tier = 2;
  else if (n <= 609) return false;
  else if (n <= 615) {
    engine::PlayerPrefs::SetInt(DeviceTier::kFamilyAFlagKey, 1);
    tier = 1;
  } else if (n <= 659) tier = 2;
  else tier = 3;
  return true;
}

// The alternative flag moves only the limits of the 7000 range: 7600 gives tier 2 without it and 3
// with it. In the 6000 range, tier 1 starts at 6450 either way.
bool TierFromFamilyBNumber(int n, bool alternative, int& tier) {
  if (n >= 7000 && n <= 7999) {
    const int two = alternative ? 7400 : 7600;
    const int three = alternative ? 7600 : 7900;
    tier = n < two ? 1 : (n < three ? 2 : 3);
    return true;
  }
  if (n >= 6000 && n <= 6999) {
    tier = n > 6449 ? 1 : 0;
    return true;
  }
  return false;
}

int ReadOrZero(std::string_view text) {
  int v = 0;
  // The result can be ignored because a failed parse leaves 0 in v.
  DeviceTier::TryParseInt(text, v);
  return v;
}

}  // namespace

std::vector<std::string> DeviceTier::SplitWords(std::string_view name) {
  // Starting with one empty word means even an empty name yields a word. Neighbouring separators
  // leave empty words: "a (b" becomes "a", "" and "b".
  std::vector<std::string> words(1);
  for (char c : name) {
    if (kSeparators.find(c) != std::string_view::npos) {
      words.emplace_back();
    } else {
      // tolower is undefined for negative values other than EOF, so a char that may be signed goes
      // through unsigned char first.
      words.back().push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  return words;
}

bool DeviceTier::TryParseInt(std::string_view text, int& value) {
  value = 0;
  size_t i = 0, end = text.size();
  while (i < end && IsSpace(text[i])) ++i;
  while (end > i && IsSpace(text[end - 1])) --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == end) return false;
  int64_t v = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // One past the int maximum is let through so that -2147483648 can still be read; the range
    // test after the sign rejects the positive form. Stopping here also keeps a long run of digits
    // from overflowing the 64-bit value.
    if (v > static_cast<int64_t>(std::numeric_limits<int>::max()) + 1) return false;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return false;
  value = static_cast<int>(v);
  return true;
}

int DeviceTier::Detect(std::string_view name) {
  const std::vector<std::string> words = SplitWords(name);
  // Splitting always yields a word; the test stays for the rule's sake.
  if (words.empty()) return 0;
  const std::string& first = words[0];
  if (first.find(kExclusionWord) != std::string::npos) return 0;
  if (first == kFamilyA) return DetectFamilyA(words);
  if (first == kFamilyB1 || first == kFamilyB2 || first == kFamilyB3) return DetectFamilyB(words);
  if (first == kFamilyC1 || first == kFamilyC2 || (words.size() >= 2 && words[1] == kFamilyC2))
    return DetectFamilyC(words);
  if (first == kFamilyD1 || first == kFamilyD2) return DetectFamilyD(words);
  if (first == kFamilyE) return DetectFamilyE(words);
  return 0;
}

int DeviceTier::DetectFamilyA(const std::vector<std::string>& words) {
  // Cleared before the scan, so a 1 stored by an earlier run does not survive; the number rule
  // sets it again where it applies.
  engine::PlayerPrefs::SetInt(kFamilyAFlagKey, 0);
  for (size_t i = 1; i < words.size(); ++i) {
    int n = 0;
    if (!TryParseInt(words[i], n)) continue;
    int tier = 0;
    if (TierFromFamilyANumber(n, tier)) return tier;
  }
  return 0;
}

int DeviceTier::DetectFamilyB(const std::vector<std::string>& words) {
  bool alternative = false;
  // The whole name is searched first, since the marker may stand after the model number it
  // affects.
  for (const std::string& w : words) alternative = alternative || w == kFamilyBMarker;
  if (words.size() < 2) return 0;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == kFamilyBExclusion || w == kFamilyB3) return 0;
    if (w.size() < 2 || w[0] != 'g') continue;
    // Skips the g and, unless a digit from 1 to 8 follows it, one more character: "g6430" reads
    // 6430 and "gt7600" reads 7600.
    const size_t start = (w[1] >= '1' && w[1] <= '8') ? 1 : 2;
    const int n = ReadOrZero(std::string_view(w).substr(std::min(start, w.size())));
    int tier = 0;
    if (n >= 1 && TierFromFamilyBNumber(n, alternative, tier)) return tier;
  }
  return 0;
}

int DeviceTier::DetectFamilyC(const std::vector<std::string>& words) {
  if (words.size() < 2 || words[1].empty()) return 0;
  const std::string& w = words[1];
  int n = 0;
  // The t and g series number their models differently, so each has its own limits: "t760" and
  // "g51" both give tier 1.
  if (w[0] == 't') {
    if (!TryParseInt(std::string_view(w).substr(1), n)) return 0;
    return n >= 880 ? 2 : (n >= 760 ? 1 : 0);
  }
  if (w[0] == 'g') {
    if (!TryParseInt(std::string_view(w).substr(1), n)) return 0;
    return n >= 72 ? 2 : (n >= 51 ? 1 : 0);
  }
  return 0;
}

int DeviceTier::DetectFamilyD(const std::vector<std::string>&) { return 1; }

int DeviceTier::DetectFamilyE(const std::vector<std::string>& words) {
  if (words.size() < 2 || words[1].empty()) return 0;
  // The first character is dropped without a check: "a9" reads 9 and gives tier 1, "a12" gives
  // tier 3.
  std::string rest = words[1].substr(1);
  // An empty search text would match at every position and the loop would never end.
  if (!kFamilyEFind.empty()) {
    for (size_t at = rest.find(kFamilyEFind); at != std::string::npos;
         at = rest.find(kFamilyEFind, at + kFamilyEReplace.size())) {
      rest.replace(at, kFamilyEFind.size(), kFamilyEReplace);
    }
  }
  const int n = ReadOrZero(rest);
  if (n > 10) return 3;
  if (n == 10) return 2;
  if (n == 8 || n == 9) return 1;
  return 0;
}

bool DeviceTier::IsListedModel() {
  const std::string& model = engine::SystemInfo::deviceModel();
  return model.find(kListedModelA) != std::string::npos || model.find(kListedModelB) != std::string::npos;
}

}  // namespace kestrel::render
