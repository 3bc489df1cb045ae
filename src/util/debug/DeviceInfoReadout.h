#pragma once
// The device information page of a debug panel: sixteen rows of what the
// device reports (system, memory, processor, graphics device, model, screen).
// The device's unique identifier is shown masked to its last four characters.
// Main thread only.

#include <memory>
#include <string>

#include "engine/Behaviour.h"

namespace kestrel::util {

class DebugInfoPanel;

class DeviceInfoReadout final : public engine::Behaviour {
 public:
  /// Where the panel sits below the readout's object.
  static constexpr const char* kPanelPath = "Panel";
  static void Fill(DebugInfoPanel& panel);
  /// All but the last four characters replaced by '*'.
  static std::string Mask(const std::string& id);
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<DeviceInfoReadout>(*this); }

 protected:
  void Start() override;
};

}  // namespace kestrel::util
