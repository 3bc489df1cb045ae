#pragma once
// The fixed roots and names of the client's file layout. The persistent root
// is the engine's persistent data path plus a separator, computed on first use
// and never changed afterwards; the other roots are fixed on first use too.

#include <string>

namespace kestrel::app {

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
