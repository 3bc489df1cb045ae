#pragma once
// The native entry functions game code calls (unmangled names): attach the
// SDK to the game's script state, the clipboard, and exception reports to
// the crash-report adapter. The script-error reporter turns an error raised
// in a script callback into the same report.

#include <map>
#include <string>

struct lua_State;

extern "C" {
/// Starts the SDK and registers its script modules in passive mode.
void sdk_lua_init(lua_State* L);
void sdk_clipboard_set(const char* text);
/// A malloc'd copy of the clipboard's text (the caller frees it), or null.
char* sdk_clipboard_get();
/// Every text may be null; only the present ones are reported.
void sdk_report_exception(const char* logType, const char* logLevel, const char* errMsg, const char* stackTrace,
                          const char* stackHash, const char* extra);
/// Reports the error value at index 1 as a script exception; leaves the stack as it was.
void sdk_report_script_error(lua_State* L);
}

namespace kestrel::platform::sdk {

inline constexpr const char* kCrashKitClass = "SDKProxyCrashKit";
inline constexpr const char* kReportCustomException = "reportCustomException:";
inline constexpr const char* kCrashPluginMissing = "crash-report plug-in not loaded";

/// The report map of the present texts (keys "logType" ... "extra").
std::map<std::string, std::string> ExceptionReportFields(const char* logType, const char* logLevel,
                                                         const char* errMsg, const char* stackTrace,
                                                         const char* stackHash, const char* extra);

}  // namespace kestrel::platform::sdk
