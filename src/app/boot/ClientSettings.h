#pragma once
// The client settings asset, a built-in resource the application context
// loads once before the boot scripts run (the update system reads it too):
// twenty-one fields in a fixed order, types and defaults; the stored asset
// overrides the defaults. The scripts read and write every field and can
// make fresh instances with the defaults; writes change the loaded asset
// in memory only.

#include <string>

#include "engine/ScriptableObject.h"

namespace kestrel::app {

class ClientSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "ClientSettings";
  /// Its resource name below the resources folder.
  static constexpr const char* kResourcePath = "settings/ClientSettings";

  /// Registers the asset type and its serialized fields (idempotent).
  static void Register();

  // In storage order.
  /// 1. The update may go on when the server's version is older than the client's.
  bool NewerClientAllowed = false;
  /// 2. Switches the update's remote folder.
  bool FolderSwitch = false;
  /// 3. Resource name of an object the application context keeps (empty: none).
  std::string SharedObject;
  /// 4. Copied into the runtime detail level when 0 or more.
  int DetailLevel = 3;
  /// 5. Read by the sound start-up.
  int SoundByte = 60;
  /// 6. Instantiates the debug panel after start-up.
  bool DebugPanel = false;
  /// 7. The start screen asks the server whether to update.
  bool FirstRequestEnabled = true;
  /// 8. Whether the start screen runs the update when the notice file gave no answer.
  bool UpdateCheckDefault = false;
  /// 9. For the scripts.
  bool Flag9 = false;
  /// 10. The platform's name in update addresses.
  std::string PlatformName;
  /// 11. For the scripts; also the region report server's address.
  std::string Text11 = "default";
  /// 12. The script cipher mode (0: enciphered scripts; 10 for fresh instances).
  int CipherMode = 10;
  /// 13, 14. For the scripts.
  std::string Text13 = "default";
  std::string Text14 = "default";
  /// 15, 16. For the scripts.
  bool Flag15 = false;
  bool Flag16 = false;
  /// 17. For the scripts.
  std::string Text17 = "default";
  /// 18, 19. For the scripts.
  bool Flag18 = true;
  bool Flag19 = false;
  /// 20. Voice chat is offered (the voice bridge does nothing without it).
  bool VoiceChatEnabled = true;
  /// 21. The battle's lean buttons also switch the aim mode on and off.
  bool LeanButtonsToggleMode = false;

  /// The text the application context copies (position 3).
  const std::string& ContextText() const { return SharedObject; }
  int ScriptCipherMode() const { return CipherMode; }
};

}  // namespace kestrel::app
