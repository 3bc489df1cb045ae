#pragma once
// The key material of the script cipher as a built-in settings asset
// ("settings/ScriptCipher"). The build's encipher tool reads the same file
// (kestrel-encipher --settings), so the shipped scripts and the client agree.
// Every member is hex text; an empty member keeps the built-in value. The
// values are secret: they are never logged.

#include <string>

#include "engine/ScriptableObject.h"

namespace kestrel::app {

class ScriptCipherSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "ScriptCipherSettings";
  static constexpr const char* kResourcePath = "settings/ScriptCipher";

  /// Registers the asset type and its serialized fields (idempotent).
  static void Register();
  /// Hands the asset's key material to the script cipher. Without the asset
  /// the built-in pair is used; a malformed member is logged by name and the
  /// built-in pair is used as a whole.
  static void Apply();

  std::string key;
  std::string iv;
  std::string mask;
  std::string prefixMarker;
};

}  // namespace kestrel::app
