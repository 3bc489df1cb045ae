#pragma once
// Base of the searches over the linked trie: the word store (LinkedTrie)
// and the number of skippable characters a subclass's search may pass over.

#include <cstdint>
#include <string>
#include <vector>

#include "wordfilter/LinkedTrie.h"
#include "wordfilter/WordMatch.h"

namespace kestrel::ui {

class TrieSearchBase {
 public:
  using Node = LinkedTrie::Node;

  virtual ~TrieSearchBase() = default;
  TrieSearchBase(const TrieSearchBase&) = delete;
  TrieSearchBase& operator=(const TrieSearchBase&) = delete;

  /// Replaces the trie with these words, stored as given; empty words are
  /// skipped and a word listed twice ends once.
  virtual void Build(const std::vector<std::u16string>& words);

  virtual bool ContainsAny(std::u16string_view text) const = 0;
  virtual WordMatch FindFirst(std::u16string_view text) const = 0;
  virtual std::vector<WordMatch> FindAll(std::u16string_view text) const = 0;

  int maxSkip() const { return maxSkip_; }
  const LinkedTrie& trie() const { return trie_; }
  /// The stored word of an item of a node.
  const std::u16string& Word(uint32_t item) const { return words_[item]; }

 protected:
  explicit TrieSearchBase(int maxSkip) : maxSkip_(maxSkip) {}

  LinkedTrie trie_;
  std::vector<std::u16string> words_;
  int maxSkip_;
};

}  // namespace kestrel::ui
