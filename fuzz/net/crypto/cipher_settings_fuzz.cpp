// Arbitrary text as a cipher settings file: parsed or refused with a reason.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/crypto/CipherSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto settings =
      kestrel::net::crypto::CipherSettings::FromJson(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!settings && error.empty()) std::abort();
  return 0;
}
