// Arbitrary text as the content panel's YAML file: it reads as a config or
// as nothing, and every path it names resolves inside the content folder or
// not at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/YamlUtil.h"
#include "engine/Debug.h"
#include "ui/widgets/ContentFilePanel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool setUp = [] {
    kestrel::engine::Debug::SetLogEnabled(false);
    kestrel::ui::ContentFilePanel::SetContentFolderSource([] { return std::string("/content/root"); });
    return true;
  }();
  (void)setUp;
  using kestrel::ui::ContentFilePanel;
  auto config = kestrel::YamlUtil::Deserialize<kestrel::ui::ContentPanelConfig>(
      std::string(reinterpret_cast<const char*>(data), size));
  if (!config) return 0;
  for (const std::string* p : {&config->TextFileA, &config->ImageFileA, &config->TextFileB, &config->ImageFileB}) {
    std::string full = ContentFilePanel::ResolvePath(*p);
    if (full.empty()) continue;
    if (full.rfind("/content/root/", 0) != 0 || full.find("/../") != std::string::npos) std::abort();
  }
  return 0;
}
