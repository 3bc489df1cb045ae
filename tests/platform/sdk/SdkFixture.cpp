/*
 * Gives the SDK tests scripted proxies, a call log and a fixture that starts and ends with the
 * whole layer reset. A test registers a behaviour under a class name; the proxy built for that
 * class logs its calls and answers from the behaviour. The log and the behaviour table are
 * process-wide, each behind its own mutex, and are emptied by ResetSdkLayer. Script tests go on
 * through AttachScripts, RecordCallbacks and Got, which collect in Lua what the facade calls back.
 */
#include "SdkFixture.h"

#include "platform/AudioMedia.h"
#include "platform/AppsFlyer.h"
#include "platform/Firebase.h"
#include "platform/sdk/adapters/SDKProxyFirebase.h"
#include "platform/CrashKit.h"
#include "platform/DataKit.h"
#include "platform/Device.h"
#include "platform/QrScanner.h"
#include "platform/Store.h"
#include "platform/WebView.h"
#include "platform/Facebook.h"
#include "platform/Helpshift.h"
#include "platform/MobileAds.h"
#include "platform/RtcEngine.h"
#include "platform/GoogleSignIn.h"
#include "platform/GameCenter.h"
#include "platform/SystemUi.h"
#include "platform/KeyValueStore.h"
#include "platform/NotificationCenter.h"
#include "platform/PaymentKit.h"
#include "platform/Permissions.h"
#include "platform/sdk/core/SdkScriptModule.h"
#include "platform/sdk/adapters/GoogleAdProvider.h"
#include "platform/sdk/adapters/SDKProxyBizData.h"
#include "platform/sdk/adapters/SDKProxyOfficialPay.h"
#include "platform/sdk/services/Browser.h"
#include "platform/sdk/services/Dialogs.h"
#include "platform/sdk/services/GameCenter.h"
#include "platform/sdk/services/IAPManager.h"
#include "platform/sdk/services/MediaOpener.h"
#include "platform/sdk/services/NotificationManager.h"
#include "platform/sdk/services/QrCodeScanning.h"
#include "platform/sdk/services/Sysinfo.h"
#include "platform/sdk/services/WebRequests.h"

namespace kestrel::platform::sdk::testing {

namespace {

struct SpecTable {
  std::mutex mutex;
  std::map<std::string, ProxyBehaviour> behaviours;
};
// Allocated once and never deleted, so the table can still be used while other static objects are
// being destroyed.
SpecTable& Behaviours() {
  static auto* t = new SpecTable();
  return *t;
}

class TestProxy final : public SDKProxyBase {
 public:
  // Copies the behaviour as it is now, so registering the class again later does not change a
  // proxy already built. An unknown class name gets a default entry.
  explicit TestProxy(std::string className) : className_(std::move(className)) {
    std::lock_guard<std::mutex> lock(Behaviours().mutex);
    spec_ = Behaviours().behaviours[className_];
  }
  void initSDK(TriSDKDelegate* delegate) override {
    SDKProxyBase::initSDK(delegate);
    Calls().Add(spec_.name, "initSDK");
    {
      // Each lock ends with its block, before the delegate is called. The mutexes are not
      // recursive, so a callback that came back to the log or the table would otherwise hang.
      std::lock_guard<std::mutex> lock(Calls().mutex);
      Calls().delegates[spec_.name] = delegate;
    }
    std::optional<int64_t> status;
    {
      std::lock_guard<std::mutex> lock(Behaviours().mutex);
      // Read from the table and not from spec_, so SetInitStatus also works on a proxy that
      // already exists.
      status = Behaviours().behaviours[className_].initStatus;
    }
    // Without a status no answer is sent and the init stays open. A status of 0 is still a value
    // and is delivered.
    if (status) delegate->initDelegate(spec_.name, *status, std::string("{\"msg\":\"x\"}"));
  }
  std::string getSdkName() override { return spec_.name; }
  void login(const Bytes& p) override { Calls().Add(spec_.name, "login:" + p); }
  void logout(const Bytes& p) override { Calls().Add(spec_.name, "logout:" + p); }
  void pay(const std::string& order, const Bytes& p) override { Calls().Add(spec_.name, "pay:" + order + ":" + p); }
  void async_call(int32_t cid, const std::string& type, const Bytes& p, const Bytes& chunk) override {
    // A call with id 3, type "t", data "a" and chunk "b" is logged as "async:3:t:a:b".
    Calls().Add(spec_.name, "async:" + std::to_string(cid) + ":" + type + ":" + p + ":" + chunk);
  }
  Bytes sync_call(const std::string& type, const Bytes& p, const Bytes& chunk) override {
    Calls().Add(spec_.name, "sync:" + type + ":" + p + ":" + chunk);
    return spec_.syncAnswer;
  }
  void cast(const std::string& type, const Bytes& p, const Bytes&) override {
    Calls().Add(spec_.name, "cast:" + type + ":" + p);
  }
  bool didFinishLaunchingWithOptions(const LaunchOptions&) override {
    Calls().Add(spec_.name, "launch");
    return false;
  }
  void applicationDidEnterBackground() override { Calls().Add(spec_.name, "background"); }
  bool openURLWithOptions(const std::string& url, const LaunchOptions&) override {
    Calls().Add(spec_.name, "url:" + url);
    return spec_.claimsUrls;
  }
  bool handleOpenURL(const std::string& url) override {
    Calls().Add(spec_.name, "handle:" + url);
    return spec_.claimsUrls;
  }
  // Tells which optional calls the behaviour covers. The orientation and channel getters below
  // read their optional without a check, so a caller has to ask here first.
  bool Provides(ProxyOptional op) const override {
    switch (op) {
      case ProxyOptional::SetRoleData:
        return spec_.roleData;
      case ProxyOptional::SupportedOrientations:
        return spec_.orientationMask.has_value();
      case ProxyOptional::ChannelId:
        return spec_.channelId.has_value();
      default:
        return false;
    }
  }
  void setRoleData(const Bytes& p, const std::string& type) override { Calls().Add(spec_.name, "role:" + p + ":" + type); }
  uint64_t supportedInterfaceOrientationsForWindow(uint64_t) override { return *spec_.orientationMask; }
  std::string getChannelId() override { return *spec_.channelId; }
  // Neither this nor the response handler runs its completion; they only log the notification's
  // identifier.
  void willPresentNotification(const LocalNotification& n, PresentCompletion) override {
    Calls().Add(spec_.name, "willPresent:" + n.identifier);
  }
  void didReceiveNotificationResponse(const NotificationResponse& r, Completion) override {
    Calls().Add(spec_.name, "response:" + r.notification.identifier);
  }
  void openSettingsForNotification(const LocalNotification*) override { Calls().Add(spec_.name, "openSettings"); }

 private:
  std::string className_;
  ProxyBehaviour spec_;
};

}  // namespace

ProxyLog& Calls() {
  static auto* log = new ProxyLog();
  return *log;
}

// The behaviour is stored before the factory is registered, so a proxy built right away finds it.
// The factory captures just the class name and the proxy looks the behaviour up when built, so
// registering again changes the proxies made later.
void RegisterTestProxy(const std::string& className, const ProxyBehaviour& behaviour) {
  {
    std::lock_guard<std::mutex> lock(Behaviours().mutex);
    Behaviours().behaviours[className] = behaviour;
  }
  SdkClasses::RegisterFactory(className, [className] { return std::make_unique<TestProxy>(className); });
}

// Takes effect at the next initSDK of this class. Passing nullopt makes the proxy leave that init
// unanswered.
void SetInitStatus(const std::string& className, std::optional<int64_t> status) {
  std::lock_guard<std::mutex> lock(Behaviours().mutex);
  Behaviours().behaviours[className].initStatus = status;
}

void ResetSdkLayer() {
  // Queued tasks go first, so that work posted by an earlier test is not left to run against a
  // layer that has been reset.
  engine::TaskQueue::Main().Clear();
  TriSDKManager::ResetShared();
  VantelSDKManager::ResetShared();
  VantelSDKContext::ResetShared();
  detail::ResetSlots();
  SdkClasses::ResetToBuiltins();
  VantelSDKManager::SetPurchaseServiceStarter(nullptr);
  VantelSDKManager::SetLocalNotificationService(nullptr);
  NotificationManager::Reset();
  NotificationCenter::Install(nullptr);
  MediaOpener::Reset();
  BrowserOpener::Reset();
  WebKit::Install(nullptr);
  VTQRCodeScanningVC::Reset();
  IAPManager::Reset();
  Store::Install(nullptr);
  CrashKit::Install(nullptr);
  AppsFlyer::Install(nullptr);
  Firebase::Install(nullptr);
  SDKProxyFirebase::SetTokenObserver(nullptr);
  Helpshift::Install(nullptr);
  RtcEngineKit::Install(nullptr);
  MobileAds::Install(nullptr);
  GoogleAdProvider::instance()->init();
  SDKProxyBizData::Reset();
  DataKit::Install(nullptr);
  SDKProxyOfficialPay::Reset();
  PaymentKit::Install(nullptr);
  QrScanManager::Install(nullptr);
  AudioMedia::Install(nullptr);
  VantelSDKManager::SetBrowserOrientationSource(nullptr);
  Reachability::Install(nullptr);
  Alerts::Install(nullptr);
  Clipboard::Install(nullptr);
  Keychain::Install(nullptr);
  UserDefaults::Install(nullptr);
  Device::Install(nullptr);
  Permissions::Install(nullptr);
  SystemUi::Install(nullptr);
  GameCenterService::Install(nullptr);
  GoogleSignIn::Install(nullptr);
  FacebookKit::Install(nullptr);
  ToastOpener::Reset();
  ResetModalSlot();
  GameCenter::Reset();
  WebRequests::Reset();
  Sysinfo::ResetCache();
  {
    // Log and table are emptied last, which also wipes whatever the resets above may have logged.
    // The first lock is released before the second is taken, so the two are not held together
    // here.
    std::lock_guard<std::mutex> lock(Calls().mutex);
    Calls().calls.clear();
    Calls().delegates.clear();
  }
  std::lock_guard<std::mutex> lock(Behaviours().mutex);
  Behaviours().behaviours.clear();
}

SdkTest::SdkTest() {
  // Clears what an earlier test may have left before this one sets its clock and paths. It also
  // empties the behaviour table, so test proxies have to be registered after the fixture is built.
  ResetSdkLayer();
  engine::TaskQueue::Main().SetClock(clock_);
  engine::ApplicationSettings settings;
  settings.dataPath = data_.path();
  settings.persistentDataPath = data_.path() / "persistent";
  engine::Application::Configure(settings);
}

SdkTest::~SdkTest() {
  // env_ is set only by AttachScripts. The facade is detached from the script state before the
  // state is disposed, so it does not keep a pointer to a dead one.
  if (env_) {
    detail::SetAttachedState(nullptr);
    env_->Dispose();
  }
  ResetSdkLayer();
  // The queue and the application settings outlive the fixture, so its clock and its data paths
  // are taken out of them again.
  engine::TaskQueue::Main().SetClock(nullptr);
  engine::Application::Configure({});
}

void SdkTest::WriteConfig(const std::string& text) { data_.Write(VantelSDKContext::kConfigResource, text); }

// Builds the config by joining text: class "A" with extra "\"k\":1" gives one entry in sdks
// followed by ,"k":1. Nothing is escaped, so names must be plain and extra must be valid JSON
// members without a leading comma.
std::string SdkTest::ConfigOf(const std::vector<std::string>& classes, const std::string& extra) {
  std::string s = "{\"sdks\":[";
  for (size_t i = 0; i < classes.size(); ++i) {
    if (i) s += ",";
    s += "{\"class\":\"" + classes[i] + "\",\"meta_data\":{\"id\":\"placeholder\"}}";
  }
  s += "]";
  if (!extra.empty()) s += "," + extra;
  return s + "}";
}

// The environment is made first because the facade is then handed its Lua state. Run, and the
// helpers built on it, need env_ and so work only after this call.
void SdkTest::AttachScripts() {
  env_ = std::make_unique<script::LuaEnv>();
  VantelSDKManager& facade = VantelSDKManager::instance();
  facade.init(&root_, nullptr);
  facade.lua_init_passive(L(), true);
}

script::LuaArgs SdkTest::Run(const std::string& chunk) { return env_->DoString(chunk, "test"); }

// Appends one line per callback to the Lua global got: type "login" called with "ok", 1 and true
// gives "login|s:ok|integer:1|true". Counting with select('#') keeps nil arguments, trailing ones
// too. Several types can be recorded side by side, as got is kept if it exists. The type is pasted
// into Lua source, so it must not hold a quote or a backslash.
void SdkTest::RecordCallbacks(const std::string& type) {
  Run("got = got or {}\n"
      "_vantelsdk.register_cb('" + type + "', function(...)\n"
      "  local parts = {}\n"
      "  for i = 1, select('#', ...) do\n"
      "    local v = select(i, ...)\n"
      "    if type(v) == 'string' then parts[#parts + 1] = 's:' .. v\n"
      "    elseif type(v) == 'number' then parts[#parts + 1] = math.type(v) .. ':' .. tostring(v)\n"
      "    else parts[#parts + 1] = tostring(v) end\n"
      "  end\n"
      "  got[#got + 1] = '" + type + "|' .. table.concat(parts, '|')\n"
      "end)\n");
}

std::vector<std::string> SdkTest::Got() {
  // Lua reads \30 as a decimal escape, which is the character 0x1e searched for below. The
  // separator lets a recorded string contain line breaks without being split.
  script::LuaArgs r = Run("local out = {} for i, v in ipairs(got or {}) do out[i] = v end return table.concat(out, '\\30')");
  std::vector<std::string> lines;
  std::string all = r.empty() ? "" : r[0].AsString();
  size_t start = 0;
  // An empty result means nothing was recorded and gives no lines. Otherwise the text after the
  // last separator is the final line: "a", 0x1e, "b" gives "a" and then "b".
  while (!all.empty() && start <= all.size()) {
    size_t nl = all.find('\x1e', start);
    lines.push_back(all.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

int SdkTest::DrainTicks() {
  // Counts the ticks that returned true; the false one that ends the loop is left out, so 0 means
  // nothing was waiting.
  int n = 0;
  while (Run("return _vantelsdk.tick()")[0].AsBoolean()) ++n;
  return n;
}

void SdkTest::Advance(double seconds) {
  // The clock jumps the whole way before the due tasks run. After Advance(5), tasks due at 1 and
  // at 3 both find the clock at 5.
  clock_->AdvanceSeconds(seconds);
  engine::TaskQueue::Main().RunDue();
}

}  // namespace kestrel::platform::sdk::testing
