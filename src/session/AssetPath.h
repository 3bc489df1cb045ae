#pragma once
// Asset paths from their parts.

#include <string>

namespace kestrel::session {

struct AssetPath {
  /// folder/subfolder/file without its extension; empty parts and their '/' left out.
  static std::string Combine(const std::string& folder, const std::string& subfolder, const std::string& fileName);
};

}  // namespace kestrel::session
