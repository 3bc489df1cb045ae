// The module's own functions: callbacks and timers, the log, versions and
// the adapter hub.
#include <lua.hpp>

#include "platform/sdk/core/LuaCallbackQueue.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkClasses.h"
#include "platform/sdk/core/SdkScriptModule.h"
#include "platform/sdk/core/SdkVersions.h"
#include "platform/sdk/core/TriSDKManager.h"
#include "platform/sdk/core/VantelSDKManager.h"

namespace kestrel::platform::sdk {

namespace {

using sdkarg::Bytes;
using sdkarg::Text;

std::string Name(lua_State* L, int index) { return Text(L, index).value_or(""); }

int RegisterCb(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_getfield(L, LUA_REGISTRYINDEX, "_vantelsdk");
  if (!lua_istable(L, -1)) return luaL_error(L, "register_cb: the SDK is not attached to this state");
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_settable(L, -3);
  return 0;
}

int Tick(lua_State* L) {
  lua_pushboolean(L, tick_lua_callbacks(L) ? 1 : 0);
  return 1;
}

int TimerOnce(lua_State* L) {
  return Guarded(L, [](lua_State* S) {
    int64_t cbid = sdkarg::Integer(S, 1);
    double seconds = sdkarg::Number(S, 2);
    TimerProxy::initWithInterval(seconds, cbid)->start();
    return 0;
  });
}

int LogLine(lua_State* L) {
  SdkLog("[vantelSDK] - (Lua JSON Log) : " + Text(L, 1).value_or("(null)"));
  return 0;
}

int Os(lua_State* L) {
  lua_pushliteral(L, "ios");
  return 1;
}

int BinVersion(lua_State* L) {
  lua_pushstring(L, kBinVersion);
  return 1;
}

int VersionName(lua_State* L) {
  std::optional<std::string> name = Text(L, 1);
  std::optional<std::string> version;
  if (name) version = SdkClasses::Call(SdkClasses::VersionMarker(*name), SdkClasses::kGetVersion);
  sdkarg::PushText(L, version.value_or(""));
  return 1;
}

int TrisdkInit(lua_State* L) {
  return NativeCall(L, [](lua_State*) {
    VantelSDKManager::instance().initTrisdk();
    return 0;
  });
}

int TrisdkLogin(lua_State* L) {
  std::string name = Name(L, 1);
  std::string params = Bytes(L, 2);
  TriSDKManager::instance().login(name, params);
  return 0;
}

int TrisdkLogout(lua_State* L) {
  std::string name = Name(L, 1);
  std::string params = Bytes(L, 2);
  TriSDKManager::instance().logout(name, params);
  return 0;
}

int TrisdkPay(lua_State* L) {
  std::string name = Name(L, 1);
  std::string orderId = Name(L, 2);
  std::string params = Bytes(L, 3);
  TriSDKManager::instance().pay(name, orderId, params);
  return 0;
}

int TrisdkAsyncCall(lua_State* L) {
  int32_t cid = sdkarg::CallbackId(L, 1);
  std::string name = Name(L, 2);
  std::string type = Name(L, 3);
  std::string params = Bytes(L, 4);
  std::string chunk = Bytes(L, 5);
  TriSDKManager::instance().async_call(name, cid, type, params, chunk);
  return 0;
}

int TrisdkSyncCall(lua_State* L) {
  std::string name = Name(L, 1);
  std::string type = Name(L, 2);
  std::string params = Bytes(L, 3);
  std::string chunk = Bytes(L, 4);
  sdkarg::PushBytes(L, TriSDKManager::instance().sync_call(name, type, params, chunk));
  return 1;
}

int TrisdkCast(lua_State* L) {
  std::string name = Name(L, 1);
  std::string type = Name(L, 2);
  std::string params = Bytes(L, 3);
  std::string chunk = Bytes(L, 4);
  TriSDKManager::instance().cast(name, type, params, chunk);
  return 0;
}

int TrisdkSetPlayerInfo(lua_State* L) {
  std::string name = Name(L, 1);
  std::string params = Bytes(L, 2);
  std::string type = Name(L, 3);
  TriSDKManager::instance().setRoleData(name, params, type);
  return 0;
}

}  // namespace

std::vector<SdkFunctionRow> CoreSdkFunctions() {
  return {
      {"register_cb", &RegisterCb},
      {"tick", &Tick},
      {"timer_once", &TimerOnce},
      {"log", &LogLine},
      {"os", &Os},
      {"bin_version", &BinVersion},
      {"sdkinfo_get_version_name", &VersionName},
      {"trisdk_init", &TrisdkInit},
      {"trisdk_login", &NativeRow<TrisdkLogin>},
      {"trisdk_logout", &NativeRow<TrisdkLogout>},
      {"trisdk_pay", &NativeRow<TrisdkPay>},
      {"trisdk_async_call", &NativeRow<TrisdkAsyncCall>},
      {"trisdk_sync_call", &NativeRow<TrisdkSyncCall>},
      {"trisdk_cast", &NativeRow<TrisdkCast>},
      {"trisdk_set_player_info", &NativeRow<TrisdkSetPlayerInfo>},
  };
}

}  // namespace kestrel::platform::sdk
