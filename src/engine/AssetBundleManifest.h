#pragma once
// The bundle manifest: every bundle of a build and its direct dependencies.
// Stored as a text asset of type "AssetBundleManifest" in the manifest bundle:
//
//   kestrel-bundle-manifest 1
//   <bundle> TAB <dependency> TAB <dependency> ...
//
// One line per bundle, dependencies in the order the bundle lists them. Every
// name is a safe relative path (see IsSafeBundlePath) and every dependency is
// itself listed; anything else refuses the whole manifest.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace kestrel::engine {

/// True for a non-empty relative path that cannot leave its root: no leading
/// '/', no drive or backslash, no empty, "." or ".." segment, no control bytes.
bool IsSafeBundlePath(std::string_view path);

class AssetBundleManifest final : public Object {
 public:
  static constexpr std::string_view kTypeName = "AssetBundleManifest";
  static constexpr std::string_view kHeader = "kestrel-bundle-manifest 1";

  using Bundles = std::vector<std::pair<std::string, std::vector<std::string>>>;

  /// Parses manifest text; null with the reason in `error` when it is not valid.
  static std::shared_ptr<AssetBundleManifest> Parse(std::span<const uint8_t> bytes, std::string& error);
  /// The text of a manifest of these bundles (no checks; Parse checks).
  static std::string Write(const Bundles& bundles);

  explicit AssetBundleManifest(Bundles bundles) : Object("AssetBundleManifest"), bundles_(std::move(bundles)) {}

  std::vector<std::string> GetAllAssetBundles() const;
  /// Direct dependencies in the listed order; empty for an unknown bundle.
  std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
  /// Every dependency, depth first, each once; a cycle is cut where it closes.
  std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

 private:
  const std::vector<std::string>* Find(std::string_view bundle) const;
  Bundles bundles_;
};

}  // namespace kestrel::engine
