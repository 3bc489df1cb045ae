#pragma once
// Module 702: attaches the native SDK to the script environment during
// start-up (after the application context's boot scripts, 701) and keeps
// the scripts' SDK table, from which the game reads two texts (the first is
// the device record that the sign-in report carries).

#include <memory>
#include <string>

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::script {
class LuaEnv;
class LuaTableRef;
}  // namespace kestrel::script
namespace kestrel::platform::sdk {
class SdkBridge;
}

namespace kestrel::platform {

class SdkBridgeModule final : public Singleton<SdkBridgeModule>, public ModuleBase {
 public:
  static constexpr int kModuleId = 702;
  static constexpr const char* kNoResultLine = "sdk: the script text function returned nothing";

  /// First step: bridge, native binding, attach, the SDK table; then one yield.
  engine::EnumeratorPtr Init() override;

  /// The scripts' first text (the device record); empty before Init, without
  /// the table or the function, and (logged) when the function returns nothing.
  std::string GetScriptText();
  std::string GetScriptText2();

  sdk::SdkBridge* bridge() const { return bridge_.get(); }
  script::LuaEnv* env() const { return env_; }
  const std::shared_ptr<script::LuaTableRef>& sdkTable() const { return sdkTable_; }

  /// The first step of Init, run at once.
  void Attach();

 private:
  friend class Singleton<SdkBridgeModule>;
  SdkBridgeModule();
  ~SdkBridgeModule();
  std::string CallText(const char* function);

  std::unique_ptr<sdk::SdkBridge> bridge_;
  script::LuaEnv* env_ = nullptr;
  std::shared_ptr<script::LuaTableRef> sdkTable_;
};

}  // namespace kestrel::platform
