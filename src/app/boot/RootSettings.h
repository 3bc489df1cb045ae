#pragma once
// The application's root settings asset, a built-in resource read by the
// application context and the update system.

#include <string>

#include "engine/ScriptableObject.h"

namespace kestrel::app {

class RootSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "RootSettings";
  /// Its resource name below the resources folder.
  static constexpr const char* kResourcePath = "settings/RootSettings";

  /// Registers the asset type and its serialized fields (idempotent).
  static void Register();

  bool NewerClientAllowed = false;
  std::string PlatformName;
  bool FirstRequestEnabled = true;
  bool FolderSwitch = false;
  /// The script cipher mode (0: enciphered scripts).
  int CipherMode = 0;
  /// Copied into the runtime detail level when 0 or more.
  int DetailLevel = -1;
  /// Instantiates the debug panel after start-up.
  bool DebugPanel = false;
  /// Whether the start screen runs the update when the notice file gave no answer.
  bool UpdateCheckDefault = false;
  /// Resource name of an object the application context keeps (empty: none).
  std::string SharedObject;
  /// Read by the sound start-up.
  int SoundByte = 0;
};

}  // namespace kestrel::app
