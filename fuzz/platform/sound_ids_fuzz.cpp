// Sound id lists: any bytes apply as entries or are logged and skipped; every
// table and group keeps its size and reads stay in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/SoundIds.h"

using namespace kestrel::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SoundIds::Reset();
  const int applied = SoundIds::Apply(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  if (applied < 0) std::abort();
  for (int g = 0; g < SoundSwitchGroups::kCount; ++g)
    if (SoundSwitchGroups::Get(g).Values.size() != static_cast<size_t>(SoundSwitchGroups::kValueCounts[g])) std::abort();
  for (int g = 0; g < SoundStateGroups::kCount; ++g)
    if (SoundStateGroups::Get(g).Values.size() != static_cast<size_t>(SoundStateGroups::kValueCounts[g])) std::abort();
  if (SoundEventIds::Get(SoundEventIds::kCount) != 0 || SoundParameterIds::Get(-1) != 0) std::abort();
  return 0;
}
