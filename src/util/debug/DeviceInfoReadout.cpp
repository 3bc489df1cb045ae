/*
 * Shows device facts as rows of a debug panel. Start looks the panel up below its own object and
 * hands it to Fill, which can also be called directly with another panel.
 */
#include "util/debug/DeviceInfoReadout.h"

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "engine/Transform.h"
#include "util/DebugPanels.h"

namespace kestrel::util {

namespace {
std::string Megabytes(int mb) { return std::to_string(mb) + " MB"; }
}  // namespace

// The length is tested first because size() - 4 is unsigned and would wrap for a shorter id.
// "ABCDEF12" becomes "****EF12"; an id of four characters or fewer comes back whole.
std::string DeviceInfoReadout::Mask(const std::string& id) {
  if (id.size() <= 4) return id;
  return std::string(id.size() - 4, '*') + id.substr(id.size() - 4);
}

void DeviceInfoReadout::Start() {
  engine::Ref<engine::Transform> child = transform()->Find(kPanelPath);
  // Without the child, or without a panel component on it, no row is added.
  engine::Ref<DebugInfoPanel> panel = child ? child->gameObject()->GetComponent<DebugInfoPanel>() : nullptr;
  if (panel) Fill(*panel);
}

void DeviceInfoReadout::Fill(DebugInfoPanel& panel) {
  using engine::SystemInfo;
  const SystemInfo::Report& r = SystemInfo::Values();
  // The value is taken by value so that temporaries and copied report fields can both be moved on.
  auto row = [&panel](const char* label, std::string value) { panel.AddRow(label, std::move(value), nullptr); };
  row("Operating system", r.operatingSystem);
  row("Memory", Megabytes(r.systemMemorySize));
  row("Processor", r.processorType);
  row("Processor count", std::to_string(r.processorCount));
  row("Graphics device", SystemInfo::graphicsDeviceName());
  row("Graphics type", r.graphicsDeviceType);
  row("Graphics memory", Megabytes(r.graphicsMemorySize));
  row("Graphics id", std::to_string(r.graphicsDeviceID));
  row("Graphics vendor", r.graphicsDeviceVendor);
  row("Graphics vendor id", std::to_string(r.graphicsDeviceVendorID));
  row("Device model", SystemInfo::deviceModel());
  row("Device name", r.deviceName);
  row("Device type", r.deviceType);
  row("Device id", Mask(SystemInfo::deviceUniqueIdentifier()));
  // The cast drops the fraction: 401.6 is shown as 401.
  row("Screen dpi", std::to_string(static_cast<int>(engine::Screen::dpi())));
  const engine::Resolution mode = engine::Screen::currentResolution();
  row("Resolution", std::to_string(mode.width) + " x " + std::to_string(mode.height));
}

}  // namespace kestrel::util
