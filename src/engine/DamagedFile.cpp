/*
 * Picks a numbered name beside a damaged file and renames the file to it, so the copy stays in the
 * same directory.
 */
#include "engine/DamagedFile.h"

#include <string>

namespace kestrel::engine {

std::filesystem::path CorruptCopyPath(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path aside = file;
  aside += ".corrupt";
  // A failed existence check counts as absent here, which ends the search instead of throwing.
  for (int n = 2; std::filesystem::exists(aside, ec) && n <= 1000; ++n) {
    aside = file;
    aside += ".corrupt." + std::to_string(n);
  }
  return aside;
}

std::filesystem::path KeepDamagedCopy(const std::filesystem::path& file, std::error_code& error) {
  std::filesystem::path aside = CorruptCopyPath(file);
  std::filesystem::rename(file, aside, error);
  if (error) return {};
  return aside;
}

}  // namespace kestrel::engine
