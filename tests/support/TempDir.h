#pragma once
// A fresh folder under the system's temp folder, removed with its contents.
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view rel) const { return path_ / rel; }

  /// Writes a file below the folder (parents created) and returns its path.
  std::filesystem::path Write(std::string_view rel, std::string_view bytes) const;
  /// Reads a whole file as bytes.
  static std::string Read(const std::filesystem::path& p);

 private:
  std::filesystem::path path_;
};

/// The source tree (for checked-in data), from the test environment.
std::filesystem::path SourceDir();
/// The build tree (for data made at build time: packed tables, enciphered scripts).
std::filesystem::path BinaryDir();

}  // namespace kestrel::testing
