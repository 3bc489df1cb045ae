#pragma once
// What a remotely viewed device publishes to its control panel: each publish
// carries only the entries it names. The HUD's panel owns the model and
// installs it as the battle's device panel while it is up. Main thread only.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "character/core/BindableValue.h"

namespace kestrel::character {

struct DevicePanelState {
  bool resetFlag = false;
  std::optional<bool> hasTarget;
  std::optional<int> weaponIconId;
  std::optional<int> promptKind;
  std::optional<int> statusTextId;
  std::optional<std::array<float, 4>> statusColour;
  std::vector<std::string> statusArgs;
  std::function<void()> fireCallback;
};

/// Setting the model stores the value and hands it to the panel bound to it.
using DevicePanelModel = BindableValue<DevicePanelState>;

/// The battle's device panel model (the HUD slot); null while no panel is up.
class DevicePanel {
 public:
  static DevicePanelModel* GetModel();
  static void SetModel(DevicePanelModel* model);
};

}  // namespace kestrel::character
