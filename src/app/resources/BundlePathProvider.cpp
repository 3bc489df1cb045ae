/*
 * Maps bundle names to file paths: by joining a checked name to a root, by looking it up in a
 * table filled once at construction, or by asking a chain of providers. An empty string stands for
 * "no path" throughout.
 */
#include "app/resources/BundlePathProvider.h"

#include "core/Log.h"
#include "engine/AssetBundleManifest.h"

namespace kestrel::app {

std::string RootBundlePathProvider::GetPath(const std::string& bundleName) const {
  if (!engine::IsSafeBundlePath(bundleName)) {
    Log::Error("BundlePathProvider: refused a bundle name that leaves the bundle folder: " + bundleName);
    return {};
  }
  return root_ + "/" + bundleName;
}

PatchedFilePathProvider::PatchedFilePathProvider(const std::vector<std::string>& patchedNames,
                                                 std::unique_ptr<BundlePathProvider> inner) {
  // Names the inner provider refuses are left out, so Has answers false for them and a composite
  // moves on. A repeated name just overwrites its entry.
  for (const std::string& name : patchedNames) {
    std::string path = inner ? inner->GetPath(name) : std::string();
    if (!path.empty()) paths_[name] = std::move(path);
  }
}

bool PatchedFilePathProvider::Has(const std::string& bundleName) const { return paths_.count(bundleName) != 0; }

std::string PatchedFilePathProvider::GetPath(const std::string& bundleName) const {
  auto it = paths_.find(bundleName);
  return it == paths_.end() ? std::string() : it->second;
}

std::string CompositeBundlePathProvider::GetPath(const std::string& bundleName) const {
  // The first provider that has the name decides; later ones and the fallback are not asked.
  for (const auto& p : conditional_) {
    if (p->Has(bundleName)) return p->GetPath(bundleName);
  }
  return fallback_ ? fallback_->GetPath(bundleName) : std::string();
}

}  // namespace kestrel::app
