#pragma once
// Where a bundle's file lies. Bundles the update flow downloaded are read from
// the persistent bundle root, every other bundle from the package's. A name
// that could leave its root (absolute, "..", backslash) gets no path.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrel::app {

class BundlePathProvider {
 public:
  virtual ~BundlePathProvider() = default;
  /// The file path of a bundle (or of a file beside the bundles); empty when none.
  virtual std::string GetPath(const std::string& bundleName) const = 0;
};

/// `root`/`name` for every safe name.
class RootBundlePathProvider : public BundlePathProvider {
 public:
  explicit RootBundlePathProvider(std::string root) : root_(std::move(root)) {}
  std::string GetPath(const std::string& bundleName) const override;
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

/// The package's bundle root.
class StreamingBundlePathProvider final : public RootBundlePathProvider {
 public:
  using RootBundlePathProvider::RootBundlePathProvider;
};

/// The persistent (downloaded) bundle root.
class PersistentBundlePathProvider final : public RootBundlePathProvider {
 public:
  using RootBundlePathProvider::RootBundlePathProvider;
};

/// A provider that only answers for some names.
class ConditionalBundlePathProvider : public BundlePathProvider {
 public:
  virtual bool Has(const std::string& bundleName) const = 0;
};

/// The bundles named by the update flow's bundle list, at the paths an inner provider gives.
class PatchedFilePathProvider final : public ConditionalBundlePathProvider {
 public:
  PatchedFilePathProvider(const std::vector<std::string>& patchedNames, std::unique_ptr<BundlePathProvider> inner);
  bool Has(const std::string& bundleName) const override;
  std::string GetPath(const std::string& bundleName) const override;
  size_t count() const { return paths_.size(); }

 private:
  std::unordered_map<std::string, std::string> paths_;
};

/// Asks each conditional provider in order, else the default one.
class CompositeBundlePathProvider final : public BundlePathProvider {
 public:
  explicit CompositeBundlePathProvider(std::unique_ptr<BundlePathProvider> fallback) : fallback_(std::move(fallback)) {}
  void Add(std::unique_ptr<ConditionalBundlePathProvider> provider) { conditional_.push_back(std::move(provider)); }
  std::string GetPath(const std::string& bundleName) const override;

 private:
  std::vector<std::unique_ptr<ConditionalBundlePathProvider>> conditional_;
  std::unique_ptr<BundlePathProvider> fallback_;
};

}  // namespace kestrel::app
