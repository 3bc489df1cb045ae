#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "core/Log.h"
#include "platform/Device.h"
#include "platform/KeyValueStore.h"
#include "platform/NotificationCenter.h"
#include "platform/sdk/services/NotificationManager.h"
#include "platform/sdk/services/SdkServiceHooks.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;

class Notifications : public SdkTest {
 protected:
  NotificationCenterStandIn& Centre() { return *NotificationCenter::StandIn(); }
  void SetSystem(const std::string& version, int appState = 0) {
    // Changes two facts on a copy of the current ones, so the rest of the device description
    // survives. The state is 0 in the foreground and 2 in the background.
    DeviceFacts f = Device::Get().Facts();
    f.systemVersion = version;
    f.applicationState = appState;
    Device::StandIn()->SetFacts(f);
  }
  /// ADD_LOCAL_NOTIFICATION from the scripts; the returned identifier.
  std::string Add(const std::string& params) {
    auto r = Run("return _vantelsdk.ADD_LOCAL_NOTIFICATION([[" + params + "]])");
    // A rejected addition returns nil, which becomes a text no real identifier uses, so tests can
    // compare it directly.
    if (r.empty() || r[0].IsNil()) return "<none>";
    return json::parse(r[0].AsString()).at("notify_id").get<std::string>();
  }
  std::vector<std::string> PendingIds() {
    std::vector<std::string> ids;
    for (const auto& r : Centre().PendingRequests()) ids.push_back(r.identifier);
    return ids;
  }
  /// The recorded notification callbacks as "event title content ext".
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const std::string& line : Got()) {
      std::string prefix = std::string(NotificationManager::kCallbackType) + "|integer:0|s:";
      // Skips lines of other callback types. What follows the prefix is the JSON payload, whose
      // "ext" is optional and shown as "-" when absent.
      if (line.rfind(prefix, 0) != 0) continue;
      json j = json::parse(line.substr(prefix.size()));
      const json& v = j["value"];
      out.push_back(j["event"].get<std::string>() + " " + v["title"].get<std::string>() + " " +
                    v["content"].get<std::string>() + " " + (v.contains("ext") ? v["ext"].dump() : "-"));
    }
    return out;
  }
  static LocalNotification Own(const std::string& title, const std::string& extra = "") {
    // The vantelsdk_local_notify flag is what makes the manager treat a notification as its own.
    // The extra text is spliced in behind the alert, so it must begin with a comma.
    return {"x", "{\"vantelsdk_local_notify\":true,\"alert\":{\"title\":\"" + title + "\",\"body\":\"b\"}" + extra + "}"};
  }
};

TEST_F(Notifications, GeneratedIdentifiersCycleAndGivenOnesDoNotAdvanceTheGenerator) {
  AttachScripts();
  // Status 2 means authorized, so additions reach the pending list without waiting for an answer.
  Centre().SetAuthorizationStatus(2);
  Run("_vantelsdk.LOCAL_NOTIFICATION_INIT()");
  EXPECT_EQ(Add("{}"), "2147323647");
  EXPECT_EQ(Add("{\"title\":\"t\"}"), "2147323648");
  // A numeric identifier is accepted and turned into text.
  EXPECT_EQ(Add("{\"config\":{\"notify_id\":42}}"), "42");
  EXPECT_EQ(Add("{\"config\":{\"notify_id\":\"own\"}}"), "own");
  // Neither text nor number counts as absent: a generated identifier.
  EXPECT_EQ(Add("{\"config\":{\"notify_id\":{\"a\":1}}}"), "2147323649");
  // The store keeps the next identifier to hand out. Three were generated from 2147323647 on, so
  // 2147323650 follows; "42" and "own" did not move it.
  EXPECT_EQ(UserDefaults::Get().Load(NotificationManager::kNotifyIdKey), StoredValue::Text("2147323650"));
  EXPECT_EQ(PendingIds(), (std::vector<std::string>{"2147323647", "2147323648", "42", "own", "2147323649"}));

  // The last value of the range is still handed out, and the one after it starts again at
  // 2147323647. That gives 10001 different identifiers before they repeat.
  UserDefaults::Get().Save(NotificationManager::kNotifyIdKey, StoredValue::Text("2147333647"));
  EXPECT_EQ(Add("{}"), "2147333647");
  EXPECT_EQ(Add("{}"), "2147323647");
  // Stored text that is no number restarts the range instead of failing the addition.
  UserDefaults::Get().Save(NotificationManager::kNotifyIdKey, StoredValue::Text("garbage"));
  EXPECT_EQ(Add("{}"), "2147323647");
  EXPECT_EQ(Add("not json"), "<none>");
  EXPECT_TRUE(log_.Contains("parameters are not a JSON object"));
}

TEST_F(Notifications, AWaitingAdditionIsPostedOnGrantAndReplacedByALaterOne) {
  AttachScripts();
  // The status is still undecided here. Each addition asks for permission and returns its
  // identifier at once, although nothing has been posted yet.
  EXPECT_EQ(Add("{\"title\":\"first\",\"config\":{\"notify_id\":\"1\"}}"), "1");
  EXPECT_EQ(Add("{\"title\":\"second\",\"config\":{\"notify_id\":\"2\"}}"), "2");
  EXPECT_TRUE(PendingIds().empty());
  EXPECT_EQ(Centre().authorizationRequests(), 2);
  ASSERT_TRUE(Centre().AnswerAuthorization(true));
  // There is room for one waiting addition, so "2" took the place of "1" and the grant posts it
  // alone.
  EXPECT_EQ(PendingIds(), (std::vector<std::string>{"2"}));
  ASSERT_TRUE(Centre().AnswerAuthorization(true));  // nothing waits any more
  EXPECT_EQ(PendingIds(), (std::vector<std::string>{"2"}));
  EXPECT_EQ(NotificationManager::instance().authorizationStatus(), 2);
  // Comparing with a level checks how the line was logged, not merely that it was.
  EXPECT_EQ(log_.Contains("User authored notification."), Log::kVerbose);

  // A denial keeps everything back.
  NotificationManager::Reset();
  NotificationCenter::Install(nullptr);
  Add("{\"config\":{\"notify_id\":\"3\"}}");
  Centre().AnswerAuthorization(false);
  EXPECT_EQ(NotificationManager::instance().authorizationStatus(), 1);
  // Once denied, a later addition does not ask again.
  Add("{\"config\":{\"notify_id\":\"4\"}}");
  EXPECT_TRUE(PendingIds().empty());
  EXPECT_EQ(Centre().authorizationRequests(), 1);
}

TEST_F(Notifications, DelaysUserInformationUpdateableAndRemoval) {
  AttachScripts();
  Centre().SetAuthorizationStatus(2);
  Run("_vantelsdk.LOCAL_NOTIFICATION_INIT()");
  Add(R"({"title":"T","content":"C","ext":{"k":[1]},
          "calendar":{"mode":"delay","day":1,"hour":1,"minute":1,"second":1.5},
          "config":{"notify_id":"a","notify_in_foreground":true}})");
  Add(R"({"calendar":{"mode":"delay"},"config":{"notify_id":"b"}})");
  Add(R"({"calendar":{"day":3},"config":{"notify_id":"c"}})");
  auto pending = Centre().PendingRequests();
  ASSERT_EQ(pending.size(), 3u);
  // The parts add up in seconds: 86400 + 3600 + 60 + 1.5 = 90061.5.
  EXPECT_EQ(pending[0].triggerSeconds, 90061.5);
  EXPECT_EQ(pending[1].triggerSeconds, std::nullopt);  // all parts 0: at once
  EXPECT_EQ(pending[2].triggerSeconds, std::nullopt);  // no delay mode: at once
  EXPECT_EQ(pending[0].title, "T");
  json info = json::parse(pending[0].userInfoJson);
  EXPECT_EQ(info["alert"], (json{{"title", "T"}, {"body", "C"}}));
  EXPECT_EQ(info["ext"], (json{{"k", {1}}}));
  EXPECT_EQ(info["notify_id"], "a");
  EXPECT_EQ(info["vantelsdk_local_notify"], true);
  // Missing texts become empty strings, so the alert object is complete even for an addition
  // without title or content.
  EXPECT_EQ(json::parse(pending[1].userInfoJson)["alert"], (json{{"title", ""}, {"body", ""}}));

  Run(R"(_vantelsdk.REMOVE_LOCAL_NOTIFICATION('{"notify_id":"b"}'))");
  // A removal that names no identifier leaves the list alone.
  Run(R"(_vantelsdk.REMOVE_LOCAL_NOTIFICATION('{"nothing":1}'))");
  EXPECT_EQ(PendingIds(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(log_.Contains("removeNotification notifyId: b"), Log::kVerbose);

  // Earlier systems schedule with the application; only "updateable" replaces.
  SetSystem("9.0");
  Add(R"({"title":"old","config":{"notify_id":"z"}})");
  // On this path a repeated identifier does not replace the earlier entry: both stay scheduled.
  // The "updateable" addition then removes both, leaving one.
  Add(R"({"title":"old","config":{"notify_id":"z"}})");
  EXPECT_EQ(Centre().ScheduledLocalNotifications().size(), 2u);
  Add(R"({"title":"new","config":{"notify_id":"z","updateable":true}})");
  auto scheduled = Centre().ScheduledLocalNotifications();
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0].title, "new");
  Run(R"(_vantelsdk.REMOVE_LOCAL_NOTIFICATION('{"notify_id":"z"}'))");
  EXPECT_TRUE(Centre().ScheduledLocalNotifications().empty());
}

TEST_F(Notifications, EventsHeldBeforeInitAreDeliveredOnceAndOpensComeInOrder) {
  AttachScripts();
  RecordCallbacks(NotificationManager::kCallbackType);
  Centre().SetAuthorizationStatus(2);
  NotificationManager::instance().requestPermission();  // the centre's delegate
  // The return value tells the system to show nothing in the foreground, yet the arrival is kept
  // for the scripts.
  EXPECT_EQ(Centre().Present(Own("early", ",\"ext\":5")), kPresentNone);
  DrainTicks();
  EXPECT_TRUE(Events().empty());

  Run("_vantelsdk.LOCAL_NOTIFICATION_INIT()");
  // The second init must not deliver the held event again.
  Run("_vantelsdk.LOCAL_NOTIFICATION_INIT()");
  DrainTicks();
  EXPECT_EQ(Events(), (std::vector<std::string>{"EVT_ON_LOCAL_NOTIFICATION_RECEIVE_INAPP early b 5"}));

  // With notify_in_foreground the system shows the alert and plays the sound, and the scripts
  // still get their event.
  EXPECT_EQ(Centre().Present(Own("fg", ",\"config\":{\"notify_in_foreground\":true}")), kPresentSound | kPresentAlert);
  EXPECT_TRUE(Centre().Open(Own("tap")));
  // The older entry, through the facade: in the background an open, in front an arrival.
  InstallSdkServiceHooks();
  SetSystem("9.0", 2);
  VantelSDKManager::instance().didReceiveLocalNotification(Own("old"));
  SetSystem("9.0", 0);
  VantelSDKManager::instance().didReceiveLocalNotification(Own("front"));
  VantelSDKManager::instance().didReceiveLocalNotification({"y", "{\"other\":1}"});
  DrainTicks();
  // Got() accumulates, so the list begins with the held event. An open gives two lines, the
  // general event and then the _OPEN one; an arrival in front gives one. The notification without
  // the marker adds none.
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "EVT_ON_LOCAL_NOTIFICATION_RECEIVE_INAPP early b 5",
                          "EVT_ON_LOCAL_NOTIFICATION_RECEIVE_INAPP fg b -",
                          "EVT_ON_LOCAL_NOTIFICATION tap b -",
                          "EVT_ON_LOCAL_NOTIFICATION_OPEN tap b -",
                          "EVT_ON_LOCAL_NOTIFICATION old b -",
                          "EVT_ON_LOCAL_NOTIFICATION_OPEN old b -",
                          "EVT_ON_LOCAL_NOTIFICATION_RECEIVE_INAPP front b -",
                      }));
}

TEST_F(Notifications, OtherNotificationsGoOnToTheAdapters) {
  RegisterTestProxy("TestProxyA", {.name = "A"});
  WriteConfig(ConfigOf({"TestProxyA"}));
  AttachScripts();
  Centre().SetAuthorizationStatus(2);
  NotificationManager::instance().requestPermission();
  // No marker in the user information, so the manager passes it on.
  LocalNotification other{"r", "{\"aps\":{}}"};
  Centre().Present(other);
  Centre().Open(other);
  Centre().delegate()->openSettingsForNotification(&other);
  auto calls = Calls().Of("A");
  // The adapter's list also holds its other calls, so each expected one is searched for instead of
  // comparing the whole list.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "willPresent:r"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "response:r"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "openSettings"), calls.end());
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
