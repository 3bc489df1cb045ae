#pragma once
// Module 702. Attaches the native SDK to the script state. Holds no state
// yet beyond the device record that the sign-in report carries.

#include <string>
#include <utility>

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::platform {

/// What the native SDK reports of the device; read as one value by the sign-in report.
struct SdkDeviceRecord {
  std::string platform = "headless";
  std::string model;
  std::string systemVersion;
};

class SdkBridgeModule final : public Singleton<SdkBridgeModule>, public ModuleBase {
 public:
  static constexpr int kModuleId = 702;

  const SdkDeviceRecord& GetDeviceRecord() const { return device_; }
  void SetDeviceRecord(SdkDeviceRecord record) { device_ = std::move(record); }

 private:
  friend class Singleton<SdkBridgeModule>;
  SdkBridgeModule() = default;
  SdkDeviceRecord device_;
};

}  // namespace kestrel::platform
