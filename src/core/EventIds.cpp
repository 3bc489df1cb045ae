#include "core/EventIds.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kestrel {

int EventIds::At(int index) {
  if (index < 0 || static_cast<size_t>(index) >= kCount) {
    throw std::out_of_range("event id index " + std::to_string(index) + " out of range");
  }
  return kValues[static_cast<size_t>(index)];
}

int EventIds::IndexOf(int id) {
  auto it = std::lower_bound(kValues.begin(), kValues.end(), id);
  return it != kValues.end() && *it == id ? static_cast<int>(it - kValues.begin()) : -1;
}

}  // namespace kestrel
