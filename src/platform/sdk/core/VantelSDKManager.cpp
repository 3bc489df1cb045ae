/*
 * Connects three parties: the application's callbacks, the adapter hub and the scripts.
 * Application callbacks fan out to the adapters through Hub(), while adapter reports come back
 * through the delegate methods and are posted as script callbacks. The combined start-up result
 * takes a detour through VantelSDKInit, which holds it until a script handler exists, or holds the
 * handler until a result exists. Service hooks sit in one process-wide structure under their own
 * lock. Callbacks capture their data by value, because they run after the posting method's
 * arguments may be gone.
 */
#include "platform/sdk/core/VantelSDKManager.h"

#include <lua.hpp>
#include <nlohmann/json.hpp>

#include "engine/TaskQueue.h"
#include "platform/Alert.h"
#include "platform/Reachability.h"
#include "platform/sdk/core/LuaCallbackQueue.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SharedInstance.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/SdkScriptModule.h"
#include "platform/sdk/core/TriSDKManager.h"
#include "platform/sdk/core/VantelSDKContext.h"
#include "platform/sdk/services/Sysinfo.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

namespace {

// Callback ids under this event are 1 for login, 2 for logout, 3 for payment, 4 for an adapter's
// own event and 5 for the combined start-up result.
constexpr const char* kTrisdkEvent = "TRISDK_EVENT";
constexpr const char* kAsyncCall = "ASYNC_CALL";
constexpr const char* kAppEvent = "APP_EVENT";

// One mutex guards all three hooks. Readers copy a hook out under the lock and call it after
// releasing it, so a hook may itself set hooks without deadlocking.
struct Hooks {
  std::mutex mutex;
  std::function<void()> purchase;
  std::shared_ptr<LocalNotificationService> localNotification;
  std::function<std::optional<uint64_t>()> browserOrientation;
};
Hooks& H() {
  // Allocated once and not deleted, so the hooks stay usable while other static objects are being
  // destroyed at exit.
  static auto* h = new Hooks();
  return *h;
}


void Push(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

// name, code as a float, data: login, logout and the combined result.
void PostStatus(int64_t cbid, const std::string& name, int64_t code, const OptBytes& data) {
  // Absent data reaches the script as an empty string, not as nil.
  post_lua_callback(kTrisdkEvent, cbid, [name, code, data = data.value_or("")](lua_State* L) {
    Push(L, name);
    lua_pushnumber(L, static_cast<lua_Number>(code));
    Push(L, data);
    return 1;
  });
}

std::string YesNo(bool b) { return b ? "yes" : "no"; }

}  // namespace

// --- VantelSDKInit -------------------------------------------------------------

void VantelSDKInit::StartHub(TriSDKDelegate* delegate) { TriSDKManager::instance().initSDK(delegate); }

// The starting flag is claimed under the lock, so of two concurrent calls only one goes on. It is
// not cleared when the hub has started: it stays set until a result and a handler have met in
// setInitResult or setInitHandler, and calls made before then return early.
void VantelSDKInit::initSdk(TriSDKDelegate* delegate) {
  SdkLog("VantelsdkManager initsdk");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (isIniting_) {
      SdkLog("isIniting");
      return;
    }
    isIniting_ = true;
  }
  if (Sysinfo::getNetwork() != 0) {
    SdkLog("networkType available");
    StartHub(delegate);
    return;
  }
  // Stored before monitoring begins, because OnReachabilityChange ignores changes while there is
  // no delegate. From here on a non-null delegate means that start-up is still waiting for the
  // network.
  setDelegate(delegate);
  IReachability& monitor = Reachability::Get();
  monitor.SetChangeHandler([this](uint32_t flags) { OnReachabilityChange(flags); });
  monitor.StartMonitoring();
  // The task is not cancelled when the network comes back earlier; alertNetwork finds the delegate
  // cleared and returns.
  engine::TaskQueue::Main().PostAfter(kAlertDelaySeconds, [this] { alertNetwork(); });
}

void VantelSDKInit::OnReachabilityChange(uint32_t flags) {
  int status = Sysinfo::networkStatusForFlags(flags);
  SdkLog("reachability changed, reachable: " + YesNo(status != 0) + ", status: " + std::to_string(status));
  // Still unreachable, so the monitor and the delegate stay in place for the next change.
  if (status == 0) return;
  TriSDKDelegate* d = delegate();
  if (!d) return;
  StartHub(d);
  stopMonitoring();
  // Clearing the delegate marks the wait as over: a later change or the delayed alert then does
  // nothing.
  setDelegate(nullptr);
}

void VantelSDKInit::alertNetwork() {
  if (!delegate()) return;  // start-up went on already
  // While the alert is up, the player's answer decides how start-up goes on; a network change
  // arriving meanwhile must not start the hub as well. The monitor itself is stopped once a button
  // leads to a start.
  Reachability::Get().SetChangeHandler(nullptr);
  AlertContent content{kDefaultTitle, kDefaultMessage, kDefaultCancel, {kDefaultRetry}};
  // Each text is overridden on its own: a missing or non-string key keeps its default, so a
  // configuration with only "title" changes just the title.
  if (const json* cfg = VantelSDKContext::sdkConfigForClass("init_network_config"); cfg && cfg->is_object()) {
    auto text = [cfg](const char* key, std::string& out) {
      auto it = cfg->find(key);
      if (it != cfg->end() && it->is_string()) out = it->get<std::string>();
    };
    text("title", content.title);
    text("message", content.message);
    text("cancel_btn_title", content.cancelButton);
    text("retry_btn_title", content.otherButtons[0]);
  }
  Alerts::Get().Show(content, [this](int index) { alertViewClickedButtonAtIndex(index); });
}

void VantelSDKInit::alertViewClickedButtonAtIndex(int index) {
  SdkLog("alertView clickedButtonAtIndex: " + std::to_string(index));
  TriSDKDelegate* d = delegate();
  // The cancel button is not index 1; that index is the first entry of otherButtons, the retry
  // button.
  if (index == 1) {
    SdkLog("init: retry");
    bool reachable = Sysinfo::getNetwork() != 0;
    SdkLog("reachable: " + YesNo(reachable));
    if (!reachable) {
      // The delegate is deliberately left set on this path, since alertNetwork shows nothing
      // without one. The player can therefore retry any number of times.
      alertNetwork();
      return;
    }
    if (d) StartHub(d);
    stopMonitoring();
  } else {
    SdkLog("init: ignore");
    stopMonitoring();
    // Ignoring starts the hub even though no network was found.
    if (d) StartHub(d);
  }
  // Reached only by the paths that end the wait; the failed retry has returned above.
  setDelegate(nullptr);
}

void VantelSDKInit::stopMonitoring() {
  SdkLog("VantelSDKInit stopMonitoring");
  IReachability& monitor = Reachability::Get();
  monitor.SetChangeHandler(nullptr);
  monitor.StopMonitoring();
}

// Returns a copy of the pointer taken under the lock, so callers keep using that value even if the
// member is cleared meanwhile.
TriSDKDelegate* VantelSDKInit::delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_;
}

void VantelSDKInit::setDelegate(TriSDKDelegate* delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = delegate;
}

// Either hands the result to a waiting handler or keeps it for setInitHandler. A result that
// arrives while another is still kept replaces it, and the starting flag stays set until a handler
// collects it.
void VantelSDKInit::setInitResult(InitResult result) {
  InitHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (initHandler_) {
      handler = std::move(initHandler_);
      // A moved-from std::function has an unspecified value, so it is emptied explicitly;
      // otherwise the next result might be given to a used handler.
      initHandler_ = nullptr;
      isIniting_ = false;
    } else {
      initResult_ = std::move(result);
    }
  }
  if (handler) {
    SdkLog("setInitResult has initHandler");
    // Called after the lock is released, because the mutex is not recursive and the handler may
    // call back into this object.
    handler(result.status_code, result.data);
  } else {
    SdkLog("setInitResult not has initHandler");
  }
}

// The counterpart of setInitResult. With a kept result the handler runs at once on the calling
// thread and is not stored; otherwise it replaces any stored handler and waits. Either way it
// serves for one result.
void VantelSDKInit::setInitHandler(InitHandler handler) {
  std::optional<InitResult> kept;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (initResult_) {
      kept = std::move(initResult_);
      // Moving from an optional leaves it engaged, so without the reset the same result would be
      // delivered again.
      initResult_.reset();
      isIniting_ = false;
    } else {
      initHandler_ = std::move(handler);
      return;
    }
  }
  // Only the branch that took a kept result gets here, so dereferencing kept is valid.
  if (handler) handler(kept->status_code, kept->data);
}


// --- VantelSDKManager ----------------------------------------------------------

VantelSDKManager& VantelSDKManager::instance() { return SharedInstance<VantelSDKManager>::Get(); }

void VantelSDKManager::ResetShared() { SharedInstance<VantelSDKManager>::Reset(); }

VantelSDKManager::VantelSDKManager() : vantelSDKInit_(std::make_unique<VantelSDKInit>()) {}

void VantelSDKManager::SetPurchaseServiceStarter(std::function<void()> starter) {
  std::lock_guard<std::mutex> lock(H().mutex);
  H().purchase = std::move(starter);
}
void VantelSDKManager::SetLocalNotificationService(std::shared_ptr<LocalNotificationService> service) {
  std::lock_guard<std::mutex> lock(H().mutex);
  H().localNotification = std::move(service);
}

namespace {
// Returns a shared reference, which keeps the service alive during the caller's use even if the
// hook is replaced meanwhile.
std::shared_ptr<LocalNotificationService> Notifications() {
  std::lock_guard<std::mutex> lock(H().mutex);
  return H().localNotification;
}
}  // namespace

void VantelSDKManager::SetBrowserOrientationSource(std::function<std::optional<uint64_t>()> source) {
  std::lock_guard<std::mutex> lock(H().mutex);
  H().browserOrientation = std::move(source);
}

// The view controller and the delivery queue are set before the start, because starting the hub
// can lead to adapter reports that need both.
void VantelSDKManager::init(ViewController* rootViewController, engine::TaskQueue* queue) {
  VantelSDKContext::sharedInstance().setGameViewController(rootViewController);
  sdk_set_queue_and_view(rootViewController, queue);
  vantelSDKInit_->initSdk(this);
}

void VantelSDKManager::initTrisdk() {
  // Covers three cases. If a start is running, this returns early and the handler below waits; if
  // its result is already kept, this also returns early and the handler gets it immediately; if no
  // start is pending, a new one begins.
  vantelSDKInit_->initSdk(this);
  vantelSDKInit_->setInitHandler([](int64_t code, const Bytes& data) { PostStatus(5, TriSDKManager::kAll, code, data); });
}

void VantelSDKManager::lua_init(lua_State* L) {
  sdk_attach_state(L);
  flush_lua_callbacks();
}

void VantelSDKManager::lua_init_passive(lua_State* L, bool passive) {
  if (!passive) {
    lua_init(L);
    return;
  }
  sdk_register_modules(L);
}

void VantelSDKManager::lua_free() { sdk_detach_state(); }

namespace {
TriSDKManager& Hub() { return TriSDKManager::instance(); }
}  // namespace

// The adapters' answers do not affect the return value, which is true in every case. The purchase
// starter runs before the adapters are told of the launch.
bool VantelSDKManager::didFinishLaunchingWithOptions(const LaunchOptions& options) {
  if (VantelSDKContext::Switch("use_vantelsdk_pay")) {
    SdkLog("use vantelsdk pay, init");
    std::function<void()> starter;
    {
      std::lock_guard<std::mutex> lock(H().mutex);
      starter = H().purchase;
    }
    if (starter) starter();
  }
  // Every adapter hears of the launch, whatever each answers.
  Hub().forEachProxy([&](SDKProxy& p) { p.didFinishLaunchingWithOptions(options); });
  return true;
}

void VantelSDKManager::applicationWillResignActive() {
  Hub().forEachProxy([](SDKProxy& p) { p.applicationWillResignActive(); });
}
void VantelSDKManager::applicationDidEnterBackground() {
  // Posted before the adapters are told, so their own callbacks from this event queue up behind
  // it.
  sdk_post_background();
  Hub().forEachProxy([](SDKProxy& p) { p.applicationDidEnterBackground(); });
}
void VantelSDKManager::applicationWillEnterForeground() {
  Hub().forEachProxy([](SDKProxy& p) { p.applicationWillEnterForeground(); });
}
void VantelSDKManager::applicationDidBecomeActive() {
  Hub().forEachProxy([](SDKProxy& p) { p.applicationDidBecomeActive(); });
}
void VantelSDKManager::applicationWillTerminate() {
  Hub().forEachProxy([](SDKProxy& p) { p.applicationWillTerminate(); });
}
void VantelSDKManager::didRegisterForRemoteNotificationsWithDeviceToken(const Bytes& token) {
  Hub().forEachProxy([&](SDKProxy& p) { p.didRegisterForRemoteNotificationsWithDeviceToken(token); });
}
void VantelSDKManager::didFailToRegisterForRemoteNotificationsWithError(const std::string& error) {
  Hub().forEachProxy([&](SDKProxy& p) { p.didFailToRegisterForRemoteNotificationsWithError(error); });
}
void VantelSDKManager::didReceiveLocalNotification(const LocalNotification& notification) {
  if (auto service = Notifications()) service->didReceiveLocalNotification(notification);
  Hub().forEachProxy([&](SDKProxy& p) { p.didReceiveLocalNotification(notification); });
}
void VantelSDKManager::didReceiveRemoteNotification(const std::string& payloadJson) {
  Hub().forEachProxy([&](SDKProxy& p) { p.didReceiveRemoteNotification(payloadJson); });
}
void VantelSDKManager::didReceiveRemoteNotificationFetch(const std::string& payloadJson,
                                                         SDKProxy::FetchCompletion completion) {
  Hub().forEachProxy([&](SDKProxy& p) { p.didReceiveRemoteNotificationFetch(payloadJson, completion); });
}
bool VantelSDKManager::openURLWithOptions(const std::string& url, const LaunchOptions& options) {
  // The scripts are told of the URL whether or not an adapter claims it; only the return value
  // depends on the claim.
  sdk_post_open_url(url);
  return Hub().firstClaim([&](SDKProxy& p) { return p.openURLWithOptions(url, options); });
}
bool VantelSDKManager::openURLSourceApplication(const std::string& url, const std::string& sourceApplication,
                                                const std::string& annotation) {
  sdk_post_open_url(url);
  return Hub().firstClaim(
      [&](SDKProxy& p) { return p.openURLSourceApplication(url, sourceApplication, annotation); });
}
bool VantelSDKManager::handleOpenURL(const std::string& url) {
  sdk_post_open_url(url);
  return Hub().firstClaim([&](SDKProxy& p) { return p.handleOpenURL(url); });
}
// An open browser's mask takes precedence over the adapters. Otherwise, with a default of 2, an
// adapter answering 2 does not claim, and a following one answering 8 does, giving 8. If nobody
// claims, mask still equals the default, since each unclaimed assignment stored that same value.
uint64_t VantelSDKManager::supportedInterfaceOrientationsForWindow(uint64_t defaultMask) {
  std::function<std::optional<uint64_t>()> source;
  {
    std::lock_guard<std::mutex> lock(H().mutex);
    source = H().browserOrientation;
  }
  if (source) {
    if (std::optional<uint64_t> mask = source()) return *mask;
  }
  // The first adapter that offers a mask other than the default decides.
  uint64_t mask = defaultMask;
  Hub().firstClaim([&](SDKProxy& p) {
    if (!p.Provides(ProxyOptional::SupportedOrientations)) return false;
    mask = p.supportedInterfaceOrientationsForWindow(defaultMask);
    return mask != defaultMask;
  });
  return mask;
}
bool VantelSDKManager::continueUserActivity(const UserActivity& activity, SDKProxy::RestorationHandler handler) {
  return Hub().firstClaim([&](SDKProxy& p) {
    // Adapters that do not provide this optional callback are skipped without being called.
    return p.Provides(ProxyOptional::ContinueUserActivity) && p.continueUserActivity(activity, handler);
  });
}

// Unlike the other reports, this one is not posted to the scripts directly: it goes to
// VantelSDKInit, and the handler set by initTrisdk posts it. The name is only logged here.
void VantelSDKManager::initDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) {
  SdkLog("TriSDK inited, channel: " + name + " ,code: " + std::to_string(statusCode));
  InitResult r;
  r.status_code = statusCode;
  r.data = data.value_or("");
  vantelSDKInit_->setInitResult(std::move(r));
}

void VantelSDKManager::loginDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) {
  PostStatus(1, name, statusCode, data);
}
void VantelSDKManager::logoutDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) {
  PostStatus(2, name, statusCode, data);
}
void VantelSDKManager::paymentDelegate(const std::string& name, int64_t statusCode, const OptBytes& data) {
  // The status code is sent as decimal text here, whereas PostStatus sends a number; scripts see 0
  // as "0".
  post_lua_callback(kTrisdkEvent, 3, [name, code = std::to_string(statusCode), data = data.value_or("")](lua_State* L) {
    Push(L, name);
    Push(L, code);
    Push(L, data);
    return 1;
  });
}
void VantelSDKManager::luaEvent(const std::string& name, const std::string& type, const Bytes& data,
                                const OptBytes& chunk) {
  post_lua_callback(kTrisdkEvent, 4, [name, type, data, chunk](lua_State* L) {
    Push(L, name);
    Push(L, type);
    Push(L, data);
    // An absent chunk pushes nothing at all, so a script can tell it from an empty one.
    if (chunk) Push(L, *chunk);
    return 1;
  });
}
// The name is unused: the id alone tells which asynchronous call is being answered.
void VantelSDKManager::luaCallback(const std::string&, int32_t cid, const Bytes& data, const OptBytes& chunk) {
  post_lua_callback(kAsyncCall, cid, [data, chunk](lua_State* L) {
    Push(L, data);
    if (chunk) Push(L, *chunk);
    return 1;
  });
}
ViewController* VantelSDKManager::getUIViewController() { return sdk_root_view_controller(); }

// --- attach functions ------------------------------------------------------------

void sdk_set_queue_and_view(ViewController* rootViewController, engine::TaskQueue* queue) {
  detail::SetDeliveryQueue(queue ? queue : &engine::TaskQueue::Main());
  detail::SetRootViewController(rootViewController);
  detail::ResetPendingQueue();
}

void sdk_attach_state(lua_State* L) {
  // L may be a coroutine, which can be collected once its script ends. The registry's main thread
  // lives as long as the state, so that is what later callbacks get; L serves only as a fallback.
  // The push and pop leave L's stack as it was.
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
  lua_State* main = lua_tothread(L, -1);
  lua_pop(L, 1);
  detail::SetAttachedState(main ? main : L);
  sdk_register_modules(L);
}

void sdk_detach_state() { detail::SetAttachedState(nullptr); }

void sdk_post_open_url(const std::string& url) {
  // The text is built now and captured by value, so the callback does not depend on url outliving
  // this call.
  std::string text = PrettyJson(json{{"type", "handleOpenUrl"}, {"url", url}});
  post_lua_callback(kAppEvent, 0, [text](lua_State* L) {
    Push(L, text);
    return 1;
  });
}

void sdk_post_background() {
  post_lua_callback(kAppEvent, 1, [](lua_State* L) {
    lua_pushnil(L);
    return 1;
  });
}

}  // namespace kestrel::platform::sdk
