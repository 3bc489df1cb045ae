#pragma once
// A marker file under the persistent data folder that the start-up reads to
// take the update flow; testers set and clear it from the debug panel.

#include <filesystem>

namespace kestrel::session {

class UpdateFlowMarker {
 public:
  static constexpr const char* kFileName = "update_flow.marker";
  static std::filesystem::path Path();
  static bool Exists();
  /// False (logged) when the file cannot be written.
  static bool Create();
  static void Delete();
};

/// Whether the server data received is traced to the log.
class ServerDataTrace {
 public:
  static bool Enabled() { return Flag(); }
  static void SetEnabled(bool on) { Flag() = on; }

 private:
  static bool& Flag() {
    static bool on = false;
    return on;
  }
};

}  // namespace kestrel::session
