#include "platform/sdk/core/NativeEntries.h"

#include <cstdlib>
#include <cstring>

#include <lua.hpp>

#include "engine/TaskQueue.h"
#include "platform/Clipboard.h"
#include "platform/ViewController.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkClasses.h"
#include "platform/sdk/core/VantelSDKManager.h"

namespace kestrel::platform::sdk {

std::map<std::string, std::string> ExceptionReportFields(const char* logType, const char* logLevel,
                                                         const char* errMsg, const char* stackTrace,
                                                         const char* stackHash, const char* extra) {
  std::map<std::string, std::string> fields;
  auto put = [&fields](const char* key, const char* value) {
    if (value) fields[key] = value;
  };
  put("logType", logType);
  put("logLevel", logLevel);
  put("errMsg", errMsg);
  put("stackTrace", stackTrace);
  put("stackHash", stackHash);
  put("extra", extra);
  return fields;
}

}  // namespace kestrel::platform::sdk

using namespace kestrel::platform;
using namespace kestrel::platform::sdk;

extern "C" void sdk_lua_init(lua_State* L) {
  SdkLog("------------ VantelSDKluaInit");
  VantelSDKManager& facade = VantelSDKManager::instance();
  facade.init(&RootViewController(), &kestrel::engine::TaskQueue::Main());
  facade.lua_init_passive(L, true);
}

extern "C" void sdk_clipboard_set(const char* text) { Clipboard::Get().SetText(text ? text : ""); }

extern "C" char* sdk_clipboard_get() {
  std::optional<std::string> text = Clipboard::Get().GetText();
  if (!text) return nullptr;
  char* copy = static_cast<char*>(std::malloc(text->size() + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text->data(), text->size());
  copy[text->size()] = '\0';
  return copy;
}

extern "C" void sdk_report_exception(const char* logType, const char* logLevel, const char* errMsg,
                                     const char* stackTrace, const char* stackHash, const char* extra) {
  if (!SdkClasses::Responds(kCrashKitClass, kReportCustomException)) {
    SdkLog(kCrashPluginMissing);
    return;
  }
  SdkClasses::Call(kCrashKitClass, kReportCustomException,
                   ExceptionReportFields(logType, logLevel, errMsg, stackTrace, stackHash, extra));
}

extern "C" void sdk_report_script_error(lua_State* L) {
  int top = lua_gettop(L);
  std::string message;
  if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
    lua_pushvalue(L, 1);  // a copy: converting a number must not change the error value itself
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    message.assign(s, len);
  } else if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
    message = lua_tostring(L, -1);
  } else {
    message = std::string("(error object is a ") + luaL_typename(L, 1) + " value)";
  }
  luaL_traceback(L, L, message.c_str(), 1);
  std::string trace = lua_tostring(L, -1);
  lua_settop(L, top);
  sdk_report_exception("lua", "Exception", message.c_str(), trace.c_str(), nullptr, nullptr);
}
