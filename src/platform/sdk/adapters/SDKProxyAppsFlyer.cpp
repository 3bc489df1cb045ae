/*
 * Feeds the attribution tracker from two sources: the configuration entry at initSDK and the
 * scripts' commands afterwards. The tracker itself holds the settings, and each change reads them,
 * alters a copy and hands it back with Configure. Its stop flag, set by CAST_INIT_APPSFLYER,
 * decides whether an activation is reported. Invitation links are built asynchronously and
 * answered through Reply under the caller's cid.
 */
#include "platform/sdk/adapters/SDKProxyAppsFlyer.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/AppsFlyer.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/VantelSDKContext.h"
#include "platform/sdk/services/Sysinfo.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

namespace {

// True only for a JSON true. A missing key, the text "true" or the number 1 all count as false.
bool Flag(const json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

void SDKProxyAppsFlyer::initSDK(TriSDKDelegate* delegate) {
  SDKProxyBase::initSDK(delegate);
  json meta = VantelSDKContext::metaDataForClass(kClassName);
  std::optional<std::string> devKey = TextField(meta, "af_dev_key"), appId = TextField(meta, "af_app_id");
  // Both keys must be present and not empty. Otherwise the delegate gets code 1 and the tracker's
  // settings stay untouched.
  if (!devKey || devKey->empty() || !appId || appId->empty()) {
    SdkLogError("[AppsFlyer]ERROR:AppsFlyer: set af_dev_key and af_app_id in sdkconfig.json");
    if (delegate) delegate->initDelegate(kName, 1, std::nullopt);
    return;
  }
  IAppsFlyer& tracker = AppsFlyer::Get();
  // Starting from the current settings keeps the fields not assigned here when Configure replaces
  // them.
  TrackerSettings s = tracker.Settings();
  s.devKey = *devKey;
  s.appleAppId = *appId;
  s.delegateSet = true;
  s.currencyCode = TextField(meta, "currency_code").value_or("USD");
  s.customerUserId = VantelSDKContext::sharedInstance().groupDeviceId();
  s.isDebug = Flag(meta, "debuggable");
  tracker.Configure(s);
  if (delegate) delegate->initDelegate(kName, 0, std::nullopt);
}

void SDKProxyAppsFlyer::applicationDidBecomeActive() {
  IAppsFlyer& tracker = AppsFlyer::Get();
  // The flag is read afresh at each activation, so a change made by the scripts takes effect the
  // next time the app becomes active.
  if (!tracker.Settings().isStopTracking) tracker.TrackAppLaunch();
}

bool SDKProxyAppsFlyer::continueUserActivity(const UserActivity& activity, RestorationHandler) {
  if (Sysinfo::SystemMajorVersion() < 9) return false;
  return AppsFlyer::Get().ContinueUserActivity(activity.webpageUrl);
}

bool SDKProxyAppsFlyer::openURLWithOptions(const std::string& url, const LaunchOptions&) {
  // The tracker sees the link, but the answer is false regardless, so the adapter does not claim
  // to have handled it.
  AppsFlyer::Get().HandleOpenUrl(url);
  return false;
}

bool SDKProxyAppsFlyer::openURLSourceApplication(const std::string& url, const std::string&, const std::string&) {
  AppsFlyer::Get().HandleOpenUrl(url);
  return false;
}

void SDKProxyAppsFlyer::didRegisterForRemoteNotificationsWithDeviceToken(const Bytes& token) {
  AppsFlyer::Get().RegisterUninstall(token);
}

void SDKProxyAppsFlyer::cast(const std::string& type, const Bytes& params, const Bytes&) {
  json p = ParseOptions(params);
  IAppsFlyer& tracker = AppsFlyer::Get();
  if (type == "CAST_INIT_APPSFLYER") {
    TrackerSettings s = tracker.Settings();
    // A flag left out of the command is set to false, including a debug flag that initSDK had
    // turned on. Only the currency keeps its earlier value when absent.
    s.shouldCollectDeviceName = Flag(p, "collect_device_name");
    s.isStopTracking = Flag(p, "appsflyer_disable");
    s.isDebug = Flag(p, "debuggable");
    if (auto currency = TextField(p, "currency_code")) s.currencyCode = *currency;
    tracker.Configure(s);
  } else if (type == "CAST_COMMIT_EVENT") {
    // Anything but an object under "params" becomes {}, so the tracker is given the text of a JSON
    // object every time.
    json values = p.contains("params") && p["params"].is_object() ? p["params"] : json::object();
    tracker.TrackEvent(TextField(p, "event_name").value_or(""), values.dump());
  }
  // "CAST_UPDATE_UID" and other names: nothing.
}

void SDKProxyAppsFlyer::async_call(int32_t cid, const std::string& type, const Bytes& params, const Bytes&) {
  if (type != "ASYNC_GEN_INVITE_LINK") return;
  json p = ParseOptions(params);
  IAppsFlyer& tracker = AppsFlyer::Get();
  if (auto oneLink = TextField(p, "onelink_id")) tracker.SetInviteOneLink(*oneLink);
  std::optional<std::string> channel = TextField(p, "channel");
  json custom = p.contains("custom_params") && p["custom_params"].is_object() ? p["custom_params"] : json();
  // Both callbacks capture their data by value, because they may run after this method has
  // returned and its locals are gone.
  tracker.GenerateInviteUrl(
      [p, channel, custom](InviteLinkGenerator& g) -> InviteLinkGenerator& {
        if (channel) g.channel = channel;
        if (auto v = TextField(p, "referrer_name")) g.referrerName = v;
        if (auto v = TextField(p, "referrer_uid")) g.referrerUid = v;
        if (auto v = TextField(p, "referrer_image_url")) g.referrerImageUrl = v;
        if (auto v = TextField(p, "campaign")) g.campaign = v;
        if (custom.is_object()) {
          // Values are written as JSON text: the number 5 becomes 5, while the text gold keeps its
          // surrounding quotes.
          for (const auto& [k, v] : custom.items()) g.parameters[k] = v.dump();
        }
        return g;
      },
      [this, cid, channel, custom](const std::optional<std::string>& url) {
        // Without a link the scripts get code -1 and an empty "url". The invitation is counted
        // only when a link was made.
        Reply(cid, url.has_value(), json{{"url", url.value_or("")}}.dump());
        if (url) AppsFlyer::Get().TrackInvite(channel, custom.is_object() ? custom.dump() : "{}");
      });
}

void SDKProxyAppsFlyer::Reply(int32_t cid, bool success, const std::string& bodyJson) {
  // The body is parsed again so that it nests as an object, as in {"body":{"url":"..."},"code":0},
  // not as quoted text.
  json answer = {{"code", success ? 0 : -1}, {"body", ParseOptions(bodyJson)}};
  if (TriSDKDelegate* d = triSDKDelegate.load()) d->luaCallback(kName, cid, answer.dump(), std::nullopt);
}

}  // namespace kestrel::platform::sdk
