// The two filter engines against plain reference searches on random lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <tuple>

#include "WordFilterTest.h"
#include "ui/wordfilter/AutomatonWordSearch.h"
#include "ui/wordfilter/CharRules.h"
#include "ui/wordfilter/TextConvert.h"
#include "ui/wordfilter/TolerantWordSearch.h"

namespace kestrel::testing {
namespace {

// A small alphabet of letters, digits, punctuation, capitals, full-width and
// CJK units, so that words overlap often and every edge rule is met.
const std::u16string kAlphabet = u"abcAB1 .\uff41\u4e00\u4e8c\u9aee\u53d1";

// Both ends of the distributions are included, so a text may be empty and the alphabet must not
// be, since its size minus 1 would wrap around. The length is drawn first, then one index for each
// unit.
std::u16string RandomText(std::mt19937& rng, size_t maxLength, const std::u16string& alphabet) {
  std::uniform_int_distribution<size_t> len(0, maxLength), pick(0, alphabet.size() - 1);
  std::u16string s(len(rng), u'\0');
  for (char16_t& c : s) c = alphabet[pick(rng)];
  return s;
}

// One hit, with end as the index of its last unit. The order by start, end and word lets two
// result lists be sorted and compared directly.
struct Found {
  int start, end;
  std::u16string word;
  bool operator<(const Found& o) const { return std::tie(start, end, word) < std::tie(o.start, o.end, o.word); }
  bool operator==(const Found& o) const { return std::tie(start, end, word) == std::tie(o.start, o.end, o.word); }
};

// Folds text and words alike and tries every word at every position.
std::vector<Found> BruteForce(const std::vector<std::u16string>& words, const std::u16string& text, bool edges) {
  std::u16string folded = ui::TextConvert::Fold(text);
  std::set<std::u16string> seen;
  std::vector<Found> out;
  for (const std::u16string& raw : words) {
    std::u16string w = ui::TextConvert::Fold(raw);
    // Words that fold to the same text count once. An empty word is dropped because find would
    // report it at every position.
    if (w.empty() || !seen.insert(w).second) continue;
    // The search goes on one unit after the last hit, not behind it, so overlapping hits count:
    // "aa" in "aaa" is found at 0 and 1.
    for (size_t at = folded.find(w); at != std::u16string::npos; at = folded.find(w, at + 1)) {
      int s = static_cast<int>(at), e = s + static_cast<int>(w.size()) - 1;
      // The edge rule comes from the library's own EdgeJoined, so this search is independent in
      // how it finds words but not in how it judges their edges.
      if (edges && ui::EdgeJoined(w[0], folded[e], s, e, folded, false)) continue;
      out.push_back({s, e, w});
    }
  }
  return out;
}

TEST(Oracle, DirectPassOfEngineAMatchesABruteForceSearch) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 400; ++round) {
    std::vector<std::u16string> words;
    // Each round uses 1 to 12 words of up to four units, some of them empty.
    for (int k = 0; k < 1 + round % 12; ++k) words.push_back(RandomText(rng, 4, kAlphabet));
    ui::TolerantWordSearch search(1);
    search.Build(words);
    for (int t = 0; t < 10; ++t) {
      std::u16string text = RandomText(rng, 24, kAlphabet);
      std::vector<Found> expected = BruteForce(words, text, true);
      ui::WordMatch m = search.FindFirst(text);
      if (expected.empty()) continue;  // the skip pass may still find one
      // The direct pass runs first: the earliest end, the longest word there.
      auto best = std::min_element(expected.begin(), expected.end(), [](const Found& a, const Found& b) {
        // Of hits at 1 to 3, 2 to 3 and 0 to 5, this picks 1 to 3: the end at 3 comes first, and
        // the longer word wins there.
        return a.end != b.end ? a.end < b.end : a.word.size() > b.word.size();
      });
      ASSERT_TRUE(m.Success) << ui::Utf8(text);
      EXPECT_EQ(m.Start, best->start) << ui::Utf8(text);
      EXPECT_EQ(m.End, best->end) << ui::Utf8(text);
      EXPECT_EQ(m.Keyword, best->word) << ui::Utf8(text);
      EXPECT_TRUE(search.ContainsAny(text));
      // Every contiguous accepted word is masked.
      std::u16string masked = search.Replace(text, 0x2A);
      for (const Found& f : expected)
        for (int k = f.start; k <= f.end; ++k) EXPECT_EQ(masked[k], 0x2A) << ui::Utf8(text);
    }
  }
}

// Textbook Aho-Corasick: goto, failure and output functions built breadth first.
class TextbookAutomaton {
 public:
  // A state is an index into go_, fail_ and out_, which therefore grow together; state 0 is the
  // root. The words are first laid out as a tree, then the failure links are filled in.
  explicit TextbookAutomaton(const std::vector<std::u16string>& words) : go_(1), fail_(1, 0), out_(1) {
    for (const std::u16string& w : words) {
      if (w.empty()) continue;
      int s = 0;
      for (char16_t c : w) {
        auto it = go_[s].find(c);
        if (it == go_[s].end()) {
          go_.emplace_back();
          fail_.push_back(0);
          out_.emplace_back();
          // go_[s] is looked up again here because emplace_back may have moved the maps.
          it = go_[s].emplace(c, static_cast<int>(go_.size()) - 1).first;
        }
        s = it->second;
      }
      if (std::find(out_[s].begin(), out_[s].end(), w) == out_[s].end()) out_[s].push_back(w);
    }
    std::queue<int> q;
    // States one unit deep keep the root as their failure link and start the queue. Going breadth
    // first means that a shallower state's outputs are complete before a deeper one copies them.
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
        // A state also reports the words that end in its failure state: with "abc" and "bc",
        // reaching "abc" yields both. The link must never be the state itself, or this loop would
        // append to the list it is walking.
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
      // The end is included, so a word of two units ending at 4 starts at 4 - 2 + 1 = 3.
      for (const auto& w : out_[s]) found.push_back({i - static_cast<int>(w.size()) + 1, i, w});
    }
    return found;
  }

 private:
  std::vector<std::map<char16_t, int>> go_;
  std::vector<int> fail_;
  std::vector<std::vector<std::u16string>> out_;
};

TEST(Oracle, EngineBMatchesTextbookAhoCorasick) {
  // Already folded, so both see the same units; no two neighbours alike, so
  // no repeat is absorbed.
  const std::u16string alphabet = u"abc1.\u4e00\u4e8c";
  std::mt19937 rng(7);
  auto noRepeats = [&](size_t max) {
    std::u16string s = RandomText(rng, max, alphabet);
    // std::unique drops equal neighbours, so "aab" becomes "ab" and a text may end up shorter than
    // it was drawn.
    s.erase(std::unique(s.begin(), s.end()), s.end());
    return s;
  };
  for (int round = 0; round < 400; ++round) {
    std::vector<std::u16string> words;
    for (int k = 0; k < 1 + round % 15; ++k) words.push_back(noRepeats(5));
    ui::AutomatonWordSearch search(std::u16string_view(u""));
    search.Build(words);
    TextbookAutomaton reference(words);
    for (int t = 0; t < 10; ++t) {
      std::u16string text = noRepeats(30);
      std::vector<Found> expected = reference.Search(text);
      std::vector<Found> got;
      for (const ui::WordMatch& m : search.FindAll(text)) got.push_back({m.Start, m.End, m.Keyword});
      // The two searches may report hits in different orders, so both lists are sorted. Duplicates
      // stay in, so a hit reported twice by one side still fails.
      std::sort(expected.begin(), expected.end());
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, expected) << ui::Utf8(text);
      EXPECT_EQ(search.Contains(text), !expected.empty());
    }
  }
}

}  // namespace
}  // namespace kestrel::testing
