#pragma once
// The application bundle of the SDK layer: the engine's data folder.

#include <optional>
#include <string>

namespace kestrel::platform::sdk {

class SdkBundle {
 public:
  /// The full path of a resource ("vantelsdk/sdkconfig.json") below the data folder.
  static std::string Path(const std::string& resource);
  /// The resource's bytes; nothing when it is missing or unreadable.
  static std::optional<std::string> Read(const std::string& resource);
};

/// Native log lines of the SDK layer (the engine console through Log).
void SdkLog(const std::string& line);
void SdkLogError(const std::string& line);

}  // namespace kestrel::platform::sdk
