#include "platform/sdk/core/SdkBundle.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Log.h"
#include "engine/Application.h"

namespace kestrel::platform::sdk {

std::string SdkBundle::Path(const std::string& resource) {
  return (std::filesystem::path(engine::Application::dataPath()) / resource).string();
}

std::optional<std::string> SdkBundle::Read(const std::string& resource) {
  std::error_code ec;
  std::filesystem::path path = Path(resource);
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

void SdkLog(const std::string& line) { Log::Info(line); }
void SdkLogError(const std::string& line) { Log::Error(line); }

}  // namespace kestrel::platform::sdk
