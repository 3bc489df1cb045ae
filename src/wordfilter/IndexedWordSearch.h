#pragma once
// An exact search over the linked trie whose listed words carry an integer
// index, so that a match says which entry of a caller's table it found. No
// folding, no boundary test, no skipping.

#include <utility>

#include "wordfilter/LinkedTrie.h"
#include "wordfilter/WordMatch.h"

namespace kestrel::ui {

class IndexedWordSearch {
 public:
  /// Words with their indexes, in order; a word given twice keeps the later
  /// index at the place of the first.
  using WordIndexList = std::vector<std::pair<std::u16string, int32_t>>;

  IndexedWordSearch() = default;
  virtual ~IndexedWordSearch() = default;
  IndexedWordSearch(const IndexedWordSearch&) = delete;
  IndexedWordSearch& operator=(const IndexedWordSearch&) = delete;

  /// The word at position k gets index k.
  void Build(const std::vector<std::u16string>& words);
  /// Raises std::invalid_argument, keeping the previous trie, when the counts differ.
  void Build(const std::vector<std::u16string>& words, const std::vector<int32_t>& indexes);
  void Build(const WordIndexList& map);

  virtual bool ContainsAny(std::u16string_view text) const;
  virtual IndexedWordMatch FindFirst(std::u16string_view text) const;
  virtual std::vector<IndexedWordMatch> FindAll(std::u16string_view text) const;
  /// Masks the span of the first word at each end; the length stays.
  virtual std::u16string Replace(std::u16string_view text, char16_t mask) const;

 private:
  template <class OnEnd>
  void Walk(std::u16string_view text, OnEnd onEnd) const;

  LinkedTrie trie_;
  WordIndexList results_;
};

}  // namespace kestrel::ui
