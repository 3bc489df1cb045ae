#pragma once
// Module 702. Attaches the native SDK to the script state. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::platform {

class SdkBridgeModule final : public Singleton<SdkBridgeModule>, public ModuleBase {
 public:
  static constexpr int kModuleId = 702;

 private:
  friend class Singleton<SdkBridgeModule>;
  SdkBridgeModule() = default;
};

}  // namespace kestrel::platform
