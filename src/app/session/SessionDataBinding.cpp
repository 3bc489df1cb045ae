#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/session/SessionBinding.h"
#include "session/ServerTime.h"
#include "script/LuaValue.h"
#include "script/binding/Binding.h"
#include "session/DataRegistry.h"
#include "session/ServerDataManagers.h"

namespace kestrel::app {

namespace {

session::ServerTime& Clock() { return session::ServerTime::GetInstance(); }

script::LuaRef FunctionOrNil(const script::LuaValue& fn, const char* what) {
  if (fn.IsNil()) return {};
  if (!fn.IsFunction()) throw std::invalid_argument(std::string(what) + " must be a function or nil, not " + fn.Describe());
  return fn.AsRef();
}

session::ServerTimerCallback TimerCallback(const script::LuaValue& fn, const char* what) {
  script::LuaRef ref = FunctionOrNil(fn, what);
  if (ref.IsNull()) return nullptr;
  return [ref](const std::shared_ptr<session::ServerTimer>& timer) {
    script::binding::detail::CallScript<void>(ref, timer);
  };
}

// The scripts' change listeners, so that the same function can be taken off again.
struct ScriptListener {
  int entryId;
  int eventId;
  script::LuaRef fn;
  session::ChangeNotifier::Handler handler;
};
std::vector<ScriptListener>& ScriptListeners() {
  static auto* listeners = new std::vector<ScriptListener>();
  return *listeners;
}

void OpenClock(lua_State* L) {
  using script::binding::Class;
  Class<session::ServerTimer>(L, "ServerTimer")
      .Property("Key", &session::ServerTimer::key)
      .Property("DueTime", &session::ServerTimer::dueTime)
      .Property("Remaining", &session::ServerTimer::remaining)
      .Property("Count", &session::ServerTimer::count)
      .Property("Interval", &session::ServerTimer::interval)
      .Property("LastTick", &session::ServerTimer::lastTick);
  Class<session::ServerTime>(L, "ServerTime")
      .Constant("NeverDue", session::ServerTime::kNeverDue)
      .Static("GetTimestamp", [] { return Clock().GetTimestamp(); })
      .Static("SetTimestamp", [](int64_t seconds) { Clock().SetTimestamp(seconds); })
      .Static("GetOffset", [] { return Clock().GetOffset(); })
      .Static("LocalSeconds", [] { return session::ServerTime::LocalSeconds(); })
      .Static("AddListeners", [] { Clock().AddListeners(); })
      .Static("RemoveListeners", [] { Clock().RemoveListeners(); })
      .Static("Update", [] { Clock().Update(); })
      .Static("AddTimer",
              [](std::string key, int64_t duration, int32_t count, script::LuaValue onFire, script::LuaValue onProgress) {
                Clock().AddTimer(key, duration, count, TimerCallback(onFire, "the fire callback"),
                                 TimerCallback(onProgress, "the progress callback"));
              })
      .Static("StopTimer", [](std::string key) { Clock().StopTimer(key); })
      .Static("GetRemaining", [](std::string key) { return Clock().GetRemaining(key); })
      .Static("ToLocalDateTimeText", [] { return Clock().ToLocalDateTime().ToString("yyyy-MM-dd HH:mm:ss"); });
}

void OpenPlayerInfo(lua_State* L) {
  using script::binding::Class;
  using session::PlayerInfo;
  using session::PlayerInfoCache;
  Class<PlayerInfo>(L, "PlayerInfo")
      .Factory([](int64_t id) { return std::make_shared<PlayerInfo>(id); })
      .Property("PlayerId", &PlayerInfo::GetPlayerId)
      .Property("Name", &PlayerInfo::name)
      .Property("ValueB", &PlayerInfo::valueB)
      .Property("ValueC", &PlayerInfo::valueC)
      .Property("TextC", &PlayerInfo::textC)
      .Property("TextD", &PlayerInfo::textD)
      .Property("ValueD", &PlayerInfo::valueD);
  Class<PlayerInfoCache>(L, "PlayerInfoCache")
      .Static("Set",
              [](int64_t id, std::string name, int64_t valueB, int64_t valueC, std::string textC, std::string textD,
                 int64_t valueD) { PlayerInfoCache::Set(id, name, valueB, valueC, textC, textD, valueD); })
      .Static("SetValueC", [](int64_t id, int64_t valueC, std::string textC) { PlayerInfoCache::SetValueC(id, valueC, textC); })
      .Static("SetValueB", [](int64_t id, int64_t valueB) { PlayerInfoCache::SetValueB(id, valueB); })
      .Static("Add", [](std::shared_ptr<PlayerInfo> entry) { PlayerInfoCache::GetInstance().Add(std::move(entry)); })
      .Static("TryGet", [](int64_t id) { return PlayerInfoCache::GetInstance().TryGet(id); })
      .Static("Remove", [](int64_t id) { return PlayerInfoCache::GetInstance().Remove(id); })
      .Static("Clear", [] { PlayerInfoCache::GetInstance().Clear(); })
      .Static("Count", [] { return PlayerInfoCache::GetInstance().Count(); })
      .Static("GetIds", [] {
        std::vector<int64_t> ids;
        for (const auto& [id, entry] : PlayerInfoCache::GetInstance().GetTable()) ids.push_back(id);
        return ids;
      })
      .Static("Start", [] { PlayerInfoCache::GetInstance().Start(); });
}

void OpenRegistry(lua_State* L) {
  using script::binding::Class;
  Class<session::DataRegistry>(L, "DataRegistry")
      .Static("Contains", [](int id) { return session::DataRegistry::GetInstance().Contains(id); })
      .Static("Remove", [](int id) { return session::DataRegistry::GetInstance().Remove(id); })
      .Static("Clear", [] { session::DataRegistry::GetInstance().Clear(); });
  Class<session::ChangeNotifier>(L, "ChangeNotifier")
      .Static("Subscribe",
              [](int entryId, int eventId, script::LuaValue fn) {
                script::LuaRef ref = FunctionOrNil(fn, "the listener");
                if (ref.IsNull()) return;
                session::ChangeNotifier::Handler handler(
                    [ref](int id) { script::binding::detail::CallScript<void>(ref, id); });
                ScriptListeners().push_back({entryId, eventId, ref, handler});
                session::ChangeNotifier::Subscribe(entryId, eventId, handler);
              })
      .Static("Unsubscribe",
              [](int entryId, int eventId, script::LuaValue fn) {
                if (!fn.IsFunction()) return;
                auto& listeners = ScriptListeners();
                // The last one added goes first, as a delegate removes.
                for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
                  if (it->entryId == entryId && it->eventId == eventId && it->fn == fn.AsRef()) {
                    session::ChangeNotifier::Unsubscribe(entryId, eventId, it->handler);
                    listeners.erase(std::next(it).base());
                    return;
                  }
                }
              })
      .Static("Notify", [](int entryId, int eventId) { session::ChangeNotifier::Notify(entryId, eventId); });
}

}  // namespace

void OpenSessionDataBinding(lua_State* L) {
  OpenClock(L);
  OpenRegistry(L);
  OpenPlayerInfo(L);
}

}  // namespace kestrel::app
