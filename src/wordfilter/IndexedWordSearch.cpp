/*
 * Finds words exactly as spelled, without folding or skipping, and reports each with its
 * caller-given or list-position index. The list overloads of Build merge duplicates into a map and
 * pass it to the map overload, which builds the trie. Trie items are positions in results_, which
 * the searches use to get back the word and its index. Walk keeps its state in locals, so the
 * searches write nothing to the object.
 */
#include "wordfilter/IndexedWordSearch.h"

#include <stdexcept>
#include <unordered_map>

namespace kestrel::ui {

void IndexedWordSearch::Build(const std::vector<std::u16string>& words) {
  WordIndexList map;
  std::unordered_map<std::u16string, size_t> at;
  for (size_t k = 0; k < words.size(); ++k) {
    // The stored value is the slot the word is about to take in map. A repeated word keeps its
    // first slot but takes its last index: "a", "b", "a" gives ("a", 2), ("b", 1).
    auto [it, fresh] = at.emplace(words[k], map.size());
    if (fresh)
      map.emplace_back(words[k], static_cast<int32_t>(k));
    else
      map[it->second].second = static_cast<int32_t>(k);
  }
  Build(map);
}

void IndexedWordSearch::Build(const std::vector<std::u16string>& words, const std::vector<int32_t>& indexes) {
  // Thrown before anything is replaced, so the previous automaton stays usable.
  if (words.size() != indexes.size())
    throw std::invalid_argument("indexed word search: the word and index lists differ in length");
  WordIndexList map;
  std::unordered_map<std::u16string, size_t> at;
  for (size_t k = 0; k < words.size(); ++k) {
    auto [it, fresh] = at.emplace(words[k], map.size());
    if (fresh)
      map.emplace_back(words[k], indexes[k]);
    else
      map[it->second].second = indexes[k];
  }
  Build(map);
}

void IndexedWordSearch::Build(const WordIndexList& map) {
  WordIndexList results;
  for (const auto& entry : map)
    if (!entry.first.empty()) results.push_back(entry);
  std::vector<LinkedTrie::Entry> entries;
  entries.reserve(results.size());
  for (uint32_t i = 0; i < results.size(); ++i) entries.push_back({results[i].first, i});
  // No two entries are called equal, so words repeated in a map passed directly are not treated as
  // duplicates.
  trie_.Build(entries, [](uint32_t, uint32_t) { return false; });
  results_ = std::move(results);
}

template <class OnEnd>
void IndexedWordSearch::Walk(std::u16string_view text, OnEnd onEnd) const {
  const LinkedTrie::Node* n = nullptr;
  for (int32_t i = 0; i < static_cast<int32_t>(text.size()); ++i) {
    const LinkedTrie::Node* next = n ? trie_.Next(*n, text[i]) : nullptr;
    // When no transition fits, the same character is tried as the start of a word; otherwise a
    // word beginning right there would be missed.
    n = next ? next : trie_.First(text[i]);
    if (n && n->isEnd && onEnd(*n, i)) return;
  }
}

bool IndexedWordSearch::ContainsAny(std::u16string_view text) const {
  bool found = false;
  // The assignment is also the return value, so the walk stops at the first end node.
  Walk(text, [&](const LinkedTrie::Node&, int32_t) { return found = true; });
  return found;
}

IndexedWordMatch IndexedWordSearch::FindFirst(std::u16string_view text) const {
  IndexedWordMatch m;
  Walk(text, [&](const LinkedTrie::Node& n, int32_t i) {
    const auto& [w, k] = results_[n.items.front()];
    // Each character is one step, so the start follows from the length: "cat" in "a cat" ends at 4
    // and starts at 4 + 1 - 3 = 2.
    m = IndexedWordMatch(w, i + 1 - static_cast<int32_t>(w.size()), i, k);
    return true;
  });
  return m;
}

std::vector<IndexedWordMatch> IndexedWordSearch::FindAll(std::u16string_view text) const {
  std::vector<IndexedWordMatch> all;
  Walk(text, [&](const LinkedTrie::Node& n, int32_t i) {
    // Several words can end at the same character, and each gives its own match.
    for (uint32_t item : n.items) {
      const auto& [w, k] = results_[item];
      all.emplace_back(w, i - static_cast<int32_t>(w.size()) + 1, i, k);
    }
    return false;
  });
  return all;
}

std::u16string IndexedWordSearch::Replace(std::u16string_view text, char16_t mask) const {
  std::u16string out(text);
  // Masking goes to the copy, so the walk still sees the original characters and finds overlapping
  // words.
  Walk(text, [&](const LinkedTrie::Node& n, int32_t i) {
    const std::u16string& w = results_[n.items.front()].first;
    for (int32_t k = i - static_cast<int32_t>(w.size()) + 1; k <= i; ++k) out[static_cast<size_t>(k)] = mask;
    return false;
  });
  return out;
}

}  // namespace kestrel::ui
