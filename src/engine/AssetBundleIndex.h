#pragma once
// The bundle index file: which bundle holds which asset.
//
//   kestrel-bundle-index 1
//   <bundle> TAB <asset name in the bundle> TAB <asset path key> TAB <type name>
//
// Path keys are normalised asset paths (lower case, no extension); type names
// are the names the loaders look up. Bundle names, asset names and path keys
// must be safe relative paths (IsSafeBundlePath); a line that is not, a line
// without exactly four fields or two lines with the same (path key, type name)
// refuse the whole file.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrel::engine {

struct AssetBundleIndexEntry {
  std::string bundleName;
  std::string assetName;
  std::string assetPathKey;
  std::string typeName;
};

class AssetBundleIndex {
 public:
  static constexpr std::string_view kHeader = "kestrel-bundle-index 1";

  /// Parses index text into `entries` (file order); false with the reason in `error`.
  static bool Parse(std::span<const uint8_t> bytes, std::vector<AssetBundleIndexEntry>& entries, std::string& error);
  static std::string Write(const std::vector<AssetBundleIndexEntry>& entries);
};

}  // namespace kestrel::engine
