#pragma once
// A sibling of engine A over the same linked trie: instead of folding while
// it walks, it walks three versions of the text in turn (raw, folded, folded
// with skippable characters marked 0x01), passing over up to maxSkip markers
// without losing its place. Words are stored as listed (not folded), so a
// listed capital only matches the same capital in the raw text.

#include <functional>
#include <optional>

#include "wordfilter/TrieSearchBase.h"

namespace kestrel::ui {

class MultiPassWordSearch : public TrieSearchBase {
 public:
  /// (word, end character, end index) of a word end; true stops a walk.
  using Handler = std::function<bool(const std::u16string& word, char16_t c, int32_t i)>;

  explicit MultiPassWordSearch(int maxSkip) : TrieSearchBase(maxSkip) {}

  bool ContainsAny(std::u16string_view text) const override;
  WordMatch FindFirst(std::u16string_view text) const override;
  std::vector<WordMatch> FindAll(std::u16string_view text) const override;

  /// Walks `pass` (no folding); markers 0x01 are passed over up to maxSkip
  /// times in all before the walk drops its place. Stops when the handler says so.
  void Walk(std::u16string_view pass, const Handler& handler) const;
  /// As Walk, visiting every word end; 0x00 is a hard break and an ordinary
  /// character clears the marker count.
  void WalkAll(std::u16string_view pass, const Handler& handler) const;

  /// The match over start..end of `raw`, or nothing when an edge of `pass` runs on.
  static std::optional<WordMatch> AcceptMatch(const std::u16string& keyword, char16_t endChar, int32_t start,
                                              int32_t end, std::u16string_view raw, std::u16string_view pass);
  /// A copy with every character of every span set to 0x00.
  static std::u16string BlankSpans(std::u16string_view text, const std::vector<WordMatch>& matches);

 private:
  void WalkPass(std::u16string_view pass, const Handler& handler, bool all) const;
  /// Start of a word of `length` ending at `end` of a marked pass: that many
  /// ordinary characters back, over the markers between them.
  static int32_t StartOver(std::u16string_view pass, int32_t end, size_t length);
};

}  // namespace kestrel::ui
