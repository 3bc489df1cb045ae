/*
 * Folds a character by binary search in an ascending table; one not found there is returned
 * unchanged.
 */
#include "wordfilter/CharRules.h"

#include <algorithm>

namespace kestrel::ui::detail {

char16_t FoldEnclosed(char16_t c) {
  const char16_t* end = tables::kEnclosedSource + tables::kEnclosedCount;
  const char16_t* it = std::lower_bound(tables::kEnclosedSource, end, c);
  return it != end && *it == c ? tables::kEnclosedTarget[it - tables::kEnclosedSource] : c;
}

}  // namespace kestrel::ui::detail
