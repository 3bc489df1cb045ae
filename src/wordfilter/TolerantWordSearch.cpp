/*
 * Searches a text for stored words, first as contiguous runs and then with a few foreign
 * characters allowed in between. Each text character is folded and drives a walk through the trie;
 * a node at a word end yields candidate items, and AcceptMatch drops those whose edges join a
 * neighbour. The tolerant pass keeps its partial matches in a SkipPathTracker that lives for one
 * Search call, as states linked to their parents by index. The public searches differ only in the
 * mode they hand to Search and in how they use its results.
 */
#include "wordfilter/TolerantWordSearch.h"

#include <optional>
#include <unordered_set>

#include "wordfilter/TextConvert.h"

namespace kestrel::ui {

// Decides whether a state may wait past character c. With maxSkip 1, a state that consumed index 4
// survives step 5 and is refused at step 6; Step still tries to extend it at 6, so exactly one
// character can lie between. The sum of the two class codes stands for the pair of kinds, and the
// listed sums refuse the skip.
bool SkipPathState::CanSkip(char16_t c, int32_t position, int32_t maxSkip) const {
  if (Position < position - maxSkip) return false;
  int k;
  if (c < 127) {
    k = ui::ClassCode(c) + ClassCode;
    return !(k == 98 || k == 194 || k == 244);
  }
  if (!IsIdeograph(c)) return true;
  k = ClassCode + 122;
  return !(k == 194 || k == 244);
}

// States refer to each other by index, because the vector may move its elements when it grows.
int32_t SkipPathTracker::NewState(int32_t p, char16_t c, const LinkedTrie::Node* node, int32_t parent) {
  states_.push_back(SkipPathState{p, node->isEnd, parent, node, ui::ClassCode(c)});
  return static_cast<int32_t>(states_.size() - 1);
}

// Advances the direct walk in current_ and the branches in pending_ by one character. A state that
// may skip c is carried over and also tried for a child on c, so one state can both wait and
// advance. The survivors are gathered in next_ and swapped in at the end, which keeps the loop
// over pending_ undisturbed.
bool SkipPathTracker::Step(char16_t c, int32_t p) {
  next_.clear();
  bool result = false;
  const LinkedTrie::Node* first = trie_.First(c);
  if (current_ >= 0) {
    const int32_t old = current_;
    if (states_[old].CanSkip(c, p, maxSkip_)) next_.push_back(old);
    if (const LinkedTrie::Node* child = trie_.Next(*states_[old].Node, c))
      current_ = NewState(p, c, child, old);
    else
      current_ = first ? NewState(p, c, first, -1) : -1;
  } else if (first) {
    current_ = NewState(p, c, first, -1);
  }
  if (current_ >= 0 && states_[current_].Position == p) result = states_[current_].IsEnd;
  for (int32_t d : pending_) {
    if (states_[d].CanSkip(c, p, maxSkip_)) next_.push_back(d);
    if (const LinkedTrie::Node* child = trie_.Next(*states_[d].Node, c)) {
      int32_t id = NewState(p, c, child, d);
      next_.push_back(id);
      if (child->isEnd) result = true;
    }
  }
  pending_.swap(next_);
  return result;
}

// Follows at most length - 1 parent links back from the end. A three-character word whose states
// consumed 3, 5 and 7 starts at 3.
int32_t SkipPathTracker::StartOf(int32_t state, size_t length) const {
  for (size_t k = 1; k < length && states_[state].Parent >= 0; ++k) state = states_[state].Parent;
  return states_[state].Position;
}

// Carried-over states count too, so a word that ended in an earlier step can be reported again.
// The returned vector is reused and holds only until the next call.
const std::vector<SkipPathTracker::Found>& SkipPathTracker::GetMatches() {
  found_.clear();
  auto collect = [this](int32_t s) {
    const SkipPathState& st = states_[s];
    if (!st.Node->isEnd) return;
    for (uint32_t item : st.Node->items) found_.push_back({StartOf(s, words_[item].size()), st.Position, item});
  };
  if (current_ >= 0) collect(current_);
  for (int32_t d : pending_) collect(d);
  return found_;
}

void SkipPathTracker::Reset() {
  current_ = -1;
  pending_.clear();
  states_.clear();
}

void TolerantWordSearch::Build(const std::vector<std::u16string>& words) {
  std::vector<std::u16string> folded;
  folded.reserve(words.size());
  // The searches look up folded characters, so an unfolded stored word could be missed.
  for (const std::u16string& w : words) folded.push_back(TextConvert::Fold(w));
  TrieSearchBase::Build(folded);
}

std::optional<WordMatch> TolerantWordSearch::AcceptMatch(const std::u16string& keyword, char16_t endChar,
                                                         int32_t start, int32_t end, std::u16string_view raw,
                                                         std::u16string_view buffer) {
  if (keyword.empty() || EdgeJoined(keyword[0], endChar, start, end, buffer, true)) return std::nullopt;
  return WordMatch(keyword, start, end, raw);
}

bool TolerantWordSearch::IsJoined(std::u16string_view keyword, char16_t endChar, int32_t end,
                                  std::u16string_view text) {
  if (keyword.empty()) return false;
  // The end is inclusive: three characters ending at 6 start at 4.
  int32_t start = end - static_cast<int32_t>(keyword.size()) + 1;
  // No left-edge test when the start is 0 or less.
  return EdgeJoined(keyword[0], endChar, start > 0 ? start : 0, end, text, false);
}

bool TolerantWordSearch::Search(std::u16string_view text, Mode mode, WordMatch* first,
                                std::vector<WordMatch>* all) const {
  const int32_t n = static_cast<int32_t>(text.size());
  if (mode != Mode::All) {
    const Node* node = nullptr;
    for (int32_t i = 0; i < n; ++i) {
      char16_t e = FoldUnit(text[i]);
      const Node* next = node ? trie_.Next(*node, e) : nullptr;
      // Without a child for e the walk starts over, with e as a possible first character.
      node = next ? next : trie_.First(e);
      if (!node || !node->isEnd) continue;
      for (uint32_t item : node->items) {
        const std::u16string& w = words_[item];
        std::optional<WordMatch> m = AcceptMatch(w, e, i - static_cast<int32_t>(w.size()) + 1, i, text, text);
        if (!m) continue;
        // ContainsAny passes no place for the match and needs only the return value.
        if (first) *first = std::move(*m);
        return true;
      }
    }
  }
  SkipPathTracker tracker(trie_, words_, maxSkip_);
  std::unordered_set<uint64_t> spans;
  for (int32_t j = 0; j < n; ++j) {
    char16_t d = FoldUnit(text[j]);
    if (!tracker.Step(d, j)) continue;
    for (const SkipPathTracker::Found& f : tracker.GetMatches()) {
      // The end character is the current step's, also for a state that
      // consumed its last character earlier.
      std::optional<WordMatch> m = AcceptMatch(words_[f.item], d, f.start, f.end, text, text);
      if (!m) continue;
      if (mode == Mode::Contains) return true;
      if (mode == Mode::First) {
        *first = std::move(*m);
        return true;
      }
      // Packs the span into one key, start in the upper half and end in the lower. Of several hits
      // on the same span, repeated states or different words, only the first accepted one is kept.
      uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(f.start)) << 32) | static_cast<uint32_t>(f.end);
      if (spans.insert(key).second) all->push_back(std::move(*m));
    }
  }
  // Mode All also ends here after filling `all`; FindAll ignores the return value.
  return false;
}

bool TolerantWordSearch::ContainsAny(std::u16string_view text) const {
  return Search(text, Mode::Contains, nullptr, nullptr);
}

WordMatch TolerantWordSearch::FindFirst(std::u16string_view text) const {
  WordMatch m;
  Search(text, Mode::First, &m, nullptr);
  return m;
}

std::vector<WordMatch> TolerantWordSearch::FindAll(std::u16string_view text) const {
  std::vector<WordMatch> all;
  Search(text, Mode::All, nullptr, &all);
  return all;
}

std::u16string TolerantWordSearch::Replace(std::u16string_view text, char16_t mask) const {
  std::u16string out(text);
  for (const WordMatch& m : FindAll(text))
    for (int32_t k = m.Start; k <= m.End; ++k) out[static_cast<size_t>(k)] = mask;
  return out;
}

}  // namespace kestrel::ui
