// The crypto module's decoders on any bytes (the first byte picks Base64,
// hex or DES; for DES the next 8 bytes are the key): each refuses or
// decodes, and what it decodes encodes back to an accepted form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sdk/modules/CryptModule.h"

namespace c = kestrel::platform::sdk::crypt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  switch (data[0] % 3) {
    case 0:
      if (auto bytes = c::Base64Decode(input)) {
        if (c::Base64Decode(c::Base64Encode(*bytes)) != *bytes) std::abort();
      }
      break;
    case 1:
      if (auto bytes = c::HexDecode(input, &error)) {
        if (c::HexEncode(*bytes) != input) std::abort();
      }
      break;
    default: {
      if (input.size() < 8 || !c::LegacyCiphersAvailable()) break;
      std::string key = input.substr(0, 8), cipher = input.substr(8);
      if (auto plain = c::DesDecode(key, cipher, &error)) {
        if (c::DesEncode(key, *plain, &error) != cipher) std::abort();
      }
      break;
    }
  }
  return 0;
}
