// Share commands of the social-network adapter: the parameters text and the
// chunk beside it (split at the first zero byte). Any input parses or not
// without a crash, and every chunk slice lies inside the chunk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sdk/adapters/SDKProxyFacebook.h"

using kestrel::platform::sdk::SDKProxyFacebook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t zero = input.find('\0');
  std::string params = input.substr(0, zero);
  std::string chunk = zero == std::string::npos ? std::string() : input.substr(zero + 1);
  auto parsed = SDKProxyFacebook::ParseShareParams(params);
  if (!parsed) return 0;
  for (const auto& m : parsed->media) {
    if (m.type != "image_chunk" || !m.rangeValid) continue;
    auto slice = SDKProxyFacebook::ChunkSlice(chunk, m.index, m.length);
    if (!slice) {
      if (m.index <= chunk.size() && m.length <= chunk.size() - m.index) std::abort();
      continue;
    }
    if (slice->size() != m.length || chunk.compare(m.index, m.length, *slice) != 0) std::abort();
  }
  return 0;
}
