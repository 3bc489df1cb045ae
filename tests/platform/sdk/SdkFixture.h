#pragma once
// A fresh SDK layer per test: a data folder of its own holding the SDK
// configuration, the shared context, hub and facade dropped, the class
// registry back to the layer's own classes, fresh platform stand-ins and the
// main task queue on a manual clock. Test adapters are configured by class
// name and record what they were asked.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/TaskQueue.h"
#include "platform/Alert.h"
#include "platform/Clipboard.h"
#include "platform/Reachability.h"
#include "platform/ViewController.h"
#include "platform/sdk/core/LuaCallbackQueue.h"
#include "platform/sdk/core/SDKProxy.h"
#include "platform/sdk/core/SdkClasses.h"
#include "platform/sdk/core/TriSDKManager.h"
#include "platform/sdk/core/VantelSDKContext.h"
#include "platform/sdk/core/VantelSDKManager.h"
#include "script/LuaEnv.h"
#include "script/LuaError.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::platform::sdk::testing {

/// How a test adapter behaves.
struct ProxyBehaviour {
  std::string name;
  /// Status reported from inside initSDK; nothing: the test reports later.
  std::optional<int64_t> initStatus = 0;
  bool claimsUrls = false;
  std::optional<uint64_t> orientationMask;  ///< provides the orientation operation
  std::optional<std::string> channelId;     ///< provides getChannelId
  bool roleData = false;                    ///< provides setRoleData
  std::string syncAnswer = "{\"ok\":1}";
};

/// What test adapters were asked, by adapter name.
struct ProxyLog {
  std::mutex mutex;
  std::map<std::string, std::vector<std::string>> calls;
  std::map<std::string, TriSDKDelegate*> delegates;
  void Add(const std::string& name, const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls[name].push_back(call);
  }
  std::vector<std::string> Of(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex);
    return calls[name];
  }
  int Count(const std::string& name, const std::string& call) {
    int n = 0;
    for (const auto& c : Of(name)) n += c == call ? 1 : 0;
    return n;
  }
};

ProxyLog& Calls();
/// Registers an adapter class whose instances behave as `behaviour` says (the behaviour
/// is read when the hub creates the adapter).
void RegisterTestProxy(const std::string& className, const ProxyBehaviour& behaviour);
/// Changes the status a registered class reports on its next initSDK.
void SetInitStatus(const std::string& className, std::optional<int64_t> status);

/// A delegate that records every report.
class RecordingDelegate final : public TriSDKDelegate {
 public:
  struct Report {
    std::string kind, name;
    int64_t code = 0;
    std::string data;
  };
  void initDelegate(const std::string& name, int64_t code, const OptBytes& data) override {
    Add({"init", name, code, data.value_or("")});
  }
  void loginDelegate(const std::string& name, int64_t code, const OptBytes& data) override {
    Add({"login", name, code, data.value_or("")});
  }
  void logoutDelegate(const std::string& name, int64_t code, const OptBytes& data) override {
    Add({"logout", name, code, data.value_or("")});
  }
  void paymentDelegate(const std::string& name, int64_t code, const OptBytes& data) override {
    Add({"payment", name, code, data.value_or("")});
  }
  void luaCallback(const std::string& name, int32_t cid, const Bytes& data, const OptBytes&) override {
    Add({"callback", name, cid, data});
  }
  void luaEvent(const std::string& name, const std::string& type, const Bytes& data, const OptBytes&) override {
    Add({"event:" + type, name, 0, data});
  }
  ViewController* getUIViewController() override { return nullptr; }

  std::vector<Report> reports() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }

 private:
  void Add(Report r) {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.push_back(std::move(r));
  }
  std::mutex mutex_;
  std::vector<Report> reports_;
};

class SdkTest : public ::testing::Test {
 protected:
  SdkTest();
  ~SdkTest() override;

  /// Writes vantelsdk/sdkconfig.json in the data folder.
  void WriteConfig(const std::string& text);
  /// A configuration listing these classes, in order.
  static std::string ConfigOf(const std::vector<std::string>& classes, const std::string& extra = "");

  /// A script environment with the SDK's modules registered (passive, attach steps done).
  void AttachScripts();
  lua_State* L() const { return env_->State(); }
  /// Runs a chunk in the environment; its results.
  script::LuaArgs Run(const std::string& chunk);
  /// Records every callback of a type into the global table `got` as text lines.
  void RecordCallbacks(const std::string& type);
  /// The global `got` as lines.
  std::vector<std::string> Got();
  /// Ticks until the queue is empty; how many callbacks came out.
  int DrainTicks();
  /// Advances the main queue's clock and runs what is due.
  void Advance(double seconds);

  kestrel::testing::TempDir data_;
  kestrel::testing::LogCapture log_;
  ViewController root_{"game"};  ///< the game's root view controller given to the facade
  std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
  std::unique_ptr<script::LuaEnv> env_;
};

void ResetSdkLayer();

}  // namespace kestrel::platform::sdk::testing
