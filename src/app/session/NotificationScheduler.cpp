/*
 * Keeps the device's reminders in step with the reminder table and the two switches. Binding
 * fetches the script functions and cancels the rows that are switched off; later the keep-alive
 * replies count down to a single pass over the whole table. Scheduling a row first cancels what it
 * had, then asks the scripts for one reminder per delay and stores each returned id in the
 * preferences. A row's stored day count is the way back to its ids, so the two kinds of key must
 * be changed together and in the order used here.
 */
#include "app/session/NotificationScheduler.h"

#include <climits>
#include <exception>
#include <optional>
#include <stdexcept>

#include "app/GameApp.h"
#include "app/boot/AppContext.h"
#include "app/session/SessionNames.h"
#include "session/ServerTime.h"
#include "config/ConfigTables.h"
#include "config/tables/NotificationRules.h"
#include "config/tables/notification_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/PlayerPrefs.h"
#include "script/LuaHost.h"
#include "script/binding/Binding.h"
#include "session/PlayerData.h"
#include "ui/LanguageManager.h"
#include "util/SettingsStore.h"

namespace kestrel::app {

namespace {

using engine::PlayerPrefs;

constexpr int kMatchesPlayedEntry = 1;

struct Switches {
  bool first = true;
  bool second = true;
};

// Without a settings store both switches stay on, so kinds 1 and 2 then depend on their rows
// alone.
Switches ReadSwitches() {
  Switches s;
  if (util::SettingsStore* store = AppContext::GetInstance().GetSettingsStore()) {
    s.first = store->Record().reminder.kind1;
    s.second = store->Record().reminder.kind2;
  }
  return s;
}

bool IsActive(const config::ConfigRow66& row, const Switches& s) {
  return config::IsReminderActive(row, s.first, s.second);
}

bool Usable(const std::shared_ptr<script::LuaFunctionRef>& fn) { return fn && !fn->IsNull(); }

}  // namespace

NotificationScheduler::NotificationScheduler()
    : LobbyHandlerSet({101}), languageListener_([this] {
        // An exception from the scripts ends here and does not reach the messenger that runs the
        // listener.
        try {
          Refresh();
        } catch (const std::exception& e) {
          Log::Error(std::string("Refreshing the local reminders' texts failed: ") + e.what());
        }
      }) {}

std::string NotificationScheduler::DaysKey(int kind) { return kDaysKeyPrefix + std::to_string(kind); }

std::string NotificationScheduler::IdKey(int kind, int day) {
  return kIdKeyPrefix + std::to_string(kind) + kIdKeySeparator + std::to_string(day);
}

// Each remainder feeds the next unit: 93784 seconds are 1 day with 7384 left, 2 hours with 184
// left, then 3 minutes and 4 seconds, giving {1, 2, 3, 4}.
std::vector<int64_t> NotificationScheduler::SplitDuration(int64_t s) {
  const int64_t r = s % 86400;
  const int64_t r2 = r % 3600;
  return {s / 86400, r / 3600, r2 / 60, r2 % 60};
}

void NotificationScheduler::Unbind() { schedule_ = cancel_ = clearAll_ = refresh_ = nullptr; }

void NotificationScheduler::BindScripts() {
  try {
    std::shared_ptr<script::LuaTableRef> table = GameApp::GetInstance().GetLuaTable(kScriptTable);
    if (!table || table->IsNull()) throw std::runtime_error(std::string("the scripts define no ") + kScriptTable + " table");
    schedule_ = table->GetFunction(kScheduleKey);
    cancel_ = table->GetFunction(kCancelKey);
    clearAll_ = table->GetFunction(kClearAllKey);
    refresh_ = table->GetFunction(kRefreshKey);
    // Must follow the assignments above, because CancelOne does nothing without `cancel_`. Inside
    // the try, an error while cancelling also unbinds all four functions.
    CancelDisabled();
  } catch (const std::exception& e) {
    Log::Error(std::string("Local reminders are off: ") + e.what());
    Unbind();
  }
}

void NotificationScheduler::AddLobbyHandlers() {
  started_ = false;
  countdown_ = kCountdownAfterAttach;
  LobbyHandlerSet::AddLobbyHandlers();
  const int languageEvent = EventIds::At(ui::LanguageManager::kChangedEventIndex);
  // Removing first keeps a single registration when this runs twice without a RemoveLobbyHandlers
  // between; otherwise one language change would refresh twice.
  if (listeningToLanguage_) EventMessenger::RemoveListener(languageEvent, languageListener_);
  EventMessenger::AddListener(languageEvent, languageListener_);
  listeningToLanguage_ = true;
}

// Cancels no reminder and leaves the preference keys alone. Since the script functions are
// dropped, BindScripts must run again before anything can be scheduled.
void NotificationScheduler::RemoveLobbyHandlers() {
  Unbind();
  LobbyHandlerSet::RemoveLobbyHandlers();
  if (listeningToLanguage_) {
    EventMessenger::RemoveListener(EventIds::At(ui::LanguageManager::kChangedEventIndex), languageListener_);
    listeningToLanguage_ = false;
  }
}

void NotificationScheduler::OnLobbyMessage(int, net::TaggedMessage&) {
  // A script error ends here, in the lobby handler, instead of in the connection's dispatch.
  try {
    OnKeepAliveReply();
  } catch (const std::exception& e) {
    Log::Error(std::string("Scheduling the local reminders failed: ") + e.what());
  }
}

// From 5, the first four replies leave 4, 3, 2 and 1 and return; the fifth reaches 0 and goes on.
// While the scripts have not enabled reminders or the player does not qualify, `started_` stays
// false and each later reply tries again.
void NotificationScheduler::OnKeepAliveReply() {
  --countdown_;
  if (countdown_ > 0 || started_) return;
  if (!enabled_ || !PlayerQualifies()) return;
  // Set before the pass, so that an error in it is logged once instead of the pass being repeated
  // at every reply.
  started_ = true;
  ScheduleAll();
}

// A missing section or entry counts as not qualified. The comparison is strict: 2 matches are too
// few, 3 are enough.
bool NotificationScheduler::PlayerQualifies() const {
  const auto* match = session::PlayerData::GetInstance().GetSection(SessionNames::kMatchStatisticsSection);
  if (!match) return false;
  auto played = match->find(kMatchesPlayedEntry);
  return played != match->end() && played->second > kQualifyingMatches;
}

void NotificationScheduler::ScheduleAll() {
  auto table = config::ConfigTables::GetConfigTable66();
  if (!table) return;
  const Switches s = ReadSwitches();
  for (const config::ConfigRow66& row : *table) {
    if (IsActive(row, s)) {
      ScheduleRow(row);
    } else {
      CancelRow(row);
    }
  }
}

void NotificationScheduler::CancelDisabled() {
  auto table = config::ConfigTables::GetConfigTable66();
  if (!table) return;
  const Switches s = ReadSwitches();
  for (const config::ConfigRow66& row : *table) {
    if (!IsActive(row, s)) CancelRow(row);
  }
}

// Works from `on` and not from the stored switches, so the result does not depend on whether the
// setting has been saved yet.
void NotificationScheduler::SetKindEnabled(int kind, bool on) {
  if (kind != config::kFirstSwitchReminder && kind != config::kSecondSwitchReminder) return;
  auto table = config::ConfigTables::GetConfigTable66();
  const config::ConfigRow66* row = table ? table->GetRow(kind) : nullptr;
  if (!row) return;
  if (on) {
    ScheduleRow(*row);
  } else {
    CancelRow(*row);
  }
}

// Goes by the stored day count, not the row's present one, so ids from a run with a longer table
// row are reached too. A stored 7 for kind 2 covers days 0 to 6. The count is deleted last: if a
// cancel call throws, a later run can still find the remaining ids.
void NotificationScheduler::CancelRow(const config::ConfigRow66& row) {
  const int days = PlayerPrefs::GetInt(DaysKey(row.GetId()), -1);
  if (days <= 0) return;
  for (int i = 0; i < days; ++i) CancelOne(IdKey(row.GetId(), i));
  PlayerPrefs::DeleteKey(DaysKey(row.GetId()));
  PlayerPrefs::Save();
}

void NotificationScheduler::CancelOne(const std::string& key) {
  if (!Usable(cancel_)) return;
  const int id = PlayerPrefs::GetInt(key, -1);
  if (id != -1) cancel_->Call({script::LuaValue(id)});
  PlayerPrefs::DeleteKey(key);
  PlayerPrefs::Save();
}

void NotificationScheduler::ScheduleRow(const config::ConfigRow66& row) {
  // A time of day that does not read skips the row before anything is written.
  const engine::DateTime now = session::ServerTime::GetInstance().ToLocalDateTime();
  std::optional<std::vector<int64_t>> delays = config::ReminderDelays(row, now);
  if (!delays) return;
  // Must run before the new count is written. If a row went from 7 days to 3, days 3 to 6 could no
  // longer be found.
  CancelRow(row);
  // Saved before the first reminder is made, so that CancelRow finds those already scheduled if a
  // later one throws. Days without an id read as -1 and are passed over.
  PlayerPrefs::SetInt(DaysKey(row.GetId()), row.GetDayCount());
  PlayerPrefs::Save();
  const ui::LanguageManager& language = ui::LanguageManager::GetInstance();
  for (size_t i = 0; i < delays->size(); ++i) {
    ScheduleOne(IdKey(row.GetId(), static_cast<int>(i)), language.GetText(row.GetTitleTextId()),
                language.GetText(row.GetBodyTextId()), (*delays)[i]);
  }
}

void NotificationScheduler::ScheduleOne(const std::string& key, const std::string& title, const std::string& body,
                                        int64_t delay) {
  if (!Usable(cancel_) || !Usable(schedule_)) return;
  const int old = PlayerPrefs::GetInt(key, -1);
  // CancelRow normally leaves nothing here. After ClearAll, though, the day count is gone while
  // the id keys remain, and the old id turns up at this point.
  if (old != -1) cancel_->Call({script::LuaValue(old)});
  const script::LuaValue id = script::binding::detail::CallScript<script::LuaValue>(
      schedule_->Raw(), title, body, SplitDuration(delay), script::LuaValue(), options_);
  if (id.IsInteger() && id.AsInteger() != -1) {
    const int64_t value = id.AsInteger();
    // The preferences hold an int, so a wider id would be cut to a different number: 4294967301
    // would become 5, and a later cancel would hit the wrong reminder.
    if (value >= INT32_MIN && value <= INT32_MAX) {
      PlayerPrefs::SetInt(key, static_cast<int>(value));
    } else {
      Log::Error("Reminder id " + std::to_string(value) + " for " + key + " does not fit the preferences; not kept");
    }
  }
  PlayerPrefs::Save();
}

// Without a usable clear-all function the day counts stay, since the reminders do too. The id keys
// are kept in either case.
void NotificationScheduler::ClearAll() {
  if (!Usable(clearAll_)) return;
  clearAll_->Call({});
  if (auto table = config::ConfigTables::GetConfigTable66()) {
    for (const config::ConfigRow66& row : *table) PlayerPrefs::DeleteKey(DaysKey(row.GetId()));
  }
  PlayerPrefs::Save();
}

void NotificationScheduler::Refresh() {
  if (Usable(refresh_)) refresh_->Call({});
}

}  // namespace kestrel::app
