/*
 * Writes one fixed log line and builds the project path from the engine's data path by text alone.
 */
#include "render/scene/SmallTypes.h"

#include "core/Log.h"
#include "engine/Application.h"

namespace kestrel::render {

void FlagSettings::LogNotice() { Log::Info("FlagSettings: notice"); }

const std::string& ProjectPathUtil::Name() {
  static const std::string name = "project";
  return name;
}

std::string ProjectPathUtil::GetPath() { return GetPath(engine::Application::dataPath()); }

std::string ProjectPathUtil::GetPath(const std::string& dataPath) {
  const size_t at = dataPath.find(kMarker);
  // With "/game/data/x" the marker is at 5, giving "/game/project".
  return (at == std::string::npos ? dataPath : dataPath.substr(0, at)) + kSeparator + Name();
}

}  // namespace kestrel::render
