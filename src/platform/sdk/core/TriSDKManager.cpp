#include "platform/sdk/core/TriSDKManager.h"

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SharedInstance.h"
#include "platform/sdk/core/SdkClasses.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/VantelSDKContext.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

namespace {

std::string MsgJson(const std::string& msg) { return PrettyJson(json{{"msg", msg}}); }

}  // namespace

TriSDKManager& TriSDKManager::instance() { return SharedInstance<TriSDKManager>::Get(); }

void TriSDKManager::ResetShared() { SharedInstance<TriSDKManager>::Reset(); }

TriSDKManager::TriSDKManager() { initProxies(); }
TriSDKManager::~TriSDKManager() = default;

std::optional<std::vector<TriSDKManager::Entry>> TriSDKManager::ReadEntries(std::string_view text,
                                                                            std::string* error) {
  std::optional<json> parsed = ParseJson(text, error);
  if (!parsed) return std::nullopt;
  json& root = *parsed;
  std::vector<Entry> entries;
  if (!root.is_object()) return entries;
  auto sdks = root.find("sdks");
  if (sdks == root.end() || !sdks->is_array()) return entries;
  for (const json& e : *sdks) {
    Entry entry;
    if (e.is_object()) {
      auto cls = e.find("class");
      if (cls != e.end() && cls->is_string()) entry.className = cls->get<std::string>();
    }
    entry.entryJson = e.dump();
    entries.push_back(std::move(entry));
  }
  return entries;
}

void TriSDKManager::initProxies() {
  SdkLog("TrisdkManager initProxies");
  std::string text = SdkBundle::Read(VantelSDKContext::kConfigResource).value_or(kDefaultConfig);
  std::string error;
  auto entries = ReadEntries(text, &error);
  if (!entries) {
    SdkLogError("\n" + error);
    return;
  }
  for (const Entry& entry : *entries) {
    SdkLog("try to load: " + entry.className);
    std::unique_ptr<SDKProxy> proxy = entry.className.empty() ? nullptr : SdkClasses::Create(entry.className);
    if (!proxy) {
      SdkLogError("SDK class " + entry.className + " not found!");
      continue;
    }
    std::string name = proxy->getSdkName();
    SdkLog("trisdk proxy Loaded " + name);
    if (proxies_.count(name)) {
      // Loading stops at the first name conflict, later entries included.
      SdkLogError("sdk " + name + " conflicted");
      return;
    }
    proxies_[name] = std::move(proxy);
    proxyCfgs_[name] = entry.entryJson;
  }
}

// --- initialisation ---------------------------------------------------------

void TriSDKManager::initSDK(TriSDKDelegate* delegate) {
  if (initCalled_.exchange(true)) {
    recheckInit();
    return;
  }
  delegate_.store(delegate);
  if (proxies_.empty()) {
    ReportAll(0, kEmptyJson);
    return;
  }
  for (auto& [name, proxy] : proxies_) proxy->initSDK(this);
}

void TriSDKManager::recheckInit() {
  std::vector<SDKProxy*> failed;
  bool running = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (proxyInited_.size() != proxies_.size()) {
      running = true;
    } else {
      for (auto it = proxyInited_.begin(); it != proxyInited_.end();) {
        if (!it->second) {
          auto p = proxies_.find(it->first);
          if (p != proxies_.end()) failed.push_back(p->second.get());
          it = proxyInited_.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
  if (running) {
    ReportAll(1, MsgJson("init recheck error"));
    return;
  }
  if (failed.empty()) {
    SdkLog("recheckInit count == 0");
    ReportAll(0, kEmptyJson);
    return;
  }
  SdkLog("recheckInit count > 0");
  for (SDKProxy* proxy : failed) proxy->initSDK(this);
}

std::optional<TriSDKManager::Combined> TriSDKManager::CombinedLocked() {
  if (proxyInited_.size() != proxies_.size()) return std::nullopt;
  std::string failed;
  for (const auto& [name, ok] : proxyInited_) {
    if (!ok) failed += name;
  }
  if (failed.empty()) {
    SdkLog("checkInitedResult ret: true");
    return Combined{0, kEmptyJson};
  }
  SdkLog("checkInitedResult ret: false");
  return Combined{1, MsgJson(failed)};
}

void TriSDKManager::checkInitedResult() {
  std::optional<Combined> result;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    result = CombinedLocked();
  }
  if (result) ReportAll(result->code, result->data);
}

void TriSDKManager::initDelegate(const std::string& name, int64_t statusCode, const OptBytes&) {
  SdkLog("TriSDKManager initDelegate for channel " + name);
  std::optional<Combined> result;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    proxyInited_[name] = statusCode == 0;
    result = CombinedLocked();
  }
  if (result) ReportAll(result->code, result->data);
  if (statusCode != 0) SdkLogError("init failed: " + name);
}

void TriSDKManager::ReportAll(int64_t code, const std::string& data) {
  if (TriSDKDelegate* d = delegate_.load()) d->initDelegate(kAll, code, data);
}

// --- routing ----------------------------------------------------------------

SDKProxy* TriSDKManager::Find(const std::string& name) const {
  auto it = proxies_.find(name);
  return it == proxies_.end() ? nullptr : it->second.get();
}

SDKProxy* TriSDKManager::Route(const std::string& name, const char* call, const std::string& type) const {
  SDKProxy* p = Find(name);
  if (!p) {
    Log::Warning(std::string("TriSDKManager: ") + call + (type.empty() ? "" : " " + type) + " for '" + name +
                 "', which no configured adapter has; nothing done");
  }
  return p;
}

void TriSDKManager::login(const std::string& name, const Bytes& params) {
  if (SDKProxy* p = Route(name, "login")) p->login(params);
}
void TriSDKManager::logout(const std::string& name, const Bytes& params) {
  if (SDKProxy* p = Route(name, "logout")) p->logout(params);
}
void TriSDKManager::pay(const std::string& name, const std::string& orderId, const Bytes& params) {
  if (SDKProxy* p = Route(name, "pay")) p->pay(orderId, params);
}
void TriSDKManager::setRoleData(const std::string& name, const Bytes& params, const std::string& type) {
  SDKProxy* p = Route(name, "role data", type);
  if (p && p->Provides(ProxyOptional::SetRoleData)) p->setRoleData(params, type);
}
void TriSDKManager::async_call(const std::string& name, int32_t cid, const std::string& type, const Bytes& params,
                               const Bytes& chunk) {
  if (SDKProxy* p = Route(name, "async call", type)) p->async_call(cid, type, params, chunk);
}
Bytes TriSDKManager::sync_call(const std::string& name, const std::string& type, const Bytes& params,
                               const Bytes& chunk) {
  SDKProxy* p = Route(name, "sync call", type);
  return p ? p->sync_call(type, params, chunk) : Bytes(kEmptyJson);
}
void TriSDKManager::cast(const std::string& name, const std::string& type, const Bytes& params, const Bytes& chunk) {
  if (SDKProxy* p = Route(name, "cast", type)) p->cast(type, params, chunk);
}

std::optional<std::string> TriSDKManager::getChannelId() {
  for (auto& [name, p] : proxies_) {
    if (!p->Provides(ProxyOptional::ChannelId)) continue;
    std::string id = p->getChannelId();
    if (!id.empty()) return id;
  }
  return std::nullopt;
}

// --- fan-out ----------------------------------------------------------------

void TriSDKManager::forEachProxy(const std::function<void(SDKProxy&)>& call) const {
  for (const auto& [name, p] : proxies_) call(*p);
}
bool TriSDKManager::firstClaim(const std::function<bool(SDKProxy&)>& claim) const {
  for (const auto& [name, p] : proxies_) {
    if (claim(*p)) return true;
  }
  return false;
}
void TriSDKManager::willPresentNotification(const LocalNotification& notification,
                                            SDKProxy::PresentCompletion completion) {
  for (auto& [name, p] : proxies_) p->willPresentNotification(notification, completion);
}
void TriSDKManager::didReceiveNotificationResponse(const NotificationResponse& response,
                                                   SDKProxy::Completion completion) {
  for (auto& [name, p] : proxies_) p->didReceiveNotificationResponse(response, completion);
}
void TriSDKManager::openSettingsForNotification(const LocalNotification* notification) {
  for (auto& [name, p] : proxies_) p->openSettingsForNotification(notification);
}

// --- relay ------------------------------------------------------------------

void TriSDKManager::loginDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) {
  if (TriSDKDelegate* d = delegate_.load()) d->loginDelegate(name, statusCode, data);
}
void TriSDKManager::logoutDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) {
  if (TriSDKDelegate* d = delegate_.load()) d->logoutDelegate(name, statusCode, data);
}
void TriSDKManager::paymentDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) {
  if (TriSDKDelegate* d = delegate_.load()) d->paymentDelegate(name, statusCode, data);
}
void TriSDKManager::luaCallback(const std::string& name, int32_t cid, const Bytes& data, const OptBytes& chunk) {
  if (TriSDKDelegate* d = delegate_.load()) d->luaCallback(name, cid, data, chunk);
}
void TriSDKManager::luaEvent(const std::string& name, const std::string& type, const Bytes& data,
                             const OptBytes& chunk) {
  if (TriSDKDelegate* d = delegate_.load()) d->luaEvent(name, type, data, chunk);
}
ViewController* TriSDKManager::getUIViewController() {
  TriSDKDelegate* d = delegate_.load();
  return d ? d->getUIViewController() : nullptr;
}

// --- inspection -------------------------------------------------------------

std::vector<std::string> TriSDKManager::proxyNames() const {
  std::vector<std::string> out;
  for (const auto& [name, p] : proxies_) out.push_back(name);
  return out;
}
SDKProxy* TriSDKManager::proxy(const std::string& name) const { return Find(name); }
std::optional<std::string> TriSDKManager::proxyConfig(const std::string& name) const {
  auto it = proxyCfgs_.find(name);
  if (it == proxyCfgs_.end()) return std::nullopt;
  return it->second;
}
std::map<std::string, bool> TriSDKManager::proxyInited() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return proxyInited_;
}

}  // namespace kestrel::platform::sdk
