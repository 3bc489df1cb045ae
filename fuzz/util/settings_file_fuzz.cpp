// Any bytes as the settings file through the store's load: the store must
// end with a current record whose lists have the lengths their readers index,
// and a record it keeps must save and read back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "util/SettingsStore.h"

namespace {

const std::filesystem::path& Root() {
  static const std::filesystem::path root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-settings-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel::util;
  if (size > 8192) return 0;
  // Damaged inputs leave numbered copies beside the file: start each input with none.
  std::error_code ec;
  std::filesystem::remove_all(Root() / SettingsStore::kFolder, ec);
  SettingsStore store(Root());
  {
    std::ofstream out(store.GetPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  store.Load(30);
  const SettingsRecord& r = store.Record();
  if (r.version <= 8) std::abort();
  const size_t lengths[4] = {6, 6, 2, 2};
  for (size_t g = 0; g < 4; ++g) {
    if (r.sensitivity.groups[g].values.size() != lengths[g]) std::abort();
  }
  if (r.audio.volumes.size() != 6) std::abort();
  if (!store.Save()) std::abort();
  SettingsStore again(Root());
  again.Load(30);
  if (again.Record().general.frameRate != r.general.frameRate || again.Record().slot.scheme != r.slot.scheme)
    std::abort();
  return 0;
}
