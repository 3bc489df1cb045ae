// The local reminders against a manual server clock and a recording script
// table, with the preferences and settings in a temp folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SessionFixture.h"
#include "app/boot/AppContext.h"
#include "app/session/NotificationScheduler.h"
#include "session/ServerTime.h"
#include "config/ConfigTables.h"
#include "config/tables/notification_tables.gen.h"
#include "core/EventIds.h"
#include "engine/Application.h"
#include "engine/DateTime.h"
#include "engine/PlayerPrefs.h"
#include "net/lobby/lobby.gen.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "util/SettingsStore.h"

namespace kestrel::app::testing {
namespace {

using engine::PlayerPrefs;
using Scheduler = NotificationScheduler;

// Runs the reminder scheduler against a Lua stub that records the calls it gets, then checks that
// record together with the ids and day counts kept in PlayerPrefs. The fixture installs the config
// rows, a settings store and the stub, binds the scheduler and empties the record, so a test
// starts with no calls counted. A test then sets the server clock, runs ScheduleAll directly or
// through keep-alive replies, and reads calls back with Nth and Calls. Scheduler, clock, script
// host and preferences are shared by the whole process, so SetUp and TearDown reset them around
// each test.
constexpr const char* kStubScripts = R"(
  Notifications = { calls = {}, nextId = 100, result = "id" }
  local function record(c) Notifications.calls[#Notifications.calls + 1] = c end
  function Notifications.Schedule(title, body, delay, none, options)
    record({ op = "schedule", title = title, body = body, none = none, options = options,
             seconds = delay[1] * 86400 + delay[2] * 3600 + delay[3] * 60 + delay[4] })
    local r = Notifications.result
    if r == "nothing" then return end
    if r == "text" then return "7" end
    if r == "float" then return 7.5 end
    if r == "minus" then return -1 end
    Notifications.nextId = Notifications.nextId + 1
    return Notifications.nextId
  end
  function Notifications.Cancel(id) record({ op = "cancel", id = id }) end
  function Notifications.ClearAll() record({ op = "clear" }) end
  function Notifications.Refresh() record({ op = "refresh" }) end
  function Nth(op, n)
    for _, c in ipairs((Notifications or Saved).calls) do
      if c.op == op then n = n - 1 if n == 0 then return c end end
    end
  end
  function Calls(op)
    local n = 0
    for _, c in ipairs((Notifications or Saved).calls) do if c.op == op then n = n + 1 end end
    return n
  end
)";

// Each row uses the same two text ids, which the first test reads back in English as "Connection
// lost" and "Please wait". The time is passed on as plain text, so a test can also hand over a
// malformed one such as "8h30".
config::ConfigRow66 Row(int kind, const char* at, int days, int enabled = 1) {
  config::ConfigRow66 row;
  row.SetId(kind);
  row.SetTitleTextId(51208);
  row.SetBodyTextId(51212);
  row.SetTimeOfDay(at);
  row.SetDayCount(days);
  row.SetEnabled(enabled);
  return row;
}

// Subtracts the epoch as a DateTime and divides the tick difference by the ticks of a second, so
// one minute past the epoch gives 60.
int64_t UnixSeconds(const engine::DateTime& utc) {
  return (utc - engine::DateTime(engine::DateTime::UnixEpochTicks)).ticks / engine::TimeSpan::TicksPerSecond;
}

class ReminderTest : public SessionTest {
 protected:
  // The application is configured first, so that the preferences deleted next, and those written
  // by the test, belong to the temp folder.
  void SetUp() override {
    engine::ApplicationSettings settings;
    settings.persistentDataPath = dir_ / "persistent";
    engine::Application::Configure(settings);
    PlayerPrefs::DeleteAll();
    SessionTest::SetUp();
    // The language manager stays "ready" across its release, so a later fixture picks the language itself.
    ui::LanguageManager::GetInstance().SetLanguage("English");
    store_ = std::make_shared<util::SettingsStore>(dir_ / "persistent");
    AppContext::GetInstance().SetSettingsStore(store_);
    // SetLocalNow writes a UTC timestamp that the tests read as local time, so no hour offset may
    // be in force.
    session::ServerTime::SetHourOffsetSource(nullptr);
    // Kinds 1, 2 and 3 ask for 1, 2 and 3 days, so a full run makes six schedule calls; later
    // counts rely on that sum.
    SetRows({Row(1, "20:30", 1), Row(2, "08:00", 2), Row(3, "20:30", 3)});
    script::LuaHost::GetInstance().DoString(kStubScripts, "stub");
    Reminders().BindScripts();
    // Only the calls table is replaced, after binding. The stub looks it up on each call, so the
    // functions already bound write into the new one, and positions such as calls[7] count from
    // the test's own first call.
    script::LuaHost::GetInstance().DoString("Notifications.calls = {}", "test");
  }
  // Preferences are deleted before the default configuration returns, while the temp folder is
  // still the configured path.
  void TearDown() override {
    Reminders().SetEnabled(false);
    AppContext::GetInstance().SetSettingsStore(nullptr);
    session::PlayerData::GetInstance().Reset();
    session::ServerTime::GetInstance().SetTimestamp(0);
    SessionTest::TearDown();
    PlayerPrefs::DeleteAll();
    engine::Application::Configure({});
  }
  static Scheduler& Reminders() { return Scheduler::GetInstance(); }
  // Installs a whole new table, so rows passed by a test replace the fixture's three instead of
  // adding to them.
  static void SetRows(std::vector<config::ConfigRow66> rows) {
    auto table = std::make_shared<config::ConfigTable66>();
    table->SetRows(std::move(rows));
    config::ConfigTables::SetConfigTable66(table);
  }
  // The date is fixed and the seconds are 0, so the delay to a row's time of day is a whole number
  // of minutes.
  static void SetLocalNow(int hour, int minute) {
    session::ServerTime::GetInstance().SetTimestamp(UnixSeconds(engine::DateTime(2024, 3, 9, hour, minute, 0)));
  }
  // The Lua helper reads Saved when Notifications is nil, so counting still works after a test has
  // removed the global table.
  static int Calls(const std::string& op) { return static_cast<int>(ScriptInt("Calls('" + op + "')")); }
  /// The delay of the nth schedule call, in seconds.
  static int64_t Seconds(int n) { return ScriptInt("Nth('schedule', " + std::to_string(n) + ").seconds"); }
  // "id" makes the stub return rising numbers from 101; the other words select no value, a string,
  // a fraction or a negative number. The stub records before it chooses, so a call with a refused
  // result still counts.
  static void SetScriptResult(const std::string& result) {
    script::LuaHost::GetInstance().DoString("Notifications.result = '" + result + "'", "test");
  }

  // Declared before the store, so it is destroyed after it and the folder outlives the object that
  // uses it.
  kestrel::testing::TempDir dir_;
  std::shared_ptr<util::SettingsStore> store_;
};

TEST_F(ReminderTest, FirstDelayFollowsTheTimeOfDayAndEachDayIsADayLater) {
  // At exactly 20:30 today's moment is already past, so the first reminder is a full 86400 seconds
  // away; one minute earlier it is 60 seconds away.
  struct Case {
    int hour, minute;
    int64_t first;
  } cases[] = {{20, 30, 86400}, {20, 29, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minute);
    SetRows({Row(3, "20:30", 3)});
    SetLocalNow(c.hour, c.minute);
    script::LuaHost::GetInstance().DoString("Notifications.calls = {}", "test");
    Reminders().ScheduleAll();
    ASSERT_EQ(Calls("schedule"), 3);
    for (int day = 0; day < 3; ++day) {
      // Schedule calls count from 1, while the day in the id key counts from 0. For 20:29 the
      // delays are 60, 86460 and 172860 seconds.
      EXPECT_EQ(Seconds(day + 1), c.first + day * 86400);
      EXPECT_NE(PlayerPrefs::GetInt(Scheduler::IdKey(3, day), -1), -1);
    }
    EXPECT_EQ(PlayerPrefs::GetInt(Scheduler::DaysKey(3), -1), 3);
  }
  // The texts come from the language, the options object is passed unchanged and the fourth argument is nil.
  EXPECT_EQ(ScriptText("Nth('schedule', 1).title"), "Connection lost");
  EXPECT_EQ(ScriptText("Nth('schedule', 1).body"), "Please wait");
  EXPECT_EQ(ScriptInt("Nth('schedule', 1).none == nil and 1 or 0"), 1);
  // rawequal compares identity and ignores metamethods, so a copy with the same content would fail
  // here.
  EXPECT_EQ(ScriptInt("rawequal(Nth('schedule', 1).options, NotificationScheduler.GetOptions()) and 1 or 0"), 1);
  // The second run cancelled each id of the first before replacing it, so none is scheduled twice.
  EXPECT_EQ(Calls("cancel"), 3);

  // 90061 is 86400 + 3600 + 60 + 1: one day, one hour, one minute and one second.
  EXPECT_EQ(Scheduler::SplitDuration(90061), (std::vector<int64_t>{1, 1, 1, 1}));
  // Packs the four parts into the digits of one integer, so a swapped or missing part changes the
  // result.
  EXPECT_EQ(ScriptInt("(function() local d = NotificationScheduler.SplitDuration(90061) "
                      "return d[1] * 1000 + d[2] * 100 + d[3] * 10 + d[4] end)()"),
            1111);
}

TEST_F(ReminderTest, SwitchingKindTwoOffCancelsOnlyItsReminders) {
  SetLocalNow(12, 0);
  Reminders().ScheduleAll();
  ASSERT_EQ(Calls("schedule"), 6);
  // The ids are read now because switching a kind off deletes their keys.
  const int kindOneId = PlayerPrefs::GetInt(Scheduler::IdKey(1, 0), -1);
  const int kindTwoIds[] = {PlayerPrefs::GetInt(Scheduler::IdKey(2, 0), -1),
                            PlayerPrefs::GetInt(Scheduler::IdKey(2, 1), -1)};

  store_->Record().reminder.kind2 = false;
  Reminders().SetKindEnabled(2, false);
  ASSERT_EQ(Calls("cancel"), 2);
  // Calls 1 to 6 are the schedules, so the two cancels sit at 7 and 8, in day order.
  EXPECT_EQ(ScriptInt("Notifications.calls[7].id"), kindTwoIds[0]);
  EXPECT_EQ(ScriptInt("Notifications.calls[8].id"), kindTwoIds[1]);
  EXPECT_FALSE(PlayerPrefs::HasKey(Scheduler::DaysKey(2)));
  EXPECT_FALSE(PlayerPrefs::HasKey(Scheduler::IdKey(2, 0)));
  EXPECT_EQ(PlayerPrefs::GetInt(Scheduler::IdKey(1, 0), -1), kindOneId);

  // With the switch off a later run leaves kind 2 out; other kinds are not switched.
  Reminders().SetKindEnabled(3, false);
  Reminders().ScheduleAll();
  // Kinds 1 and 3 add 1 + 3 calls. Kind 3 is among them although it was told to be off just
  // before.
  EXPECT_EQ(Calls("schedule"), 6 + 4);
  EXPECT_FALSE(PlayerPrefs::HasKey(Scheduler::DaysKey(2)));

  // The ids survive a restart: a new run's binding cancels what the switches no longer allow.
  store_->Record().reminder.kind1 = false;
  // Rereads the preferences, so the binding below works from what was stored, not from values held
  // in memory.
  PlayerPrefs::Reload();
  Reminders().BindScripts();
  EXPECT_FALSE(PlayerPrefs::HasKey(Scheduler::DaysKey(1)));
  EXPECT_TRUE(PlayerPrefs::HasKey(Scheduler::DaysKey(3)));
}

TEST_F(ReminderTest, ScriptResultsThatAreNoIdAndBadTimesStoreNothing) {
  SetRows({Row(3, "20:30", 1)});
  // In all four cases the day count is stored but the id is not. The string "7" is refused too,
  // although it reads as a number.
  for (const char* result : {"nothing", "text", "float", "minus"}) {
    SCOPED_TRACE(result);
    SetScriptResult(result);
    Reminders().ScheduleAll();
    EXPECT_FALSE(PlayerPrefs::HasKey(Scheduler::IdKey(3, 0)));
    EXPECT_EQ(PlayerPrefs::GetInt(Scheduler::DaysKey(3), -1), 1);
  }
  EXPECT_EQ(Calls("cancel"), 0) << "no id was kept, so none is cancelled";

  SetScriptResult("id");
  // "8h30" lacks the colon and "24:00" lies past the last hour of a day; each row logs one error
  // and is skipped.
  SetRows({Row(3, "8h30", 1), Row(4, "24:00", 1)});
  // The loop above left a day count for kind 3, which would make the check for a missing key below
  // fail.
  PlayerPrefs::DeleteAll();
  kestrel::testing::LogCapture log;
  Reminders().ScheduleAll();
  EXPECT_EQ(log.Count(engine::LogType::Error, "time of day"), 2u) << log.Dump();
  EXPECT_FALSE(PlayerPrefs::HasKey(Scheduler::DaysKey(3)));
  EXPECT_FALSE(PlayerPrefs::HasKey(Scheduler::DaysKey(4)));
  // These four calls come from the loop above, so neither bad row reached the script.
  EXPECT_EQ(Calls("schedule"), 4);
}

TEST_F(ReminderTest, ClearAllRefreshAndBindingFollowTheScriptTable) {
  SetLocalNow(12, 0);
  Reminders().ScheduleAll();
  Reminders().ClearAll();
  // A single clear call covers all six reminders, and the day counts of the three kinds go with
  // it.
  EXPECT_EQ(Calls("clear"), 1);
  for (int kind : {1, 2, 3}) EXPECT_FALSE(PlayerPrefs::HasKey(Scheduler::DaysKey(kind)));

  // Fetching the script callbacks binds the reminders and lets the scripts refresh their texts,
  // as a language change does.
  InstallSessionHooks();
  script::LuaCallbacks::Init();
  EXPECT_EQ(Calls("refresh"), 1);
  // Raises the event itself without switching the language, so the second refresh comes from the
  // subscription alone.
  EventMessenger::Broadcast(EventIds::At(ui::LanguageManager::kChangedEventIndex));
  EXPECT_EQ(Calls("refresh"), 2);

  // Without the table the scheduler is unbound: one error, and nothing reaches the scripts.
  script::LuaHost::GetInstance().DoString("Saved = Notifications; Notifications = nil", "test");
  kestrel::testing::LogCapture log;
  Reminders().BindScripts();
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_FALSE(Reminders().IsBound());
  const int scheduled = Calls("schedule");
  Reminders().ScheduleAll();
  EXPECT_TRUE(PlayerPrefs::HasKey(Scheduler::DaysKey(1))) << "the bookkeeping still runs";
  EXPECT_EQ(Calls("schedule"), scheduled);
}

TEST_F(ReminderTest, SchedulingStartsOnTheFifthKeepAliveReplyWhenEnabledAndThePlayerQualifies) {
  // The peer's keep-alive replies carry the manual clock's time.
  SetLocalNow(12, 0);
  const int64_t serverNow = session::ServerTime::GetInstance().GetTimestamp();
  // The time is captured by value, so each reply repeats noon and the clock does not move while
  // replies are counted.
  peer_.SetResponder(net::LobbyConnectionManager::KeepAliveTag, [serverNow](const peers::LobbyPeer::Request&) {
    auto reply = std::make_unique<net::Lobby101Response>();
    reply->SetField0(serverNow);
    return std::unique_ptr<net::TaggedMessage>(std::move(reply));
  });
  Connect();
  Scheduler& reminders = Reminders();
  // Every keep-alive of the connection answered, so the replies below are the ones counted.
  auto keepAlives = [this] {
    int n = 0;
    for (const auto& r : peer_.Requests()) n += r.tag == net::LobbyConnectionManager::KeepAliveTag;
    return n;
  };
  // The counter belongs to the shared scheduler and may not start at 0, so the test works with
  // differences from this value.
  const int before = reminders.ReceivedCount(101);
  ASSERT_TRUE(PumpUntil([&] { return reminders.ReceivedCount(101) - before == keepAlives(); }));
  // Sends one keep-alive at a time and waits for its reply, so the number of replies is exact. An
  // ASSERT here leaves only the lambda, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
  auto replies = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const int seen = reminders.ReceivedCount(101);
      Lobby().SendKeepAlive();
      ASSERT_TRUE(PumpUntil([&] { return reminders.ReceivedCount(101) == seen + 1; }));
    }
  };
  // Entry 1 of the section holds the matches played; the cases below place the limit between 2 and
  // 3.
  auto setMatches = [](int64_t played) {
    session::PlayerData::GetInstance().SetSection(SessionNames::kMatchStatisticsSection, {{1, played}});
  };

  struct Case {
    bool enabled;
    int64_t matches;
    bool starts;
  } cases[] = {{true, 3, true}, {false, 3, false}, {true, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.enabled << " " << c.matches);
    // These calls must begin a fresh count and clear the started state: the first case ends
    // started, yet the second expects not started after four replies.
    reminders.AddLobbyHandlers();
    reminders.BindScripts();
    reminders.SetEnabled(c.enabled);
    setMatches(c.matches);
    ASSERT_NO_FATAL_FAILURE(replies(4));
    EXPECT_FALSE(reminders.IsStarted());
    ASSERT_NO_FATAL_FAILURE(replies(1));
    EXPECT_EQ(reminders.IsStarted(), c.starts);
  }
  // Later replies test again; once started, the rows are not scheduled again.
  reminders.SetEnabled(true);
  setMatches(5);
  const int scheduled = Calls("schedule");
  ASSERT_NO_FATAL_FAILURE(replies(1));
  EXPECT_TRUE(reminders.IsStarted());
  EXPECT_EQ(Calls("schedule"), scheduled + 6);
  ASSERT_NO_FATAL_FAILURE(replies(1));
  EXPECT_EQ(Calls("schedule"), scheduled + 6);

  // Detaching unbinds the script functions.
  reminders.RemoveLobbyHandlers();
  EXPECT_FALSE(reminders.IsBound());
}

}  // namespace
}  // namespace kestrel::app::testing
