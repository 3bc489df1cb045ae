/*
 * Finds listed words in text by walking a trie of folded words one character at a time. Build must
 * run first and fills the trie, the words as listed and the ring of step positions. Each search
 * passes Walk a callback for the end nodes, whose return value decides whether the walk stops.
 * Searches that need a span turn step counts back into text positions with StepPosition.
 */
#include "wordfilter/AutomatonWordSearch.h"

#include "wordfilter/FilterTexts.h"

namespace kestrel::ui {

// The ring starts with one slot, so a remainder by its size is never a division by zero, even
// before Build.
AutomatonWordSearch::AutomatonWordSearch(std::optional<std::u16string_view> skip)
    : skip_(std::make_unique<std::bitset<65536>>()), steps_(1, 0) {
  for (char16_t c : skip ? *skip : texts::kSkipCharacters) skip_->set(c);
}

void AutomatonWordSearch::Build(const std::vector<std::u16string>& words) {
  std::vector<std::u16string> listed, folded;
  for (const std::u16string& w : words) {
    // The searches subtract 1 from a word's length, which would wrap for an empty word.
    if (w.empty()) continue;
    listed.push_back(w);
    folded.push_back(std::u16string(w.size(), u'\0'));
    for (size_t i = 0; i < w.size(); ++i) folded.back()[i] = FoldChar(w[i]);
  }
  std::vector<LinkedTrie::Entry> entries;
  entries.reserve(listed.size());
  for (uint32_t i = 0; i < listed.size(); ++i) entries.push_back({folded[i], i});
  // Words folding alike share a node; equal listed words end there once.
  trie_.Build(entries, [&listed](uint32_t a, uint32_t b) { return listed[a] == listed[b]; });
  // Moved only after the trie is built, because the comparison above still reads listed.
  words_ = std::move(listed);
  steps_.assign(trie_.MaxDepth() + 1, 0);
  stepCount_ = 0;
}

// For "bad" found in "b-a.d" the steps are 0, 2 and 4, so 2 steps back gives 0 and the span is
// 0..4.
int32_t AutomatonWordSearch::StepPosition(size_t back) const {
  // Every node reached is at most as deep as the steps since the last
  // restart, so a word's start is always in the ring; clamp anyway.
  if (stepCount_ == 0) return 0;
  if (back >= stepCount_) back = stepCount_ - 1;
  return steps_[(stepCount_ - 1 - back) % steps_.size()];
}

template <class OnEnd>
void AutomatonWordSearch::Walk(std::u16string_view text, bool record, OnEnd onEnd) const {
  const LinkedTrie::Node* cur = nullptr;
  char16_t prev = 0;
  if (record) stepCount_ = 0;
  const int32_t n = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < n; ++i) {
    char16_t c = FoldChar(text[i]);
    // Skipping leaves prev and cur alone, so the second l of "l-l" still counts as a repeat.
    if (skip_->test(c)) continue;
    const LinkedTrie::Node* next = cur ? trie_.Next(*cur, c) : nullptr;
    bool absorbed = false;
    if (!next) {
      // A real transition was tried first, so a word with a double letter consumes both. With
      // "bad" as the only word, "badd" reaches the end node twice, and FindAll reports 0..2 and
      // 0..3.
      if (cur && c == prev) {
        next = cur;  // a repeated character is absorbed
        absorbed = true;
      } else {
        next = trie_.First(c);
      }
    }
    if (record) {
      // An absorbed character records no step, as it would shift the count back to the word's
      // start.
      if (!next) {
        stepCount_ = 0;
      } else if (!absorbed) {
        steps_[stepCount_ % steps_.size()] = i;
        ++stepCount_;
      }
    }
    if (next && next->isEnd && onEnd(*next, i)) return;
    prev = c;
    cur = next;
  }
}

bool AutomatonWordSearch::Contains(std::u16string_view text) const {
  bool found = false;
  Walk(text, false, [&found](const LinkedTrie::Node&, int32_t) {
    found = true;
    return true;
  });
  return found;
}

WordMatch AutomatonWordSearch::FindFirst(std::u16string_view text) {
  WordMatch m;
  Walk(text, true, [&](const LinkedTrie::Node& node, int32_t i) {
    // Folding keeps the length, so the listed word's length equals its number of steps.
    const std::u16string& w = words_[node.items.front()];
    m = WordMatch(w, StepPosition(w.size() - 1), i, text);
    return true;
  });
  return m;
}

std::vector<WordMatch> AutomatonWordSearch::FindAll(std::u16string_view text) {
  std::vector<WordMatch> all;
  Walk(text, true, [&](const LinkedTrie::Node& node, int32_t i) {
    for (uint32_t item : node.items) {
      const std::u16string& w = words_[item];
      all.emplace_back(w, StepPosition(w.size() - 1), i, text);
    }
    return false;
  });
  return all;
}

std::u16string AutomatonWordSearch::Replace(std::u16string_view text, char16_t mask) {
  std::u16string out(text);
  // The walk reads text while the mask goes to out, so masking cannot disturb later matches.
  // Skipped characters inside a span are masked too.
  Walk(text, true, [&](const LinkedTrie::Node& node, int32_t i) {
    for (uint32_t item : node.items)
      for (int32_t k = StepPosition(words_[item].size() - 1); k <= i; ++k) out[static_cast<size_t>(k)] = mask;
    return false;
  });
  return out;
}

}  // namespace kestrel::ui
