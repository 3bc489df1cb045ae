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
  return last == '/' || last == '\\' ? a + b : a + kSeparator + b;
}

const std::string& AppPaths::GetPersistentRoot() {
  static const std::string root = [] {
    ++gQueries;
    return engine::Application::persistentDataPath() + kSeparator;
  }();
  return root;
}

const std::string& AppPaths::PackageRoot() {
  static const std::string root = engine::Application::streamingAssetsPath() + kSeparator;
  return root;
}

const std::string& AppPaths::PersistentFolderA() {
  static const std::string folder = Combine(GetPersistentRoot(), kPersistentFolderAName);
  return folder;
}

const std::string& AppPaths::PersistentFolderB() {
  static const std::string folder = Combine(GetPersistentRoot(), kPersistentFolderBName);
  return folder;
}

int AppPaths::PersistentQueries() { return gQueries; }

}  // namespace kestrel::app
