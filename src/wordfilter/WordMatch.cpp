/*
 * Builds the result records of the searches from a checked span, and gives them a text form and a
 * cached hash.
 */
#include "wordfilter/WordMatch.h"

#include <stdexcept>

#include "wordfilter/FilterTexts.h"
#include "wordfilter/TextUnits.h"

namespace kestrel::ui {

WordMatch::WordMatch(std::u16string keyword, int32_t start, int32_t end, std::u16string_view raw)
    : Success(true), Start(start), End(end), Keyword(std::move(keyword)) {
  // The tests run in this order so that end is known to be non-negative before the cast. An empty
  // text always throws.
  if (start < 0 || end < start || static_cast<size_t>(end) >= raw.size())
    throw std::out_of_range("word match span lies outside the text");
  MatchedText.assign(raw.substr(static_cast<size_t>(start), static_cast<size_t>(end - start + 1)));
}

std::u16string WordMatch::ToString() const {
  return Utf16(std::to_string(Start)) + std::u16string(texts::kMatchSeparator) + MatchedText;
}

int32_t IndexedWordMatch::Hash() const {
  // The shift clears the lowest bit, so a computed hash is never -1 and that value can mark "not
  // yet computed". A success with Start 2 and End 5 gives (5 + 62) << 2 = 268.
  if (hash_ == -1) {
    uint32_t v = static_cast<uint32_t>(End) + 31u * static_cast<uint32_t>(Start);
    hash_ = static_cast<int32_t>(v << (Success ? 2 : 1));
  }
  return hash_;
}

std::u16string IndexedWordMatch::ToString() const {
  return Utf16(std::to_string(Start)) + std::u16string(texts::kMatchSeparator) + Keyword;
}

}  // namespace kestrel::ui
