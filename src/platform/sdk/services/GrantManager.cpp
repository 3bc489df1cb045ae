/*
 * Answers whether a capture device or notifications may be used. A name is routed to its check,
 * which reports through a callback, either at once or after the platform has replied. Microphone
 * and camera share one routine that can prompt the user, while the notification check only reads
 * the current setting. The script function turns the answer into JSON and posts it under the
 * caller's callback id.
 */
#include "platform/sdk/services/GrantManager.h"

#include <lua.hpp>
#include <nlohmann/json.hpp>

#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "platform/sdk/core/LuaCallbackQueue.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/services/Sysinfo.h"

namespace kestrel::platform::sdk {

namespace {

void CheckCapture(MediaType type, const char* line, const char* valueLine, GrantManager::Result done) {
  SdkLog(line);
  IPermissions& p = Permissions::Get();
  int status = p.CaptureAuthorizationStatus(type);
  SdkLog(std::string(valueLine) + std::to_string(status));
  // Any status but 0 is already settled and answered directly, with only 3 counting as granted: 1
  // and 2 give false without a prompt. Status 0 hands the callback to the access request, so just
  // one of the two paths uses it.
  if (status != 0) {
    done(status == 3);
    return;
  }
  p.RequestCaptureAccess(type, std::move(done));
}

}  // namespace

void GrantManager::checkPermission(const std::string& name, Result done) {
  SdkLog("check for " + name);
  if (name == "microphone") {
    checkMic(std::move(done));
  } else if (name == "camera") {
    checkCM(std::move(done));
  } else if (name == "notification") {
    checkNotificationEnable(std::move(done));
  } else {
    done(false);  // an unknown permission is answered, never left waiting
  }
}

void GrantManager::checkMic(Result done) { CheckCapture(MediaType::Audio, "check MIC", "mic return value: ", std::move(done)); }
void GrantManager::checkCM(Result done) { CheckCapture(MediaType::Video, "check CM", "cm return value: ", std::move(done)); }

void GrantManager::checkNotificationEnable(Result done) {
  INotificationCenter& p = NotificationCenter::Get();
  int major = Sysinfo::SystemMajorVersion();
  if (major >= 10) {
    // Only status 2 counts as enabled. The reply arrives through a callback, so the answer may
    // come after this method has returned.
    p.GetAuthorizationStatus([done](int status) { done(status == 2); });
  } else if (major >= 8) {
    // Majors 8 and 9 read the user notification types, older ones the remote notification types;
    // both answer before returning.
    done(p.UserNotificationTypesEnabled());
  } else {
    done(p.RemoteNotificationTypesEnabled());
  }
}

namespace {

int CheckPermissionV2(lua_State* L) {
  int64_t cbid = sdkarg::Integer(L, 1);
  nlohmann::json options = ParseOptions(sdkarg::Bytes(L, 2));
  std::string name;
  // A missing or non-string permission leaves the name empty, which checkPermission answers with
  // false.
  if (auto it = options.find("permission"); it != options.end() && it->is_string()) name = it->get<std::string>();
  SdkLog("check permission, cbid: " + std::to_string(cbid) + ", permission: " + name);
  GrantManager::checkPermission(name, [cbid](bool granted) {
    std::string text = PrettyJson(nlohmann::json{{"succ", granted}});
    // Lua is touched only inside the queued writer, not in the permission callback itself.
    post_lua_callback("ASYNC_CALL", cbid, [cbid, text](lua_State* S) {
      SdkLog("GrantManager checkPermission cbid: " + std::to_string(cbid) + ",result: " + text);
      lua_pushlstring(S, text.data(), text.size());
      return 1;
    });
  });
  return 0;
}

}  // namespace

std::vector<SdkFunctionRow> GrantSdkFunctions() {
  return {{"check_permission_v2", [](lua_State* L) { return NativeCall(L, &CheckPermissionV2); }}};
}

}  // namespace kestrel::platform::sdk
