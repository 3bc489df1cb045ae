/*
 * Finds listed words in a text in two independent ways, each reporting an occurrence as a Found
 * whose start and end are both inclusive. BruteForce folds words and text itself and can drop
 * matches that run into their neighbours. TextbookAutomaton compares units as given, so a caller
 * that needs folded results folds both sides beforehand. Its constructor completes the tables and
 * Search only reads them, so one automaton serves many texts.
 */
#pragma once
// Plain reference searches the word filter's engines are checked and
// measured against: a brute-force fold-and-search with the edge rule, and a
// textbook Aho-Corasick automaton (goto, failure and output functions).
#include <algorithm>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "wordfilter/CharRules.h"
#include "wordfilter/TextConvert.h"

namespace kestrel::testing {

struct Found {
  int start, end;
  std::u16string word;
  bool operator<(const Found& o) const { return std::tie(start, end, word) < std::tie(o.start, o.end, o.word); }
  bool operator==(const Found& o) const { return std::tie(start, end, word) == std::tie(o.start, o.end, o.word); }
};

// Folds text and words alike and tries every word at every position.
inline std::vector<Found> BruteForce(const std::vector<std::u16string>& words, const std::u16string& text, bool edges) {
  std::u16string folded = ui::TextConvert::Fold(text);
  std::set<std::u16string> seen;
  std::vector<Found> out;
  for (const std::u16string& raw : words) {
    std::u16string w = ui::TextConvert::Fold(raw);
    // Words that fold alike, such as BAD and bad, are searched once. An empty word would match at
    // every position, with its end one before its start.
    if (w.empty() || !seen.insert(w).second) continue;
    // Moving on by one unit keeps overlapping hits: aa in aaa is found at 0 and at 1.
    for (size_t at = folded.find(w); at != std::u16string::npos; at = folded.find(w, at + 1)) {
      int s = static_cast<int>(at), e = s + static_cast<int>(w.size()) - 1;
      if (edges && ui::EdgeJoined(w[0], folded[e], s, e, folded, false)) continue;
      out.push_back({s, e, w});
    }
  }
  return out;
}

// Textbook Aho-Corasick: goto, failure and output functions built breadth first.
class TextbookAutomaton {
 public:
  explicit TextbookAutomaton(const std::vector<std::u16string>& words) : go_(1), fail_(1, 0), out_(1) {
    for (const std::u16string& w : words) {
      if (w.empty()) continue;
      int s = 0;
      for (char16_t c : w) {
        auto it = go_[s].find(c);
        if (it == go_[s].end()) {
          // The three tables share the state number as index, so they grow together.
          go_.emplace_back();
          fail_.push_back(0);
          out_.emplace_back();
          it = go_[s].emplace(c, static_cast<int>(go_.size()) - 1).first;
        }
        s = it->second;
      }
      if (std::find(out_[s].begin(), out_[s].end(), w) == out_[s].end()) out_[s].push_back(w);
    }
    std::queue<int> q;
    for (auto& [c, s] : go_[0]) q.push(s);
    while (!q.empty()) {
      int r = q.front();
      q.pop();
      for (auto& [c, s] : go_[r]) {
        q.push(s);
        int f = fail_[r];
        while (f != 0 && !go_[f].count(c)) f = fail_[f];
        auto it = go_[f].find(c);
        fail_[s] = (it != go_[f].end() && it->second != s) ? it->second : 0;
        // Breadth-first order means the shallower failure state already has its full list. With ab
        // and b listed, state ab takes over b and reports both.
        for (const auto& w : out_[fail_[s]]) out_[s].push_back(w);
      }
    }
  }
  std::vector<Found> Search(const std::u16string& text) const {
    std::vector<Found> found;
    int s = 0;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      char16_t c = text[i];
      while (s != 0 && !go_[s].count(c)) s = fail_[s];
      auto it = go_[s].find(c);
      s = it != go_[s].end() ? it->second : 0;
      // The end is inclusive: a three-unit word ending at 4 starts at 4 - 3 + 1 = 2.
      for (const auto& w : out_[s]) found.push_back({i - static_cast<int>(w.size()) + 1, i, w});
    }
    return found;
  }

 private:
  std::vector<std::map<char16_t, int>> go_;
  std::vector<int> fail_;
  std::vector<std::vector<std::u16string>> out_;
};

}  // namespace kestrel::testing
