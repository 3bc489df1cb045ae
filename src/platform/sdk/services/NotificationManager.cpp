#include "platform/sdk/services/NotificationManager.h"

#include <lua.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

#include "platform/Device.h"
#include "platform/KeyValueStore.h"
#include "platform/sdk/core/LuaCallbackQueue.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/SharedInstance.h"
#include "platform/sdk/core/TriSDKManager.h"
#include "platform/sdk/services/Sysinfo.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

namespace {

/// A "notify_id" as text: a text as it is, a number's decimal text; anything
/// else counts as absent.
std::optional<std::string> IdText(const json& object) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find("notify_id");
  if (it == object.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer() || it->is_number_unsigned()) return it->dump();
  if (it->is_number_float()) {
    double d = it->get<double>();
    if (d == static_cast<double>(static_cast<int64_t>(d))) return std::to_string(static_cast<int64_t>(d));
    return it->dump();
  }
  return std::nullopt;
}

double NumberOr0(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool BoolOf(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::string TextOr(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// The firing delay in seconds; 0 fires at once.
double DelayOf(const json& params) {
  auto it = params.find("calendar");
  if (it == params.end() || !it->is_object()) return 0;
  const json& c = *it;
  if (TextOr(c, "mode") != "delay") return 0;
  return NumberOr0(c, "day") * 86400 + NumberOr0(c, "hour") * 3600 + NumberOr0(c, "minute") * 60 +
         NumberOr0(c, "second");
}

/// The user information when it marks one of this manager's notifications.
std::optional<json> OwnUserInfo(const std::string& userInfoJson) {
  json info = ParseOptions(userInfoJson);
  if (!BoolOf(info, "vantelsdk_local_notify")) return std::nullopt;
  return info;
}

void PostEvent(const std::string& event, const json& value) {
  std::string text = PrettyJson(json{{"event", event}, {"value", value}});
  post_lua_callback(NotificationManager::kCallbackType, 0, [text](lua_State* L) {
    lua_pushlstring(L, text.data(), text.size());
    return 1;
  });
}

}  // namespace

NotificationManager& NotificationManager::instance() { return SharedInstance<NotificationManager>::Get(); }

void NotificationManager::Reset() {
  NotificationCenterStandIn* centre = NotificationCenter::StandIn();
  if (centre && centre->delegate() == &instance()) centre->SetDelegate(nullptr);
  SharedInstance<NotificationManager>::Reset();
}

int64_t NotificationManager::authorizationStatus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return authorizationStatus_;
}

bool NotificationManager::didLUAFinishInit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return didLUAFinishInit_;
}

void NotificationManager::onLuaInitFinish() {
  SdkLog("Local notification onLuaInitFinish");
  checkPermission();
  std::vector<Held> held;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    didLUAFinishInit_ = true;
    held.swap(msgArray_);  // delivered once: a second init does not repeat them
  }
  for (const Held& h : held) PostEvent(h.type, ParseOptions(h.valueJson));
}

void NotificationManager::checkPermission() {
  INotificationCenter& centre = NotificationCenter::Get();
  int major = Sysinfo::SystemMajorVersion();
  auto then = [this](int64_t status) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      authorizationStatus_ = status;
    }
    if (status == 2) requestPermission();
  };
  if (major >= 10) {
    centre.GetAuthorizationStatus([then](int status) { then(status); });
  } else if (major >= 8) {
    then(centre.UserNotificationTypesEnabled() ? 2 : 0);
  } else {
    then(centre.RemoteNotificationTypesEnabled() ? 2 : 0);
  }
}

void NotificationManager::requestPermission() {
  INotificationCenter& centre = NotificationCenter::Get();
  int major = Sysinfo::SystemMajorVersion();
  if (major >= 10) {
    centre.SetDelegate(this);
    centre.RequestAuthorization([this](bool granted) {
      if (!granted) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          authorizationStatus_ = 1;
        }
        SdkLog("User denied notification.");
        return;
      }
      SdkLog("User authored notification.");
      std::optional<std::string> id, params;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        authorizationStatus_ = 2;
        id = postNotifyId_;
        params = postNotifyConfig_;
      }
      if (id && params) doPost(*id, *params);
    });
  } else if (major >= 8) {
    centre.RegisterUserNotificationSettings();
    centre.RegisterForRemoteNotifications();
  } else {
    centre.RegisterForRemoteNotifications();
  }
}

std::string NotificationManager::getNotifyId() {
  IKeyValueStore& defaults = UserDefaults::Get();
  int64_t v = kFirstNotifyId;
  if (auto stored = defaults.Load(kNotifyIdKey); stored && stored->kind == StoredValue::Kind::Text) {
    int64_t parsed = 0;
    const std::string& t = stored->text;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), parsed);
    // A value outside the cycle (a damaged store) starts the cycle again.
    if (ec == std::errc() && end == t.data() + t.size() && parsed >= kFirstNotifyId && parsed <= kLastNotifyId) {
      v = parsed;
    }
  }
  setNotifyId(std::to_string(v < kLastNotifyId ? v + 1 : kFirstNotifyId));
  return std::to_string(v);
}

void NotificationManager::setNotifyId(const std::string& notifyId) {
  IKeyValueStore& defaults = UserDefaults::Get();
  defaults.Save(kNotifyIdKey, StoredValue::Text(notifyId));
  defaults.Synchronize();
}

std::optional<std::string> NotificationManager::addLocalNotification(const std::string& paramsJson) {
  std::optional<json> params = ParseJson(paramsJson);
  if (!params || !params->is_object()) {
    SdkLogError("addLocalNotification: parameters are not a JSON object");
    return std::nullopt;
  }
  std::optional<std::string> id;
  if (auto config = params->find("config"); config != params->end()) id = IdText(*config);
  if (!id) {
    id = getNotifyId();
    SdkLog("use generate notifyId: " + *id);
  }
  SdkLog("notify id: " + *id);
  int64_t status;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    status = authorizationStatus_;
    if (status == 0) {
      postNotifyId_ = *id;
      postNotifyConfig_ = params->dump();
    }
  }
  if (status == 0) {
    requestPermission();
  } else if (status == 2) {
    doPost(*id, params->dump());
  } else {
    SdkLog("User denied notification.");
  }
  return id;
}

void NotificationManager::doPost(const std::string& notifyId, const std::string& paramsJson) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    postNotifyId_.reset();
    postNotifyConfig_.reset();
  }
  json params = ParseOptions(paramsJson);
  SdkLog("addLocalNotification: " + PrettyJson(params));
  double delay = DelayOf(params);
  json config = params.contains("config") ? params["config"] : json();
  bool updateable = config.is_object() && BoolOf(config, "updateable");
  std::string title = TextOr(params, "title"), body = TextOr(params, "content");
  json info = {{"alert", {{"title", title}, {"body", body}}}, {"notify_id", notifyId}, {"vantelsdk_local_notify", true}};
  if (params.contains("ext")) info["ext"] = params["ext"];
  if (!config.is_null()) info["config"] = config;
  if (updateable) removeNotification(notifyId);

  INotificationCenter& centre = NotificationCenter::Get();
  if (Sysinfo::SystemMajorVersion() >= 10) {
    NotificationRequest request;
    request.identifier = notifyId;
    request.title = title;
    request.body = body;
    request.userInfoJson = info.dump();
    if (delay > 0) request.triggerSeconds = delay;
    centre.AddRequest(request);
  } else {
    ScheduledNotification n;
    std::string version = Device::Get().Facts().systemVersion;
    int major = Sysinfo::SystemMajorVersion();
    int minor = 0;
    if (size_t dot = version.find('.'); dot != std::string::npos) minor = std::atoi(version.c_str() + dot + 1);
    if (major > 8 || (major == 8 && minor >= 2)) n.title = title;
    n.body = body;
    n.userInfoJson = info.dump();
    n.soundName = "default";
    n.fireDelaySeconds = delay;
    centre.ScheduleLocalNotification(n);
  }
}

void NotificationManager::removeNotification(const std::string& notifyId) {
  SdkLog("removeNotification notifyId: " + notifyId);
  INotificationCenter& centre = NotificationCenter::Get();
  if (Sysinfo::SystemMajorVersion() >= 10) {
    centre.RemovePendingRequests({notifyId});
    return;
  }
  centre.CancelLocalNotifications([&notifyId](const ScheduledNotification& n) {
    std::optional<json> info = OwnUserInfo(n.userInfoJson);
    return info && IdText(*info) == notifyId;
  });
}

void NotificationManager::handleReceiveNotification(const std::string& userInfoJson, const std::string& event) {
  json info = ParseOptions(userInfoJson);
  json alert = info.contains("alert") && info["alert"].is_object() ? info["alert"] : json::object();
  json value = {{"title", TextOr(alert, "title")}, {"content", TextOr(alert, "body")}};
  if (info.contains("ext")) value["ext"] = info["ext"];
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!didLUAFinishInit_) {
      msgArray_.push_back({event, value.dump()});
      return;
    }
  }
  PostEvent(event, value);
}

void NotificationManager::didReceiveLocalNotification(const LocalNotification& notification) {
  if (!OwnUserInfo(notification.userInfoJson)) {
    SdkLog("didReceiveLocalNotification: not a vantelsdk local notification");
    return;
  }
  if (Device::Get().Facts().applicationState != 0) {
    handleReceiveNotification(notification.userInfoJson, kEventNotification);
    handleReceiveNotification(notification.userInfoJson, kEventOpen);
  } else {
    handleReceiveNotification(notification.userInfoJson, kEventReceiveInApp);
  }
}

void NotificationManager::willPresentNotification(const LocalNotification& notification,
                                                  std::function<void(uint64_t)> completion) {
  std::optional<json> info = OwnUserInfo(notification.userInfoJson);
  if (!info) {
    TriSDKManager::instance().willPresentNotification(notification, std::move(completion));
    return;
  }
  handleReceiveNotification(notification.userInfoJson, kEventReceiveInApp);
  json config = info->contains("config") ? (*info)["config"] : json::object();
  bool show = config.is_object() && BoolOf(config, "notify_in_foreground");
  if (completion) completion(show ? (kPresentSound | kPresentAlert) : kPresentNone);
}

void NotificationManager::didReceiveNotificationResponse(const LocalNotification& notification,
                                                         const std::string& actionIdentifier,
                                                         std::function<void()> completion) {
  if (!OwnUserInfo(notification.userInfoJson)) {
    TriSDKManager::instance().didReceiveNotificationResponse({notification, actionIdentifier}, std::move(completion));
    return;
  }
  handleReceiveNotification(notification.userInfoJson, kEventNotification);
  handleReceiveNotification(notification.userInfoJson, kEventOpen);
  if (completion) completion();
}

void NotificationManager::openSettingsForNotification(const LocalNotification* notification) {
  TriSDKManager::instance().openSettingsForNotification(notification);
}

void NotificationManager::addNotificationCenterDelegate(INotificationDelegate* delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegates_.push_back(delegate);
}

void NotificationManager::removeNotificationCenterDelegate(INotificationDelegate* delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase(delegates_, delegate);
}

namespace {

class LocalNotificationHook final : public LocalNotificationService {
 public:
  void didReceiveLocalNotification(const LocalNotification& notification) override {
    NotificationManager::instance().didReceiveLocalNotification(notification);
  }
};

int LocalNotificationInit(lua_State*) {
  NotificationManager::instance().onLuaInitFinish();
  return 0;
}

int AddLocalNotification(lua_State* L) {
  std::string params = sdkarg::Bytes(L, 1);
  std::optional<std::string> id = NotificationManager::instance().addLocalNotification(params);
  if (!id) return 0;
  std::string text = PrettyJson(json{{"notify_id", *id}});
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int RemoveLocalNotification(lua_State* L) {
  std::optional<std::string> id = IdText(ParseOptions(sdkarg::Bytes(L, 1)));
  if (!id) {
    SdkLogError("REMOVE_LOCAL_NOTIFICATION: no notify_id");
    return 0;
  }
  NotificationManager::instance().removeNotification(*id);
  return 0;
}

}  // namespace

std::shared_ptr<LocalNotificationService> MakeLocalNotificationService() {
  return std::make_shared<LocalNotificationHook>();
}

std::vector<SdkFunctionRow> NotificationSdkFunctions() {
  return {
      {"LOCAL_NOTIFICATION_INIT", &NativeRow<LocalNotificationInit>},
      {"ADD_LOCAL_NOTIFICATION", &NativeRow<AddLocalNotification>},
      {"REMOVE_LOCAL_NOTIFICATION", &NativeRow<RemoveLocalNotification>},
  };
}

}  // namespace kestrel::platform::sdk
