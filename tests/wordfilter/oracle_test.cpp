// The two filter engines against plain reference searches on random lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ReferenceSearches.h"
#include "WordFilterTest.h"
#include "wordfilter/AutomatonWordSearch.h"
#include "wordfilter/TolerantWordSearch.h"

namespace kestrel::testing {
namespace {

// A small alphabet of letters, digits, punctuation, capitals, full-width and
// CJK units, so that words overlap often and every edge rule is met.
const std::u16string kAlphabet = u"abcAB1 .\uff41\u4e00\u4e8c\u9aee\u53d1";

std::u16string RandomText(std::mt19937& rng, size_t maxLength, const std::u16string& alphabet) {
  std::uniform_int_distribution<size_t> len(0, maxLength), pick(0, alphabet.size() - 1);
  std::u16string s(len(rng), u'\0');
  for (char16_t& c : s) c = alphabet[pick(rng)];
  return s;
}

TEST(Oracle, DirectPassOfEngineAMatchesABruteForceSearch) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 400; ++round) {
    std::vector<std::u16string> words;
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

TEST(Oracle, EngineBMatchesTextbookAhoCorasick) {
  // Already folded, so both see the same units; no two neighbours alike, so
  // no repeat is absorbed.
  const std::u16string alphabet = u"abc1.\u4e00\u4e8c";
  std::mt19937 rng(7);
  auto noRepeats = [&](size_t max) {
    std::u16string s = RandomText(rng, max, alphabet);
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
      std::sort(expected.begin(), expected.end());
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, expected) << ui::Utf8(text);
      EXPECT_EQ(search.Contains(text), !expected.empty());
    }
  }
}

}  // namespace
}  // namespace kestrel::testing
