#pragma once
// The fixed roots and names of the client's file layout. The persistent root
// is the engine's persistent data path plus a separator, computed on first use
// and kept until the engine's folders are configured anew; the other roots
// and the paths below them are kept the same way.

#include <cstdint>
#include <string>

#include "engine/Application.h"

namespace kestrel::app {

/// A path made from the engine's folders: computed on first use and again
/// only after engine::Application::Configure. Main thread only.
class FolderDerivedPath {
 public:
  template <class F>
  const std::string& Get(F make) {
    const uint64_t now = engine::Application::ConfigurationCount();
    if (!made_ || configuration_ != now) {
      value_ = make();
      configuration_ = now;
      made_ = true;
    }
    return value_;
  }

 private:
  bool made_ = false;
  uint64_t configuration_ = 0;
  std::string value_;
};

class AppPaths {
 public:
  static constexpr const char* kSeparator = "/";
  static constexpr const char* kIndexFileName = "bundles.index";
  static constexpr const char* kManifestBundleName = "bundles";
  static constexpr const char* kPersistentFolderAName = "data";
  static constexpr const char* kPersistentFolderBName = "staging";

  static const std::string& GetPersistentRoot();
  static const std::string& PackageRoot();
  static const std::string& PersistentFolderA();
  static const std::string& PersistentFolderB();
  static std::string IndexFileName() { return kIndexFileName; }
  static std::string ManifestBundleName() { return kManifestBundleName; }

  /// The platform's path join: `b` alone when it is absolute, else a + separator + b.
  static std::string Combine(const std::string& a, const std::string& b);
  /// How many times the engine was asked for the persistent data path (diagnostics).
  static int PersistentQueries();
};

}  // namespace kestrel::app
