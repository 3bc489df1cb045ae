/*
 * Forwards application events and notices to script functions through two installed senders. An
 * event goes through a name lookup, then the switch test, then the sender; Signal and the notices
 * skip the switches. All of this works on process-wide state rather than on the components, so
 * sending does not depend on Awake having run. The components add a reachable instance, set in
 * Awake and dropped in OnDestroy.
 */
#include "app/boot/ScriptEvents.h"

#include "app/boot/AppContext.h"
#include "core/Log.h"

namespace kestrel::app {

namespace {
struct State {
  // The transparent comparator lets IsEnabled search with a string_view without building a
  // std::string.
  std::map<std::string, bool, std::less<>> switches;
  bool switchesOn = true;
  ScriptEvents::Sender sender;
  engine::Ref<ScriptEvents> instance;
  ScriptNotifier::Sender noticeSender;
  engine::Ref<ScriptNotifier> notifier;
};
State& S() {
  // Allocated once and never deleted, so the state stays usable while other static objects are
  // being destroyed at exit.
  static auto* s = new State();
  return *s;
}

// A false result is ambiguous: the event may be switched off, no sender may be installed, or the
// script call itself may have returned false.
bool Call(const char* function, ScriptEventId id, const std::string* value) {
  std::string_view name = ScriptEvents::NameOf(id);
  if (!ScriptEvents::IsEnabled(name)) return false;
  if (!S().sender) return false;
  return S().sender(function, name, value);
}
}  // namespace

void ScriptEvents::SetSender(Sender sender) { S().sender = std::move(sender); }

std::string_view ScriptEvents::NameOf(ScriptEventId id) {
  switch (id) {
    case ScriptEventId::VersionRequestSent: return "VersionRequestSent";
    case ScriptEventId::VersionRequestRetry: return "VersionRequestRetry";
    case ScriptEventId::VersionReceived: return "VersionReceived";
    case ScriptEventId::ListRequestSent: return "ListRequestSent";
    case ScriptEventId::ListRequestRetry: return "ListRequestRetry";
    case ScriptEventId::ListReceived: return "ListReceived";
    case ScriptEventId::DownloadsStarted: return "DownloadsStarted";
    case ScriptEventId::DownloadRetry: return "DownloadRetry";
    case ScriptEventId::InstallFinished: return "InstallFinished";
    case ScriptEventId::VersionRequestFailed: return "VersionRequestFailed";
    case ScriptEventId::ListRequestFailed: return "ListRequestFailed";
    case ScriptEventId::InstallFailed: return "InstallFailed";
    case ScriptEventId::ApplicationPause: return "ApplicationPause";
  }
  // Reached when an integer outside the enumeration was cast to the id type.
  return "";
}

std::map<std::string, bool, std::less<>>& ScriptEvents::Switches() { return S().switches; }

// The master value is latched: once "AppEvents" was seen as false, erasing the entry from the map
// does not turn events back on. That takes a true entry or ResetSwitches. A name without an entry
// counts as enabled, so an empty map lets everything through.
bool ScriptEvents::IsEnabled(std::string_view name) {
  State& s = S();
  if (auto it = s.switches.find(kMasterKey); it != s.switches.end()) s.switchesOn = it->second;
  if (!s.switchesOn) return false;
  auto it = s.switches.find(name);
  return it == s.switches.end() || it->second;
}

bool ScriptEvents::Notify(ScriptEventId id) { return Call(kNotifyFunction, id, nullptr); }
bool ScriptEvents::NotifyB(ScriptEventId id) { return Call(kNotifyBFunction, id, nullptr); }
bool ScriptEvents::NotifyWith(ScriptEventId id, const std::string& value) { return Call(kNotifyWithFunction, id, &value); }

bool ScriptEvents::Signal() { return S().sender ? S().sender(kSignalFunction, "", nullptr) : false; }

void ScriptEvents::ResetSwitches() {
  S().switches.clear();
  // Clearing the map alone would leave the last latched master value in force.
  S().switchesOn = true;
}

void ScriptEvents::ReportStartupStep(ScriptEventId step) {
  if (!IsEnabled(NameOf(step))) return;
  if (!AppContext::GetInstance().GetSettings()) Log::Error("script events: the client settings asset is missing");
}

engine::Ref<ScriptEvents> ScriptEvents::instance() { return S().instance; }

void ScriptEvents::Awake() {
  engine::Object::DontDestroyOnLoad(engine::Ref<engine::Object>(this));
  S().instance = engine::Ref<ScriptEvents>(this);
}

void ScriptEvents::OnDestroy() {
  // The comparison keeps a late destruction of an older component from clearing a newer one that
  // has already registered itself.
  if (S().instance.get() == this) S().instance = nullptr;
}

void ScriptNotifier::SetSender(Sender sender) { S().noticeSender = std::move(sender); }

std::string_view ScriptNotifier::NameOf(ScriptNoticeId id) {
  switch (id) {
    case ScriptNoticeId::LobbyNotice: return "LobbyNotice";
    case ScriptNoticeId::PlayerOffline: return "PlayerOffline";
    case ScriptNoticeId::PlayerOnline: return "PlayerOnline";
  }
  return "";
}

bool ScriptNotifier::Notify(ScriptNoticeId id) {
  // The empty list tells the sender that the notice carries no values.
  return S().noticeSender ? S().noticeSender(kNotifyFunction, NameOf(id), {}) : false;
}

bool ScriptNotifier::NotifyWith(ScriptNoticeId id, const std::string& a, const std::string& b, const std::string& c) {
  return S().noticeSender ? S().noticeSender(kNotifyWithFunction, NameOf(id), {a, b, c}) : false;
}

void ScriptNotifier::OnStatusChanged(int status) {
  if (status == 5) Notify(ScriptNoticeId::PlayerOnline);
  else if (status == 3) Notify(ScriptNoticeId::PlayerOffline);
}

engine::Ref<ScriptNotifier> ScriptNotifier::instance() { return S().notifier; }

namespace {
// A function-local static is built on first use, so a target can be installed even during static
// initialization.
std::function<void()>& InvokeTarget() {
  static std::function<void()> target;
  return target;
}
}  // namespace

void ScriptNotifier::SetInvokeTarget(std::function<void()> target) { InvokeTarget() = std::move(target); }

void ScriptNotifier::Invoke() {
  if (InvokeTarget()) InvokeTarget()();
}

void ScriptNotifier::Awake() {
  engine::Object::DontDestroyOnLoad(engine::Ref<engine::Object>(this));
  S().notifier = engine::Ref<ScriptNotifier>(this);
}

void ScriptNotifier::OnDestroy() {
  if (S().notifier.get() == this) S().notifier = nullptr;
}

}  // namespace kestrel::app
