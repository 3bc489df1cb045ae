#pragma once
// The adapter hub. At creation it reads the SDK configuration on its own
// (the built-in default text when the file is missing) and creates one
// adapter per entry by class name; it initialises them all and reports one
// combined result ("ALL"); it routes the scripts' commands to one adapter by
// name; it fans the facade's application callbacks out to its adapters; and it relays
// every adapter report unchanged to its delegate (the facade).
//
// Adapters report from any thread. Recording an initialisation result and
// checking for the combined one run under one lock; reports leave the hub
// after the lock is released, so an adapter reporting inside initSDK (or a
// delegate calling back in) cannot deadlock. The adapter maps are built at
// creation and only read afterwards; iteration is by adapter name.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/core/SDKProxy.h"

namespace kestrel::platform::sdk {

template <class T>
class SharedInstance;

class TriSDKManager final : public TriSDKDelegate {
 public:
  static constexpr const char* kDefaultConfig = "{\"sdks\":[],\"meta\":{}, \"tag\": \"sdk_default\"}";
  static constexpr const char* kAll = "ALL";
  static constexpr const char* kEmptyJson = "{}";

  /// Created on first use (once under concurrent first use); lives for the process.
  static TriSDKManager& instance();
  /// Drops the shared hub and its adapters; the next use reads the file again (tests).
  static void ResetShared();

  /// An entry the hub would create: its class and the whole entry as JSON text.
  struct Entry {
    std::string className;
    std::string entryJson;
  };
  /// The entries of a configuration text in file order; nothing and the
  /// parser's description in `error` when it is not JSON.
  static std::optional<std::vector<Entry>> ReadEntries(std::string_view text, std::string* error = nullptr);

  // Initialisation.
  void initSDK(TriSDKDelegate* delegate);
  void recheckInit();
  void checkInitedResult();

  // Routed commands (for an unknown name a warning and nothing done; the synchronous call answers "{}").
  void login(const std::string& name, const Bytes& params);
  void logout(const std::string& name, const Bytes& params);
  void pay(const std::string& name, const std::string& orderId, const Bytes& params);
  void setRoleData(const std::string& name, const Bytes& params, const std::string& type);
  void async_call(const std::string& name, int32_t cid, const std::string& type, const Bytes& params,
                  const Bytes& chunk);
  Bytes sync_call(const std::string& name, const std::string& type, const Bytes& params, const Bytes& chunk);
  void cast(const std::string& name, const std::string& type, const Bytes& params, const Bytes& chunk);
  /// The first non-empty channel id of an adapter that offers one.
  std::optional<std::string> getChannelId();

  // Fan-out of application callbacks: the facade, the single entry of the
  // layer, says per callback how its adapters are asked.
  /// Every adapter, in name order.
  void forEachProxy(const std::function<void(SDKProxy&)>& call) const;
  /// The adapters in name order until one claims the call; whether one did.
  bool firstClaim(const std::function<bool(SDKProxy&)>& claim) const;
  // The notification centre's callbacks, which only the hub receives.
  void willPresentNotification(const LocalNotification& notification, SDKProxy::PresentCompletion completion);
  void didReceiveNotificationResponse(const NotificationResponse& response, SDKProxy::Completion completion);
  void openSettingsForNotification(const LocalNotification* notification);

  // TriSDKDelegate, towards the adapters.
  void initDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) override;
  void loginDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) override;
  void logoutDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) override;
  void paymentDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) override;
  void luaCallback(const std::string& name, int32_t cid, const Bytes& data, const OptBytes& chunk) override;
  void luaEvent(const std::string& name, const std::string& type, const Bytes& data, const OptBytes& chunk) override;
  ViewController* getUIViewController() override;

  // Inspection.
  bool initCalled() const { return initCalled_.load(); }
  std::vector<std::string> proxyNames() const;
  SDKProxy* proxy(const std::string& name) const;
  /// The entry the adapter was created from (JSON text with "class"), or nothing.
  std::optional<std::string> proxyConfig(const std::string& name) const;
  /// name -> last initialisation result (true: status 0); absent until it reports.
  std::map<std::string, bool> proxyInited() const;
  TriSDKDelegate* delegate() const { return delegate_.load(); }

  ~TriSDKManager() override;

 private:
  template <class>
  friend class SharedInstance;
  TriSDKManager();
  void initProxies();
  SDKProxy* Find(const std::string& name) const;
  /// Find for a script's call: a name no adapter has is logged as a warning
  /// (the call then does nothing and answers its neutral value).
  SDKProxy* Route(const std::string& name, const char* call, const std::string& type = {}) const;
  /// Under mutex_: the combined result when every adapter has reported.
  struct Combined {
    int64_t code;
    std::string data;
  };
  std::optional<Combined> CombinedLocked();
  void ReportAll(int64_t code, const std::string& data);

  std::atomic<bool> initCalled_{false};
  std::map<std::string, std::unique_ptr<SDKProxy>> proxies_;
  std::map<std::string, std::string> proxyCfgs_;
  mutable std::mutex mutex_;  // guards proxyInited_
  std::map<std::string, bool> proxyInited_;
  std::atomic<TriSDKDelegate*> delegate_{nullptr};
};

}  // namespace kestrel::platform::sdk
