/*
 * Copies the non-empty words and builds the trie with each word's index in that copy as its item,
 * so an item found in a node selects its word.
 */
#include "wordfilter/TrieSearchBase.h"

namespace kestrel::ui {

void TrieSearchBase::Build(const std::vector<std::u16string>& words) {
  std::vector<std::u16string> stored;
  std::vector<LinkedTrie::Entry> entries;
  stored.reserve(words.size());
  for (const std::u16string& w : words)
    if (!w.empty()) stored.push_back(w);
  entries.reserve(stored.size());
  for (uint32_t i = 0; i < stored.size(); ++i) entries.push_back({stored[i], i});
  trie_.Build(entries, [&stored](uint32_t a, uint32_t b) { return stored[a] == stored[b]; });
  // Moved last, since the comparison above reads stored.
  words_ = std::move(stored);
}

}  // namespace kestrel::ui
