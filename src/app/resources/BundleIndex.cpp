/*
 * Maps an asset path and type name to the bundle that holds the asset. Read fills the map through
 * Add, and both lookups build the same combined key.
 */
#include "app/resources/BundleIndex.h"

#include "engine/AssetBundleIndex.h"

namespace kestrel::app {

std::string BundleIndex::Key(const std::string& path, const std::string& typeName) {
  std::string k;
  k.reserve(path.size() + typeName.size() + 1);
  // The separator keeps pairs apart: without it, ("ab", "c") and ("a", "bc") would both give
  // "abc".
  k.append(path).push_back('\0');  // neither part holds a NUL
  k.append(typeName);
  return k;
}

bool BundleIndex::Read(std::span<const uint8_t> bytes, std::string& error) {
  entries_.clear();
  std::vector<engine::AssetBundleIndexEntry> parsed;
  if (!engine::AssetBundleIndex::Parse(bytes, parsed, error)) return false;
  entries_.reserve(parsed.size());
  for (auto& e : parsed) {
    // The result of Add is ignored, so the first of two entries with the same key stays.
    Add({std::move(e.bundleName), std::move(e.assetName), std::move(e.assetPathKey), std::move(e.typeName)});
  }
  return true;
}

bool BundleIndex::Add(BundleIndexEntry entry) {
  // The key is built first, because the entry is moved from in the next statement.
  std::string key = Key(entry.AssetPathKey, entry.TypeName);
  return entries_.emplace(std::move(key), std::move(entry)).second;
}

const BundleIndexEntry* BundleIndex::TryGet(const std::string& path, const std::string& typeName) const {
  auto it = entries_.find(Key(path, typeName));
  return it == entries_.end() ? nullptr : &it->second;
}

bool BundleIndex::TryGet(const std::string& path, const std::string& typeName, std::string& bundleName,
                         std::string& assetName) const {
  const BundleIndexEntry* e = TryGet(path, typeName);
  // On a miss both output strings keep their old values.
  if (!e) return false;
  bundleName = e->BundleName;
  assetName = e->AssetName;
  return true;
}

}  // namespace kestrel::app
