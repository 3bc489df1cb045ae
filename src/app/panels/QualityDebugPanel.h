#pragma once
// Testers' panel of rendering and diagnostic switches: fifteen rows showing
// their state and sixteen buttons flipping them, filled into the overlay's
// information panel and button list at start. It has no state of its own; a
// battle-only switch reads off (and its button does nothing) without a battle.

#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "util/DebugPanels.h"

namespace kestrel::app {

class QualityDebugPanel : public engine::Behaviour {
 public:
  static constexpr const char* kInfoPanelName = "InfoPanel";
  static constexpr const char* kButtonPanelName = "ButtonPanel";
  static constexpr const char* kOn = "On";
  static constexpr const char* kOff = "Off";
  static constexpr const char* kModeNames[3] = {"Full", "Lite", "Objects off"};
  static constexpr const char* kLowestMarker = " (lowest)";
  static constexpr const char* kHighestMarker = " (highest)";
  static constexpr const char* kPlainSuffix = "";
  static constexpr const char* kWarningsLevel = "Warnings";
  static constexpr const char* kOtherLevel = "Verbose";
  /// Button 12's object, the component it looks for and (among that one's children) the ones it switches.
  static constexpr const char* kEffectsObject = "BattleCamera";
  static constexpr int kRowCount = 15, kButtonCount = 16;

  static void Register();
  engine::Ref<util::DebugInfoPanel> GetInfoPanel() const { return info_; }
  engine::Ref<util::DebugButtonList> GetButtonPanel() const { return buttons_; }
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;

 private:
  void AddRows();
  void AddButtons();
  engine::Ref<util::DebugInfoPanel> info_;
  engine::Ref<util::DebugButtonList> buttons_;
};

}  // namespace kestrel::app
