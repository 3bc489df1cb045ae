#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "core/Log.h"
#include "platform/Device.h"
#include "platform/Firebase.h"
#include "platform/NotificationCenter.h"
#include "platform/sdk/adapters/SDKProxyFirebase.h"
#include "platform/sdk/services/NotificationManager.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;

class Push : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    adapter_.initSDK(&hub_);
  }
  FirebaseStandIn& Service() { return *Firebase::StandIn(); }
  void SetState(int state) {
    DeviceFacts f = Device::Get().Facts();
    f.applicationState = state;
    Device::StandIn()->SetFacts(f);
  }
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const auto& r : hub_.reports())
      if (r.kind.rfind("event:", 0) == 0) out.push_back(r.kind.substr(6) + " " + r.data);
    return out;
  }
  json LastCallback() {
    auto reports = hub_.reports();
    EXPECT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().kind, "callback");
    return json::parse(reports.back().data);
  }
  SDKProxyFirebase adapter_;
  RecordingDelegate hub_;
};

TEST_F(Push, SetUpConfiguresOnceRegistersAndLeavesTheNotificationDelegateSlot) {
  ASSERT_EQ(hub_.reports().size(), 1u);
  EXPECT_EQ(hub_.reports()[0].kind, "init");
  EXPECT_EQ(hub_.reports()[0].name, "FIREBASE");
  EXPECT_EQ(hub_.reports()[0].code, 0);
  EXPECT_EQ(Service().configures(), 1);
  EXPECT_EQ(Service().messagingDelegate(), &adapter_);
  EXPECT_EQ(NotificationCenter::StandIn()->delegate(), nullptr);
  EXPECT_EQ(NotificationCenter::StandIn()->authorizationRequests(), 1);
  EXPECT_EQ(log_.Contains("VantelSDK iOS configure Firebase"), Log::kVerbose);

  SDKProxyFirebase second;  // Firebase already has its application
  second.initSDK(&hub_);
  EXPECT_EQ(Service().configures(), 1);
  EXPECT_EQ(Service().messagingDelegate(), &adapter_);
}

TEST_F(Push, NotificationObjects) {
  struct Case {
    const char* payload;
    const char* object;
  };
  const Case cases[] = {
      {R"({"aps":{"alert":{"title":"T","body":"B"}},"vantel:room":{"id":7},"vantel:":1,"other":2})",
       R"({"content":"B","ext":{"room":{"id":7}},"title":"T"})"},
      {R"({"aps":{"alert":{"body":"B"}}})", R"({"content":"B","ext":{},"title":""})"},
      {R"({"aps":{"alert":"plain"}})", R"({"content":"plain","ext":{},"title":""})"},
      {R"({"aps":{"alert":{"title":5}}})", R"({"content":"","ext":{},"title":""})"},
      {R"({"aps":[]})", R"({"content":"","ext":{},"title":""})"},
      {"not json", R"({"content":"","ext":{},"title":""})"},
  };
  for (const Case& c : cases) EXPECT_EQ(SDKProxyFirebase::NotificationObject(c.payload), c.object) << c.payload;
}

TEST_F(Push, EventsWaitForTheScriptsInOrderAndGoOutOnce) {
  const std::string a = R"({"aps":{"alert":{"title":"a"}}})", b = R"({"aps":{"alert":{"title":"b"}}})";
  const std::string objA = SDKProxyFirebase::NotificationObject(a), objB = SDKProxyFirebase::NotificationObject(b);
  SetState(2);
  std::optional<uint64_t> fetched;
  adapter_.didReceiveRemoteNotificationFetch(a, [&](uint64_t r) { fetched = r; });
  EXPECT_EQ(fetched, 0u);
  std::optional<uint64_t> options;
  adapter_.willPresentNotification({"id", b}, [&](uint64_t o) { options = o; });
  EXPECT_EQ(options, 0u);
  EXPECT_TRUE(Events().empty());

  adapter_.cast("CAST_LUA_INIT_FINISH", "", "");
  EXPECT_EQ(Events(), (std::vector<std::string>{"EVT_ON_SERVER_NOTIFICATION " + objA,
                                                "EVT_ON_SERVER_NOTIFICATION_OPEN " + objA,
                                                "EVT_ON_SERVER_NOTIFICATION_RECEIVED_INAPP " + objB}));
  adapter_.cast("CAST_LUA_INIT_FINISH", "", "");
  EXPECT_EQ(Events().size(), 3u);

  // Afterwards events go out at once: an active arrival is in-app, a response is the pair.
  SetState(0);
  adapter_.didReceiveRemoteNotificationFetch(b, nullptr);
  bool completed = false;
  adapter_.didReceiveNotificationResponse({{"id", a}, "default"}, [&] { completed = true; });
  EXPECT_TRUE(completed);
  auto events = Events();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[3], "EVT_ON_SERVER_NOTIFICATION_RECEIVED_INAPP " + objB);
  EXPECT_EQ(events[4], "EVT_ON_SERVER_NOTIFICATION " + objA);
  EXPECT_EQ(events[5], "EVT_ON_SERVER_NOTIFICATION_OPEN " + objA);
}

TEST_F(Push, TokenRepliesOnAWorkerThread) {
  adapter_.async_call(4, "ASYNC_GET_TOKEN", "", "");
  ASSERT_TRUE(Service().CompleteInstanceId({"tok", "iid", std::nullopt}, true));
  EXPECT_EQ(LastCallback(), json::parse(R"({"code":0,"body":{"token":"tok","id":"iid","msg":""}})"));
  EXPECT_EQ(hub_.reports().back().code, 4);
  adapter_.async_call(5, "ASYNC_GET_TOKEN", "", "");
  ASSERT_TRUE(Service().CompleteInstanceId({std::nullopt, std::nullopt, "offline"}, true));
  EXPECT_EQ(LastCallback(), json::parse(R"({"code":-3,"body":{"token":"","id":"","msg":"offline"}})"));
}

TEST_F(Push, TopicReplies) {
  for (const char* params : {R"({"topic":""})", "{}", "not json", R"({"topic":3})"}) {
    adapter_.async_call(1, "ASYNC_SUBSCRIBE_TOPIC", params, "");
    EXPECT_EQ(LastCallback(),
              json::parse(R"({"code":-3,"body":{"msg":"invalid parameter: 'topic' could not be nil"}})"))
        << params;
  }
  EXPECT_TRUE(Service().topicCalls().empty());

  adapter_.async_call(2, "ASYNC_SUBSCRIBE_TOPIC", R"({"topic":"news"})", "");
  adapter_.async_call(3, "ASYNC_UNSUBSCRIBE_TOPIC", R"({"topic":"news"})", "");
  EXPECT_EQ(Service().topicCalls(), (std::vector<std::string>{"+news", "-news"}));
  ASSERT_TRUE(Service().CompleteTopic(std::nullopt, true));
  EXPECT_EQ(LastCallback(), json::parse(R"({"code":0,"body":{"msg":""}})"));
  EXPECT_EQ(hub_.reports().back().code, 2);
  ASSERT_TRUE(Service().CompleteTopic("denied", true));
  EXPECT_EQ(LastCallback(), json::parse(R"({"code":-3,"body":{"msg":"denied"}})"));
  EXPECT_EQ(hub_.reports().back().code, 3);
}

TEST_F(Push, AnalyticsEventsTokenNoticesAndOtherCommands) {
  adapter_.cast("CAST_COMMIT_EVENT", R"({"event_name":"level_up","params":{"n":2}})", "");
  EXPECT_EQ(Service().events(), (std::vector<std::pair<std::string, std::string>>{{"level_up", R"({"n":2})"}}));
  EXPECT_EQ(log_.Contains("FIRAnalytics logEventWithName: level_up"), Log::kVerbose);

  std::vector<std::string> notices;
  SDKProxyFirebase::SetTokenObserver([&](const std::string& name, const std::string& info) { notices.push_back(name + info); });
  Service().NewToken("t1");
  EXPECT_EQ(notices, (std::vector<std::string>{R"(FCMToken{"token":"t1"})"}));

  size_t before = hub_.reports().size();
  adapter_.async_call(9, "ASYNC_OTHER", "{}", "");
  adapter_.cast("CAST_OTHER", "{}", "");
  EXPECT_EQ(adapter_.sync_call("ANY", "{}", ""), "{}");
  EXPECT_FALSE(adapter_.didFinishLaunchingWithOptions({}));
  EXPECT_EQ(hub_.reports().size(), before);
}

// The whole road: the local notification service keeps the centre's slot and
// hands a remote notification to the hub, the adapter holds it for the scripts.
class PushThroughTheHub : public SdkTest {};

TEST_F(PushThroughTheHub, ARemoteNotificationReachesTheScriptsAfterTheirInit) {
  WriteConfig(ConfigOf({"SDKProxyFirebase"}));
  AttachScripts();
  RecordCallbacks("TRISDK_EVENT");
  NotificationCenterStandIn& centre = *NotificationCenter::StandIn();
  centre.SetAuthorizationStatus(2);
  NotificationManager::instance().requestPermission();
  EXPECT_EQ(centre.delegate(), &NotificationManager::instance());
  LocalNotification remote{"r", R"({"aps":{"alert":{"title":"T","body":"B"}},"vantel:k":"v"})"};
  EXPECT_EQ(centre.Present(remote), 0u);
  DrainTicks();
  EXPECT_TRUE(Got().empty());
  Run(R"(_vantelsdk.trisdk_cast("FIREBASE", "CAST_LUA_INIT_FINISH", "", ""))");
  DrainTicks();
  EXPECT_EQ(Got(), (std::vector<std::string>{
                         R"(TRISDK_EVENT|integer:4|s:FIREBASE|s:EVT_ON_SERVER_NOTIFICATION_RECEIVED_INAPP|)"
                         R"(s:{"content":"B","ext":{"k":"v"},"title":"T"})"}));
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
