/*
 * Holds the device names and battery level that the host sets and hands them back unchanged. Each
 * value is a function-local static, created on first use, so it is ready even when another static
 * initialiser asks for it.
 */
#include "engine/SystemInfo.h"

namespace kestrel::engine {

namespace {
std::string& DeviceName() {
  static std::string name;
  return name;
}
std::string& Model() {
  static std::string model = "Headless";
  return model;
}
std::string& UniqueId() {
  static std::string id = "headless";
  return id;
}
float& Battery() {
  static float level = -1;
  return level;
}
}  // namespace

// The reference is to the stored string itself, so a later Set changes what a holder sees.
const std::string& SystemInfo::graphicsDeviceName() { return DeviceName(); }
void SystemInfo::SetGraphicsDeviceName(std::string_view name) { DeviceName() = std::string(name); }
const std::string& SystemInfo::deviceModel() { return Model(); }
void SystemInfo::SetDeviceModel(std::string_view model) { Model() = std::string(model); }
const std::string& SystemInfo::deviceUniqueIdentifier() { return UniqueId(); }
void SystemInfo::SetDeviceUniqueIdentifier(std::string_view id) { UniqueId() = std::string(id); }
float SystemInfo::batteryLevel() { return Battery(); }
void SystemInfo::SetBatteryLevel(float level) { Battery() = level; }

}  // namespace kestrel::engine
