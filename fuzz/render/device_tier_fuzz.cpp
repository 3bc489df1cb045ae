// Arbitrary graphics device names: the tier is always 0 to 3, the same name
// always gives the same tier, and the number reader never reports a value on failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Debug.h"
#include "render/quality/DeviceTier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    kestrel::engine::Debug::SetLogEnabled(false);
    return true;
  }();
  (void)quiet;
  using kestrel::render::DeviceTier;
  const std::string name(reinterpret_cast<const char*>(data), size);
  const int tier = DeviceTier::Detect(name);
  if (tier < 0 || tier > 3) std::abort();
  if (DeviceTier::Detect(name) != tier) std::abort();
  int value = 7;
  if (!DeviceTier::TryParseInt(name, value) && value != 0) std::abort();
  return 0;
}
