/*
 * Joins path parts into one asset name without extension.
 */
#include "session/AssetPath.h"

namespace kestrel::session {

std::string AssetPath::Combine(const std::string& folder, const std::string& subfolder, const std::string& fileName) {
  std::string out;
  out.reserve(folder.size() + subfolder.size() + fileName.size() + 2);
  if (!folder.empty()) out.append(folder).push_back('/');
  if (!subfolder.empty()) out.append(subfolder).push_back('/');
  // Only the last dot cuts: "ui", "", "icon.big.png" give "ui/icon.big"; a name without a dot
  // stays whole.
  size_t dot = fileName.rfind('.');
  out.append(fileName, 0, dot == std::string::npos ? fileName.size() : dot);
  return out;
}

}  // namespace kestrel::session
