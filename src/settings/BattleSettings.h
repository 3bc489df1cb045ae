#pragma once
// The battle settings asset ("settings/BattleSettings" below the resources
// folder). Without the asset, built-in defaults serve. Main thread only.

#include <string>

#include "engine/Color.h"
#include "engine/ScriptableObject.h"

namespace kestrel::settings {

/// The colours of the battle interface's equipment slots, by look.
struct HudSlotColors {
  engine::Color unavailableBackground{0.2f, 0.2f, 0.2f, 1};
  engine::Color unavailableForeground{0.5f, 0.5f, 0.5f, 1};
  engine::Color switchableBackground{0.3f, 0.3f, 0.3f, 1};
  engine::Color switchableForeground{1, 1, 1, 1};
  engine::Color currentBackground{1, 0.8f, 0.2f, 1};
  engine::Color currentForeground{1, 1, 1, 1};
  float unavailableAlpha = 0.5f;
};

class BattleSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "BattleSettings";
  static constexpr const char* kResourcePath = "settings/BattleSettings";

  struct MarkButtonSettings {
    /// The mark button group's alpha while the mark cools down.
    float CooldownAlpha = 0.5f;
  };

  struct ReplaySettings {
    /// Seconds a death replay rewinds.
    float DeathReplayRewind = 6.0f;
    /// Seconds a round replay rewinds.
    float RoundReplayRewind = 9.0f;
  };

  /// Registers the asset type and its fields (idempotent).
  static void Register();
  /// The loaded asset, or the defaults (logged once) when there is none.
  static const BattleSettings& GetInstance();

  MarkButtonSettings MarkButton;
  HudSlotColors SlotColors;
  ReplaySettings Replay;
};

}  // namespace kestrel::settings
