#pragma once
// The game side of the SDK attach: a bridge with a platform binding. The
// native binding hands the script environment's raw state to sdk_lua_init
// and then runs the SDK boot chunk, which lets the scripts' SDK table
// ("VantelSdk") know the native module is there.

#include <memory>
#include <string>

#include "script/LuaValue.h"

namespace kestrel::script {
class LuaEnv;
}

namespace kestrel::platform::sdk {

/// The scripts' SDK table and its functions (the sample scripts define them).
inline constexpr const char* kSdkTableName = "VantelSdk";
inline constexpr const char* kScriptTextFunction = "DeviceRecord";
inline constexpr const char* kScriptTextFunction2 = "DeviceRecord2";
inline constexpr const char* kCallScriptFunction = "OnNativeCall";
inline constexpr const char* kBootChunkName = "sdk_boot";
inline constexpr const char* kBootChunkLine = "sdk: running the boot chunk";
inline constexpr const char* kStaticBindingLine = "sdk: static-call binding attaching";
inline constexpr const char* kStaticBridgeClass = "VantelSDKBridge";
inline constexpr const char* kStaticBridgeMethod = "attachState:flags:";

/// The boot chunk: calls VantelSdk:OnAttached(_vantelsdk) when the scripts define it.
const char* SdkBootChunk();

class SdkBinding {
 public:
  virtual ~SdkBinding() = default;
  /// The default binding attaches nothing.
  virtual void Attach(script::LuaEnv& env);
};

class NativeSdkBinding final : public SdkBinding {
 public:
  /// sdk_lua_init with the raw state (an error when the environment is disposed), then the boot chunk.
  void Attach(script::LuaEnv& env) override;
};

/// The binding of platforms that reach the SDK through a bridge class's
/// static method; on this platform that class is not there and the call does nothing.
class StaticCallSdkBinding final : public SdkBinding {
 public:
  void Attach(script::LuaEnv& env) override;
};

class SdkBridge {
 public:
  SdkBridge();
  virtual ~SdkBridge() = default;

  void SetBinding(std::unique_ptr<SdkBinding> binding) { binding_ = std::move(binding); }
  SdkBinding* binding() const { return binding_.get(); }
  /// The binding's Attach when one is set.
  virtual void Attach(script::LuaEnv& env);

  /// Logs, then runs the boot chunk in the environment's globals.
  static void RunBootChunk(script::LuaEnv& env);
  /// VantelSdk.OnNativeCall(arg) through the script host; its results.
  static script::LuaArgs CallScript(const script::LuaValue& arg);

 private:
  std::unique_ptr<SdkBinding> binding_;
};

}  // namespace kestrel::platform::sdk
