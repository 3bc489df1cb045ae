// Arbitrary bytes as an asset bundle file: a refused file or a bundle whose
// every asset reads back in range.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/Debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrel::engine::Debug::SetLogEnabled(false);
  auto bundle = kestrel::engine::AssetBundle::LoadFromMemory(std::vector<uint8_t>(data, data + size), "fuzz");
  if (!bundle) return 0;
  size_t total = 0;
  for (const auto& e : bundle->entries()) {
    auto bytes = bundle->GetBytes(e.name, e.typeName);
    for (uint8_t b : bytes) total += b;
    bundle->LoadAsset(e.name, e.typeName);
  }
  bundle->Unload(true);
  return total == static_cast<size_t>(-1);
}
