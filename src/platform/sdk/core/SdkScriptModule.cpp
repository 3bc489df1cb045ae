#include "platform/sdk/core/SdkScriptModule.h"

#include <cstring>

#include <lua.hpp>

#include "core/TypeName.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/modules/CryptModule.h"
#include "platform/sdk/modules/SocketModule.h"
#include "platform/sdk/services/Browser.h"
#include "platform/sdk/services/Dialogs.h"
#include "platform/sdk/services/GameCenter.h"
#include "platform/sdk/services/GrantManager.h"
#include "platform/sdk/services/IAPManager.h"
#include "platform/sdk/services/KeychainFiles.h"
#include "platform/sdk/services/MediaOpener.h"
#include "platform/sdk/services/NotificationManager.h"
#include "platform/sdk/services/QrCodeScanning.h"
#include "platform/sdk/services/Sysinfo.h"
#include "platform/sdk/services/WebRequests.h"

namespace kestrel::platform::sdk {

namespace {

constexpr const char* kHandlerTable = "_vantelsdk";

}  // namespace

// The module's rows: each service's list in turn.
const std::vector<SdkFunctionRow>& SdkModuleFunctions() {
  static const std::vector<SdkFunctionRow> rows = [] {
    std::vector<SdkFunctionRow> all;
    for (auto part : {CoreSdkFunctions(), StoreSdkFunctions(), SysinfoSdkFunctions(), GrantSdkFunctions(),
                      DialogSdkFunctions(), GameCenterSdkFunctions(), WebRequestSdkFunctions(),
                      MediaSdkFunctions(), BrowserSdkFunctions(),
                      QrSdkFunctions(), NotificationSdkFunctions(), PurchaseSdkFunctions()}) {
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }();
  return rows;
}

const std::vector<SdkScriptModuleEntry>& SdkScriptModules() {
  static const std::vector<SdkScriptModuleEntry> modules = {
      {"_vantelsdk", &luaopen__vantelsdk},
      {"_vantelsdk_crypt", &luaopen__vantelsdk_crypt},
      {"_vantelsdk_lsocket", &luaopen__vantelsdk_lsocket},
  };
  return modules;
}

// --- arguments -----------------------------------------------------------------

namespace sdkarg {

bool IsUtf8(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

std::optional<std::string> Text(lua_State* L, int index) {
  const char* s = luaL_checkstring(L, index);
  std::string text(s, std::strlen(s));  // up to the first zero byte
  if (!IsUtf8(text)) return std::nullopt;
  return text;
}

std::string Bytes(lua_State* L, int index) {
  size_t len = 0;
  const char* s = luaL_checklstring(L, index, &len);
  return std::string(s, len);
}

int64_t Integer(lua_State* L, int index) { return static_cast<int64_t>(luaL_checkinteger(L, index)); }

int32_t CallbackId(lua_State* L, int index) {
  lua_Integer v = luaL_checkinteger(L, index);
  luaL_argcheck(L, v >= INT32_MIN && v <= INT32_MAX, index, "callback id out of range");
  return static_cast<int32_t>(v);
}

double Number(lua_State* L, int index) { return static_cast<double>(luaL_checknumber(L, index)); }

void PushText(lua_State* L, const std::optional<std::string>& text) {
  if (text) {
    lua_pushlstring(L, text->data(), text->size());
  } else {
    lua_pushnil(L);
  }
}

void PushBytes(lua_State* L, std::string_view bytes) { lua_pushlstring(L, bytes.data(), bytes.size()); }

}  // namespace sdkarg

std::string ExceptionLine(const std::exception& e) {
  if (auto* p = dynamic_cast<const PlatformException*>(&e)) return p->name() + ", " + p->reason();
  return TypeName(typeid(e)) + ", " + e.what();
}

void LogGuardedException(const std::exception& e) { SdkLogError(ExceptionLine(e)); }

int NativeCall(lua_State* L, int (*body)(lua_State*)) {
  std::string failure;
  try {
    return body(L);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  return luaL_error(L, "%s", failure.c_str());
}

// --- opening and registration ------------------------------------------------------

void sdk_register_modules(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
  lua_State* main = lua_tothread(L, -1);
  lua_pop(L, 1);
  if (!main) main = L;
  for (const SdkScriptModuleEntry& m : SdkScriptModules()) {
    luaL_requiref(main, m.name, m.open, 1);
    lua_pop(main, 1);
  }
  lua_newtable(main);
  lua_setfield(main, LUA_REGISTRYINDEX, kHandlerTable);
}

}  // namespace kestrel::platform::sdk

extern "C" int luaopen__vantelsdk(lua_State* L) {
  luaL_checkversion(L);
  const auto& rows = kestrel::platform::sdk::SdkModuleFunctions();
  lua_createtable(L, 0, static_cast<int>(rows.size()));
  for (const auto& row : rows) {
    lua_pushcfunction(L, row.function);
    lua_setfield(L, -2, row.name);
  }
  return 1;
}
