// Remote-notification payload bytes into the push adapter: the notification
// object, and every way a notification reaches it, before and after the
// scripts have finished initialising. Nothing fails; every object is JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Firebase.h"
#include "platform/NotificationCenter.h"
#include "platform/sdk/adapters/SDKProxyFirebase.h"

using namespace kestrel::platform;
using namespace kestrel::platform::sdk;

namespace {

// Stands in for the script side: luaEvent checks each object it is given, and the other callbacks
// ignore theirs.
class Sink final : public TriSDKDelegate {
 public:
  void initDelegate(const std::string&, int64_t, const OptBytes&) override {}
  void loginDelegate(const std::string&, int64_t, const OptBytes&) override {}
  void logoutDelegate(const std::string&, int64_t, const OptBytes&) override {}
  void paymentDelegate(const std::string&, int64_t, const OptBytes&) override {}
  void luaCallback(const std::string&, int32_t, const Bytes&, const OptBytes&) override {}
  void luaEvent(const std::string&, const std::string&, const Bytes& data, const OptBytes&) override {
    // With exceptions off, bad JSON gives a discarded value, which is not an object, so the test
    // below stops before indexing it. A missing key reads as null through operator[] and fails its
    // type test, so title, content and ext must all be present.
    auto object = nlohmann::json::parse(data, nullptr, false);
    if (!object.is_object() || !object["title"].is_string() || !object["content"].is_string() ||
        !object["ext"].is_object())
      std::abort();
  }
  ViewController* getUIViewController() override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string payload(reinterpret_cast<const char*>(data), size);
  Firebase::Install(nullptr);
  NotificationCenter::Install(nullptr);
  // Declared before the adapter, which is given a pointer to it, so it is destroyed after the
  // adapter.
  Sink sink;
  SDKProxyFirebase adapter;
  adapter.initSDK(&sink);
  adapter.didReceiveRemoteNotificationFetch(payload, nullptr);
  adapter.willPresentNotification({"n", payload}, nullptr);
  adapter.cast("CAST_LUA_INIT_FINISH", "", "");
  adapter.didReceiveNotificationResponse({{"n", payload}, "default"}, nullptr);
  // Hands the object straight to the sink's check, so every payload is tested even when the
  // adapter raises no event for it.
  sink.luaEvent("FIREBASE", "x", SDKProxyFirebase::NotificationObject(payload), std::nullopt);
  return 0;
}
