#pragma once
// The battle settings asset ("settings/BattleSettings" below the resources
// folder). Without the asset, built-in defaults serve. Main thread only.

#include <string>

#include "engine/ScriptableObject.h"

namespace kestrel::settings {

class BattleSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "BattleSettings";
  static constexpr const char* kResourcePath = "settings/BattleSettings";

  struct MarkButtonSettings {
    /// The mark button group's alpha while the mark cools down.
    float CooldownAlpha = 0.5f;
  };

  /// Registers the asset type and its fields (idempotent).
  static void Register();
  /// The loaded asset, or the defaults (logged once) when there is none.
  static const BattleSettings& GetInstance();

  MarkButtonSettings MarkButton;
};

}  // namespace kestrel::settings
