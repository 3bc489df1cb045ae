// Arbitrary bytes as a layout file: the reader gives a layout (the empty one
// after a logged error) and never crashes; what it gives writes and reads back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/Log.h"
#include "core/YamlUtil.h"
#include "util/HudLayoutStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrel::Log::SetLevel(0);
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("hud_layout_fuzz_" + std::to_string(getpid()));
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const kestrel::util::HudLayoutData layout = kestrel::util::ReadHudLayoutFile(path);
  const std::string text = kestrel::YamlUtil::Serialize(layout);
  auto back = kestrel::YamlUtil::Deserialize<kestrel::util::HudLayoutData>(text);
  if (!back || back->values.size() != layout.values.size()) __builtin_trap();
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return 0;
}
