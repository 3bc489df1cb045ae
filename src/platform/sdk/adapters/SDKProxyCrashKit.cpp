/*
 * Starts the crash kit when the app launches, then lets scripts add header fields and file their
 * own exceptions as custom logs. initSDK only reports readiness; the start itself happens in
 * didFinishLaunchingWithOptions and needs an app or game id. Script exceptions pass from cast to
 * reportCustomException, which checks them, adds device and game facts and hands them to the kit.
 * Configuration and device facts are read afresh each time, not kept.
 */
#include "platform/sdk/adapters/SDKProxyCrashKit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/CrashKit.h"
#include "platform/Device.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/VantelSDKContext.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

namespace {

std::optional<std::string> TextAt(const json* object, const char* key) {
  // A null object reads like a missing field, so the result of sdkConfig() can be passed in
  // unchecked.
  return object ? TextField(*object, key) : std::nullopt;
}

json MetaData() { return VantelSDKContext::metaDataForClass(SDKProxyCrashKit::kClassName); }

std::optional<std::string> Field(const std::map<std::string, std::string>& m, const char* key) {
  auto it = m.find(key);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

std::string Lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
  // beyond ASCII would be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

/// A pixel count as decimal text, without a fraction when it is whole.
std::string Pixels(double points, double scale) {
  double v = points * scale;
  char out[64];
  // 390 points at scale 3 give "1170", and 100.5 at scale 1 gives "100.5". The 1e15 bound stays
  // within the range where a double holds whole numbers exactly and keeps the text well inside the
  // buffer; infinities and NaN take the other branch.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
    std::snprintf(out, sizeof out, "%.0f", v);
  } else {
    std::snprintf(out, sizeof out, "%g", v);
  }
  return out;
}

}  // namespace

void SDKProxyCrashKit::initSDK(TriSDKDelegate* delegate) {
  delegate_.store(delegate);
  if (delegate) delegate->initDelegate(kName, 0, std::nullopt);
}

bool SDKProxyCrashKit::didFinishLaunchingWithOptions(const LaunchOptions&) {
  DeviceFacts facts = Device::Get().Facts();
  auto info = [&facts](const char* key) -> std::optional<std::string> {
    auto it = facts.bundleInfo.find(key);
    if (it == facts.bundleInfo.end()) return std::nullopt;
    return it->second;
  };
  std::optional<std::string> gameId = TextAt(VantelSDKContext::sdkConfig(), "game_id");
  json meta = MetaData();
  std::optional<std::string> appId = TextField(meta, "app_id");
  bool international = meta.contains("is_international") && meta["is_international"].is_boolean() &&
                       meta["is_international"].get<bool>();
  // One id is enough. With neither, the kit stays off, yet the method still returns true as it
  // does on every path.
  if (!gameId && !appId) {
    SdkLog("[CrashKit] ERROR: param game_id can not be nil !");
    return true;
  }
  CrashKitConfig config;
  // The adapter's own "app_id" is used as it stands; otherwise game id "1001" becomes "app1001".
  // The check above guarantees that gameId has a value here.
  config.appName = appId ? *appId : "app" + *gameId;
  config.version = info("CFBundleShortVersionString").value_or("");
  config.deviceId = facts.vendorId;
  config.buildDate = info("CFBundleVersion").value_or("");
  config.bid = "";
  config.userActivityTracing = false;
  config.crashCaptureDisabled = false;
  config.international = international;
  ICrashKit& kit = CrashKit::Get();
  // A failed start is only logged, and the two calls after it run either way.
  SdkLog(kit.Start(config) ? "CrashKit crash SDK start success" : "_____!!!WARN: CrashKit crash SDK start failed!!!_____");
  kit.UploadLogFiles();
  kit.CheckCrashState(false, true);
  return true;
}

void SDKProxyCrashKit::cast(const std::string& type, const Bytes& params, const Bytes&) {
  if (params.empty()) return;
  std::optional<json> parsed = ParseJson(params);
  ICrashKit& kit = CrashKit::Get();
  if (type == "CAST_CRASH_SDK_UPDATE_DATA") {
    if (!parsed || !parsed->is_object()) return;
    // Values go in as JSON text: {"level":5} sets ext_level to 5, while a text value keeps its
    // quotes.
    for (const auto& [key, value] : parsed->items()) kit.SetHeaderInfo("ext_" + key, value.dump());
  } else if (type == "CAST_CREATE_CUSTOM_LOG") {
    std::map<std::string, std::string> report;
    // Only text values are taken over. Unreadable parameters leave the report empty, and it is
    // then refused for its missing logType.
    if (parsed && parsed->is_object()) {
      for (const auto& [key, value] : parsed->items()) {
        if (value.is_string()) report[key] = value.get<std::string>();
      }
    }
    reportCustomException(report);
  } else if (type == "CAST_ADD_HEADER_INFO") {
    if (!parsed || !parsed->is_object()) return;
    std::optional<std::string> key = TextAt(&*parsed, "key");
    // The key must be text, but the value may be of any JSON type, null included. Unlike the
    // update command, this one adds no "ext_" prefix.
    if (!key || !parsed->contains("value")) return;
    kit.SetHeaderInfo(*key, (*parsed)["value"].dump());
  }
}

// The stack trace frame is written even when there is no trace, with an empty line inside. The
// message and the extra text each follow a separator line, and are left out altogether when
// absent.
std::string SDKProxyCrashKit::DetailText(const std::map<std::string, std::string>& report) {
  std::string detail = "Back traces starts.\n" + Field(report, "stackTrace").value_or("") + "\nBack traces ends.";
  if (auto msg = Field(report, "errMsg")) detail += "\n" + std::string(kSeparator) + "\nmsg:\n" + *msg;
  if (auto extra = Field(report, "extra")) detail += "\n" + std::string(kSeparator) + "\nextra_info:\n" + *extra;
  return detail;
}

void SDKProxyCrashKit::reportCustomException(const std::map<std::string, std::string>& report) {
  std::optional<std::string> logType = Field(report, "logType");
  // Without a level the log counts as "exception"; "Error" is sent as "error".
  std::string level = Lower(Field(report, "logLevel").value_or("exception"));
  std::optional<std::string> stackHash = Field(report, "stackHash");
  if (!logType) {
    SdkLog("[CrashKit] logType is required");
    return;
  }
  // Only presence is tested, so an empty errMsg is enough to pass.
  if (!Field(report, "errMsg") && !Field(report, "stackTrace")) {
    SdkLog("[CrashKit] errMsg or stackTrace is required");
    return;
  }
  // The comparison is case-sensitive: "lua" is accepted, "Lua" is refused.
  if (*logType != "csharp" && *logType != "lua") {
    SdkLog("[CrashKit]: unsupported script exception type:" + *logType);
    return;
  }
  DeviceFacts facts = Device::Get().Facts();
  auto bundle = [&facts](const char* key) {
    auto it = facts.bundleInfo.find(key);
    return it == facts.bundleInfo.end() ? std::string() : it->second;
  };
  const json* config = VantelSDKContext::sdkConfig();
  // Same precedence as at launch, but the game id is sent plain, without the "app" prefix.
  std::optional<std::string> gameId = TextField(MetaData(), "app_id");
  if (!gameId) gameId = TextAt(config, "game_id");

  CrashCustomLog log;
  log.logType = *logType;
  log.detail = DetailText(report);
  log.userInfo = {{"cr_game_name", bundle("CFBundleName")},
                  {"cr_pkg_name", bundle("CFBundleIdentifier")},
                  {"cr_dsw", Pixels(facts.screenWidth, facts.screenScale)},
                  {"cr_dsh", Pixels(facts.screenHeight, facts.screenScale)},
                  {"cr_group_device_id", VantelSDKContext::sharedInstance().groupDeviceId().value_or("")},
                  {"cr_log_level", level},
                  {"cr_channel_id", TextAt(config, "channel").value_or("")}};
  // These two are appended only when known, whereas the fields above are sent with empty text if
  // their source is missing.
  if (gameId) log.userInfo.emplace_back("cr_game_id", *gameId);
  // Lower case makes hashes that differ only in letter case come out the same.
  if (stackHash) log.userInfo.emplace_back("stackHash", Lower(*stackHash));
  SdkLog(std::string("[CrashKit] custom log ") + (CrashKit::Get().GenerateCustomLog(log) ? "succeeded" : "failed"));
}

}  // namespace kestrel::platform::sdk
