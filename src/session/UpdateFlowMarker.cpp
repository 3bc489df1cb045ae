/*
 * Represents a yes-or-no switch as an empty file, where only its existence counts. File system
 * calls use the error_code forms, so their failures do not throw, and Exists then answers false.
 */
#include "session/UpdateFlowMarker.h"

#include <fstream>
#include <system_error>

#include "core/Log.h"
#include "engine/Application.h"

namespace kestrel::session {

std::filesystem::path UpdateFlowMarker::Path() {
  return std::filesystem::path(engine::Application::persistentDataPath()) / kFileName;
}

bool UpdateFlowMarker::Exists() {
  std::error_code ec;
  return std::filesystem::exists(Path(), ec);
}

bool UpdateFlowMarker::Create() {
  std::error_code ec;
  // The result is ignored because opening the file below shows whether the folder is usable.
  std::filesystem::create_directories(Path().parent_path(), ec);
  std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
  if (!out) {
    Log::Error("The update flow marker cannot be written: " + Path().string());
    return false;
  }
  return true;
}

void UpdateFlowMarker::Delete() {
  std::error_code ec;
  std::filesystem::remove(Path(), ec);
}

}  // namespace kestrel::session
