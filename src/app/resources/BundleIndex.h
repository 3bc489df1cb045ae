#pragma once
// Which bundle holds an asset, keyed by (normalised asset path, type name).
// Both parts compare exactly. Read from the bundle index file.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrel::app {

struct BundleIndexEntry {
  std::string BundleName;
  std::string AssetName;  ///< the asset's name inside the bundle
  std::string AssetPathKey;
  std::string TypeName;
};

class BundleIndex {
 public:
  /// Parses an index file; false with the reason in `error` (the index stays empty).
  bool Read(std::span<const uint8_t> bytes, std::string& error);
  /// Adds an entry; false when its key is already taken.
  bool Add(BundleIndexEntry entry);

  /// The entry for a key, or null.
  const BundleIndexEntry* TryGet(const std::string& path, const std::string& typeName) const;
  bool TryGet(const std::string& path, const std::string& typeName, std::string& bundleName,
              std::string& assetName) const;
  int GetCount() const { return static_cast<int>(entries_.size()); }

 private:
  static std::string Key(const std::string& path, const std::string& typeName);
  std::unordered_map<std::string, BundleIndexEntry> entries_;
};

}  // namespace kestrel::app
