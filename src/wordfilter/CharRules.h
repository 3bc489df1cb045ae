#pragma once
// The folding and class rules every word search shares. Texts are 16-bit code
// units (surrogates are not combined); folding is one unit to one unit, so a
// position in a folded text is the same position in the raw text.

#include <string>
#include <string_view>

#include "wordfilter/CharTables.h"

namespace kestrel::ui {

namespace detail {
char16_t FoldEnclosed(char16_t c);
}

/// Folds one code unit; true when the result differs from c.
inline bool FoldUnit(char16_t c, char16_t& out) {
  if (c < 0x41 || (c > 0x5A && c < 0x24EA)) {
    out = c;
    return false;
  }
  if (c <= 0x5A) {
    out = static_cast<char16_t>(c | 0x20);
    return true;
  }
  if (c <= 0x3228) {
    out = detail::FoldEnclosed(c);
    return out != c;
  }
  if (c >= tables::kIdeographFirst && c <= tables::kIdeographLast) {
    out = tables::kIdeographFold[c - tables::kIdeographFirst];
    return out != c;
  }
  if (c >= 0xFF00 && c <= 0xFF5E) {
    char16_t r = static_cast<char16_t>(c - 0xFEE0);
    if (c >= 0xFF21 && c <= 0xFF3A) r = static_cast<char16_t>(r | 0x20);
    out = r;
    return true;
  }
  out = c;
  return false;
}

inline char16_t FoldUnit(char16_t c) {
  char16_t out;
  FoldUnit(c, out);
  return out;
}

inline bool IsIdeograph(char16_t c) { return c >= tables::kIdeographFirst && c <= tables::kIdeographLast; }

/// The class code of a unit: the ASCII table up to 126, 122 for ideographs, 48 otherwise.
inline char16_t ClassCode(char16_t c) {
  if (c <= 126) return tables::kAsciiClass[c];
  return IsIdeograph(c) ? 122 : 48;
}

/// Two units whose class codes sum to this are one word running on.
inline bool JoinedSum(int sum) { return sum == 98 || sum == 194; }

/// The two edge tests: true when a match of a word starting with `first`,
/// spanning start..end of `text` and ending on `endChar`, runs into an ASCII
/// letter or digit of the same kind on either side. With `fold` the
/// neighbours are folded before the test.
inline bool EdgeJoined(char16_t first, char16_t endChar, int start, int end, std::u16string_view text, bool fold) {
  const int n = static_cast<int>(text.size());
  if (end < n - 1 && endChar <= 126) {
    char16_t next = text[end + 1];
    if (fold) next = FoldUnit(next);
    if (next <= 126 && JoinedSum(ClassCode(next) + ClassCode(endChar))) return true;
  }
  if (start > 0 && start <= n) {
    char16_t prev = text[start - 1];
    if (fold) prev = FoldUnit(prev);
    if (prev <= 126 && first <= 126 && JoinedSum(ClassCode(prev) + ClassCode(first))) return true;
  }
  return false;
}

}  // namespace kestrel::ui
