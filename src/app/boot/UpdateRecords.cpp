/*
 * Turns update records into text, as an entry's path below its folder and a version's display
 * forms, and checks entry paths before use.
 */
#include "app/boot/UpdateRecords.h"

#include <filesystem>

namespace kestrel::app {

std::string ResourceEntry::RelativePath() const { return Folder.empty() ? Name : Folder + "/" + Name; }

bool ResourceEntry::IsSafePath() const {
  if (Name.empty() || Name == "." || Name == ".." || Name.find_first_of("/\\") != std::string::npos) return false;
  if (Name.find('\0') != std::string::npos || Folder.find('\0') != std::string::npos) return false;
  // Backslashes become slashes in a copy, so "a\..\b" splits into parts and its ".." is found even
  // where a backslash is no separator.
  std::string folder = Folder;
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  if (!folder.empty() && folder.front() == '/') return false;
  if (folder.size() >= 2 && folder[1] == ':') return false;  // drive letters
  for (const auto& part : std::filesystem::path(folder)) {
    if (part == "..") return false;
  }
  return true;
}

std::string ServerVersionInfo::VersionText() const {
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Patch);
}
std::string ServerVersionInfo::FullText() const { return VersionText() + " (" + ListHash + ")"; }

}  // namespace kestrel::app
