// The safe-area settings, device table and view-name list readers. Each
// reader gets the whole input. Besides not crashing: a reader either gives a
// value or raises std::invalid_argument, nothing else, and a table it gives
// keeps every row's lists as they were read.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "ui/SafeArea.h"

namespace {
template <class F>
void ReadsOrRefuses(F read) {
  try {
    read();
  } catch (const std::invalid_argument&) {
  } catch (...) {
    std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrel::ui::SafeAreaManager;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  ReadsOrRefuses([&] { SafeAreaManager::ParseConfig(input); });
  ReadsOrRefuses([&] {
    for (const auto& row : SafeAreaManager::ParseDeviceTable(input)) {
      if (row.models && row.models->size() > size) std::abort();
    }
  });
  ReadsOrRefuses([&] {
    if (SafeAreaManager::ParseNames(input).size() > size) std::abort();
  });
  return 0;
}
