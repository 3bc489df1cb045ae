#pragma once
// The native script module "_vantelsdk" and the helpers its functions share.
//
// Each service contributes rows (name, C function) to the module table; the
// open function checks the script library's version and sets every row. The
// argument conventions: texts are strings (numbers converted), taken as
// UTF-8 up to the first zero byte, and an invalid UTF-8 text is passed on as
// absent; bytes keep their full length; integers must be integers. Guarded
// functions catch any platform exception, log "<name>, <reason>" and return
// nothing.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

extern "C" int luaopen__vantelsdk(lua_State* L);

namespace kestrel::platform::sdk {

struct SdkFunctionRow {
  const char* name;
  lua_CFunction function;
};

/// Every row of "_vantelsdk", in table order (each service's rows in turn).
const std::vector<SdkFunctionRow>& SdkModuleFunctions();
/// The rows of the module's own functions: callbacks, timers, log, versions, the hub.
std::vector<SdkFunctionRow> CoreSdkFunctions();

/// A native script module that the SDK registers on attach.
struct SdkScriptModuleEntry {
  const char* name;
  lua_CFunction open;
};
const std::vector<SdkScriptModuleEntry>& SdkScriptModules();

/// A platform failure raised inside a script function.
class PlatformException : public std::exception {
 public:
  PlatformException(std::string name, std::string reason) : name_(std::move(name)), reason_(std::move(reason)) {}
  const std::string& name() const { return name_; }
  const std::string& reason() const { return reason_; }
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  std::string name_;
  std::string reason_;
};

namespace sdkarg {
/// A text argument (standard argument error unless a string or a number);
/// nothing when it is not valid UTF-8.
std::optional<std::string> Text(lua_State* L, int index);
/// A byte-string argument with every byte.
std::string Bytes(lua_State* L, int index);
int64_t Integer(lua_State* L, int index);
/// A 32-bit callback id (argument error when out of range).
int32_t CallbackId(lua_State* L, int index);
double Number(lua_State* L, int index);
/// A text, or nil when absent.
void PushText(lua_State* L, const std::optional<std::string>& text);
void PushBytes(lua_State* L, std::string_view bytes);
bool IsUtf8(std::string_view text);
}  // namespace sdkarg

/// The "name, reason" line of a platform exception.
std::string ExceptionLine(const std::exception& e);

void LogGuardedException(const std::exception& e);

/// Runs a function body; a platform exception is logged and the function
/// returns nothing. Script errors pass through untouched.
template <class F>
int Guarded(lua_State* L, F&& body) {
  try {
    return body(L);
  } catch (const std::exception& e) {
    LogGuardedException(e);
    return 0;
  }
}

/// Runs an unguarded function body; a native exception becomes a script error.
int NativeCall(lua_State* L, int (*body)(lua_State*));

/// A row's function that runs `F` through NativeCall.
template <int (*F)(lua_State*)>
int NativeRow(lua_State* L) {
  return NativeCall(L, F);
}

/// Registers every SDK script module in the environment of L's main thread,
/// as a loaded module and a global, then a new, empty handler table.
void sdk_register_modules(lua_State* L);

}  // namespace kestrel::platform::sdk
