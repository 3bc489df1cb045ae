/*
 * Registers the reminder, HUD layout and team classes with a Lua state, so that scripts can use
 * them by name. Singletons appear as classes with static functions that fetch the instance on each
 * call, while plain data types appear with properties and methods. Scripts fill in the
 * constructible types, such as a layout or a match-start message, and pass them to those static
 * functions. Within a group, a data class is registered before the classes whose functions take or
 * return it.
 */
#include <memory>
#include <string>
#include <vector>

#include "app/session/LayoutFiles.h"
#include "app/session/MatchTeams.h"
#include "app/session/NotificationScheduler.h"
#include "app/session/SessionBinding.h"
#include "script/binding/Binding.h"
#include "util/HudLayoutStore.h"

namespace kestrel::app {

namespace {

// These four accessors let the lambdas below capture nothing: the singleton is looked up when a
// script makes the call, not when the binding is opened.
NotificationScheduler& Reminders() { return NotificationScheduler::GetInstance(); }
MatchTeams& Teams() { return MatchTeams::GetInstance(); }
PlayerTeamIndex& TeamIndex() { return PlayerTeamIndex::GetInstance(); }
util::HudLayoutStore& LayoutStore() { return util::HudLayoutStore::GetInstance(); }

void OpenReminders(lua_State* L) {
  using script::binding::Class;
  // Registered without a constructor, unlike the classes that scripts fill in themselves;
  // GetOptions below hands out the scheduler's options.
  Class<NotificationOptions>(L, "NotificationOptions")
      .Property("Sound", &NotificationOptions::sound)
      .Property("Badge", &NotificationOptions::badge)
      .Property("Category", &NotificationOptions::category)
      .Property("ThreadId", &NotificationOptions::threadId)
      .Property("UserInfo", &NotificationOptions::userInfo)
      .Method("Reset", &NotificationOptions::Reset);
  // Scripts call these on the class and hold no scheduler object. SplitDuration is the one
  // function here that needs no instance, so it skips Reminders().
  Class<NotificationScheduler>(L, "NotificationScheduler")
      .Constant("ScriptTable", std::string(NotificationScheduler::kScriptTable))
      .Static("BindScripts", [] { Reminders().BindScripts(); })
      .Static("AddLobbyHandlers", [] { Reminders().AddLobbyHandlers(); })
      .Static("RemoveLobbyHandlers", [] { Reminders().RemoveLobbyHandlers(); })
      .Static("SetKindEnabled", [](int kind, bool on) { Reminders().SetKindEnabled(kind, on); })
      .Static("ScheduleAll", [] { Reminders().ScheduleAll(); })
      .Static("CancelDisabled", [] { Reminders().CancelDisabled(); })
      .Static("ClearAll", [] { Reminders().ClearAll(); })
      .Static("Refresh", [] { Reminders().Refresh(); })
      .Static("SplitDuration", [](int64_t seconds) { return NotificationScheduler::SplitDuration(seconds); })
      .Static("IsEnabled", [] { return Reminders().IsEnabled(); })
      .Static("SetEnabled", [](bool enabled) { Reminders().SetEnabled(enabled); })
      .Static("IsStarted", [] { return Reminders().IsStarted(); })
      .Static("GetOptions", [] { return Reminders().Options(); });
}

// The value and data classes can be built by scripts; the store and the file class are reached
// through static functions.
void OpenLayouts(lua_State* L) {
  using script::binding::Class;
  // OffsetX and OffsetY are halves of one offset field, so they need getter and setter pairs
  // instead of member pointers. A setter writes its own half: setting OffsetX to 4 on an offset of
  // (1, 2) gives (4, 2).
  Class<util::HudLayoutValue>(L, "HudLayoutValue")
      .Constructor<>()
      .Property("Alpha", &util::HudLayoutValue::alpha)
      .Property("Scale", &util::HudLayoutValue::scale)
      .Property("OffsetX", [](const util::HudLayoutValue& v) { return v.offset.x; },
                [](util::HudLayoutValue& v, float x) { v.offset.x = x; })
      .Property("OffsetY", [](const util::HudLayoutValue& v) { return v.offset.y; },
                [](util::HudLayoutValue& v, float y) { v.offset.y = y; })
      .Method("Equals", [](const util::HudLayoutValue& a, const util::HudLayoutValue& b) { return a.Equals(b); });
  // A script can build a layout by calling Set for its entries and then pass the object to
  // LayoutFiles.Save. Count reports how many values it holds.
  Class<util::HudLayoutData>(L, "HudLayoutData")
      .Constructor<>()
      .Method("Get", &util::HudLayoutData::Get)
      .Method("Set", &util::HudLayoutData::Set)
      .Method("Count", [](const util::HudLayoutData& d) { return static_cast<int>(d.values.size()); });
  // Offers lookups and the on/off switch. Changing the scheme is not bound here; that goes through
  // LayoutFiles.SwitchScheme.
  Class<util::HudLayoutStore>(L, "HudLayoutStore")
      .Static("Get", [](int32_t key) { return LayoutStore().Get(key); })
      .Static("IsEnabled", [] { return LayoutStore().IsEnabled(); })
      .Static("SetEnabled", [](bool enabled) { LayoutStore().SetEnabled(enabled); })
      .Static("GetScheme", [] { return LayoutStore().GetScheme(); })
      .Static("HasCustomLayout", [] { return LayoutStore().HasCustomLayout(); });
  // GetPath works without the instance, while the other three act on the LayoutFiles singleton.
  // Save passes its result back, so a script can react to it.
  Class<LayoutFiles>(L, "LayoutFiles")
      .Static("GetPath", [](int scheme) { return LayoutFiles::GetPath(scheme); })
      .Static("LoadCurrent", [] { LayoutFiles::GetInstance().LoadCurrent(); })
      .Static("SwitchScheme", [](int scheme) { LayoutFiles::GetInstance().OnSchemeChosen(scheme); })
      .Static("Save", [](const util::HudLayoutData& layout) { return LayoutFiles::GetInstance().Save(layout); });
}

// Two kinds of class meet here. Messages and their members are constructible, so a script can make
// up input for Load, LoadFromRoom and LoadFromBattle. MatchMember, MatchTeam and PlayerTeamEntry
// have no constructor and serve to look at results.
void OpenTeams(lua_State* L) {
  using script::binding::Class;
  Class<MatchStartMember>(L, "MatchStartMember")
      .Constructor<>()
      .Property("Flag", &MatchStartMember::flag)
      .Property("PlayerId", &MatchStartMember::playerId)
      .Property("Side", &MatchStartMember::side)
      .Property("Name", &MatchStartMember::name)
      .Property("ValueA", &MatchStartMember::valueA)
      .Property("ValueB", &MatchStartMember::valueB)
      .Property("TeamCode", &MatchStartMember::teamCode)
      .Property("HasSub", &MatchStartMember::hasSub)
      .Property("SubFlag", &MatchStartMember::subFlag)
      .Property("Values", &MatchStartMember::values);
  // AddMember is how a script fills the two member lists, which are not bound as properties. List
  // 1 means firstMembers and any other number means secondMembers, so 0 and 3 end up there as well
  // as 2. A copy is stored, so changing the member afterwards does not change the message.
  Class<MatchStartMessage>(L, "MatchStartMessage")
      .Constructor<>()
      .Property("ValueA", &MatchStartMessage::valueA)
      .Property("ValueB", &MatchStartMessage::valueB)
      .Property("Flag", &MatchStartMessage::flag)
      .Property("OwnTeam", &MatchStartMessage::ownTeam)
      .Property("ValueC", &MatchStartMessage::valueC)
      .Method("AddMember", [](MatchStartMessage& m, int list, const MatchStartMember& member) {
        (list == 1 ? m.firstMembers : m.secondMembers).push_back(member);
      });
  Class<MatchMember>(L, "MatchMember")
      .Property("Flag", &MatchMember::flag)
      .Property("PlayerId", &MatchMember::playerId)
      .Property("Side", &MatchMember::side)
      .Property("Name", &MatchMember::name)
      .Property("ValueA", &MatchMember::valueA)
      .Property("ValueB", &MatchMember::valueB)
      .Property("FlagB", &MatchMember::flagB)
      .Property("Values", &MatchMember::values);
  // Number has a getter alone, while Side can also be set from a script.
  Class<MatchTeam>(L, "MatchTeam")
      .Property("Number", &MatchTeam::GetNumber)
      .Property("Side", &MatchTeam::GetSide, &MatchTeam::SetSide)
      .Method("Count", &MatchTeam::Count)
      .Method("Clear", &MatchTeam::Clear)
      .Method("GetMember", [](const MatchTeam& t, int index) -> std::shared_ptr<MatchMember> {
        // The index counts from 0, not from 1 as Lua arrays do: with a count of 3, indexes 0 to 2
        // give a member, and -1 or 3 give a null pointer. The check must stay ahead of the cast,
        // which would turn a negative index into a huge one.
        if (index < 0 || index >= t.Count()) return nullptr;
        return t.Members()[static_cast<size_t>(index)];
      });
  // Loading, assigning sides and putting the own team first are separate calls, so the script
  // decides when each step runs. The plain fields get Get and Set pairs because there is no object
  // on which a property could be read.
  Class<MatchTeams>(L, "MatchTeams")
      .Static("Load", [](const MatchStartMessage& m) { Teams().Load(m); })
      .Static("AssignSides", [] { Teams().AssignSides(); })
      .Static("PutOwnFirst", [] { Teams().PutOwnFirst(); })
      .Static("GetTeamA", [] { return Teams().TeamA(); })
      .Static("GetTeamB", [] { return Teams().TeamB(); })
      .Static("GetValueA", [] { return Teams().valueA; })
      .Static("SetValueA", [](int32_t v) { Teams().valueA = v; })
      .Static("GetValueB", [] { return Teams().valueB; })
      .Static("SetValueB", [](int32_t v) { Teams().valueB = v; })
      .Static("GetFlag", [] { return Teams().flag; })
      .Static("SetFlag", [](bool v) { Teams().flag = v; })
      .Static("GetOwnTeam", [] { return Teams().ownTeam; })
      .Static("SetOwnTeam", [](int32_t v) { Teams().ownTeam = v; })
      .Static("GetValueC", [] { return Teams().valueC; })
      .Static("SetValueC", [](int32_t v) { Teams().valueC = v; });
  // Both methods pick the team as AddMember picks its list: 1 is the first team and any other
  // number is the second. The name arrives by value, so it can be moved into the new player entry.
  Class<RoomTeamsMessage>(L, "RoomTeamsMessage")
      .Constructor<>()
      .Property("Mode", &RoomTeamsMessage::mode)
      .Method("SetTeamCode", [](RoomTeamsMessage& m, int team, int32_t code) {
        (team == 1 ? m.first : m.second).teamCode = code;
      })
      .Method("AddPlayer", [](RoomTeamsMessage& m, int team, int32_t id, std::string name) {
        (team == 1 ? m.first : m.second).players.push_back({id, std::move(name)});
      });
  Class<PlayerTeamEntry>(L, "PlayerTeamEntry")
      .Property("PlayerId", &PlayerTeamEntry::playerId)
      .Property("Name", &PlayerTeamEntry::name)
      .Property("TeamCode", &PlayerTeamEntry::teamCode)
      .Property("Extra", &PlayerTeamEntry::extra);
  // The index can be filled from a room message or from a match-start message; the lookups by
  // player id are the same for both.
  Class<PlayerTeamIndex>(L, "PlayerTeamIndex")
      .Static("GetOwn", [] { return TeamIndex().GetOwn(); })
      .Static("GetName", [](int32_t id) { return TeamIndex().GetName(id); })
      .Static("GetTeamCode", [](int32_t id) { return TeamIndex().GetTeamCode(id); })
      .Static("LoadFromRoom", [](const RoomTeamsMessage& m) { TeamIndex().LoadFromRoom(m); })
      .Static("LoadFromBattle", [](const MatchStartMessage& m) { TeamIndex().LoadFromBattle(m); })
      .Static("Count", [] { return TeamIndex().Count(); })
      .Static("Clear", [] { TeamIndex().Clear(); });
  // Registers the bare type, with no members for scripts to use.
  Class<PlayerTeamIndexTag>(L, "PlayerTeamIndexTag");
}

}  // namespace

// The one function here that is visible outside this source. It has to run on a Lua state before
// scripts there use these names. No group relies on a class from another, so the order of the
// three calls is free.
void OpenLocalDataBinding(lua_State* L) {
  OpenReminders(L);
  OpenLayouts(L);
  OpenTeams(L);
}

}  // namespace kestrel::app
