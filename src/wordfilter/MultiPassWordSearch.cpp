/*
 * Walks up to three versions of a text through the trie and turns word ends into matches once
 * their edges pass. The versions have the same length, so an index found in the folded or marked
 * one also holds in the raw text. ContainsAny and FindFirst go raw, folded, marked and stop at the
 * first accepted word; FindAll walks folded and marked only, blanking the spans of the first walk
 * before marking. WalkPass does the stepping, and the handlers decide what counts.
 */
#include "wordfilter/MultiPassWordSearch.h"

#include "wordfilter/CharRules.h"
#include "wordfilter/TextConvert.h"
#include "wordfilter/TolerantWordSearch.h"

namespace kestrel::ui {

namespace {
constexpr char16_t kMarker = 0x01;
}

void MultiPassWordSearch::WalkPass(std::u16string_view pass, const Handler& handler, bool all) const {
  const Node* cur = nullptr;
  // Markers passed since the place was last dropped or, when all is set, since the last ordinary
  // character. With maxSkip 2 and one marker between each two letters of a four-letter word, a
  // plain walk loses its place at the third marker, while an all-walk reaches the end.
  int skips = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(pass.size()); ++i) {
    char16_t c = pass[i];
    if (all && c == 0x00) {
      cur = nullptr;
      skips = 0;
      continue;
    }
    if (c == kMarker) {
      // The place is kept until more than maxSkip markers were counted.
      if (skips + 1 > maxSkip_) {
        cur = nullptr;
        skips = 0;
      } else {
        ++skips;
      }
      continue;
    }
    // Next ends its link chain before the root, so a restart at depth 1 is tried separately;
    // without it a word starting at this character would be missed.
    const Node* next = cur ? trie_.Next(*cur, c) : nullptr;
    const Node* n = next ? next : trie_.First(c);
    if (n && n->isEnd)
      for (uint32_t item : n->items)
        if (handler(words_[item], c, i) && !all) return;
    cur = n;
    if (all) skips = 0;
  }
}

void MultiPassWordSearch::Walk(std::u16string_view pass, const Handler& handler) const {
  WalkPass(pass, handler, false);
}

void MultiPassWordSearch::WalkAll(std::u16string_view pass, const Handler& handler) const {
  WalkPass(pass, handler, true);
}

// Subtracting the length would count markers as letters. For 'a', marker, 'b' with end 2 and
// length 2, the first round reads 'b', the second reads the marker and then 'a', and the result is
// 0.
int32_t MultiPassWordSearch::StartOver(std::u16string_view pass, int32_t end, size_t length) {
  int32_t b = end;
  for (size_t k = 0; k < length && b >= 0; ++k) {
    char16_t read;
    do {
      read = pass[static_cast<size_t>(b)];
      --b;
    } while (read == kMarker && b >= 0);
  }
  return b + 1;
}

// The edges are tested on the pass that was walked, but the match is built over the raw text, so
// both must agree index for index.
std::optional<WordMatch> MultiPassWordSearch::AcceptMatch(const std::u16string& keyword, char16_t endChar,
                                                          int32_t start, int32_t end, std::u16string_view raw,
                                                          std::u16string_view pass) {
  if (keyword.empty() || EdgeJoined(keyword[0], endChar, start, end, pass, false)) return std::nullopt;
  return WordMatch(keyword, start, end, raw);
}

std::u16string MultiPassWordSearch::BlankSpans(std::u16string_view text, const std::vector<WordMatch>& matches) {
  std::u16string out(text);
  for (const WordMatch& m : matches)
    for (int32_t k = m.Start; k <= m.End && k < static_cast<int32_t>(out.size()); ++k)
      out[static_cast<size_t>(k)] = 0x00;
  return out;
}

bool MultiPassWordSearch::ContainsAny(std::u16string_view text) const {
  bool found = false;
  // Captured by reference, so pointing it at the folded text lets the same handler serve the
  // second walk.
  std::u16string_view against = text;
  Handler direct = [&](const std::u16string& w, char16_t c, int32_t i) {
    found = !TolerantWordSearch::IsJoined(w, c, i, against);
    return found;
  };
  Walk(text, direct);
  if (found) return true;
  std::u16string folded = TextConvert::Fold(text);
  against = folded;
  Walk(folded, direct);
  if (found) return true;
  std::u16string marked = TextConvert::MarkSkippable(folded);
  Walk(marked, [&](const std::u16string& w, char16_t c, int32_t i) {
    int32_t s = StartOver(marked, i, w.size());
    found = !EdgeJoined(w[0], c, s, i, marked, false);
    return found;
  });
  return found;
}

WordMatch MultiPassWordSearch::FindFirst(std::u16string_view text) const {
  std::optional<WordMatch> result;
  std::u16string_view against = text;
  Handler direct = [&](const std::u16string& w, char16_t c, int32_t i) {
    result = AcceptMatch(w, c, i - static_cast<int32_t>(w.size()) + 1, i, text, against);
    return result.has_value();
  };
  Walk(text, direct);
  // Pass order outranks position: a word accepted in the raw text wins even if the folded text has
  // one ending earlier.
  if (result) return *result;
  std::u16string folded = TextConvert::Fold(text);
  against = folded;
  Walk(folded, direct);
  if (result) return *result;
  std::u16string marked = TextConvert::MarkSkippable(folded);
  Walk(marked, [&](const std::u16string& w, char16_t c, int32_t i) {
    result = AcceptMatch(w, c, StartOver(marked, i, w.size()), i, text, marked);
    return result.has_value();
  });
  return result ? *result : WordMatch::Empty();
}

std::vector<WordMatch> MultiPassWordSearch::FindAll(std::u16string_view text) const {
  std::vector<WordMatch> all;
  std::u16string folded = TextConvert::Fold(text);
  WalkAll(folded, [&](const std::u16string& w, char16_t c, int32_t i) {
    if (auto m = AcceptMatch(w, c, i - static_cast<int32_t>(w.size()) + 1, i, text, folded)) all.push_back(*m);
    return false;
  });
  // Spans found so far become hard breaks, so the marked walk cannot pass through them.
  std::u16string marked = TextConvert::MarkSkippable(BlankSpans(folded, all));
  WalkAll(marked, [&](const std::u16string& w, char16_t c, int32_t i) {
    if (auto m = AcceptMatch(w, c, StartOver(marked, i, w.size()), i, text, marked)) all.push_back(*m);
    return false;
  });
  // Matches of the marked walk follow all those of the folded walk, so the list is not sorted by
  // position as a whole.
  return all;
}

}  // namespace kestrel::ui
