// Each test process runs in a fresh folder of its own, removed when it ends.
// The default persistent and cache folders are relative to it, so test
// processes run side by side (CTest starts one per test case) never share a
// preferences file or a cache, and a binary started by hand from the source
// tree writes nothing into the checked-out files.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct RunFolder {
  RunFolder() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "kestrel-run-XXXXXX").string();
    if (ec) pattern = "/tmp/kestrel-run-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      // No private folder: the binary's own folder, as before.
      const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
      if (!ec && exe.has_parent_path()) std::filesystem::current_path(exe.parent_path(), ec);
      return;
    }
    folder = pattern;
    std::filesystem::current_path(folder, ec);
  }
  ~RunFolder() {
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  std::filesystem::path folder;
};

const RunFolder runFolder;

}  // namespace
