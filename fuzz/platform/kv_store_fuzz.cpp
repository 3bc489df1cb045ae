// Stored keychain and user-defaults files: any bytes decode to values or to
// nothing, and whatever decodes encodes back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/KeyValueStore.h"

using kestrel::platform::KeyValueStoreStandIn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto values = KeyValueStoreStandIn::Decode(text);
  if (!values) return 0;
  auto again = KeyValueStoreStandIn::Decode(KeyValueStoreStandIn::Encode(*values));
  if (!again || *again != *values) std::abort();
  return 0;
}
