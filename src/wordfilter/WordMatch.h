#pragma once
// Result records of the word searches.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::ui {

/// A found word: the inclusive span in the searched text, the raw characters
/// of that span and the word as the search stores it.
struct WordMatch {
  bool Success = false;
  int32_t Start = 0;
  int32_t End = 0;
  std::u16string MatchedText;
  std::u16string Keyword;

  WordMatch() = default;
  /// A successful match; a span outside `raw` raises std::out_of_range.
  WordMatch(std::u16string keyword, int32_t start, int32_t end, std::u16string_view raw);
  static WordMatch Empty() { return WordMatch(); }

  /// Start, the separator, then the matched text.
  std::u16string ToString() const;
};

/// A found word of the indexed search, with the index its list gave it.
struct IndexedWordMatch {
  bool Success = false;
  int32_t Start = 0;
  int32_t End = 0;
  std::u16string Keyword;
  int32_t Index = -1;

  IndexedWordMatch() = default;
  IndexedWordMatch(std::u16string keyword, int32_t start, int32_t end, int32_t index)
      : Success(true), Start(start), End(end), Keyword(std::move(keyword)), Index(index) {}
  static IndexedWordMatch Empty() { return IndexedWordMatch(); }

  /// (End + 31 * Start) shifted left by 2 for a success, by 1 otherwise;
  /// computed once.
  int32_t Hash() const;
  /// Start, the separator, then the keyword.
  std::u16string ToString() const;

 private:
  mutable int32_t hash_ = -1;
};

}  // namespace kestrel::ui
