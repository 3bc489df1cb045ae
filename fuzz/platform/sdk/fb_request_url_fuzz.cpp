// Addresses the application is opened with, through the game-request reader:
// any text gives an id or nothing, and an id is one, without a separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sdk/adapters/SDKProxyFacebook.h"

using kestrel::platform::sdk::SDKProxyFacebook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string url(reinterpret_cast<const char*>(data), size);
  auto id = SDKProxyFacebook::GameRequestIdOf(url);
  if (id && (id->empty() || id->find(',') != std::string::npos)) std::abort();
  if (id && url.find("authorize#") == std::string::npos) std::abort();
  return 0;
}
