#include <gtest/gtest.h>

#include <set>

#include "WordFilterTest.h"
#include "wordfilter/MultiPassWordSearch.h"

namespace kestrel::testing {
namespace {

using Node = ui::LinkedTrie::Node;

// MultiPassWordSearch stores words as given, so its trie shows the build as is.
class TrieTest : public ::testing::Test {
 protected:
  const Node* Path(std::string_view utf8) const {
    std::u16string p = U(utf8);
    const Node* n = search.trie().First(p[0]);
    for (size_t i = 1; n && i < p.size(); ++i) n = search.trie().Next(*n, p[i]);
    return n;
  }
  std::vector<std::string> WordsAt(std::string_view utf8) const {
    std::vector<std::string> out;
    for (uint32_t item : Path(utf8)->items) out.push_back(ui::Utf8(search.Word(item)));
    return out;
  }
  size_t FirstCount() const {
    size_t n = 0;
    for (size_t c = 0; c < ui::LinkedTrie::kTableSize; ++c) n += search.trie().First(static_cast<char16_t>(c)) != nullptr;
    return n;
  }
  ui::MultiPassWordSearch search{1};
};

TEST_F(TrieTest, AWordListedTwiceEndsOnce) {
  search.Build(Words({"ab", "ab"}));
  EXPECT_EQ(WordsAt("ab"), std::vector<std::string>{"ab"});
  EXPECT_TRUE(Path("ab")->isEnd);
  EXPECT_FALSE(Path("a")->isEnd);
}

TEST_F(TrieTest, EmptyWordsAndAnEmptyBuildLeaveNoEntries) {
  search.Build(Words({"", ""}));
  EXPECT_EQ(FirstCount(), 0u);
  search.Build(Words({"ab"}));
  search.Build({});
  EXPECT_EQ(FirstCount(), 0u);
  EXPECT_FALSE(search.ContainsAny(U("ab")));
}

TEST_F(TrieTest, PrefixWordsAndMergedSuffixWords) {
  search.Build(Words({"ab", "abc", "xab"}));
  EXPECT_TRUE(Path("ab")->isEnd);
  EXPECT_TRUE(Path("abc")->isEnd);
  // xab lists its own word, then the suffix ab.
  EXPECT_EQ(WordsAt("xab"), (std::vector<std::string>{"xab", "ab"}));
}

TEST_F(TrieTest, ATransitionMissingAtANodeComesFromItsLinkTarget) {
  search.Build(Words({"abcd", "bce"}));
  const Node* abc = Path("abc");
  ASSERT_NE(abc, nullptr);
  const Node* viaE = search.trie().Next(*abc, u'e');
  EXPECT_EQ(viaE, Path("bce"));
  EXPECT_EQ(search.trie().Next(*abc, u'd'), Path("abcd"));
  // The node keeps only its own transition; the link target's is not copied in.
  EXPECT_EQ(abc->minChar, u'd');
  EXPECT_EQ(abc->maxChar, u'd');
  // Neither the node nor its chain has one.
  EXPECT_EQ(search.trie().Next(*abc, u'a'), nullptr);
}

TEST_F(TrieTest, TheStoreHoldsOneTransitionPerNode) {
  // Words sharing many suffixes: copying the chains' transitions into every
  // node would make the store grow with the product of nodes and fan-out.
  std::vector<std::u16string> words;
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b) words.push_back(U(std::string{a, b, 'x', b, a}));
  search.Build(words);
  EXPECT_EQ(search.trie().TransitionCount(), search.trie().NodeCount() - 1);
  EXPECT_EQ(WordsAt("qbxbq"), std::vector<std::string>{"qbxbq"});
  EXPECT_TRUE(search.ContainsAny(U("say abxba now")));
}

TEST_F(TrieTest, ANodeWithManyChildrenFindsEachWhateverTheListOrder) {
  // Listed backwards, more than a short run's worth: the children are still searched in order.
  std::vector<std::u16string> words;
  for (char c = 'z'; c >= 'a'; --c) words.push_back(U(std::string{'a', c}));
  words.push_back(U("zq"));
  search.Build(words);
  const Node* a = Path("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->minChar, u'a');
  EXPECT_EQ(a->maxChar, u'z');
  for (char c = 'a'; c <= 'z'; ++c) {
    const Node* n = Path(std::string{'a', c});
    ASSERT_NE(n, nullptr) << c;
    EXPECT_EQ(WordsAt(std::string{'a', c}), (std::vector<std::string>{std::string{'a', c}}));
  }
  EXPECT_EQ(search.trie().Next(*a, u'0'), nullptr);
  EXPECT_TRUE(search.ContainsAny(U("xx zq az")));
  EXPECT_EQ(search.trie().TransitionCount(), search.trie().NodeCount() - 1);
}

TEST_F(TrieTest, ANodeOfEveryFanOutFindsItsChildrenAndNoUnitBetweenOrBeyondThem) {
  // Fan-outs on both sides of the short run and of every power of two: the
  // children are every third unit from 0x100, and each unit around them is refused.
  for (int count : {1, 2, 8, 9, 10, 15, 16, 17, 31, 32, 33, 64, 65, 300}) {
    std::vector<std::u16string> words;
    for (int i = count - 1; i >= 0; --i) words.push_back(std::u16string{u'a', static_cast<char16_t>(0x100 + 3 * i)});
    search.Build(words);
    const Node* a = Path("a");
    ASSERT_NE(a, nullptr) << count;
    for (int u = 0x100 - 2; u <= 0x100 + 3 * count; ++u) {
      const Node* child = search.trie().Next(*a, static_cast<char16_t>(u));
      const bool listed = (u - 0x100) % 3 == 0 && u >= 0x100 && u < 0x100 + 3 * count;
      ASSERT_EQ(child != nullptr, listed) << count << " children, unit " << u;
      if (listed) EXPECT_EQ(search.Word(child->items.front()), (std::u16string{u'a', static_cast<char16_t>(u)}));
    }
  }
}

TEST_F(TrieTest, LinksFollowTheWholeSuffixChain) {
  // The link of "a.bc" is "bc", reached through "a.b" -> ".b" -> "b": a node
  // whose nearest link target lacks the character still finds a shorter suffix.
  search.Build(Words({"a.bcd", ".b", "bc", "c"}));
  EXPECT_EQ(WordsAt("a.bc"), (std::vector<std::string>{"bc", "c"}));
}

TEST_F(TrieTest, EveryWordEndsAtItsOwnPathWhateverItsUnits) {
  // Paths that agree on their first four units, units at both ends of the
  // range and a zero unit inside a word: each still ends where it should,
  // and the trie holds one node per distinct prefix.
  const std::vector<std::string> listed = {"abcdf", "\xEF\xBF\xBF\x01", "abcde", std::string("ab\0c", 4), "\x01\xEF\xBF\xBF",
                                           "abcd",  "ab",                   "\xE8\x80\x80", "abcdef", std::string("a\0", 2)};
  std::vector<std::u16string> words;
  std::set<std::u16string> prefixes;
  for (const std::string& w : listed) {
    words.push_back(U(w));
    for (size_t n = 1; n <= words.back().size(); ++n) prefixes.insert(words.back().substr(0, n));
  }
  search.Build(words);
  for (const std::string& w : listed) {
    const Node* n = Path(w);
    ASSERT_NE(n, nullptr) << w;
    ASSERT_TRUE(n->isEnd) << w;
    EXPECT_EQ(WordsAt(w).front(), w);
  }
  EXPECT_EQ(search.trie().NodeCount(), prefixes.size() + 1);
  EXPECT_FALSE(Path("abc")->isEnd);
}

}  // namespace
}  // namespace kestrel::testing
