#include "platform/sdk/core/SdkBridge.h"

#include "core/Log.h"
#include "platform/sdk/core/NativeEntries.h"
#include "platform/sdk/core/SdkClasses.h"
#include "script/LuaEnv.h"
#include "script/LuaError.h"
#include "script/LuaHost.h"

namespace kestrel::platform::sdk {

const char* SdkBootChunk() {
  return "local sdk = _vantelsdk\n"
         "local t = rawget(_G, 'VantelSdk')\n"
         "if type(t) == 'table' and type(t.OnAttached) == 'function' then t:OnAttached(sdk) end\n";
}

void SdkBinding::Attach(script::LuaEnv&) {}

namespace {
lua_State* RawState(script::LuaEnv& env) {
  lua_State* L = env.State();
  if (!L) throw script::InvalidOperationError("the script environment is disposed");
  return L;
}
}  // namespace

void NativeSdkBinding::Attach(script::LuaEnv& env) {
  sdk_lua_init(RawState(env));
  SdkBridge::RunBootChunk(env);
}

void StaticCallSdkBinding::Attach(script::LuaEnv& env) {
  Log::Info(kStaticBindingLine);
  lua_State* L = RawState(env);
  SdkClasses::Call(kStaticBridgeClass, kStaticBridgeMethod,
                   {{"state", std::to_string(reinterpret_cast<uintptr_t>(L))}, {"flags", "1"}});
  SdkBridge::RunBootChunk(env);
}

SdkBridge::SdkBridge() : binding_(std::make_unique<SdkBinding>()) {}

void SdkBridge::Attach(script::LuaEnv& env) {
  if (binding_) binding_->Attach(env);
}

void SdkBridge::RunBootChunk(script::LuaEnv& env) {
  Log::Info(kBootChunkLine);
  env.DoString(SdkBootChunk(), kBootChunkName);
}

script::LuaArgs SdkBridge::CallScript(const script::LuaValue& arg) {
  auto table = script::LuaHost::GetInstance().GetTable(kSdkTableName);
  return table->GetFunction(kCallScriptFunction)->Call({arg});
}

}  // namespace kestrel::platform::sdk
