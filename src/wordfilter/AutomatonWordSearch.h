#pragma once
// Engine B of the word filter: a suffix-linked automaton over folded
// characters (the linked trie, whose nodes hold their link chain's words and
// transitions) that ignores every character of a skip set and absorbs a
// character equal to the previous one when there is no transition for it, so
// a word spelled with separators or doubled letters is still found. It has
// no word-boundary test. Reported keywords are the words as listed.
//
// FindFirst, FindAll and Replace record the text position of each step that
// moves the automaton in scratch space of the automaton: at most one of them
// may run on an automaton at a time (main thread). Contains writes nothing.

#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wordfilter/CharRules.h"
#include "wordfilter/LinkedTrie.h"
#include "wordfilter/WordMatch.h"

namespace kestrel::ui {

class AutomatonWordSearch {
 public:
  /// Every character of `skip` is ignored by the searches; without a string
  /// the built-in skip characters are. Characters are taken as they are:
  /// searches test folded characters, so a capital in the set does nothing.
  explicit AutomatonWordSearch(std::optional<std::u16string_view> skip = std::nullopt);
  virtual ~AutomatonWordSearch() = default;
  AutomatonWordSearch(const AutomatonWordSearch&) = delete;
  AutomatonWordSearch& operator=(const AutomatonWordSearch&) = delete;

  /// Replaces the automaton; empty words are skipped.
  void Build(const std::vector<std::u16string>& words);

  virtual bool Contains(std::u16string_view text) const;
  virtual WordMatch FindFirst(std::u16string_view text);
  /// Every word at every end reached, in order (repeats possible).
  virtual std::vector<WordMatch> FindAll(std::u16string_view text);
  /// Every character of every found span becomes `mask`; the length stays.
  virtual std::u16string Replace(std::u16string_view text, char16_t mask);

  static char16_t FoldChar(char16_t c) { return FoldUnit(c); }
  bool IsSkipped(char16_t c) const { return skip_->test(c); }
  const LinkedTrie& trie() const { return trie_; }

 private:
  template <class OnEnd>
  void Walk(std::u16string_view text, bool record, OnEnd onEnd) const;
  /// Text position of the step `back` steps before the latest one.
  int32_t StepPosition(size_t back) const;

  LinkedTrie trie_;
  std::vector<std::u16string> words_;
  std::unique_ptr<std::bitset<65536>> skip_;
  // Positions of the latest steps that moved the automaton, as a ring as long
  // as the longest word: a word of length L at a node started L - 1 steps back.
  mutable std::vector<int32_t> steps_;
  mutable size_t stepCount_ = 0;
};

}  // namespace kestrel::ui
