#pragma once
// Engine A of the word filter: folds each character while it walks the
// linked trie, refuses a match that runs into a neighbouring ASCII letter or
// digit of the same kind, and in a second pass lets up to maxSkip unrelated
// characters sit between two characters of a word.
//
// ContainsAny and FindFirst run the direct pass and, when it finds nothing,
// the skip-tolerant pass; FindAll runs only the skip-tolerant pass (its
// direct walk finds contiguous words too); Replace masks what FindAll finds.
// Stored words are folded. Searches keep no state between calls.

#include <optional>

#include "wordfilter/CharRules.h"
#include "wordfilter/TrieSearchBase.h"

namespace kestrel::ui {

/// One partial match of the skip-tolerant pass.
struct SkipPathState {
  int32_t Position;    // index of the character this state consumed
  bool IsEnd;          // the node's end flag
  int32_t Parent;      // index of the state of the previous character, or -1
  const LinkedTrie::Node* Node;
  char16_t ClassCode;  // of the consumed character

  /// False once more than `maxSkip` characters passed since this state's
  /// character, and for a character of the same kind as it.
  bool CanSkip(char16_t c, int32_t position, int32_t maxSkip) const;
};

/// The skip-tolerant matcher of one search call.
class SkipPathTracker {
 public:
  struct Found {
    int32_t start;
    int32_t end;
    uint32_t item;
  };

  SkipPathTracker(const LinkedTrie& trie, const std::vector<std::u16string>& words, int32_t maxSkip)
      : trie_(trie), words_(words), maxSkip_(maxSkip) {}

  /// Feeds folded character c at position p; true when a state made in this
  /// step is at a word end.
  bool Step(char16_t c, int32_t p);
  /// (start, end, item) of every word at the current and pending states.
  const std::vector<Found>& GetMatches();
  void Reset();

 private:
  int32_t NewState(int32_t p, char16_t c, const LinkedTrie::Node* node, int32_t parent);
  int32_t StartOf(int32_t state, size_t length) const;

  const LinkedTrie& trie_;
  const std::vector<std::u16string>& words_;
  int32_t maxSkip_;
  std::vector<SkipPathState> states_;  // every state of the call; parents by index
  int32_t current_ = -1;
  std::vector<int32_t> pending_, next_;
  std::vector<Found> found_;
};

class TolerantWordSearch : public TrieSearchBase {
 public:
  explicit TolerantWordSearch(int maxSkip) : TrieSearchBase(maxSkip) {}

  /// Folds every word, then builds.
  void Build(const std::vector<std::u16string>& words) override;
  bool ContainsAny(std::u16string_view text) const override;
  WordMatch FindFirst(std::u16string_view text) const override;
  /// At most one match per (Start, End), in the order found.
  std::vector<WordMatch> FindAll(std::u16string_view text) const override;
  /// Every character of every span of FindAll becomes `mask`; the length stays.
  virtual std::u16string Replace(std::u16string_view text, char16_t mask) const;

  /// Folds c; true when that changed it.
  static bool FoldChar(char16_t c, char16_t& out) { return FoldUnit(c, out); }
  /// The match of `keyword` over start..end of `raw`, or nothing when an edge
  /// runs on into a neighbour. `buffer` is the text folded up to the current
  /// position; the neighbour after the end is folded here.
  static std::optional<WordMatch> AcceptMatch(const std::u16string& keyword, char16_t endChar, int32_t start,
                                              int32_t end, std::u16string_view raw, std::u16string_view buffer);
  /// The two edge tests without folding; the start is end - length + 1.
  static bool IsJoined(std::u16string_view keyword, char16_t endChar, int32_t end, std::u16string_view text);

 private:
  enum class Mode { Contains, First, All };
  /// Runs the passes of `mode`; the first accepted match goes to `first`.
  bool Search(std::u16string_view text, Mode mode, WordMatch* first, std::vector<WordMatch>* all) const;
};

}  // namespace kestrel::ui
