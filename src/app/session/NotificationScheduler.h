#pragma once
// The client's daily local reminders (shown by the device while the game is
// closed). What to remind of comes from the reminder table (one row per kind:
// a time of day, a number of days, two text ids); the scheduling with the
// operating system is done by four script functions of the Notifications
// table, which return the reminder ids. The ids are kept in the player
// preferences so that a later run can cancel them. Kinds 1 and 2 follow the
// two reminder switches of the local settings. Main thread only.
//
// Before the scripts are bound (BindScripts) everything but the bookkeeping
// does nothing. After an attach the fifth keep-alive reply schedules every
// row once, when the scripts enabled it and the player has played more than
// two matches.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"
#include "script/LuaRefs.h"

namespace kestrel::config {
class ConfigRow66;
}

namespace kestrel::app {

/// What the scripts pass unchanged to every schedule call; they fill it.
struct NotificationOptions {
  std::string sound;
  int64_t badge = 0;
  std::string category;
  std::string threadId;
  std::string userInfo;
  void Reset() { *this = NotificationOptions(); }
};

class NotificationScheduler final : public Singleton<NotificationScheduler>, public net::LobbyHandlerSet {
 public:
  // Shared with the scripts.
  static constexpr const char* kScriptTable = "Notifications";
  static constexpr const char* kScheduleKey = "Schedule";
  static constexpr const char* kCancelKey = "Cancel";
  static constexpr const char* kClearAllKey = "ClearAll";
  static constexpr const char* kRefreshKey = "Refresh";
  // Preference keys: "<days prefix><kind>" and "<id prefix><kind>.<day>".
  static constexpr const char* kDaysKeyPrefix = "notification.days.";
  static constexpr const char* kIdKeyPrefix = "notification.id.";
  static constexpr const char* kIdKeySeparator = ".";
  /// The player qualifies after more than this many matches (match statistic 1).
  static constexpr int kQualifyingMatches = 2;
  static constexpr int kCountdownAtConstruction = 2;
  static constexpr int kCountdownAfterAttach = 5;

  /// Reads the four functions of the scripts' table, then cancels what the
  /// switches no longer allow. Any error (a missing table too) is logged and
  /// leaves the scheduler unbound.
  void BindScripts();
  bool IsBound() const { return schedule_ || cancel_ || clearAll_ || refresh_; }

  /// Re-arms the countdown (and forgets the start), listens to the keep-alive
  /// replies and to language changes.
  void AddLobbyHandlers() override;
  /// Unbinds the script functions and stops listening.
  void RemoveLobbyHandlers() override;

  /// Kinds 1 and 2: schedules (on) or cancels (off) that kind's row; other kinds are ignored.
  void SetKindEnabled(int kind, bool on);
  /// Every row: scheduled when the row is enabled (and, for kinds 1 and 2, its switch is on), else cancelled.
  void ScheduleAll();
  /// Cancels every row that ScheduleAll would not schedule.
  void CancelDisabled();
  /// Runs the scripts' clear-all function and forgets every kind's day count.
  void ClearAll();
  /// Lets the scripts rebuild their texts (after binding and after a language change).
  void Refresh();

  /// A delay in seconds as days, hours, minutes and seconds.
  static std::vector<int64_t> SplitDuration(int64_t seconds);
  static std::string DaysKey(int kind);
  static std::string IdKey(int kind, int day);

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsStarted() const { return started_; }
  int Countdown() const { return countdown_; }
  const std::shared_ptr<NotificationOptions>& Options() const { return options_; }

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<NotificationScheduler>;
  NotificationScheduler();
  void Unbind();
  void OnKeepAliveReply();
  bool PlayerQualifies() const;
  void ScheduleRow(const config::ConfigRow66& row);
  void CancelRow(const config::ConfigRow66& row);
  void CancelOne(const std::string& key);
  void ScheduleOne(const std::string& key, const std::string& title, const std::string& body, int64_t delay);

  bool enabled_ = false;
  bool started_ = false;
  int countdown_ = kCountdownAtConstruction;
  std::shared_ptr<script::LuaFunctionRef> schedule_, cancel_, clearAll_, refresh_;
  std::shared_ptr<NotificationOptions> options_ = std::make_shared<NotificationOptions>();
  Callback<> languageListener_;
  bool listeningToLanguage_ = false;
};

}  // namespace kestrel::app
