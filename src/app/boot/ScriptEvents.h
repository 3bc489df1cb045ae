#pragma once
// Application events told to the scripts by the event's name, gated by the
// feature switches that the server's feature bits fill. The component sits on
// the application root object; its operations are static.
//
// The names travel as text and must match the scripts. Script functions are
// reached through a sender that the script side installs once it has bound
// its tables (SetSender); without one every call is a no-op that returns false.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"

namespace kestrel::app {

enum class ScriptEventId : int {
  VersionRequestSent = 0,
  VersionRequestRetry = 1,
  VersionReceived = 2,
  ListRequestSent = 3,
  ListRequestRetry = 4,
  ListReceived = 5,
  DownloadsStarted = 6,
  DownloadRetry = 7,
  InstallFinished = 8,
  VersionRequestFailed = 9,
  ListRequestFailed = 10,
  InstallFailed = 11,
  ApplicationPause = 12,
};

class ScriptEvents final : public engine::Behaviour {
 public:
  /// The script functions the events go to ("A" to "D" of the scripts' contract).
  static constexpr const char* kNotifyFunction = "OnAppEvent";
  static constexpr const char* kNotifyBFunction = "OnAppEventB";
  static constexpr const char* kNotifyWithFunction = "OnAppEventWith";
  static constexpr const char* kSignalFunction = "OnAppSignal";
  /// The switch that silences every gated event.
  static constexpr const char* kMasterKey = "AppEvents";

  /// Calls a script function with the event name (empty for Signal) and an
  /// optional value; returns the call's result, false when nothing was called.
  using Sender = std::function<bool(std::string_view function, std::string_view eventName, const std::string* value)>;

  static void SetSender(Sender sender);
  static std::string_view NameOf(ScriptEventId id);

  static std::map<std::string, bool, std::less<>>& Switches();
  static bool IsEnabled(std::string_view name);
  static bool Notify(ScriptEventId id);
  static bool NotifyB(ScriptEventId id);
  static bool NotifyWith(ScriptEventId id, const std::string& value);
  /// Not gated by the switches.
  static bool Signal();
  /// A start-up step of the patch flow: while the step is switched on, makes
  /// sure the client settings asset is loaded; nothing is sent.
  static void ReportStartupStep(ScriptEventId step);
  /// Resets the switches and the master switch (a new session, tests).
  static void ResetSwitches();

  static engine::Ref<ScriptEvents> instance();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

enum class ScriptNoticeId : int {
  LobbyNotice = 3,
  PlayerOffline = 4,
  PlayerOnline = 5,
};

/// The second, smaller enumeration, not gated: player status changes and one
/// lobby message. Also a component of the application root object.
class ScriptNotifier final : public engine::Behaviour {
 public:
  static constexpr const char* kNotifyFunction = "OnNotice";
  static constexpr const char* kNotifyWithFunction = "OnNoticeWith";
  /// Kept for a language change (Invoke).
  static constexpr const char* kLanguageChangedFunction = "OnLanguageChanged";

  /// Calls a script function with the notice name and the values (possibly none).
  using Sender = std::function<bool(std::string_view function, std::string_view name,
                                    const std::vector<std::string>& values)>;
  static void SetSender(Sender sender);
  static std::string_view NameOf(ScriptNoticeId id);
  /// The notifier is always on.
  static bool IsEnabled() { return true; }

  static bool Notify(ScriptNoticeId id);
  static bool NotifyWith(ScriptNoticeId id, const std::string& a, const std::string& b, const std::string& c);
  /// Status 5 tells PlayerOnline, 3 PlayerOffline; other values nothing.
  static void OnStatusChanged(int status);

  static engine::Ref<ScriptNotifier> instance();

  /// The one script function kept for a language change; Invoke calls it without arguments.
  static void SetInvokeTarget(std::function<void()> target);
  static void Invoke();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace kestrel::app
