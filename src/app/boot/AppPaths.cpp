/*
 * Builds the client's root folders from the engine's paths, each cached in a function-local static
 * that is rebuilt once the engine's configuration count has changed.
 */
#include "app/boot/AppPaths.h"

#include "engine/Application.h"

namespace kestrel::app {

namespace {
int gQueries = 0;
}

std::string AppPaths::Combine(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (b.front() == '/') return b;
  char last = a.back();
  // A slash or backslash ending `a` already serves as the separator: "x/" with "data" gives
  // "x/data", the same as "x" with "data".
  return last == '/' || last == '\\' ? a + b : a + kSeparator + b;
}

const std::string& AppPaths::GetPersistentRoot() {
  static FolderDerivedPath root;
  return root.Get([] {
    // Counts rebuilds of the root, not calls to the getter.
    ++gQueries;
    return engine::Application::persistentDataPath() + kSeparator;
  });
}

const std::string& AppPaths::PackageRoot() {
  static FolderDerivedPath root;
  return root.Get([] { return engine::Application::streamingAssetsPath() + kSeparator; });
}

const std::string& AppPaths::PersistentFolderA() {
  static FolderDerivedPath folder;
  return folder.Get([] { return Combine(GetPersistentRoot(), kPersistentFolderAName); });
}

const std::string& AppPaths::PersistentFolderB() {
  static FolderDerivedPath folder;
  return folder.Get([] { return Combine(GetPersistentRoot(), kPersistentFolderBName); });
}

int AppPaths::PersistentQueries() { return gQueries; }

}  // namespace kestrel::app
