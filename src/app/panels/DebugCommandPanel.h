#pragma once
// Testers' command buttons: each pokes one part of the client (the battle
// channel, the lobby connection, the interface's display, the log console,
// the update flow marker, the server data trace, fixed lobby requests and
// fixed script chunks). The buttons are added once, when the panel starts.

#include <memory>

#include "engine/Behaviour.h"
#include "util/DebugPanels.h"

namespace kestrel::app {

class DebugCommandPanel final : public engine::Behaviour {
 public:
  static constexpr const char* kTabPanelPath = "Commands";
  static constexpr const char* kChunkName = "=debug";
  static constexpr const char* kRequestText = "debug";
  static constexpr int kButtonCount = 18;

  /// True until the hide-interface button is pressed an odd number of times.
  static bool InterfaceShown();
  static void SetInterfaceShown(bool shown);

  void RegisterCommands();
  util::DebugTabPanel* GetTabPanel() const { return panel_; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<DebugCommandPanel>(); }

 protected:
  void Start() override;

 private:
  util::DebugTabPanel* panel_ = nullptr;
};

}  // namespace kestrel::app
