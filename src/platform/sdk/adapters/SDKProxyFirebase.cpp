/*
 * Connects Firebase messaging and analytics to the scripts. Notifications from three entry points
 * meet in Handle, which builds one JSON object and either sends it or queues it in msgArray_ until
 * CAST_LUA_INIT_FINISH arrives. Token and topic requests go to Firebase, whose callbacks answer
 * through Reply with the cid they captured. New registration tokens take a separate path to a
 * process-wide observer that has its own mutex.
 */
#include "platform/sdk/adapters/SDKProxyFirebase.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/services/Sysinfo.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

namespace {

constexpr const char* kExtPrefix = "vantel:";
constexpr const char* kNoTopic = "invalid parameter: 'topic' could not be nil";
constexpr uint64_t kNewData = 0;

// Allocated once and not freed, so the mutex stays usable while other static objects are being
// destroyed.
std::mutex& ObserverMutex() {
  static auto* m = new std::mutex();
  return *m;
}

// Hold ObserverMutex while using the returned reference.
SDKProxyFirebase::TokenObserver& Observer() {
  static auto* o = new SDKProxyFirebase::TokenObserver();
  return *o;
}

}  // namespace

// Reads "aps.alert" as an object or as plain text: an alert of "Hi" gives an empty title and the
// content "Hi". Other shapes leave both empty.
std::string SDKProxyFirebase::NotificationObject(const std::string& payloadJson) {
  json payload = ParseOptions(payloadJson);
  std::string title, content;
  auto aps = payload.find("aps");
  if (aps != payload.end() && aps->is_object()) {
    auto alert = aps->find("alert");
    if (alert != aps->end() && alert->is_object()) {
      title = TextField(*alert, "title").value_or("");
      content = TextField(*alert, "body").value_or("");
    } else if (alert != aps->end() && alert->is_string()) {
      content = alert->get<std::string>();  // a plain-text alert is its body
    }
  }
  json ext = json::object();
  const std::string prefix = kExtPrefix;
  for (const auto& [key, value] : payload.items()) {
    // Only top-level keys longer than the prefix count, since the bare prefix would leave an empty
    // name. The prefix followed by "room" arrives in ext as "room".
    if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0) ext[key.substr(prefix.size())] = value;
  }
  return json{{"title", title}, {"content", content}, {"ext", ext}}.dump();
}

void SDKProxyFirebase::SetTokenObserver(TokenObserver observer) {
  std::lock_guard<std::mutex> lock(ObserverMutex());
  Observer() = std::move(observer);
}

void SDKProxyFirebase::initSDK(TriSDKDelegate* delegate) {
  triSDKDelegate.store(delegate);
  msgArray_.clear();
  IFirebase& firebase = Firebase::Get();
  // An existing default app skips this whole block, so a repeated init does not configure Firebase
  // or ask for permission again.
  if (!firebase.HasDefaultApp()) {
    firebase.Configure();
    SdkLog("VantelSDK iOS configure Firebase");
    firebase.SetMessagingDelegate(this);
    INotificationCenter& center = NotificationCenter::Get();
    // The delegate slot stays with the local notification service, which
    // passes remote notifications on to us through the hub; taking it here
    // would steal the local ones.
    if (Sysinfo::SystemMajorVersion() >= 10) {
      // The user's choice is ignored here: registration for remote notifications follows either
      // way.
      center.RequestAuthorization([](bool) {});
    } else {
      center.RegisterUserNotificationSettings();
    }
    center.RegisterForRemoteNotifications();
  }
  if (delegate) delegate->initDelegate(kName, 0, std::nullopt);
}

void SDKProxyFirebase::cast(const std::string& type, const Bytes& params, const Bytes&) {
  if (type == "CAST_LUA_INIT_FINISH") {
    // Set before the queue is sent, so an event arriving meanwhile goes straight out. The swap
    // empties msgArray_ first, so the loop runs over a list nothing else can change, and a
    // repeated command resends nothing.
    didLUAFinishInit_ = true;
    std::vector<std::pair<std::string, std::string>> queued;
    queued.swap(msgArray_);
    for (const auto& [event, object] : queued) Send(event, object);
  } else if (type == "CAST_COMMIT_EVENT") {
    json p = ParseOptions(params);
    std::string name = TextField(p, "event_name").value_or("");
    // Parameters that are missing or not an object are logged as {}.
    json values = p.contains("params") && p["params"].is_object() ? p["params"] : json::object();
    SdkLog("FIRAnalytics logEventWithName: " + name);
    Firebase::Get().LogEvent(name, values.dump());
  }
}

void SDKProxyFirebase::async_call(int32_t cid, const std::string& type, const Bytes& params, const Bytes&) {
  if (type == "ASYNC_GET_TOKEN") {
    Firebase::Get().InstanceId([this, cid](const InstanceIdResult& r) {
      // All three fields are present in success and failure alike; an absent one is "".
      json body = {{"token", r.token.value_or("")}, {"id", r.instanceId.value_or("")}, {"msg", r.error.value_or("")}};
      Reply(cid, !r.error.has_value(), body.dump());
    });
  } else if (type == "ASYNC_SUBSCRIBE_TOPIC") {
    Topic(cid, params, true);
  } else if (type == "ASYNC_UNSUBSCRIBE_TOPIC") {
    Topic(cid, params, false);
  }
}

// A missing or empty topic is answered at once, without a call to Firebase. Otherwise the answer
// waits for the callback, where no error means success and an empty "msg".
void SDKProxyFirebase::Topic(int32_t cid, const Bytes& params, bool subscribe) {
  std::string topic = TextField(ParseOptions(params), "topic").value_or("");
  if (topic.empty()) {
    Reply(cid, false, json{{"msg", kNoTopic}}.dump());
    return;
  }
  auto done = [this, cid](const std::optional<std::string>& error) {
    Reply(cid, !error.has_value(), json{{"msg", error.value_or("")}}.dump());
  };
  if (subscribe) {
    Firebase::Get().SubscribeToTopic(topic, done);
  } else {
    Firebase::Get().UnsubscribeFromTopic(topic, done);
  }
}

// Application state 0 raises the in-app event, other states the opened pair. The completion gets
// the same result whether the event was sent or queued.
void SDKProxyFirebase::didReceiveRemoteNotificationFetch(const std::string& payloadJson, FetchCompletion completion) {
  SdkLog("firebase didReceiveRemoteNotification");
  if (Device::Get().Facts().applicationState == 0) {
    Handle(payloadJson, kInApp);
  } else {
    Handle(payloadJson, kOpened);
  }
  if (completion) completion(kNewData);
}

void SDKProxyFirebase::willPresentNotification(const LocalNotification& notification, PresentCompletion completion) {
  SdkLog("firebase userNotificationCenter");
  Handle(notification.userInfoJson, kInApp);
  if (completion) completion(0);  // nothing shown while the game is in front
}

void SDKProxyFirebase::didReceiveNotificationResponse(const NotificationResponse& response, Completion completion) {
  Handle(response.notification.userInfoJson, kOpened);
  if (completion) completion();
}

// The observer is copied under the lock and called outside it, so it may call SetTokenObserver
// without a deadlock.
void SDKProxyFirebase::didReceiveRegistrationToken(const std::string& token) {
  TokenObserver observer;
  {
    std::lock_guard<std::mutex> lock(ObserverMutex());
    observer = Observer();
  }
  if (observer) observer("FCMToken", json{{"token", token}}.dump());
}

void SDKProxyFirebase::Handle(const std::string& payloadJson, const char* event) {
  std::string object = NotificationObject(payloadJson);
  // An opened notification always goes out as the pair.
  std::vector<std::string> events = {event};
  // Compares pointers, not text, so callers must pass the constant kOpened itself. The pair goes
  // out in this order, also when it is queued.
  if (event == kOpened) events.push_back(kOpenedFollow);
  for (const std::string& e : events) {
    if (didLUAFinishInit_) {
      Send(e, object);
    } else {
      msgArray_.emplace_back(e, object);
    }
  }
}

// Without a delegate the event is dropped, not queued again.
void SDKProxyFirebase::Send(const std::string& event, const std::string& objectJson) {
  if (TriSDKDelegate* d = triSDKDelegate.load()) d->luaEvent(kName, event, objectJson, std::nullopt);
}

// The body comes as text and is parsed again so that it nests as JSON and not as a quoted string.
// A failure looks like {"code": -3, "body": {"msg": ...}}.
void SDKProxyFirebase::Reply(int32_t cid, bool success, std::string bodyJson) {
  json answer = {{"code", success ? 0 : -3}, {"body", ParseOptions(bodyJson)}};
  if (TriSDKDelegate* d = triSDKDelegate.load()) d->luaCallback(kName, cid, answer.dump(), std::nullopt);
}

}  // namespace kestrel::platform::sdk
