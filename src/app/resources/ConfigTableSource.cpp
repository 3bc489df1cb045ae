/*
 * Fetches the raw bytes of a config table by name. Install hands Read to the config registry, and
 * Read picks between two routes: the resource manager and a packed file on disk. Both give back a
 * plain copy of the bytes, so the caller holds no asset afterwards.
 */
#include "app/resources/ConfigTableSource.h"

#include <fstream>
#include <iterator>

#include "app/resources/BundleCache.h"
#include "app/resources/ResourceManager.h"
#include "config/ConfigTables.h"
#include "core/Log.h"
#include "engine/AssetBundle.h"
#include "engine/Resources.h"

namespace kestrel::app {

namespace {
const AssetType& TextType() { return AssetType::Of<engine::TextAsset>(); }

/// A text asset's bytes; bundles without a text decoder hold raw assets.
std::optional<std::vector<uint8_t>> BytesOf(const engine::Object* asset) {
  // A null asset fails both casts and ends as nullopt, so a failed load needs no check of its own.
  if (auto* text = dynamic_cast<const engine::TextAsset*>(asset)) {
    return std::vector<uint8_t>(text->bytes().begin(), text->bytes().end());
  }
  if (auto* raw = dynamic_cast<const engine::RawAsset*>(asset)) return raw->bytes();
  return std::nullopt;
}

/// Load, copy, give back at once: the manager's delayed release frees the asset.
std::optional<std::vector<uint8_t>> ThroughResourceManager(const std::string& path) {
  ResourceManager& rm = ResourceManager::GetInstance();
  engine::Ref<engine::Object> asset = rm.Load(path, TextType());
  std::optional<std::vector<uint8_t>> bytes = BytesOf(asset.get());
  rm.Unload(path, TextType());
  return bytes;
}

std::optional<std::vector<uint8_t>> FromPackedFolder(const std::string& name) {
  std::ifstream in(config::ConfigTables::TableFolder() + "/" + name + ".tbl", std::ios::binary);
  // A missing file gives nullopt and lets Read go on. An empty file gives an empty vector, which
  // counts as found and ends the search.
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The name is pasted into a file path, so separators and ".." are refused; "a..b" is refused too.
bool SafeName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}
}  // namespace

void ConfigTableSource::Install() { config::ConfigTables::SetBytesLoader(&ConfigTableSource::Read); }

std::optional<std::vector<uint8_t>> ConfigTableSource::Read(const std::string& name) {
  if (!SafeName(name)) {
    Log::Error("ConfigTableSource: refused the table name '" + name + "'");
    return std::nullopt;
  }
  const std::string path = std::string(kTablePathPrefix) + name;
  // The index is asked with the normalised path, and a null index counts as not holding the table.
  const BundleIndex* index = BundleCache::GetInstance().GetIndex();
  if (index && index->TryGet(ResourceManager::NormalizePath(path), TextType().name())) {
    return ThroughResourceManager(path);
  }
  if (auto bytes = FromPackedFolder(name)) return bytes;
  return ThroughResourceManager(path);
}

}  // namespace kestrel::app
