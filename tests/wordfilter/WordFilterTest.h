#pragma once
// Helpers the word filter tests share.
#include <string>
#include <vector>

#include "wordfilter/TextUnits.h"

namespace kestrel::testing {

/// UTF-8 literal to code units.
inline std::u16string U(std::string_view utf8) { return ui::Utf16(utf8); }

inline std::vector<std::u16string> Words(std::initializer_list<std::string_view> list) {
  std::vector<std::u16string> out;
  for (std::string_view w : list) out.push_back(U(w));
  return out;
}

}  // namespace kestrel::testing
