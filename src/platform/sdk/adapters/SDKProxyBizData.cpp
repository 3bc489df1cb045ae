/*
 * Starts the data kit and routes events to it. Scripts start it with CAST_INIT_BIZDATA, native
 * callers with initBizDataWithConfig, and both end in initBizDataSDKWithConfig. The started flag,
 * the event cache and the address template belong to the process, not to an adapter object, and
 * are touched only under the ClassState mutex. Events sent through cast go straight to the kit;
 * only uploadEvent uses the cache.
 */
#include "platform/sdk/adapters/SDKProxyBizData.h"

#include <mutex>
#include <vector>

#include "platform/DataKit.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/VantelSDKContext.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

namespace {

struct ClassState {
  std::mutex mutex;  // the kit's start report may come on its own thread
  bool started = false;
  std::vector<std::pair<std::string, json>> cache;
  std::string serverTemplate = SDKProxyBizData::kDefaultServerTemplate;
};

ClassState& C() {
  // Never freed, so the mutex and the cache remain valid even if a kit report arrives while the
  // process is shutting down.
  static auto* state = new ClassState();
  return *state;
}

std::string Text(const json& o, const char* key) { return TextField(o, key).value_or(""); }

// Presence alone counts: in CAST_UPDATE_DATA {"uid":""} clears the account id, while leaving "uid"
// out keeps it.
bool Has(const json& o, const char* key) { return o.is_object() && o.contains(key); }

}  // namespace

void SDKProxyBizData::initSDK(TriSDKDelegate* delegate) {
  delegate_.store(delegate);
  // Success here means only that the adapter is ready; the kit has not been started yet.
  if (delegate) delegate->initDelegate(kName, 0, std::nullopt);
}

void SDKProxyBizData::logMessage(const std::string& text) const {
  if (debug_) SdkLog("[BizDataProxy]" + text);
}

void SDKProxyBizData::cast(const std::string& type, const Bytes& params, const Bytes&) {
  json p = params.empty() ? json::object() : ParseOptions(params);
  IDataKit& kit = DataKit::Get();
  if (type == "CAST_INIT_BIZDATA") {
    if (p.contains("debug") && p["debug"].is_boolean()) debug_ = p["debug"].get<bool>();
    // The kit is started once. A later init command, or one that follows a native start, only
    // starts the service.
    if (started()) {
      kit.StartService();
      return;
    }
    initBizDataSDKWithConfig(p, [](bool ok) {
      if (ok) DataKit::Get().StartService();
    });
  } else if (type == "CAST_UPDATE_DATA") {
    DataKitSettings s = kit.Settings();
    if (Has(p, "uid")) s.accountId = Text(p, "uid");
    if (Has(p, "chuid")) s.channelUserId = Text(p, "chuid");
    if (Has(p, "chUserType")) s.channelUserType = Text(p, "chUserType");
    if (Has(p, "api_server")) s.serverAddress = Text(p, "api_server");
    // The role is created only when a role field arrives, and fields not named keep their value:
    // {"server_id":"12"} changes zoneId alone.
    if (Has(p, "server_id") || Has(p, "server_name") || Has(p, "player_id") || Has(p, "player_name")) {
      if (!s.role) s.role = DataKitRole{};
      if (Has(p, "server_id")) s.role->zoneId = Text(p, "server_id");
      if (Has(p, "server_name")) s.role->zoneName = Text(p, "server_name");
      if (Has(p, "player_id")) s.role->roleId = Text(p, "player_id");
      if (Has(p, "player_name")) s.role->roleName = Text(p, "player_name");
    }
    kit.SetSettings(s);
    logMessage("UPDATE_DATA:" + p.dump());
  } else if (type == "CAST_COMMIT_EVENT" || type == "CAST_UPLOAD_EVENT") {
    std::string name = Text(p, "event_name");
    std::string data = p.contains("params") ? p["params"].dump() : "null";
    if (!name.empty()) {
      // "sdk.startup" is uploaded at once even when it comes as CAST_COMMIT_EVENT. Other committed
      // events go to Commit, and an event without a name is only logged.
      if (type == "CAST_UPLOAD_EVENT" || name == "sdk.startup") {
        kit.Upload(name, data);
      } else {
        kit.Commit(name, data);
      }
    }
    logMessage((type == "CAST_COMMIT_EVENT" ? "COMMIT_EVENT:" : "UPLOAD_EVENT:") + name + "\n" + p.dump());
  }
}

void SDKProxyBizData::initBizDataSDKWithConfig(const json& settings, std::function<void(bool)> completion) {
  // Once the kit is started this returns without calling completion, so callers must check
  // started() themselves, as cast does.
  if (started()) return;
  json s = settings.is_object() ? settings : json::object();
  IDataKit& kit = DataKit::Get();
  DataKitSettings k = kit.Settings();
  k.serverAddress = Text(s, "api_server");
  // The first key with text wins: an empty "ds_ch_id" with "channel_id" set to "7" gives "7".
  k.channelId = Text(s, "ds_channel_id");
  if (k.channelId.empty()) k.channelId = Text(s, "ds_ch_id");
  if (k.channelId.empty()) k.channelId = Text(s, "channel_id");
  k.subChannelId = Text(s, "ds_sub_channel_id");
  if (k.subChannelId.empty()) k.subChannelId = Text(s, "ds_sub_ch_id");
  k.appId = Text(s, "game_id");
  k.bizSource = kBizSource;
  k.forbiddenKeysJson = s.contains("forbidden_keys") ? s["forbidden_keys"].dump() : "";
  SdkLog("analytics init, initBizDataSDKWithConfig param = " + s.dump());
  SdkLog("dataSDK.channelId = " + k.channelId);
  // Debug only raises the level; false or a missing key leaves the kit's current level alone.
  if (s.contains("debug") && s["debug"].is_boolean() && s["debug"].get<bool>()) k.logLevel = 1;
  kit.SetSettings(k);
  kit.Start([completion](int state) {
    if (state == 1) {
      SdkLog("analytics init succeeded");
      {
        // The lock must end before uploadCacheEvents, which takes the same non-recursive mutex and
        // would deadlock. The flag is set before the flush so that no event can enter the cache
        // after it has been emptied.
        std::lock_guard<std::mutex> lock(C().mutex);
        C().started = true;
      }
      uploadCacheEvents();
      if (completion) completion(true);
    } else {
      SdkLog("analytics init failed:" + std::to_string(state));
      if (completion) completion(false);
    }
  });
}

void SDKProxyBizData::initBizDataWithConfig(const json& settings) {
  // Settings that are not an object give an empty product id and end here, so the copy further
  // down can be indexed by key.
  std::string product = settings.is_object() ? Text(settings, "product_id") : "";
  if (product.empty()) {
    SdkLog("[BizData] init failed: productId is required");
    return;
  }
  const json* config = VantelSDKContext::sdkConfig();
  std::string gameId = config && config->is_object() ? Text(*config, "game_id") : "";
  if (gameId.empty()) {
    SdkLog("[BizData] init failed: game_id is not set in sdkconfig.json");
    return;
  }
  std::string region = Text(settings, "region");
  // Product "abc" with region "eu" gives "abc-eu"; without a region it is just "abc".
  std::string host = region.empty() ? product : product + "-" + region;
  std::string address;
  {
    std::lock_guard<std::mutex> lock(C().mutex);
    address = C().serverTemplate;
  }
  if (size_t at = address.find("{host}"); at != std::string::npos) address.replace(at, 6, host);
  json s = settings;
  // The computed address and the configured game id replace whatever the caller passed under these
  // keys.
  s["api_server"] = address;
  s["game_id"] = gameId;
  // This path starts the kit but not its service, which waits for CAST_INIT_BIZDATA.
  initBizDataSDKWithConfig(s, [](bool) {});
}

void SDKProxyBizData::uploadEvent(const std::string& name, const json& data) {
  {
    std::lock_guard<std::mutex> lock(C().mutex);
    // Checking the flag and appending happen under one lock. Otherwise the kit could start and
    // flush in between, leaving the event stranded in the cache.
    if (!C().started) {
      C().cache.emplace_back(name, data);
      return;
    }
  }
  DataKit::Get().Upload(name, data.dump());
}

void SDKProxyBizData::uploadCacheEvents() {
  std::vector<std::pair<std::string, json>> cache;
  {
    std::lock_guard<std::mutex> lock(C().mutex);
    // Swapping empties the shared cache in one step, so a second call cannot send the same events
    // again, and the uploads run without holding the lock.
    cache.swap(C().cache);
  }
  for (const auto& [name, data] : cache) DataKit::Get().Upload(name, data.dump());
}

bool SDKProxyBizData::started() {
  std::lock_guard<std::mutex> lock(C().mutex);
  return C().started;
}

void SDKProxyBizData::Reset() {
  std::lock_guard<std::mutex> lock(C().mutex);
  C().started = false;
  C().cache.clear();
  C().serverTemplate = kDefaultServerTemplate;
}

}  // namespace kestrel::platform::sdk
