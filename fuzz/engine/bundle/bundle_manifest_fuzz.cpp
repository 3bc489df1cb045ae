// Arbitrary bytes as a bundle manifest and as a bundle index.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/AssetBundleIndex.h"
#include "engine/AssetBundleManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  std::string error;
  if (auto m = kestrel::engine::AssetBundleManifest::Parse(bytes, error)) {
    // Dependencies are asked only for names the manifest itself lists.
    for (const auto& name : m->GetAllAssetBundles()) m->GetAllDependencies(name);
  }
  std::vector<kestrel::engine::AssetBundleIndexEntry> entries;
  // Runs whether or not the manifest was accepted, and its result is ignored: the parse itself is
  // what is exercised.
  kestrel::engine::AssetBundleIndex::Parse(bytes, entries, error);
  return 0;
}
