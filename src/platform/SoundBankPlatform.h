#pragma once
// A custom platform folder name the sound banks may be read from. Nothing in
// the program sets it; the sound engine uses its own name while it is unset
// or empty.

#include <optional>
#include <string>

namespace kestrel::platform {

class SoundBankPlatform {
 public:
  static constexpr const char* kDefaultFolder = "Linux";
  static const std::optional<std::string>& Name();
  static void SetName(std::optional<std::string> name);
  /// The name when set and not empty, else the default folder.
  static std::string FolderName();
};

}  // namespace kestrel::platform
