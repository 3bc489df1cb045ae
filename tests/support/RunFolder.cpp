// Test processes run in their binary's own folder, as CTest runs them, so a
// binary started by hand from the source tree writes its default persistent
// and cache folders into the build tree instead of the checked-out files.
#include <filesystem>
#include <system_error>

namespace {

struct RunFolder {
  RunFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) std::filesystem::current_path(exe.parent_path(), ec);
  }
};

const RunFolder runFolder;

}  // namespace
