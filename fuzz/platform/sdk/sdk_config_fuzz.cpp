// The SDK configuration file through the context's merge and the hub's
// reading: any bytes give a map or a parse error, never a crash, and both
// readers agree on whether the text is JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/sdk/core/TriSDKManager.h"
#include "platform/sdk/core/VantelSDKContext.h"

using namespace kestrel::platform::sdk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto merged = VantelSDKContext::Merge(text);
  auto entries = TriSDKManager::ReadEntries(text);
  if (merged.has_value() != entries.has_value()) std::abort();
  if (merged && !merged->is_object()) std::abort();
  if (entries) {
    for (const auto& e : *entries) {
      // Every entry with a class text is in the merged map under it (the last one wins).
      if (!e.className.empty() && !merged->contains(e.className)) std::abort();
    }
  }
  return 0;
}
